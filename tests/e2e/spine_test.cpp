// The two roads of a start, with the real launcher.exe under Wine: a complete folder starts
// the browser and ends with it; a folder without the browser logs and ends with status 2.

#include "e2e_harness.h"

#include <regex>
#include <string>
#include <vector>

namespace {

using e2e::LauncherFolderTest;

class SpineTest : public LauncherFolderTest {};

TEST_F(SpineTest, StartsTheBrowserWithItsSwitchesAndEndsWithIt) {
    makeCompleteFolder();

    e2e::RunResult run = runLauncher();

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.stderrBytes, "");
    EXPECT_FALSE(hasDebugLog());
    e2e::BrowserReport report = browserReport();
    std::vector<std::string> expected{
        windowsFolder() + "\\chrome\\chrome.exe",
        "--app=http://" LAUNCHER_HOST,
        "--user-data-dir=" + windowsFolder() + "\\userdata",
        "--start-maximized",
    };
    EXPECT_EQ(report.args, expected) << "command line: " << report.commandLine;
}

TEST_F(SpineTest, WithoutTheBrowserLogsTheErrorAndEndsWithStatus2) {
    makeUserData();

    e2e::RunResult run = runLauncher();

    EXPECT_EQ(run.status, 2);
    const std::string head = "panic: Can not found the chrome browser\n\n";
    EXPECT_EQ(run.stderrBytes.substr(0, head.size()), head) << run.stderrBytes;
    ASSERT_TRUE(hasDebugLog());
    std::string log = debugLog();
    EXPECT_TRUE(std::regex_match(log, e2e::logLinePattern("Can not found the chrome browser")))
        << log;
}

}  // namespace
