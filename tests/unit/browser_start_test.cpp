/*
 * Checks how a finished browser command is started, from the choice of the file to the process
 * handle that is left over. chooseExecutable picks the file from the path and PATHEXT;
 * startCommand then opens the null device for the three streams, reads the environment, duplicates
 * the handles and creates the process. A FakeSystem records calls, handles and created processes,
 * so the tests can pin down the order of the steps and the closing of what was opened. Table tests
 * cover the choices and the failures, and fixture tests cover successful starts in detail.
 */
#include "browser_start.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_system.h"

namespace launcher {
namespace {

using testing::FakeSystem;

const std::string kChromeBin = R"(D:\Apps\chrome\chrome.exe)";
// The path as "exec:" errors show it, in double quotes and with each backslash doubled. The "open"
// and "fork/exec" texts do not quote this way.
const std::string kQuotedChromeBin = R"("D:\\Apps\\chrome\\chrome.exe")";
const std::vector<std::string> kArgs = {kChromeBin, "--app=http://example.test",
                                        R"(--user-data-dir=D:\Apps\userdata)", "--start-maximized"};
// No argument in kArgs holds a blank or a quote, so the command line is simply the four joined by
// single blanks, with no quoting added.
const std::u16string kCommandLine =
    uR"(D:\Apps\chrome\chrome.exe --app=http://example.test --user-data-dir=D:\Apps\userdata --start-maximized)";

// Cuts at the last backslash only, so "D:\Apps\chrome.v2/chrome" gives "D:\Apps". A path without a
// backslash would come back whole, since substr then gets npos as its length.
std::string parentOf(const std::string& path) { return path.substr(0, path.rfind('\\')); }

// The system's texts of the codes these tests fail calls with.
void giveMessages(FakeSystem& fake) {
    fake.englishMessages[2] = u"The system cannot find the file specified.\r\n";
    fake.englishMessages[5] = u"Access is denied.\r\n";
    fake.englishMessages[6] = u"The handle is invalid.\r\n";
    // The "%1" is part of the system's message and is expected unfilled in the error text.
    fake.englishMessages[193] = u"%1 is not a valid Win32 application.\r\n";
    fake.englishMessages[1455] =
        u"The paging file is too small for this operation to complete.\r\n";
}

// Every path whose status was queried, in order; each query asks for attributes once.
std::vector<std::string> queried(const FakeSystem& fake) {
    std::vector<std::string> paths;
    // Takes attribute calls only, so an open made during the same query does not list the path a
    // second time.
    for (const auto& call : fake.callsOf("GetFileAttributesExW")) paths.push_back(call.path);
    return paths;
}

// ---- Choosing the file -------------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    std::string path;
    std::vector<std::string> files;        // suffixes of `path` that are files; "" is the path
    std::vector<std::string> directories;  // likewise for directories
    // Without a value the variable stays unset; an empty string sets it to nothing. Both lead to
    // the default list, whereas ";" leads to no extensions at all.
    std::optional<std::string> pathext;
    std::vector<std::string> queried;   // suffixes, in the order they are tested
    // An empty suffix means that the path itself is chosen, which is not the same as having no
    // value.
    std::optional<std::string> chosen;  // a suffix, or none when the choice fails ...
    std::string error;                  // ... with this text
};

// A path with an extension is queried first, and if it is a file the search ends there. If it is a
// directory or missing, the extensions are tried in PATHEXT order, by default .com, .exe, .bat,
// .cmd. When there are extensions but no candidate is a file, the error is "file does not exist",
// even for a directory. When there are none, the path's own result decides: "permission denied"
// for a directory, the query's error for a missing file.
TEST(ChooseExecutable, TestsThePathThenEachExtensionAndTakesTheFirstFile) {
    // Here the only dot belongs to a folder name. The next two paths have a colon or a forward
    // slash after the last dot, so in all three the whole path gets extensions appended, as in
    // "chrome.exe:stream.com".
    const std::string noDotPath = R"(D:\Apps.v2\chrome\chrome)";
    const std::string colonPath = R"(D:\Apps\chrome\chrome.exe:stream)";
    const std::string slashPath = R"(D:\Apps\chrome.v2/chrome)";
    // 156 characters with .EXE at the very end, so a value cut short would lose the one extension
    // that leads to a file.
    const std::string longPathext = "." + std::string(150, 'a') + ";.EXE";
    // Entries are lower-cased, given a dot where they lack one and otherwise kept: "exe;;COM"
    // becomes .exe and .com, and " x" becomes ". x". The lower-casing case has both .cmd and .CMD
    // as files, so the spelling of the query decides it and not whether a file is found. In the
    // non-ASCII case the bytes C3 89 must turn into C3 A9, which changing only A to Z would miss.
    const ChoiceCase cases[] = {
        {"ordinary file: no extension tried", kChromeBin, {""}, {}, std::nullopt, {""}, "", ""},
        {"directory: .com comes before .exe",
         kChromeBin,
         {".com", ".exe"},
         {""},
         std::nullopt,
         {"", ".com"},
         ".com",
         ""},
        {"a candidate directory is passed over",
         kChromeBin,
         {".exe"},
         {"", ".com"},
         std::nullopt,
         {"", ".com", ".exe"},
         ".exe",
         ""},
        {"empty PATHEXT means the default list",
         kChromeBin,
         {".bat"},
         {""},
         "",
         {"", ".com", ".exe", ".bat"},
         ".bat",
         ""},
        {"PATHEXT lower-cased",
         kChromeBin,
         {".cmd", ".CMD"},
         {""},
         ".EXE;.CMD",
         {"", ".exe", ".cmd"},
         ".cmd",
         ""},
        {"empty entries dropped, dots added",
         kChromeBin,
         {".com"},
         {""},
         "exe;;COM",
         {"", ".exe", ".com"},
         ".com",
         ""},
        {"no trimming: the dot goes before the blank",
         kChromeBin,
         {". x"},
         {""},
         " x",
         {"", ". x"},
         ". x",
         ""},
        {"lower-casing is not ASCII only",
         kChromeBin,
         {".\xC3\xA9xe"},
         {""},
         ".\xC3\x89XE",
         {"", ".\xC3\xA9xe"},
         ".\xC3\xA9xe",
         ""},
        {"a value longer than the first buffer",
         kChromeBin,
         {".exe"},
         {""},
         longPathext,
         {"", "." + std::string(150, 'a'), ".exe"},
         ".exe",
         ""},
        {"vanished: every candidate tried",
         kChromeBin,
         {},
         {},
         std::nullopt,
         {"", ".com", ".exe", ".bat", ".cmd"},
         std::nullopt,
         "exec: " + kQuotedChromeBin + ": file does not exist"},
        {"vanished, a candidate stands in",
         kChromeBin,
         {".exe"},
         {},
         std::nullopt,
         {"", ".com", ".exe"},
         ".exe",
         ""},
        {"only candidate directories",
         kChromeBin,
         {},
         {"", ".com", ".exe", ".bat", ".cmd"},
         std::nullopt,
         {"", ".com", ".exe", ".bat", ".cmd"},
         std::nullopt,
         "exec: " + kQuotedChromeBin + ": file does not exist"},
        {"no extensions, directory",
         kChromeBin,
         {".com"},
         {""},
         ";",
         {""},
         std::nullopt,
         "exec: " + kQuotedChromeBin + ": permission denied"},
        {"only semicolons, directory",
         kChromeBin,
         {},
         {""},
         ";;",
         {""},
         std::nullopt,
         "exec: " + kQuotedChromeBin + ": permission denied"},
        {"no extensions, ordinary file", kChromeBin, {""}, {}, ";", {""}, "", ""},
        {"no extensions, missing: the query's error",
         kChromeBin,
         {".com"},
         {},
         ";",
         {""},
         std::nullopt,
         "exec: " + kQuotedChromeBin + ": CreateFile " + kChromeBin +
             ": The system cannot find the file specified."},
        // A dot before the last separator is no extension, so the path itself is not run.
        {"no extension: the path itself is skipped",
         noDotPath,
         {"", ".exe"},
         {},
         std::nullopt,
         {".com", ".exe"},
         ".exe",
         ""},
        {"no extension and no candidate",
         noDotPath,
         {""},
         {},
         std::nullopt,
         {".com", ".exe", ".bat", ".cmd"},
         std::nullopt,
         R"(exec: "D:\\Apps.v2\\chrome\\chrome": file does not exist)"},
        // A colon or a forward slash after the last dot ends the extension just as well.
        {"colon after the dot: no extension",
         colonPath,
         {"", ".exe"},
         {},
         std::nullopt,
         {".com", ".exe"},
         ".exe",
         ""},
        {"forward slash after the dot: no extension",
         slashPath,
         {"", ".exe"},
         {},
         std::nullopt,
         {".com", ".exe"},
         ".exe",
         ""},
    };
    for (const ChoiceCase& c : cases) {
        FakeSystem fake;
        giveMessages(fake);
        // The folder has to exist so that a missing file fails with code 2, whose text one case
        // expects. A missing folder gives code 3, for which giveMessages has no text.
        fake.addDirectory(parentOf(c.path));
        for (const auto& suffix : c.files) fake.addFile(c.path + suffix, "MZ");
        for (const auto& suffix : c.directories) fake.addDirectory(c.path + suffix);
        if (c.pathext) fake.environmentVariables["PATHEXT"] = *c.pathext;

        // A marker that no path equals, used to show that a failed choice leaves the output alone.
        std::string chosen = "unchanged";
        const Error error = chooseExecutable(fake, c.path, chosen);

        std::vector<std::string> expectedQueries;
        for (const auto& suffix : c.queried) expectedQueries.push_back(c.path + suffix);
        // Compares the whole list, so a query made after the first file was found fails the case
        // just as a skipped one does.
        EXPECT_EQ(queried(fake), expectedQueries) << c.name;
        if (c.chosen) {
            EXPECT_FALSE(error) << c.name << ": " << error.text(fake);
            EXPECT_EQ(chosen, c.path + *c.chosen) << c.name;
        } else {
            // Stops the test here because the checks below read the error.
            ASSERT_TRUE(error) << c.name;
            EXPECT_EQ(error.kind(), ErrorKind::startFailure) << c.name;
            EXPECT_EQ(error.text(fake), c.error) << c.name;
            EXPECT_EQ(chosen, "unchanged") << c.name;
        }
        EXPECT_TRUE(fake.openHandles().empty()) << c.name;
    }
}

// The shared values, so that the caller's does-not-exist test recognises the cause.
TEST(ChooseExecutable, CausesAreTheSharedMessages) {
    FakeSystem missing;
    missing.addDirectory(parentOf(kChromeBin));
    std::string chosen;
    Error error = chooseExecutable(missing, kChromeBin, chosen);
    ASSERT_TRUE(error);
    // The name is stored as the plain path; the quotes and doubled backslashes appear only when
    // the text is made.
    EXPECT_EQ(error.name(), kChromeBin);
    EXPECT_EQ(error.cause(), fileDoesNotExistError());

    FakeSystem directory;
    directory.addDirectory(kChromeBin);
    // With no extensions to try, the directory itself becomes the reason for the failure. With the
    // default list the cause would be the missing file again.
    directory.environmentVariables["PATHEXT"] = ";";
    error = chooseExecutable(directory, kChromeBin, chosen);
    ASSERT_TRUE(error);
    EXPECT_EQ(error.cause(), permissionDeniedError());
}

// ---- Starting --------------------------------------------------------------------------

class BrowserStart : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each TEST_F, so recorded calls, handles and
    // failure counts start afresh every time.
    FakeSystem fake;
    BrowserCommand command;

    void SetUp() override {
        giveMessages(fake);
        fake.addBrowserFolder(R"(D:\Apps)");
        fake.stdErrorHandle = 0x77;  // the launcher's own, which the browser must not get
        // Filled in by hand in the shape getChromeCommand gives, so a fault there does not show up
        // here.
        command.path = kChromeBin;
        command.args = kArgs;
    }
};

TEST_F(BrowserStart, CreatesTheChosenFileWithNullDeviceStreamsAndTheMergedEnvironment) {
    // Path and PATH are one variable to Windows, which ignores case in names, so the block must
    // hold just one of them. The later entry, PATH=b, is the one kept.
    fake.environmentEntries = {u"Path=a", u"X=1", u"PATH=b"};
    ASSERT_FALSE(startCommand(fake, command));

    ASSERT_EQ(fake.createdProcesses.size(), 1u);
    const auto& created = fake.createdProcesses[0];
    EXPECT_EQ(created.applicationName, kChromeBin);
    EXPECT_EQ(created.commandLine, kCommandLine);
    // Needed for the streams: without it CreateProcessW passes no handles on to the new process.
    EXPECT_TRUE(created.inheritHandles);
    EXPECT_EQ(created.creationFlags, 0x400u);
    EXPECT_FALSE(created.currentDirectoryGiven);
    // The length is given because the constructor would otherwise stop at the first zero. "PATH=b"
    // and its zero take 7 units, "X=1" and its zero 4, and the zero that ends the block 1, making
    // 12.
    EXPECT_EQ(created.environment, std::u16string(u"PATH=b\0X=1\0\0", 12));

    EXPECT_EQ(created.startup.cb, 104u);
    EXPECT_EQ(created.startup.flags, 0x100u);
    // Each stream must be an inheritable duplicate. The handles they are copied from are checked
    // further down to be not inheritable.
    for (const auto& [kind, inheritable] :
         {std::pair{created.stdInputKind, created.stdInputInheritable},
          std::pair{created.stdOutputKind, created.stdOutputInheritable},
          std::pair{created.stdErrorKind, created.stdErrorInheritable}}) {
        EXPECT_EQ(kind, "duplicate of nul");
        EXPECT_TRUE(inheritable);
    }

    // Three separate opens, input for reading, each duplicated once into its own stream.
    const std::vector<Handle> nullDevice = fake.opened("nul");
    ASSERT_EQ(nullDevice.size(), 3u);
    // The comparison includes order, so the handles are duplicated in the order in which they were
    // opened.
    EXPECT_EQ(fake.handlesGivenTo("DuplicateHandle"), nullDevice);
    const std::vector<Handle> duplicates = fake.opened("duplicate");
    ASSERT_EQ(duplicates.size(), 3u);
    EXPECT_EQ(created.startup.stdInput, duplicates[0]);
    EXPECT_EQ(created.startup.stdOutput, duplicates[1]);
    EXPECT_EQ(created.startup.stdError, duplicates[2]);
    // One entry for each open of the null device, in the order input, output, error.
    const std::uint32_t access[] = {0x80000000, 0x40000000, 0x40000000};
    std::size_t opened = 0;
    for (const auto& info : fake.everOpened) {
        // everOpened also holds the duplicates and the process and thread handles, which are
        // passed over here.
        if (info.kind != "nul") continue;
        // Keeps the index into the access table in range if a fourth open is ever made.
        ASSERT_LT(opened, 3u);
        EXPECT_EQ(info.access, access[opened]) << opened;
        EXPECT_EQ(info.share, 3u);
        EXPECT_EQ(info.disposition, 3u);
        EXPECT_EQ(info.flags, 0x80u);
        EXPECT_FALSE(info.inheritable);
        ++opened;
    }
    // Catches too few opens, which the loop alone would let pass.
    EXPECT_EQ(opened, 3u);
}

TEST_F(BrowserStart, LeavesOnlyTheProcessHandleInTheRecord) {
    ASSERT_FALSE(startCommand(fake, command));
    EXPECT_TRUE(command.started);
    EXPECT_EQ(command.path, kChromeBin);
    EXPECT_EQ(command.record.processId, 4242u);
    EXPECT_EQ(command.record.process, fake.opened("process").at(0));
    // The process handle stays open because command.record still holds it for the caller; it is
    // also missing from the closes below.
    EXPECT_EQ(fake.openHandles(), std::vector<std::string>{"process " + kChromeBin});

    // Thread first, then the copies the browser inherited, then the launcher's own opens.
    const std::vector<Handle> duplicates = fake.opened("duplicate");
    const std::vector<Handle> nullDevice = fake.opened("nul");
    ASSERT_EQ(duplicates.size(), 3u);
    ASSERT_EQ(nullDevice.size(), 3u);
    // Seven closes: the thread, the duplicates from newest to oldest, and the null device handles
    // from oldest to newest.
    const std::vector<Handle> closes = {fake.opened("thread").at(0),
                                        duplicates[2],
                                        duplicates[1],
                                        duplicates[0],
                                        nullDevice[0],
                                        nullDevice[1],
                                        nullDevice[2]};
    EXPECT_EQ(fake.handlesGivenTo("CloseHandle"), closes);

    // PATHEXT is read before the file is queried, and the one query needs no open, so all three
    // CreateFileW calls are for the null device. The environment strings are freed right after
    // they are read, so a failure in a later step has no block to release. The duplicates come
    // last before the creation, which keeps the time in which inheritable copies exist short.
    const std::vector<std::string> order = {"GetEnvironmentVariableW",
                                            "GetFileAttributesExW",
                                            "CreateFileW",
                                            "CreateFileW",
                                            "CreateFileW",
                                            "GetEnvironmentStringsW",
                                            "FreeEnvironmentStringsW",
                                            "GetCurrentProcess",
                                            "DuplicateHandle",
                                            "DuplicateHandle",
                                            "DuplicateHandle",
                                            "CreateProcessW",
                                            "CloseHandle",
                                            "CloseHandle",
                                            "CloseHandle",
                                            "CloseHandle",
                                            "CloseHandle",
                                            "CloseHandle",
                                            "CloseHandle"};
    EXPECT_EQ(fake.callNames(), order);
}

// The path is a directory here, so the extensions are tried and .com wins although .exe is there
// too. The chosen file goes into applicationName and command.path, while args, and with it the
// command line, keeps the name first asked for.
TEST_F(BrowserStart, RunsTheCandidateButTheCommandLineStillBeginsWithChromeBin) {
    fake.files.erase(kChromeBin);
    fake.addDirectory(kChromeBin);
    fake.addFile(kChromeBin + ".com", "MZ");
    fake.addFile(kChromeBin + ".exe", "MZ");
    ASSERT_FALSE(startCommand(fake, command));
    ASSERT_EQ(fake.createdProcesses.size(), 1u);
    EXPECT_EQ(fake.createdProcesses[0].applicationName, kChromeBin + ".com");
    EXPECT_EQ(fake.createdProcesses[0].commandLine, kCommandLine);
    EXPECT_EQ(command.path, kChromeBin + ".com");
    EXPECT_EQ(command.args, kArgs);
}

TEST_F(BrowserStart, AnUnreadableEnvironmentStillPassesAnEmptyBlock) {
    fake.environmentUnreadable = true;
    ASSERT_FALSE(startCommand(fake, command));
    ASSERT_EQ(fake.createdProcesses.size(), 1u);
    // Two zero units form an empty block. A null pointer would mean something else to
    // CreateProcessW: the browser would inherit the launcher's own environment.
    EXPECT_EQ(fake.createdProcesses[0].environment, std::u16string(2, u'\0'));
}

struct StartFailureCase {
    const char* name;
    // Runs after the normal preparation and may change both the fake and the command.
    std::function<void(FakeSystem&, BrowserCommand&)> setUp;
    std::string error;
    bool nullDeviceOpened;  // whether the start got as far as opening "NUL"
    // True once CreateProcessW is reached, even if the call is refused.
    bool processCalled;
};

// The start of the text tells the step: "exec:" for choosing the file, "open NUL:" for the null
// device and "fork/exec" for everything after it.
TEST(BrowserStartFailure, EveryFailureNamesItsStepAndLeavesNothingOpen) {
    const auto asDirectory = [](FakeSystem& f, BrowserCommand&) {
        f.files.erase(kChromeBin);
        f.addDirectory(kChromeBin);
    };
    // In the cases that fail CreateFileW the browser's file exists and is found by its attributes,
    // so call 1 is the first open of the null device. When that open fails there is no handle yet,
    // hence false; when the second fails, one is already open and has to be closed. A call that
    // fails with code 0 is still reported, as "invalid argument". Errors after the choice name the
    // file that was chosen, so the last case names the .com file and not args[0].
    const StartFailureCase cases[] = {
        {"no candidate", [](FakeSystem& f, BrowserCommand&) { f.files.erase(kChromeBin); },
         "exec: " + kQuotedChromeBin + ": file does not exist", false, false},
        {"no extensions and a directory",
         [&](FakeSystem& f, BrowserCommand& c) {
             asDirectory(f, c);
             f.environmentVariables["PATHEXT"] = ";";
         },
         "exec: " + kQuotedChromeBin + ": permission denied", false, false},
        {"first open of NUL",
         [](FakeSystem& f, BrowserCommand&) { f.failCall("CreateFileW", 5, 1); },
         "open NUL: Access is denied.", false, false},
        {"second open of NUL",
         [](FakeSystem& f, BrowserCommand&) { f.failCall("CreateFileW", 5, 2); },
         "open NUL: Access is denied.", true, false},
        {"third open of NUL, no last error",
         [](FakeSystem& f, BrowserCommand&) { f.failCall("CreateFileW", 0, 3); },
         "open NUL: invalid argument", true, false},
        {"zero character in the command line",
         [](FakeSystem&, BrowserCommand& c) { c.args[2] += std::string(1, '\0') + "x"; },
         "fork/exec " + kChromeBin + ": invalid argument", true, false},
        {"first duplicate",
         [](FakeSystem& f, BrowserCommand&) { f.failCall("DuplicateHandle", 1455, 1); },
         "fork/exec " + kChromeBin +
             ": The paging file is too small for this operation to complete.",
         true, false},
        {"second duplicate",
         [](FakeSystem& f, BrowserCommand&) { f.failCall("DuplicateHandle", 6, 2); },
         "fork/exec " + kChromeBin + ": The handle is invalid.", true, false},
        {"third duplicate",
         [](FakeSystem& f, BrowserCommand&) { f.failCall("DuplicateHandle", 6, 3); },
         "fork/exec " + kChromeBin + ": The handle is invalid.", true, false},
        {"creation refused",
         [](FakeSystem& f, BrowserCommand&) { f.failCall("CreateProcessW", 193); },
         "fork/exec " + kChromeBin + ": %1 is not a valid Win32 application.", true, true},
        {"creation refused, no last error",
         [](FakeSystem& f, BrowserCommand&) { f.failCall("CreateProcessW", 0); },
         "fork/exec " + kChromeBin + ": invalid argument", true, true},
        {"creation of a candidate refused",
         [&](FakeSystem& f, BrowserCommand& c) {
             asDirectory(f, c);
             f.addFile(kChromeBin + ".com", "MZ");
             f.failCall("CreateProcessW", 5);
         },
         "fork/exec " + kChromeBin + ".com: Access is denied.", true, true},
    };
    for (const StartFailureCase& c : cases) {
        FakeSystem fake;
        giveMessages(fake);
        fake.addBrowserFolder(R"(D:\Apps)");
        BrowserCommand command;
        command.path = kChromeBin;
        command.args = kArgs;
        // Comes last so that a case can take away or replace what was just prepared.
        c.setUp(fake, command);

        const Error error = startCommand(fake, command);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error.text(fake), c.error) << c.name;
        EXPECT_FALSE(command.started) << c.name;
        EXPECT_EQ(command.record.process, kInvalidHandle) << c.name;
        // opened lists handles that have since been closed too, so this tells how far the start
        // got and not what is open now.
        EXPECT_EQ(!fake.opened("nul").empty(), c.nullDeviceOpened) << c.name;
        EXPECT_EQ(fake.countCalls("CreateProcessW"), c.processCalled ? 1 : 0) << c.name;
        // Nothing open, nothing closed twice.
        EXPECT_TRUE(fake.openHandles().empty()) << c.name;
        // With nothing left open, equal counts mean one close for each handle. When the third
        // duplicate fails, three opens and two duplicates make five closes.
        EXPECT_EQ(static_cast<std::size_t>(fake.countCalls("CloseHandle")), fake.everOpened.size())
            << c.name;
    }
}

// A zero character in the command line stops the start before any copy for the browser.
TEST_F(BrowserStart, ZeroCharacterFailsBeforeDuplicating) {
    command.args[1] += std::string(1, '\0');
    ASSERT_TRUE(startCommand(fake, command));
    // The failure table cannot show this, because its counts would also balance if copies were
    // made and then closed.
    EXPECT_EQ(fake.countCalls("DuplicateHandle"), 0);
    EXPECT_EQ(fake.countCalls("GetCurrentProcess"), 0);
}

}  // namespace
}  // namespace launcher
