#pragma once
// How a Windows program splits its command line into arguments, written independently of the
// launcher's quoting so that tests can check a command line by taking it apart again.

#include <cstddef>
#include <string>
#include <vector>

namespace launcher::testing {

inline bool isSplitBlank(char c) { return c == ' ' || c == '\t'; }

// Splits a command line the way CommandLineToArgvW and the C run time do. The program name
// ends at the next double quote when it begins with one, else at the first blank or tab, and
// knows no escapes. The arguments after it follow these rules: 2n backslashes and a double
// quote give n backslashes and toggle quoting; 2n+1 backslashes and a double quote give n
// backslashes and a literal double quote; backslashes before anything else are literal; two
// double quotes inside a quoted run give one literal double quote and end the run; outside
// quoting, blanks and tabs end an argument.
inline std::vector<std::string> splitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = line.size();

    std::string program;
    if (i < n && line[i] == '"') {
        ++i;
        while (i < n && line[i] != '"') program += line[i++];
        if (i < n) ++i;
    } else {
        while (i < n && !isSplitBlank(line[i])) program += line[i++];
    }
    args.push_back(program);

    for (;;) {
        while (i < n && isSplitBlank(line[i])) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !isSplitBlank(line[i]))) {
            std::size_t backslashes = 0;
            while (i < n && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && line[i] == '"') {
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                    ++i;
                } else if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    quoted = false;
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.append(backslashes, '\\');
                if (i < n && (quoted || !isSplitBlank(line[i]))) arg += line[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

}  // namespace launcher::testing
