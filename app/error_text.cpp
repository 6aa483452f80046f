#include "error_text.h"

#include "system.h"
#include "text_format.h"
#include "unicode_data.h"
#include "utf.h"
#include "windows_constants.h"

namespace launcher {

namespace {

constexpr std::uint32_t kApplicationRangeFirst = 0x20000000;
// Texts of the application-range codes 0x20000000 to 0x20000082, in code order.
constexpr const char* kApplicationRangeTexts[] = {
    "argument list too long",
    "permission denied",
    "address already in use",
    "cannot assign requested address",
    "advertise error",
    "address family not supported by protocol",
    "resource temporarily unavailable",
    "operation already in progress",
    "invalid exchange",
    "bad file descriptor",
    "file descriptor in bad state",
    "bad message",
    "invalid request descriptor",
    "invalid request code",
    "invalid slot",
    "bad font file format",
    "device or resource busy",
    "operation canceled",
    "no child processes",
    "channel number out of range",
    "communication error on send",
    "software caused connection abort",
    "connection refused",
    "connection reset by peer",
    "resource deadlock avoided",
    "resource deadlock avoided",
    "destination address required",
    "numerical argument out of domain",
    "RFS specific error",
    "disk quota exceeded",
    "file exists",
    "bad address",
    "file too large",
    "host is down",
    "no route to host",
    "identifier removed",
    "invalid or incomplete multibyte or wide character",
    "operation now in progress",
    "interrupted system call",
    "invalid argument",
    "input/output error",
    "transport endpoint is already connected",
    "is a directory",
    "is a named type file",
    "key has expired",
    "key was rejected by service",
    "key has been revoked",
    "level 2 halted",
    "level 2 not synchronized",
    "level 3 halted",
    "level 3 reset",
    "can not access a needed shared library",
    "accessing a corrupted shared library",
    "cannot exec a shared library directly",
    "attempting to link in too many shared libraries",
    ".lib section in a.out corrupted",
    "link number out of range",
    "too many levels of symbolic links",
    "wrong medium type",
    "too many open files",
    "too many links",
    "message too long",
    "multihop attempted",
    "file name too long",
    "no XENIX semaphores available",
    "network is down",
    "network dropped connection on reset",
    "network is unreachable",
    "too many open files in system",
    "no anode",
    "no buffer space available",
    "no CSI structure available",
    "no data available",
    "no such device",
    "exec format error",
    "required key not available",
    "no locks available",
    "link has been severed",
    "no medium found",
    "cannot allocate memory",
    "no message of desired type",
    "machine is not on the network",
    "package not installed",
    "protocol not available",
    "no space left on device",
    "out of streams resources",
    "device not a stream",
    "function not implemented",
    "block device required",
    "transport endpoint is not connected",
    "directory not empty",
    "not a XENIX named type file",
    "state not recoverable",
    "socket operation on non-socket",
    "operation not supported",
    "inappropriate ioctl for device",
    "name not unique on network",
    "no such device or address",
    "operation not supported",
    "value too large for defined data type",
    "owner died",
    "operation not permitted",
    "protocol family not supported",
    "broken pipe",
    "protocol error",
    "protocol not supported",
    "protocol wrong type for socket",
    "numerical result out of range",
    "remote address changed",
    "object is remote",
    "remote I/O error",
    "interrupted system call should be restarted",
    "read-only file system",
    "cannot send after transport endpoint shutdown",
    "socket type not supported",
    "illegal seek",
    "no such process",
    "srmount error",
    "stale NFS file handle",
    "streams pipe error",
    "timer expired",
    "connection timed out",
    "too many references: cannot splice",
    "text file busy",
    "structure needs cleaning",
    "protocol driver not attached",
    "too many users",
    "resource temporarily unavailable",
    "invalid cross-device link",
    "exchange full",
    "not supported by windows",
};
constexpr std::uint32_t kApplicationRangeCount =
    sizeof(kApplicationRangeTexts) / sizeof(kApplicationRangeTexts[0]);
static_assert(kApplicationRangeCount == 131);

// The system's own message for the code, with its inserts left as they stand.
constexpr std::uint32_t kFormatMessageFlags = win::kFormatMessageFromSystem |
                                              win::kFormatMessageArgumentArray |
                                              win::kFormatMessageIgnoreInserts;
constexpr std::uint32_t kMessageBufferUnits = 300;

}  // namespace

std::string fillTemplate(std::string_view templ, std::string_view operand) {
    const std::size_t at = templ.find("%s");
    if (at == std::string_view::npos) return std::string(templ);
    std::string out(templ.substr(0, at));
    out += operand;
    out += templ.substr(at + 2);
    return out;
}

std::string windowsErrorText(std::uint32_t code, System& system) {
    if (code - kApplicationRangeFirst < kApplicationRangeCount) {
        return kApplicationRangeTexts[code - kApplicationRangeFirst];
    }
    char16_t buffer[kMessageBufferUnits] = {};
    std::uint32_t count = system.formatMessage(kFormatMessageFlags, code, win::kLanguageEnglishUs,
                                               buffer, kMessageBufferUnits);
    if (count == 0) {
        count = system.formatMessage(kFormatMessageFlags, code, 0, buffer, kMessageBufferUnits);
    }
    if (count == 0) return "winapi error #" + unsignedDecimal(code);
    if (count > kMessageBufferUnits) count = kMessageBufferUnits;
    while (count > 0 && (buffer[count - 1] == u'\n' || buffer[count - 1] == u'\r')) --count;
    return utf16ToUtf8(std::u16string_view(buffer, count));
}

// Escapes what a reader could not see or could mistake, keeping printable text readable:
//   D:\Apps\chrome.exe      ->  "D:\\Apps\\chrome.exe"
//   tab, U+0001, U+007F     ->  \t  \x01  \u007f
//   U+00A0, U+F0000         ->  \u00a0  \U000f0000
//   a stray byte 0xFF       ->  \xff
std::string quotedForm(std::string_view name) {
    std::string out = "\"";
    for (std::size_t pos = 0; pos < name.size();) {
        char32_t c;
        std::size_t length = decodeUtf8(name, pos, c);
        if (length == 0) {
            out += "\\x";
            appendHex(out, static_cast<unsigned char>(name[pos]), 2);
            ++pos;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == ' ' || isPrintableCharacter(c)) {
            out.append(name.substr(pos, length));
        } else if (c >= 0x07 && c <= 0x0D) {
            out += '\\';
            out += "abtnvfr"[c - 0x07];
        } else if (c < 0x20) {
            out += "\\x";
            appendHex(out, c, 2);
        } else if (c <= 0xFFFF) {
            out += "\\u";
            appendHex(out, c, 4);
        } else {
            out += "\\U";
            appendHex(out, c, 8);
        }
        pos += length;
    }
    out += '"';
    return out;
}

}  // namespace launcher
