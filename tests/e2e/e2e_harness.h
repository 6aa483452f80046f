#pragma once
// Runs the cross-built launcher.exe under Wine in a fresh folder per test and reads back what
// the stand-in browser recorded. Helpers throw std::runtime_error when the set-up itself
// fails (a missing build product, an unreadable report), which GoogleTest reports as a
// failure of the test.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// Wine maps drive Z: onto the Linux root: /x/y is Z:\x\y.
std::string toWindowsPath(const fs::path& linuxPath);
// The reverse, for Z: paths only.
fs::path toLinuxPath(const std::string& windowsPath);

// One standard handle as the stand-in browser found it.
struct StdHandleReport {
    std::string handle;          // hex value, "0x..."
    std::uint32_t fileType = 0;  // GetFileType: 1 disk, 2 char, 3 pipe
    bool console = false;        // GetConsoleMode succeeded
    std::string name;            // object name, empty when unknown
    bool nullDevice = false;     // opened on NUL (see stand_in_browser.cpp for the test)
};

// received.txt of the stand-in browser. Texts are UTF-8; a lone UTF-16 surrogate the
// browser received comes back in its generalized UTF-8 form (ED A0 80 to ED BF BF).
struct BrowserReport {
    std::string commandLine;
    std::vector<std::string> args;
    std::string executable;
    std::string currentDirectory;
    std::vector<std::string> environment;  // raw entries, block order
    StdHandleReport stdInput;
    StdHandleReport stdOutput;
    StdHandleReport stdError;
    bool stdOutputDistinctFromError = false;
    std::uint32_t errorMode = 0;  // Wine does not pass the error mode on to a child
    std::uint32_t processId = 0;
    std::uint32_t parentProcessId = 0;
    std::string exitCode;  // what the stand-in exited with, or "invalid"

    // Entries whose name (text before the first '=', after a leading '=') equals `name`
    // without regard to ASCII case.
    std::vector<std::string> entriesNamed(const std::string& name) const;
};

BrowserReport parseBrowserReport(const std::string& text);

// A pattern for one whole debug.log line: local date and time, a blank, `errorText`, LF.
std::regex logLinePattern(const std::string& errorText);

struct RunOptions {
    std::vector<std::string> args;  // given to launcher.exe
    // Linux current directory of the run; the launcher's folder when empty.
    fs::path currentDirectory;
    // Added to (or replacing, same name) the environment wine is started with.
    std::vector<std::pair<std::string, std::string>> linuxEnvironment;
    // Set (value) or removed (nullopt) inside Windows by run_with_env.exe, in this order,
    // before it starts the launcher; the only way to choose PATHEXT or PATH.
    std::vector<std::pair<std::string, std::optional<std::string>>> windowsEnvironment;
    // Start the launcher from run_with_env.exe even without changes.
    bool throughWindowsParent = false;
    // Run with standard error closed (2>&-) instead of redirected to a file.
    bool closeStandardError = false;
    // Run with standard error a pipe that the harness reads to its end, instead of a file.
    bool standardErrorPipe = false;
    // Run on a pseudo-terminal, whose output stderrBytes receives.
    bool terminal = false;
};

struct RunResult {
    int status = -1;  // low 8 bits of the exit code, as a shell sees it; 128+n for signal n
    std::string stdoutBytes;
    std::string stderrBytes;
};

// Runs `wine program args...` with standard input from /dev/null and standard output and
// error into files under `outputDir` (never a terminal, which would give the program a
// console), in `currentDirectory`, and waits for it. With `closeStandardError` the program
// gets no standard error at all and stderrBytes stays empty.
RunResult runWine(const std::vector<std::string>& programAndArgs, const fs::path& currentDirectory,
                  const std::vector<std::pair<std::string, std::string>>& linuxEnvironment,
                  const fs::path& outputDir, bool closeStandardError = false);

// kTerminal puts all three standard handles on a pseudo-terminal, on which Wine gives even a
// windowless program a console.
enum class StandardError { kFile, kClosed, kPipe, kTerminal };

// A wine process started and not yet waited for.
struct StartedWine {
    pid_t pid = -1;
    fs::path stdoutPath;
    fs::path stderrPath;  // unused with a pipe
    int stderrPipe = -1;  // read end with StandardError::kPipe, the terminal with kTerminal
};

// runWine in two halves, for runs that overlap: startWine returns once the process is
// started; finishWine waits for it (reading a standard-error pipe meanwhile) and must be
// called exactly once for each started process.
StartedWine startWine(const std::vector<std::string>& programAndArgs,
                      const fs::path& currentDirectory,
                      const std::vector<std::pair<std::string, std::string>>& linuxEnvironment,
                      const fs::path& outputDir, StandardError standardError);
RunResult finishWine(StartedWine& started);

std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, const std::string& content);

// A fresh folder per test holding launcher.exe; removed after a passing test, kept after a
// failing one for a look.
// The application switch the launcher was built with.
inline const std::string kAppSwitch = "--app=http://" LAUNCHER_HOST;

inline bool startsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

std::string doubleBackslashes(const std::string& text);

// The text of a start that found nothing to run, for a path of printable characters.
std::string startFailure(const std::string& chromeBin, const std::string& cause);

class LauncherFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string chromeBin() const { return windowsFolder() + "\\chrome\\chrome.exe"; }
    // The four elements the browser must receive from a launcher in folder().
    std::vector<std::string> expectedArgs() const;
    // Status 2; the report on standard error and exactly one log line, both with `text`.
    void expectFailure(const RunResult& run, const std::string& text) const;

    // The test's own scratch folder.
    const fs::path& workDir() const { return workDir_; }
    // The folder launcher.exe stands in; workDir()/launcher unless moved with useFolder.
    const fs::path& folder() const { return folder_; }
    std::string windowsFolder() const { return toWindowsPath(folder_); }
    fs::path launcherPath() const { return folder_ / "launcher.exe"; }

    // Makes workDir()/relative (which may hold blanks or other characters) the launcher's
    // folder, with a copy of launcher.exe.
    void useFolder(const fs::path& relative);
    // The stand-in browser at folder()/relative.
    void installBrowser(const fs::path& relative = "chrome/chrome.exe");
    void makeUserData();
    // Both of the above: a folder the launcher starts from.
    void makeCompleteFolder();
    // Read by the stand-in in the folder it stands in (relative to folder()).
    void setBrowserExitCode(std::uint32_t code, const fs::path& browserDir = "chrome");
    void setBrowserSleep(std::uint32_t milliseconds, const fs::path& browserDir = "chrome");

    RunResult runLauncher(const RunOptions& options = {});
    // runLauncher in two halves, for launchers that run at the same time; each start gets
    // its own output files.
    StartedWine startLauncher(const RunOptions& options = {});
    RunResult finishLauncher(StartedWine& started) { return finishWine(started); }

    bool hasBrowserReport(const fs::path& browserDir = "chrome") const;
    BrowserReport browserReport(const fs::path& browserDir = "chrome") const;

    fs::path debugLogPath() const { return folder_ / "debug.log"; }
    bool hasDebugLog() const;
    std::string debugLog() const;
    // Lines without their LF; a last line without LF is kept as it is.
    std::vector<std::string> debugLogLines() const;

private:
    fs::path workDir_;
    fs::path folder_;
    int runCount_ = 0;
};

}  // namespace e2e
