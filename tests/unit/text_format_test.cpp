#include "text_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

namespace launcher {
namespace {

struct NumberCase {
    std::uint64_t value;
    unsigned digits;  // the least for decimal, the exact count for hexadecimal
    const char* expected;
};

TEST(AppendDecimal, WritesUnsignedDigitsZeroPaddedToTheMinimumAndNeverCut) {
    const NumberCase cases[] = {
        {0, 1, "0"},
        {7, 1, "7"},
        {0, 2, "00"},
        {5, 4, "0005"},
        {12345, 4, "12345"},
        {4294967295u, 1, "4294967295"},
        {18446744073709551615u, 1, "18446744073709551615"},
        {18446744073709551615u, 22, "0018446744073709551615"},
    };
    for (const NumberCase& c : cases) {
        std::string out = "x";
        appendDecimal(out, c.value, c.digits);
        EXPECT_EQ(out, std::string("x") + c.expected) << c.value << " in " << c.digits;
    }
    EXPECT_EQ(unsignedDecimal(0), "0");
    EXPECT_EQ(unsignedDecimal(0xC0000005), "3221225477");
}

TEST(WriteHex, WritesExactlyTheDigitsAskedForInLowerCaseAndNothingBeyond) {
    const NumberCase cases[] = {
        {0xC0000005, 8, "c0000005"},
        {0x7F, 4, "007f"},
        {0xF0000, 8, "000f0000"},
        {0x1234, 2, "34"},  // only the low bits
        {0xFFFFFFFFFFFFFFFF, 16, "ffffffffffffffff"},
        {0x0123456789ABCDEF, 16, "0123456789abcdef"},
    };
    for (const NumberCase& c : cases) {
        char buffer[20];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        writeHex(buffer, c.value, c.digits);
        EXPECT_EQ(std::string(buffer, c.digits), c.expected) << c.expected;
        EXPECT_EQ(buffer[c.digits], '#') << "written past the digits for " << c.expected;

        std::string out = "0x";
        appendHex(out, c.value, c.digits);
        EXPECT_EQ(out, std::string("0x") + c.expected);
    }
}

}  // namespace
}  // namespace launcher
