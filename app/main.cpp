// Process entry: the frame around one start of the launcher, with the real system.

#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <new>
#include <string>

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

// The library's versions of these build exception objects whose texts live in a second,
// copy-on-write string class; the launcher is built without exceptions and catches nothing,
// so a throw could only end in terminate. They end there at once.
namespace std {
void __throw_bad_exception() { runtimeFailure("terminated"); }
void __throw_bad_alloc() { runtimeFailure("out of memory"); }
void __throw_bad_array_new_length() { runtimeFailure("out of memory"); }
void __throw_bad_cast() { runtimeFailure("terminated"); }
void __throw_bad_typeid() { runtimeFailure("terminated"); }
void __throw_logic_error(const char*) { runtimeFailure("terminated"); }
void __throw_domain_error(const char*) { runtimeFailure("terminated"); }
void __throw_invalid_argument(const char*) { runtimeFailure("terminated"); }
void __throw_length_error(const char*) { runtimeFailure("terminated"); }
void __throw_out_of_range(const char*) { runtimeFailure("terminated"); }
void __throw_out_of_range_fmt(const char*, ...) { runtimeFailure("terminated"); }
void __throw_runtime_error(const char*) { runtimeFailure("terminated"); }
void __throw_range_error(const char*) { runtimeFailure("terminated"); }
void __throw_overflow_error(const char*) { runtimeFailure("terminated"); }
void __throw_underflow_error(const char*) { runtimeFailure("terminated"); }
}  // namespace std

// The library ships std::string's members prebuilt as one block with exception handling,
// which the linker takes whole. Built here instead, link-time optimisation keeps only the
// members the launcher calls.
template class std::basic_string<char>;

// The library's operator new throws when the new handler returns; this one ends the process
// just as the handler installed below does, with no exception machinery behind it.
void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) runtimeFailure("out of memory");
    return block;
}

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
