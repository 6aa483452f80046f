// Replacements for pieces of the C++ runtime, and the handlers that end the process on the
// runtime's own failures. Each replacement is here because the library's version would pull
// exception machinery into an executable built without exceptions (about 50 KB); a test holds
// the size budget that they keep.

#include "win32_runtime.h"

#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <new>
#include <string>

#include "text_format.h"

namespace launcher {
namespace {

void writeStdError(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(lstrlenA(text)), &written,
              nullptr);
}

// Reports without allocating, since memory may be what ran out.
[[noreturn]] void runtimeFailure(const char* what, const char* detail = nullptr) {
    writeStdError("fatal error: ");
    writeStdError(what);
    if (detail != nullptr) {
        writeStdError(": ");
        writeStdError(detail);
    }
    writeStdError("\n");
    ExitProcess(2);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
    char code[] = "0x00000000";
    writeHex(code + 2, exception->ExceptionRecord->ExceptionCode, 8);
    runtimeFailure("unhandled exception", code);
}

// A console interrupt ends the run at once, with no report.
BOOL WINAPI onConsoleInterrupt(DWORD) { ExitProcess(2); }

}  // namespace

void installRuntimeGuards() {
    SetUnhandledExceptionFilter(onUnhandledException);
    SetConsoleCtrlHandler(onConsoleInterrupt, TRUE);
    // For the library's own allocation functions (aligned and nothrow new), which call the
    // handler when memory runs out; the operator new below ends the process itself.
    std::set_new_handler([] { runtimeFailure("out of memory"); });
    std::signal(SIGABRT, [](int) { runtimeFailure("aborted"); });
}

}  // namespace launcher

// The library's versions of these throw exception objects whose texts live in a second,
// copy-on-write string class; std::string and std::allocator call them. Nothing here could
// catch a throw, so each ends the process at once instead.
namespace std {
void __throw_bad_alloc() { launcher::runtimeFailure("out of memory"); }
void __throw_bad_array_new_length() { launcher::runtimeFailure("out of memory"); }
void __throw_length_error(const char* what) { launcher::runtimeFailure("length error", what); }
void __throw_logic_error(const char* what) { launcher::runtimeFailure("logic error", what); }
// Its text is a printf template, which says little without a formatter to fill it.
void __throw_out_of_range_fmt(const char*, ...) { launcher::runtimeFailure("out of range"); }
}  // namespace std

// The library ships std::string's members prebuilt as one block with exception handling,
// which the linker takes whole. Built here instead, link-time optimisation keeps only the
// members the launcher calls.
template class std::basic_string<char>;

// The library's operator new throws when the new handler returns; this one ends the process
// as the handler does, with no exception machinery behind it.
void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) launcher::runtimeFailure("out of memory");
    return block;
}
