// The real launcher.exe under Wine with input beyond the plain road: many launchers at once,
// folder paths around the lengths where the system changes its handling, and standard error
// as a pipe.

#include "e2e_harness.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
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

const std::string kNoBrowser = "Can not found the chrome browser";

// UTF-16 units of a UTF-8 text: what Windows counts a path's length in.
std::size_t utf16Length(const std::string& utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) {
            units += c >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

class OddInputTest : public LauncherFolderTest {
protected:
    std::string logPath() const { return windowsFolder() + "\\debug.log"; }

    // The system's text for ERROR_FILE_NOT_FOUND (2), taken from the system itself since
    // Wine's texts are not Windows': cmd's "type" of a missing file shows it as its first line.
    std::string fileNotFoundText() {
        fs::path scratch = workDir() / "cmd";
        fs::create_directories(scratch);
        RunResult run =
            e2e::runWine({"cmd.exe", "/c", "type", e2e::toWindowsPath(scratch / "missing")},
                         scratch, {}, scratch);
        std::string text = run.stderrBytes.substr(0, run.stderrBytes.find_first_of("\r\n"));
        if (text.empty()) {
            throw std::runtime_error(
                "cmd showed no message for a missing file: " + run.stdoutBytes + run.stderrBytes);
        }
        return text;
    }
};

// --- Many launchers at once ------------------------------------------------------------------

// Wine loses a whole concurrent append now and then, with every call reporting success, so a
// missing line is counted and shown rather than failed; on Windows the append-only handle
// lands every line. A torn, merged or doubled line is a fault either way.
TEST_F(OddInputTest, TwentyFourLaunchersAtOnceEachEndWithTheirReportAndLogOnlyWholeLines) {
    constexpr std::size_t kLaunchers = 24;
    std::vector<e2e::StartedWine> started;
    for (std::size_t i = 0; i < kLaunchers; ++i) {
        started.push_back(startLauncher());
    }
    std::vector<RunResult> runs;
    for (e2e::StartedWine& one : started) {
        runs.push_back(finishLauncher(one));
    }

    for (std::size_t i = 0; i < kLaunchers; ++i) {
        EXPECT_EQ(runs[i].status, 2) << "launcher " << i;
        EXPECT_TRUE(startsWith(runs[i].stderrBytes, "panic: " + kNoBrowser + "\n\n"))
            << "launcher " << i << ": " << runs[i].stderrBytes;
    }
    const std::string log = hasDebugLog() ? debugLog() : "";
    const std::vector<std::string> lines =
        hasDebugLog() ? debugLogLines() : std::vector<std::string>{};
    RecordProperty("log_lines_arrived", static_cast<int>(lines.size()));
    std::cout << "[ load     ] " << lines.size() << " of " << kLaunchers << " log lines arrived"
              << std::endl;
    EXPECT_GE(lines.size(), 1u) << "no line arrived";
    EXPECT_LE(lines.size(), kLaunchers) << log;
    EXPECT_TRUE(log.empty() || log.back() == '\n') << "the last line is cut:\n" << log;
    const std::regex line = e2e::logLinePattern(kNoBrowser);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i] + "\n", line))
            << "damaged line " << i << ": " << lines[i];
    }
}

// --- Long folder paths -------------------------------------------------------------------------
// Wine's file calls accept long plain paths as well as the long form, so these cases cannot
// tell whether the launcher rewrote a path: they check that the browser is found and started,
// or the line logged, on either side of the 248-byte line, and where Wine's own limit on the
// application name lies.

enum class Measured { kChromeBin, kLogPath };

enum class LongPathOutcome {
    kStarts,        // status 0, the browser got its four elements
    kStartRefused,  // CreateProcessW under Wine refuses the application name
    kNoUserData,    // the browser found, the profile missing, the line logged in the folder
};

struct LongPathCase {
    const char* label;
    Measured measured;
    std::size_t length;  // UTF-16 units of the measured path
    std::string fill;    // one character of one UTF-16 unit, the nested names are made of
    LongPathOutcome outcome;
};

void PrintTo(const LongPathCase& c, std::ostream* out) { *out << c.label; }

// `units` UTF-16 units of nested names of `fill`, at most 50 characters each (a Linux name
// holds at most 255 bytes).
std::string nestedFolder(std::size_t units, const std::string& fill) {
    constexpr std::size_t kNameLength = 50;
    std::string out;
    while (units > 0) {
        std::size_t take = std::min(units, kNameLength);
        if (units - take == 1) {
            --take;  // leave room for a separator and a name of one character
        }
        for (std::size_t i = 0; i < take; ++i) {
            out += fill;
        }
        units -= take;
        if (units > 0) {
            out += '/';
            --units;
        }
    }
    return out;
}

class LongFolderTest : public OddInputTest, public ::testing::WithParamInterface<LongPathCase> {
protected:
    void SetUp() override {
        OddInputTest::SetUp();
        const LongPathCase& c = GetParam();
        const std::size_t suffix = utf16Length(
            c.measured == Measured::kChromeBin ? "\\chrome\\chrome.exe" : "\\debug.log");
        const std::size_t base = utf16Length(e2e::toWindowsPath(workDir())) + 1;
        ASSERT_GT(c.length, base + suffix) << "the scratch folder is too deep for this case";
        useFolder(nestedFolder(c.length - base - suffix, c.fill));
    }

    std::string measuredPath() const {
        return GetParam().measured == Measured::kChromeBin ? chromeBin() : logPath();
    }
};

TEST_P(LongFolderTest, TheBrowserIsFoundAndTheRunEndsAsWineAllows) {
    const LongPathCase& c = GetParam();
    ASSERT_EQ(utf16Length(measuredPath()), c.length) << measuredPath();
    RecordProperty("measured_path_characters", static_cast<int>(c.length));
    RecordProperty("measured_path_bytes", static_cast<int>(measuredPath().size()));
    RecordProperty("chrome_bin_characters", static_cast<int>(utf16Length(chromeBin())));
    if (c.outcome == LongPathOutcome::kNoUserData) {
        installBrowser();
    } else {
        makeCompleteFolder();
    }

    RunResult run = runLauncher();

    EXPECT_FALSE(startsWith(run.stderrBytes, "panic: " + kNoBrowser + "\n")) << run.stderrBytes;
    switch (c.outcome) {
        case LongPathOutcome::kStarts: {
            ASSERT_EQ(run.status, 0) << run.stderrBytes;
            EXPECT_FALSE(hasDebugLog());
            BrowserReport report = browserReport();
            EXPECT_EQ(report.args, expectedArgs());
            EXPECT_EQ(report.executable, chromeBin());
            break;
        }
        case LongPathOutcome::kStartRefused:
            // Wine's CreateProcessW fails with code 2 for an application name of 260 characters or
            // more, plain or in the long form; the launcher hands chromeBin on as it is and
            // reports the refusal like any other.
            expectFailure(run, "fork/exec " + chromeBin() + ": " + fileNotFoundText());
            EXPECT_FALSE(hasBrowserReport());
            break;
        case LongPathOutcome::kNoUserData:
            expectFailure(run, "Can not found the userdata dir");
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    OddInput, LongFolderTest,
    ::testing::Values(
        // Either side of the length from which the launcher hands paths over in the long form.
        LongPathCase{"ChromeBin247", Measured::kChromeBin, 247, "d", LongPathOutcome::kStarts},
        LongPathCase{"ChromeBin248", Measured::kChromeBin, 248, "d", LongPathOutcome::kStarts},
        // Wine's limit on the application name, measured: 259 characters start, 260 do not.
        LongPathCase{"ChromeBin259", Measured::kChromeBin, 259, "d", LongPathOutcome::kStarts},
        LongPathCase{"ChromeBin260", Measured::kChromeBin, 260, "d",
                     LongPathOutcome::kStartRefused},
        // About 480 bytes but 259 characters: Wine's limit counts characters, not bytes.
        LongPathCase{"ChromeBin259CharactersBeyondAscii", Measured::kChromeBin, 259, "\xC3\xA9",
                     LongPathOutcome::kStarts},
        LongPathCase{"LogPath247", Measured::kLogPath, 247, "d", LongPathOutcome::kNoUserData},
        LongPathCase{"LogPath248", Measured::kLogPath, 248, "d", LongPathOutcome::kNoUserData}),
    [](const ::testing::TestParamInfo<LongPathCase>& info) { return info.param.label; });

// --- Standard error as a pipe ------------------------------------------------------------------

// The call dump's addresses may differ from run to run.
std::string withoutAddresses(const std::string& report) {
    static const std::regex address("0x[0-9A-Fa-f]+");
    return std::regex_replace(report, address, "0x?");
}

struct PipeCase {
    const char* label;
    std::string folderName;
    bool chromeBinADirectory;  // else no browser at all
};

void PrintTo(const PipeCase& c, std::ostream* out) { *out << c.label; }

class StandardErrorPipeTest : public OddInputTest,
                              public ::testing::WithParamInterface<PipeCase> {};

// A pipe is no console, so a text beyond ASCII must arrive as its UTF-8 bytes, exactly as a
// file gets them.
TEST_P(StandardErrorPipeTest, ThePipeReceivesTheReportsBytes) {
    const PipeCase& c = GetParam();
    useFolder(c.folderName);
    if (c.chromeBinADirectory) {
        makeUserData();
        fs::create_directories(folder() / "chrome" / "chrome.exe");
    }
    const std::string text =
        c.chromeBinADirectory ? startFailure(chromeBin(), "file does not exist") : kNoBrowser;
    RunOptions throughPipe;
    throughPipe.standardErrorPipe = true;

    RunResult piped = runLauncher(throughPipe);
    RunResult filed = runLauncher();

    EXPECT_EQ(piped.status, 2);
    ASSERT_TRUE(startsWith(piped.stderrBytes, "panic: " + text + "\n\n")) << piped.stderrBytes;
    EXPECT_GT(piped.stderrBytes.size(), text.size() + 9) << "no call dump";
    EXPECT_EQ(withoutAddresses(piped.stderrBytes), withoutAddresses(filed.stderrBytes));
    EXPECT_EQ(debugLogLines().size(), 2u) << debugLog();
}

INSTANTIATE_TEST_SUITE_P(
    OddInput, StandardErrorPipeTest,
    ::testing::Values(PipeCase{"AsciiText", "launcher", false},
                      PipeCase{"TextBeyondAscii", "Caf\xC3\xA9 \xF0\x9F\x98\x80", true}),
    [](const ::testing::TestParamInfo<PipeCase>& info) { return info.param.label; });

}  // namespace
