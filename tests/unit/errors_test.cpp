/*
 * Checks how errors turn into text, how they compare and how a name is quoted. An Error may wrap
 * another as its cause, and text() takes the system because the wording of Windows codes comes
 * from FormatMessageW, which FakeSystem answers from its message tables. For such a code
 * windowsErrorText uses fixed texts in the application range, otherwise US English, then the
 * system's language, then the bare number. quotedForm needs no system at all.
 */
#include "errors.h"

#include <gtest/gtest.h>

#include "browser_process.h"
#include "error_text.h"
#include "fake_system.h"

namespace launcher {
namespace {

using testing::FakeSystem;

class ErrorTexts : public ::testing::Test {
protected:
    FakeSystem fake;
    void SetUp() override {
        // Stored with the line ending that Windows puts after its messages; the expected texts
        // lack it, so the lookup has to strip it.
        fake.englishMessages[2] = u"The system cannot find the file specified.\r\n";
        fake.englishMessages[5] = u"Access is denied.\r\n";
    }
};

TEST_F(ErrorTexts, EachKindComposesItsText) {
    const Error notFound = windowsError(2);
    // A cause follows its context after a colon and a space, and causes nest, as in the start
    // failure around a path error. A last error of 0 turns into "invalid argument" instead of a
    // success text. Exit codes print as unsigned decimals, so 0xFFFFFFFF gives 4294967295 and not
    // -1.
    const std::pair<Error, std::string> cases[] = {
        {messageError("Can not found the chrome browser"), "Can not found the chrome browser"},
        {messageError(""), ""},
        {pathError("CreateFile", R"(D:\x\chrome\chrome.exe)", windowsError(5)),
         R"(CreateFile D:\x\chrome\chrome.exe: Access is denied.)"},
        {systemCallError("WaitForSingleObject", lastErrorCause(0)),
         "WaitForSingleObject: invalid argument"},
        {notFound, "The system cannot find the file specified."},
        {startFailureError(R"(D:\Apps\chrome\chrome.exe)", fileDoesNotExistError()),
         R"(exec: "D:\\Apps\\chrome\\chrome.exe": file does not exist)"},
        // Only the name is quoted; the path inside the cause keeps single backslashes.
        {startFailureError(R"(D:\a)", pathError("FindFirstFile", R"(D:\a)", windowsError(5))),
         R"(exec: "D:\\a": FindFirstFile D:\a: Access is denied.)"},
        {exitStatusError({7, 1, {}}), "exit status 1"},
        {exitStatusError({7, 259, {}}), "exit status 259"},
        {exitStatusError({7, 0xC0000005, {}}), "exit status 3221225477"},
        {exitStatusError({7, 0xFFFFFFFF, {}}), "exit status 4294967295"},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.text(fake), text);
    }
}

TEST_F(ErrorTexts, TemplateKeepsTheOperandTextOfItsMaking) {
    fake.englishMessages[5] = u"Access is denied.\r\n";
    // The percent sign in the path would be taken for a conversion if the filled text were ever
    // used as a format again.
    const Error cause = pathError("CreateFile", R"(D:\My 100% Apps\userdata)", windowsError(5));
    const Error err = messageErrorFromTemplate("Found the userdata dir error: %s", cause, fake);
    // The template has already turned the cause into plain text, so this change must not show; a
    // cause kept as an Error would be looked up anew by text().
    fake.englishMessages[5] = u"Changed later.";
    EXPECT_EQ(err.kind(), ErrorKind::message);
    EXPECT_EQ(
        err.text(fake),
        R"(Found the userdata dir error: CreateFile D:\My 100% Apps\userdata: Access is denied.)");
    // Only the template's own %s is replaced; the same characters inside the operand are copied as
    // they are.
    EXPECT_EQ(fillTemplate("--user-data-dir=%s", "D:\\%s %d"), "--user-data-dir=D:\\%s %d");
}

TEST_F(ErrorTexts, EqualityIsByCodeForWindowsCodesAndIdentityOtherwise) {
    EXPECT_EQ(windowsError(2), windowsError(2));
    EXPECT_NE(windowsError(2), windowsError(3));
    // Equal wording is not enough: both read "file does not exist", yet only the predefined error
    // has that identity.
    EXPECT_NE(messageError("file does not exist"), fileDoesNotExistError());
    EXPECT_EQ(fileDoesNotExistError(), fileDoesNotExistError());
    EXPECT_EQ(fileDoesNotExistError().text(fake), "file does not exist");
    EXPECT_EQ(permissionDeniedError().text(fake), "permission denied");
    // A default Error means that nothing failed, so it tests as false.
    EXPECT_FALSE(Error());
}

TEST_F(ErrorTexts, ApplicationRangeNeedsNoSystemCall) {
    // Several codes may share one text, as 0x20000018 and 0x20000019 do, so the text does not lead
    // back to the code.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x20000000, "argument list too long"},
        {0x20000001, "permission denied"},
        {0x20000006, "resource temporarily unavailable"},
        {0x20000018, "resource deadlock avoided"},
        {0x20000019, "resource deadlock avoided"},
        {0x20000027, "invalid argument"},
        {0x2000002A, "is a directory"},
        {0x2000005E, "operation not supported"},
        {0x20000062, "operation not supported"},
        {0x2000007F, "resource temporarily unavailable"},
        {0x20000082, "not supported by windows"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(windowsErrorText(code, fake), text) << std::hex << code;
    }
    // Counted after the whole loop, so one lookup for any of these codes would fail the test.
    EXPECT_EQ(fake.countCalls("FormatMessageW"), 0);
}

TEST_F(ErrorTexts, SystemMessageIsAskedForInUsEnglishFirst) {
    fake.systemLanguageMessages[5] = u"Zugriff verweigert\r\n";
    // Both languages know code 5 here; the English text wins and the second lookup is not made.
    EXPECT_EQ(windowsErrorText(5, fake), "Access is denied.");
    EXPECT_EQ(fake.countCalls("FormatMessageW"), 1);
}

TEST_F(ErrorTexts, SystemMessageLookupFallsBackToTheSystemLanguageThenToTheNumber) {
    fake.systemLanguageMessages[32] = u"Der Prozess kann nicht zugreifen.\r\n";
    EXPECT_EQ(windowsErrorText(32, fake), "Der Prozess kann nicht zugreifen.");
    // One call for US English, which has no text for 32, and one for the system's language.
    EXPECT_EQ(fake.countCalls("FormatMessageW"), 2);

    // One past the last code of the table above, so it is no longer given a fixed text; 0x20000083
    // is 536871043 in decimal.
    EXPECT_EQ(windowsErrorText(0x20000083, fake), "winapi error #536871043");
    EXPECT_EQ(windowsErrorText(0xC0000005, fake), "winapi error #3221225477");

    // Carriage returns and line feeds are cut from the end in any mix, up to the first other
    // character: the tab and the space stay, as does the line break in the middle.
    fake.englishMessages[1] = u"Line one.\r\nLine two. \t\r\n\n\r";
    EXPECT_EQ(windowsErrorText(1, fake), "Line one.\r\nLine two. \t");
    fake.englishMessages[4] = u"Insert %1 stays.";
    EXPECT_EQ(windowsErrorText(4, fake), "Insert %1 stays.");
    // A message that was found but holds only a line ending gives an empty text, not the number.
    fake.englishMessages[6] = u"\r\n";
    EXPECT_EQ(windowsErrorText(6, fake), "");
    // Half a surrogate pair has no UTF-8 form, so U+FFFD, the bytes EF BF BD, takes its place.
    fake.englishMessages[7] = u"lone \xD800 surrogate";
    EXPECT_EQ(windowsErrorText(7, fake), "lone \xEF\xBF\xBD surrogate");
    // A message that does not fit 300 units with its terminating zero fails both lookups.
    fake.englishMessages[8] = std::u16string(300, u'x');
    EXPECT_EQ(windowsErrorText(8, fake), "winapi error #8");
    // 299 units and the terminating zero fill the 300 exactly, the longest message that still gets
    // through.
    fake.englishMessages[9] = std::u16string(299, u'x');
    EXPECT_EQ(windowsErrorText(9, fake), std::string(299, 'x'));
}

TEST(QuotedForm, EscapesWhatIsNotPrintable) {
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"a b", R"("a b")"},
        {R"(D:\Apps\chrome\chrome.exe)", R"("D:\\Apps\\chrome\\chrome.exe")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"\xE4\xB8\xAD\xC3\xA9", "\"\xE4\xB8\xAD\xC3\xA9\""},  // CJK ideograph, accented letter
        {"\xC2\xA0", R"("\u00a0")"},
        {"\xE3\x80\x80", R"("\u3000")"},
        {"\xEF\xBB\xBF", R"("\ufeff")"},
        {"\x01", R"("\x01")"},
        {"\x07\x08\t\n\x0B\x0C\r", R"("\a\b\t\n\v\f\r")"},
        {"\x1F", R"("\x1f")"},
        {"\x7F", R"("\u007f")"},
        {"\xC2\xAD", R"("\u00ad")"},
        {"\xE0\xA1\xA0", R"("\u0860")"},  // unassigned in Unicode 9.0
        {"\xF3\xB0\x80\x80", R"("\U000f0000")"},
        {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        // Bytes that form no valid sequence, one escape per byte.
        {"\xFF", R"("\xff")"},
        {"\x80x", R"("\x80x")"},
        {"\xC0\xAF", R"("\xc0\xaf")"},                  // overlong
        {"\xE4\xB8", R"("\xe4\xb8")"},                  // cut off
        {"\xED\xA0\x80", R"("\xed\xa0\x80")"},          // encoded surrogate
        {"\xF4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // above U+10FFFF
    };
    for (const auto& [name, quoted] : cases) {
        EXPECT_EQ(quotedForm(name), quoted);
    }
}

}  // namespace
}  // namespace launcher
