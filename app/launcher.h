#pragma once
// One start of the launcher, over the seam, so that tests can drive it whole.

#include "browser_command.h"
#include "errors.h"

namespace launcher {

class System;

// Adds the flags that keep Windows from showing error boxes, for the launcher and the
// browser that inherits its mode.
void setProcessErrorMode(System& system);

// The start of the browser, then, only when it started, the wait for it.
Error runCommand(System& system, BrowserCommand& command);

// Locates the folder, builds and runs the browser command; returns only when the browser
// ended with exit code 0. Every failure ends the process through the fatal end.
void main(System& system);

// The process's life around `main`: the error mode first, then `main`, then the end with
// status 0. Every failure ends the process earlier, with status 2.
[[noreturn]] void runProcess(System& system);

}  // namespace launcher
