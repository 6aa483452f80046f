/*
 * Asks the system for the executable's path and reduces it, by text alone, to the folder it sits
 * in. getDirectoryPart cuts at the last separator and has cleanPath tidy what is left; both first
 * measure the drive or share in front, which must not be taken apart.
 */
#include "folder.h"

#include <algorithm>
#include <vector>

#include "utf.h"

namespace launcher {

namespace {

constexpr std::uint32_t kModuleFileNameStep = 1024;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isDriveName(char c, DriveNames drives) {
    return isAsciiLetter(c) || (drives == DriveNames::asciiLettersAndDigits && c >= '0' && c <= '9');
}

}  // namespace

Error getExecutablePath(System& system, std::string& path) {
    path.clear();
    // The buffer grows by 1024 units until the answer is shorter than it: a path of 1500 units
    // fills the first buffer and fits the second, of 2048.
    for (std::uint32_t size = kModuleFileNameStep;; size += kModuleFileNameStep) {
        std::vector<char16_t> buffer(size, u'\0');
        std::uint32_t lastError = 0;
        const std::uint32_t count = system.getModuleFileName(buffer.data(), size, lastError);
        if (count == 0) return lastErrorCause(lastError);
        // An answer that fills the buffer may have been cut off.
        if (count >= size) continue;
        const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
        path = utf16ToUtf8(std::u16string_view(buffer.data(), end - buffer.begin()));
        return {};
    }
}

// "D:..." gives 2; "\\server\share..." gives the length up to the share's end; the
// long-path prefix "\\?\D:" counts as a share whose server is "?".
std::size_t volumeNameLength(std::string_view path, DriveNames drives) {
    if (path.size() < 2) return 0;
    if (path[1] == ':' && isDriveName(path[0], drives)) return 2;
    if (path.size() >= 5 && isSeparator(path[0]) && isSeparator(path[1]) &&
        !isSeparator(path[2]) && path[2] != '.') {
        // For \\srv\share\a the server ends at index 5, the share starts at 6 and the result is
        // 11. The shortest match, \\a\b, gives 5.
        std::size_t cut = 3;
        while (cut < path.size() && !isSeparator(path[cut])) ++cut;
        // Without a separator after the server, or with nothing behind it, there is no share; this
        // also keeps path[cut + 1] in range.
        if (cut >= path.size() - 1) return 0;
        const char shareStart = path[cut + 1];
        if (isSeparator(shareStart) || shareStart == '.') return 0;
        std::size_t end = cut + 2;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        return end;
    }
    return 0;
}

std::size_t getVolumeNameLength(std::string_view path) {
    return volumeNameLength(path, DriveNames::asciiLetters);
}

//   D:\Apps\.\Launcher\..\x  ->  D:\Apps\x        a\..\..\b  ->  ..\b
//   \..\x                    ->  \x               //srv/share/a/  ->  \\srv\share\a
std::string cleanPath(std::string_view path) {
    const std::size_t volumeLength = getVolumeNameLength(path);
    const std::string_view volume = path.substr(0, volumeLength);
    const std::string_view body = path.substr(volumeLength);
    std::string result;
    if (body.empty()) {
        result = std::string(path);
        // D: becomes D:. and an empty path becomes a single dot, while a bare share gets no dot.
        if (volumeLength <= 2) result += '.';
    } else {
        const bool rooted = isSeparator(body[0]);
        std::string out = rooted ? "\\" : "";
        std::size_t protectedLength = out.size();  // what ".." never removes
        for (std::size_t pos = 0; pos < body.size();) {
            if (isSeparator(body[pos])) {
                ++pos;
                continue;
            }
            std::size_t end = pos;
            while (end < body.size() && !isSeparator(body[end])) ++end;
            const std::string_view element = body.substr(pos, end - pos);
            pos = end;
            if (element == ".") continue;
            if (element == "..") {
                // Drops the last element but keeps the protected front: a\b becomes a, \a becomes
                // \, and a alone becomes empty, since rfind finds no separator.
                if (out.size() > protectedLength) {
                    const std::size_t cut = out.rfind('\\');
                    out.resize(cut == std::string::npos || cut < protectedLength ? protectedLength
                                                                                 : cut);
                } else if (!rooted) {
                    // A relative path may climb above its start, so this .. is kept and protected:
                    // in ..\a\.. the second one removes a and leaves the first.
                    if (!out.empty()) out += '\\';
                    out += "..";
                    protectedLength = out.size();
                }
                continue;
            }
            if (!out.empty() && out != "\\") out += '\\';
            out += element;
        }
        if (out.empty()) out = ".";
        result = std::string(volume) + out;
    }
    // Elements hold no separators, so this can change just the volume, as in //srv/share.
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

std::string getDirectoryPart(std::string_view path) {
    const std::size_t volumeLength = getVolumeNameLength(path);
    std::size_t restLength = 0;
    for (std::size_t i = path.size(); i > volumeLength; --i) {
        if (isSeparator(path[i - 1])) {
            restLength = i - volumeLength;
            break;
        }
    }
    const std::string cleaned = cleanPath(path.substr(volumeLength, restLength));
    // The volume name goes in as it was written; only the rest is cleaned.
    std::string result(path.substr(0, volumeLength));
    // A file name right behind a drive, as in D:x.exe, still gives D:. as its folder; a bare share
    // is returned without the dot.
    if (cleaned == "." && volumeLength > 2) return result;
    return result + cleaned;
}

}  // namespace launcher
