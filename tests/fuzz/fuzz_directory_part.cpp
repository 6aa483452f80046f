// getDirectoryPart and cleanPath on any text: they never fail, the volume name goes through
// unaltered, and cleaning what was cleaned changes nothing once the volume name holds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "windows_path.h"

namespace {

using launcher::fuzzing::require;

// What follows the volume name in a cleaned text: "." alone, the root alone, or elements joined
// by single backslashes, with no "." among them, and ".." only in a leading run of a body that
// is not rooted, since ".." never climbs above the root.
void requireCleanBody(std::string_view input, std::string_view body) {
    if (body.empty() || body == "." || body == "\\") return;
    const bool rooted = body.front() == '\\';
    bool leading = !rooted;
    std::size_t pos = rooted ? 1 : 0;
    for (;;) {
        const std::size_t end = std::min(body.find('\\', pos), body.size());
        const std::string_view element = body.substr(pos, end - pos);
        require(!element.empty() && element != ".", "an empty or \".\" element was left", input,
                body);
        if (element == "..") {
            require(leading, "a \"..\" element was left after another or at the root", input, body);
        } else {
            leading = false;
        }
        if (end == body.size()) break;
        pos = end + 1;
    }
}

// The cleaned text has a clean body, and stays as it is when cleaned again as long as it reads
// with the volume name that the text had. Only a text without one can come out with one: its
// first elements can leave a drive in front ("a\..\C:.\x" cleans to "C:.\x"), and read again,
// what follows that drive is cleaned anew ("C:x"). From then on the volume name holds.
void checkCleaning(std::string_view input, std::string_view text) {
    const std::size_t volumeLength = launcher::getVolumeNameLength(text);
    const std::string cleaned = launcher::cleanPath(text);
    const std::size_t cleanedVolumeLength = launcher::getVolumeNameLength(cleaned);
    require(cleaned.find('/') == std::string::npos, "a forward slash was left", input, cleaned);
    requireCleanBody(input,
                     std::string_view(cleaned).substr(std::min(volumeLength, cleaned.size())));
    const std::string again = launcher::cleanPath(cleaned);
    if (cleanedVolumeLength == volumeLength) {
        require(again == cleaned, "cleaning a cleaned text changed it", input, again);
    } else {
        require(volumeLength == 0 && cleanedVolumeLength == 2,
                "cleaning changed a volume name other than by leaving a drive in front", input,
                cleaned);
        require(launcher::cleanPath(again) == again, "cleaning a text three times changed it",
                input, launcher::cleanPath(again));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const std::string directory = launcher::getDirectoryPart(path);
    require(!directory.empty(), "the directory part is empty", path, directory);

    const std::size_t volumeLength = launcher::getVolumeNameLength(path);
    const std::string_view volume = path.substr(0, volumeLength);
    require(directory.compare(0, volumeLength, volume) == 0,
            "the volume name did not enter the directory part unaltered", path, directory);
    require(directory.find('/', volumeLength) == std::string::npos,
            "a forward slash after the volume name was not turned into a backslash", path,
            directory);

    // Nothing to cut after the volume: the cleaned rest is "." alone, which a share drops.
    const std::string_view rest = path.substr(volumeLength);
    if (rest.find_first_of("\\/") == std::string_view::npos) {
        const std::string expected = std::string(volume) + (volumeLength > 2 ? "" : ".");
        require(directory == expected, "a path with nothing to cut gave another directory part",
                path, directory);
    }

    checkCleaning(path, path);
    checkCleaning(path, rest);
    return 0;
}
