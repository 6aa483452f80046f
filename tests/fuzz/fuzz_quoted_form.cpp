// quotedForm on any bytes: valid UTF-8 between two double quotes, with no control character,
// no C1 control or no-break space and no bare double quote in it; undoing its escapes gives
// the bytes back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "error_text.h"
#include "fuzz_support.h"

namespace {

using launcher::fuzzing::require;

// The -1 is what unquote's digit check rejects; "c" gives 12.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;  // upper-case digits are not written either
}

// The bytes a quoted form stands for.
std::string unquote(std::string_view input, std::string_view quoted) {
    std::string out;
    // Relies on the caller having checked for at least two characters: on an empty text the
    // subtraction would wrap round to a huge end.
    const std::size_t end = quoted.size() - 1;  // the closing quote
    for (std::size_t i = 1; i < end;) {
        const char c = quoted[i];
        require(c != '"', "a double quote inside is not escaped", input, quoted);
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        // Also keeps i at or below end once the two characters are skipped, so the unsigned end -
        // i further down cannot wrap.
        require(i + 1 < end, "a backslash escapes the closing quote", input, quoted);
        const char kind = quoted[i + 1];
        i += 2;
        std::size_t digits = 0;
        // In the one-character escapes, continue goes on with the outer loop; only x, u and U
        // break out to the digit reading below.
        switch (kind) {
            case '"':
            case '\\':
                out += kind;
                continue;
            case 'a':
                out += '\a';
                continue;
            case 'b':
                out += '\b';
                continue;
            case 't':
                out += '\t';
                continue;
            case 'n':
                out += '\n';
                continue;
            case 'v':
                out += '\v';
                continue;
            case 'f':
                out += '\f';
                continue;
            case 'r':
                out += '\r';
                continue;
            case 'x':
                digits = 2;
                break;
            case 'u':
                digits = 4;
                break;
            case 'U':
                digits = 8;
                break;
            default:
                require(false, "an unknown escape", input, quoted);
        }
        require(end - i >= digits, "an escape is cut off", input, quoted);
        char32_t value = 0;
        for (std::size_t k = 0; k < digits; ++k) {
            const int digit = hexValue(quoted[i + k]);
            require(digit >= 0, "an escape has a digit that is not lower-case hexadecimal", input,
                    quoted);
            // Eight digits fill the 32 bits exactly, so nothing overflows; "00e9" runs through 0,
            // 0, 14 to 233.
            value = value * 16 + static_cast<char32_t>(digit);
        }
        i += digits;
        if (kind == 'x') {
            out += static_cast<char>(value);  // a control character, or a byte that began nothing
        } else {
            launcher::fuzzing::writeUtf8(out, value);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::string quoted = launcher::quotedForm(name);

    // Must come before the character loop: readUtf8 returns 0 on a malformed sequence, and pos
    // would then never advance.
    require(launcher::fuzzing::isValidUtf8(quoted), "the quoted form is not valid UTF-8", name,
            quoted);
    // The size test comes first, as front and back need a non-empty text, and it turns down a lone
    // quote that would pass as both ends.
    require(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"',
            "the quoted form does not stand between double quotes", name, quoted);
    // Goes by characters, not bytes, since a continuation byte may lie in the forbidden range:
    // U+00E0 is C3 A0 and may stand as it is.
    for (std::size_t pos = 0; pos < quoted.size();) {
        char32_t c = 0;
        pos += launcher::fuzzing::readUtf8(quoted, pos, c);
        require(c >= 0x20 && !(c >= 0x7F && c <= 0xA0),
                "a control character or no-break space stands unescaped", name, quoted);
    }
    // Compared with the raw input, so a malformed byte has to survive as well; a form that put
    // U+FFFD in its place would fail here.
    require(unquote(name, quoted) == name, "undoing the escapes did not give the bytes back", name,
            quoted);
    return 0;
}
