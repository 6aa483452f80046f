#pragma once
// The launcher's folder: the directory part of its own executable's path.

#include <cstddef>
#include <string>
#include <string_view>

#include "errors.h"
#include "system.h"

namespace launcher {

// The full path of the running executable, exactly as Windows reports it.
Error getExecutablePath(System& system, std::string& path);

// Which characters may name a drive in front of its colon.
enum class DriveNames { asciiLetters, asciiLettersAndDigits };

// Leading characters naming a drive ("D:") or a share ("\\server\share"): 0, 2, or 5 or more.
std::size_t volumeNameLength(std::string_view path, DriveNames drives);

// The volume name of the launcher's own path, where only a letter makes a drive.
std::size_t getVolumeNameLength(std::string_view path);

std::string cleanPath(std::string_view path);

// Never fails; every text, the empty one included, has a directory part.
std::string getDirectoryPart(std::string_view path);

}  // namespace launcher
