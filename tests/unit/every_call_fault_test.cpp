// The whole start of the launcher with each Windows call it makes failing in turn: on every
// road, every call is looked up in one table of what its failure must lead to, and a call the
// table does not know fails the test, so that no call the launcher makes goes unexamined.

#include "launcher.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fake_system.h"

namespace launcher {
namespace {

using testing::FakeSystem;
using testing::ProcessExit;

constexpr Handle kStdError = 0x77;

// A code the launcher gives no meaning of its own, with a text of the system's.
constexpr std::uint32_t kFaultCode = 1117;  // ERROR_IO_DEVICE
const char16_t* const kFaultMessage =
    u"The request could not be performed because of an I/O device error.\r\n";
const char* const kFaultText = "The request could not be performed because of an I/O device error.";

// 2017/10/05 13:03:09.75 UTC, read in a zone one hour east of UTC without daylight saving.
constexpr std::uint64_t kClock = 131516821897500000;
constexpr std::int32_t kBias = -60;
const char* const kLocalHeader = "2017/10/05 14:03:09 ";
const char* const kUtcHeader = "2017/10/05 13:03:09 ";

// ---- What each failure must lead to --------------------------------------------------------

enum class Effect {
    notFailable,      // Windows gives the call no failure the launcher could see
    dropped,          // the failure is dropped: the run ends as its road does
    fatal,            // status 2; the log line and the report carry the row's text
    fatalUnlogged,    // status 2; the report carries the row's text; no folder, so no log
    logNotOpened,     // the road's end, without a log file
    logLineLost,      // the road's end, with the log file created but left empty
    logInUtc,         // the road's end, with the log line's time shown in UTC
    reportWriteLost,  // the road's end, less the one write of the report this call was for
};

// In arguments and texts: <chrome>, <userdata> and <log> stand for the paths in the road's
// folder, <quoted chrome> for the browser path as a start failure quotes it; in texts "%s"
// stands for the text of the failed call's cause. A handle argument is given in the words of
// the fake's call log.
struct Fault {
    const char* call;
    const char* argument;  // the path, name or handle; a final * takes any ending;
                           // none: any argument
    int occurrence;        // among the road's calls with this name and argument; 0: each
    Effect effect;
    const char* text = nullptr;       // for the fatal effects
    const char* stillOpen = nullptr;  // the one handle the launcher leaves open
};

const Fault kFaults[] = {
    // The frame of the process.
    {"SetErrorMode", nullptr, 0, Effect::notFailable},
    {"ExitProcess", nullptr, 0, Effect::notFailable},

    // The executable's own path: no folder is known yet.
    {"GetModuleFileNameW", nullptr, 0, Effect::fatalUnlogged, "%s"},

    // Status queries. A failed attribute query only sends the query down the handle road.
    {"GetFileAttributesExW", nullptr, 0, Effect::dropped},
    {"CreateFileW", "<chrome>", 1, Effect::fatal,
     "Found the chrome browser error: CreateFile <chrome>: %s"},
    {"GetFileInformationByHandle", "file <chrome>", 1, Effect::fatal,
     "Found the chrome browser error: GetFileInformationByHandle <chrome>: %s"},
    {"GetFullPathNameW", "<chrome>", 1, Effect::fatal,
     "Found the chrome browser error: FullPath <chrome>: %s"},
    {"CloseHandle", "file <chrome>", 0, Effect::dropped, nullptr, "file <chrome>"},
    {"CreateFileW", "<userdata>", 1, Effect::fatal,
     "Found the userdata dir error: CreateFile <userdata>: %s"},
    {"GetFileInformationByHandle", "file <userdata>", 1, Effect::fatal,
     "Found the userdata dir error: GetFileInformationByHandle <userdata>: %s"},
    {"GetFullPathNameW", "<userdata>", 1, Effect::fatal,
     "Found the userdata dir error: FullPath <userdata>: %s"},
    {"CloseHandle", "file <userdata>", 0, Effect::dropped, nullptr, "file <userdata>"},

    // The start tests the browser path again; failing that, it tries the candidates with an
    // extension, and none stands in the folder.
    {"CreateFileW", "<chrome>", 2, Effect::fatal, "exec: <quoted chrome>: file does not exist"},
    {"GetFileInformationByHandle", "file <chrome>", 2, Effect::fatal,
     "exec: <quoted chrome>: file does not exist"},
    {"GetFullPathNameW", "<chrome>", 2, Effect::fatal,
     "exec: <quoted chrome>: file does not exist"},
    // A candidate that cannot be opened is passed over like a missing one.
    {"CreateFileW", "<chrome>.*", 0, Effect::dropped},
    // PATHEXT that cannot be read counts as unset.
    {"GetEnvironmentVariableW", "PATHEXT", 0, Effect::dropped},

    // The start.
    {"CreateFileW", "NUL", 0, Effect::fatal, "open NUL: %s"},
    // An environment that cannot be read is an empty one.
    {"GetEnvironmentStringsW", nullptr, 0, Effect::dropped},
    {"FreeEnvironmentStringsW", nullptr, 0, Effect::dropped, nullptr, "environment block"},
    {"GetCurrentProcess", nullptr, 0, Effect::notFailable},  // a constant pseudo-handle
    {"DuplicateHandle", "nul NUL", 0, Effect::fatal, "fork/exec <chrome>: %s"},
    {"CreateProcessW", "<chrome>", 0, Effect::fatal, "fork/exec <chrome>: %s"},
    {"CloseHandle", "thread <chrome>", 0, Effect::dropped, nullptr, "thread <chrome>"},
    {"CloseHandle", "duplicate NUL", 0, Effect::dropped, nullptr, "duplicate NUL"},
    {"CloseHandle", "nul NUL", 0, Effect::dropped, nullptr, "nul NUL"},

    // The wait. When it fails, the process handle stays open until the launcher ends.
    {"WaitForSingleObject", nullptr, 0, Effect::fatal, "WaitForSingleObject: %s",
     "process <chrome>"},
    {"GetExitCodeProcess", nullptr, 0, Effect::fatal, "GetExitCodeProcess: %s", "process <chrome>"},
    {"GetProcessTimes", nullptr, 0, Effect::fatal, "GetProcessTimes: %s", "process <chrome>"},
    {"CloseHandle", "process <chrome>", 0, Effect::dropped, nullptr, "process <chrome>"},
    {"Sleep", nullptr, 0, Effect::notFailable},

    // The log line.
    {"CreateFileW", "<log>", 0, Effect::logNotOpened},
    {"GetSystemTimeAsFileTime", nullptr, 0, Effect::notFailable},
    {"GetTimeZoneInformation", nullptr, 0, Effect::logInUtc},
    {"WriteFile", "file <log>", 0, Effect::logLineLost},
    {"CloseHandle", "file <log>", 0, Effect::dropped, nullptr, "file <log>"},

    // The fatal report.
    {"GetStdHandle", nullptr, 0, Effect::reportWriteLost},
    {"GetConsoleMode", nullptr, 0, Effect::dropped},  // the text goes out as UTF-8 bytes
    {"WriteConsoleW", nullptr, 0, Effect::reportWriteLost},
    {"WriteFile", "standard error", 0, Effect::reportWriteLost},
    {"RtlCaptureStackBackTrace", nullptr, 0, Effect::notFailable},
};

// ---- Roads ---------------------------------------------------------------------------------

struct Road {
    const char* name;
    const char16_t* executablePath;
    const char* folder;  // UTF-8; the browser folder stands there
    void (*setUp)(FakeSystem&);
    std::uint32_t status;  // how the run ends when nothing else fails
    const char* text;      // its error text; none when it succeeds
};

const Road kRoads[] = {
    {"BrowserEndsWithZero", u"D:\\Apps\\launcher.exe", "D:\\Apps", [](FakeSystem&) {}, 0, nullptr},
    {"BrowserEndsWithOne", u"D:\\Apps\\launcher.exe", "D:\\Apps",
     [](FakeSystem& fake) { fake.browserExitCode = 1; }, 2, "exit status 1"},
    // The report's text holds a letter beyond ASCII and standard error is a console.
    {"BrowserPathIsAFolderWithoutCandidates", u"D:\\\u00C4pps\\launcher.exe", "D:\\\xC3\x84pps",
     [](FakeSystem& fake) {
         fake.addDirectory("D:\\\xC3\x84pps\\chrome\\chrome.exe");
         fake.stdErrorIsConsole = true;
     },
     2, "exec: <quoted chrome>: file does not exist"},
    // A folder that is not absolute, so that each status query asks for the full path.
    {"FolderUnderTheDevicePrefix", u"\\\\.\\D:\\Apps\\launcher.exe", "\\D:\\Apps",
     [](FakeSystem&) {}, 0, nullptr},
    // Every status query takes the handle road.
    {"AttributeQueriesRefused", u"D:\\Apps\\launcher.exe", "D:\\Apps",
     [](FakeSystem& fake) { fake.failEveryCall("GetFileAttributesExW", win::kErrorAccessDenied); },
     0, nullptr},
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string expand(const Road& road, const std::string& text) {
    const std::string chrome = std::string(road.folder) + "\\chrome\\chrome.exe";
    std::string out =
        replaceAll(text, "<quoted chrome>", "\"" + replaceAll(chrome, "\\", "\\\\") + "\"");
    out = replaceAll(out, "<chrome>", chrome);
    out = replaceAll(out, "<userdata>", std::string(road.folder) + "\\userdata");
    return replaceAll(out, "<log>", std::string(road.folder) + "\\debug.log");
}

struct Outcome {
    std::uint32_t status = 0xFFFFFFFF;  // stays so when the process never ends
    std::vector<std::string> names;
    std::vector<std::string> arguments;  // the path or name, or the handle, each call was given
    bool logExists = false;
    std::string log;
    std::vector<std::string> reportWrites;
    std::vector<std::string> openHandles;
};

struct Injection {
    std::string call;
    std::uint32_t lastError = 0;
    int occurrence = 0;  // among all calls of that name
};

Outcome runLauncher(const Road& road, const Injection* injection = nullptr) {
    FakeSystem fake;
    fake.executablePath = road.executablePath;
    fake.addBrowserFolder(road.folder);
    fake.stdErrorHandle = kStdError;
    fake.englishMessages[kFaultCode] = kFaultMessage;
    fake.clock = kClock;
    fake.timeZone.bias = kBias;
    road.setUp(fake);
    if (injection != nullptr) {
        fake.failCall(injection->call, injection->lastError, injection->occurrence);
    }

    Outcome run;
    try {
        runProcess(fake);
    } catch (const ProcessExit& exit) {
        run.status = exit.status;
    }
    for (const auto& call : fake.calls) {
        run.names.push_back(call.name);
        run.arguments.push_back(call.handle.empty() ? call.path : call.handle);
    }
    const std::string logPath = expand(road, "<log>");
    run.logExists = fake.exists(logPath);
    run.log = fake.contentOf(logPath);
    run.reportWrites = fake.stdErrorWrites;
    run.openHandles = fake.openHandles();
    return run;
}

bool argumentMatches(const Road& road, const char* pattern, const std::string& argument) {
    if (pattern == nullptr) return true;
    std::string expanded = expand(road, pattern);
    if (!expanded.empty() && expanded.back() == '*') {
        expanded.pop_back();
        return argument.compare(0, expanded.size(), expanded) == 0;
    }
    return argument == expanded;
}

// One call of a road's log, with the rows that describe it.
struct LoggedCall {
    std::size_t index;
    std::string name;
    std::string argument;
    int occurrenceOfName;
    int occurrenceOfArgument;
    std::vector<const Fault*> rows;
};

std::vector<LoggedCall> describeCalls(const Road& road, const Outcome& run) {
    std::vector<LoggedCall> out;
    std::map<std::string, int> ofName;
    std::map<std::pair<std::string, std::string>, int> ofArgument;
    for (std::size_t i = 0; i < run.names.size(); ++i) {
        LoggedCall call{i,
                        run.names[i],
                        run.arguments[i],
                        ++ofName[run.names[i]],
                        ++ofArgument[{run.names[i], run.arguments[i]}],
                        {}};
        for (const Fault& row : kFaults) {
            if (call.name == row.call && argumentMatches(road, row.argument, call.argument) &&
                (row.occurrence == 0 || row.occurrence == call.occurrenceOfArgument)) {
                call.rows.push_back(&row);
            }
        }
        out.push_back(std::move(call));
    }
    return out;
}

std::string describe(const LoggedCall& call) {
    return call.name + " [" + call.argument + "] (call " + std::to_string(call.index + 1) + ", " +
           std::to_string(call.occurrenceOfArgument) + ". with this argument)";
}

bool isReportWrite(const Outcome& run, std::size_t i) {
    return (run.names[i] == "WriteFile" && run.arguments[i] == "standard error") ||
           run.names[i] == "WriteConsoleW";
}

std::vector<std::string> reportOf(const std::string& text) { return {"panic: ", text, "\n", "\n"}; }

// The report's writes, the call dump checked by its opening only.
void expectReport(const std::vector<std::string>& writes, const std::string& text) {
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(writes.begin(), writes.begin() + 4), reportOf(text));
    EXPECT_EQ(writes[4].rfind("calls in progress", 0), 0u) << writes[4];
}

class EveryCallFault : public ::testing::TestWithParam<Road> {};

TEST_P(EveryCallFault, EachCallsFailureEndsTheRunAsTheTableSays) {
    const Road& road = GetParam();
    const Outcome plain = runLauncher(road);

    // The road itself.
    ASSERT_EQ(plain.status, road.status);
    ASSERT_TRUE(plain.openHandles.empty());
    if (road.text == nullptr) {
        ASSERT_FALSE(plain.logExists);
        ASSERT_TRUE(plain.reportWrites.empty());
    } else {
        const std::string text = expand(road, road.text);
        ASSERT_EQ(plain.log, kLocalHeader + text + "\n");
        expectReport(plain.reportWrites, text);
    }

    for (const LoggedCall& call : describeCalls(road, plain)) {
        if (call.rows.size() != 1) {
            ADD_FAILURE() << call.rows.size() << " rows describe " << describe(call);
            continue;
        }
        const Fault& row = *call.rows.front();
        if (row.effect == Effect::notFailable) continue;

        // Without a last-error value the cause is the invalid-argument code.
        for (const auto& [lastError, cause] :
             {std::pair<std::uint32_t, std::string>{kFaultCode, kFaultText},
              {0, "invalid argument"}}) {
            SCOPED_TRACE(describe(call) + " failing with last error " + std::to_string(lastError));
            const Injection injection{call.name, lastError, call.occurrenceOfName};
            const Outcome run = runLauncher(road, &injection);

            const bool fatal = row.effect == Effect::fatal || row.effect == Effect::fatalUnlogged;
            const std::uint32_t status = fatal ? 2 : road.status;
            const char* const textTemplate = fatal ? row.text : road.text;
            const std::string text =
                textTemplate == nullptr ? "" : replaceAll(expand(road, textTemplate), "%s", cause);
            EXPECT_EQ(run.status, status);

            if (textTemplate == nullptr || row.effect == Effect::fatalUnlogged ||
                row.effect == Effect::logNotOpened) {
                EXPECT_FALSE(run.logExists) << run.log;
            } else if (row.effect == Effect::logLineLost) {
                EXPECT_TRUE(run.logExists);
                EXPECT_EQ(run.log, "");
            } else {
                const char* header = row.effect == Effect::logInUtc ? kUtcHeader : kLocalHeader;
                EXPECT_EQ(run.log, header + text + "\n");
            }

            if (textTemplate == nullptr) {
                EXPECT_TRUE(run.reportWrites.empty());
            } else if (row.effect == Effect::reportWriteLost) {
                std::size_t lost = 0;
                for (std::size_t i = 0; i < call.index; ++i) lost += isReportWrite(plain, i);
                std::vector<std::string> expected = plain.reportWrites;
                expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(lost));
                EXPECT_EQ(run.reportWrites, expected);
            } else if (fatal) {
                expectReport(run.reportWrites, text);
            } else {
                EXPECT_EQ(run.reportWrites, plain.reportWrites);
            }

            std::vector<std::string> open;
            if (row.stillOpen != nullptr) open.push_back(expand(road, row.stillOpen));
            EXPECT_EQ(run.openHandles, open);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, EveryCallFault, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return std::string(info.param.name);
                         });

// A row that no road reaches would be an expectation that nothing checks.
TEST(EveryCallFaultTable, EveryRowDescribesACallOfSomeRoad) {
    std::map<const Fault*, bool> reached;
    for (const Road& road : kRoads) {
        for (const LoggedCall& call : describeCalls(road, runLauncher(road))) {
            for (const Fault* row : call.rows) reached[row] = true;
        }
    }
    for (const Fault& row : kFaults) {
        EXPECT_TRUE(reached[&row])
            << row.call << " [" << (row.argument ? row.argument : "*") << "] " << row.occurrence;
    }
}

}  // namespace
}  // namespace launcher
