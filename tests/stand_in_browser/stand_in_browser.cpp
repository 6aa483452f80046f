// Stand-in for chrome\chrome.exe in the end-to-end tests: a windowless program that records
// what it was given by its parent and then ends with an exit code the test chose.
//
// Beside its own executable it reads
//   exit_code.txt  the exit code, decimal or 0x-prefixed hex, unsigned 32-bit (missing: 0;
//                  anything else: 0xFE)
//   sleep_ms.txt   milliseconds to sleep after writing the report (missing: none)
// and writes received.txt, UTF-8, one "key=value" record per line, in this order:
//   command_line=           GetCommandLineW, raw
//   argc=                   count from CommandLineToArgvW
//   arg=                    one line per argv element, in order
//   executable=             GetModuleFileNameW
//   current_directory=      GetCurrentDirectoryW
//   env=                    one line per entry of GetEnvironmentStringsW, in block order, raw
//                           (entries starting with '=' included)
//   stdin.handle= .type= .console= .name= .null=   and the same for stdout and stderr
//   stdout_stderr_distinct= 1 when the two handle values differ
//   error_mode=             GetErrorMode, 0x-prefixed hex
//   process_id=             this process
//   parent_process_id=      the process that created it
//   exit_code=              the code it is about to exit with, or "invalid" for a bad file
//   end=                    last line; the file is renamed into place whole, so a reader that
//                           sees received.txt sees all of it
//
// When parent_probe.txt stands beside it (its content is not read), it also opens its parent
// at start and, after the sleep, writes parent.txt the same way, describing the parent as it
// is while it waits:
//   parent_process_id=      as in received.txt
//   open_error=             GetLastError of a failed OpenProcess; then only end= follows
//   start_kernel_100ns=     GetProcessTimes of the parent at start: kernel time and user
//   start_user_100ns=       time, in 100 ns units, decimal
//   kernel_100ns=           the same after the sleep
//   user_100ns=
//   times_error=            GetLastError in place of a pair, when GetProcessTimes fails
//   threads=                threads of the parent in a CreateToolhelp32Snapshot
//   threads_error=          GetLastError instead, when the snapshot fails
//   end=                    last line
// Escaping keeps every value on its line: backslash is written "\\", CR "\r", LF "\n",
// TAB "\t", every other control character (U+0000..U+001F, U+007F) "\xHH", and a UTF-16
// surrogate unit that is not part of a pair "\uHHHH" (so it survives the trip through
// UTF-8); everything else is plain UTF-8. Hex digits are upper case.
//
// The null-device test: a handle is on the null device when its object name is
// "\Device\Null" (Windows) or ends in "\dev\null" (Wine maps NUL onto the Unix /dev/null).
// Type and console mode alone cannot tell a NUL handle the parent opened from a /dev/null
// the parent itself inherited from Linux (both are FILE_TYPE_CHAR without a console); the
// name can, as Wine names only handles opened through a Windows path. Pipe handles are
// never asked for their name, since that query can block on a synchronous pipe.
//
// The error mode is reported as read; Wine does not pass it from parent to child.

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "../support/utf8_writer.h"

namespace {

constexpr std::uint32_t kInvalidExitCodeFile = 0xFE;

std::string hex(std::uint64_t value, int digits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%0*llX", digits,
                  static_cast<unsigned long long>(value));
    return buffer;
}

std::string escape(const wchar_t* text, std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        std::uint32_t c = static_cast<std::uint16_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
            std::uint32_t low = static_cast<std::uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                launcher::testing::writeUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(c));
            out += buffer;
        } else {
            launcher::testing::writeUtf8(out, c);
        }
    }
    return out;
}

std::string escape(const std::wstring& text) { return escape(text.data(), text.size()); }

std::wstring modulePath() {
    std::wstring path(1024, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// With its trailing separator.
std::wstring folderOf(const std::wstring& path) {
    std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

// Whole small file, or false when it cannot be read.
bool readSmallFile(const std::wstring& path, std::string& content) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    char buffer[256];
    DWORD got = 0;
    BOOL ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    if (!ok) {
        return false;
    }
    content.assign(buffer, got);
    return true;
}

// Decimal or 0x-prefixed hex, surrounding white space allowed, at most 32 bits.
bool parseUnsigned32(std::string text, std::uint32_t& value) {
    const char* space = " \t\r\n";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return false;
    }
    text = text.substr(first, text.find_last_not_of(space) - first + 1);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text = text.substr(2);
    }
    std::uint64_t result = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        result = result * base + digit;
        if (result > 0xFFFFFFFFull) {
            return false;
        }
    }
    value = static_cast<std::uint32_t>(result);
    return !text.empty();
}

std::wstring objectName(HANDLE handle) {
    alignas(8) unsigned char buffer[4096];
    ULONG length = 0;
    NTSTATUS status = NtQueryObject(handle, static_cast<OBJECT_INFORMATION_CLASS>(1), buffer,
                                    sizeof buffer - sizeof(wchar_t), &length);
    if (status != 0) {
        return std::wstring();
    }
    const UNICODE_STRING* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
    if (name->Buffer == nullptr) {
        return std::wstring();
    }
    return std::wstring(name->Buffer, name->Length / sizeof(wchar_t));
}

bool endsWithNoCase(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() &&
           CompareStringOrdinal(text.c_str() + text.size() - tail.size(),
                                static_cast<int>(tail.size()), tail.c_str(),
                                static_cast<int>(tail.size()), TRUE) == CSTR_EQUAL;
}

void reportStdHandle(std::string& out, const char* key, DWORD which) {
    HANDLE handle = GetStdHandle(which);
    DWORD type = FILE_TYPE_UNKNOWN;
    DWORD mode = 0;
    bool console = false;
    std::wstring name;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        type = GetFileType(handle);
        console = GetConsoleMode(handle, &mode) != 0;
        if (type != FILE_TYPE_PIPE) {
            name = objectName(handle);
        }
    }
    bool null = CompareStringOrdinal(name.c_str(), -1, L"\\Device\\Null", -1, TRUE) == CSTR_EQUAL ||
                endsWithNoCase(name, L"\\dev\\null");
    std::string prefix = std::string(key) + ".";
    out += prefix + "handle=" + hex(reinterpret_cast<std::uintptr_t>(handle), 16) + "\n";
    out += prefix + "type=" + std::to_string(type) + "\n";
    out += prefix + "console=" + (console ? "1" : "0") + "\n";
    out += prefix + "name=" + escape(name) + "\n";
    out += prefix + "null=" + (null ? "1" : "0") + "\n";
}

std::uint32_t parentProcessId() {
    PROCESS_BASIC_INFORMATION info{};
    ULONG length = 0;
    if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info,
                                  &length) != 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(info.InheritedFromUniqueProcessId);
}

void writeWholeFile(const std::wstring& folder, const wchar_t* name, const std::string& text) {
    std::wstring target = folder + name;
    std::wstring temporary = target + L".part";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::uint64_t ticks(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void reportProcessTimes(HANDLE process, const char* prefix, std::string& report) {
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (GetProcessTimes(process, &creation, &exit, &kernel, &user)) {
        report += std::string(prefix) + "kernel_100ns=" + std::to_string(ticks(kernel)) + "\n";
        report += std::string(prefix) + "user_100ns=" + std::to_string(ticks(user)) + "\n";
    } else {
        report += "times_error=" + std::to_string(GetLastError()) + "\n";
    }
}

// Opened at start, so that the parent cannot be gone by the time it is described.
HANDLE openParent(std::uint32_t parentId, std::string& report) {
    report += "parent_process_id=" + std::to_string(parentId) + "\n";
    HANDLE parent = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parentId);
    if (parent == nullptr) {
        report += "open_error=" + std::to_string(GetLastError()) + "\n";
    } else {
        reportProcessTimes(parent, "start_", report);
    }
    return parent;
}

void describeParent(HANDLE parent, std::uint32_t parentId, std::string& report) {
    if (parent != nullptr) {
        reportProcessTimes(parent, "", report);
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        if (snapshot == INVALID_HANDLE_VALUE) {
            report += "threads_error=" + std::to_string(GetLastError()) + "\n";
        } else {
            unsigned threads = 0;
            THREADENTRY32 entry{};
            entry.dwSize = sizeof entry;
            for (BOOL more = Thread32First(snapshot, &entry); more;
                 more = Thread32Next(snapshot, &entry)) {
                if (entry.th32OwnerProcessID == parentId) {
                    ++threads;
                }
            }
            CloseHandle(snapshot);
            report += "threads=" + std::to_string(threads) + "\n";
        }
        CloseHandle(parent);
    }
    report += "end=\n";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Read before anything else can change it.
    UINT errorMode = GetErrorMode();
    std::wstring executable = modulePath();
    std::wstring folder = folderOf(executable);
    std::string out;

    std::string parentReport;
    HANDLE parent = nullptr;
    const bool probeParent =
        GetFileAttributesW((folder + L"parent_probe.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    if (probeParent) {
        parent = openParent(parentProcessId(), parentReport);
    }

    const wchar_t* commandLine = GetCommandLineW();
    out += "command_line=" + escape(commandLine, wcslen(commandLine)) + "\n";
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(commandLine, &argc);
    if (argv == nullptr) {
        argc = 0;
    }
    out += "argc=" + std::to_string(argc) + "\n";
    for (int i = 0; i < argc; ++i) {
        out += "arg=" + escape(argv[i], wcslen(argv[i])) + "\n";
    }
    LocalFree(argv);

    out += "executable=" + escape(executable) + "\n";
    std::wstring cwd(32768, L'\0');
    cwd.resize(GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), &cwd[0]));
    out += "current_directory=" + escape(cwd) + "\n";

    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
            out += "env=" + escape(entry, wcslen(entry)) + "\n";
        }
        FreeEnvironmentStringsW(block);
    }

    reportStdHandle(out, "stdin", STD_INPUT_HANDLE);
    reportStdHandle(out, "stdout", STD_OUTPUT_HANDLE);
    reportStdHandle(out, "stderr", STD_ERROR_HANDLE);
    bool distinct = GetStdHandle(STD_OUTPUT_HANDLE) != GetStdHandle(STD_ERROR_HANDLE);
    out += std::string("stdout_stderr_distinct=") + (distinct ? "1" : "0") + "\n";
    out += "error_mode=" + hex(errorMode, 8) + "\n";
    out += "process_id=" + std::to_string(GetCurrentProcessId()) + "\n";
    out += "parent_process_id=" + std::to_string(parentProcessId()) + "\n";

    std::uint32_t exitCode = 0;
    std::string content;
    if (readSmallFile(folder + L"exit_code.txt", content)) {
        if (parseUnsigned32(content, exitCode)) {
            out += "exit_code=" + std::to_string(exitCode) + "\n";
        } else {
            exitCode = kInvalidExitCodeFile;
            out += "exit_code=invalid\n";
        }
    } else {
        out += "exit_code=0\n";
    }
    std::uint32_t sleepMs = 0;
    if (readSmallFile(folder + L"sleep_ms.txt", content)) {
        parseUnsigned32(content, sleepMs);
    }
    out += "end=\n";
    writeWholeFile(folder, L"received.txt", out);

    if (sleepMs != 0) {
        Sleep(sleepMs);
    }
    if (probeParent) {
        describeParent(parent, parentProcessId(), parentReport);
        writeWholeFile(folder, L"parent.txt", parentReport);
    }
    ExitProcess(exitCode);
}
