/*
 * Checks getChromeCommand, which turns a base folder into the browser's path and its four
 * arguments, against a FakeSystem that stands in for Windows and records the calls made to it.
 * Failing cases go through failureText, which also asserts that a failed call hands back an empty
 * command and leaves no handle open. The browser is looked up before the profile folder, and
 * several tests rely on this when they pick by number which system call is to fail.
 */
#include "browser_command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app_address.h"
#include "fake_system.h"

namespace launcher {
namespace {

using testing::FakeSystem;

// No trailing backslash: the code under test adds its own, so a base ending in one gives two in a
// row, as the drive root case below shows.
const std::string kBase = "D:\\Apps";
const std::string kChromeBin = "D:\\Apps\\chrome\\chrome.exe";
const std::string kUserDataDir = "D:\\Apps\\userdata";

// The messages end in CR LF while the expected texts stop at the full stop, so the line end has to
// be cut off when the error text is made.
void giveMessages(FakeSystem& fake) {
    fake.englishMessages[5] = u"Access is denied.\r\n";
    fake.englishMessages[67] = u"The network name cannot be found.\r\n";
}

// The text of the error; on failure no command is given and nothing is left open.
std::string failureText(FakeSystem& fake, const std::string& base = kBase) {
    BrowserCommand command;
    const Error error = getChromeCommand(fake, base, command);
    EXPECT_TRUE(fake.openHandles().empty());
    // Success comes back as a text that equals no expected message, so the caller's comparison
    // fails and shows it.
    if (!error) return "no error";
    EXPECT_EQ(error.kind(), ErrorKind::message);
    EXPECT_TRUE(command.path.empty());
    EXPECT_TRUE(command.args.empty());
    return error.text(fake);
}

// Looks at the path of each recorded call, whatever its function. The match is exact, so a path
// handed over in its long form is not found under its short one.
bool queried(const FakeSystem& fake, const std::string& path) {
    for (const auto& call : fake.calls) {
        if (call.path == path) return true;
    }
    return false;
}

// The browser's path appears twice, as command.path and as args[0], the program's own name.
// Building the command starts nothing, hence the checks on started and createdProcesses.
TEST(GetChromeCommand, BuildsTheFourElementsInOrder) {
    FakeSystem fake;
    fake.addBrowserFolder(kBase);
    BrowserCommand command;
    ASSERT_FALSE(getChromeCommand(fake, kBase, command));
    EXPECT_EQ(command.path, kChromeBin);
    EXPECT_EQ(command.args,
              (std::vector<std::string>{kChromeBin, std::string("--app=") + kApplicationAddress,
                                        "--user-data-dir=" + kUserDataDir, "--start-maximized"}));
    EXPECT_FALSE(command.started);
    EXPECT_TRUE(fake.openHandles().empty());
    EXPECT_TRUE(fake.createdProcesses.empty());
}

// With both missing, the message shows which lookup comes first, and the call record shows that
// the second is not made.
TEST(GetChromeCommand, NeitherExistsGivesTheBrowserMessageWithoutQueryingUserdata) {
    FakeSystem fake;
    fake.addDirectory(kBase);
    EXPECT_EQ(failureText(fake), "Can not found the chrome browser");
    EXPECT_FALSE(queried(fake, kUserDataDir));
}

TEST(GetChromeCommand, MissingChromeFolderOrOnlyChromeExeBothMeanNotFound) {
    FakeSystem fake;
    fake.addDirectory(kBase);
    fake.addDirectory(kUserDataDir);
    EXPECT_EQ(failureText(fake), "Can not found the chrome browser");  // folder missing: code 3

    fake.addDirectory(kBase + "\\chrome");
    EXPECT_EQ(failureText(fake), "Can not found the chrome browser");  // only the file: code 2
}

// The attribute query and the open both fail with the code. The browser's query makes one
// attribute query when it succeeds, so the profile's is the second.
TEST(GetChromeCommand, QueryFailuresAreToldApartByTheDoesNotExistTest) {
    // One code, two expected texts: the first when the browser's lookup fails with it, the second
    // when the profile's does.
    struct Case {
        const char* name;
        std::uint32_t code;
        std::string chromeText;
        std::string userDataText;
    };
    // Codes 2, 3 and 53 count as "does not exist" and give the fixed text. Codes 5 and 67 give the
    // wrapped error, which names the call, the path and the system's message.
    const Case cases[] = {
        {"file not found", 2, "Can not found the chrome browser", "Can not found the userdata dir"},
        {"path not found", 3, "Can not found the chrome browser", "Can not found the userdata dir"},
        {"network path not found", 53, "Can not found the chrome browser",
         "Can not found the userdata dir"},
        {"access denied", 5,
         "Found the chrome browser error: CreateFile " + kChromeBin + ": Access is denied.",
         "Found the userdata dir error: CreateFile " + kUserDataDir + ": Access is denied."},
        {"network name", 67,
         "Found the chrome browser error: CreateFile " + kChromeBin +
             ": The network name cannot be found.",
         "Found the userdata dir error: CreateFile " + kUserDataDir +
             ": The network name cannot be found."},
    };
    for (const Case& c : cases) {
        FakeSystem chromeFails;
        giveMessages(chromeFails);
        chromeFails.addBrowserFolder(kBase);
        chromeFails.failCall("GetFileAttributesExW", c.code, 1);
        chromeFails.failCall("CreateFileW", c.code, 1);
        EXPECT_EQ(failureText(chromeFails), c.chromeText) << c.name;
        EXPECT_FALSE(queried(chromeFails, kUserDataDir)) << c.name;

        FakeSystem userDataFails;
        giveMessages(userDataFails);
        userDataFails.addBrowserFolder(kBase);
        // The browser's lookup succeeds on attributes alone and opens nothing, so the profile's
        // open is still the first CreateFileW although its attribute query is the second.
        userDataFails.failCall("GetFileAttributesExW", c.code, 2);
        userDataFails.failCall("CreateFileW", c.code, 1);
        EXPECT_EQ(failureText(userDataFails), c.userDataText) << c.name;
    }
}

// Only existence is asked of the browser path at this stage. A directory is dealt with later, when
// chooseExecutable looks for a file to run.
TEST(GetChromeCommand, ChromeExeThatIsADirectoryPasses) {
    FakeSystem fake;
    fake.addBrowserFolder(kBase);
    fake.addDirectory(kChromeBin);
    BrowserCommand command;
    ASSERT_FALSE(getChromeCommand(fake, kBase, command));
    EXPECT_EQ(command.path, kChromeBin);
}

// Missing and wrong kind give different texts. The last step sets the directory attribute together
// with the reparse point one, so the directory attribute alone is not enough to pass.
TEST(GetChromeCommand, UserdataMissingOrNotADirectory) {
    FakeSystem fake;
    fake.addDirectory(kBase);
    fake.addDirectory(kBase + "\\chrome");
    fake.addFile(kChromeBin, "MZ");
    EXPECT_EQ(failureText(fake), "Can not found the userdata dir");

    fake.addFile(kUserDataDir);
    EXPECT_EQ(failureText(fake), "The userdata is not a dir");

    // A link whose opened handle still reports a reparse point.
    fake.addDirectory(kUserDataDir, win::kFileAttributeDirectory | win::kFileAttributeReparsePoint);
    EXPECT_EQ(failureText(fake), "The userdata is not a dir");
}

// The base is joined to the fixed tails as it stands: "D:\" gives "D:\\chrome\chrome.exe", a
// forward slash is not turned round, and "%s" stays plain text.
TEST(GetChromeCommand, PathsAreBuiltByPlainConcatenation) {
    struct Case {
        const char* name;
        std::string base;
        std::string chromeBin;
        std::string profileSwitch;
    };
    const Case cases[] = {
        {"drive root", "D:\\", "D:\\\\chrome\\chrome.exe", "--user-data-dir=D:\\\\userdata"},
        {"share root", "\\\\srv\\share\\", "\\\\srv\\share\\\\chrome\\chrome.exe",
         "--user-data-dir=\\\\srv\\share\\\\userdata"},
        {"blank and percent", "D:\\My 100% Apps", "D:\\My 100% Apps\\chrome\\chrome.exe",
         "--user-data-dir=D:\\My 100% Apps\\userdata"},
        {"template marker", "D:\\a%s%d", "D:\\a%s%d\\chrome\\chrome.exe",
         "--user-data-dir=D:\\a%s%d\\userdata"},
        {"forward slash kept", "D:/Apps", "D:/Apps\\chrome\\chrome.exe",
         "--user-data-dir=D:/Apps\\userdata"},
    };
    for (const Case& c : cases) {
        FakeSystem fake;
        fake.addBrowserFolder(c.base);
        BrowserCommand command;
        ASSERT_FALSE(getChromeCommand(fake, c.base, command)) << c.name;
        EXPECT_EQ(command.path, c.chromeBin) << c.name;
        ASSERT_EQ(command.args.size(), 4u) << c.name;
        EXPECT_EQ(command.args[0], c.chromeBin) << c.name;
        EXPECT_EQ(command.args[2], c.profileSwitch) << c.name;
        ASSERT_FALSE(fake.calls.empty()) << c.name;
        // The first recorded call carries the same string, so the path is not tidied on its way to
        // the system either.
        EXPECT_EQ(fake.calls[0].path, c.chromeBin) << c.name;
    }
}

// The path goes into the query's error and that text into the wrapping message. If either were
// used as a format template, the "%s" in the base would be replaced or lost.
TEST(GetChromeCommand, PercentSignsInTheQueryErrorStayInTheWrappingMessage) {
    FakeSystem fake;
    giveMessages(fake);
    const std::string base = "D:\\My %s 100% Apps";
    fake.addBrowserFolder(base);
    fake.failCall("GetFileAttributesExW", 5);
    fake.failCall("CreateFileW", 5);
    EXPECT_EQ(failureText(fake, base), "Found the chrome browser error: CreateFile " + base +
                                           "\\chrome\\chrome.exe: Access is denied.");
}

TEST(GetChromeCommand, LongBrowserPathReachesTheSystemInItsLongForm) {
    struct Case {
        std::size_t chromeBinLength;
        bool rewritten;
    };
    const std::string relative = "\\chrome\\chrome.exe";
    for (const Case c : {Case{247, false}, Case{248, true}}) {
        FakeSystem fake;
        giveMessages(fake);
        // "D:\" takes 3 bytes and the relative part 18, so a length of 247 leaves 226 filler
        // letters and 248 leaves 227.
        const std::string base = "D:\\" + std::string(c.chromeBinLength - 3 - relative.size(), 'b');
        const std::string chromeBin = base + relative;
        ASSERT_EQ(chromeBin.size(), c.chromeBinLength);
        // The prefix is expected from 248 bytes on; a path of 247 is handed over unchanged.
        const std::string handedOver = c.rewritten ? "\\\\?\\" + chromeBin : chromeBin;
        fake.addBrowserFolder(base);  // the profile path stays below 248 bytes
        // Moves the file to the exact name the system should be asked for, so the lookup succeeds
        // only when the path was rewritten, or left alone, as the case expects.
        fake.files.erase(chromeBin);
        fake.addFile(handedOver, "MZ");

        BrowserCommand command;
        ASSERT_FALSE(getChromeCommand(fake, base, command)) << c.chromeBinLength;
        EXPECT_EQ(command.path, chromeBin);
        EXPECT_EQ(command.args[0], chromeBin);
        ASSERT_FALSE(fake.calls.empty());
        EXPECT_EQ(fake.calls[0].path, handedOver);

        // The error names the path as built, not the form the system saw.
        fake.failCall("GetFileAttributesExW", 5, 3);
        // The successful run above made two attribute queries and no open, so in the second run
        // the browser's query is the third and its open is the first.
        fake.failCall("CreateFileW", 5, 1);
        EXPECT_EQ(failureText(fake, base), "Found the chrome browser error: CreateFile " +
                                               chromeBin + ": Access is denied.");
    }
}

}  // namespace
}  // namespace launcher
