// The abstract text pane over a plain string store: the arrow keys with and without
// shift, the vertical column, the completion key, and commands in panes that may not
// edit or style.
#include <cstring>
#include <string>

#include "framework/text/CAbstractText.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "toolbox/sound/Sound.h"

namespace {

// Text in a string; lines end after each carriage return; each line 10 pixels high.
class StringText : public CAbstractText {
public:
    int16_t InsertTextPtr(Ptr p, int32_t n, Boolean) override {
        text.replace(static_cast<size_t>(s), static_cast<size_t>(e - s), p, static_cast<size_t>(n));
        s = e = s + n;
        return 0;
    }
    void SetSelection(int32_t a, int32_t b, Boolean) override {
        s = a;
        e = b;
    }
    void GetSelection(int32_t* a, int32_t* b) override {
        *a = s;
        *b = e;
    }
    int32_t GetLength() override { return static_cast<int32_t>(text.size()); }
    Handle CopyTextRange(int32_t a, int32_t b) override {
        Handle h = NewHandle(b - a);
        std::memcpy(*h, text.data() + a, static_cast<size_t>(b - a));
        return h;
    }
    int32_t FindLine(int32_t offset) override {
        int32_t line = 0;
        for (int32_t i = 0; i < offset && i < GetLength(); ++i) line += text[static_cast<size_t>(i)] == '\r';
        return line;
    }
    int32_t FindCharOffset(int32_t line) override {
        int32_t at = 0;
        for (int32_t l = 0; l < line; ++l) at = static_cast<int32_t>(text.find('\r', static_cast<size_t>(at))) + 1;
        return at;
    }
    int32_t GetNumLines() override { return FindLine(GetLength()) + 1; }
    int32_t GetHeight(int32_t a, int32_t b) override { return (b - a + 1) * 10; }
    void TypeChar(unsigned char c, int16_t) override {
        char ch = static_cast<char>(c);
        InsertTextPtr(&ch, 1, true);
    }
    void PerformEditCommand(int32_t command) override { performed = command; }
    void CompleteCode() override { ++completions; }
    void SetFontStyle(int16_t style) override { face = style; }
    int32_t GetAlignCmd() override { return 0; }
    int32_t GetSpacingCmd() override { return 0; }
    std::string text;
    int32_t s = 0, e = 0;
    int32_t performed = 0;
    int completions = 0;
    int16_t face = -1;
};

class AbstractText : public viewtest::HeadlessWindow {
protected:
    StringText* NewText(const std::string& t) {
        auto* p = new StringText;
        p->IAbstractText(root, root, 200, 100, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, 0);
        p->text = t;
        return p;
    }
    static void Key(CAbstractText* p, Byte keyCode, int16_t modifiers = 0, unsigned char c = 0) {
        EventRecord ev{};
        ev.modifiers = modifiers;
        p->DoKeyDown(c, keyCode, &ev);
    }
    static std::pair<int32_t, int32_t> Sel(StringText* p) { return {p->s, p->e}; }
};

constexpr Byte kLeft = 0x7B, kRight = 0x7C, kDown = 0x7D, kUp = 0x7E;
constexpr int16_t kShift = 0x0200;

TEST_F(AbstractText, ArrowsMoveAndGrowTheSelection) {
    StringText* p = NewText("abcdef");
    struct Step { int32_t s, e; Byte key; int16_t mods; int32_t s2, e2; };
    const Step steps[] = {
        {0, 0, kLeft, 0, 0, 0},          // at 0 nothing
        {0, 3, kLeft, 0, 0, 3},          // a selection from 0 is not collapsed
        {6, 6, kRight, 0, 6, 6},         // at the end nothing
        {2, 6, kRight, 0, 2, 6},
        {2, 4, kLeft, 0, 2, 2},          // collapses to its start
        {2, 4, kRight, 0, 4, 4},         // or its end
        {3, 3, kLeft, kShift, 2, 3},     // shift from an insertion point moves the start
    };
    for (const Step& st : steps) {
        p->s = st.s;
        p->e = st.e;
        Key(p, st.key, st.mods);
        EXPECT_EQ(Sel(p), (std::pair{st.s2, st.e2})) << st.s << "-" << st.e << " key " << int(st.key);
    }
    Key(p, kRight, kShift);   // the start still moves: back to an insertion point
    EXPECT_EQ(Sel(p), (std::pair{3, 3}));
}

// The host's keys of a text field: Home and End go to the ends of the caret's line (with
// Shift the selection stretches there), Ctrl+A selects everything.
TEST_F(AbstractText, HomeEndAndCtrlAWorkAsInTheHostsTextFields) {
    constexpr Byte kHome = 0x73, kEnd = 0x77;
    StringText* p = NewText("first\rsecond\rthird");
    struct Step { int32_t s, e; Byte key; int16_t mods; int32_t s2, e2; };
    const Step steps[] = {
        {9, 9, kHome, 0, 6, 6},          // second line: to its start
        {9, 9, kEnd, 0, 12, 12},         // to its end, before the return
        {2, 2, kEnd, 0, 5, 5},
        {15, 15, kEnd, 0, 18, 18},       // the last line ends with the text
        {15, 15, kHome, 0, 13, 13},
        {9, 10, kHome, kShift, 6, 10},   // with Shift the selection grows to the start
        {8, 9, kEnd, kShift, 8, 12},     // or to the end
    };
    for (const Step& st : steps) {
        p->s = st.s;
        p->e = st.e;
        Key(p, st.key, st.mods);
        EXPECT_EQ(Sel(p), (std::pair{st.s2, st.e2})) << st.s << "-" << st.e << " key " << int(st.key);
    }
    p->s = p->e = 3;
    Key(p, 0x00, 0x0100, 'a');   // Ctrl+A, the command key on this keyboard
    EXPECT_EQ(Sel(p), (std::pair{0, 18}));
    // A text that cannot be edited keeps Home and End for scrolling: the selection stays.
    p->Specify(false, true, false);
    p->s = p->e = 9;
    Key(p, kHome);
    EXPECT_EQ(Sel(p), (std::pair{9, 9}));
}

TEST_F(AbstractText, VerticalMovesKeepTheirColumnUntilTheSelectionChanges) {
    StringText* p = NewText("0123456789\rabc\r0123456789");
    p->s = p->e = 15 + 8;   // line 2, column 8
    Key(p, kUp);
    EXPECT_EQ(Sel(p), (std::pair{14, 14}));   // before the carriage return of "abc"
    Key(p, kUp);
    EXPECT_EQ(Sel(p), (std::pair{8, 8}));     // column 8 again
    p->SetSelect(1, 1);                       // a new selection aims afresh
    Key(p, kDown);
    EXPECT_EQ(Sel(p), (std::pair{12, 12}));
    p->SetSelect(3, 20);                      // line 0 col 3 to line 2 col 5, moving end: the end
    Key(p, kUp, kShift);
    Key(p, kUp, kShift);                      // the end passes the start: they change places
    EXPECT_LE(p->s, p->e);
    EXPECT_EQ(Sel(p), (std::pair{3, 5}));
}

TEST_F(AbstractText, CompletionKeysAndEscapeTypeNothing) {
    StringText* p = NewText("x");
    Key(p, kKeyF8);
    Key(p, 0x30, kShift, 9);   // shift-Tab
    EXPECT_EQ(p->completions, 2);
    EXPECT_EQ(p->text, "x");
    Key(p, 0, 0, 'y');
    EXPECT_EQ(p->text, "yx");
    Key(p, 0x35, 0, 27);   // Escape
    EXPECT_EQ(p->text, "yx");
}

TEST_F(AbstractText, CommandsRespectEditableAndStylable) {
    StringText* p = NewText("some text");
    p->Specify(false, true, false);
    const int32_t beeps = SysBeepCount();
    p->DoCommand(18);
    EXPECT_EQ(SysBeepCount(), beeps + 1);     // cut beeps
    EXPECT_EQ(p->performed, 0);
    p->DoCommand(23);
    EXPECT_EQ(Sel(p), (std::pair{0, 9}));     // select all works
    p->DoCommand(31);
    EXPECT_EQ(p->face, -1);                   // no style, no beep
    EXPECT_EQ(SysBeepCount(), beeps + 1);
    p->Specify(true, true, true);
    p->DoCommand(21);
    EXPECT_EQ(p->performed, 21);
    p->DoCommand(31);
    EXPECT_EQ(p->face, 1);
    p->Specify(true, false, true);            // not selectable: neither editable nor stylable
    EXPECT_FALSE(p->editable);
    EXPECT_FALSE(p->stylable);
}

}  // namespace
