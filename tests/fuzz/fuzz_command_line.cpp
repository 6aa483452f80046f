// buildCommandLine on any elements: the Windows argument splitting gives the very same elements
// back, none added, none merged, none changed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../support/windows_argv.h"
#include "command_line.h"
#include "fuzz_support.h"

namespace {

std::string show(const std::vector<std::string>& elements) {
    std::string out;
    for (const std::string& element : elements) out += "[" + element + "] ";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Zero bytes separate the elements: no element the launcher hands on can hold one.
    std::vector<std::string> elements(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            elements.emplace_back();
        } else {
            elements.back() += static_cast<char>(data[i]);
        }
    }

    // The program name is read without escapes, up to the next double quote when quoted, so
    // only a path with no double quote, and none that ends in a backslash when it needs
    // quotes, can come back whole; a path to an executable is never either.
    std::string& program = elements.front();
    program.erase(std::remove(program.begin(), program.end(), '"'), program.end());
    if (program.find_first_of(" \t") != std::string::npos) {
        while (!program.empty() && program.back() == '\\') program.pop_back();
    }

    const std::string line = launcher::buildCommandLine(elements);
    launcher::fuzzing::require(!line.empty(), "the command line is empty", show(elements), line);
    const std::vector<std::string> split = launcher::testing::splitCommandLine(line);
    launcher::fuzzing::require(split == elements,
                               "splitting the command line did not give the elements back",
                               show(elements), line + "  ->  " + show(split));
    return 0;
}
