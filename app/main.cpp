// Process entry: the frame around one start of the launcher, with the real system.

#include <windows.h>

#include <csignal>
#include <new>

#include "launcher.h"
#include "win32_system.h"

namespace {

// The runtime's own failures must end with status 2 and never with a dialog. They are
// reported without allocating, since memory may be what ran out.
[[noreturn]] void runtimeFailure(const char* text) {
    DWORD written = 0;
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    WriteFile(error, "fatal error: ", 13, &written, nullptr);
    WriteFile(error, text, static_cast<DWORD>(lstrlenA(text)), &written, nullptr);
    WriteFile(error, "\n", 1, &written, nullptr);
    ExitProcess(2);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
    static const char digits[] = "0123456789abcdef";
    char text[] = "unhandled exception 0x00000000";
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    for (int i = 0; i < 8; ++i) text[sizeof(text) - 2 - i] = digits[(code >> (4 * i)) & 0xF];
    runtimeFailure(text);
}

BOOL WINAPI onConsoleInterrupt(DWORD) { ExitProcess(2); }

}  // namespace

// Replaces the runtime's reaction to an uncaught exception: its default prints a demangled
// type name, which alone would pull a demangler and a printf into the executable.
namespace __gnu_cxx {
void __verbose_terminate_handler() { runtimeFailure("terminated"); }
}  // namespace __gnu_cxx

namespace {

void installRuntimeGuards() {
    SetUnhandledExceptionFilter(onUnhandledException);
    SetConsoleCtrlHandler(onConsoleInterrupt, TRUE);
    std::set_new_handler([] { runtimeFailure("out of memory"); });
    std::signal(SIGABRT, [](int) { runtimeFailure("aborted"); });
}

}  // namespace

int main() {
    launcher::Win32System system;
    launcher::setProcessErrorMode(system);
    installRuntimeGuards();
    launcher::main(system);
    system.exitProcess(0);
}
