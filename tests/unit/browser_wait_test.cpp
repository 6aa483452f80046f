#include "browser_wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "browser_start.h"
#include "fake_system.h"

namespace launcher {
namespace {

using testing::FakeSystem;

const std::string kChromeBin = R"(D:\Apps\chrome\chrome.exe)";

// Starts a browser and drops the start's calls from the log; gives its process handle.
Handle startBrowser(FakeSystem& fake, BrowserCommand& command) {
    fake.englishMessages[5] = u"Access is denied.\r\n";
    fake.englishMessages[6] = u"The handle is invalid.\r\n";
    fake.addBrowserFolder(R"(D:\Apps)");
    command.path = kChromeBin;
    command.args = {kChromeBin, "--app=http://example.test"};
    if (startCommand(fake, command)) return kInvalidHandle;
    fake.calls.clear();
    return command.record.process;
}

class BrowserWait : public ::testing::Test {
protected:
    FakeSystem fake;
    BrowserCommand command;
    Handle process = kInvalidHandle;

    // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on a started
    // browser.
    void SetUp() override {
        process = startBrowser(fake, command);
        ASSERT_NE(process, kInvalidHandle);
    }
};

struct WaitCase {
    const char* name;
    std::function<void(FakeSystem&)> script;
    std::string error;  // empty: none
    std::vector<std::string> calls;
};

TEST(BrowserWaitOutcome, EachGivesItsErrorAndOnlyACompletedWaitReleasesAndPauses) {
    const std::vector<std::string> completed = {"WaitForSingleObject", "GetExitCodeProcess",
                                                "GetProcessTimes", "CloseHandle", "Sleep"};
    const auto exitCode = [](std::uint32_t code) {
        return [code](FakeSystem& f) { f.browserExitCode = code; };
    };
    const WaitCase cases[] = {
        {"exit code 0", exitCode(0), "", completed},
        {"exit code 1", exitCode(1), "exit status 1", completed},
        {"exit code 259, the still-running value", exitCode(259), "exit status 259", completed},
        {"access violation, unsigned", exitCode(0xC0000005), "exit status 3221225477", completed},
        {"all bits set", exitCode(0xFFFFFFFF), "exit status 4294967295", completed},
        {"wait failed",
         [](FakeSystem& f) { f.failCall("WaitForSingleObject", 6); },
         "WaitForSingleObject: The handle is invalid.",
         {"WaitForSingleObject"}},
        {"wait failed without a last error",
         [](FakeSystem& f) { f.waitResult = win::kWaitFailed; },
         "WaitForSingleObject: invalid argument",
         {"WaitForSingleObject"}},
        {"abandoned",
         [](FakeSystem& f) { f.waitResult = 0x80; },
         "os: unexpected result from WaitForSingleObject",
         {"WaitForSingleObject"}},
        {"timed out",
         [](FakeSystem& f) { f.waitResult = 0x102; },
         "os: unexpected result from WaitForSingleObject",
         {"WaitForSingleObject"}},
        {"exit code unreadable",
         [](FakeSystem& f) { f.failCall("GetExitCodeProcess", 5); },
         "GetExitCodeProcess: Access is denied.",
         {"WaitForSingleObject", "GetExitCodeProcess"}},
        {"times unreadable after exit code 0",
         [](FakeSystem& f) { f.failCall("GetProcessTimes", 5); },
         "GetProcessTimes: Access is denied.",
         {"WaitForSingleObject", "GetExitCodeProcess", "GetProcessTimes"}},
    };
    for (const WaitCase& c : cases) {
        FakeSystem fake;
        BrowserCommand command;
        const Handle process = startBrowser(fake, command);
        ASSERT_NE(process, kInvalidHandle) << c.name;
        c.script(fake);
        const Error error = waitForCommand(fake, command);
        EXPECT_EQ(fake.callNames(), c.calls) << c.name;  // before the text asks for messages
        EXPECT_EQ(error ? error.text(fake) : "", c.error) << c.name;
        EXPECT_EQ(fake.handlesGivenTo("WaitForSingleObject"), std::vector<Handle>{process})
            << c.name;
        EXPECT_EQ(fake.numbersGivenTo("WaitForSingleObject"),
                  std::vector<std::uint32_t>{0xFFFFFFFF})
            << c.name;

        const bool completedWait = c.calls == completed;
        if (completedWait) {
            EXPECT_EQ(fake.handlesGivenTo("CloseHandle"), std::vector<Handle>{process}) << c.name;
            EXPECT_TRUE(fake.openHandles().empty()) << c.name;
            EXPECT_EQ(command.record.process, kInvalidHandle) << c.name;
            EXPECT_EQ(fake.numbersGivenTo("Sleep"), std::vector<std::uint32_t>{5}) << c.name;
        } else {
            // The launcher ends right after, which closes it.
            EXPECT_EQ(fake.openHandles(), std::vector<std::string>{"process " + kChromeBin})
                << c.name;
            EXPECT_EQ(command.record.process, process) << c.name;
            EXPECT_EQ(fake.countCalls("Sleep"), 0) << c.name;
        }
        if (error && error.kind() == ErrorKind::exitStatus) {
            EXPECT_EQ(error.processState().processId, 4242u) << c.name;
            EXPECT_EQ(error.processState().exitCode, fake.browserExitCode) << c.name;
        }
    }
}

TEST_F(BrowserWait, StateHoldsIdExitCodeAndTimesOfTheWaitedHandle) {
    fake.browserExitCode = 7;
    ProcessState state;
    ASSERT_FALSE(waitForProcess(fake, command.record, state));
    EXPECT_EQ(state.processId, 4242u);
    EXPECT_EQ(state.exitCode, 7u);
    EXPECT_EQ(state.times.creation, 1u);
    EXPECT_EQ(state.times.exit, 2u);
    EXPECT_EQ(state.times.kernel, 3u);
    EXPECT_EQ(state.times.user, 4u);
    EXPECT_EQ(fake.handlesGivenTo("GetExitCodeProcess"), std::vector<Handle>{process});
    EXPECT_EQ(fake.handlesGivenTo("GetProcessTimes"), std::vector<Handle>{process});
}

TEST_F(BrowserWait, AFailedCloseIsDroppedAndTheRecordKeepsItsHandle) {
    fake.failEveryCall("CloseHandle", 6);
    EXPECT_FALSE(waitForCommand(fake, command));
    EXPECT_EQ(command.record.process, process);
    EXPECT_EQ(fake.numbersGivenTo("Sleep"), std::vector<std::uint32_t>{5});
    EXPECT_EQ(fake.callNames().back(), "Sleep");
}

TEST_F(BrowserWait, ReleaseClosesTheHandleOnlyOnce) {
    ASSERT_FALSE(waitForCommand(fake, command));
    EXPECT_FALSE(releaseProcess(fake, command.record));
    EXPECT_EQ(fake.handlesGivenTo("CloseHandle"), std::vector<Handle>{process});

    ProcessRecord failing{4242, 0x500};
    fake.failEveryCall("CloseHandle", 6);
    const Error error = releaseProcess(fake, failing);
    ASSERT_TRUE(error);
    EXPECT_EQ(error.text(fake), "CloseHandle: The handle is invalid.");
    EXPECT_EQ(failing.process, 0x500u);
}

}  // namespace
}  // namespace launcher
