#include "path_status.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fake_system.h"

namespace launcher {
namespace {

using testing::FakeSystem;
using testing::RecordedCall;

// An attribute that is neither the directory nor the reparse bit. Combined with them it shows that
// the query hands on the whole mask and that the predicates look only at their own bits.
constexpr std::uint32_t kArchive = 0x20;
constexpr std::uint32_t kDirectory = win::kFileAttributeDirectory;
constexpr std::uint32_t kReparse = win::kFileAttributeReparsePoint;

// The messages end in CR LF while the expected texts do not, so the tests that call this also
// check that the line end is trimmed. Tests that look only at names or codes do without it.
void giveMessages(FakeSystem& fake) {
    fake.englishMessages[2] = u"The system cannot find the file specified.\r\n";
    fake.englishMessages[3] = u"The system cannot find the path specified.\r\n";
    fake.englishMessages[5] = u"Access is denied.\r\n";
    fake.englishMessages[6] = u"The handle is invalid.\r\n";
    fake.englishMessages[8] = u"Not enough memory.\r\n";
    fake.englishMessages[67] = u"The network name cannot be found.\r\n";
}

// The calls that took a path, in order, as "Name path".
std::vector<std::string> pathCalls(const FakeSystem& fake) {
    // A call recorded with an empty path is dropped, so this list alone cannot show that an empty
    // path was handed over.
    std::vector<std::string> out;
    for (const RecordedCall& call : fake.calls) {
        if (!call.path.empty()) out.push_back(call.name + " " + call.path);
    }
    return out;
}

// ---- Failures --------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    // Handed to the query as it is, and expected back unchanged from the error.
    std::string path;
    std::vector<std::pair<std::string, std::uint32_t>> failures;  // call, last error
    // When true the path is added to the fake, so the query fails only through the listed calls.
    // When false the path's own absence can end a road.
    bool existsAsFile;
    // Built as operation, blank, path, colon, blank, message. An empty path therefore leaves "Stat
    // :" with nothing between the blank and the colon.
    std::string expectedText;
};

TEST(GetPathStatus, EachFailureNamesItsOperationTheCallersPathAndTheCode) {
    const FailureCase cases[] = {
        {"empty path", "", {}, false, "Stat : The system cannot find the path specified."},
        {"NUL character",
         std::string("D:\\a\0b", 6),
         {},
         false,
         std::string("Stat D:\\a\0b: invalid argument", 29)},
        {"open denied",
         "D:\\x",
         {{"GetFileAttributesExW", 5}, {"CreateFileW", 5}},
         true,
         "CreateFile D:\\x: Access is denied."},
        {"open of a missing file",
         "D:\\x",
         {},
         false,
         "CreateFile D:\\x: The system cannot find the file specified."},
        {"open fails leaving no code",
         "D:\\x",
         {{"GetFileAttributesExW", 5}, {"CreateFileW", 0}},
         true,
         "CreateFile D:\\x: invalid argument"},
        {"network name",
         "\\\\srv\\share\\x",
         {{"GetFileAttributesExW", 67}, {"CreateFileW", 67}},
         true,
         "CreateFile \\\\srv\\share\\x: The network name cannot be found."},
        {"information by handle",
         "D:\\x",
         {{"GetFileAttributesExW", 5}, {"GetFileInformationByHandle", 6}},
         true,
         "GetFileInformationByHandle D:\\x: The handle is invalid."},
        {"find after a sharing violation",
         "D:\\x",
         {{"CreateFileW", 32}},
         false,
         "FindFirstFile D:\\x: The system cannot find the file specified."},
        {"find fails leaving no code",
         "D:\\x",
         {{"GetFileAttributesExW", 32}, {"CreateFileW", 32}, {"FindFirstFileW", 0}},
         true,
         "FindFirstFile D:\\x: invalid argument"},
        {"full path after attributes",
         "x",
         {{"GetFullPathNameW", 8}},
         true,
         "FullPath x: Not enough memory."},
        {"full path after find",
         "x",
         {{"GetFileAttributesExW", 32}, {"CreateFileW", 32}, {"GetFullPathNameW", 0}},
         true,
         "FullPath x: invalid argument"},
    };
    for (const FailureCase& c : cases) {
        FakeSystem fake;
        giveMessages(fake);
        fake.addDirectory("D:");
        if (c.existsAsFile) fake.addFile(c.path);
        for (const auto& [call, code] : c.failures) fake.failCall(call, code);
        PathStatus status;
        const Error error = getPathStatus(fake, c.path, status);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error.kind(), ErrorKind::path) << c.name;
        EXPECT_EQ(error.path(), c.path) << c.name;
        EXPECT_EQ(error.text(fake), c.expectedText) << c.name;
        EXPECT_TRUE(fake.openHandles().empty()) << c.name;
    }
}

// A zero-terminated system call would stop at the NUL and query D:\a instead, so such a path has
// to be refused before the first call. The empty path is refused at the same point but with code
// 3, which makes it count as not found.
TEST(GetPathStatus, EmptyPathAndNulCharacterFailBeforeAnySystemCall) {
    for (const std::string& path : {std::string(), std::string("D:\\a\0b", 6)}) {
        FakeSystem fake;
        PathStatus status;
        const Error error = getPathStatus(fake, path, status);
        ASSERT_TRUE(error);
        // Both refusals carry this name, since no system call exists yet that the error could be
        // named after.
        EXPECT_EQ(error.name(), "Stat");
        EXPECT_EQ(error.cause().code(), path.empty() ? 3u : kInvalidArgumentCode);
        EXPECT_TRUE(fake.calls.empty());
    }
}

// ---- Roads -----------------------------------------------------------------------------

TEST(GetPathStatus, AttributeRoadDecidesWhenThereIsNoReparsePoint) {
    FakeSystem fake;
    fake.addDirectory("D:\\dir", kDirectory | kArchive);
    PathStatus status;
    // The returned Error is true when something failed, so ASSERT_FALSE means success here and in
    // the tests below.
    ASSERT_FALSE(getPathStatus(fake, "D:\\dir", status));
    EXPECT_EQ(status.attributes, kDirectory | kArchive);
    EXPECT_FALSE(status.nullDevice);
    EXPECT_EQ(fake.callNames(), std::vector<std::string>{"GetFileAttributesExW"});
}

// A link: the attribute query sees the link itself, an opened handle sees its target.
class LinkFake : public FakeSystem {
public:
    // Keyed by the path the handle was opened with. A path without an entry keeps the attributes
    // the base class reports.
    std::map<std::string, std::uint32_t> targetAttributes;

    bool getFileInformationByHandle(Handle file, std::uint32_t& attributes,
                                    std::uint32_t& lastError) override {
        const auto it = handles.find(file);
        // The base call still records itself and applies injected failures. The attributes are
        // replaced only after it succeeded, so a failed read stays a failure.
        const bool ok = FakeSystem::getFileInformationByHandle(file, attributes, lastError);
        if (ok && it != handles.end() && targetAttributes.count(it->second.path)) {
            attributes = targetAttributes[it->second.path];
        }
        return ok;
    }
};

// Every row starts from the same link attributes, directory plus reparse point, so the differing
// results can come only from what the handle reports.
TEST(GetPathStatus, ReparsePointTakesTheHandleRoadWhoseAttributesDecide) {
    struct Case {
        const char* name;
        // What the opened handle reports, and therefore what must end up in the status.
        std::uint32_t target;
        bool directory;
    };
    const Case cases[] = {
        {"link to a directory", kDirectory, true},
        {"link to a file", kArchive, false},
        {"still a reparse point when opened", kDirectory | kReparse, false},
    };
    for (const Case& c : cases) {
        LinkFake fake;
        fake.addDirectory("D:\\link", kDirectory | kReparse);
        fake.targetAttributes["D:\\link"] = c.target;
        PathStatus status;
        ASSERT_FALSE(getPathStatus(fake, "D:\\link", status)) << c.name;
        EXPECT_EQ(status.attributes, c.target) << c.name;
        EXPECT_EQ(isDirectoryStatus(status), c.directory) << c.name;
        // Comparing the full list also proves that the handle is closed after it was read and that
        // no directory search is made.
        EXPECT_EQ(fake.callNames(),
                  (std::vector<std::string>{"GetFileAttributesExW", "CreateFileW",
                                            "GetFileInformationByHandle", "CloseHandle"}))
            << c.name;
        EXPECT_TRUE(fake.openHandles().empty()) << c.name;
    }
}

// Asking for no access is enough to read attributes, and backup semantics is what lets CreateFileW
// open a directory at all. Comparing the flags for equality also rules out the flag that opens a
// reparse point itself, which would hide a link's target.
TEST(GetPathStatus, HandleRoadOpensWithBackupSemanticsAloneAndNoAccessOrSharing) {
    FakeSystem fake;
    fake.addDirectory("D:\\dir");
    fake.failCall("GetFileAttributesExW", 5);  // its code is never reported
    PathStatus status;
    ASSERT_FALSE(getPathStatus(fake, "D:\\dir", status));
    EXPECT_TRUE(isDirectoryStatus(status));
    // Asserted before element 0 is used. The list keeps entries of handles that have since been
    // closed, which is why the open can still be examined after the query.
    ASSERT_EQ(fake.everOpened.size(), 1u);
    const FakeSystem::HandleInfo& open = fake.everOpened[0];
    EXPECT_EQ(open.path, "D:\\dir");
    EXPECT_EQ(open.access, 0u);
    EXPECT_EQ(open.share, 0u);
    EXPECT_EQ(open.disposition, win::kOpenExisting);
    EXPECT_EQ(open.flags, win::kFileFlagBackupSemantics);
    EXPECT_TRUE(fake.openHandles().empty());
}

// The read fails with 5 and the close with 6, so the reported code tells which one was kept:
// cleaning up must not replace the error that matters.
TEST(GetPathStatus, HandleIsClosedEvenWhenItsInformationCannotBeRead) {
    FakeSystem fake;
    fake.addFile("D:\\x");
    fake.failCall("GetFileAttributesExW", 5);
    fake.failCall("GetFileInformationByHandle", 5);
    fake.failCall("CloseHandle", 6);  // its result is ignored
    PathStatus status;
    const Error error = getPathStatus(fake, "D:\\x", status);
    ASSERT_TRUE(error);
    EXPECT_EQ(error.name(), "GetFileInformationByHandle");
    EXPECT_EQ(error.cause().code(), 5u);
    // Counts the attempts instead of the open handles, because the close itself is made to fail
    // here.
    EXPECT_EQ(fake.countCalls("CloseHandle"), 1);
}

// Of the open failures tried in these tests, 32 is the one that leads on to FindFirstFileW. Codes
// 5, 67 and 0 and a missing file end the query at the open.
TEST(GetPathStatus, SharingViolationLeavesTheDecisionToTheFindRoad) {
    FakeSystem fake;
    fake.addFile("D:\\busy", {}, kArchive | 0x4);  // system file, held open without sharing
    fake.failCall("GetFileAttributesExW", 32);
    fake.failCall("CreateFileW", 32);
    PathStatus status;
    ASSERT_FALSE(getPathStatus(fake, "D:\\busy", status));
    EXPECT_EQ(status.attributes, kArchive | 0x4);
    // A search handle is released with FindClose, not with CloseHandle.
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"GetFileAttributesExW", "CreateFileW",
                                                          "FindFirstFileW", "FindClose"}));
    EXPECT_TRUE(fake.openHandles().empty());
}

// The attribute query succeeds here, its reparse bit leads to the open, and the open's 32 leads to
// the search. The search returns the link's own directory entry, so the reparse bit stays set and
// the link is not taken for a directory.
TEST(GetPathStatus, FindRoadReportsTheEntryItselfNotALinksTarget) {
    FakeSystem fake;
    fake.addDirectory("D:\\link", kDirectory | kReparse);
    fake.failCall("CreateFileW", 32);
    PathStatus status;
    ASSERT_FALSE(getPathStatus(fake, "D:\\link", status));
    EXPECT_EQ(status.attributes, kDirectory | kReparse);
    EXPECT_FALSE(isDirectoryStatus(status));
}

// ---- Full-path step ----------------------------------------------------------------------

TEST(GetPathStatus, FullPathStepRunsOnlyOnAttributeAndFindRoadsForRelativePaths) {
    struct Case {
        const char* name;
        std::string path;
        std::vector<std::string> failing;  // each fails with 32
        std::string expectedFullPath;      // empty: no full-path step
    };
    // The fake puts "C:\current\" before the path without tidying it, hence the doubled backslash
    // in the rooted row.
    const Case cases[] = {
        {"attribute road, relative", "x", {}, "C:\\current\\x"},
        {"attribute road, rooted without drive", "\\x", {}, "C:\\current\\\\x"},
        {"attribute road, drive-relative", "D:x", {}, "C:\\current\\D:x"},
        {"attribute road, absolute", "D:\\x", {}, ""},
        {"attribute road, share", "\\\\srv\\share\\x", {}, ""},
        {"find road, relative", "x", {"GetFileAttributesExW", "CreateFileW"}, "C:\\current\\x"},
        {"find road, absolute", "D:\\x", {"GetFileAttributesExW", "CreateFileW"}, ""},
        {"handle road, relative", "x", {"GetFileAttributesExW"}, ""},
    };
    for (const Case& c : cases) {
        FakeSystem fake;
        fake.addFile(c.path);
        // For CreateFileW the 32 is what opens the find road. In the handle-road row only the
        // attribute query fails, so the open succeeds and decides.
        for (const std::string& call : c.failing) fake.failCall(call, 32);
        PathStatus status;
        ASSERT_FALSE(getPathStatus(fake, c.path, status)) << c.name;
        // Checked beside fullPath because a needless call whose result was thrown away would also
        // leave fullPath empty.
        EXPECT_EQ(fake.countCalls("GetFullPathNameW"), c.expectedFullPath.empty() ? 0 : 1)
            << c.name;
        EXPECT_EQ(status.fullPath, c.expectedFullPath) << c.name;
        EXPECT_TRUE(fake.openHandles().empty()) << c.name;
    }
}

// The first call offers 100 units. If they are too few, the second call uses the size the first
// one reported. Length 400 needs 412 units with the zero and still takes two calls; doubling from
// 100 would take four.
TEST(GetPathStatus, FullPathBufferGrowsToTheReportedSize) {
    // The fake answers "C:\current\" + path: 11 + 88 units fit 100 with the zero, 11 + 89 not.
    struct Case {
        std::size_t length;
        int expectedCalls;
    };
    for (const Case c : {Case{88, 1}, Case{89, 2}, Case{400, 2}}) {
        FakeSystem fake;
        const std::string path(c.length, 'a');
        fake.addFile(path);
        PathStatus status;
        ASSERT_FALSE(getPathStatus(fake, path, status)) << c.length;
        EXPECT_EQ(fake.countCalls("GetFullPathNameW"), c.expectedCalls) << c.length;
        EXPECT_EQ(status.fullPath, "C:\\current\\" + path) << c.length;
    }
}

// ---- The null device ---------------------------------------------------------------------

TEST(GetPathStatus, ExactlyNulIsTheNullDeviceWithNoSystemCall) {
    FakeSystem fake;
    PathStatus status;
    ASSERT_FALSE(getPathStatus(fake, "NUL", status));
    EXPECT_TRUE(status.nullDevice);
    EXPECT_FALSE(isDirectoryStatus(status));
    EXPECT_TRUE(fake.calls.empty());
}

// The name is compared whole and with its case: a folder in front, a blank on either side or a
// lowercase letter makes it an ordinary path.
TEST(GetPathStatus, OtherSpellingsOfNulAreQueriedLikeAnyPath) {
    for (const std::string path : {"nul", "Nul", "D:\\x\\NUL", "NUL ", " NUL"}) {
        FakeSystem fake;
        PathStatus status;
        const Error error = getPathStatus(fake, path, status);
        EXPECT_TRUE(error) << path;  // the fake holds no such file
        EXPECT_FALSE(status.nullDevice) << path;
        ASSERT_FALSE(fake.calls.empty()) << path;
        EXPECT_EQ(fake.calls[0].name, "GetFileAttributesExW") << path;
        EXPECT_EQ(fake.calls[0].path, path) << path;
    }
}

// ---- Long form -----------------------------------------------------------------------------

// "D:\" followed by elements, `total` bytes long.
std::string absolutePathOfLength(std::size_t total) {
    std::string path = "D:\\dir\\";
    // Needs a total of at least 7, the length of "D:\dir\"; the unsigned subtraction would wrap
    // below that. For 247 it appends 240 letters.
    path += std::string(total - path.size(), 'f');
    return path;
}

TEST(GetPathStatus, SystemCallsGetTheLongFormFrom248BytesWhileErrorsKeepTheCallersPath) {
    struct Case {
        std::size_t length;
        bool rewritten;
    };
    for (const Case c : {Case{247, false}, Case{248, true}}) {
        FakeSystem fake;
        giveMessages(fake);
        const std::string path = absolutePathOfLength(c.length);
        ASSERT_EQ(path.size(), c.length);
        const std::string handedOver = c.rewritten ? "\\\\?\\" + path : path;
        fake.failCall("CreateFileW", 32);
        PathStatus status;
        const Error error = getPathStatus(fake, path, status);
        ASSERT_TRUE(error);
        EXPECT_EQ(pathCalls(fake), (std::vector<std::string>{"GetFileAttributesExW " + handedOver,
                                                             "CreateFileW " + handedOver,
                                                             "FindFirstFileW " + handedOver}))
            << c.length;
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(error.text(fake),
                  "FindFirstFile " + path + ": The system cannot find the file specified.");
    }
}

TEST(GetPathStatus, LongPathFoundUnderItsLongForm) {
    FakeSystem fake;
    const std::string path = absolutePathOfLength(300);
    // Stored under the prefixed name only, so the query succeeds only if it hands over the
    // rewritten path.
    fake.addFile("\\\\?\\" + path);
    PathStatus status;
    EXPECT_FALSE(getPathStatus(fake, path, status));
}

// ---- Tests on the outcome -----------------------------------------------------------------

TEST(IsNotFoundError, CountsMissingFilePathAndNetworkPathOneLevelDeep) {
    const Error sameText = messageError("file does not exist");
    struct Case {
        const char* name;
        Error error;
        bool notFound;
    };
    const Case cases[] = {
        {"code 2", windowsError(2), true},
        {"code 3", windowsError(3), true},
        {"code 53", windowsError(53), true},
        {"code 5", windowsError(5), false},
        {"code 67", windowsError(67), false},
        {"invalid argument", windowsError(kInvalidArgumentCode), false},
        {"path error, code 2", pathError("Stat", "D:\\x", windowsError(2)), true},
        {"path error, code 3", pathError("CreateFile", "D:\\x", windowsError(3)), true},
        {"path error, code 53", pathError("FindFirstFile", "D:\\x", windowsError(53)), true},
        {"path error, code 5", pathError("CreateFile", "D:\\x", windowsError(5)), false},
        {"path error, code 67", pathError("CreateFile", "D:\\x", windowsError(67)), false},
        {"system-call error, code 2", systemCallError("WaitForSingleObject", windowsError(2)),
         true},
        {"system-call error, code 5", systemCallError("WaitForSingleObject", windowsError(5)),
         false},
        {"shared message", fileDoesNotExistError(), true},
        {"same text, another error", sameText, false},
        {"path error over the shared message", pathError("Stat", "D:\\x", fileDoesNotExistError()),
         true},
        {"path error over the same text", pathError("Stat", "D:\\x", sameText), false},
        {"two levels deep",
         pathError("Stat", "D:\\x", pathError("CreateFile", "D:\\x", windowsError(2))), false},
        {"start failure is not looked into", startFailureError("D:\\x", windowsError(2)), false},
        {"other message", permissionDeniedError(), false},
        {"no error", Error(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNotFoundError(c.error), c.notFound) << c.name;
    }
}

// Joins the two halves: the query wraps its code exactly once, which is as deep as the predicate
// looks. The empty path qualifies through the code 3 it is given.
TEST(IsNotFoundError, HoldsForTheQueryOfAMissingPath) {
    struct Case {
        const char* name;
        std::string path;
        bool notFound;
    };
    const Case cases[] = {
        {"empty path", "", true},
        {"missing file in an existing folder", "D:\\dir\\x", true},
        {"missing folder", "D:\\none\\x", true},
    };
    for (const Case& c : cases) {
        FakeSystem fake;
        fake.addDirectory("D:\\dir");
        PathStatus status;
        EXPECT_EQ(isNotFoundError(getPathStatus(fake, c.path, status)), c.notFound) << c.name;
    }
}

TEST(IsDirectoryStatus, DirectoryBitWithoutReparsePoint) {
    struct Case {
        PathStatus status;
        bool directory;
    };
    // The initializers give nullDevice, attributes and fullPath in that order. The last row sets
    // the directory bit together with nullDevice and still expects false, so the null device takes
    // precedence.
    const Case cases[] = {
        {{false, kDirectory, {}}, true},
        {{false, kDirectory | kArchive, {}}, true},
        {{false, kDirectory | kReparse, {}}, false},
        {{false, kArchive, {}}, false},
        {{false, 0, {}}, false},
        {{true, kDirectory, {}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDirectoryStatus(c.status), c.directory)
            << c.status.nullDevice << " " << c.status.attributes;
    }
}

}  // namespace
}  // namespace launcher
