#include "fatal.h"

#include <gtest/gtest.h>

#include "fake_system.h"

namespace launcher {
namespace {

using testing::FakeSystem;
using testing::ProcessExit;

// Any non-null value would do; this one lies below 0x100, where the fake's own handle numbers
// begin.
constexpr Handle kStdError = 0x77;

// The catch is the normal way out. Should fatalEnd come back instead, the test is marked failed
// and the caller gets 0, which also misses the expected 2.
std::uint32_t endWith(FakeSystem& fake, const Error& err) {
    try {
        fatalEnd(fake, err);
    } catch (const ProcessExit& exit) {
        return exit.status;
    }
    ADD_FAILURE() << "the fatal end returned";
    return 0;
}

TEST(FatalEnd, WritesTheReportPieceByPieceToAFileAndEndsWithStatusTwo) {
    const std::pair<std::string, std::string> cases[] = {
        {"exit status 1", "panic: exit status 1\n\n"},
        {"first\r\nsecond\n", "panic: first\r\nsecond\n\n\n"},
        {"", "panic: \n\n"},
        {"D:\\Caf\xC3\xA9",
         "panic: D:\\Caf\xC3\xA9\n\n"},  // a file gets the UTF-8 bytes as they are
    };
    for (const auto& [text, begins] : cases) {
        FakeSystem fake;
        fake.stdErrorHandle = kStdError;
        EXPECT_EQ(endWith(fake, messageError(text)), 2u);
        EXPECT_EQ(fake.stdErrorBytes.substr(0, begins.size()), begins);
        EXPECT_NE(fake.stdErrorBytes.find("calls in progress"), std::string::npos);
        // One write per piece, an empty text not written at all, a fresh handle each time.
        const std::size_t pieces = text.empty() ? 4 : 5;
        EXPECT_EQ(fake.stdErrorWrites.size(), pieces);
        EXPECT_EQ(fake.countCalls("GetStdHandle"), static_cast<int>(pieces));
        EXPECT_EQ(fake.stdErrorWrites[0], "panic: ");
        EXPECT_EQ(fake.countCalls("WriteConsoleW"), 0);
    }
}

TEST(FatalEnd, SendsTextBeyondAsciiToAConsoleAsUtf16) {
    FakeSystem fake;
    fake.stdErrorHandle = kStdError;
    fake.stdErrorIsConsole = true;
    EXPECT_EQ(endWith(fake, messageError("D:\\Caf\xC3\xA9 \xF0\x9F\x98\x80")), 2u);
    EXPECT_EQ(fake.stdErrorConsoleText, u"D:\\Caf\u00E9 \U0001F600");
    // Pure ASCII pieces still go through WriteFile, even on a console.
    EXPECT_EQ(fake.stdErrorBytes.substr(0, 9), "panic: \n\n");
    EXPECT_EQ(fake.countCalls("WriteConsoleW"), 1);

    FakeSystem invalid;
    invalid.stdErrorHandle = kStdError;
    invalid.stdErrorIsConsole = true;
    endWith(invalid, messageError("a\xFF"
                                  "b"));
    EXPECT_EQ(invalid.stdErrorConsoleText, u"a\uFFFDb");
}

TEST(FatalEnd, GoesOnWhenThereIsNoStandardErrorOrWritesFail) {
    FakeSystem none;  // a windowless process has no standard error handle
    EXPECT_EQ(endWith(none, messageError("x")), 2u);
    // The null handle does not stop the attempts: all five pieces of a non-empty message are still
    // tried, each once.
    EXPECT_EQ(none.countCalls("WriteFile"), 5);

    FakeSystem failing;
    failing.stdErrorHandle = kStdError;
    failing.failEveryCall("WriteFile", 6);
    EXPECT_EQ(endWith(failing, messageError("x")), 2u);
    EXPECT_EQ(failing.countCalls("WriteFile"), 5);
}

TEST(FatalEnd, TakesTheTextOnceBeforeWriting) {
    FakeSystem fake;
    fake.stdErrorHandle = kStdError;
    fake.englishMessages[5] = u"Access is denied.\r\n";
    endWith(fake, systemCallError("WaitForSingleObject", windowsError(5)));
    EXPECT_EQ(fake.countCalls("FormatMessageW"), 1);
    EXPECT_EQ(fake.callNames()[0], "FormatMessageW");
    EXPECT_EQ(fake.stdErrorWrites[1], "WaitForSingleObject: Access is denied.");
}

TEST(CallDump, LabelsOnlyAddressesInsideTheImage) {
    FakeSystem fake;
    fake.image = {0x140000000, 0x14000};
    fake.stackFrames = {0x140000000, 0x140013fff, 0x140014000, 0x13fffffff, 0x7ffb12345678};
    EXPECT_EQ(callDump(fake),
              "calls in progress, innermost first (image base 0x0000000140000000):\n"
              "  0x0000000140000000 (image+0x0000000000000000)\n"
              "  0x0000000140013fff (image+0x0000000000013fff)\n"
              "  0x0000000140014000\n"
              "  0x000000013fffffff\n"
              "  0x00007ffb12345678\n");
}

}  // namespace
}  // namespace launcher
