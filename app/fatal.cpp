#include "fatal.h"

#include <algorithm>

#include "system.h"
#include "text_format.h"
#include "utf.h"
#include "windows_constants.h"

namespace launcher {

namespace {

constexpr std::uint32_t kFatalExitStatus = 2;

// Every digit of the address, so that the dump's columns line up.
std::string hex(std::uintptr_t value) {
    std::string out = "0x";
    appendHex(out, value, sizeof(value) * 2);
    return out;
}

}  // namespace

void writeFatalPiece(System& system, std::string_view piece) {
    if (piece.empty()) return;
    const Handle handle = system.getStdHandle(win::kStdErrorHandle);
    const bool beyondAscii = std::any_of(
        piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (beyondAscii && system.getConsoleMode(handle)) {
        // A console shows UTF-16 correctly whatever its code page.
        const std::u16string text = utf8ToUtf16(piece);
        std::size_t done = 0;
        while (done < text.size()) {
            std::uint32_t written = 0;
            const auto count = static_cast<std::uint32_t>(text.size() - done);
            if (!system.writeConsole(handle, text.data() + done, count, written) || written == 0) {
                break;
            }
            done += written;
        }
        return;
    }
    std::uint32_t written = 0;
    system.writeFile(handle, piece.data(), static_cast<std::uint32_t>(piece.size()), written);
}

std::string callDump(System& system) {
    void* frames[win::kMaxStackBackTraceFrames] = {};
    const std::uint16_t count =
        system.captureStackBackTrace(0, win::kMaxStackBackTraceFrames, frames);
    const ImageRange image = system.executableImage();
    std::string dump = "calls in progress, innermost first (image base " + hex(image.base) + "):\n";
    for (std::uint16_t i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        dump += "  " + hex(address);
        // Addresses in system libraries stay plain: an offset from this image means nothing.
        if (address - image.base < image.size) dump += " (image+" + hex(address - image.base) + ")";
        dump += '\n';
    }
    return dump;
}

void fatalEnd(System& system, const Error& err) {
    // The text is taken once, before anything is written.
    const std::string text = err.text(system);
    writeFatalPiece(system, "panic: ");
    writeFatalPiece(system, text);
    // Ends the panic line; the second newline leaves the blank line before the dump.
    writeFatalPiece(system, "\n");
    writeFatalPiece(system, "\n");
    writeFatalPiece(system, callDump(system));
    system.exitProcess(kFatalExitStatus);
    __builtin_unreachable();  // a virtual call does not carry its noreturn to every compiler
}

}  // namespace launcher
