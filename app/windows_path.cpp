#include "windows_path.h"

#include <algorithm>

namespace launcher {

namespace {

constexpr std::size_t kLongPathThreshold = 248;  // bytes; shorter paths need no prefix

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isDriveName(char c, DriveNames drives) {
    return isAsciiLetter(c) ||
           (drives == DriveNames::asciiLettersAndDigits && c >= '0' && c <= '9');
}

// Where the element that starts at `pos` ends: the next separator, or the end of the text.
std::size_t elementEnd(std::string_view path, std::size_t pos) {
    while (pos < path.size() && !isSeparator(path[pos])) ++pos;
    return pos;
}

// The elements of a path in order: the runs of characters between separators, so that a run
// of separators counts as one.
class Elements {
public:
    explicit Elements(std::string_view path) : path_(path) {}

    // False once no element is left.
    bool next(std::string_view& element) {
        while (pos_ < path_.size() && isSeparator(path_[pos_])) ++pos_;
        if (pos_ == path_.size()) return false;
        const std::size_t start = pos_;
        pos_ = elementEnd(path_, pos_);
        element = path_.substr(start, pos_ - start);
        return true;
    }

private:
    std::string_view path_;
    std::size_t pos_ = 0;
};

}  // namespace

// "D:..." gives 2; "\\server\share..." gives the length up to the share's end; the
// long-path prefix "\\?\D:" counts as a share whose server is "?".
std::size_t volumeNameLength(std::string_view path, DriveNames drives) {
    if (path.size() < 2) return 0;
    if (path[1] == ':' && isDriveName(path[0], drives)) return 2;
    if (path.size() >= 5 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2]) &&
        path[2] != '.') {
        const std::size_t cut = elementEnd(path, 3);
        if (cut >= path.size() - 1) return 0;
        const char shareStart = path[cut + 1];
        if (isSeparator(shareStart) || shareStart == '.') return 0;
        return elementEnd(path, cut + 2);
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
        if (volumeLength <= 2) result += '.';
    } else {
        const bool rooted = isSeparator(body[0]);
        std::string out = rooted ? "\\" : "";
        std::size_t protectedLength = out.size();  // what ".." never removes
        Elements elements(body);
        std::string_view element;
        while (elements.next(element)) {
            if (element == ".") continue;
            if (element == "..") {
                if (out.size() > protectedLength) {
                    const std::size_t cut = out.rfind('\\');
                    out.resize(cut == std::string::npos || cut < protectedLength ? protectedLength
                                                                                 : cut);
                } else if (!rooted) {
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
    if (cleaned == "." && volumeLength > 2) return result;
    return result + cleaned;
}

bool isAbsolutePath(std::string_view path) {
    const std::size_t length = volumeNameLength(path, DriveNames::asciiLettersAndDigits);
    return length != 0 && length < path.size() && isSeparator(path[length]);
}

// For an absolute path of 248 bytes or more:
//   D:\a\.\b//c\  ->  \\?\D:\a\b\c     D:\a\..\b  ->  unchanged
//   D:\.\.\      ->  \\?\D:\ (the drive's root, not its current directory)
std::string longForm(const std::string& path) {
    if (path.size() < kLongPathThreshold || path.compare(0, 2, "\\\\") == 0 ||
        !isAbsolutePath(path)) {
        return path;
    }
    std::string out = "\\\\?";
    Elements elements(path);
    std::string_view element;
    while (elements.next(element)) {
        if (element == ".") continue;
        if (element == "..") return path;
        out += '\\';
        out += element;
    }
    if (out.size() == 6) out += '\\';
    return out;
}

}  // namespace launcher
