#pragma once
// Text is held as UTF-8; Windows speaks UTF-16.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// UTF-16 to UTF-8. A surrogate pair gives one character; every other surrogate unit gives
// U+FFFD.
std::string utf16ToUtf8(std::u16string_view units);

// UTF-8 to UTF-16. A byte that does not begin a valid sequence gives U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

// The zero-terminated UTF-16 form handed to a system call; none when the text holds U+0000.
std::optional<std::u16string> toSystemForm(std::string_view text);

// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

// Decodes one UTF-8 sequence at `pos`. On success returns its length and sets `codePoint`;
// returns 0 when the bytes there are not a valid sequence (stray continuation byte, overlong
// or cut-off sequence, encoded surrogate, value above U+10FFFF).
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t& codePoint);

// Each character through the Unicode 9.0 simple lower-case mapping; a byte that begins no
// valid sequence stays as it is.
std::string simpleLowercaseText(std::string_view text);

}  // namespace launcher
