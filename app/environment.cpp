#include "environment.h"

#include <string_view>
#include <unordered_map>

#include "system.h"
#include "utf.h"

namespace launcher {

std::vector<std::string> parseEnvironmentBlock(const char16_t* block) {
    std::vector<std::string> entries;
    if (block == nullptr) return entries;
    std::size_t start = 0;
    for (std::size_t i = 0; i < kMaxEnvironmentBlockUnits; ++i) {
        if (block[i] != u'\0') continue;
        // A zero right where an entry would start is the empty text that ends the block.
        if (i == start) break;
        entries.push_back(utf16ToUtf8(std::u16string_view(block + start, i - start)));
        start = i + 1;
    }
    return entries;
}

std::vector<std::string> readEnvironment(System& system) {
    const char16_t* block = system.getEnvironmentStrings();
    if (block == nullptr) return {};
    std::vector<std::string> entries = parseEnvironmentBlock(block);
    // The entries are copies by now, so the block can be given back.
    system.freeEnvironmentStrings(block);
    return entries;
}

std::vector<std::string> removeDuplicateVariables(const std::vector<std::string>& entries) {
    std::vector<std::string> result;
    std::unordered_map<std::string, std::size_t> positions;
    for (const std::string& entry : entries) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) {
            result.push_back(entry);
            continue;
        }
        const auto [it, inserted] = positions.emplace(
            simpleLowercaseText(std::string_view(entry).substr(0, equals)), result.size());
        if (inserted) {
            result.push_back(entry);
        } else {
            result[it->second] = entry;
        }
    }
    return result;
}

std::u16string buildEnvironmentBlock(const std::vector<std::string>& entries) {
    if (entries.empty()) return std::u16string(2, u'\0');
    std::u16string block;
    for (const std::string& entry : entries) {
        block += utf8ToUtf16(entry);
        block += u'\0';
    }
    block += u'\0';
    return block;
}

}  // namespace launcher
