#include "path_status.h"

#include <optional>
#include <vector>

#include "system.h"
#include "utf.h"
#include "windows_constants.h"
#include "windows_path.h"

namespace launcher {

namespace {

constexpr std::uint32_t kFullPathFirstSize = 100;

Error fullPath(System& system, const std::string& path, const std::u16string& systemPath,
               PathStatus& status) {
    std::vector<char16_t> buffer(kFullPathFirstSize);
    for (;;) {
        std::uint32_t lastError = 0;
        const std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
        const std::uint32_t count =
            system.getFullPathName(systemPath.c_str(), size, buffer.data(), lastError);
        if (count == 0) return pathError("FullPath", path, lastErrorCause(lastError));
        // With too small a buffer the call returns the size it needs, terminator included; on
        // success the count leaves the terminator out. A result of 150 units answers 151 first,
        // then 150.
        if (count > size) {
            buffer.assign(count, u'\0');
            continue;
        }
        status.fullPath = utf16ToUtf8(std::u16string_view(buffer.data(), count));
        return {};
    }
}

// Deliberate, though nothing reads the result: an unresolvable relative path fails the query.
Error finishWithFullPath(System& system, const std::string& path, const std::u16string& systemPath,
                         PathStatus& status) {
    if (isAbsolutePath(path)) return {};
    return fullPath(system, path, systemPath, status);
}

}  // namespace

Error getPathStatus(System& system, const std::string& path, PathStatus& status) {
    status = PathStatus{};
    if (path.empty()) return pathError("Stat", path, windowsError(win::kErrorPathNotFound));
    if (path == "NUL") {
        status.nullDevice = true;
        return {};
    }
    const std::optional<std::u16string> converted = toSystemForm(longForm(path));
    if (!converted) return pathError("Stat", path, windowsError(kInvalidArgumentCode));
    const std::u16string& systemPath = *converted;

    std::uint32_t lastError = 0;
    std::uint32_t attributes = 0;
    // A link's own attributes describe the link and not its target, so they are not accepted here.
    if (system.getFileAttributesEx(systemPath.c_str(), attributes, lastError) &&
        (attributes & win::kFileAttributeReparsePoint) == 0) {
        status.attributes = attributes;
        return finishWithFullPath(system, path, systemPath, status);
    }

    // A failed attribute query or a link: opening the path follows a link to its target.
    const Handle file = system.createFile(systemPath.c_str(), 0, 0, win::kOpenExisting,
                                          win::kFileFlagBackupSemantics, lastError);
    if (file != kInvalidHandle) {
        attributes = 0;
        const bool ok = system.getFileInformationByHandle(file, attributes, lastError);
        std::uint32_t ignored = 0;
        // Closed before the result is looked at, so both outcomes release the handle; the separate
        // error variable keeps the query's code for the message below.
        system.closeHandle(file, ignored);
        if (!ok) return pathError("GetFileInformationByHandle", path, lastErrorCause(lastError));
        status.attributes = attributes;
        return {};
    }
    // A sharing violation means that the entry exists, so it goes on to the listing; other
    // failures to open end here.
    if (lastError != win::kErrorSharingViolation) {
        return pathError("CreateFile", path, lastErrorCause(lastError));
    }

    // Held open elsewhere without sharing: the directory listing still sees the entry.
    const Handle search = system.findFirstFile(systemPath.c_str(), attributes, lastError);
    if (search == kInvalidHandle) {
        return pathError("FindFirstFile", path, lastErrorCause(lastError));
    }
    system.findClose(search);
    status.attributes = attributes;
    return finishWithFullPath(system, path, systemPath, status);
}

bool isNotFoundError(const Error& error) {
    if (!error) return false;
    // Looks through one wrapper, the path or system call around the cause, and no deeper.
    const Error& underlying =
        error.kind() == ErrorKind::path || error.kind() == ErrorKind::systemCall ? error.cause()
                                                                                 : error;
    if (!underlying) return false;
    if (underlying.kind() == ErrorKind::windowsCode) {
        const std::uint32_t code = underlying.code();
        return code == win::kErrorFileNotFound || code == win::kErrorPathNotFound ||
               code == win::kErrorBadNetpath;
    }
    return underlying == fileDoesNotExistError();
}

bool isDirectoryStatus(const PathStatus& status) {
    if (status.nullDevice) return false;
    // The listing describes a link itself and may leave the link flag set; such an entry does not
    // count as a directory.
    return (status.attributes & win::kFileAttributeDirectory) != 0 &&
           (status.attributes & win::kFileAttributeReparsePoint) == 0;
}

}  // namespace launcher
