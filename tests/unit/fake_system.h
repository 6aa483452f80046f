#pragma once
// A scripted stand-in for Windows: a small file model, an environment, a browser process, a
// log of every call, any call made to fail with any last-error value, and handle accounting.

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "system.h"
#include "windows_constants.h"

namespace launcher::testing {

// Thrown by exitProcess so a test can watch the process end.
struct ProcessExit {
    std::uint32_t status;
};

struct FakeFile {
    std::uint32_t attributes = 0x20;  // FILE_ATTRIBUTE_ARCHIVE
    std::string content;
    bool directory() const { return (attributes & win::kFileAttributeDirectory) != 0; }
};

struct RecordedCall {
    std::string name;
    std::string path;  // UTF-8 of the path or name argument, where the call takes one
    // The handle argument, where the call takes one: what it was when the call was made, in
    // the words of openHandles() ("file D:\x", "nul NUL"), or "standard error" for a set
    // stdErrorHandle, or "unknown"; and its value, to tell alike handles apart.
    std::string handle;
    Handle handleValue = kNullHandle;
    // The mode of SetErrorMode, the buffer size of GetModuleFileNameW, the milliseconds of
    // Sleep and WaitForSingleObject; 0 for other calls.
    std::uint32_t number = 0;
};

struct CreatedProcess {
    std::string applicationName;
    std::u16string commandLine;
    bool inheritHandles = false;
    std::uint32_t creationFlags = 0;
    std::u16string environment;  // the whole block, its zero units included
    bool currentDirectoryGiven = false;
    StartupInfo startup;
    // Which fake handles the three standard handles were, when the call was made.
    std::string stdInputKind, stdOutputKind, stdErrorKind;
    bool stdInputInheritable = false, stdOutputInheritable = false, stdErrorInheritable = false;
};

class FakeSystem : public System {
public:
    FakeSystem();

    // ---- Scripting ----------------------------------------------------------------------
    // The `occurrence`-th call (1-based) of `call` fails and leaves `lastError`. Calls that
    // cannot fail on Windows (SetErrorMode, GetCurrentProcess, Sleep, the clock, ExitProcess,
    // RtlCaptureStackBackTrace) are logged but never fail.
    // Occurrences are counted in the call log, so clearing the log starts them afresh.
    void failCall(const std::string& call, std::uint32_t lastError, int occurrence = 1);
    // Every call of `call` fails.
    void failEveryCall(const std::string& call, std::uint32_t lastError);

    void addFile(const std::string& path, std::string content = {},
                 std::uint32_t attributes = 0x20);
    void addDirectory(const std::string& path,
                      std::uint32_t attributes = win::kFileAttributeDirectory);
    bool exists(const std::string& path) const { return files.count(path) != 0; }

    // A standard browser folder: <base>\chrome\chrome.exe and <base>\userdata.
    void addBrowserFolder(const std::string& base);

    std::u16string executablePath = u"D:\\Apps\\launcher.exe";
    // Wine leaves no terminating zero when the answer is cut off; Windows does.
    bool moduleFileNameTerminatesWhenCut = true;

    std::uint32_t inheritedErrorMode = 0;

    // The executable's image and the return addresses RtlCaptureStackBackTrace reports.
    ImageRange image{0x140000000, 0x14000};
    std::vector<std::uintptr_t> stackFrames{0x140001000, 0x140001010};

    Handle stdErrorHandle = kNullHandle;  // none, as for a windowless process
    bool stdErrorIsConsole = false;
    std::string stdErrorBytes;                // what WriteFile put on it
    std::u16string stdErrorConsoleText;       // what WriteConsoleW put on it
    std::vector<std::string> stdErrorWrites;  // each write that reached it, as UTF-8

    // FormatMessageW: messages by code for language 0x0409 and for language 0. Only the flags
    // of a system message without inserts are answered, and no other language.
    std::map<std::uint32_t, std::u16string> englishMessages;
    std::map<std::uint32_t, std::u16string> systemLanguageMessages;

    std::map<std::string, std::string> environmentVariables;  // for GetEnvironmentVariableW
    std::vector<std::u16string> environmentEntries;           // for GetEnvironmentStringsW
    bool environmentUnreadable = false;

    std::uint32_t browserExitCode = 0;
    std::uint32_t waitResult = win::kWaitObject0;
    std::uint32_t browserProcessId = 4242;
    std::vector<CreatedProcess> createdProcesses;

    std::uint64_t clock = 0;  // FILETIME ticks, UTC
    std::uint32_t timeZoneId = 0;
    TimeZoneInformation timeZone;

    std::map<std::string, FakeFile> files;
    std::vector<RecordedCall> calls;  // every call, in order

    // ---- Inspection -------------------------------------------------------------------
    std::vector<std::string> callNames() const;
    int countCalls(const std::string& call) const;
    std::vector<RecordedCall> callsOf(const std::string& call) const;
    // The handle values and the numbers that the calls of `call` were given, in order.
    std::vector<Handle> handlesGivenTo(const std::string& call) const;
    std::vector<std::uint32_t> numbersGivenTo(const std::string& call) const;
    // The values of the handles of `kind` that the launcher opened, in opening order.
    std::vector<Handle> opened(const std::string& kind) const;
    // Handles the launcher opened (files, searches, duplicates, processes, threads) and has
    // not closed.
    std::vector<std::string> openHandles() const;
    std::string contentOf(const std::string& path) const;

    // ---- System -----------------------------------------------------------------------
    std::uint32_t setErrorMode(std::uint32_t mode) override;
    [[noreturn]] void exitProcess(std::uint32_t status) override;
    Handle getStdHandle(std::uint32_t which) override;
    bool getConsoleMode(Handle console) override;
    bool writeConsole(Handle console, const char16_t* text, std::uint32_t count,
                      std::uint32_t& written) override;
    bool writeFile(Handle file, const void* data, std::uint32_t size,
                   std::uint32_t& written) override;
    std::uint16_t captureStackBackTrace(std::uint32_t skip, std::uint32_t count,
                                        void** frames) override;
    ImageRange executableImage() override;
    std::uint32_t getModuleFileName(char16_t* buffer, std::uint32_t size,
                                    std::uint32_t& lastError) override;
    std::uint32_t formatMessage(std::uint32_t flags, std::uint32_t messageId,
                                std::uint32_t languageId, char16_t* buffer,
                                std::uint32_t size) override;
    bool getFileAttributesEx(const char16_t* path, std::uint32_t& attributes,
                             std::uint32_t& lastError) override;
    Handle createFile(const char16_t* path, std::uint32_t access, std::uint32_t share,
                      std::uint32_t disposition, std::uint32_t flagsAndAttributes,
                      std::uint32_t& lastError) override;
    bool getFileInformationByHandle(Handle file, std::uint32_t& attributes,
                                    std::uint32_t& lastError) override;
    bool closeHandle(Handle handle, std::uint32_t& lastError) override;
    Handle findFirstFile(const char16_t* path, std::uint32_t& attributes,
                         std::uint32_t& lastError) override;
    bool findClose(Handle search) override;
    std::uint32_t getFullPathName(const char16_t* path, std::uint32_t size, char16_t* buffer,
                                  std::uint32_t& lastError) override;
    std::uint32_t getEnvironmentVariable(const char16_t* name, char16_t* buffer, std::uint32_t size,
                                         std::uint32_t& lastError) override;
    const char16_t* getEnvironmentStrings() override;
    bool freeEnvironmentStrings(const char16_t* block) override;
    Handle getCurrentProcess() override;
    bool duplicateHandle(Handle sourceProcess, Handle source, Handle targetProcess, Handle& target,
                         std::uint32_t access, bool inherit, std::uint32_t options,
                         std::uint32_t& lastError) override;
    bool createProcess(const char16_t* applicationName, char16_t* commandLine, bool inheritHandles,
                       std::uint32_t creationFlags, const char16_t* environment,
                       const char16_t* currentDirectory, const StartupInfo& startup,
                       ProcessInformation& info, std::uint32_t& lastError) override;
    std::uint32_t waitForSingleObject(Handle object, std::uint32_t timeout,
                                      std::uint32_t& lastError) override;
    bool getExitCodeProcess(Handle process, std::uint32_t& exitCode,
                            std::uint32_t& lastError) override;
    bool getProcessTimes(Handle process, ProcessTimes& times, std::uint32_t& lastError) override;
    void sleep(std::uint32_t milliseconds) override;
    std::uint64_t getSystemTimeAsFileTime() override;
    std::uint32_t getTimeZoneInformation(TimeZoneInformation& info) override;

    // Details of an open fake handle.
    struct HandleInfo {
        std::string kind;  // "file", "nul", "search", "duplicate", "process", "thread"
        std::string path;
        std::uint32_t access = 0;
        std::uint32_t share = 0;
        std::uint32_t disposition = 0;
        std::uint32_t flags = 0;
        bool inheritable = false;
        std::string duplicateOf;  // kind of the source of a duplicate
        Handle value = kNullHandle;
    };
    std::map<Handle, HandleInfo> handles;  // open now
    std::vector<HandleInfo> everOpened;    // in opening order

private:
    struct Failure {
        std::string call;
        std::uint32_t lastError;
        int occurrence;  // 0: every call
    };
    std::vector<Failure> failures_;
    Handle nextHandle_ = 0x100;
    std::u16string environmentBlock_;
    bool environmentHandedOut_ = false;

    // Logs the call; true when it is scripted to fail, with `lastError` set.
    bool enter(RecordedCall call, std::uint32_t& lastError);
    bool enter(const std::string& call, const std::string& path, std::uint32_t& lastError);
    // A log entry for a call given `handle`.
    RecordedCall givenHandle(const std::string& call, Handle handle) const;
    // A call logged with the one number tests read of it.
    static RecordedCall givenNumber(const std::string& call, std::uint32_t number);
    Handle open(HandleInfo info);
    std::uint32_t missingCode(const std::string& path) const;
};

std::string toUtf8(const char16_t* text);

}  // namespace launcher::testing
