#include "unicode_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace launcher {
namespace {

std::string codePointName(char32_t c) {
    char buffer[16];
    // Pads to at least four hex digits, so 0x41 becomes U+0041. The longest result, U+FFFFFFFF,
    // takes 11 bytes with its zero and fits the buffer.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// Among the blanks listed, only U+0020 is expected to be printable; the no-break and ideographic
// spaces are not. The values past U+10FFFF must give a plain false as well, so callers need not
// check the range first.
struct PrintableCase {
    char32_t codePoint;
    bool printable;
    const char* why;
};

// Boundaries of the set, and characters whose status moved between Unicode versions: the
// table must answer for 9.0.0, not for whatever a newer library would say.
const PrintableCase kPrintableCases[] = {
    {0x0020, true, "the blank"},
    {0x0041, true, "Lu"},
    {0x007E, true, "last printable ASCII"},
    {0x00E9, true, "Ll"},
    {0x0301, true, "Mn combining acute"},
    {0x4E2D, true, "Lo inside the CJK block range"},
    {0xAC00, true, "first Hangul syllable"},
    {0xFFFD, true, "So replacement character"},
    {0x1F600, true, "So emoji, plane 1"},
    {0x1F923, true, "assigned in 9.0"},
    {0x104B0, true, "Osage, assigned in 9.0"},
    {0x0000, false, "Cc"},
    {0x0009, false, "Cc tab"},
    {0x001F, false, "Cc, just below the blank"},
    {0x007F, false, "Cc delete"},
    {0x0085, false, "Cc next line"},
    {0x00A0, false, "Zs no-break space"},
    {0x00AD, false, "Cf soft hyphen"},
    {0x3000, false, "Zs ideographic space"},
    {0x2028, false, "Zl"},
    {0x2029, false, "Zp"},
    {0xFEFF, false, "Cf byte order mark"},
    {0xE000, false, "Co"},
    {0xD800, false, "Cs"},
    {0xDFFF, false, "Cs"},
    {0xFFFF, false, "noncharacter"},
    {0x0860, false, "unassigned in 9.0, Syriac supplement of 10.0"},
    {0x1F929, false, "unassigned in 9.0, emoji of 10.0"},
    {0x1C90, false, "unassigned in 9.0, Georgian Mtavruli of 11.0"},
    {0xF0000, false, "Co, plane 15"},
    {0x10FFFF, false, "last code point, noncharacter"},
    {0x110000, false, "beyond Unicode"},
    {0xFFFFFFFF, false, "beyond Unicode"},
};

TEST(UnicodeDataTest, PrintableCharacters) {
    for (const PrintableCase& test : kPrintableCases) {
        // EXPECT keeps the loop going, so one run reports every wrong row, each with its code
        // point and reason.
        EXPECT_EQ(isPrintableCharacter(test.codePoint), test.printable)
            << codePointName(test.codePoint) << " (" << test.why << ")";
    }
}

// Equal from and to values mean that the character has no mapping and must come back as it is,
// including values beyond Unicode.
struct LowercaseCase {
    char32_t from;
    char32_t to;
    const char* why;
};

// Each stride and delta pattern of the table, ends of runs, and mappings that exist only in
// the simple form or only in some versions.
const LowercaseCase kLowercaseCases[] = {
    {U'A', U'a', "first of a run"},
    {U'Z', U'z', "last of a run"},
    {U'[', U'[', "just past a run"},
    {U'@', U'@', "just before a run"},
    {U'a', U'a', "already lowercase"},
    {U'0', U'0', "digit"},
    {U'9', U'9', "digit"},
    {0x00C0, 0x00E0, "Latin-1"},
    {0x00D7, 0x00D7, "multiplication sign between two runs"},
    {0x00DF, 0x00DF, "sharp s has no lowercase"},
    {0x0100, 0x0101, "alternating pairs: first"},
    {0x0101, 0x0101, "alternating pairs: lowercase in between"},
    {0x012E, 0x012F, "alternating pairs: last"},
    {0x0130, 0x0069, "dotted I: simple mapping is one character"},
    {0x0178, 0x00FF, "Y with diaeresis, negative delta"},
    {0x01C5, 0x01C6, "titlecase digraph"},
    {0x03A3, 0x03C3, "sigma, no final-form context"},
    {0x1E9E, 0x00DF, "capital sharp s"},
    {0x1F88, 0x1F80, "Greek with prosgegrammeni"},
    {0x2126, 0x03C9, "Ohm sign"},
    {0x212A, U'k', "Kelvin sign"},
    {0x212B, 0x00E5, "Angstrom sign"},
    {0x10A0, 0x2D00, "Georgian Asomtavruli"},
    {0x13A0, 0xAB70, "Cherokee, lowercase added in 8.0"},
    {0x13F5, 0x13FD, "Cherokee, last"},
    {0xA7B3, 0xAB53, "Latin capital chi"},
    {0xFF21, 0xFF41, "fullwidth A"},
    {0x10400, 0x10428, "Deseret, plane 1"},
    {0x104B0, 0x104D8, "Osage, new in 9.0"},
    {0x1E900, 0x1E922, "Adlam, new in 9.0"},
    {0x1E921, 0x1E943, "Adlam, last of the table"},
    {0x1C90, 0x1C90, "Georgian Mtavruli, mapped only from 11.0"},
    {0xA7AE, 0x026A, "small capital I, new in 9.0"},
    {0xA7B8, 0xA7B8, "mapped only from 11.0"},
    {0x0000, 0x0000, "below the table"},
    {0x10FFFF, 0x10FFFF, "last code point"},
    {0x110000, 0x110000, "beyond Unicode"},
};

TEST(UnicodeDataTest, SimpleLowercase) {
    for (const LowercaseCase& test : kLowercaseCases) {
        EXPECT_EQ(static_cast<unsigned>(simpleLowercase(test.from)), static_cast<unsigned>(test.to))
            << codePointName(test.from) << " (" << test.why << ")";
    }
}

// Lower-casing a lowercase result must not move it again; a wrong stride or delta in one run
// usually lands on a code point that maps once more.
TEST(UnicodeDataTest, LowercaseIsIdempotent) {
    // Covers surrogates and unassigned values too, since the function has to answer for any input.
    // The counter stops far below the limit of char32_t, so it cannot wrap.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const char32_t lower = simpleLowercase(c);
        // If the alternating run at U+0100 had stride 1, U+0100 would give U+0101 and that would
        // give U+0102, which is caught here. A mapping that is absent altogether passes, because
        // an unchanged character is stable; the table above has to find those.
        if (simpleLowercase(lower) != lower) {
            ADD_FAILURE() << codePointName(c) << " lower-cases to " << codePointName(lower)
                          << ", which lower-cases again";
            // Stops at the first hit, as one wrong run could otherwise report a failure for each
            // of its characters.
            return;
        }
    }
}

}  // namespace
}  // namespace launcher
