/*
 * Turns a list of arguments into one command line by quoting each element and putting blanks
 * between them.
 */
#include "command_line.h"

namespace launcher {

std::string quoteArgument(std::string_view element) {
    if (element.empty()) return "\"\"";
    const bool needsQuotes = element.find_first_of(" \t") != std::string_view::npos;
    if (!needsQuotes && element.find('"') == std::string_view::npos) return std::string(element);

    std::string out;
    out.reserve(element.size() + 8);
    if (needsQuotes) out += '"';
    std::size_t backslashes = 0;
    for (const char c : element) {
        if (c == '\\') {
            out += c;
            ++backslashes;
        } else if (c == '"') {
            // The run of backslashes is already written once, so this doubles it and adds one for
            // the quote: a\"b has a run of 1, gets 2 more, and ends up with 3.
            out.append(backslashes + 1, '\\');
            out += c;
            backslashes = 0;
        } else {
            out += c;
            backslashes = 0;
        }
    }
    if (needsQuotes) {
        out.append(backslashes, '\\');
        out += '"';
    }
    return out;
}

std::string buildCommandLine(const std::vector<std::string>& elements) {
    std::string line;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i != 0) line += ' ';
        line += quoteArgument(elements[i]);
    }
    return line;
}

}  // namespace launcher
