#include "win32_system.h"

#include <windows.h>

#include "windows_constants.h"

namespace launcher {

namespace {

// The text casts below reinterpret pointers without converting anything, which works only while
// both character types have the same width.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
// The caller supplies `cb` from this constant and createProcess copies it unchanged, so the
// constant must match the real structure.
static_assert(sizeof(STARTUPINFOW) == win::kStartupInfoSize);
static_assert(sizeof(Handle) == sizeof(HANDLE));

HANDLE toHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
// INVALID_HANDLE_VALUE is the pointer value -1, so it arrives as all one bits and equals
// kInvalidHandle.
Handle fromHandle(HANDLE handle) { return reinterpret_cast<Handle>(handle); }
LPCWSTR wide(const char16_t* text) { return reinterpret_cast<LPCWSTR>(text); }
LPWSTR wide(char16_t* text) { return reinterpret_cast<LPWSTR>(text); }

std::uint64_t ticks(const FILETIME& time) {
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. High 1 and low 2 give 4294967298 ticks.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

SystemTime fromSystemTime(const SYSTEMTIME& t) {
    return {t.wYear, t.wMonth,  t.wDayOfWeek, t.wDay,
            t.wHour, t.wMinute, t.wSecond,    t.wMilliseconds};
}

// The last-error value belongs to the thread: clear it right before the call, read it
// right after, with nothing in between.
template <typename Call>
auto withLastError(std::uint32_t& lastError, Call call) {
    // Some calls return zero without setting an error. An empty environment variable, for example,
    // reads as length 0, and only a cleared error value tells it apart from kErrorEnvvarNotFound.
    SetLastError(0);
    auto result = call();
    lastError = GetLastError();
    return result;
}

// WriteConsoleW and WriteFile take the same arguments but for the type of the last, which is
// null here.
template <typename Write>
bool writeCounted(Write write, Handle target, const void* data, std::uint32_t count,
                  std::uint32_t& written) {
    DWORD done = 0;
    const bool ok = write(toHandle(target), data, count, &done, nullptr) != 0;
    written = done;
    return ok;
}

}  // namespace

std::uint32_t Win32System::setErrorMode(std::uint32_t mode) { return SetErrorMode(mode); }

void Win32System::exitProcess(std::uint32_t status) { ExitProcess(status); }

Handle Win32System::getStdHandle(std::uint32_t which) {
    return fromHandle(GetStdHandle(static_cast<DWORD>(which)));
}

bool Win32System::getConsoleMode(Handle console) {
    DWORD mode = 0;
    // The mode itself is dropped. Success is the answer, as the call fails for a handle that is
    // not a console, such as a file or pipe.
    return GetConsoleMode(toHandle(console), &mode) != 0;
}

bool Win32System::writeConsole(Handle console, const char16_t* text, std::uint32_t count,
                               std::uint32_t& written) {
    return writeCounted(WriteConsoleW, console, text, count, written);
}

bool Win32System::writeFile(Handle file, const void* data, std::uint32_t size,
                            std::uint32_t& written) {
    return writeCounted(WriteFile, file, data, size, written);
}

std::uint16_t Win32System::captureStackBackTrace(std::uint32_t skip, std::uint32_t count,
                                                 void** frames) {
    return RtlCaptureStackBackTrace(skip, count, frames, nullptr);
}

ImageRange Win32System::executableImage() {
    const auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return {reinterpret_cast<std::uintptr_t>(image), nt->OptionalHeader.SizeOfImage};
}

std::uint32_t Win32System::getModuleFileName(char16_t* buffer, std::uint32_t size,
                                             std::uint32_t& lastError) {
    return withLastError(lastError,
                         [&] { return GetModuleFileNameW(nullptr, wide(buffer), size); });
}

std::uint32_t Win32System::formatMessage(std::uint32_t flags, std::uint32_t messageId,
                                         std::uint32_t languageId, char16_t* buffer,
                                         std::uint32_t size) {
    return FormatMessageW(flags, nullptr, messageId, languageId, wide(buffer), size, nullptr);
}

bool Win32System::getFileAttributesEx(const char16_t* path, std::uint32_t& attributes,
                                      std::uint32_t& lastError) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const bool ok = withLastError(lastError, [&] {
        return GetFileAttributesExW(wide(path), GetFileExInfoStandard, &data) != 0;
    });
    // After a failure this is 0, which looks like a file with no attributes, so the returned flag
    // must be checked first.
    attributes = data.dwFileAttributes;
    return ok;
}

Handle Win32System::createFile(const char16_t* path, std::uint32_t access, std::uint32_t share,
                               std::uint32_t disposition, std::uint32_t flagsAndAttributes,
                               std::uint32_t& lastError) {
    // Failure gives kInvalidHandle, not kNullHandle. With no security attributes the handle is not
    // inheritable, so a child process needs a copy made by duplicateHandle with `inherit` set.
    return fromHandle(withLastError(lastError, [&] {
        return CreateFileW(wide(path), access, share, nullptr, disposition, flagsAndAttributes,
                           nullptr);
    }));
}

bool Win32System::getFileInformationByHandle(Handle file, std::uint32_t& attributes,
                                             std::uint32_t& lastError) {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = withLastError(
        lastError, [&] { return GetFileInformationByHandle(toHandle(file), &info) != 0; });
    attributes = info.dwFileAttributes;
    return ok;
}

bool Win32System::closeHandle(Handle handle, std::uint32_t& lastError) {
    return withLastError(lastError, [&] { return CloseHandle(toHandle(handle)) != 0; });
}

Handle Win32System::findFirstFile(const char16_t* path, std::uint32_t& attributes,
                                  std::uint32_t& lastError) {
    WIN32_FIND_DATAW data{};
    const HANDLE search =
        withLastError(lastError, [&] { return FindFirstFileW(wide(path), &data); });
    attributes = data.dwFileAttributes;
    return fromHandle(search);
}

bool Win32System::findClose(Handle search) { return FindClose(toHandle(search)) != 0; }

std::uint32_t Win32System::getFullPathName(const char16_t* path, std::uint32_t size,
                                           char16_t* buffer, std::uint32_t& lastError) {
    return withLastError(lastError,
                         [&] { return GetFullPathNameW(wide(path), size, wide(buffer), nullptr); });
}

std::uint32_t Win32System::getEnvironmentVariable(const char16_t* name, char16_t* buffer,
                                                  std::uint32_t size, std::uint32_t& lastError) {
    return withLastError(lastError,
                         [&] { return GetEnvironmentVariableW(wide(name), wide(buffer), size); });
}

const char16_t* Win32System::getEnvironmentStrings() {
    return reinterpret_cast<const char16_t*>(GetEnvironmentStringsW());
}

bool Win32System::freeEnvironmentStrings(const char16_t* block) {
    // The cast only satisfies the Windows signature. The block must be the pointer that
    // getEnvironmentStrings returned.
    return FreeEnvironmentStringsW(const_cast<LPWCH>(wide(block))) != 0;
}

// This is a pseudo-handle whose value is also -1, so comparing it with kInvalidHandle says nothing
// about failure. It needs no closing.
Handle Win32System::getCurrentProcess() { return fromHandle(GetCurrentProcess()); }

bool Win32System::duplicateHandle(Handle sourceProcess, Handle source, Handle targetProcess,
                                  Handle& target, std::uint32_t access, bool inherit,
                                  std::uint32_t options, std::uint32_t& lastError) {
    // Starting from null makes a failed duplication hand back kNullHandle.
    HANDLE duplicate = nullptr;
    const bool ok = withLastError(lastError, [&] {
        return DuplicateHandle(toHandle(sourceProcess), toHandle(source), toHandle(targetProcess),
                               &duplicate, access, inherit ? TRUE : FALSE, options) != 0;
    });
    target = fromHandle(duplicate);
    return ok;
}

bool Win32System::createProcess(const char16_t* applicationName, char16_t* commandLine,
                                bool inheritHandles, std::uint32_t creationFlags,
                                const char16_t* environment, const char16_t* currentDirectory,
                                const StartupInfo& startup, ProcessInformation& info,
                                std::uint32_t& lastError) {
    STARTUPINFOW startupInfo{};
    startupInfo.cb = startup.cb;
    startupInfo.dwFlags = startup.flags;
    startupInfo.hStdInput = toHandle(startup.stdInput);
    startupInfo.hStdOutput = toHandle(startup.stdOutput);
    startupInfo.hStdError = toHandle(startup.stdError);
    PROCESS_INFORMATION processInfo{};
    const bool ok = withLastError(lastError, [&] {
        return CreateProcessW(wide(applicationName), wide(commandLine), nullptr, nullptr,
                              inheritHandles ? TRUE : FALSE, creationFlags,
                              const_cast<char16_t*>(environment), wide(currentDirectory),
                              &startupInfo, &processInfo) != 0;
    });
    info.process = fromHandle(processInfo.hProcess);
    info.thread = fromHandle(processInfo.hThread);
    info.processId = processInfo.dwProcessId;
    return ok;
}

std::uint32_t Win32System::waitForSingleObject(Handle object, std::uint32_t timeout,
                                               std::uint32_t& lastError) {
    // The error code matters only when the result is kWaitFailed; a timeout is an ordinary result.
    return withLastError(lastError, [&] { return WaitForSingleObject(toHandle(object), timeout); });
}

bool Win32System::getExitCodeProcess(Handle process, std::uint32_t& exitCode,
                                     std::uint32_t& lastError) {
    // A process that is still running also reports success, with code 259, so wait for its end
    // before trusting the code.
    DWORD code = 0;
    const bool ok =
        withLastError(lastError, [&] { return GetExitCodeProcess(toHandle(process), &code) != 0; });
    exitCode = code;
    return ok;
}

bool Win32System::getProcessTimes(Handle process, ProcessTimes& times, std::uint32_t& lastError) {
    FILETIME creation{}, exit{}, kernel{}, user{};
    const bool ok = withLastError(lastError, [&] {
        return GetProcessTimes(toHandle(process), &creation, &exit, &kernel, &user) != 0;
    });
    // Creation and exit are points in time, while kernel and user are amounts of processor time.
    // The exit value has no meaning until the process has ended.
    times = {ticks(creation), ticks(exit), ticks(kernel), ticks(user)};
    return ok;
}

void Win32System::sleep(std::uint32_t milliseconds) { Sleep(milliseconds); }

std::uint64_t Win32System::getSystemTimeAsFileTime() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return ticks(now);
}

std::uint32_t Win32System::getTimeZoneInformation(TimeZoneInformation& info) {
    TIME_ZONE_INFORMATION tz{};
    const DWORD id = GetTimeZoneInformation(&tz);
    info.bias = tz.Bias;
    // With year 0 the date is a yearly rule in which `day` counts weekdays: month 10, dayOfWeek 0,
    // day 5 means the last Sunday of October.
    info.standardDate = fromSystemTime(tz.StandardDate);
    info.standardBias = tz.StandardBias;
    info.daylightDate = fromSystemTime(tz.DaylightDate);
    info.daylightBias = tz.DaylightBias;
    // Failure shows only as kTimeZoneIdInvalid, with no error code passed on.
    return id;
}

}  // namespace launcher
