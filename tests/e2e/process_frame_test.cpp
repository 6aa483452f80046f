// The frame of the process under Wine: how the launcher ends on a console interrupt and on
// the runtime's own failures, and the call dump of its fatal report.

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"

namespace {

using e2e::LauncherFolderTest;
using e2e::RunOptions;
using e2e::RunResult;
using e2e::fs::path;

class ProcessFrameTest : public LauncherFolderTest {};

// On a terminal Wine gives the launcher a console, so an interrupt can reach it; the browser
// goes on running, as the launcher never ends it.
TEST_F(ProcessFrameTest, ConsoleInterruptEndsWithStatus2WithoutReportOrLogLine) {
    makeCompleteFolder();
    setBrowserSleep(3000);
    RunOptions options;
    options.terminal = true;

    e2e::StartedWine started = startLauncher(options);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!hasBrowserReport() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool browserStarted = hasBrowserReport();
    kill(started.pid, SIGINT);
    RunResult run = finishLauncher(started);

    ASSERT_TRUE(browserStarted);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.stderrBytes.find("panic"), std::string::npos) << run.stderrBytes;
    EXPECT_FALSE(hasDebugLog());
    // Let the browser end before the folder goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
}

std::uint32_t sizeOfImage(const char* exe) {
    std::ifstream in(exe, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    const auto le32 = [&](std::size_t at) {
        if (at + 4 > bytes.size()) throw std::runtime_error("short PE file");
        return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
               std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
    };
    return le32(le32(0x3C) + 24 + 56);  // PE32+ optional header, SizeOfImage
}

// Offsets from the image base are labelled only for the launcher's own frames; the system
// libraries' frames that Wine puts beneath them stay plain.
TEST_F(ProcessFrameTest, CallDumpLabelsOnlyFramesInsideTheImage) {
    RunResult run = runLauncher();
    ASSERT_EQ(run.status, 2);

    const std::uint32_t imageSize = sizeOfImage(launcherPath().c_str());
    const std::regex frame(R"(  0x([0-9a-f]{16})( \(image\+0x([0-9a-f]{16})\))?)");
    int labelled = 0, plain = 0;
    std::istringstream lines(run.stderrBytes.substr(run.stderrBytes.find("calls in progress")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, frame)) << line;
        if (m[2].matched) {
            ++labelled;
            EXPECT_LT(std::stoull(m[3].str(), nullptr, 16), imageSize) << line;
        } else {
            ++plain;
        }
    }
    EXPECT_GT(labelled, 0) << run.stderrBytes;
    EXPECT_GT(plain, 0) << run.stderrBytes;
}

// The runtime's failures end the process with status 2 and a short report, never with a
// dialog; a probe carrying the launcher's runtime guards provokes each.
TEST_F(ProcessFrameTest, RuntimeFailuresEndWithStatus2) {
    const struct {
        const char* failure;
        int status;
        const char* report;
    } cases[] = {
        {"new", 2, "fatal error: out of memory\n"},
        {"array-length", 2, "fatal error: out of memory\n"},
        {"bad-alloc", 2, "fatal error: out of memory\n"},
        {"length", 2, "fatal error: length error: basic_string::_M_create\n"},
        {"logic", 2,
         "fatal error: logic error: basic_string: construction from null is not valid\n"},
        {"range", 2, "fatal error: out of range\n"},
        {"abort", 2, "fatal error: aborted\n"},
        {"fault", 2, "fatal error: unhandled exception: 0xc0000005\n"},
        {"nothing", 0, ""},
    };
    int runs = 0;
    for (const auto& c : cases) {
        const path output = workDir() / ("probe-" + std::to_string(++runs));
        e2e::fs::create_directories(output);
        RunResult run =
            e2e::runWine({E2E_RUNTIME_FAILURE_PROBE_EXE, c.failure}, workDir(), {}, output);
        EXPECT_EQ(run.status, c.status) << c.failure;
        EXPECT_EQ(run.stderrBytes, c.report) << c.failure;
    }
}

}  // namespace
