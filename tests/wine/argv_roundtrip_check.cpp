// Splits command lines made by buildCommandLine with the system's own CommandLineToArgvW and
// checks that every element comes back unchanged. Prints each mismatch; exit status 0 when
// all match, 1 otherwise.

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "utf.h"

namespace {

using Elements = std::vector<std::string>;

// The element's bytes with the awkward ones spelled out, so a mismatch reads on any console.
std::string show(const std::string& text) {
    std::string out = "[";
    for (const unsigned char c : text) {
        char buffer[8];
        if (c == '\t') {
            out += "<tab>";
        } else if (c == '\n') {
            out += "<lf>";
        } else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(buffer, sizeof buffer, "<%02X>", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "]";
}

Elements splitWithSystem(const std::string& line, bool& ok) {
    Elements result;
    const std::u16string units = launcher::utf8ToUtf16(line);
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(units.c_str()), &count);
    ok = argv != nullptr;
    if (!ok) return result;
    for (int i = 0; i < count; ++i) {
        result.push_back(launcher::utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
    }
    LocalFree(argv);
    return result;
}

}  // namespace

int main() {
    // The program name is split by its own rule (up to the next quote when quoted, else up to
    // the first blank; no escapes), so it is always a realistic path.
    const std::string kProgram = "D:\\Program Files\\Tools\\chrome\\chrome.exe";
    const std::vector<Elements> cases = {
        {kProgram, "--app=http://intranet.example",
         "--user-data-dir=D:\\Program Files\\Tools\\userdata", "--start-maximized"},
        {"D:\\\\chrome\\chrome.exe", "--app=http://intranet.example",
         "--user-data-dir=D:\\\\userdata", "--start-maximized"},
        {kProgram, ""},
        {kProgram, "", "", ""},
        {kProgram, " ", "\t", "  \t "},
        {kProgram, "\\", "\\\\", "a\\", "a\\\\\\"},
        {kProgram, "a b\\", "a b\\\\", "\t\\", "--user-data-dir=D:\\My Files\\"},
        {kProgram, "\"", "\"\"", "\"\"\"", "\" \"", "a\"b", "x \"y\""},
        {kProgram, "\\\"", "\\\\\"", "\\\\\\\"", "a\\\"b", "a \\\\\" b", "\"\\\\\"\\"},
        {kProgram, "a\nb", "\n", "a\rb", "\v\f"},
        {kProgram, "\xC3\xA9", "\xC3\xA9 \xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87",
         "\xC2\xA0"},  // no-break space
        {kProgram, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80 \\", "\xF0\x9F\x98\x80\"\\\""},
        {"C:\\\xC3\x9C"
         "bung\\chrome.exe",
         "x", "", "y z"},
        {"chrome.exe", "a", "b"},
    };

    int mismatches = 0;
    for (const Elements& elements : cases) {
        const std::string line = launcher::buildCommandLine(elements);
        bool ok = false;
        const Elements split = splitWithSystem(line, ok);
        if (ok && split == elements) continue;
        ++mismatches;
        std::printf("mismatch for command line %s\n", show(line).c_str());
        if (!ok) {
            std::printf("  CommandLineToArgvW failed: error %lu\n", GetLastError());
            continue;
        }
        for (std::size_t i = 0; i < elements.size() || i < split.size(); ++i) {
            const std::string want = i < elements.size() ? show(elements[i]) : "(none)";
            const std::string got = i < split.size() ? show(split[i]) : "(none)";
            std::printf("  %s %zu: want %s got %s\n", want == got ? "  " : "!!", i, want.c_str(),
                        got.c_str());
        }
    }
    std::printf("%d of %zu command lines mismatched\n", mismatches, cases.size());
    std::fflush(stdout);
    return mismatches == 0 ? 0 : 1;
}
