#include "launcher.h"

#include <string>

#include "browser_start.h"
#include "browser_wait.h"
#include "error_log.h"
#include "fatal.h"
#include "folder.h"
#include "system.h"
#include "windows_constants.h"
#include "windows_path.h"

namespace launcher {

void setProcessErrorMode(System& system) {
    // SetErrorMode answers with the previous mode only; this first call reads the inherited
    // one, and the second adds to it without clearing anything.
    const std::uint32_t inherited = system.setErrorMode(win::kSemNoGpFaultErrorBox);
    system.setErrorMode(inherited | win::kSemFailCriticalErrors | win::kSemNoGpFaultErrorBox |
                        win::kSemNoOpenFileErrorBox);
}

Error runCommand(System& system, BrowserCommand& command) {
    if (Error err = startCommand(system, command)) return err;
    return waitForCommand(system, command);
}

void main(System& system) {
    std::string executablePath;
    if (Error err = getExecutablePath(system, executablePath)) {
        fatalEnd(system, err);  // no folder yet, so nothing to log into
    }
    const std::string basePath = getDirectoryPart(executablePath);

    BrowserCommand command;
    Error err = getChromeCommand(system, basePath, command);
    if (!err) err = runCommand(system, command);
    if (err) {
        logError(system, basePath, err);
        fatalEnd(system, err);
    }
}

void runProcess(System& system) {
    setProcessErrorMode(system);
    main(system);
    system.exitProcess(0);
    __builtin_unreachable();  // a virtual call does not carry its noreturn to every compiler
}

}  // namespace launcher
