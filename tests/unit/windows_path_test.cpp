#include "windows_path.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

namespace launcher {
namespace {

// ---- Volume names, cleaning, the directory part --------------------------------------------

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
        {"", 0},          {"D", 0},          {"D:", 2},          {"z:x", 2},       {"1:", 0},
        {"\xC3\x84:", 0},  // a letter outside ASCII makes no drive
        {R"(\\s\t)", 5},  {R"(\\s\t\u)", 5}, {R"(\\s\)", 0},     {R"(\\s\.t)", 0}, {R"(\\.s\t)", 0},
        {R"(\\\s\t)", 0}, {"//s/t", 5},      {R"(\\?\D:\x)", 6}, {R"(\\srv)", 0},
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

// ---- The absolute test and the long form ---------------------------------------------------

TEST(LongForm, RewritesOnlyLongAbsolutePathsNotAlreadyPrefixed) {
    const std::string f240(240, 'f');
    const std::string f245(245, 'f');
    const std::string dots(245, '.');  // no element a single dot: kept as it is
    struct Case {
        const char* name;
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"247 bytes stays", "D:\\" + std::string(244, 'f'), "D:\\" + std::string(244, 'f')},
        {"248 bytes", "D:\\" + f245, "\\\\?\\D:\\" + f245},
        {"forward slashes and repeats", "D:/a//b/" + f240 + "/", "\\\\?\\D:\\a\\b\\" + f240},
        {"single dots dropped", "D:\\.\\a\\.\\" + f240 + "\\.", "\\\\?\\D:\\a\\" + f240},
        {"two dots abandon", "D:\\a\\..\\" + f240 + "\\b", "D:\\a\\..\\" + f240 + "\\b"},
        {"three dots are a name", "D:\\...\\" + f245, "\\\\?\\D:\\...\\" + f245},
        {"element of dots", "D:\\" + dots, "\\\\?\\D:\\" + dots},
        {"only the drive remains", "D:" + std::string(123, '\\') + std::string(246 - 123, '/'),
         "\\\\?\\D:\\"},
        {"only dots after the drive",
         "D:" +
             [] {
                 std::string s;
                 while (s.size() < 246) s += "\\.";
                 return s;
             }(),
         "\\\\?\\D:\\"},
        {"digit drive", "7:\\" + f245, "\\\\?\\7:\\" + f245},
        {"share with backslashes stays", "\\\\srv\\share\\" + f240, "\\\\srv\\share\\" + f240},
        {"prefixed stays", "\\\\?\\D:\\" + f245, "\\\\?\\D:\\" + f245},
        {"share with forward slashes", "//srv/share/" + f240, "\\\\?\\srv\\share\\" + f240},
        {"relative stays", f245 + "abc", f245 + "abc"},
        {"rooted without drive stays", "\\" + f245 + "ab", "\\" + f245 + "ab"},
        {"drive-relative stays", "D:" + f245 + "a", "D:" + f245 + "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(longForm(c.path), c.expected) << c.name;
    }
}

TEST(LongForm, CountsUtf8Bytes) {
    // 123 two-byte letters after "D:\": 249 bytes but 126 characters.
    std::string path = "D:\\";
    for (int i = 0; i < 123; ++i) path += "\xc3\xa9";
    EXPECT_EQ(longForm(path), "\\\\?\\" + path);
}

TEST(IsAbsolutePath, NeedsAVolumeNameAndThenASeparator) {
    struct Case {
        std::string path;
        bool absolute;
    };
    const Case cases[] = {
        {"D:\\", true},
        {"d:/x", true},
        {"7:\\x", true},  // a digit counts as a drive here
        {"D:", false},
        {"D:x", false},
        {"", false},
        {"x", false},
        {"\\x", false},
        {"/x", false},
        {"\xc3\xa9:\\x", false},
        {"::\\x", false},
        {"\\\\srv\\share\\", true},
        {"\\\\srv\\share\\x", true},
        {"//srv/share/x", true},
        {"\\/srv/share\\x", true},
        {"\\\\srv\\share", false},
        {"\\\\s\\t\\", true},
        {"\\\\s\\t", false},
        {"\\\\srv\\\\share\\x", false},
        {"\\\\srv\\", false},
        {"\\\\srv", false},
        {"\\\\\\srv\\share\\x", false},
        {"\\\\.\\pipe\\x", false},
        {"\\\\srv\\.share\\x", false},
        {"\\\\s.rv\\sh.are\\x", true},
        {"\\\\?\\D:\\x", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isAbsolutePath(c.path), c.absolute) << c.path;
    }
}

}  // namespace
}  // namespace launcher
