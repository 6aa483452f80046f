#pragma once
// The browser command: which program to run with which arguments, checked against the folder.

#include <cstdint>
#include <string>
#include <vector>

#include "errors.h"
#include "system.h"

namespace launcher {

// The started browser process, made by a successful start and released by the wait.
struct ProcessRecord {
    std::uint32_t processId = 0;
    Handle process = kInvalidHandle;
};

struct BrowserCommand {
    std::string path;               // the program to run
    std::vector<std::string> args;  // the command-line elements; the first is the program path
    bool started = false;
    ProcessRecord record;           // meaningful once started
};

// Checks <basePath>\chrome\chrome.exe and <basePath>\userdata and builds the command.
Error getChromeCommand(System& system, const std::string& basePath, BrowserCommand& command);

}  // namespace launcher
