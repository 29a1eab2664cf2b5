// shell/scrap/tests/ClipboardTextTest.cpp
#include "shell/scrap/ClipboardText.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversion of text and line ends between the scrap and the clipboard with tables of
// cases, then the splitting of long lines into runs. Each case pairs the scrap form with the
// clipboard form; the test decides which of them is the input.
struct LineCase {
    const char* name;
    std::string scrap;
    std::string clipboard;
};

TEST(ClipboardText, LineEndsGoingOut) {
    const LineCase cases[] = {
        {"lone CR gets LF", "a\rb", "a\r\nb"},
        {"CR LF keeps one LF", "a\r\nb", "a\r\nb"},
        {"CR at the end gets LF", "a\r", "a\r\n"},
        {"two CRs", "\r\r", "\r\n\r\n"},
        {"no line end", "abc", "abc"},
        {"Mac Roman to UTF-8", "caf\x8E\r", "caf\xC3\xA9\r\n"},
    };
    for (const LineCase& c : cases) EXPECT_EQ(ScrapTextToClipboard(c.scrap), c.clipboard) << c.name;
}

TEST(ClipboardText, LineEndsComingIn) {
    // The columns keep their order, so here the last string is the input and the middle one the
    // expected result.
    const LineCase cases[] = {
        {"CR LF to CR, none left at the end", "a\rb\r", "a\r\nb\r\n"},
        {"several LFs after CR dropped", "a\rb", "a\r\n\n\nb"},
        {"lone CR kept", "a\rb", "a\rb"},
        {"LF of X clients to CR", "a\rb\r", "a\nb\n"},
        {"UTF-8 to Mac Roman", "na\x95ve", "na\xC3\xAFve"},
    };
    for (const LineCase& c : cases) EXPECT_EQ(ClipboardTextToScrap(c.clipboard), c.scrap) << c.name;
}

TEST(ClipboardText, LongLinesConvertInRunsOfAtMost16384Bytes) {
    // 40000 is 2 x 16384 + 7232.
    EXPECT_EQ(ScrapTextRuns(std::string(40000, 'x')), (std::vector<size_t>{16384, 16384, 7232}));
    // No empty run is reported between two carriage returns.
    EXPECT_EQ(ScrapTextRuns("ab\r\rcde\r"), (std::vector<size_t>{2, 3}));
    // A run boundary inside a multi-byte character does not split it.
    std::string utf8(16383, 'y');
    // The two bytes of the accented letter lie at 16383 and 16384, so a full run would end between
    // them; it ends at 16383 instead.
    utf8 += "\xC3\xA9z";
    const std::string mac = ClipboardTextToScrap(utf8);
    // 16383 letters, one byte for the accented letter and one for the z.
    ASSERT_EQ(mac.size(), 16385u);
    EXPECT_EQ(mac.substr(16383), "\x8Ez");
}

}  // namespace
