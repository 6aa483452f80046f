#pragma once
// Character facts of Unicode 9.0.0, kept at that version so behaviour never drifts with
// newer data.

namespace launcher {

// True for U+0020 and for letters, marks, numbers, punctuation and symbols.
bool isPrintableCharacter(char32_t c);

// The simple (one-to-one) lowercase mapping; c itself when it has none.
char32_t simpleLowercase(char32_t c);

}  // namespace launcher
