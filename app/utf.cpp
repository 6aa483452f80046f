/*
 * Converts text between UTF-8 and the UTF-16 that Windows takes, and lowercases UTF-8. Decoding
 * goes through decodeUtf8, one sequence per call, and its callers choose what a bad byte becomes:
 * utf8ToUtf16 writes U+FFFD, while simpleLowercaseText copies the byte. Encoding to UTF-8 goes
 * through appendUtf8. No state is kept between calls.
 */
#include "utf.h"

#include "unicode_data.h"

namespace launcher {

namespace {
bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
}  // namespace

// The caller must pass a valid code point: surrogates and values above U+10FFFF are not checked
// here and would come out as invalid UTF-8.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (isHighSurrogate(u) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            char32_t low = units[++i];
            // The high unit carries the upper ten bits and the low unit the lower ten: D83D DE00
            // gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            appendUtf8(out, kReplacementCharacter);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

// `pos` must lie inside the text, since the first byte is read unchecked. `codePoint` is left
// untouched when 0 is returned.
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length;
    char32_t c;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // The bit patterns alone let overlong forms through: E0 80 80 decodes to 0, which only the
    // minimum of 0x800 rejects.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    codePoint = c;
    return length;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c;
        std::size_t length = decodeUtf8(text, pos, c);
        if (length == 0) {
            c = kReplacementCharacter;
            // Skipping a single byte keeps the valid text after it: E2 82 41 gives U+FFFD twice,
            // then "A".
            length = 1;
        }
        pos += length;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::optional<std::u16string> toSystemForm(std::string_view text) {
    // A system call stops at the first zero, so a path holding one would silently name a shorter
    // path.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    return utf8ToUtf16(text);
}

std::string simpleLowercaseText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c;
        const std::size_t length = decodeUtf8(text, pos, c);
        if (length == 0) {
            out += text[pos++];
            continue;
        }
        // The byte length can change: U+023A takes two bytes, its lowercase U+2C65 three.
        appendUtf8(out, simpleLowercase(c));
        pos += length;
    }
    return out;
}

}  // namespace launcher
