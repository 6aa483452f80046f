#pragma once
// The seam between the launcher's logic and Windows: one operation per Windows call the
// launcher makes, in portable types. The real implementation is win32_system.cpp; tests use
// a fake. Every operation that reports a last-error value clears it right before its call
// and reads it right after, with no other call in between.

#include <cstdint>

namespace launcher {

// An opaque Windows HANDLE value.
using Handle = std::uintptr_t;
inline constexpr Handle kInvalidHandle = ~Handle{0};  // INVALID_HANDLE_VALUE
inline constexpr Handle kNullHandle = 0;

// SYSTEMTIME, as it appears in a time-zone setting's change rules.
struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

// TIME_ZONE_INFORMATION without the zone names, which nothing reads.
struct TimeZoneInformation {
    std::int32_t bias = 0;
    SystemTime standardDate;
    std::int32_t standardBias = 0;
    SystemTime daylightDate;
    std::int32_t daylightBias = 0;
};

// What GetTimeZoneInformation gave: the identifier it returned and the setting it filled in.
struct TimeZoneSetting {
    std::uint32_t id = 0;
    TimeZoneInformation info;
};

// The STARTUPINFOW fields the launcher sets; every other field is zero.
struct StartupInfo {
    std::uint32_t cb = 0;
    std::uint32_t flags = 0;
    Handle stdInput = kNullHandle;
    Handle stdOutput = kNullHandle;
    Handle stdError = kNullHandle;
};

// The PROCESS_INFORMATION fields the launcher reads.
struct ProcessInformation {
    Handle process = kNullHandle;
    Handle thread = kNullHandle;
    std::uint32_t processId = 0;
};

// Where the running executable's image lies in memory.
struct ImageRange {
    std::uintptr_t base = 0;
    std::uintptr_t size = 0;
};

// Four FILETIME values, each as 100-nanosecond ticks.
struct ProcessTimes {
    std::uint64_t creation = 0;
    std::uint64_t exit = 0;
    std::uint64_t kernel = 0;
    std::uint64_t user = 0;
};

class System {
public:
    virtual ~System() = default;

    // Process frame.
    virtual std::uint32_t setErrorMode(std::uint32_t mode) = 0;
    [[noreturn]] virtual void exitProcess(std::uint32_t status) = 0;
    virtual Handle getStdHandle(std::uint32_t which) = 0;
    virtual bool getConsoleMode(Handle console) = 0;
    virtual bool writeConsole(Handle console, const char16_t* text, std::uint32_t count,
                              std::uint32_t& written) = 0;
    virtual bool writeFile(Handle file, const void* data, std::uint32_t size,
                           std::uint32_t& written) = 0;
    // Return addresses of the calls in progress, innermost first, after skipping `skip`.
    virtual std::uint16_t captureStackBackTrace(std::uint32_t skip, std::uint32_t count,
                                                void** frames) = 0;
    // Load address of the running executable and its size, as its own headers give it.
    virtual ImageRange executableImage() = 0;

    // GetModuleFileNameW for the executable of the calling process.
    virtual std::uint32_t getModuleFileName(char16_t* buffer, std::uint32_t size,
                                            std::uint32_t& lastError) = 0;
    // FormatMessageW with no message source and no arguments.
    virtual std::uint32_t formatMessage(std::uint32_t flags, std::uint32_t messageId,
                                        std::uint32_t languageId, char16_t* buffer,
                                        std::uint32_t size) = 0;

    // Files. Paths are zero-terminated UTF-16.
    // GetFileAttributesExW at GetFileExInfoStandard.
    virtual bool getFileAttributesEx(const char16_t* path, std::uint32_t& attributes,
                                     std::uint32_t& lastError) = 0;
    // CreateFileW with no security attributes and no template file.
    virtual Handle createFile(const char16_t* path, std::uint32_t access, std::uint32_t share,
                              std::uint32_t disposition, std::uint32_t flagsAndAttributes,
                              std::uint32_t& lastError) = 0;
    virtual bool getFileInformationByHandle(Handle file, std::uint32_t& attributes,
                                            std::uint32_t& lastError) = 0;
    virtual bool closeHandle(Handle handle, std::uint32_t& lastError) = 0;
    virtual Handle findFirstFile(const char16_t* path, std::uint32_t& attributes,
                                 std::uint32_t& lastError) = 0;
    virtual bool findClose(Handle search) = 0;
    virtual std::uint32_t getFullPathName(const char16_t* path, std::uint32_t size,
                                          char16_t* buffer, std::uint32_t& lastError) = 0;

    // Environment.
    virtual std::uint32_t getEnvironmentVariable(const char16_t* name, char16_t* buffer,
                                                 std::uint32_t size, std::uint32_t& lastError) = 0;
    virtual const char16_t* getEnvironmentStrings() = 0;
    virtual bool freeEnvironmentStrings(const char16_t* block) = 0;

    // Processes.
    virtual Handle getCurrentProcess() = 0;
    virtual bool duplicateHandle(Handle sourceProcess, Handle source, Handle targetProcess,
                                 Handle& target, std::uint32_t access, bool inherit,
                                 std::uint32_t options, std::uint32_t& lastError) = 0;
    // CreateProcessW with no process or thread security attributes.
    virtual bool createProcess(const char16_t* applicationName, char16_t* commandLine,
                               bool inheritHandles, std::uint32_t creationFlags,
                               const char16_t* environment, const char16_t* currentDirectory,
                               const StartupInfo& startup, ProcessInformation& info,
                               std::uint32_t& lastError) = 0;
    virtual std::uint32_t waitForSingleObject(Handle object, std::uint32_t timeout,
                                              std::uint32_t& lastError) = 0;
    virtual bool getExitCodeProcess(Handle process, std::uint32_t& exitCode,
                                    std::uint32_t& lastError) = 0;
    virtual bool getProcessTimes(Handle process, ProcessTimes& times, std::uint32_t& lastError) = 0;
    virtual void sleep(std::uint32_t milliseconds) = 0;

    // Clock: GetSystemTimeAsFileTime, in 100-nanosecond ticks since 1601 UTC.
    virtual std::uint64_t getSystemTimeAsFileTime() = 0;
    virtual std::uint32_t getTimeZoneInformation(TimeZoneInformation& info) = 0;

    // The time-zone setting as first read, kept from then on. It lives here because a process
    // has exactly one System, which lasts until the process ends, while each test builds a
    // fake of its own: no reset to remember and no setting leaking from one test to the next.
    const TimeZoneSetting& timeZoneSetting() {
        if (!timeZoneRead_) {
            timeZone_.id = getTimeZoneInformation(timeZone_.info);
            timeZoneRead_ = true;
        }
        return timeZone_;
    }

private:
    bool timeZoneRead_ = false;
    TimeZoneSetting timeZone_;
};

}  // namespace launcher
