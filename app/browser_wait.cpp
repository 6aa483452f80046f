#include "browser_wait.h"

#include "system.h"
#include "windows_constants.h"

namespace launcher {

namespace {

constexpr std::uint32_t kPauseAfterReleaseMilliseconds = 5;

}  // namespace

// On a failure the handle stays open: the launcher ends right after, which closes it.
Error waitForProcess(System& system, ProcessRecord& record, ProcessState& state) {
    const Handle process = record.process;
    std::uint32_t lastError = 0;
    // There is no timeout, so the launcher stays here for as long as the browser runs.
    const std::uint32_t result = system.waitForSingleObject(process, win::kInfinite, lastError);
    if (result == win::kWaitFailed) {
        return systemCallError("WaitForSingleObject", lastErrorCause(lastError));
    }
    if (result != win::kWaitObject0) {
        return messageError("os: unexpected result from WaitForSingleObject");
    }

    std::uint32_t exitCode = 0;
    if (!system.getExitCodeProcess(process, exitCode, lastError)) {
        return systemCallError("GetExitCodeProcess", lastErrorCause(lastError));
    }
    // Deliberate, though only the exit code is judged: times that cannot be read fail the wait.
    ProcessTimes times;
    if (!system.getProcessTimes(process, times, lastError)) {
        return systemCallError("GetProcessTimes", lastErrorCause(lastError));
    }
    // Filled only after both queries have succeeded, so a failed wait leaves the caller's state
    // untouched.
    state = ProcessState{record.processId, exitCode, times};

    releaseProcess(system, record);  // a failed close changes nothing for the caller
    // Deliberate: a moment for the ended process to be wholly gone before its end is acted on.
    system.sleep(kPauseAfterReleaseMilliseconds);
    return {};
}

Error releaseProcess(System& system, ProcessRecord& record) {
    // Makes a second release a no-op, since a successful close marks the handle invalid below.
    if (record.process == kInvalidHandle) return {};
    std::uint32_t lastError = 0;
    if (!system.closeHandle(record.process, lastError)) {
        return systemCallError("CloseHandle", lastErrorCause(lastError));
    }
    record.process = kInvalidHandle;
    return {};
}

Error waitForCommand(System& system, BrowserCommand& command) {
    ProcessState state;
    if (Error err = waitForProcess(system, command.record, state)) return err;
    // An exit code of 3 becomes an error reading "exit status 3".
    if (state.exitCode != 0) return exitStatusError(state);
    return {};
}

}  // namespace launcher
