#include "e2e_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace e2e {

namespace {

// Set by CMake from the Windows build tree and this build tree.
constexpr const char* kLauncherExe = E2E_LAUNCHER_EXE;
constexpr const char* kStandInBrowserExe = E2E_STAND_IN_BROWSER_EXE;
constexpr const char* kRunWithEnvExe = E2E_RUN_WITH_ENV_EXE;
// Goes to execve, which does not search PATH, so this has to be a path to the binary and not a
// bare command name.
constexpr const char* kWine = E2E_WINE;
constexpr const char* kWinePrefix = E2E_WINEPREFIX;
constexpr const char* kWorkDir = E2E_WORK_DIR;

void requireFile(const fs::path& path, const char* what) {
    if (!fs::is_regular_file(path)) {
        throw std::runtime_error(std::string(what) + " " + path.string() +
                                 " is missing: build the windows preset first");
    }
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter because tolower is undefined for negative values other than EOF, and
        // bytes of UTF-8 text above 0x7F are negative where char is signed.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Reads exactly `digits` characters from `at`, most significant first: "1F" gives 1 * 16 + 15 =
// 31. Lower-case digits are refused, so the writer of the report has to use upper case.
unsigned hexValue(const std::string& text, std::size_t at, std::size_t digits) {
    if (at + digits > text.size()) {
        throw std::runtime_error("report: cut escape in " + text);
    }
    unsigned value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        char c = text[i];
        value *= 16;
        if (c >= '0' && c <= '9') {
            value += c - '0';
        } else if (c >= 'A' && c <= 'F') {
            value += c - 'A' + 10;
        } else {
            throw std::runtime_error("report: bad escape in " + text);
        }
    }
    return value;
}

// Undoes the stand-in's escaping (described in stand_in_browser.cpp).
std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash; a lone backslash at the end has nothing to
        // select and is an error.
        if (++i == text.size()) {
            throw std::runtime_error("report: escape at the end of " + text);
        }
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'x':
                out += static_cast<char>(hexValue(text, i + 1, 2));
                i += 2;
                break;
            case 'u': {
                unsigned unit = hexValue(text, i + 1, 4);
                out += static_cast<char>(0xE0 | (unit >> 12));
                out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (unit & 0x3F));
                i += 4;
                break;
            }
            default:
                throw std::runtime_error("report: bad escape in " + text);
        }
    }
    return out;
}

std::uint32_t parseNumber(const std::string& text) {
    std::size_t used = 0;
    // Base 0 lets the prefix choose: "0x1F" is 31, "31" is 31, and a leading zero means octal, so
    // "010" is 8. Text that does not start with a number makes stoul itself throw.
    unsigned long value = std::stoul(text, &used, 0);
    // stoul stops quietly at the first character it cannot use, so `used` is what exposes trailing
    // text such as "12abc".
    if (used != text.size() || value > 0xFFFFFFFFul) {
        throw std::runtime_error("report: bad number " + text);
    }
    return static_cast<std::uint32_t>(value);
}

void setHandleField(StdHandleReport& report, const std::string& field, const std::string& value) {
    if (field == "handle") {
        report.handle = value;
    } else if (field == "type") {
        report.fileType = parseNumber(value);
    } else if (field == "console") {
        report.console = value == "1";
    } else if (field == "name") {
        report.name = value;
    } else if (field == "null") {
        report.nullDevice = value == "1";
    } else {
        throw std::runtime_error("report: unknown field " + field);
    }
}

// Replaces the first entry of that name or appends a new one. The '=' belongs to the compared
// prefix, so setting PATH leaves PATHEXT=... alone. Names are compared with regard to case, as
// Linux does.
void setEnvironment(std::vector<std::string>& environment, const std::string& name,
                    const std::string& value) {
    std::string prefix = name + "=";
    for (std::string& entry : environment) {
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            entry = prefix + value;
            return;
        }
    }
    environment.push_back(prefix + value);
}

// Needs a running test, since current_test_info() is null outside one. Replacing '/' keeps a
// parameterized name to a single folder level: "All/Suite.Case/0" becomes "All_Suite.Case_0".
std::string sanitizedTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') {
            c = '_';
        }
    }
    return name;
}

}  // namespace

std::string toWindowsPath(const fs::path& linuxPath) {
    std::string path = fs::absolute(linuxPath).lexically_normal().string();
    // lexically_normal keeps a trailing slash, which is dropped here so that callers can append
    // "\\name". The size check spares the root: "/" becomes "Z:\".
    if (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return "Z:" + path;
}

fs::path toLinuxPath(const std::string& windowsPath) {
    if (windowsPath.size() < 3 || (windowsPath[0] != 'Z' && windowsPath[0] != 'z') ||
        windowsPath[1] != ':' || windowsPath[2] != '\\') {
        throw std::runtime_error("not a Z: path: " + windowsPath);
    }
    // Cuts off just the drive and colon; the backslash that stays becomes the leading '/', so
    // "Z:\tmp\a" gives "/tmp/a".
    std::string path = windowsPath.substr(2);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

std::vector<std::string> BrowserReport::entriesNamed(const std::string& name) const {
    std::vector<std::string> found;
    for (const std::string& entry : environment) {
        // The search starts at index 1 because Windows keeps per-drive directories in entries that
        // begin with '='. For "=C:=C:\dir" the name is "=C:", not an empty string.
        std::size_t equals = entry.find('=', 1);
        if (equals != std::string::npos && equalsNoCase(entry.substr(0, equals), name)) {
            found.push_back(entry);
        }
    }
    return found;
}

// Takes one key=value pair per line, in whatever order they come; repeated "arg" and "env" lines
// keep their order. An unknown key, a line without '=' or a bad escape throws, so the writer and
// this parser have to be changed together.
BrowserReport parseBrowserReport(const std::string& text) {
    BrowserReport report;
    bool ended = false;
    std::size_t argc = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            throw std::runtime_error("report: line without '=': " + line);
        }
        std::string key = line.substr(0, equals);
        // The line is split at its first '=' before unescaping, so a value may itself hold '=' or
        // an escaped line break: "env=A=b" yields the entry "A=b".
        std::string value = unescape(line.substr(equals + 1));
        std::size_t dot = key.find('.');
        if (key == "command_line") {
            report.commandLine = value;
        } else if (key == "argc") {
            argc = parseNumber(value);
        } else if (key == "arg") {
            report.args.push_back(value);
        } else if (key == "executable") {
            report.executable = value;
        } else if (key == "current_directory") {
            report.currentDirectory = value;
        } else if (key == "env") {
            report.environment.push_back(value);
        } else if (dot != std::string::npos) {
            std::string stream = key.substr(0, dot);
            StdHandleReport* target = stream == "stdin"    ? &report.stdInput
                                      : stream == "stdout" ? &report.stdOutput
                                      : stream == "stderr" ? &report.stdError
                                                           : nullptr;
            if (target == nullptr) {
                throw std::runtime_error("report: unknown key " + key);
            }
            setHandleField(*target, key.substr(dot + 1), value);
        } else if (key == "stdout_stderr_distinct") {
            report.stdOutputDistinctFromError = value == "1";
        } else if (key == "error_mode") {
            report.errorMode = parseNumber(value);
        } else if (key == "process_id") {
            report.processId = parseNumber(value);
        } else if (key == "parent_process_id") {
            report.parentProcessId = parseNumber(value);
        } else if (key == "exit_code") {
            report.exitCode = value;
        } else if (key == "end") {
            ended = true;
        } else {
            throw std::runtime_error("report: unknown key " + key);
        }
    }
    // Two checks against a cut report: the "end" line shows that the writer got to its end, and
    // the argument count shows that no "arg" line was lost. With no "argc" line, argc stays 0 and
    // a report that has arguments is refused.
    if (!ended || argc != report.args.size()) {
        throw std::runtime_error("report: incomplete:\n" + text);
    }
    return report;
}

std::regex logLinePattern(const std::string& errorText) {
    std::string quoted;
    for (char c : errorText) {
        // strchr also finds the terminating NUL of its own list, so without the second condition a
        // NUL in the text would be given a backslash. Quoting makes the text match literally:
        // "a.b" becomes "a\.b" and no longer matches "axb".
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr && c != '\0') {
            quoted += '\\';
        }
        quoted += c;
    }
    return std::regex("[0-9]{4,}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} " + quoted + "\n");
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream content;
    // Inserting an empty buffer sets failbit on `content`, but str() still returns an empty
    // string, so an empty file reads as "" and is no error.
    content << in.rdbuf();
    return content.str();
}

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // The flush pushes buffered bytes out while an error can still be reported; the destructor
    // would swallow it. A failed open also ends up here, because the stream is already in a failed
    // state.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

RunResult runWine(const std::vector<std::string>& programAndArgs, const fs::path& currentDirectory,
                  const std::vector<std::pair<std::string, std::string>>& linuxEnvironment,
                  const fs::path& outputDir, bool closeStandardError) {
    StartedWine started =
        startWine(programAndArgs, currentDirectory, linuxEnvironment, outputDir,
                  closeStandardError ? StandardError::kClosed : StandardError::kFile);
    return finishWine(started);
}

StartedWine startWine(const std::vector<std::string>& programAndArgs,
                      const fs::path& currentDirectory,
                      const std::vector<std::pair<std::string, std::string>>& linuxEnvironment,
                      const fs::path& outputDir, StandardError standardError) {
    // The marker file has to exist before Wine runs in this prefix, so a run without the fixture
    // stops here with an explanation.
    if (!fs::is_regular_file(fs::path(kWinePrefix) / ".e2e-ready")) {
        throw std::runtime_error(std::string("Wine prefix ") + kWinePrefix +
                                 " is not ready: run the tests through ctest, whose "
                                 "e2e.wine_prefix fixture makes it");
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    setEnvironment(environment, "WINEPREFIX", kWinePrefix);
    setEnvironment(environment, "WINEDEBUG", "-all");
    // An empty load order disables both DLLs, which keeps Wine from offering to install its Mono
    // and Gecko packages during a run.
    setEnvironment(environment, "WINEDLLOVERRIDES", "mscoree,mshtml=");
    // The caller's variables come last, so a test can override the Wine settings above as well as
    // inherited values.
    for (const auto& [name, value] : linuxEnvironment) {
        setEnvironment(environment, name, value);
    }

    StartedWine started;
    started.stdoutPath = outputDir / "wine.stdout";
    started.stderrPath = outputDir / "wine.stderr";
    // argv and envp hold bare pointers into kWine, programAndArgs and `environment`. Those strings
    // must not be changed or destroyed before execve. The arrays are finished before the fork, so
    // the child has nothing left to allocate for them; the const_casts only satisfy execve's
    // signature.
    std::vector<char*> argv{const_cast<char*>(kWine)};
    for (const std::string& arg : programAndArgs) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    // Close-on-exec, so that a process started meanwhile does not hold the write end open.
    int pipeEnds[2] = {-1, -1};
    if (standardError == StandardError::kPipe && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    std::string terminalName;
    if (standardError == StandardError::kTerminal) {
        // O_NOCTTY keeps the test process from acquiring this terminal as its own controlling
        // terminal.
        pipeEnds[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (pipeEnds[0] < 0 || grantpt(pipeEnds[0]) != 0 || unlockpt(pipeEnds[0]) != 0 ||
            ptsname(pipeEnds[0]) == nullptr) {
            throw std::runtime_error(std::string("pseudo-terminal: ") + std::strerror(errno));
        }
        // ptsname returns a pointer to a static buffer, so the name is copied before another call
        // can overwrite it.
        terminalName = ptsname(pipeEnds[0]);
    }
    const char* outPath = started.stdoutPath.c_str();
    const char* errPath = started.stderrPath.c_str();
    pid_t child = fork();
    if (child < 0) {
        // close may change errno, so the reason for the failed fork is saved first.
        int forkErrno = errno;
        if (pipeEnds[0] >= 0) close(pipeEnds[0]);
        if (pipeEnds[1] >= 0) close(pipeEnds[1]);
        throw std::runtime_error(std::string("fork: ") + std::strerror(forkErrno));
    }
    if (child == 0 && standardError == StandardError::kTerminal) {
        // A new session, so that the terminal becomes the controlling one.
        int terminal = setsid() < 0 ? -1 : open(terminalName.c_str(), O_RDWR);
        // All three handles go to the terminal, so no output files are created in this branch.
        if (terminal < 0 || dup2(terminal, 0) < 0 || dup2(terminal, 1) < 0 ||
            dup2(terminal, 2) < 0 || chdir(currentDirectory.c_str()) != 0) {
            // _exit skips the exit handlers and the stdio buffers inherited from the test process,
            // which would otherwise run or be written twice. 126 for a failed set-up and 127 for a
            // failed exec follow shell custom and reach the test as RunResult::status.
            _exit(126);
        }
        execve(kWine, argv.data(), envp.data());
        _exit(127);
    }
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The error file is opened for kClosed too, so finishWine finds an empty file to read
        // although descriptor 2 is closed before the exec.
        int err = standardError == StandardError::kPipe
                      ? pipeEnds[1]
                      : open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // dup2 clears close-on-exec on the copy. The write end of the pipe therefore survives the
        // exec as descriptor 2, while the original descriptor is closed by it.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(currentDirectory.c_str()) != 0) {
            _exit(126);
        }
        if (standardError == StandardError::kClosed) {
            close(2);
        }
        execve(kWine, argv.data(), envp.data());
        _exit(127);
    }
    if (standardError == StandardError::kPipe) {
        // The parent has to give up its own copy of the write end; while it stayed open, the
        // reader would never see the end of the pipe.
        close(pipeEnds[1]);
        started.stderrPipe = pipeEnds[0];
    } else if (standardError == StandardError::kTerminal) {
        started.stderrPipe = pipeEnds[0];
        started.stdoutPath.clear();  // the terminal has it all
    }
    started.pid = child;
    return started;
}

namespace {

// False when `block` is false and the process is still running.
bool waitForExit(pid_t pid, bool block, int& waitStatus) {
    pid_t ended;
    // A signal can interrupt waitpid, in which case the call is repeated. With WNOHANG a result of
    // 0 means still running, and `waitStatus` is meaningful only when this returns true.
    while ((ended = waitpid(pid, &waitStatus, block ? 0 : WNOHANG)) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
        }
    }
    return ended != 0;
}

// Reads the pipe until its end, or, once the process has ended, until it is empty: a Wine
// process the program started may hold the write end open for longer.
std::string readPipeUntilExit(int fd, pid_t pid, int& waitStatus) {
    std::string bytes;
    char buffer[4096];
    bool exited = false;
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        // While the process runs, poll wakes at least every 50 ms so that its exit is noticed even
        // when the pipe is silent. After the exit the timeout is 0: what is already buffered is
        // still read, and the first empty poll ends the loop.
        int ready = poll(&entry, 1, exited ? 0 : 50);
        if (ready < 0 && errno != EINTR) {
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        if (ready > 0) {
            ssize_t count = read(fd, buffer, sizeof buffer);
            if (count > 0) {
                bytes.append(buffer, static_cast<std::size_t>(count));
                continue;
            }
            // A terminal reports its last closed user with EIO.
            if (count == 0 || errno == EIO) {
                break;
            }
            if (errno != EINTR) {
                throw std::runtime_error(std::string("read: ") + std::strerror(errno));
            }
            continue;
        }
        if (exited) {
            break;
        }
        exited = waitForExit(pid, false, waitStatus);
    }
    // The pipe can end before the process does, for instance when the program closes its standard
    // error early. The blocking wait then fetches the status, which the caller decodes.
    if (!exited) {
        waitForExit(pid, true, waitStatus);
    }
    return bytes;
}

}  // namespace

RunResult finishWine(StartedWine& started) {
    if (started.pid < 0) {
        throw std::runtime_error("finishWine: the process was not started or is finished");
    }
    int waitStatus = 0;
    RunResult result;
    if (started.stderrPipe >= 0) {
        try {
            // The pipe is drained while waiting, not afterwards: a program that filled the pipe
            // buffer would block in its write and never exit.
            result.stderrBytes = readPipeUntilExit(started.stderrPipe, started.pid, waitStatus);
        } catch (...) {
            close(started.stderrPipe);
            started.stderrPipe = -1;
            throw;
        }
        close(started.stderrPipe);
        started.stderrPipe = -1;
    } else {
        waitForExit(started.pid, true, waitStatus);
        result.stderrBytes = readFile(started.stderrPath);
    }
    // Marks the process as reaped, so a second call throws instead of waiting for an id the system
    // may have given to another process.
    started.pid = -1;
    // A normal exit keeps its code; death by signal 9 gives 128 + 9 = 137.
    result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    if (!started.stdoutPath.empty()) result.stdoutBytes = readFile(started.stdoutPath);
    return result;
}

void LauncherFolderTest::SetUp() {
    requireFile(kLauncherExe, "launcher");
    workDir_ = fs::path(kWorkDir) / sanitizedTestName();
    // A failed test leaves its folder behind, so the remains of an earlier run are removed before
    // the new one starts.
    fs::remove_all(workDir_);
    fs::create_directories(workDir_);
    useFolder("launcher");
}

void LauncherFolderTest::TearDown() {
    if (!HasFailure()) {
        std::error_code ignored;
        // The error_code overload does not throw, so trouble with cleaning up cannot turn a passed
        // test into a failed one.
        fs::remove_all(workDir_, ignored);
    }
}

void LauncherFolderTest::useFolder(const fs::path& relative) {
    // folder_ is set first because launcherPath() below is derived from it. `relative` must not be
    // absolute: operator/ would then drop workDir_, and the folder would lie outside what TearDown
    // removes.
    folder_ = workDir_ / relative;
    fs::create_directories(folder_);
    fs::copy_file(kLauncherExe, launcherPath(), fs::copy_options::overwrite_existing);
}

void LauncherFolderTest::installBrowser(const fs::path& relative) {
    requireFile(kStandInBrowserExe, "stand-in browser");
    fs::path target = folder_ / relative;
    fs::create_directories(target.parent_path());
    fs::copy_file(kStandInBrowserExe, target, fs::copy_options::overwrite_existing);
}

void LauncherFolderTest::makeUserData() { fs::create_directories(folder_ / "userdata"); }

void LauncherFolderTest::makeCompleteFolder() {
    installBrowser();
    makeUserData();
}

// Writes next to the browser and does not create the folder, so installBrowser has to come first;
// without the folder writeFile throws.
void LauncherFolderTest::setBrowserExitCode(std::uint32_t code, const fs::path& browserDir) {
    writeFile(folder_ / browserDir / "exit_code.txt", std::to_string(code) + "\n");
}

void LauncherFolderTest::setBrowserSleep(std::uint32_t milliseconds, const fs::path& browserDir) {
    writeFile(folder_ / browserDir / "sleep_ms.txt", std::to_string(milliseconds) + "\n");
}

StartedWine LauncherFolderTest::startLauncher(const RunOptions& options) {
    std::vector<std::string> command;
    if (options.throughWindowsParent || !options.windowsEnvironment.empty()) {
        requireFile(kRunWithEnvExe, "run_with_env");
        command.push_back(kRunWithEnvExe);
        // The changes are passed in the order given: {"A", "b"} becomes "--set A=b" and {"A",
        // nullopt} becomes "--unset A". The "--" after them separates these options from the
        // launcher's command line.
        for (const auto& [name, value] : options.windowsEnvironment) {
            command.push_back(value ? "--set" : "--unset");
            command.push_back(value ? name + "=" + *value : name);
        }
        command.push_back("--");
        // Inside Windows the program needs its Windows path.
        command.push_back(toWindowsPath(launcherPath()));
    } else {
        command.push_back(launcherPath().string());
    }
    command.insert(command.end(), options.args.begin(), options.args.end());

    // The counter goes up before use, so the folders are run-1, run-2 and so on, and overlapping
    // runs do not truncate each other's output files.
    fs::path outputDir = workDir_ / ("run-" + std::to_string(++runCount_));
    fs::create_directories(outputDir);
    fs::path cwd = options.currentDirectory.empty() ? folder_ : options.currentDirectory;
    // When several options are set, closed wins over pipe and pipe over terminal.
    StandardError standardError = options.closeStandardError  ? StandardError::kClosed
                                  : options.standardErrorPipe ? StandardError::kPipe
                                  : options.terminal          ? StandardError::kTerminal
                                                              : StandardError::kFile;
    return startWine(command, cwd, options.linuxEnvironment, outputDir, standardError);
}

RunResult LauncherFolderTest::runLauncher(const RunOptions& options) {
    StartedWine started = startLauncher(options);
    return finishWine(started);
}

bool LauncherFolderTest::hasBrowserReport(const fs::path& browserDir) const {
    return fs::exists(folder_ / browserDir / "received.txt");
}

BrowserReport LauncherFolderTest::browserReport(const fs::path& browserDir) const {
    fs::path path = folder_ / browserDir / "received.txt";
    if (!fs::exists(path)) {
        throw std::runtime_error("the stand-in browser left no report at " + path.string());
    }
    return parseBrowserReport(readFile(path));
}

bool LauncherFolderTest::hasDebugLog() const { return fs::exists(debugLogPath()); }

std::string LauncherFolderTest::debugLog() const { return readFile(debugLogPath()); }

std::vector<std::string> LauncherFolderTest::debugLogLines() const {
    std::vector<std::string> lines;
    std::string content = debugLog();
    std::size_t start = 0;
    // Stops at the end of the content, so a final LF adds no empty line: "a\nb\n" and "a\nb" both
    // give {"a", "b"}, while "a\n\n" gives {"a", ""}.
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string doubleBackslashes(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\\') out += '\\';
    }
    return out;
}

std::string startFailure(const std::string& chromeBin, const std::string& cause) {
    return "exec: \"" + doubleBackslashes(chromeBin) + "\": " + cause;
}

std::vector<std::string> LauncherFolderTest::expectedArgs() const {
    return {chromeBin(), kAppSwitch, "--user-data-dir=" + windowsFolder() + "\\userdata",
            "--start-maximized"};
}

void LauncherFolderTest::expectFailure(const RunResult& run, const std::string& text) const {
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(startsWith(run.stderrBytes, "panic: " + text + "\n\n")) << run.stderrBytes;
    // ASSERT leaves the function here, since debugLog() below would throw on a missing file and
    // hide this message.
    ASSERT_TRUE(hasDebugLog()) << "no " << debugLogPath();
    const std::string log = debugLog();
    // regex_match has to cover the whole file, so a second log line fails the check as surely as a
    // wrong text.
    EXPECT_TRUE(std::regex_match(log, logLinePattern(text))) << log;
}

}  // namespace e2e
