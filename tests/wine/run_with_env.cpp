// run_with_env [--set NAME=VALUE | --unset NAME]... -- PROGRAM [ARG]...
//
// Changes its own environment in the order given, then runs PROGRAM with it, passing on its
// standard handles and current directory, waits for it and exits with its exit code. This
// is how a test gives a program under Wine an environment variable Wine would otherwise
// rebuild from its registry (PATHEXT, PATH) or one it cannot express from Linux.
//
// NAME ends at the first '=' after its first character, so "--set ==D:=D:\x" sets the
// drive variable "=D:". "--set NAME=" gives NAME an empty value, which is not the same as
// "--unset NAME". The PROGRAM command line is built with the usual quoting, so PROGRAM and
// each ARG reach the child's argv unchanged; PROGRAM is a path and is not searched for.
//
// Exit codes of its own: 125 bad usage or a refused variable, 126 PROGRAM did not start,
// 127 the wait failed; each with a line on standard error.

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

constexpr UINT kUsageError = 125;
constexpr UINT kStartError = 126;
constexpr UINT kWaitError = 127;

[[noreturn]] void fail(UINT code, const std::wstring& message) {
    std::wstring line = L"run_with_env: " + message + L"\n";
    int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), &bytes[0], size,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
    ExitProcess(code);
}

// The quoting CommandLineToArgvW and the C runtime undo.
std::wstring quote(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

void passOn(DWORD which, HANDLE& target) {
    target = GetStdHandle(which);
    if (target != nullptr && target != INVALID_HANDLE_VALUE) {
        SetHandleInformation(target, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr) {
        fail(kUsageError, L"cannot read the command line");
    }
    int i = 1;
    for (; i < argc; ++i) {
        std::wstring option = argv[i];
        if (option == L"--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) {
            fail(kUsageError, L"missing value after " + option);
        }
        std::wstring value = argv[++i];
        if (option == L"--set") {
            std::size_t equals = value.find(L'=', 1);
            if (equals == std::wstring::npos) {
                fail(kUsageError, L"--set needs NAME=VALUE, got " + value);
            }
            std::wstring name = value.substr(0, equals);
            if (!SetEnvironmentVariableW(name.c_str(), value.c_str() + equals + 1)) {
                fail(kUsageError, L"cannot set " + name);
            }
        } else if (option == L"--unset") {
            // Unsetting a variable that is not there is not an error.
            SetEnvironmentVariableW(value.c_str(), nullptr);
        } else {
            fail(kUsageError, L"unknown option " + option);
        }
    }
    if (i >= argc) {
        fail(kUsageError,
             L"usage: run_with_env [--set NAME=VALUE | --unset NAME]... -- PROGRAM [ARG]...");
    }

    std::wstring commandLine = quote(argv[i]);
    for (int j = i + 1; j < argc; ++j) {
        commandLine += L' ' + quote(argv[j]);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    passOn(STD_INPUT_HANDLE, startup.hStdInput);
    passOn(STD_OUTPUT_HANDLE, startup.hStdOutput);
    passOn(STD_ERROR_HANDLE, startup.hStdError);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[i], &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        fail(kStartError, L"cannot start " + std::wstring(argv[i]) + L", error " +
                              std::to_wstring(GetLastError()));
    }
    CloseHandle(process.hThread);
    DWORD exitCode = 0;
    if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &exitCode)) {
        fail(kWaitError, L"cannot wait for " + std::wstring(argv[i]));
    }
    ExitProcess(exitCode);
}
