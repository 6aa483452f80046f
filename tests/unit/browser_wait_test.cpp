/*
 * Runs the wait for a started browser against a scripted fake system and checks the error text,
 * the order of system calls and what becomes of the process handle. A test first goes through
 * startBrowser, which leaves an open handle in the command's record and clears the logs, so that
 * what is compared afterwards belongs to the wait alone. The fake's behaviour is then changed,
 * waitForCommand, waitForProcess or releaseProcess is called, and the logs and the record are
 * read. The table covers how a wait can end; the fixture tests look at the process state, a
 * failing close and a repeated release.
 */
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

// The fake, also noting which handle each process call was given.
class RecordingSystem : public FakeSystem {
public:
    // Handles in call order. startBrowser empties only closed, so the exact comparisons with one
    // handle also rely on a start that makes no wait, exit code or times call.
    std::vector<Handle> waitedOn, exitCodeOf, timesOf, closed;
    std::vector<std::uint32_t> timeouts;

    std::uint32_t waitForSingleObject(Handle object, std::uint32_t timeout,
                                      std::uint32_t& lastError) override {
        // Noted before the fake decides the result, so a call scripted to fail leaves its handle
        // and timeout here too.
        waitedOn.push_back(object);
        timeouts.push_back(timeout);
        return FakeSystem::waitForSingleObject(object, timeout, lastError);
    }
    bool getExitCodeProcess(Handle process, std::uint32_t& exitCode,
                            std::uint32_t& lastError) override {
        exitCodeOf.push_back(process);
        return FakeSystem::getExitCodeProcess(process, exitCode, lastError);
    }
    bool getProcessTimes(Handle process, ProcessTimes& times, std::uint32_t& lastError) override {
        timesOf.push_back(process);
        return FakeSystem::getProcessTimes(process, times, lastError);
    }
    bool closeHandle(Handle handle, std::uint32_t& lastError) override {
        closed.push_back(handle);
        return FakeSystem::closeHandle(handle, lastError);
    }
};

// Starts a browser and drops the start's calls from the logs; gives its process handle.
Handle startBrowser(RecordingSystem& fake, BrowserCommand& command) {
    // Texts for the two codes the scripts fail with. The expected errors end at the full stop, so
    // the line end has to be cut off on the way.
    fake.englishMessages[5] = u"Access is denied.\r\n";
    fake.englishMessages[6] = u"The handle is invalid.\r\n";
    fake.addBrowserFolder(R"(D:\Apps)");
    command.path = kChromeBin;
    command.args = {kChromeBin, "--app=http://example.test"};
    // A start error is turned into kInvalidHandle, which the callers assert against before they
    // script anything.
    if (startCommand(fake, command)) return kInvalidHandle;
    // Must come after the start and before the script: the tests compare whole call lists, and
    // leftovers of the start would make them fail.
    fake.calls.clear();
    fake.closed.clear();
    return command.record.process;
}

class BrowserWait : public ::testing::Test {
protected:
    RecordingSystem fake;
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
    // Applied after the start and before the wait, so a planted failure hits the wait and not the
    // start.
    std::function<void(RecordingSystem&)> script;
    std::string error;  // empty: none
    std::vector<std::string> calls;
};

TEST(BrowserWaitOutcome, EachGivesItsErrorAndOnlyACompletedWaitReleasesAndPauses) {
    // The calls of a wait that went through to its end. A non-zero exit code still counts as such:
    // it gives an error, yet the handle is closed and the pause is made.
    const std::vector<std::string> completed = {"WaitForSingleObject", "GetExitCodeProcess",
                                                "GetProcessTimes", "CloseHandle", "Sleep"};
    // The inner lambda copies the code, because it runs long after this helper has returned.
    const auto exitCode = [](std::uint32_t code) {
        return [code](RecordingSystem& f) { f.browserExitCode = code; };
    };
    const WaitCase cases[] = {
        {"exit code 0", exitCode(0), "", completed},
        {"exit code 1", exitCode(1), "exit status 1", completed},
        {"exit code 259, the still-running value", exitCode(259), "exit status 259", completed},
        {"access violation, unsigned", exitCode(0xC0000005), "exit status 3221225477", completed},
        {"all bits set", exitCode(0xFFFFFFFF), "exit status 4294967295", completed},
        {"wait failed", [](RecordingSystem& f) { f.failCall("WaitForSingleObject", 6); },
         "WaitForSingleObject: The handle is invalid.", {"WaitForSingleObject"}},
        {"wait failed without a last error",
         [](RecordingSystem& f) { f.waitResult = win::kWaitFailed; },
         "WaitForSingleObject: invalid argument", {"WaitForSingleObject"}},
        {"abandoned", [](RecordingSystem& f) { f.waitResult = 0x80; },
         "os: unexpected result from WaitForSingleObject", {"WaitForSingleObject"}},
        {"timed out", [](RecordingSystem& f) { f.waitResult = 0x102; },
         "os: unexpected result from WaitForSingleObject", {"WaitForSingleObject"}},
        {"exit code unreadable", [](RecordingSystem& f) { f.failCall("GetExitCodeProcess", 5); },
         "GetExitCodeProcess: Access is denied.", {"WaitForSingleObject", "GetExitCodeProcess"}},
        {"times unreadable after exit code 0",
         [](RecordingSystem& f) { f.failCall("GetProcessTimes", 5); },
         "GetProcessTimes: Access is denied.",
         {"WaitForSingleObject", "GetExitCodeProcess", "GetProcessTimes"}},
    };
    // Each case needs its own fake and command, as logs, planted failures and the record would
    // otherwise carry over into the next one.
    for (const WaitCase& c : cases) {
        RecordingSystem fake;
        BrowserCommand command;
        const Handle process = startBrowser(fake, command);
        ASSERT_NE(process, kInvalidHandle) << c.name;
        c.script(fake);
        const Error error = waitForCommand(fake, command);
        EXPECT_EQ(fake.callNames(), c.calls) << c.name;  // before the text asks for messages
        EXPECT_EQ(error ? error.text(fake) : "", c.error) << c.name;
        EXPECT_EQ(fake.waitedOn, std::vector<Handle>{process}) << c.name;
        EXPECT_EQ(fake.timeouts, std::vector<std::uint32_t>{0xFFFFFFFF}) << c.name;

        // Decided by the expected calls and not by the error, since "exit status 1" is an error of
        // a completed wait while "GetExitCodeProcess: Access is denied." is one of a wait that
        // broke off.
        const bool completedWait = c.calls == completed;
        if (completedWait) {
            EXPECT_EQ(fake.closed, std::vector<Handle>{process}) << c.name;
            EXPECT_TRUE(fake.openHandles().empty()) << c.name;
            EXPECT_EQ(command.record.process, kInvalidHandle) << c.name;
            EXPECT_EQ(fake.sleeps, std::vector<std::uint32_t>{5}) << c.name;
        } else {
            // The launcher ends right after, which closes it.
            EXPECT_EQ(fake.openHandles(), std::vector<std::string>{"process " + kChromeBin})
                << c.name;
            EXPECT_EQ(command.record.process, process) << c.name;
            EXPECT_TRUE(fake.sleeps.empty()) << c.name;
        }
        // Only this kind is asked for its process state. The code is compared unsigned, so
        // 0xC0000005 has to arrive as 3221225477 and not as a negative number.
        if (error && error.kind() == ErrorKind::exitStatus) {
            EXPECT_EQ(error.processState().processId, 4242u) << c.name;
            EXPECT_EQ(error.processState().exitCode, fake.browserExitCode) << c.name;
        }
    }
}

// An exit code of 7 is no error at this level: waitForProcess only fills the state, and
// waitForCommand turns a non-zero code into an error. The four times differ from each other, so
// two swapped fields would show.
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
    EXPECT_EQ(fake.exitCodeOf, std::vector<Handle>{process});
    EXPECT_EQ(fake.timesOf, std::vector<Handle>{process});
}

// The browser has ended by then, so waitForCommand reports success and still makes its pause. The
// record is reset only by a close that worked, hence the old handle stays in it.
TEST_F(BrowserWait, AFailedCloseIsDroppedAndTheRecordKeepsItsHandle) {
    fake.failEveryCall("CloseHandle", 6);
    EXPECT_FALSE(waitForCommand(fake, command));
    EXPECT_EQ(command.record.process, process);
    EXPECT_EQ(fake.sleeps, std::vector<std::uint32_t>{5});
    EXPECT_EQ(fake.callNames().back(), "Sleep");
}

// The wait has already released the handle and left kInvalidHandle in the record, so a second
// release succeeds without another close call.
TEST_F(BrowserWait, ReleaseClosesTheHandleOnlyOnce) {
    ASSERT_FALSE(waitForCommand(fake, command));
    EXPECT_FALSE(releaseProcess(fake, command.record));
    EXPECT_EQ(fake.closed, std::vector<Handle>{process});

    // A record made by hand, to call releaseProcess directly. It passes the close failure on,
    // unlike waitForCommand, which drops it, and leaves the handle in place.
    ProcessRecord failing{4242, 0x500};
    fake.failEveryCall("CloseHandle", 6);
    const Error error = releaseProcess(fake, failing);
    ASSERT_TRUE(error);
    EXPECT_EQ(error.text(fake), "CloseHandle: The handle is invalid.");
    EXPECT_EQ(failing.process, 0x500u);
}

}  // namespace
}  // namespace launcher
