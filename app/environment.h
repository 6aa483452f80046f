#pragma once
// The environment the browser receives: the launcher's own, with names that differ only in
// case merged, as a UTF-16 block.

#include <cstddef>
#include <string>
#include <vector>

namespace launcher {

class System;

// Longest environment block read, its final zero unit included.
inline constexpr std::size_t kMaxEnvironmentBlockUnits = std::size_t{1} << 24;

// The zero-terminated texts of an environment block up to the first empty one. A lone
// surrogate unit becomes U+FFFD. Reading stops after kMaxEnvironmentBlockUnits units; an
// entry cut off there is dropped. A null block gives no entries.
std::vector<std::string> parseEnvironmentBlock(const char16_t* block);

// The launcher's current environment; an unreadable one is empty.
std::vector<std::string> readEnvironment(System& system);

// At most one entry per name, compared with simple lowercase mapping: the last entry's text
// at the first one's place. Entries starting with "=" all share the empty name; entries
// without "=" are all kept.
std::vector<std::string> removeDuplicateVariables(const std::vector<std::string>& entries);

// Each entry's UTF-16 units and a zero unit, then one more zero unit; two zero units for no
// entries. The zero units are part of the string's size().
std::u16string buildEnvironmentBlock(const std::vector<std::string>& entries);

}  // namespace launcher
