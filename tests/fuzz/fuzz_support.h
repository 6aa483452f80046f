#pragma once
// What the fuzz targets share: a check that stops the run with the offending input, and a
// UTF-8 reading of their own, so that the launcher's conversions are not checked by themselves.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../support/utf8_writer.h"

namespace launcher::fuzzing {

// Printable for the report: bytes outside ASCII's visible range as \xNN.
inline std::string visible(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 0xF];
        }
    }
    return out;
}

// A broken check ends the run; libFuzzer then keeps the input as a crash.
inline void require(bool ok, const char* what, std::string_view input, std::string_view got) {
    if (ok) return;
    std::fprintf(stderr, "check failed: %s\n  input: [%s]\n  got:   [%s]\n", what,
                 visible(input).c_str(), visible(got).c_str());
    std::abort();
}

// Strict UTF-8: no stray continuation byte, no overlong or cut-off sequence, no encoded
// surrogate, nothing above U+10FFFF. Reads one character at `pos`; returns its length, or 0.
inline std::size_t readUtf8(std::string_view text, std::size_t pos, char32_t& character) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        character = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - pos < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    static const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < shortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    character = c;
    return length;
}

inline bool isValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t ignored;
        const std::size_t length = readUtf8(text, pos, ignored);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

using launcher::testing::writeUtf8;

}  // namespace launcher::fuzzing
