#pragma once
// Waiting for the started browser and judging how it ended.

#include "browser_command.h"
#include "browser_process.h"
#include "errors.h"

namespace launcher {

class System;

Error waitForProcess(System& system, ProcessRecord& record, ProcessState& state);
// Closes the process handle once; a failure is reported but callers drop it.
Error releaseProcess(System& system, ProcessRecord& record);
// None when the browser ended with exit code 0.
Error waitForCommand(System& system, BrowserCommand& command);

}  // namespace launcher
