// The one-line edit boxes: how an entry ends and what the owner receives, the character
// limit for typing and pasting, numbers handed back unformatted, the one acceptance of
// an entry, the clipboard commands passed on, and the slider's limit box.
#include <cmath>
#include <string>
#include <vector>

#include "framework/app/CApplication.h"
#include "framework/text/CClipboard.h"
#include "framework/text/CEditBox.h"
#include "framework/text/CEditMax.h"
#include "framework/text/ShellForEditBoxes.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/sound/Sound.h"

namespace {

using testsupport::P;

// The pane that owns the box: records what it hands back and the commands passed on.
class Owner : public CPane, public EditBoxTarget {
public:
    // Adapt fills value and leaves text empty, while newLabel fills text and leaves value at 0, so
    // a test must read the field that fits the kind of box it made.
    struct Result {
        double value;
        std::string text;
        int mode;
        int16_t code;
    };
    void Adapt(double v, Boolean mode, int16_t code) override { results.push_back({v, "", mode, code}); }
    void newLabel(ConstStr255Param t, Boolean mode, int16_t code) override {
        // The first byte of the string is its length and the characters begin at t + 1: "abc"
        // arrives as 3, 'a', 'b', 'c'.
        results.push_back({0, std::string(reinterpret_cast<const char*>(t + 1), t[0]), mode, code});
    }
    void StopEditing() override { ++stops; }
    void DoCommand(int32_t c) override { commands.push_back(c); }
    std::vector<Result> results;
    std::vector<int32_t> commands;
    int stops = 0;
};

class EditBoxes : public viewtest::HeadlessWindow {
protected:
    // The base class goes first because the owner is placed in root. The scrap is emptied so that
    // a paste sees only what its own test put there.
    void SetUp() override {
        HeadlessWindow::SetUp();
        owner = new Owner;
        owner->IPane(root, root, 300, 200, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
        clipboard = new CClipboard;
        clipboard->IClipboard(nullptr, false);
        gClipboard = clipboard;
        ZeroScrap();
        ResetShellForEditBoxes();
    }
    // Both clipboard globals are cleared once the clipboard is disposed, so nothing that runs
    // later can reach it through them.
    void TearDown() override {
        clipboard->Dispose();
        gClipboard = nullptr;
        gClipboardDirector = nullptr;
        HeadlessWindow::TearDown();
    }
    // The owner is passed twice, so entries, StopEditing and passed-on commands all end up in the
    // one recorder. The test that asks for a box disposes it.
    CEditBox* NewBox(Boolean isString, Boolean ownClipboard = true, Boolean returnMovesOn = false) {
        auto* b = new CEditBox;
        b->IEditBox(owner, owner, 80, 16, 10, 10, isString, ownClipboard, returnMovesOn);
        return b;
    }
    // The event carries only its kind and no modifiers. With the default key code of 0, the
    // character alone has to tell the box what to do, as in Key(b, 13).
    static void Key(CEditBox* b, unsigned char c, Byte keyCode = 0) {
        EventRecord ev{};
        ev.what = keyDown;
        b->DoKeyDown(c, keyCode, &ev);
    }
    static void TypeText(CEditBox* b, const std::string& s) {
        for (char c : s) Key(b, static_cast<unsigned char>(c));
    }
    // The length comes from GetLength, not from a terminator, and the bytes are copied out, so the
    // result outlives later changes to the box.
    static std::string Text(CEditBox* b) {
        return std::string(*b->GetTextHandle(), static_cast<size_t>(b->GetLength()));
    }
    Owner* owner = nullptr;
    CClipboard* clipboard = nullptr;
};

TEST_F(EditBoxes, HowAnEntryEndsIsToldWithItsModeAndCode) {
    struct Case {
        const char* what;
        unsigned char ch;
        Byte keyCode;
        Boolean returnMovesOn;
        int mode;
        int16_t code;
    };
    // Return gives mode 0, or 1 when returnMovesOn is set; Tab gives mode 2. The arrows share mode
    // 1 and are told apart only by the codes 1000 to 1003, in the order left, right, down, up.
    const Case cases[] = {
        {"Return", 13, 0x24, false, 0, 0},     {"Enter", 3, 0x4C, false, 0, 0},
        {"Return moves on", 13, 0x24, true, 1, 0}, {"Tab", 9, 0x30, true, 2, 0},
        {"left", 0x1C, 0x7B, false, 1, 1000},  {"right", 0x1D, 0x7C, false, 1, 1001},
        {"down", 0x1F, 0x7D, false, 1, 1002},  {"up", 0x1E, 0x7E, false, 1, 1003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The owner serves all the cases, so its list is emptied each time; a size of 1 then
        // proves that this key handed back exactly one entry.
        owner->results.clear();
        CEditBox* b = NewBox(true, true, c.returnMovesOn);
        b->setString(P("abc"));
        Key(b, c.ch, c.keyCode);
        ASSERT_EQ(owner->results.size(), 1u);
        EXPECT_EQ(owner->results[0].text, "abc");
        EXPECT_EQ(owner->results[0].mode, c.mode);
        EXPECT_EQ(owner->results[0].code, c.code);
        b->Dispose();
    }
}

TEST_F(EditBoxes, ANumberNeverTypedComesBackExactly) {
    CEditBox* b = NewBox(false);
    // One third has no exact short decimal form, so a box that parsed its own displayed text would
    // return a slightly different double and fail the exact comparison.
    const double third = 1.0 / 3.0;
    b->SetValue(third, 0);
    EXPECT_FALSE(Text(b).empty());
    Key(b, 13);
    ASSERT_EQ(owner->results.size(), 1u);
    EXPECT_EQ(owner->results[0].value, third);   // not the formatted text read back

    // Typed text is converted; text that is no number is no value.
    b->SetValue(5, 0);
    // The typed digits must take the place of the displayed 5: appending them would hand back 542,
    // not 42.
    TypeText(b, "42");
    Key(b, 9);
    EXPECT_EQ(owner->results.back().value, 42);
    b->SetValue(5, 0);
    TypeText(b, "x1");
    Key(b, 13);
    // NaN is unequal even to itself, so an equality check could not prove this result.
    EXPECT_TRUE(std::isnan(owner->results.back().value));
    b->Dispose();
}

TEST_F(EditBoxes, AnEntryIsAcceptedOnce) {
    CEditBox* b = NewBox(false);
    b->SetValue(7, 0);
    Key(b, 13);
    b->BecomeGopher(false);    // losing the gopher role after Return accepts nothing more
    EXPECT_EQ(owner->results.size(), 1u);
    EXPECT_EQ(owner->stops, 0);
    Key(b, 9);                 // a second acceptance only ends the owner's editing
    EXPECT_EQ(owner->results.size(), 1u);
    EXPECT_EQ(owner->stops, 1);

    // Losing it before any acceptance accepts with mode 0.
    b->SetValue(8, 0);
    // SetValue has opened a new entry, so the call that added nothing after Return now hands back
    // 8.
    b->BecomeGopher(false);
    ASSERT_EQ(owner->results.size(), 2u);
    EXPECT_EQ(owner->results[1].value, 8);
    EXPECT_EQ(owner->results[1].mode, 0);
    b->Dispose();
}

TEST_F(EditBoxes, TheWrongKindOfAcceptanceIsReportedAndAcceptsNothing) {
    CEditBox* numberBox = NewBox(false);
    numberBox->SetValue(1, 0);
    numberBox->acceptString(0, 0);
    // lastError is read directly after each wrong call, because the second message takes the place
    // of the first.
    EXPECT_EQ(TheShellForEditBoxes().lastError, "Internal error in AcceptString");
    CEditBox* textBox = NewBox(true);
    textBox->setString(P("t"));
    textBox->acceptValue(0, 0);
    EXPECT_EQ(TheShellForEditBoxes().lastError, "Internal error in AcceptValue");
    EXPECT_TRUE(owner->results.empty());
    numberBox->Dispose();
    textBox->Dispose();
}

TEST_F(EditBoxes, TheLimitHoldsForTypingAndPastingButBackspaceWorks) {
    CEditBox* b = NewBox(true);
    b->setLimit(5);
    b->setString(P("12345"));
    // The caret sits after the fifth character with nothing selected, so one more key would make
    // six against a limit of 5.
    b->SetSelection(5, 5, false);
    const int32_t beeps = SysBeepCount();
    TypeText(b, "6");
    EXPECT_EQ(Text(b), "12345");
    EXPECT_EQ(SysBeepCount(), beeps + 1);
    Key(b, 8);
    EXPECT_EQ(Text(b), "1234");
    TypeText(b, "5");
    // The limit counts what remains after the replacement: 5 - 3 + 1 = 3 characters, so "12345"
    // becomes "1x5".
    b->SetSelection(1, 4, false);   // three characters selected: one typed replaces them
    TypeText(b, "x");
    EXPECT_EQ(Text(b), "1x5");

    // Pasting four characters over none would make seven.
    ZeroScrap();
    PutScrap(4, 'TEXT', "abcd");
    b->SetSelection(3, 3, false);
    b->DoCommand(20);
    EXPECT_EQ(Text(b), "1x5");
    EXPECT_EQ(SysBeepCount(), beeps + 2);
    // Now the paste replaces the whole text: 3 - 3 + 4 = 4 characters, within the limit of 5.
    b->SetSelection(0, 3, false);
    b->DoCommand(20);
    EXPECT_EQ(Text(b), "abcd");

    // The text handed back is cut to the limit.
    b->setLimit(2);
    // The box still holds "abcd" when the limit drops to 2, so the cut has to happen as the entry
    // is handed back.
    Key(b, 13);
    EXPECT_EQ(owner->results.back().text, "ab");
    b->Dispose();
}

TEST_F(EditBoxes, WithoutItsOwnClipboardTheEditCommandsGoToTheOwner) {
    CEditBox* b = NewBox(true, false);
    b->setString(P("keep"));
    // These are cut, copy, paste and clear. The unchanged "keep" afterwards shows that the box
    // does not also carry them out itself.
    for (int32_t c : {18, 19, 20, 21}) b->DoCommand(c);
    EXPECT_EQ(owner->commands, (std::vector<int32_t>{18, 19, 20, 21}));
    EXPECT_EQ(Text(b), "keep");
    b->Dispose();
}

TEST_F(EditBoxes, TheSliderLimitBoxTakesNoValueForText) {
    auto* m = new CEditMax;
    m->IEditMax(owner, owner, 60, 14, 0, 0, false);
    EXPECT_TRUE(m->ownClipboard);
    EXPECT_FALSE(m->returnMovesOn);
    m->SetValue(100, 0);
    // The letters replace the displayed 100, and the result must be NaN; falling back to the
    // earlier 100 would fail.
    TypeText(m, "big");
    Key(m, 13);
    ASSERT_EQ(owner->results.size(), 1u);
    EXPECT_TRUE(std::isnan(owner->results[0].value));
    m->BecomeGopher(false);     // accepted already: nothing more, not even the flag
    EXPECT_EQ(owner->results.size(), 1u);
    EXPECT_EQ(owner->stops, 0);
    m->Dispose();
}

TEST_F(EditBoxes, ResizeSetsTheSizeWithoutRedrawing) {
    CEditBox* b = NewBox(true);
    b->Resize(120, 30);
    EXPECT_EQ(b->width, 120);
    EXPECT_EQ(b->height, 30);
    b->Dispose();
}

}  // namespace
