#include "browser_command.h"

#include "app_address.h"
#include "error_text.h"
#include "path_status.h"

namespace launcher {

Error getChromeCommand(System& system, const std::string& basePath, BrowserCommand& command) {
    // Plain concatenation: a root such as D:\ gives D:\\chrome\chrome.exe, used as it is.
    const std::string chromeBin = basePath + "\\chrome\\chrome.exe";
    PathStatus status;
    if (Error error = getPathStatus(system, chromeBin, status)) {
        if (isNotFoundError(error)) return messageError("Can not found the chrome browser");
        return messageErrorFromTemplate("Found the chrome browser error: %s", error, system);
    }
    // Only existence counts here; a directory is dealt with when the browser is started.

    const std::string userDataDir = basePath + "\\userdata";
    if (Error error = getPathStatus(system, userDataDir, status)) {
        if (isNotFoundError(error)) return messageError("Can not found the userdata dir");
        return messageErrorFromTemplate("Found the userdata dir error: %s", error, system);
    }
    if (!isDirectoryStatus(status)) return messageError("The userdata is not a dir");

    const std::string profileSwitch = fillTemplate("--user-data-dir=%s", userDataDir);
    command = BrowserCommand{};
    command.path = chromeBin;
    command.args = {chromeBin, std::string("--app=") + kApplicationAddress, profileSwitch,
                    "--start-maximized"};
    return {};
}

}  // namespace launcher
