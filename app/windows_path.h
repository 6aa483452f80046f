#pragma once
// Windows path rules on text alone, with no system call: volume names, cleaning, the
// directory part, the absolute test and the long form. A separator is a backslash or a
// forward slash throughout.

#include <cstddef>
#include <string>
#include <string_view>

namespace launcher {

// Which characters may name a drive in front of its colon.
enum class DriveNames { asciiLetters, asciiLettersAndDigits };

// Leading characters naming a drive ("D:") or a share ("\\server\share"): 0, 2, or 5 or more.
std::size_t volumeNameLength(std::string_view path, DriveNames drives);

// The volume name of the launcher's own path, where only a letter makes a drive.
std::size_t getVolumeNameLength(std::string_view path);

std::string cleanPath(std::string_view path);

// Never fails; every text, the empty one included, has a directory part.
std::string getDirectoryPart(std::string_view path);

// Drive or share, then a separator. Unlike the launcher's own folder, a digit names a drive.
bool isAbsolutePath(std::string_view path);

// The form a path is handed to the system's file calls in: long absolute paths get the
// \\?\ prefix, everything else is unchanged.
std::string longForm(const std::string& path);

}  // namespace launcher
