#pragma once
// Numbers as text: unsigned decimal, and lowercase hexadecimal of a fixed width.

#include <cstdint>
#include <string>

namespace launcher {

// The digits 0 to 9, with no sign or separator, zero-padded to at least `minimumDigits`.
void appendDecimal(std::string& out, std::uint64_t value, unsigned minimumDigits = 1);
std::string unsignedDecimal(std::uint32_t value);

// Exactly `digits` (at most 16) lowercase hexadecimal digits of the low bits of `value`, with
// no terminating zero. Allocates nothing, so it serves where memory may have run out.
void writeHex(char* out, std::uint64_t value, unsigned digits);
void appendHex(std::string& out, std::uint64_t value, unsigned digits);

}  // namespace launcher
