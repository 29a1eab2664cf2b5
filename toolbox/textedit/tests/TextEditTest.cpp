// toolbox/textedit/tests/TextEditTest.cpp
// TextEdit on the headless desktop: edit scripts on plain and styled records, the length
// limit, line breaking, offsets and points, clicks, scrolling and the style scrap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/display/HeadlessDisplay.h"
#include "testsupport/HeadlessDesktop.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/textedit/TextEdit.h"

namespace {

using testsupport::P;

// Drives TextEdit records through their public calls on a headless desktop and checks the text,
// selection, lines, runs, scroll position and pixels that result. Each test starts with a fresh
// desktop, an empty desk scrap and a window as the current port, whose font and size the new
// records take. Table tests make one record per case, let RunScript turn the steps into calls, and
// read the outcome back through Text or Runs. hTE_ is the record TearDown disposes of, so a test
// that disposes of it earlier must null it or put another record there. Time passes only as the
// tests move the fake clock.
class TextEditTest : public ::testing::Test {
protected:
    // TextFont and TextSize write to the current port, so they must come after SetPort.
    void SetUp() override {
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        Rect bounds{40, 40, 440, 600};
        window_ = NewCWindow(nullptr, &bounds, P("Text"), true, 0, reinterpret_cast<WindowPtr>(-1), false, 0);
        SetPort(window_);
        TextFont(geneva);
        TextSize(12);
        ZeroScrap();
    }
    // The record goes first, while the desktop it was made on is still running.
    void TearDown() override {
        if (hTE_) TEDispose(hTE_);
        testsupport::StopHeadlessDesktop();
    }

    // Rect fields run top, left, bottom, right, so the width sets the last one: 300 gives a right
    // edge of 310. Layout and view share the rectangle, so a new record is unscrolled. The old
    // hTE_ is overwritten without being disposed of; dispose of it before a second call.
    TEHandle Make(bool styled, int16_t width = 300) {
        Rect r{10, 10, 300, static_cast<int16_t>(10 + width)};
        hTE_ = styled ? TEStyleNew(&r, &r) : TENew(&r, &r);
        return hTE_;
    }

    // The length comes from teLength, as the text handle holds no terminating zero to stop at. The
    // result is a copy and outlives later edits.
    static std::string Text(TEHandle h) {
        return std::string(*TEGetText(h), size_t((*h)->teLength));
    }

    // The runs as "start:face" pairs, one style change to the next.
    static std::string Runs(TEHandle h) {
        // Each entry also carries the size after a slash: "0:1/12 5:0/12" is bold from 0 and plain
        // from 5, both at 12 points. Changes of font or colour alone start no entry, and empty
        // text gives an empty string.
        std::string out;
        TextStyle last{};
        for (int16_t i = 0; i < (*h)->teLength; ++i) {
            TextStyle s;
            TEGetStyle(i, &s, nullptr, nullptr, h);
            if (i == 0 || s.tsFace != last.tsFace || s.tsSize != last.tsSize)
                out += (out.empty() ? "" : " ") + std::to_string(i) + ":" + std::to_string(s.tsFace) +
                       "/" + std::to_string(s.tsSize);
            last = s;
        }
        return out;
    }

    WindowPtr window_ = nullptr;
    TEHandle hTE_ = nullptr;
};

// One step of an edit script.
struct Step {
    char op;          // 's' select a..b, 'k' key a, 't' type text, 'x' cut, 'c' copy, 'v' paste
                      // (private scrap), 'V' styled paste (desk scrap), 'b' bold the selection
    int a = 0, b = 0;
    const char* text = "";
};

// Steps run in order on one record, each seeing the selection the last one left. An op without a
// case is skipped silently.
void RunScript(const std::vector<Step>& steps, TEHandle h) {
    for (const Step& s : steps) {
        switch (s.op) {
            case 's': TESetSelect(s.a, s.b, h); break;
            case 'k': TEKey(static_cast<int16_t>(s.a), h); break;
            case 't':
                // The cast keeps codes above 127 from turning negative. The first key replaces a
                // selection; the others insert behind it.
                for (const char* c = s.text; *c; ++c) TEKey(static_cast<unsigned char>(*c), h);
                break;
            case 'x': TECut(h); break;
            case 'c': TECopy(h); break;
            case 'v': TEPaste(h); break;
            case 'V': TEStylePaste(h); break;
            case 'b': {
                TextStyle st{};
                st.tsFace = bold;
                // With doToggle, bold is taken off only when the whole selection has it; a mixed
                // selection becomes bold throughout.
                TESetStyle(doFace | doToggle, &st, true, h);
                break;
            }
            // Sets the selection to 24 points. With doSize alone, the zero font, face and colour
            // in st are not applied.
            case 'z': {
                TextStyle st{};
                st.tsSize = 24;
                TESetStyle(doSize, &st, true, h);
                break;
            }
        }
    }
}

TEST_F(TextEditTest, PlainEditScriptsGiveTextAndSelection) {
    struct Case {
        const char* name;
        const char* start;
        std::vector<Step> steps;
        const char* text;
        int selStart, selEnd;
    };
    // Traces: the arrow case collapses 1..3 to 3, steps to 4 and back to 3. In the cut case "Hello
    // " leaves "world", the typed space makes it 6 long, and the paste ends at 12. The down arrow
    // keeps the column: offset 1 on the first line becomes 4 + 1 = 5 on the second.
    const std::vector<Case> cases = {
        {"typing at the end", "", {{'t', 0, 0, "Hello"}}, "Hello", 5, 5},
        {"typing replaces the selection", "Hello world", {{'s', 0, 5}, {'t', 0, 0, "Bye"}}, "Bye world", 3, 3},
        {"backspace", "Hello", {{'k', 8}, {'k', 8}}, "Hel", 3, 3},
        {"backspace at the start does nothing", "Hello", {{'s', 0, 0}, {'k', 8}}, "Hello", 0, 0},
        {"forward delete", "Hello", {{'s', 1, 1}, {'k', 127}}, "Hllo", 1, 1},
        {"backspace deletes a selection", "Hello", {{'s', 1, 4}, {'k', 8}}, "Ho", 1, 1},
        {"arrows move and collapse", "Hello", {{'s', 1, 3}, {'k', 29}, {'k', 29}, {'k', 28}}, "Hello", 3, 3},
        {"left arrow stops at 0", "Hi", {{'s', 0, 0}, {'k', 28}}, "Hi", 0, 0},
        {"return starts a line", "ab", {{'s', 1, 1}, {'k', 13}}, "a\rb", 2, 2},
        {"down and up arrows", "abc\rdef", {{'s', 1, 1}, {'k', 31}}, "abc\rdef", 5, 5},
        {"up from the first line goes to 0", "abc", {{'s', 2, 2}, {'k', 30}}, "abc", 0, 0},
        {"cut and paste moves text", "Hello world",
         {{'s', 0, 6}, {'x'}, {'s', 5, 5}, {'t', 0, 0, " "}, {'v'}},
         "world Hello ", 12, 12},
        {"copy keeps the text", "abc", {{'s', 0, 3}, {'c'}, {'s', 3, 3}, {'v'}, {'v'}}, "abcabcabc", 9, 9},
        {"paste replaces the selection", "abc", {{'s', 0, 1}, {'c'}, {'s', 1, 3}, {'v'}}, "aa", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEHandle h = Make(false);
        TEActivate(h);
        // The insertion point is now at the end of the text, which is where scripts without a
        // first 's' step begin: two backspaces turn "Hello" into "Hel".
        TESetText(c.start, int32_t(std::strlen(c.start)), h);
        RunScript(c.steps, h);
        EXPECT_EQ(Text(h), c.text);
        EXPECT_EQ((*h)->selStart, c.selStart);
        EXPECT_EQ((*h)->selEnd, c.selEnd);
        TEDispose(h);
        hTE_ = nullptr;
    }
}

TEST_F(TextEditTest, StyledEditScriptsKeepTheirRuns) {
    struct Case {
        const char* name;
        const char* start;
        std::vector<Step> steps;
        const char* text;
        const char* runs;
    };
    // Typed text takes the style of the character before it, so XY at 5 stretches the bold run to
    // 7, unless a style was set at the insertion point itself. Neighbouring runs of equal style
    // join: pasting "abc" with bold "bc" after "def" gives one plain run over 0..4, then bold from
    // 4.
    const std::vector<Case> cases = {
        {"bold a word", "Hello world", {{'s', 0, 5}, {'b'}}, "Hello world", "0:1/12 5:0/12"},
        {"typing after bold stays bold", "Hello world", {{'s', 0, 5}, {'b'}, {'s', 5, 5}, {'t', 0, 0, "XY"}},
         "HelloXY world", "0:1/12 7:0/12"},
        {"typing at an insertion point after a style change takes it", "ab",
         {{'s', 1, 1}, {'b'}, {'t', 0, 0, "X"}}, "aXb", "0:0/12 1:1/12 2:0/12"},
        {"toggle twice is plain again", "abc", {{'s', 0, 3}, {'b'}, {'b'}}, "abc", "0:0/12"},
        {"toggle on a mixed selection adds", "abc", {{'s', 0, 1}, {'b'}, {'s', 0, 3}, {'b'}}, "abc", "0:1/12"},
        {"deleting across runs joins them", "abcdef", {{'s', 2, 4}, {'b'}, {'s', 1, 5}, {'k', 8}},
         "af", "0:0/12"},
        {"deleting inside a run keeps the others", "abcdef", {{'s', 2, 4}, {'b'}, {'s', 3, 3}, {'k', 8}},
         "abdef", "0:0/12 2:1/12 3:0/12"},
        {"cut and styled paste keeps the runs", "abcdef",
         {{'s', 1, 3}, {'b'}, {'s', 0, 3}, {'x'}, {'s', 3, 3}, {'V'}}, "defabc", "0:0/12 4:1/12"},
        {"size runs survive a copy and paste", "abcd",
         {{'s', 0, 2}, {'z'}, {'s', 0, 4}, {'c'}, {'s', 4, 4}, {'V'}}, "abcdabcd",
         "0:0/24 2:0/12 4:0/24 6:0/12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEHandle h = Make(true);
        TEActivate(h);
        TESetText(c.start, int32_t(std::strlen(c.start)), h);
        RunScript(c.steps, h);
        EXPECT_EQ(Text(h), c.text);
        EXPECT_EQ(Runs(h), c.runs);
        TEDispose(h);
        hTE_ = nullptr;
    }
}

TEST_F(TextEditTest, EditsPastTheLimitAreRefused) {
    TEHandle h = Make(false);
    // Ten characters short of the limit, so an insert of 20 must fail as a whole rather than fill
    // the space left.
    std::string big(31990, 'a');
    TESetText(big.data(), int32_t(big.size()), h);
    TESetSelect(0, 0, h);
    std::string more(20, 'b');
    // The private scrap holds 20 characters: a paste would make 32,010.
    TESetText(more.data(), 20, h);
    TESetSelect(0, 20, h);
    TECopy(h);
    // Replacing the record's text leaves the private scrap as it was, still holding the 20
    // characters.
    TESetText(big.data(), int32_t(big.size()), h);
    TESetSelect(5, 5, h);
    TEPaste(h);
    EXPECT_EQ((*h)->teLength, 31990);
    // A refused paste leaves the selection alone as well as the text.
    EXPECT_EQ((*h)->selStart, 5);
    TEInsert(more.data(), 20, h);
    EXPECT_EQ((*h)->teLength, 31990);
    // Replacing a selection counts it as removed.
    TESetSelect(0, 10, h);
    TEPaste(h);
    // 31,990 - 10 + 20 = 32,000: reaching the limit exactly is allowed. The insertion point
    // follows the pasted text, 0 + 20.
    EXPECT_EQ((*h)->teLength, 32000);
    EXPECT_EQ((*h)->selStart, 20);
    // The record is full, so the key is refused. The backspace below makes room for one character,
    // and the same key then fits.
    TEKey('x', h);
    EXPECT_EQ((*h)->teLength, 32000);
    TEKey(8, h);
    TEKey('x', h);
    EXPECT_EQ((*h)->teLength, 32000);
    // One character over the limit: the call is refused and the length stays at the 32,000 already
    // there.
    std::string tooBig(32001, 'c');
    TESetText(tooBig.data(), int32_t(tooBig.size()), h);
    EXPECT_EQ((*h)->teLength, 32000);
}

TEST_F(TextEditTest, StyledPastePastTheLimitIsRefused) {
    TEHandle h = Make(true);
    std::string text(100, 'a');
    TESetText(text.data(), 100, h);
    TESetSelect(0, 100, h);
    TECopy(h);   // puts 'TEXT' and 'styl' on the desk scrap
    std::string big(31950, 'z');
    TESetText(big.data(), int32_t(big.size()), h);
    TESetSelect(0, 0, h);
    // 31,950 + 100 would be 32,050, so nothing is pasted. With 50 characters selected, as below,
    // the sum is 31,950 - 50 + 100 = 32,000 and the paste goes through.
    TEStylePaste(h);
    EXPECT_EQ((*h)->teLength, 31950);
    TESetSelect(0, 50, h);
    TEStylePaste(h);
    EXPECT_EQ((*h)->teLength, 32000);
}

TEST_F(TextEditTest, LinesBreakAfterWordsAtTheWidth) {
    const char* text = "aaa bbb ccc\rdd";
    // Widths are measured in the port's own font, so the expected breaks do not depend on its
    // actual metrics.
    const int16_t upToB = TextWidth("aaa bbb ", 0, 8);
    struct Case {
        const char* name;
        int16_t width;
        int16_t crOnly;
        std::vector<int16_t> starts;
    };
    // The return at 11 belongs to the first paragraph, so the next line starts at 12, and the last
    // entry is the text length, 14. At the width of "aaa b" the word "bbb" does not fit and moves
    // down whole, giving 4. At the width of "aa" no word fits, so "aaa " splits into "aa" and "a
    // ".
    const std::vector<Case> cases = {
        {"wide enough: returns only", 1000, 0, {0, 12, 14}},
        {"two words fit", upToB, 0, {0, 8, 12, 14}},
        {"the spaces may hang", static_cast<int16_t>(TextWidth("aaa bbb", 0, 7)), 0, {0, 8, 12, 14}},
        {"one word fits", static_cast<int16_t>(TextWidth("aaa b", 0, 5)), 0, {0, 4, 8, 12, 14}},
        {"a word wider than the line is cut", static_cast<int16_t>(TextWidth("aa", 0, 2)), 0,
         {0, 2, 4, 6, 8, 10, 12, 14}},
        {"crOnly ignores the width", 10, -1, {0, 12, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEHandle h = Make(false, c.width);
        (*h)->crOnly = c.crOnly;
        // crOnly is already set here because this call lays out the lines that the checks read; a
        // later change would need a new layout.
        TESetText(text, int32_t(std::strlen(text)), h);
        // Stops the test on a wrong line count, so the loop below never reads entries past the
        // last valid one.
        ASSERT_EQ((*h)->nLines + 1, int(c.starts.size()));
        for (size_t i = 0; i < c.starts.size(); ++i) EXPECT_EQ((*h)->lineStarts[i], c.starts[i]) << i;
        TEDispose(h);
        hTE_ = nullptr;
    }
}

TEST_F(TextEditTest, OffsetsAndPointsRoundTrip) {
    for (int16_t just : {teJustLeft, teJustCenter, teJustRight}) {
        for (bool styled : {false, true}) {
            SCOPED_TRACE(std::to_string(just) + (styled ? " styled" : " plain"));
            TEHandle h = Make(styled);
            // Covers the awkward places: an empty line at offset 14, and a final return at 28 that
            // leaves offset 29, the text length, on an empty last line.
            const char* text = "one two\rthree\r\rfour five six\r";
            TESetText(text, int32_t(std::strlen(text)), h);
            TESetAlignment(just, h);
            if (styled) {
                // Selects "three" and makes it 24 points, so the lines differ in height and a
                // lookup assuming even spacing would fail.
                TESetSelect(8, 13, h);
                TextStyle st{};
                st.tsSize = 24;
                TESetStyle(doSize, &st, false, h);
            }
            for (int16_t o = 0; o <= (*h)->teLength; ++o) {
                Point p = TEGetPoint(o, h);
                // TEGetPoint answers with the bottom of the line, which is already the top of the
                // next one; one pixel up lies inside the right line.
                p.v = static_cast<int16_t>(p.v - 1);
                EXPECT_EQ(TEGetOffset(p, h), o) << "offset " << o;
            }
            // After the final return the caret sits on a line of its own.
            EXPECT_GT(TEGetPoint((*h)->teLength, h).v, TEGetPoint(static_cast<int16_t>((*h)->teLength - 1), h).v);
            TEDispose(h);
            hTE_ = nullptr;
        }
    }
}

TEST_F(TextEditTest, StyledLinesAreAsHighAsTheirTallestRun) {
    TEHandle h = Make(true);
    TESetText("ab\rcd\ref", 8, h);
    const int32_t plain = TEGetHeight(0, 0, h);
    // Only the "d" of the second line grows, yet that whole line must become taller.
    TESetSelect(4, 5, h);
    TextStyle st{};
    st.tsSize = 24;
    TESetStyle(doSize, &st, false, h);
    EXPECT_EQ(TEGetHeight(0, 0, h), plain);
    EXPECT_GT(TEGetHeight(1, 1, h), plain);
    // The range includes both end lines: two plain ones and the tall one between them.
    EXPECT_EQ(TEGetHeight(2, 0, h), 2 * plain + TEGetHeight(1, 1, h));
    // The lines may come in either order, and 99 and -5 are pinned to the last and the first line.
    EXPECT_EQ(TEGetHeight(0, 2, h), TEGetHeight(99, -5, h));
    int16_t lh = 0, asc = 0;
    TEGetStyle(4, &st, &lh, &asc, h);
    EXPECT_EQ(st.tsSize, 24);
    EXPECT_EQ(lh, TEGetHeight(1, 1, h));
    // The mode is both question and answer. Offsets 3..6 hold sizes 12, 24 and 12 in one font, so
    // the call returns false and only doFont remains.
    int16_t mode = doSize | doFont;
    TESetSelect(3, 6, h);
    EXPECT_FALSE(TEContinuousStyle(&mode, &st, h));
    EXPECT_EQ(mode, doFont);
    // The range cuts the text into "c", "d" and the return, one run each. The first three
    // characters lie in a single run, which also reaches past the range.
    EXPECT_EQ(TENumStyles(3, 6, h), 3);
    EXPECT_EQ(TENumStyles(0, 3, h), 1);
}

TEST_F(TextEditTest, StyleScrapsCarryRunsBackAndIntoInserts) {
    TEHandle h = Make(true);
    TESetText("abcdef", 6, h);
    TESetSelect(1, 3, h);
    TextStyle st{};
    st.tsFace = bold;
    TESetStyle(doFace, &st, false, h);
    // "abcd" with bold "bc" gives three runs, starting at 0, 1 and 3 counted from the start of the
    // selection.
    TESetSelect(0, 4, h);
    StScrpHandle scrap = TEGetStyleScrapHandle(h);
    ASSERT_NE(scrap, nullptr);
    ASSERT_EQ((*scrap)->scrpNStyles, 3);
    EXPECT_EQ(int32_t{(*scrap)->scrpStyleTab[1].scrpStartChar}, 1);   // copied: the record is packed
    EXPECT_EQ(int32_t{(*scrap)->scrpStyleTab[2].scrpStartChar}, 3);
    EXPECT_EQ((*scrap)->scrpStyleTab[1].scrpFace, bold);
    EXPECT_GT((*scrap)->scrpStyleTab[0].scrpHeight, 0);
    // Plain again, then the saved runs put back (as an undo does).
    st.tsFace = normal;
    TESetSelect(0, 6, h);
    TESetStyle(doFace, &st, false, h);
    EXPECT_EQ(Runs(h), "0:0/12");
    // Run starts in the scrap count from the range's start, here 0, so bold returns at 1..3.
    TEUseStyleScrap(0, 4, scrap, false, h);
    EXPECT_EQ(Runs(h), "0:0/12 1:1/12 3:0/12");
    // An insert with the scrap takes its runs; without one, the style at the insertion.
    TESetSelect(6, 6, h);
    // At offset 6 the scrap's starts 0, 1 and 3 become 6, 7 and 9. The run at 6 is plain like the
    // text before it and joins that run, so it is not listed.
    TEStyleInsert("wxyz", 4, scrap, h);
    EXPECT_EQ(Runs(h), "0:0/12 1:1/12 3:0/12 7:1/12 9:0/12");
    EXPECT_EQ((*h)->selStart, 10);
    // The character before offset 10 is plain, so the new one joins its run and the list stays the
    // same.
    TEStyleInsert("!", 1, nullptr, h);
    EXPECT_EQ(Runs(h), "0:0/12 1:1/12 3:0/12 7:1/12 9:0/12");
    // A damaged scrap (more runs than bytes) is read only as far as it goes.
    (*scrap)->scrpNStyles = 400;
    TESetSelect(0, 0, h);
    TEStyleInsert("q", 1, scrap, h);
    // 11 + 1 characters: the text still goes in although the scrap's run count is wrong.
    EXPECT_EQ((*h)->teLength, 12);
    DisposeHandle(reinterpret_cast<Handle>(scrap));
    // Assigning hTE_ hands the new plain record to TearDown, while h still names the styled one,
    // disposed of next.
    EXPECT_EQ(TEGetStyleScrapHandle(hTE_ = Make(false)), nullptr);
    TEDispose(h);
}

// Counts the black pixels of a rectangle of the current port.
int BlackPixels(const Rect& r) {
    // The right and bottom edges are left out, as in QuickDraw rectangles.
    int n = 0;
    for (int16_t v = r.top; v < r.bottom; ++v)
        for (int16_t h = r.left; h < r.right; ++h) n += GetPixel(h, v) ? 1 : 0;
    return n;
}

// The caret is inverted beside the characters, never over them: bold digits fill their
// advance to its last column, and a dialog's number field showed "345" with the 5's right
// edge wiped out by the caret.
TEST_F(TextEditTest, TheCaretWipesNoPixelOfTheText) {
    // These settings go to the port before Make, since a record takes its font when it is created.
    const struct { int16_t font, size; Style face; } cases[] = {
        {systemFont, 12, 0}, {geneva, 9, bold}, {geneva, 12, 0}, {monaco, 9, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.font) + "/" + std::to_string(c.size));
        TextFont(c.font);
        TextSize(c.size);
        TextFace(c.face);
        TEHandle h = Make(false);
        TESetText("345", 3, h);
        const Rect view = (*h)->viewRect;
        // Pixels are taken row by row over the same rectangle, so an index means the same spot in
        // both pictures compared below.
        const auto pixels = [&] {
            std::vector<bool> p;
            for (int16_t v = view.top; v < view.bottom; ++v)
                for (int16_t x = view.left; x < view.right; ++x) p.push_back(GetPixel(x, v));
            return p;
        };
        // Before and after the text (where typing puts it); between two glyphs that touch no
        // column is free.
        for (int16_t at : {0, 3}) {
            // On the second pass the record is still active from the first, so its caret must go
            // before the bare text is pictured.
            TEDeactivate(h);
            EraseRect(&view);
            TEUpdate(&view, h);
            const std::vector<bool> text = pixels();
            TESetSelect(at, at, h);
            TEActivate(h);
            const std::vector<bool> shown = pixels();
            int wiped = 0, added = 0;
            for (size_t n = 0; n < text.size(); ++n) {
                // A wiped pixel was black and turned white; an added one is the caret itself.
                // Requiring some added pixels keeps the test from passing when no caret is drawn
                // at all.
                wiped += text[n] && !shown[n];
                added += !text[n] && shown[n];
            }
            EXPECT_EQ(wiped, 0) << "caret at " << at;
            EXPECT_GT(added, 0) << "caret at " << at;
        }
        TEDispose(h);
        hTE_ = nullptr;
    }
}

TEST_F(TextEditTest, DrawingShowsTextCaretAndHighlight) {
    TEHandle h = Make(false);
    TESetText("Hello", 5, h);
    Rect view = (*h)->viewRect;
    EraseRect(&view);
    TEUpdate(&view, h);
    const int text = BlackPixels(view);
    EXPECT_GT(text, 0);
    // The caret of an active record is drawn and blinks away.
    TEActivate(h);
    const Point caret = TEGetPoint(5, h);
    // One column wide and the lowest four rows of the line, at the insertion point after the last
    // character.
    Rect caretRect{static_cast<int16_t>(caret.v - 4), caret.h, caret.v, static_cast<int16_t>(caret.h + 1)};
    EXPECT_GT(BlackPixels(caretRect), 0);
    events::AdvanceFakeClock(GetCaretTime());
    TEIdle(h);
    EXPECT_EQ(BlackPixels(caretRect), 0);
    // A highlighted selection inverts its characters.
    TESetSelect(0, 5, h);
    // Glyphs cover less than half of their cells, so inverting them leaves more black than before.
    EXPECT_GT(BlackPixels(view), text);
    TEDeactivate(h);
    EXPECT_EQ(BlackPixels(view), text);
    // A text box erases its box and draws there.
    Rect box{100, 20, 160, 200};
    PaintRect(&box);
    TETextBox("Boxed words", 11, &box, teCenter);
    const int boxed = BlackPixels(box);
    EXPECT_GT(boxed, 0);
    EXPECT_LT(boxed, (box.bottom - box.top) * (box.right - box.left) / 4);
}

TEST_F(TextEditTest, DoubleClickSelectsAWord) {
    TEHandle h = Make(false);
    TESetText("alpha beta gamma", 16, h);
    TEActivate(h);
    Point p = TEGetPoint(8, h);   // inside "beta"
    // Two pixels up is inside the line, and one to the right of the character's left edge is still
    // nearest to offset 8.
    p.v = static_cast<int16_t>(p.v - 2);
    p.h = static_cast<int16_t>(p.h + 1);
    TEClick(p, false, h);
    EXPECT_EQ((*h)->selStart, 8);
    EXPECT_EQ((*h)->selEnd, 8);
    events::AdvanceFakeClock(2);
    // Only two ticks after the first click at the same place, so this is a double click and takes
    // "beta", offsets 6 to 10.
    TEClick(p, false, h);
    EXPECT_EQ((*h)->selStart, 6);
    EXPECT_EQ((*h)->selEnd, 10);
    // Too slow for a double click: a caret again.
    events::AdvanceFakeClock(GetDblTime() + 1);
    TEClick(p, false, h);
    EXPECT_EQ((*h)->selStart, 8);
    EXPECT_EQ((*h)->selEnd, 8);
    // Shift extends from the far end.
    Point q = TEGetPoint(14, h);
    q.v = static_cast<int16_t>(q.v - 2);
    events::AdvanceFakeClock(GetDblTime() + 1);
    // The insertion point at 8 stays as the fixed end and 14 becomes the other. The wait before it
    // keeps the click from counting as a double click, which would select whole words.
    TEClick(q, true, h);
    EXPECT_EQ((*h)->selStart, 8);
    EXPECT_EQ((*h)->selEnd, 14);
}

// A global, because a click loop procedure receives no arguments through which to reach the test.
int gLoopCalls = 0;
// Returning true keeps the tracking going; false would end the drag early.
Boolean CountingLoop() {
    ++gLoopCalls;
    return true;
}

TEST_F(TextEditTest, DraggingSelectsAndCallsTheClickLoop) {
    TEHandle h = Make(false);
    TESetText("alpha beta gamma", 16, h);
    TEActivate(h);
    TESetClickLoop(CountingLoop, h);
    gLoopCalls = 0;
    // The whole drag is queued before TEClick is called, because TEClick tracks the mouse itself
    // and the test gets no turn until it returns.
    Point from = TEGetPoint(2, h), to = TEGetPoint(13, h);
    // Window content starts at 40, 40 on the screen.
    host::Headless().PostMouseDown(static_cast<int16_t>(from.h + 40), static_cast<int16_t>(from.v - 2 + 40));
    host::Headless().PostMouseMove(static_cast<int16_t>(to.h + 40), static_cast<int16_t>(to.v - 2 + 40));
    host::Headless().PostPause(1);
    host::Headless().PostMouseUp(static_cast<int16_t>(to.h + 40), static_cast<int16_t>(to.v - 2 + 40));
    EventRecord e;
    // Takes the press off the queue, leaving the move and the release for TEClick to find.
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    // Events carry screen coordinates, while TEClick expects the port's own: this removes the 40
    // added above.
    GlobalToLocal(&e.where);
    TEClick(e.where, false, h);
    EXPECT_EQ((*h)->selStart, 2);
    EXPECT_EQ((*h)->selEnd, 13);
    EXPECT_GT(gLoopCalls, 0);
}

TEST_F(TextEditTest, CaretBlinksAtTheCaretTime) {
    TEHandle h = Make(false);
    TESetText("abc", 3, h);
    TEActivate(h);
    EXPECT_EQ((*h)->caretState, 1);
    // No time has passed since activation, so this idle call must leave the caret on. Each later
    // one follows a full caret time and flips it.
    TEIdle(h);
    EXPECT_EQ((*h)->caretState, 1);
    events::AdvanceFakeClock(GetCaretTime());
    TEIdle(h);
    EXPECT_EQ((*h)->caretState, 0);
    events::AdvanceFakeClock(GetCaretTime());
    TEIdle(h);
    EXPECT_EQ((*h)->caretState, 1);
    // The caret is showing at this point, so deactivating has to remove it.
    TEDeactivate(h);
    EXPECT_EQ((*h)->caretState, 0);
}

TEST_F(TextEditTest, PinScrollStopsAtTheTextsEnds) {
    // The view is 50 pixels high, from 10 to 60, far less than twenty lines need.
    Rect r{10, 10, 60, 200};
    hTE_ = TENew(&r, &r);
    TEHandle h = hTE_;
    std::string text;
    for (int i = 0; i < 20; ++i) text += "line\r";
    TESetText(text.data(), int32_t(text.size()), h);
    const int32_t height = TEGetHeight(99, 0, h);
    // The text already starts at the top of the view, so scrolling it down is held at 10.
    TEPinScroll(0, 30, h);
    EXPECT_EQ((*h)->destRect.top, 10);
    TEPinScroll(0, -10000, h);
    // The large scroll stops when the end of the text meets the bottom of the view at 60. The
    // unpinned TEScroll below then moves 5 beyond that, to 65.
    EXPECT_EQ((*h)->destRect.top + height, 60);
    TEScroll(0, 5, h);
    EXPECT_EQ((*h)->destRect.top + height, 65);
    // With auto view, moving the caret brings it into view.
    TEAutoView(true, h);
    TESetSelect(0, 0, h);
    TESelView(h);
    EXPECT_EQ((*h)->destRect.top, 10);
}

TEST_F(TextEditTest, StyleScrapIsBigEndianOnTheScrap) {
    TEHandle h = Make(true);
    TESetText("abcd", 4, h);
    TESetSelect(2, 4, h);
    TextStyle st{};
    st.tsFace = italic;
    TESetStyle(doFace, &st, false, h);
    // The copied "bcd" has a plain run at 0 and an italic one at 1, as starts count from the
    // selection.
    TESetSelect(1, 4, h);
    TECopy(h);
    Handle styl = NewHandle(0);
    int32_t offset = 0;
    ASSERT_EQ(GetScrap(styl, 'styl', &offset), StScrpSize(2));
    // Reading single bytes makes the checks independent of the machine's own byte order. 2 + 20
    // skips the run count and the first run; within a run the start is at 0, the face at 10 and
    // the size at 12.
    const unsigned char* b = reinterpret_cast<unsigned char*>(*styl);
    EXPECT_EQ(b[0] << 8 | b[1], 2);                                   // run count
    EXPECT_EQ(b[2 + 20 + 0] << 24 | b[2 + 20 + 3], 1);               // second run starts at 1
    EXPECT_EQ(b[2 + 20 + 10], italic);
    EXPECT_EQ(b[2 + 20 + 12] << 8 | b[2 + 20 + 13], 12);
    DisposeHandle(styl);
    // A run count past the record's size is caught.
    unsigned char damaged[22] = {0, 5};
    EXPECT_FALSE(StyleScrapByteOrder(false, damaged, 22));
}

// A record whose port is gone, with no port current, still gives its selection and style
// scrap: a text kept while its window closed is saved afterwards.
TEST_F(TextEditTest, ARecordAnswersWithNoPortCurrent) {
    TEHandle h = Make(true);
    TESetText("kept text", 9, h);
    (**h).inPort = nullptr;
    SetPort(nullptr);
    // The end is pinned to the text length, 9, so a large number selects everything.
    TESetSelect(0, 32767, h);
    EXPECT_EQ((**h).selEnd, 9);
    StScrpHandle styles = TEGetStyleScrapHandle(h);
    ASSERT_NE(styles, nullptr);
    DisposeHandle(reinterpret_cast<Handle>(styles));
    // Calls that set a port for their own work must put back even a null one.
    GrafPtr now = nullptr;
    GetPort(&now);
    EXPECT_EQ(now, nullptr) << "no port is left current";
}

}  // namespace
