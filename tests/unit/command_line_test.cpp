#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../support/windows_argv.h"

namespace launcher {
namespace {

struct QuoteCase {
    const char* element;
    const char* written;
};

TEST(QuoteArgument, WritesEachElementByTheQuotingRules) {
    const QuoteCase cases[] = {
        {"", "\"\""},
        {"D:\\Tools\\chrome\\chrome.exe", "D:\\Tools\\chrome\\chrome.exe"},
        {"D:\\Tools\\", "D:\\Tools\\"},
        {"D:\\Program Files\\Tools\\chrome\\chrome.exe",
         "\"D:\\Program Files\\Tools\\chrome\\chrome.exe\""},
        {"D:\\My Files\\", "\"D:\\My Files\\\\\""},
        {"a\"b", "a\\\"b"},
        {"a\\\"b", "a\\\\\\\"b"},
        {"x \"y\"", "\"x \\\"y\\\"\""},
        {"a b\\\\", "\"a b\\\\\\\\\""},
        {"\t", "\"\t\""},
        {"a\nb", "a\nb"},
        // Only blank and tab call for quotes.
        {"a\rb\vc\fd", "a\rb\vc\fd"},
        {"a\xC2\xA0"
         "b",
         "a\xC2\xA0"
         "b"},  // no-break space
        {" ", "\" \""},
        // Backslashes not before a double quote stay single, also inside quotes.
        {"a\\b c", "\"a\\b c\""},
        {"\\\\server\\share dir\\x", "\"\\\\server\\share dir\\x\""},
        // A run before an inner quote and another at the end of a quoted element.
        {"a \\\\\"b\\", "\"a \\\\\\\\\\\"b\\\\\""},
        {"\"", "\\\""},
        {"\\", "\\"},
        {"\xC3\xA9 \xF0\x9F\x98\x80", "\"\xC3\xA9 \xF0\x9F\x98\x80\""},
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(quoteArgument(c.element), c.written) << "element: [" << c.element << "]";
    }
}

// The quotes go around the whole element, switch name included, not just around the path after the
// equals sign.
TEST(BuildCommandLine, QuotesProgramPathAndProfileSwitchOfAFolderWithABlank) {
    const std::vector<std::string> elements = {
        "D:\\Program Files\\Tools\\chrome\\chrome.exe",
        "--app=http://intranet.example",
        "--user-data-dir=D:\\Program Files\\Tools\\userdata",
        "--start-maximized",
    };
    EXPECT_EQ(buildCommandLine(elements),
              "\"D:\\Program Files\\Tools\\chrome\\chrome.exe\" --app=http://intranet.example "
              "\"--user-data-dir=D:\\Program Files\\Tools\\userdata\" --start-maximized");
}

// A drive root already ends in a backslash, so adding a name after another one gives two. They are
// not before a double quote and there is no blank, so nothing is doubled or quoted.
TEST(BuildCommandLine, LeavesElementsOfADriveRootFolderUnchanged) {
    const std::vector<std::string> elements = {
        "D:\\\\chrome\\chrome.exe",
        "--app=http://intranet.example",
        "--user-data-dir=D:\\\\userdata",
        "--start-maximized",
    };
    EXPECT_EQ(buildCommandLine(elements),
              "D:\\\\chrome\\chrome.exe --app=http://intranet.example "
              "--user-data-dir=D:\\\\userdata --start-maximized");
}

// Without its pair of quotes an empty element would vanish when the line is split, and later
// arguments would move up by one.
TEST(BuildCommandLine, KeepsEmptyElementsAsTheirOwnArguments) {
    EXPECT_EQ(buildCommandLine({"p.exe", "", ""}), "p.exe \"\" \"\"");
    EXPECT_EQ(buildCommandLine({""}), "\"\"");
}

// ---- Round trip through the Windows splitting rules ---------------------------------------

using testing::splitCommandLine;

std::string show(const std::vector<std::string>& elements) {
    std::string out;
    for (const std::string& e : elements) {
        out += '[';
        for (const char c : e) {
            if (c == '\t')
                out += "<tab>";
            else if (c == '\n')
                out += "<lf>";
            else
                out += c;
        }
        out += "] ";
    }
    return out;
}

// A doubled quote inside a quoted part gives one quote and ends that part: "a"" b" therefore
// splits into a" and b. Two backslashes before a quote give one, and the quote keeps its role;
// with three, the quote becomes text. Blanks at the end of the line add no empty argument.
TEST(SplitCommandLine, FollowsTheWindowsRules) {
    // The reference splitter is checked on its own first, so a round trip cannot pass merely
    // because both sides share a mistake.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"p a b", {"p", "a", "b"}},
        {"\"C:\\a b\\p.exe\" x", {"C:\\a b\\p.exe", "x"}},
        {"p \"a b\" c\t\td", {"p", "a b", "c", "d"}},
        {"p a\\\\\\b", {"p", "a\\\\\\b"}},
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},
        {"p \"\"", {"p", ""}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        {"p \"a\"\" b\"", {"p", "a\"", "b"}},
        {"p \"\"\"\"x y", {"p", "\"x y"}},
        {"p a\"b c\"d", {"p", "ab cd"}},
        {"p a\nb", {"p", "a\nb"}},
        {"p  ", {"p"}},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(splitCommandLine(line), expected) << "line: [" << line << "]";
    }
}

TEST(BuildCommandLine, SplitsBackIntoTheSameElements) {
    const std::vector<std::vector<std::string>> cases = {
        {"D:\\Program Files\\Tools\\chrome\\chrome.exe", "", "", ""},
        {"D:\\Tools\\chrome\\chrome.exe", " ", "\t", "  \t "},
        {"p.exe", "\\", "\\\\", "a\\", "a b\\", "a b\\\\\\"},
        {"p.exe", "\"", "\"\"", "\" \"", "\\\"", "\\\\\"", "a \\\" b"},
        {"p.exe", "a\"b", "a\\\"b", "x \"y\"", "\"\\\\\"\\"},
        {"p.exe", "a\nb", "\n", " \n ", "\r\v\f"},
        {"D:\\\xC3\x9C"
         "bung\\chrome.exe",
         "\xC3\xA9", "\xC3\xA9 \xF0\x9F\x98\x80\\", "\xF0\x9F\x98\x80\"\\"},
        {"p.exe", "--user-data-dir=D:\\My Files\\", "--app=http://intranet.example"},
    };
    for (const auto& elements : cases) {
        const std::string line = buildCommandLine(elements);
        EXPECT_EQ(splitCommandLine(line), elements) << "elements: " << show(elements);
    }
}

TEST(BuildCommandLine, SplitsBackGeneratedElementLists) {
    const char* const characters[] = {"a", " ", "\t", "\"", "\\", "\n", "\xC3\xA9"};
    const char* const programs[] = {
        "D:\\Tools\\chrome\\chrome.exe",
        "D:\\Program Files\\Tools\\chrome\\chrome.exe",
        "D:\\\\chrome\\chrome.exe",
        "\\\\server\\share\\A \xC3\xA9\\chrome\\chrome.exe",
    };
    // A fixed xorshift generator keeps the lists the same on every run and every library.
    std::uint32_t state = 0x9E3779B9u;
    const auto next = [&state](std::uint32_t bound) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % bound;
    };
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::string> elements = {programs[next(4)]};
        const std::uint32_t count = 1 + next(5);
        for (std::uint32_t e = 0; e < count; ++e) {
            std::string element;
            const std::uint32_t length = 1 + next(8);
            for (std::uint32_t k = 0; k < length; ++k) element += characters[next(7)];
            elements.push_back(element);
        }
        const std::string line = buildCommandLine(elements);
        ASSERT_EQ(splitCommandLine(line), elements)
            << "round " << round << ", elements: " << show(elements) << "line: [" << line << "]";
    }
}

}  // namespace
}  // namespace launcher
