#include "browser_start.h"

#include <array>
#include <optional>
#include <vector>

#include "command_line.h"
#include "environment.h"
#include "handle.h"
#include "path_status.h"
#include "system.h"
#include "utf.h"
#include "windows_constants.h"

namespace launcher {

namespace {

// A first guess in UTF-16 units; a longer value costs one more round of the loop below.
constexpr std::uint32_t kEnvironmentValueFirstSize = 100;
constexpr std::uint32_t kNullDeviceShare = win::kFileShareRead | win::kFileShareWrite;

// Input, output, error.
using StandardHandles = std::array<OwnedHandle, 3>;

// An unset variable, and one whose read fails, count as empty.
std::string readEnvironmentVariable(System& system, const char16_t* name) {
    std::vector<char16_t> buffer(kEnvironmentValueFirstSize);
    for (;;) {
        std::uint32_t lastError = 0;
        const auto size = static_cast<std::uint32_t>(buffer.size());
        const std::uint32_t count =
            system.getEnvironmentVariable(name, buffer.data(), size, lastError);
        if (count > size) {  // too small: the answer is the size needed, its zero included
            // The loop asks again instead of trusting the second answer, because the value may
            // have grown between the two calls.
            buffer.assign(count, u'\0');
            continue;
        }
        return utf16ToUtf8(std::u16string_view(buffer.data(), count));
    }
}

//   unset or ""   ->  .com .exe .bat .cmd
//   ".EXE;.CMD"   ->  .exe .cmd
//   "exe;;COM"    ->  .exe .com
//   " x"          ->  ". x"  (not trimmed)
//   ";"           ->  (none)
std::vector<std::string> executableExtensions(System& system) {
    const std::string value = readEnvironmentVariable(system, u"PATHEXT");
    if (value.empty()) return {".com", ".exe", ".bat", ".cmd"};
    // Lowercasing here also decides the spelling of the chosen path: with ".EXE" in the variable,
    // D:\x is tried and stored as D:\x.exe.
    const std::string lower = simpleLowercaseText(value);
    std::vector<std::string> extensions;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = lower.find(';', start);
        // Without a further semicolon the count is npos, which makes substr take the rest of the
        // text.
        std::string entry = lower.substr(start, end == std::string::npos ? end : end - start);
        if (!entry.empty()) {
            if (entry[0] != '.') entry.insert(entry.begin(), '.');
            extensions.push_back(std::move(entry));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return extensions;
}

// None when `candidate` is there and is not a directory.
Error testCandidate(System& system, const std::string& candidate) {
    PathStatus status;
    if (Error err = getPathStatus(system, candidate, status)) return err;
    // A directory cannot be run, so it is refused here and the caller moves on as if the candidate
    // were missing.
    if (isDirectoryStatus(status)) return permissionDeniedError();
    return {};
}

// A dot that no colon or separator follows.
bool hasExtension(const std::string& path) {
    // For D:\a.b\chrome the last match is the backslash before chrome, so the dot in the folder
    // name does not count.
    const std::size_t last = path.find_last_of(":\\/.");
    return last != std::string::npos && path[last] == '.';
}

Error openNullDevice(System& system, StandardHandles& handles) {
    const std::uint32_t access[] = {win::kGenericRead, win::kGenericWrite, win::kGenericWrite};
    for (std::size_t i = 0; i < handles.size(); ++i) {
        std::uint32_t lastError = 0;
        const Handle handle =
            system.createFile(u"NUL", access[i], kNullDeviceShare, win::kOpenExisting,
                              win::kFileAttributeNormal, lastError);
        if (handle == kInvalidHandle) return pathError("open", "NUL", lastErrorCause(lastError));
        handles[i] = OwnedHandle(system, handle);
    }
    return {};
}

Error createBrowserProcess(System& system, const BrowserCommand& command,
                           const std::vector<std::string>& environment,
                           const StandardHandles& nullDevice, ProcessRecord& record) {
    const auto failure = [&](Error cause) {
        return pathError("fork/exec", command.path, std::move(cause));
    };

    const std::optional<std::u16string> application = toSystemForm(command.path);
    if (!application) return failure(windowsError(kInvalidArgumentCode));
    std::optional<std::u16string> commandLine = toSystemForm(buildCommandLine(command.args));
    if (!commandLine) return failure(windowsError(kInvalidArgumentCode));

    // The launcher's own handles are never inherited; the browser gets inheritable copies.
    const Handle self = system.getCurrentProcess();
    StandardHandles duplicates;
    for (std::size_t i = 0; i < duplicates.size(); ++i) {
        std::uint32_t lastError = 0;
        Handle duplicate = kInvalidHandle;
        if (!system.duplicateHandle(self, nullDevice[i].get(), self, duplicate, 0, true,
                                    win::kDuplicateSameAccess, lastError)) {
            return failure(lastErrorCause(lastError));
        }
        duplicates[i] = OwnedHandle(system, duplicate);
    }

    StartupInfo startup;
    startup.cb = win::kStartupInfoSize;
    startup.flags = win::kStartfUseStdHandles;
    startup.stdInput = duplicates[0].get();
    startup.stdOutput = duplicates[1].get();
    startup.stdError = duplicates[2].get();

    const std::u16string block = buildEnvironmentBlock(environment);
    ProcessInformation info;
    std::uint32_t lastError = 0;
    if (!system.createProcess(application->c_str(), commandLine->data(), true,
                              win::kCreateUnicodeEnvironment, block.c_str(), nullptr, startup, info,
                              lastError)) {
        return failure(lastErrorCause(lastError));
    }
    OwnedHandle(system, info.thread).close();
    duplicates[2].close();
    duplicates[1].close();
    duplicates[0].close();
    record.processId = info.processId;
    record.process = info.process;
    return {};
}

}  // namespace

// An empty extension list leaves just the path itself to test, and that test's own error is
// reported. Otherwise a failed candidate is skipped whatever the reason, and running out of
// candidates gives "file does not exist".
Error chooseExecutable(System& system, const std::string& path, std::string& chosen) {
    const std::vector<std::string> extensions = executableExtensions(system);
    if (extensions.empty()) {
        if (Error err = testCandidate(system, path)) return startFailureError(path, err);
        chosen = path;
        return {};
    }
    // If D:\chrome.exe is missing, the search still goes on with D:\chrome.exe.com,
    // D:\chrome.exe.exe and so on.
    if (hasExtension(path) && !testCandidate(system, path)) {
        chosen = path;
        return {};
    }
    for (const std::string& extension : extensions) {
        const std::string candidate = path + extension;
        if (!testCandidate(system, candidate)) {
            chosen = candidate;
            return {};
        }
    }
    return startFailureError(path, fileDoesNotExistError());
}

Error startCommand(System& system, BrowserCommand& command) {
    std::string chosen;
    if (Error err = chooseExecutable(system, command.path, chosen)) return err;
    command.path = chosen;

    StandardHandles nullDevice;
    if (Error err = openNullDevice(system, nullDevice)) return err;
    const std::vector<std::string> environment = removeDuplicateVariables(readEnvironment(system));

    ProcessRecord record;
    const Error err = createBrowserProcess(system, command, environment, nullDevice, record);
    for (OwnedHandle& handle : nullDevice) handle.close();  // input, output, error
    if (err) return err;
    command.record = record;
    command.started = true;
    return {};
}

}  // namespace launcher
