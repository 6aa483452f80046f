/*
 * Checks logError against a FakeSystem, which stands in for the Windows calls and keeps the files,
 * handles and call records that the assertions read. The fixture supplies a folder and a fixed
 * clock; a test then arranges a time zone, an old log or a failing call, logs its messages and
 * compares debug.log or the recorded calls. The time zone is remembered per system object, so
 * tests that need a fresh reading or an empty log build another FakeSystem.
 */
#include "error_log.h"

#include <gtest/gtest.h>

#include "fake_system.h"

namespace launcher {
namespace {

using testing::FakeSystem;

// 2017-10-05 14:03:09.75 UTC as FILETIME ticks.
constexpr std::uint64_t kOctoberFifth = 131516857897500000ull;
// FILETIME counts steps of 100 nanoseconds. The 0.75 s in kOctoberFifth is 7500000 ticks, and the
// expected header drops it instead of rounding up to 14:03:10.
constexpr std::uint64_t kTicksPerSecond = 10000000ull;

class ErrorLog : public ::testing::Test {
protected:
    FakeSystem fake;
    const std::string base = R"(D:\Apps)";
    const std::string logPath = R"(D:\Apps\debug.log)";
    void SetUp() override {
        fake.addDirectory(base);
        fake.clock = kOctoberFifth;
    }
    // Bound to the fixture's own system; a test with a second FakeSystem has to call logError
    // itself.
    void log(const std::string& text) { logError(fake, base, messageError(text)); }
};

TEST_F(ErrorLog, CreatesTheLogWithOneDatedLine) {
    log("Can not found the chrome browser");
    EXPECT_EQ(fake.contentOf(logPath), "2017/10/05 14:03:09 Can not found the chrome browser\n");
    ASSERT_EQ(fake.everOpened.size(), 1u);
    const auto& open = fake.everOpened[0];
    EXPECT_EQ(open.path, logPath);
    EXPECT_EQ(open.access, 0x80000004u);  // read, and append-only write
    EXPECT_EQ(open.share, 3u);
    EXPECT_EQ(open.disposition, 4u);  // OPEN_ALWAYS
    EXPECT_EQ(open.flags, 0x80u);
    EXPECT_EQ(fake.files[logPath].attributes, 0x80u);
    EXPECT_EQ(fake.countCalls("WriteFile"), 1);  // the whole line in one write
    EXPECT_TRUE(fake.openHandles().empty());
}

TEST_F(ErrorLog, AppendsAfterWhateverTheFileHolds) {
    fake.addFile(logPath, "old line without an end");
    log("exit status 1");
    // 61 seconds carry into the minute, so 14:03:09 becomes 14:04:10.
    fake.clock += 61 * kTicksPerSecond;
    log("exit status 2");
    // The first new entry runs straight on from the old text, because logError puts a line feed
    // after its own line and none before it.
    EXPECT_EQ(fake.contentOf(logPath),
              "old line without an end2017/10/05 14:03:09 exit status 1\n"
              "2017/10/05 14:04:10 exit status 2\n");
}

TEST_F(ErrorLog, WritesTheTextExactlyAsItIs) {
    // One line feed is added whatever the text ends with, so a text that brings its own ends in
    // two, and an empty text still leaves the header with its trailing space.
    const std::pair<std::string, std::string> cases[] = {
        {"", "2017/10/05 14:03:09 \n"},
        {"ends with a line feed\n", "2017/10/05 14:03:09 ends with a line feed\n\n"},
        {"first\r\nsecond", "2017/10/05 14:03:09 first\r\nsecond\n"},
        {"D:\\Caf\xC3\xA9 \"100%\"", "2017/10/05 14:03:09 D:\\Caf\xC3\xA9 \"100%\"\n"},
    };
    for (const auto& [text, line] : cases) {
        // Entries are appended, so a shared system would carry the earlier cases' lines into this
        // exact comparison.
        FakeSystem f;
        f.addDirectory(base);
        f.clock = kOctoberFifth;
        logError(f, base, messageError(text));
        EXPECT_EQ(f.contentOf(logPath), line);
    }
}

TEST_F(ErrorLog, ShowsLocalTimeOfTheSetting) {
    fake.timeZone.bias = -60;  // Central Europe: daylight saving from March to October
    // Windows defines UTC as local time plus bias, in minutes. In daylight time both values count:
    // -60 + -60 = -120, so 14:03:09 UTC shows as 16:03:09.
    fake.timeZone.daylightBias = -60;
    // Year 0 makes this a yearly rule: month 10, weekday 0 (Sunday), day 5 for the last one in the
    // month, 3 o'clock. The 5th of October comes before it.
    fake.timeZone.standardDate = {0, 10, 0, 5, 3, 0, 0, 0};
    fake.timeZone.daylightDate = {0, 3, 0, 5, 2, 0, 0, 0};
    fake.timeZoneId = 2;  // TIME_ZONE_ID_DAYLIGHT
    log("x");
    EXPECT_EQ(fake.contentOf(logPath), "2017/10/05 16:03:09 x\n");

    FakeSystem unreadable;
    unreadable.addDirectory(base);
    unreadable.clock = kOctoberFifth;
    unreadable.timeZone = fake.timeZone;
    // The zone data equals that of the first half, so plain UTC below can only come from the
    // failed query.
    unreadable.timeZoneId = win::kTimeZoneIdInvalid;
    logError(unreadable, base, messageError("x"));
    EXPECT_EQ(unreadable.contentOf(logPath), "2017/10/05 14:03:09 x\n");
}

TEST_F(ErrorLog, ReadsTheTimeZoneSettingOnceAndKeepsIt) {
    fake.timeZone.bias = -60;  // Central Europe, in daylight time on the 5th of October
    fake.timeZone.standardDate = {0, 10, 0, 5, 3, 0, 0, 0};
    fake.timeZone.daylightDate = {0, 3, 0, 5, 2, 0, 0, 0};
    fake.timeZone.daylightBias = -60;
    log("first");
    fake.timeZone = TimeZoneInformation{};  // the setting changes while the process runs
    // Read again, this setting would put the second line at 19:33:09.
    fake.timeZone.bias = -330;
    log("second");
    EXPECT_EQ(fake.countCalls("GetTimeZoneInformation"), 1);
    EXPECT_EQ(fake.contentOf(logPath),
              "2017/10/05 16:03:09 first\n"
              "2017/10/05 16:03:09 second\n");

    // An unreadable setting is kept as well: UTC to the end.
    FakeSystem unreadable;
    unreadable.addDirectory(base);
    unreadable.clock = kOctoberFifth;
    unreadable.failCall("GetTimeZoneInformation", 0);
    unreadable.timeZone = fake.timeZone;
    logError(unreadable, base, messageError("first"));
    logError(unreadable, base, messageError("second"));
    EXPECT_EQ(unreadable.countCalls("GetTimeZoneInformation"), 1);
    EXPECT_EQ(unreadable.contentOf(logPath),
              "2017/10/05 14:03:09 first\n"
              "2017/10/05 14:03:09 second\n");
}

TEST_F(ErrorLog, StaysSilentWhenTheLogCannotBeOpened) {
    fake.addDirectory(logPath);
    log("x");
    EXPECT_EQ(fake.countCalls("WriteFile"), 0);
    EXPECT_TRUE(fake.openHandles().empty());

    FakeSystem denied;
    denied.failCall("CreateFileW", 5);
    logError(denied, base, messageError("x"));
    // The open comes first: when it fails, neither the clock nor the time zone is read and there
    // is no handle to close.
    EXPECT_EQ(denied.callNames(), std::vector<std::string>{"CreateFileW"});
}

TEST_F(ErrorLog, ClosesTheFileWhenTheWriteFails) {
    fake.failCall("WriteFile", 112);  // ERROR_DISK_FULL
    log("x");
    // The close must not depend on the result of the write, or a full disk would leave a handle
    // behind.
    EXPECT_EQ(fake.countCalls("CloseHandle"), 1);
    EXPECT_TRUE(fake.openHandles().empty());
}

TEST_F(ErrorLog, HandsTheLogPathOverAsBuilt) {
    FakeSystem root;
    root.addDirectory(R"(D:\)");
    logError(root, R"(D:\)", messageError("x"));
    // The separator is added without a look at how the folder ends, hence the doubled backslash.
    EXPECT_EQ(root.everOpened.at(0).path, R"(D:\\debug.log)");

    // 248 bytes and more go in the long form; 247 as they are.
    for (std::size_t length : {247u, 248u}) {
        FakeSystem f;
        // Three bytes go to the drive root and ten to the log's name, which leaves 234 letters for
        // 247 and 235 for 248.
        const std::string folder =
            "D:\\" + std::string(length - 3 - 10, 'a');  // "\debug.log" is 10
        logError(f, folder, messageError("x"));
        ASSERT_EQ(f.calls.at(0).name, "CreateFileW");
        const std::string handed = f.calls.at(0).path;
        if (length == 247) {
            EXPECT_EQ(handed, folder + "\\debug.log");
        } else {
            EXPECT_EQ(handed, "\\\\?\\" + folder + "\\debug.log");
        }
    }
}

}  // namespace
}  // namespace launcher
