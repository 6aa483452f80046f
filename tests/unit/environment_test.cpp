#include "environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_system.h"

namespace launcher {
namespace {

using namespace std::string_literals;
using Entries = std::vector<std::string>;

struct MergeCase {
    const char* name;
    Entries entries;
    Entries expected;
};

// A later entry replaces the text at the place where its name first stood: x=1, Y=2, X=3, x=4
// becomes x=4, Y=2. The name is what stands before the first equals sign, so drive entries such as
// =D: and =E: share the empty name and only the last of them survives. Entries without an equals
// sign have no name to compare and are not merged.
TEST(RemoveDuplicateVariables, KeepsFirstPlaceAndLastTextPerCaseFoldedName) {
    const MergeCase cases[] = {
        {"drive directories and Path",
         {"=D:=D:\\x", "=E:=E:\\y", "Path=a", "TEMP=t", "PATH=b"},
         {"=E:=E:\\y", "PATH=b", "TEMP=t"}},
        {"order kept, nothing sorted", {"b=1", "a=2", "c=3"}, {"b=1", "a=2", "c=3"}},
        {"three of one name", {"x=1", "Y=2", "X=3", "x=4"}, {"x=4", "Y=2"}},
        {"value case does not matter", {"A=x", "a=X"}, {"a=X"}},
        {"name ends at the first =", {"a=b=1", "A=c=1", "a=b"}, {"a=b"}},
        {"a value holding the other name", {"a=b", "a=b=c", "b=1"}, {"a=b=c", "b=1"}},
        {"empty value", {"X=1", "x="}, {"x="}},
        {"all =-entries share the empty name",
         {"=C:=C:\\", "X=1", "==", "=::=::\\", "=ExitCode=00000001"},
         {"=ExitCode=00000001", "X=1"}},
        {"without = all kept, repeats too",
         {"foo", "foo", "bar=1", "FOO", "BAR=2", "foo"},
         {"foo", "foo", "BAR=2", "FOO", "foo"}},
        {"blank inside a name", {"A b=1", "a B=2", "ab=3"}, {"a B=2", "ab=3"}},
        {"nothing", {}, {}},
    };
    for (const MergeCase& c : cases) {
        EXPECT_EQ(removeDuplicateVariables(c.entries), c.expected) << c.name;
    }
}

TEST(RemoveDuplicateVariables, FoldsCaseBeyondAsciiWithSimpleMapping) {
    const MergeCase cases[] = {
        {"A with diaeresis", {"\xC3\x84=1", "\xC3\xA4=2"}, {"\xC3\xA4=2"}},
        {"inside a longer name", {"Gr\xC3\x96SSE=1", "gr\xC3\xB6sse=2"}, {"gr\xC3\xB6sse=2"}},
        {"Greek sigma", {"\xCE\xA3=1", "\xCF\x83=2"}, {"\xCF\x83=2"}},
        {"Cyrillic", {"\xD0\x94\xD0\x90=1", "\xD0\xB4\xD0\xB0=2"}, {"\xD0\xB4\xD0\xB0=2"}},
        {"Kelvin sign lowercases to k", {"\xE2\x84\xAA=1", "k=2"}, {"k=2"}},
        {"deseret, above U+FFFF",
         {"\xF0\x90\x90\x80=1", "\xF0\x90\x90\xA8=2"},
         {"\xF0\x90\x90\xA8=2"}},
        // Simple mapping only: sharp s does not expand, final sigma stays its own letter.
        {"sharp s is not ss", {"\xC3\x9F=1", "SS=2"}, {"\xC3\x9F=1", "SS=2"}},
        {"final sigma", {"\xCF\x82=1", "\xCF\x83=2"}, {"\xCF\x82=1", "\xCF\x83=2"}},
        // Georgian capitals came after 9.0, so they have no lowercase here.
        {"Mtavruli has no mapping yet",
         {"\xE1\xB2\x90=1", "\xE1\x83\x90=2"},
         {"\xE1\xB2\x90=1", "\xE1\x83\x90=2"}},
    };
    for (const MergeCase& c : cases) {
        EXPECT_EQ(removeDuplicateVariables(c.entries), c.expected) << c.name;
    }
}

// An empty list is a special case: one zero for each entry and one more would make a single zero,
// but the block must have two.
TEST(BuildEnvironmentBlock, WritesEntriesEachEndedByAZeroThenOneMore) {
    EXPECT_EQ(buildEnvironmentBlock({}), std::u16string(2, u'\0'));

    const std::u16string one = buildEnvironmentBlock({"A=1"});
    // The s suffix keeps the zeros inside the literal and counts them. Compared as a plain
    // pointer, the text would end after A=1.
    EXPECT_EQ(one, u"A=1\0\0"s);

    const std::u16string two = buildEnvironmentBlock({"A=1", "=D:=D:\\", "noequals"});
    EXPECT_EQ(two, u"A=1\0=D:=D:\\\0noequals\0\0"s);

    // Lengths count UTF-16 units: é is one, U+1F600 a surrogate pair.
    const std::u16string wide = buildEnvironmentBlock({"\xC3\xA9=\xF0\x9F\x98\x80"});
    EXPECT_EQ(wide, u"\u00E9=\xD83D\xDE00\0\0"s);
}

// An empty text ends the block, so a zero at the very start gives no entries even though A=1
// follows, and after=end is not read. A null pointer counts as an empty environment. Repeated
// entries stay, as parsing does not merge.
TEST(ParseEnvironmentBlock, ReadsZeroEndedTextsUpToTheFirstEmptyOne) {
    EXPECT_TRUE(parseEnvironmentBlock(nullptr).empty());
    EXPECT_TRUE(parseEnvironmentBlock(u"\0\0").empty());
    EXPECT_TRUE(parseEnvironmentBlock(u"\0A=1\0\0").empty());

    const std::u16string block = u"=D:=D:\\x\0Path=a\0noequals\0noequals\0==\0\0after=end\0\0"s;
    EXPECT_EQ(parseEnvironmentBlock(block.c_str()),
              (Entries{"=D:=D:\\x", "Path=a", "noequals", "noequals", "=="}));
}

TEST(ParseEnvironmentBlock, ReplacesOnlyUnpairedSurrogates) {
    struct Case {
        const char* name;
        std::u16string entry;
        std::string expected;
    };
    const Case cases[] = {
        {"pair", u"A=\xD83D\xDE00", "A=\xF0\x9F\x98\x80"},
        {"lone high", u"A=\xD83Dx", "A=\xEF\xBF\xBDx"},
        {"lone low", u"A=x\xDE00", "A=x\xEF\xBF\xBD"},
        {"high at the end", u"A=\xD83D", "A=\xEF\xBF\xBD"},
        {"low before high", u"\xDE00\xD83D=1", "\xEF\xBF\xBD\xEF\xBF\xBD=1"},
        {"BMP kept", u"\u00C4\u4E2D=\uFFFF", "\xC3\x84\xE4\xB8\xAD=\xEF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        // A high surrogate at an entry's end must not pair with the next entry's units.
        std::u16string block = c.entry;
        block += u'\0';
        block += u"\xDC00=next";
        block += u'\0';
        block += u'\0';
        EXPECT_EQ(parseEnvironmentBlock(block.c_str()), (Entries{c.expected, "\xEF\xBF\xBD=next"}))
            << c.name;
    }
}

TEST(ParseEnvironmentBlock, StopsReadingAtTheUnitBound) {
    // A run that fills the bound without its final empty text: the entry cut off there is
    // not taken, and nothing past the bound is read even though a terminator waits there.
    std::u16string overlong(kMaxEnvironmentBlockUnits, u'a');
    overlong += std::u16string(2, u'\0');
    EXPECT_TRUE(parseEnvironmentBlock(overlong.c_str()).empty());

    // The largest block read whole: its final zero unit is the bound's last unit.
    std::u16string largest(kMaxEnvironmentBlockUnits - 2, u'b');
    largest[0] = u'B';
    largest[1] = u'=';
    largest += std::u16string(2, u'\0');
    ASSERT_EQ(largest.size(), kMaxEnvironmentBlockUnits);
    const Entries entries = parseEnvironmentBlock(largest.c_str());
    ASSERT_EQ(entries.size(), 1u);
    // Counts UTF-8 bytes, which here equal the UTF-16 units because the text is plain ASCII.
    EXPECT_EQ(entries[0].size(), kMaxEnvironmentBlockUnits - 2);

    // An entry ended on the bound's last unit is taken; the rest is not looked at.
    std::u16string endsOnBound = u"A=1\0"s;
    // A=1 and its zero take four units, this run the bound less five, and the zero after it one
    // more, which makes exactly the bound. Z=never therefore begins on the first unit that must
    // not be read.
    endsOnBound += std::u16string(kMaxEnvironmentBlockUnits - 5, u'c');
    endsOnBound += u'\0';
    endsOnBound += u"Z=never";
    endsOnBound += std::u16string(2, u'\0');
    const Entries cut = parseEnvironmentBlock(endsOnBound.c_str());
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0], "A=1");
    EXPECT_EQ(cut[1].size(), kMaxEnvironmentBlockUnits - 5);
}

TEST(EnvironmentBlock, ParsingABuiltBlockGivesTheEntriesBack) {
    const Entries entries = {"=C:=C:\\",
                             "Path=C:\\Windows;D:\\\xC3\x9C"
                             "bung",
                             "noequals", "E=\xF0\x9F\x98\x80", "x"};
    EXPECT_EQ(parseEnvironmentBlock(buildEnvironmentBlock(entries).c_str()), entries);
}

using testing::FakeSystem;

TEST(ReadEnvironment, TakesTheEntriesAndHandsTheBlockBack) {
    FakeSystem system;
    system.environmentEntries = {u"=D:=D:\\x", u"Path=a", u"noequals", u"PATH=b", u"L=\xD800"};
    EXPECT_EQ(readEnvironment(system),
              (Entries{"=D:=D:\\x", "Path=a", "noequals", "PATH=b", "L=\xEF\xBF\xBD"}));
    EXPECT_EQ(system.callNames(),
              (std::vector<std::string>{"GetEnvironmentStringsW", "FreeEnvironmentStringsW"}));
    EXPECT_TRUE(system.openHandles().empty());
}

TEST(ReadEnvironment, EmptyEnvironmentGivesNoEntries) {
    FakeSystem system;
    EXPECT_TRUE(readEnvironment(system).empty());
    EXPECT_TRUE(system.openHandles().empty());
}

// No block was handed out, so there is nothing to free. The caller sees the same empty list as for
// an environment without variables and gets no error.
TEST(ReadEnvironment, UnreadableEnvironmentGivesNoEntriesAndFreesNothing) {
    FakeSystem system;
    system.environmentUnreadable = true;
    EXPECT_TRUE(readEnvironment(system).empty());
    EXPECT_EQ(system.callNames(), (std::vector<std::string>{"GetEnvironmentStringsW"}));
}

// Wipes the block when it is handed back, as the system may, so entries must be copied out
// before.
class WipingSystem : public FakeSystem {
public:
    std::u16string block = u"A=1\0B=2\0\0"s;
    // Kept only to compare addresses; the text behind it is blanked right after.
    const char16_t* freed = nullptr;
    const char16_t* getEnvironmentStrings() override { return block.c_str(); }
    bool freeEnvironmentStrings(const char16_t* handedBack) override {
        freed = handedBack;
        // The length stays the same, so the units are blanked where they stand, and an entry
        // converted only after this call would come out empty.
        block.assign(block.size(), u'\0');
        return false;  // ignored
    }
};

TEST(ReadEnvironment, CopiesEntriesBeforeFreeingTheBlockItWasGiven) {
    WipingSystem system;
    const char16_t* given = system.block.c_str();
    EXPECT_EQ(readEnvironment(system), (Entries{"A=1", "B=2"}));
    // The system has to get back the very pointer it gave out, so the address is compared and not
    // the text.
    EXPECT_EQ(system.freed, given);
}

}  // namespace
}  // namespace launcher
