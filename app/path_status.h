#pragma once
// Status query of a path, and the two tests the launcher makes on its outcome.

#include <cstdint>
#include <string>

#include "errors.h"

namespace launcher {

class System;

struct PathStatus {
    bool nullDevice = false;
    std::uint32_t attributes = 0;  // FILE_ATTRIBUTE_ bits of the call that decided the query
    std::string fullPath;          // set where the full-path step ran; nothing reads it
};

// On failure returns a path error naming the failing operation, `path` as given, and the
// call's Windows error code.
Error getPathStatus(System& system, const std::string& path, PathStatus& status);

// File not found, path not found, network path not found, or the shared "file does not
// exist"; a path or system-call error is judged by its cause.
bool isNotFoundError(const Error& error);

bool isDirectoryStatus(const PathStatus& status);

}  // namespace launcher
