#include "launcher.h"

#include <gtest/gtest.h>

#include <regex>

#include "fake_system.h"

namespace launcher {
namespace {

using testing::FakeSystem;
using testing::ProcessExit;

constexpr Handle kStdError = 0x77;
// Matches exactly 20 characters: a date of 10, a blank, a time of 8 and a closing blank.
const char* const kHeader = R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )";

// A launcher in D:\Apps beside a browser and its profile.
class LauncherRun : public ::testing::Test {
protected:
    FakeSystem fake;
    const std::string logPath = R"(D:\Apps\debug.log)";

    // No log file is created here, so a log found after a run was written by that run.
    void SetUp() override {
        fake.executablePath = u"D:\\Apps\\launcher.exe";
        fake.addBrowserFolder(R"(D:\Apps)");
        fake.stdErrorHandle = kStdError;
    }

    // The exit status, or -1 when main returned.
    long long run() {
        try {
            main(fake);
        } catch (const ProcessExit& exit) {
            return exit.status;
        }
        // The result is a long long because every 32-bit status is possible, even 0xFFFFFFFF; -1
        // stays distinct from them all.
        return -1;
    }

    void expectFailure(const std::string& text) {
        EXPECT_EQ(run(), 2);
        const std::string log = fake.contentOf(logPath);
        // The exact size proves that the log holds one line and nothing else: "exit status 1"
        // gives 20 + 13 + 1 = 34 bytes. It is an ASSERT because substr(20) below throws on a log
        // shorter than 20 bytes.
        ASSERT_EQ(log.size(), 20 + text.size() + 1) << log;
        EXPECT_TRUE(std::regex_match(log.substr(0, 20), std::regex(kHeader))) << log;
        EXPECT_EQ(log.substr(20), text + "\n");
        EXPECT_EQ(fake.stdErrorBytes.substr(0, 7 + text.size() + 2), "panic: " + text + "\n\n");
    }
};

TEST_F(LauncherRun, ReturnsQuietlyWhenTheBrowserEndsWithZero) {
    EXPECT_EQ(run(), -1);
    EXPECT_FALSE(fake.exists(logPath));
    EXPECT_TRUE(fake.stdErrorBytes.empty());
    EXPECT_EQ(fake.countCalls("CreateProcessW"), 1);
    EXPECT_EQ(fake.callNames().back(), "Sleep");  // nothing is done after the wait
}

TEST_F(LauncherRun, LogsAndEndsWithTwoWhenTheBrowserFails) {
    fake.browserExitCode = 1;
    expectFailure("exit status 1");
}

TEST_F(LauncherRun, NeverPassesTheBrowsersCodeOn) {
    fake.browserExitCode = 0xC0000005;
    // The code is printed as unsigned; read as signed it would be negative.
    expectFailure("exit status 3221225477");
}

TEST_F(LauncherRun, LogsAMissingBrowser) {
    fake.files.erase(R"(D:\Apps\chrome\chrome.exe)");
    expectFailure("Can not found the chrome browser");
    EXPECT_EQ(fake.countCalls("CreateProcessW"), 0);
}

TEST_F(LauncherRun, LogsAStartFailure) {
    // The text has a %1 with nothing to insert, and it must reach the log unchanged, without the
    // closing line break.
    fake.englishMessages[193] = u"%1 is not a valid Win32 application.\r\n";
    fake.failCall("CreateProcessW", 193);
    expectFailure(R"(fork/exec D:\Apps\chrome\chrome.exe: %1 is not a valid Win32 application.)");
    EXPECT_TRUE(fake.openHandles().empty());
}

TEST_F(LauncherRun, LeavesTheBrowserRunningWhenTheWaitFails) {
    fake.englishMessages[6] = u"The handle is invalid.\r\n";
    fake.failCall("WaitForSingleObject", 6);
    expectFailure("WaitForSingleObject: The handle is invalid.");
    // Only the process handle is still open: the thread, the duplicates and the log file have been
    // closed by then.
    EXPECT_EQ(fake.openHandles(), std::vector<std::string>{R"(process D:\Apps\chrome\chrome.exe)"});
}

TEST_F(LauncherRun, LogsNothingWhenItsOwnPathIsUnknown) {
    // The earlier content would show it if the log were truncated or added to.
    fake.addFile(logPath, "earlier\n");
    fake.failCall("GetModuleFileNameW", 0);
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(fake.contentOf(logPath), "earlier\n");
    EXPECT_EQ(fake.countCalls("CreateFileW"), 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(fake.stdErrorBytes.rfind("panic: invalid argument\n\n", 0), 0u);
}

TEST_F(LauncherRun, StillEndsWithTwoWhenTheLogIsADirectory) {
    // The missing profile folder causes the failure to report; the directory in the log's place
    // then makes logging it fail too.
    fake.files.erase(R"(D:\Apps\userdata)");
    fake.addDirectory(logPath);
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(fake.countCalls("WriteFile"), 5);  // the five pieces of the report only
    EXPECT_EQ(fake.stdErrorBytes.rfind("panic: Can not found the userdata dir\n\n", 0), 0u);
}

// The error mode comes before the first call that could show an error box, and a run whose
// browser ended with 0 ends the process with 0 at once.
TEST(ProcessRun, SetsTheErrorModeFirstAndEndsWithStatusZero) {
    FakeSystem fake;
    fake.addBrowserFolder(R"(D:\Apps)");
    std::uint32_t status = 0xFFFFFFFF;
    try {
        runProcess(fake);
    } catch (const ProcessExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 0u);
    const std::vector<std::string> names = fake.callNames();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"SetErrorMode", "SetErrorMode", "GetModuleFileNameW"}));
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
              (std::vector<std::string>{"Sleep", "ExitProcess"}));
}

TEST(ProcessErrorMode, AddsTheThreeFlagsToTheInheritedMode) {
    FakeSystem fake;
    fake.inheritedErrorMode = 0x0004;  // SEM_NOALIGNMENTFAULTEXCEPT, set by a parent
    setProcessErrorMode(fake);
    EXPECT_EQ(fake.numbersGivenTo("SetErrorMode"), (std::vector<std::uint32_t>{0x0002, 0x8007}));
}

}  // namespace
}  // namespace launcher
