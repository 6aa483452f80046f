#include "folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fake_system.h"
#include "windows_path.h"

namespace launcher {
namespace {

using testing::FakeSystem;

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
    fake.executablePath =
        std::u16string(u"D:\\") + u"\xD83D\xDE00" + u"\\" + u"\xDC00" + u"x" + u"\\" + u"\xD800";
    ASSERT_FALSE(getExecutablePath(fake, path));
    EXPECT_EQ(path, "D:\\\xF0\x9F\x98\x80\\\xEF\xBF\xBDx\\\xEF\xBF\xBD");
    // A lone surrogate in the file name itself leaves the folder untouched.
    EXPECT_EQ(getDirectoryPart(path), "D:\\\xF0\x9F\x98\x80\\\xEF\xBF\xBDx");
}

TEST_F(ExecutablePath, FailureCarriesTheLastErrorOrInvalidArgument) {
    // A failure with last error 0 must still be an error, so it gets the text "invalid argument"
    // instead of passing for success.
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
