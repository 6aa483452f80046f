#include "folder.h"

#include <gtest/gtest.h>

#include "fake_system.h"

namespace launcher {
namespace {

using testing::FakeSystem;

struct DirectoryCase {
    const char* path;
    const char* directory;
};

TEST(GetDirectoryPart, FollowsTheVolumeAndCleaningRules) {
    const DirectoryCase cases[] = {
        {R"(D:\Apps\Launcher\launcher.exe)", R"(D:\Apps\Launcher)"},
        {R"(D:\launcher.exe)", R"(D:\)"},
        {R"(\\fileserver\tools\launcher.exe)", R"(\\fileserver\tools\)"},
        {R"(\\fileserver\tools\apps\launcher.exe)", R"(\\fileserver\tools\apps)"},
        {R"(\\?\D:\Apps\launcher.exe)", R"(\\?\D:\Apps)"},
        {R"(\\?\D:\launcher.exe)", R"(\\?\D:\)"},
        {R"(\\?\UNC\fileserver\tools\launcher.exe)", R"(\\?\UNC\fileserver\tools)"},
        {R"(\\.\D:\Apps\launcher.exe)", R"(\D:\Apps)"},
        {R"(D:/Apps/Launcher/launcher.exe)", R"(D:\Apps\Launcher)"},
        {R"(//fileserver/tools/apps/launcher.exe)", R"(//fileserver/tools\apps)"},
        {R"(D:\Apps\.\Launcher\..\launcher.exe)", R"(D:\Apps)"},
        {R"(D:\..\launcher.exe)", R"(D:\)"},
        {R"(\\fileserver\tools\..\launcher.exe)", R"(\\fileserver\tools\)"},
        {R"(D:\Apps\\Launcher\\launcher.exe)", R"(D:\Apps\Launcher)"},
        {R"(D:\Apps\...\launcher.exe)", R"(D:\Apps\...)"},
        {R"(\\fileserver\launcher.exe)", R"(\\fileserver\launcher.exe)"},
        {R"(\\fileserver\tools)", R"(\\fileserver\tools)"},
        {R"(\\fileserver\\tools\launcher.exe)", R"(\fileserver\tools)"},
        {R"(D:launcher.exe)", R"(D:.)"},
        {R"(1:\Apps\launcher.exe)", R"(1:\Apps)"},
        {R"(launcher.exe)", R"(.)"},
        {R"(Apps\..\..\launcher.exe)", R"(..)"},
        // Beyond the worked rows: the empty text, a lone root, and ".." under a kept "..".
        {"", "."},
        {R"(\launcher.exe)", R"(\)"},
        {R"(..\a\..\..\b\launcher.exe)", R"(..\..\b)"},
        {R"(\\.\launcher.exe)", R"(\)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getDirectoryPart(c.path), c.directory) << "path: " << c.path;
    }
}

TEST(GetVolumeNameLength, CountsDrivesAndShares) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"", 0},           {"D", 0},
        {"D:", 2},         {"z:x", 2},
        {"1:", 0},         {"\xC3\x84:", 0},  // a letter outside ASCII makes no drive
        {R"(\\s\t)", 5},   {R"(\\s\t\u)", 5},
        {R"(\\s\)", 0},    {R"(\\s\.t)", 0},
        {R"(\\.s\t)", 0},  {R"(\\\s\t)", 0},
        {"//s/t", 5},      {R"(\\?\D:\x)", 6},
        {R"(\\srv)", 0},
    };
    for (const auto& [path, length] : cases) {
        EXPECT_EQ(getVolumeNameLength(path), length) << "path: " << path;
    }
}

TEST(CleanPath, TurnsEverySlashOfItsOwnVolumeToo) {
    EXPECT_EQ(cleanPath("//srv/share"), R"(\\srv\share)");
    EXPECT_EQ(cleanPath("//srv/share/a//b/"), R"(\\srv\share\a\b)");
    EXPECT_EQ(cleanPath("D:"), "D:.");
    EXPECT_EQ(cleanPath("a/./b/../../.."), "..");
    EXPECT_EQ(cleanPath("/../.."), R"(\)");
}

class ExecutablePath : public ::testing::Test {
protected:
    FakeSystem fake;
    std::string path;
};

TEST_F(ExecutablePath, GrowsTheBufferUntilTheAnswerFits) {
    const std::pair<std::size_t, std::vector<std::uint32_t>> cases[] = {
        {1023, {1024}},
        {1024, {1024, 2048}},
        {2048, {1024, 2048, 3072}},
    };
    for (const auto& [length, sizes] : cases) {
        for (bool terminates : {true, false}) {
            FakeSystem f;
            f.moduleFileNameTerminatesWhenCut = terminates;
            f.executablePath = u"D:\\" + std::u16string(length - 3, u'a');
            std::string p;
            EXPECT_FALSE(getExecutablePath(f, p));
            EXPECT_EQ(f.numbersGivenTo("GetModuleFileNameW"), sizes) << "length " << length;
            EXPECT_EQ(p.size(), length);
        }
    }
}

TEST_F(ExecutablePath, DecodesSurrogates) {
    fake.executablePath = std::u16string(u"D:\\") + u"\xD83D\xDE00" + u"\\" + u"\xDC00" + u"x" +
                          u"\\" + u"\xD800";
    ASSERT_FALSE(getExecutablePath(fake, path));
    EXPECT_EQ(path, "D:\\\xF0\x9F\x98\x80\\\xEF\xBF\xBDx\\\xEF\xBF\xBD");
    // A lone surrogate in the file name itself leaves the folder untouched.
    EXPECT_EQ(getDirectoryPart(path), "D:\\\xF0\x9F\x98\x80\\\xEF\xBF\xBDx");
}

TEST_F(ExecutablePath, FailureCarriesTheLastErrorOrInvalidArgument) {
    fake.failCall("GetModuleFileNameW", 0);
    Error err = getExecutablePath(fake, path);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.kind(), ErrorKind::windowsCode);
    EXPECT_EQ(err.text(fake), "invalid argument");
    EXPECT_TRUE(path.empty());

    FakeSystem other;
    other.failCall("GetModuleFileNameW", 5);
    err = getExecutablePath(other, path);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.code(), 5u);
}

}  // namespace
}  // namespace launcher
