#include "fake_system.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "utf.h"

namespace launcher::testing {

// Reads up to the first zero unit; a null pointer gives an empty string.
std::string toUtf8(const char16_t* text) {
    if (text == nullptr) return {};
    std::u16string_view view(text);
    return utf16ToUtf8(view);
}

FakeSystem::FakeSystem() = default;

// Occurrences count from 1 over the fake's whole life, not from the moment the rule is added:
// after two calls of that name, occurrence 3 hits the next one.
void FakeSystem::failCall(const std::string& call, std::uint32_t lastError, int occurrence) {
    failures_.push_back({call, lastError, occurrence});
}

// Occurrence 0 is what enter() takes as a match for each call of the name.
void FakeSystem::failEveryCall(const std::string& call, std::uint32_t lastError) {
    failures_.push_back({call, lastError, 0});
}

// An entry already at the path is replaced, attributes and content both. A test can therefore set
// up the browser folder first and then put something else in place of one of its files. The parent
// folder is neither checked nor created.
void FakeSystem::addFile(const std::string& path, std::string content, std::uint32_t attributes) {
    files[path] = FakeFile{attributes, std::move(content)};
}

void FakeSystem::addDirectory(const std::string& path, std::uint32_t attributes) {
    files[path] = FakeFile{attributes, {}};
}

// Each folder needs an entry of its own, because missingCode() looks up the direct parent. Without
// the entry for base, a log file missing from it would count as a missing path, and createFile()
// would refuse to create it.
void FakeSystem::addBrowserFolder(const std::string& base) {
    addDirectory(base);
    addDirectory(base + "\\chrome");
    addFile(base + "\\chrome\\chrome.exe", "MZ");
    addDirectory(base + "\\userdata");
}

std::vector<std::string> FakeSystem::callNames() const {
    std::vector<std::string> names;
    for (const auto& call : calls) names.push_back(call.name);
    return names;
}

// Failed calls count too, since enter() logs a call before it looks for a failure.
int FakeSystem::countCalls(const std::string& call) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const RecordedCall& c) { return c.name == call; }));
}

std::vector<RecordedCall> FakeSystem::callsOf(const std::string& call) const {
    std::vector<RecordedCall> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [&](const RecordedCall& c) { return c.name == call; });
    return out;
}

std::vector<Handle> FakeSystem::handlesGivenTo(const std::string& call) const {
    std::vector<Handle> out;
    for (const auto& c : callsOf(call)) out.push_back(c.handleValue);
    return out;
}

std::vector<std::uint32_t> FakeSystem::numbersGivenTo(const std::string& call) const {
    std::vector<std::uint32_t> out;
    for (const auto& c : callsOf(call)) out.push_back(c.number);
    return out;
}

std::vector<Handle> FakeSystem::opened(const std::string& kind) const {
    std::vector<Handle> out;
    for (const auto& info : everOpened) {
        if (info.kind == kind) out.push_back(info.value);
    }
    return out;
}

// Gives "kind path" for each handle not yet closed. The environment block is no handle, but it
// must be given back as well, so it is listed last while it is out.
std::vector<std::string> FakeSystem::openHandles() const {
    std::vector<std::string> open;
    for (const auto& [handle, info] : handles) open.push_back(info.kind + " " + info.path);
    if (environmentHandedOut_) open.push_back("environment block");
    return open;
}

// A missing file and an empty one both give an empty string; exists() tells them apart.
std::string FakeSystem::contentOf(const std::string& path) const {
    auto it = files.find(path);
    return it == files.end() ? std::string() : it->second.content;
}

bool FakeSystem::enter(RecordedCall call, std::uint32_t& lastError) {
    const std::string name = call.name;
    calls.push_back(std::move(call));
    const int count = countCalls(name);
    for (const auto& failure : failures_) {
        if (failure.call == name && (failure.occurrence == 0 || failure.occurrence == count)) {
            lastError = failure.lastError;
            return true;
        }
    }
    lastError = 0;
    return false;
}

bool FakeSystem::enter(const std::string& call, const std::string& path, std::uint32_t& lastError) {
    RecordedCall entry;
    entry.name = call;
    entry.path = path;
    return enter(std::move(entry), lastError);
}

RecordedCall FakeSystem::givenHandle(const std::string& call, Handle handle) const {
    RecordedCall entry;
    entry.name = call;
    entry.handleValue = handle;
    const auto it = handles.find(handle);
    if (it != handles.end()) {
        entry.handle = it->second.kind + " " + it->second.path;
    } else if (handle != kNullHandle && handle == stdErrorHandle) {
        entry.handle = "standard error";
    } else {
        entry.handle = "unknown";
    }
    return entry;
}

RecordedCall FakeSystem::givenNumber(const std::string& call, std::uint32_t number) {
    RecordedCall entry;
    entry.name = call;
    entry.number = number;
    return entry;
}

Handle FakeSystem::open(HandleInfo info) {
    const Handle handle = nextHandle_;
    nextHandle_ += 4;
    info.value = handle;
    everOpened.push_back(info);
    handles[handle] = std::move(info);
    return handle;
}

// Picks between the two codes for a missing entry. For D:\Apps\debug.log the parent is D:\Apps: if
// that is a known directory the file is missing, otherwise the path is. A name without a backslash
// counts as a missing file.
std::uint32_t FakeSystem::missingCode(const std::string& path) const {
    const std::size_t cut = path.rfind('\\');
    if (cut == std::string::npos) return win::kErrorFileNotFound;
    auto parent = files.find(path.substr(0, cut));
    return parent != files.end() && parent->second.directory() ? win::kErrorFileNotFound
                                                               : win::kErrorPathNotFound;
}

std::uint32_t FakeSystem::setErrorMode(std::uint32_t mode) {
    std::uint32_t ignored;
    enter(givenNumber("SetErrorMode", mode), ignored);
    const std::uint32_t previous = inheritedErrorMode;
    inheritedErrorMode = mode;
    return previous;
}

// Throws because the real call does not return: the code after it must not run, and the test
// catches the status outside the launcher.
void FakeSystem::exitProcess(std::uint32_t status) {
    std::uint32_t ignored;
    enter("ExitProcess", {}, ignored);
    throw ProcessExit{status};
}

Handle FakeSystem::getStdHandle(std::uint32_t) {
    std::uint32_t ignored;
    if (enter("GetStdHandle", {}, ignored)) return kInvalidHandle;
    return stdErrorHandle;
}

bool FakeSystem::getConsoleMode(Handle console) {
    std::uint32_t ignored;
    if (enter(givenHandle("GetConsoleMode", console), ignored)) return false;
    return console != kNullHandle && console == stdErrorHandle && stdErrorIsConsole;
}

bool FakeSystem::writeConsole(Handle console, const char16_t* text, std::uint32_t count,
                              std::uint32_t& written) {
    std::uint32_t ignored;
    written = 0;
    if (enter(givenHandle("WriteConsoleW", console), ignored)) return false;
    if (console == kNullHandle || console != stdErrorHandle || !stdErrorIsConsole) return false;
    stdErrorConsoleText.append(text, count);
    stdErrorWrites.push_back(utf16ToUtf8(std::u16string_view(text, count)));
    written = count;
    return true;
}

bool FakeSystem::writeFile(Handle file, const void* data, std::uint32_t size,
                           std::uint32_t& written) {
    std::uint32_t ignored;
    written = 0;
    if (enter(givenHandle("WriteFile", file), ignored)) return false;
    auto it = handles.find(file);
    const std::string bytes(static_cast<const char*>(data), size);
    if (file != kNullHandle && file == stdErrorHandle) {
        stdErrorBytes += bytes;
        stdErrorWrites.push_back(bytes);
    } else if (it != handles.end() && it->second.kind == "file") {
        files[it->second.path].content += bytes;
    } else {
        return false;
    }
    written = size;
    return true;
}

std::uint16_t FakeSystem::captureStackBackTrace(std::uint32_t, std::uint32_t count, void** frames) {
    std::uint32_t ignored;
    enter("RtlCaptureStackBackTrace", {}, ignored);
    const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(count, stackFrames.size()));
    for (std::uint16_t i = 0; i < n; ++i) frames[i] = reinterpret_cast<void*>(stackFrames[i]);
    return n;
}

ImageRange FakeSystem::executableImage() { return image; }

std::uint32_t FakeSystem::getModuleFileName(char16_t* buffer, std::uint32_t size,
                                            std::uint32_t& lastError) {
    if (enter(givenNumber("GetModuleFileNameW", size), lastError)) return 0;
    const auto length = static_cast<std::uint32_t>(executablePath.size());
    if (length < size) {
        std::copy(executablePath.begin(), executablePath.end(), buffer);
        buffer[length] = 0;
        return length;
    }
    const std::uint32_t copied = moduleFileNameTerminatesWhenCut ? size - 1 : size;
    std::copy(executablePath.begin(), executablePath.begin() + copied, buffer);
    if (moduleFileNameTerminatesWhenCut) buffer[size - 1] = 0;
    lastError = 122;  // ERROR_INSUFFICIENT_BUFFER
    return size;
}

std::uint32_t FakeSystem::formatMessage(std::uint32_t flags, std::uint32_t messageId,
                                        std::uint32_t languageId, char16_t* buffer,
                                        std::uint32_t size) {
    // FROM_SYSTEM | ARGUMENT_ARRAY | IGNORE_INSERTS, the one request the launcher may make.
    // Other flags ask Windows for something else (an allocated buffer, expanded inserts,
    // another source), so the fake answers none of them.
    constexpr std::uint32_t kSystemMessageUnformatted = 0x1000 | 0x2000 | 0x200;
    constexpr std::uint32_t kUsEnglish = 0x0409;
    std::uint32_t ignored;
    if (enter("FormatMessageW", {}, ignored)) return 0;
    if (flags != kSystemMessageUnformatted || buffer == nullptr) return 0;
    // Any other language is one the system has no messages in (ERROR_RESOURCE_LANG_NOT_FOUND).
    const std::map<std::uint32_t, std::u16string>* messages =
        languageId == kUsEnglish ? &englishMessages
        : languageId == 0        ? &systemLanguageMessages
                                 : nullptr;
    if (messages == nullptr) return 0;
    auto it = messages->find(messageId);
    // The message and its terminating zero must fit (else ERROR_INSUFFICIENT_BUFFER).
    if (it == messages->end() || it->second.size() + 1 > size) return 0;
    std::copy(it->second.begin(), it->second.end(), buffer);
    buffer[it->second.size()] = 0;
    return static_cast<std::uint32_t>(it->second.size());
}

bool FakeSystem::getFileAttributesEx(const char16_t* path, std::uint32_t& attributes,
                                     std::uint32_t& lastError) {
    const std::string p = toUtf8(path);
    if (enter("GetFileAttributesExW", p, lastError)) return false;
    auto it = files.find(p);
    if (it == files.end()) {
        lastError = missingCode(p);
        return false;
    }
    attributes = it->second.attributes;
    return true;
}

Handle FakeSystem::createFile(const char16_t* path, std::uint32_t access, std::uint32_t share,
                              std::uint32_t disposition, std::uint32_t flagsAndAttributes,
                              std::uint32_t& lastError) {
    const std::string p = toUtf8(path);
    if (enter("CreateFileW", p, lastError)) return kInvalidHandle;
    HandleInfo info{"file", p, access, share, disposition, flagsAndAttributes, false, {}};
    if (p == "NUL") {
        info.kind = "nul";
        return open(info);
    }
    auto it = files.find(p);
    if (it == files.end()) {
        if (disposition != win::kOpenAlways) {
            lastError = missingCode(p);
            return kInvalidHandle;
        }
        const std::uint32_t code = missingCode(p);
        if (code == win::kErrorPathNotFound) {
            lastError = code;
            return kInvalidHandle;
        }
        files[p] = FakeFile{flagsAndAttributes & 0xFFFF, {}};
    } else if (it->second.directory() &&
               (flagsAndAttributes & win::kFileFlagBackupSemantics) == 0) {
        lastError = win::kErrorAccessDenied;
        return kInvalidHandle;
    }
    return open(info);
}

bool FakeSystem::getFileInformationByHandle(Handle file, std::uint32_t& attributes,
                                            std::uint32_t& lastError) {
    if (enter(givenHandle("GetFileInformationByHandle", file), lastError)) return false;
    auto it = handles.find(file);
    if (it == handles.end()) {
        lastError = 6;  // ERROR_INVALID_HANDLE
        return false;
    }
    attributes = files[it->second.path].attributes;
    return true;
}

bool FakeSystem::closeHandle(Handle handle, std::uint32_t& lastError) {
    if (enter(givenHandle("CloseHandle", handle), lastError)) return false;
    auto it = handles.find(handle);
    if (it == handles.end()) {
        lastError = 6;
        return false;
    }
    handles.erase(it);
    return true;
}

// The path is matched literally, without wildcards. Success opens a search handle, which has to be
// given to findClose().
Handle FakeSystem::findFirstFile(const char16_t* path, std::uint32_t& attributes,
                                 std::uint32_t& lastError) {
    const std::string p = toUtf8(path);
    if (enter("FindFirstFileW", p, lastError)) return kInvalidHandle;
    auto it = files.find(p);
    if (it == files.end()) {
        lastError = win::kErrorFileNotFound;
        return kInvalidHandle;
    }
    attributes = it->second.attributes;
    return open({"search", p, 0, 0, 0, 0, false, {}});
}

bool FakeSystem::findClose(Handle search) {
    std::uint32_t ignored;
    enter(givenHandle("FindClose", search), ignored);
    return handles.erase(search) != 0;
}

std::uint32_t FakeSystem::getFullPathName(const char16_t* path, std::uint32_t size,
                                          char16_t* buffer, std::uint32_t& lastError) {
    const std::string p = toUtf8(path);
    if (enter("GetFullPathNameW", p, lastError)) return 0;
    const std::u16string full = u"C:\\current\\" + std::u16string(path);
    // A buffer that is too small gets the needed size with the terminator, a fitting one the
    // length without it. For the path "a" the full path has 12 characters: size 12 returns 13,
    // size 13 returns 12.
    if (full.size() + 1 > size) return static_cast<std::uint32_t>(full.size() + 1);
    std::copy(full.begin(), full.end(), buffer);
    buffer[full.size()] = 0;
    return static_cast<std::uint32_t>(full.size());
}

std::uint32_t FakeSystem::getEnvironmentVariable(const char16_t* name, char16_t* buffer,
                                                 std::uint32_t size, std::uint32_t& lastError) {
    const std::string n = toUtf8(name);
    // Returning 0 has three meanings: a planned failure, an unset variable, or an empty value. The
    // empty value leaves lastError at 0.
    if (enter("GetEnvironmentVariableW", n, lastError)) return 0;
    auto it = environmentVariables.find(n);
    if (it == environmentVariables.end()) {
        lastError = win::kErrorEnvvarNotFound;
        return 0;
    }
    const std::u16string value = utf8ToUtf16(it->second);
    if (value.size() + 1 > size) return static_cast<std::uint32_t>(value.size() + 1);
    std::copy(value.begin(), value.end(), buffer);
    buffer[value.size()] = 0;
    return static_cast<std::uint32_t>(value.size());
}

// The pointer leads into a member, so it holds only until the next call rebuilds the block.
const char16_t* FakeSystem::getEnvironmentStrings() {
    std::uint32_t ignored;
    if (enter("GetEnvironmentStringsW", {}, ignored) || environmentUnreadable) return nullptr;
    environmentBlock_.clear();
    for (const auto& entry : environmentEntries) {
        environmentBlock_ += entry;
        environmentBlock_ += u'\0';
    }
    // Each entry ends with a zero and one more ends the block: the entry A=1 becomes A=1 and two
    // zeros. An empty block gets its second zero below, since createProcess() looks for two in a
    // row.
    environmentBlock_ += u'\0';
    if (environmentEntries.empty()) environmentBlock_ += u'\0';
    environmentHandedOut_ = true;
    return environmentBlock_.c_str();
}

bool FakeSystem::freeEnvironmentStrings(const char16_t* block) {
    std::uint32_t ignored;
    if (enter("FreeEnvironmentStringsW", {}, ignored)) return false;  // the block stays out
    // Takes only the pointer handed out, and only once; a second call finds the flag cleared and
    // fails.
    if (!environmentHandedOut_ || block != environmentBlock_.c_str()) return false;
    environmentHandedOut_ = false;
    return true;
}

Handle FakeSystem::getCurrentProcess() {
    std::uint32_t ignored;
    enter("GetCurrentProcess", {}, ignored);
    return kInvalidHandle;  // the pseudo-handle (HANDLE)-1
}

bool FakeSystem::duplicateHandle(Handle sourceProcess, Handle source, Handle targetProcess,
                                 Handle& target, std::uint32_t access, bool inherit,
                                 std::uint32_t options, std::uint32_t& lastError) {
    if (enter(givenHandle("DuplicateHandle", source), lastError)) return false;
    auto it = handles.find(source);
    if (it == handles.end() || sourceProcess != kInvalidHandle || targetProcess != kInvalidHandle ||
        access != 0 || options != win::kDuplicateSameAccess) {
        lastError = 6;
        return false;
    }
    HandleInfo info = it->second;
    info.duplicateOf = info.kind;
    info.kind = "duplicate";
    info.inheritable = inherit;
    target = open(info);
    return true;
}

bool FakeSystem::createProcess(const char16_t* applicationName, char16_t* commandLine,
                               bool inheritHandles, std::uint32_t creationFlags,
                               const char16_t* environment, const char16_t* currentDirectory,
                               const StartupInfo& startup, ProcessInformation& info,
                               std::uint32_t& lastError) {
    CreatedProcess record;
    record.applicationName = toUtf8(applicationName);
    if (commandLine != nullptr) record.commandLine = commandLine;
    record.inheritHandles = inheritHandles;
    record.creationFlags = creationFlags;
    if (environment != nullptr) {
        std::size_t length = 0;
        while (!(environment[length] == 0 && environment[length + 1] == 0)) ++length;
        record.environment.assign(environment, length + 2);
    }
    record.currentDirectoryGiven = currentDirectory != nullptr;
    record.startup = startup;
    const auto describe = [&](Handle h, std::string& kind, bool& inheritable) {
        auto it = handles.find(h);
        if (it == handles.end()) {
            kind = "unknown";
            return;
        }
        kind = it->second.kind == "duplicate" ? "duplicate of " + it->second.duplicateOf
                                              : it->second.kind;
        inheritable = it->second.inheritable;
    };
    describe(startup.stdInput, record.stdInputKind, record.stdInputInheritable);
    describe(startup.stdOutput, record.stdOutputKind, record.stdOutputInheritable);
    describe(startup.stdError, record.stdErrorKind, record.stdErrorInheritable);
    createdProcesses.push_back(record);
    if (enter("CreateProcessW", record.applicationName, lastError)) return false;
    info.process = open({"process", record.applicationName, 0, 0, 0, 0, false, {}});
    info.thread = open({"thread", record.applicationName, 0, 0, 0, 0, false, {}});
    info.processId = browserProcessId;
    return true;
}

std::uint32_t FakeSystem::waitForSingleObject(Handle object, std::uint32_t timeout,
                                              std::uint32_t& lastError) {
    RecordedCall call = givenHandle("WaitForSingleObject", object);
    call.number = timeout;
    if (enter(std::move(call), lastError)) return win::kWaitFailed;
    return waitResult;
}

bool FakeSystem::getExitCodeProcess(Handle process, std::uint32_t& exitCode,
                                    std::uint32_t& lastError) {
    if (enter(givenHandle("GetExitCodeProcess", process), lastError)) return false;
    exitCode = browserExitCode;
    return true;
}

bool FakeSystem::getProcessTimes(Handle process, ProcessTimes& times, std::uint32_t& lastError) {
    if (enter(givenHandle("GetProcessTimes", process), lastError)) return false;
    times = {1, 2, 3, 4};
    return true;
}

void FakeSystem::sleep(std::uint32_t milliseconds) {
    std::uint32_t ignored;
    enter(givenNumber("Sleep", milliseconds), ignored);
}

// The clock stands still unless the test moves it, which keeps log headers predictable.
std::uint64_t FakeSystem::getSystemTimeAsFileTime() {
    std::uint32_t ignored;
    enter("GetSystemTimeAsFileTime", {}, ignored);
    return clock;
}

std::uint32_t FakeSystem::getTimeZoneInformation(TimeZoneInformation& info) {
    std::uint32_t ignored;
    if (enter("GetTimeZoneInformation", {}, ignored)) return win::kTimeZoneIdInvalid;
    info = timeZone;
    return timeZoneId;
}

}  // namespace launcher::testing
