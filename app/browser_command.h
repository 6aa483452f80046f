#pragma once
// The browser command: which program to run with which arguments, checked against the folder.

#include <string>
#include <vector>

#include "browser_process.h"
#include "errors.h"

namespace launcher {

class System;

struct BrowserCommand {
    std::string path;               // the program to run
    std::vector<std::string> args;  // the command-line elements; the first is the program path
    bool started = false;
    ProcessRecord record;  // meaningful once started
};

// Checks <basePath>\chrome\chrome.exe and <basePath>\userdata and builds the command.
Error getChromeCommand(System& system, const std::string& basePath, BrowserCommand& command);

}  // namespace launcher
