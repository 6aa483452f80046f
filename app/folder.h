#pragma once
// The running executable's own path, from which the launcher's folder is taken.

#include <string>

#include "errors.h"

namespace launcher {

class System;

// The full path of the running executable, exactly as Windows reports it.
Error getExecutablePath(System& system, std::string& path);

}  // namespace launcher
