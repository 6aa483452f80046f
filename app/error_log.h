#pragma once
// The error log: one dated line appended to <basePath>\debug.log per failed run.

#include <string>

#include "errors.h"

namespace launcher {

class System;

// Never fails toward its caller: when the log cannot be opened nothing is written.
void logError(System& system, const std::string& basePath, const Error& err);

}  // namespace launcher
