#pragma once
// The seam's real implementation: each operation is one Windows call.

#include "system.h"

namespace launcher {

class Win32System final : public System {
public:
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
};

}  // namespace launcher
