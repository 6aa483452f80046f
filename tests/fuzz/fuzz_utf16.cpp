// The conversions between UTF-16 and UTF-8 on any units: the UTF-8 is always valid, and every
// unit comes back but a surrogate outside a pair, which comes back as U+FFFD.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "utf.h"

namespace {

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

std::string bytesOf(const std::u16string& units) {
    std::string out;
    for (const char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using launcher::fuzzing::require;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The input's bytes in pairs, as little-endian UTF-16 units.
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    const std::string utf8 = launcher::utf16ToUtf8(units);
    require(launcher::fuzzing::isValidUtf8(utf8), "UTF-16 gave invalid UTF-8", input, utf8);

    std::u16string expected = units;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (isHigh(expected[i]) && i + 1 < expected.size() && isLow(expected[i + 1])) {
            ++i;
        } else if (isHigh(expected[i]) || isLow(expected[i])) {
            expected[i] = 0xFFFD;
        }
    }
    const std::u16string back = launcher::utf8ToUtf16(utf8);
    require(back == expected, "UTF-16 did not come back from its UTF-8", input, bytesOf(back));

    // The other way: valid UTF-8 comes back byte for byte.
    if (launcher::fuzzing::isValidUtf8(input)) {
        const std::string again = launcher::utf16ToUtf8(launcher::utf8ToUtf16(input));
        require(again == input, "valid UTF-8 did not come back from its UTF-16", input, again);
    }
    return 0;
}
