// The road of one start, end to end: the real launcher.exe and the stand-in browser under
// Wine, each case in a fresh folder. Only what Wine does as Windows does is checked here: not
// the error mode a child inherits, a directory refused by CreateProcessW, a debug.log that
// cannot be opened for lack of rights, concurrent appends, or time-zone settings that Wine
// reports wrongly.

#include "e2e_harness.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::BrowserReport;
using e2e::kAppSwitch;
using e2e::LauncherFolderTest;
using e2e::RunOptions;
using e2e::RunResult;
using e2e::startFailure;
using e2e::startsWith;

class LaunchRoadTest : public LauncherFolderTest {
public:
    // For the set-up steps of the case tables.
    using LauncherFolderTest::chromeBin;
    using LauncherFolderTest::expectedArgs;
    using LauncherFolderTest::folder;
    using LauncherFolderTest::installBrowser;
    using LauncherFolderTest::makeCompleteFolder;
    using LauncherFolderTest::makeUserData;
    using LauncherFolderTest::setBrowserExitCode;

    // chrome\chrome.exe as a directory, the start then looking for candidates beside it.
    void makeChromeBinADirectory() {
        makeUserData();
        fs::create_directories(folder() / "chrome" / "chrome.exe");
    }
};

// --- The browser's start ---------------------------------------------------------------------

TEST_F(LaunchRoadTest, StartsTheBrowserWithItsFourElementsAndEndsWithIt) {
    makeCompleteFolder();
    ASSERT_EQ(windowsFolder().find_first_of(" \t"), std::string::npos)
        << "this case needs a folder without blanks";

    RunResult run = runLauncher();

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.stderrBytes, "");
    EXPECT_FALSE(hasDebugLog());
    BrowserReport report = browserReport();
    EXPECT_EQ(report.args, expectedArgs()) << "command line: " << report.commandLine;
    EXPECT_EQ(report.commandLine, chromeBin() + " " + kAppSwitch + " --user-data-dir=" +
                                      windowsFolder() + "\\userdata --start-maximized");
    EXPECT_EQ(report.executable, chromeBin());
}

TEST_F(LaunchRoadTest, GivesTheBrowserThreeSeparateNullDeviceHandles) {
    makeCompleteFolder();

    RunResult run = runLauncher();

    ASSERT_EQ(run.status, 0) << run.stderrBytes;
    BrowserReport report = browserReport();
    for (const e2e::StdHandleReport* handle :
         {&report.stdInput, &report.stdOutput, &report.stdError}) {
        EXPECT_TRUE(handle->nullDevice) << handle->handle << " " << handle->name;
        EXPECT_FALSE(handle->console) << handle->handle;
    }
    EXPECT_NE(report.stdInput.handle, report.stdOutput.handle);
    EXPECT_NE(report.stdInput.handle, report.stdError.handle);
    EXPECT_NE(report.stdOutput.handle, report.stdError.handle);
    EXPECT_TRUE(report.stdOutputDistinctFromError);
}

// As from a shortcut whose working directory is not the launcher's folder.
TEST_F(LaunchRoadTest, StartsTheBrowserInTheLaunchersCurrentDirectory) {
    makeCompleteFolder();
    fs::path elsewhere = workDir() / "elsewhere";
    fs::create_directories(elsewhere);
    RunOptions options;
    options.currentDirectory = elsewhere;

    RunResult run = runLauncher(options);

    ASSERT_EQ(run.status, 0) << run.stderrBytes;
    BrowserReport report = browserReport();
    EXPECT_EQ(report.currentDirectory, e2e::toWindowsPath(elsewhere));
    EXPECT_EQ(report.args, expectedArgs());
    EXPECT_FALSE(hasDebugLog());
}

TEST_F(LaunchRoadTest, IgnoresItsOwnArguments) {
    makeCompleteFolder();
    RunOptions options;
    options.args = {"--app=http://elsewhere.invalid", "two words", "--user-data-dir=C:\\other",
                    "--start-maximized", "\"quoted\""};

    RunResult run = runLauncher(options);

    EXPECT_EQ(run.status, 0) << run.stderrBytes;
    BrowserReport report = browserReport();
    EXPECT_EQ(report.args, expectedArgs()) << "command line: " << report.commandLine;
}

// Wine hands Linux variables that differ only in case to the launcher as separate entries, in
// an order of its own rather than the Linux one. That order is read from the stand-in started
// directly with the same variables; the browser gets one entry at the place of the first, with
// the text of the last.
TEST_F(LaunchRoadTest, MergesVariablesThatDifferOnlyInCase) {
    const std::vector<std::pair<std::string, std::string>> variables{
        {"Foo", "1"}, {"FOO", "2"}, {"foo", "3"}};
    // Added by Wine to a block that lacks them; not the launcher's doing.
    const auto ignored = [](const std::string& entry) {
        return startsWith(entry, "WINE") || startsWith(entry, "SystemDrive=") ||
               startsWith(entry, "SystemRoot=");
    };
    const auto kept = [&](const std::vector<std::string>& environment) {
        std::vector<std::string> out;
        for (const std::string& entry : environment) {
            if (!ignored(entry)) {
                out.push_back(entry);
            }
        }
        return out;
    };

    fs::path direct = workDir() / "direct";
    fs::create_directories(direct);
    fs::copy_file(E2E_STAND_IN_BROWSER_EXE, direct / "chrome.exe");
    RunResult directRun =
        e2e::runWine({(direct / "chrome.exe").string()}, folder(), variables, workDir());
    ASSERT_EQ(directRun.status, 0);
    std::vector<std::string> launcherSees =
        kept(e2e::parseBrowserReport(e2e::readFile(direct / "received.txt")).environment);
    std::vector<std::size_t> group;
    for (std::size_t i = 0; i < launcherSees.size(); ++i) {
        std::string name = launcherSees[i].substr(0, 4);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (name == "foo=") {
            group.push_back(i);
        }
    }
    ASSERT_EQ(group.size(), 3u) << "Wine no longer passes the three entries on separately";
    std::vector<std::string> expected = launcherSees;
    expected[group[0]] = launcherSees[group[2]];
    expected.erase(expected.begin() + group[2]);
    expected.erase(expected.begin() + group[1]);

    makeCompleteFolder();
    RunOptions options;
    options.linuxEnvironment = variables;
    RunResult run = runLauncher(options);

    ASSERT_EQ(run.status, 0) << run.stderrBytes;
    BrowserReport report = browserReport();
    EXPECT_EQ(kept(report.environment), expected);
    EXPECT_EQ(report.entriesNamed("foo"), std::vector<std::string>{launcherSees[group[2]]});
}

// --- The file that is run when chrome\chrome.exe is a directory --------------------------------

struct CandidateCase {
    const char* label;
    std::vector<std::string> files;        // suffixes of chrome\chrome.exe holding the stand-in
    std::vector<std::string> directories;  // suffixes of chrome\chrome.exe made directories
    // PATHEXT as run_with_env leaves it: set, removed (nullopt), or Wine's own when absent.
    std::optional<std::optional<std::string>> pathext;
    std::string chosen;  // suffix of the file that runs
};

void PrintTo(const CandidateCase& c, std::ostream* out) { *out << c.label; }

class CandidateTest : public LaunchRoadTest, public ::testing::WithParamInterface<CandidateCase> {};

TEST_P(CandidateTest, RunsTheFirstCandidateButNamesChromeExeFirst) {
    const CandidateCase& c = GetParam();
    makeChromeBinADirectory();
    for (const std::string& suffix : c.files) {
        installBrowser("chrome/chrome.exe" + suffix);
    }
    for (const std::string& suffix : c.directories) {
        fs::create_directories(folder() / "chrome" / ("chrome.exe" + suffix));
    }
    RunOptions options;
    if (c.pathext) {
        options.windowsEnvironment.emplace_back("PATHEXT", *c.pathext);
    }

    RunResult run = runLauncher(options);

    ASSERT_EQ(run.status, 0) << run.stderrBytes;
    BrowserReport report = browserReport();
    EXPECT_EQ(report.executable, chromeBin() + c.chosen);
    EXPECT_EQ(report.args, expectedArgs());
    EXPECT_TRUE(startsWith(report.commandLine, chromeBin() + " ")) << report.commandLine;
}

INSTANTIATE_TEST_SUITE_P(
    LaunchRoad, CandidateTest,
    ::testing::Values(
        // Wine's PATHEXT begins .com;.exe, like the list used without one.
        CandidateCase{"WinesPathext", {".com", ".exe"}, {}, std::nullopt, ".com"},
        CandidateCase{"PathextUnset", {".com", ".exe"}, {}, std::optional<std::string>{}, ".com"},
        CandidateCase{"PathextEmpty", {".com", ".exe"}, {}, std::optional<std::string>{""}, ".com"},
        CandidateCase{"PathextExeFirst",
                      {".com", ".exe"},
                      {},
                      std::optional<std::string>{".EXE;.COM"},
                      ".exe"},
        CandidateCase{"PathextWithoutDotsOrWithEmptyEntries",
                      {".com", ".exe"},
                      {},
                      std::optional<std::string>{";exe;;COM;"},
                      ".exe"},
        CandidateCase{"CandidateDirectoryPassedOver", {".exe"}, {".com"}, std::nullopt, ".exe"}),
    [](const ::testing::TestParamInfo<CandidateCase>& info) { return info.param.label; });

// --- Failing runs ------------------------------------------------------------------------------

struct FailureCase {
    const char* label;
    std::function<void(LaunchRoadTest&)> setUp;
    std::function<std::string(const LaunchRoadTest&)> text;
    bool browserRuns;
    std::vector<std::pair<std::string, std::optional<std::string>>> windowsEnvironment = {};
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.label; }

class FailingRunTest : public LaunchRoadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingRunTest, LogsTheErrorReportsItAndEndsWithStatus2) {
    const FailureCase& c = GetParam();
    c.setUp(*this);
    RunOptions options;
    options.windowsEnvironment = c.windowsEnvironment;

    RunResult run = runLauncher(options);

    expectFailure(run, c.text(*this));
    EXPECT_EQ(hasBrowserReport(), c.browserRuns);
}

const auto fixedText = [](std::string text) {
    return [text](const LaunchRoadTest&) { return text; };
};

const auto exitingWith = [](std::uint32_t code) {
    return [code](LaunchRoadTest& t) {
        t.makeCompleteFolder();
        t.setBrowserExitCode(code);
    };
};

INSTANTIATE_TEST_SUITE_P(
    LaunchRoad, FailingRunTest,
    ::testing::Values(
        FailureCase{"NoChromeExe",
                    [](LaunchRoadTest& t) {
                        t.makeUserData();
                        fs::create_directories(t.folder() / "chrome");
                    },
                    fixedText("Can not found the chrome browser"), false},
        FailureCase{"NoChromeFolder", [](LaunchRoadTest& t) { t.makeUserData(); },
                    fixedText("Can not found the chrome browser"), false},
        // The profile directory is not looked at before the browser is found.
        FailureCase{"NeitherBrowserNorUserData", [](LaunchRoadTest&) {},
                    fixedText("Can not found the chrome browser"), false},
        FailureCase{"NoUserData", [](LaunchRoadTest& t) { t.installBrowser(); },
                    fixedText("Can not found the userdata dir"), false},
        FailureCase{"UserDataIsAFile",
                    [](LaunchRoadTest& t) {
                        t.installBrowser();
                        e2e::writeFile(t.folder() / "userdata", "");
                    },
                    fixedText("The userdata is not a dir"), false},
        FailureCase{"BrowserExits1", exitingWith(1), fixedText("exit status 1"), true},
        // The code GetExitCodeProcess also gives for a running process.
        FailureCase{"BrowserExits259", exitingWith(259), fixedText("exit status 259"), true},
        FailureCase{"BrowserCrashCode", exitingWith(0xC0000005),
                    fixedText("exit status 3221225477"), true},
        FailureCase{"BrowserExitsAllOnes", exitingWith(0xFFFFFFFF),
                    fixedText("exit status 4294967295"), true},
        FailureCase{"NoCandidateBesideTheDirectory",
                    [](LaunchRoadTest& t) { t.makeChromeBinADirectory(); },
                    [](const LaunchRoadTest& t) {
                        return startFailure(t.chromeBin(), "file does not exist");
                    },
                    false},
        // No extension to try: the directory itself is refused, candidates or not.
        FailureCase{"NoExtensionsToTry",
                    [](LaunchRoadTest& t) {
                        t.makeChromeBinADirectory();
                        t.installBrowser("chrome/chrome.exe.com");
                    },
                    [](const LaunchRoadTest& t) {
                        return startFailure(t.chromeBin(), "permission denied");
                    },
                    false,
                    {{"PATHEXT", ";"}}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

// --- Folder names: blanks, characters shells and command lines treat specially, beyond ASCII --

// Windows cannot hold < > : " / \ | ? * in a name and trims a trailing blank or dot, so none
// of those is here; a leading blank it keeps.

struct FolderCase {
    const char* label;
    std::string name;  // UTF-8
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.label; }

class FolderNameTest : public LaunchRoadTest, public ::testing::WithParamInterface<FolderCase> {
protected:
    void SetUp() override {
        LaunchRoadTest::SetUp();
        useFolder(GetParam().name);
    }
};

TEST_P(FolderNameTest, TheBrowserGetsThePathExactly) {
    makeCompleteFolder();
    const bool blank = GetParam().name.find(' ') != std::string::npos;
    const std::string quote = blank ? "\"" : "";

    RunResult run = runLauncher();

    ASSERT_EQ(run.status, 0) << run.stderrBytes;
    EXPECT_FALSE(hasDebugLog());
    BrowserReport report = browserReport();
    EXPECT_EQ(report.args, expectedArgs()) << "command line: " << report.commandLine;
    EXPECT_EQ(report.commandLine, quote + chromeBin() + quote + " " + kAppSwitch + " " + quote +
                                      "--user-data-dir=" + windowsFolder() + "\\userdata" + quote +
                                      " --start-maximized");
    EXPECT_EQ(report.executable, chromeBin());
}

TEST_P(FolderNameTest, AFailureNamingThePathLogsItsUtf8Text) {
    makeChromeBinADirectory();

    RunResult run = runLauncher();

    expectFailure(run, startFailure(chromeBin(), "file does not exist"));
}

INSTANTIATE_TEST_SUITE_P(
    LaunchRoad, FolderNameTest,
    ::testing::Values(FolderCase{"Blanks", "My  Apps"}, FolderCase{"Percent", "100%"},
                      // Expanded, it would name another folder.
                      FolderCase{"PercentVariable", "%TEMP%"},
                      FolderCase{"AccentedLetter", "Caf\xC3\xA9"},
                      FolderCase{"BeyondUffff", "\xF0\x9F\x98\x80"},
                      FolderCase{"AllTogether", "My 100% Caf\xC3\xA9 \xF0\x9F\x98\x80"},
                      FolderCase{"Semicolon", "a;b"}, FolderCase{"Ampersand", "R&D"},
                      FolderCase{"Caret", "a^b"}, FolderCase{"Equals", "a=b"},
                      FolderCase{"Comma", "a,b"}, FolderCase{"Exclamation", "Hey!"},
                      FolderCase{"Apostrophe", "it's"}, FolderCase{"Parentheses", "(x)"},
                      FolderCase{"Brackets", "[x]"}, FolderCase{"Hash", "#1"},
                      // Looks like a short name; it is the folder's real one.
                      FolderCase{"TildeOne", "APPS~1"}, FolderCase{"LeadingBlank", " lead"},
                      FolderCase{"Cjk", "\xE3\x82\xA2\xE3\x83\x97\xE3\x83\xAA"},
                      FolderCase{"MusicalSymbol", "\xF0\x9D\x84\x9E"},
                      FolderCase{"Shell", "a;b&c^d=e,f!g'h(x)[x]#~1 \xF0\x9D\x84\x9E"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.label; });

// --- The error log and standard error ----------------------------------------------------------

TEST_F(LaunchRoadTest, AppendsOneLinePerFailingRunOlderFirst) {
    ASSERT_EQ(runLauncher().status, 2);
    installBrowser();
    ASSERT_EQ(runLauncher().status, 2);

    std::string log = debugLog();
    std::vector<std::string> lines = debugLogLines();
    ASSERT_EQ(lines.size(), 2u) << log;
    EXPECT_EQ(log.back(), '\n');
    EXPECT_TRUE(
        std::regex_match(lines[0] + "\n", e2e::logLinePattern("Can not found the chrome browser")))
        << log;
    EXPECT_TRUE(
        std::regex_match(lines[1] + "\n", e2e::logLinePattern("Can not found the userdata dir")))
        << log;
    EXPECT_LE(lines[0].substr(0, 19), lines[1].substr(0, 19));
}

TEST_F(LaunchRoadTest, ContinuesALastLineThatHasNoLineFeed) {
    const std::string earlier = "2017/10/05 14:03:09 exit status 1\nsomeone's unfinished line";
    e2e::writeFile(debugLogPath(), earlier);

    RunResult run = runLauncher();

    EXPECT_EQ(run.status, 2);
    std::string log = debugLog();
    ASSERT_TRUE(startsWith(log, earlier)) << log;
    EXPECT_TRUE(std::regex_match(log.substr(earlier.size()),
                                 e2e::logLinePattern("Can not found the chrome browser")))
        << log;
}

TEST_F(LaunchRoadTest, WritesNothingWhenTheLogIsADirectory) {
    fs::create_directory(debugLogPath());

    RunResult run = runLauncher();

    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(startsWith(run.stderrBytes, "panic: Can not found the chrome browser\n\n"))
        << run.stderrBytes;
    EXPECT_TRUE(fs::is_directory(debugLogPath()));
    EXPECT_TRUE(fs::is_empty(debugLogPath()));
}

// The header the host's zone database gives for the moment `t` in `zone`: the database Wine
// builds its time-zone setting from.
std::string localHeader(std::time_t t, const std::string& zone) {
    const char* saved = std::getenv("TZ");
    const std::optional<std::string> previous =
        saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
    setenv("TZ", zone.c_str(), 1);
    tzset();
    std::tm parts{};
    localtime_r(&t, &parts);
    if (previous) {
        setenv("TZ", previous->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    char header[32];
    std::strftime(header, sizeof header, "%Y/%m/%d %H:%M:%S ", &parts);
    return header;
}

// Wine takes the time-zone setting from TZ. A half-hour zone without daylight saving makes a
// header in UTC, or one off by the half hour, stand out; Berlin's and Sydney's daylight times
// together cover the whole year, so whenever the test runs, one of them puts the daylight
// rules through the launcher. Each is a zone whose rules Wine reports as they are.
TEST_F(LaunchRoadTest, DatesTheLineInLocalTime) {
    for (const std::string zone : {"Asia/Kolkata", "Europe/Berlin", "Australia/Sydney"}) {
        SCOPED_TRACE(zone);
        fs::remove(debugLogPath());
        RunOptions options;
        options.linuxEnvironment = {{"TZ", zone}};

        std::time_t before = std::time(nullptr);
        RunResult run = runLauncher(options);
        std::time_t after = std::time(nullptr);

        ASSERT_EQ(run.status, 2);
        std::string log = debugLog();
        ASSERT_TRUE(std::regex_match(log, e2e::logLinePattern("Can not found the chrome browser")))
            << log;
        std::vector<std::string> possible;
        for (std::time_t t = before; t <= after; ++t) {
            possible.push_back(localHeader(t, zone));
        }
        EXPECT_NE(std::find(possible.begin(), possible.end(), log.substr(0, 20)), possible.end())
            << log << "expected one of " << ::testing::PrintToString(possible);
    }
}

// Standard error as a file receiving the report is every failing case above.
TEST_F(LaunchRoadTest, WithStandardErrorClosedStillLogsAndEndsWithStatus2) {
    RunOptions options;
    options.closeStandardError = true;

    RunResult run = runLauncher(options);

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.stderrBytes, "");  // the report did not reach the file the harness keeps
    ASSERT_TRUE(hasDebugLog());
    std::string log = debugLog();
    EXPECT_TRUE(std::regex_match(log, e2e::logLinePattern("Can not found the chrome browser")))
        << log;
}

}  // namespace
