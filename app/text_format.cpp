#include "text_format.h"

namespace launcher {

namespace {
constexpr unsigned kMaxDecimalDigits = 20;  // of a 64-bit value
constexpr unsigned kMaxHexDigits = 16;
}  // namespace

void appendDecimal(std::string& out, std::uint64_t value, unsigned minimumDigits) {
    char digits[kMaxDecimalDigits];
    unsigned count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (unsigned i = count; i < minimumDigits; ++i) out += '0';
    while (count != 0) out += digits[--count];
}

std::string unsignedDecimal(std::uint32_t value) {
    std::string out;
    appendDecimal(out, value);
    return out;
}

void writeHex(char* out, std::uint64_t value, unsigned digits) {
    static const char hexDigits[] = "0123456789abcdef";
    for (unsigned i = digits; i != 0; --i) {
        out[i - 1] = hexDigits[value & 0xF];
        value >>= 4;
    }
}

void appendHex(std::string& out, std::uint64_t value, unsigned digits) {
    char text[kMaxHexDigits];
    writeHex(text, value, digits);
    out.append(text, digits);
}

}  // namespace launcher
