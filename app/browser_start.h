#pragma once
// Starting the browser: the file to run, its null-device standard streams, the process.

#include <string>

#include "browser_command.h"
#include "errors.h"

namespace launcher {

class System;

// `path` itself when it is a file, else the first of path + extension (PATHEXT, or the
// default list) that is.
Error chooseExecutable(System& system, const std::string& path, std::string& chosen);

// On success the command holds the process record and its path is the chosen file.
Error startCommand(System& system, BrowserCommand& command);

}  // namespace launcher
