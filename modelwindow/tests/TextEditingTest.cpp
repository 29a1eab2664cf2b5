// modelwindow/tests/TextEditingTest.cpp
// Text objects edited in place on the tank model's worksheet: the text tool opens a box
// where it clicks and what is typed becomes a text object when the editing ends; a box
// left empty leaves nothing; typing is undone in the box before it is committed; a text
// edited to nothing is deleted; a text is edited only at normal size.
#include <string>

#include "framework/core/CKorvanArray.h"
#include "framework/text/CTextEdBox.h"
#include "framework/views/CView.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

constexpr int16_t kTextTool = 4;

class TextEditing : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        pane_ = doc_->pane;
        ws_ = doc_->worksheet;
        doc_->window->Select();
        doc_->window->Show();
        gDrawTool = 1;
        Pump();
    }
    void TearDown() override {
        gDrawTool = 1;
        if (doc_ != nullptr) doc_->dirty = false;
        ModelWindow::TearDown();
    }
    void Pump() {
        for (int i = 0; i < 200 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
        for (int i = 0; i < 5; ++i) app_->Process1Event();
    }
    void Click(Point at) {
        pane_->Prepare();
        Point g = at;
        LocalToGlobal(&g);
        host::Headless().PostClick(g.h, g.v);
        Pump();
    }
    void Type(const std::string& s) {
        ASSERT_NE(ws_->textEditor, nullptr);
        for (char c : s) {
            EventRecord ev{};
            ev.what = keyDown;
            ev.message = static_cast<uint8_t>(c);
            ws_->textEditor->DoKeyDown(static_cast<unsigned char>(c), 0, &ev);
        }
    }
    std::string Typed() {
        CTextEdBox* box = ws_->textEditor;
        return std::string(*box->GetTextHandle(), static_cast<size_t>(box->GetLength()));
    }
    static std::string TextOf(CTextBlock* t) {
        return t->text == nullptr ? "" : std::string(*t->text, static_cast<size_t>(GetHandleSize(t->text)));
    }
    int32_t Count() {
        int32_t n = 0;
        for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i) n += ws_->objects->NthItem(i) != nullptr;
        return n;
    }
    CTextBlock* TextNamed(const std::string& s) {
        for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i) {
            CObject* o = ws_->objects->NthItem(i);
            if (!member(o, CTextBlock)) continue;
            auto* t = static_cast<CTextBlock*>(o);
            if (TextOf(t) == s) return t;
        }
        return nullptr;
    }
    // A place in view where nothing lies within 40 pixels.
    Point EmptyPoint() {
        for (int16_t v = 60; v < 300; v += 10)
            for (int16_t h = 40; h < 400; h += 10) {
                bool clear = true;
                for (int16_t dv = -40; dv <= 40 && clear; dv += 5)
                    for (int16_t dh = -40; dh <= 80 && clear; dh += 5) {
                        CWorkShtObj* o = nullptr;
                        uint8_t con;
                        NetRec2 w;
                        clear = ws_->WhatMod(true, Point{int16_t(v + dv), int16_t(h + dh)}, &o, &con, &w, nullptr) == 0;
                    }
                if (clear) return Point{v, h};
            }
        ADD_FAILURE() << "no empty place";
        return Point{0, 0};
    }

    CWorkShtDoc* doc_ = nullptr;
    CWorkShtPane* pane_ = nullptr;
    CWorkSht* ws_ = nullptr;
};

TEST_F(TextEditing, TheTextToolTypesANewTextThatIsCommittedWhenEditingEnds) {
    const int32_t before = Count();
    const Point at = EmptyPoint();
    gDrawTool = kTextTool;
    Click(at);
    ASSERT_NE(ws_->textEditor, nullptr) << "a box opens where the text tool clicks";
    EXPECT_EQ(Count(), before) << "the new text joins the worksheet only when it is committed";
    Type("Inflow");
    ws_->UnselectAll();
    EXPECT_EQ(ws_->textEditor, nullptr);
    EXPECT_EQ(Count(), before + 1);
    CTextBlock* made = TextNamed("Inflow");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->style, nullptr);
    EXPECT_NEAR(made->modWhere.top, at.v, 12);
    EXPECT_GT(made->modWhere.right - made->modWhere.left, 10) << "the frame holds the text";

    // Written and read back, the text is the same.
    ASSERT_TRUE(doc_->DoSave());
    doc_->Dispose();
    doc_ = OpenTank();
    ASSERT_NE(doc_, nullptr);
    ws_ = doc_->worksheet;
    pane_ = doc_->pane;
    EXPECT_NE(TextNamed("Inflow"), nullptr);
}

// On empty worksheet a new text starts with the text tool, or with a double click of the
// arrow, and never while a run goes on: then the press drags a rubber band instead.
TEST_F(TextEditing, ANewTextOnEmptyWorksheetByToolAndClicksButNotDuringARun) {
    struct Case {
        const char* what;
        int16_t tool;
        int clicks;
        bool running, text;
    };
    const Case cases[] = {
        {"text tool", kTextTool, 1, false, true},
        {"text tool during a run", kTextTool, 1, true, false},
        {"arrow, two clicks", 1, 2, false, true},
        {"arrow, two clicks during a run", 1, 2, true, false},
        {"arrow, one click", 1, 1, false, false},
    };
    const Point at = EmptyPoint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gDrawTool = c.tool;
        gSimulation = c.running;
        gLastViewHit = nullptr;   // the clicks of the case before do not count on
        pane_->Prepare();
        Point g = at;
        LocalToGlobal(&g);
        for (int k = 0; k < c.clicks; ++k) host::Headless().PostClick(g.h, g.v);
        Pump();
        gSimulation = false;
        EXPECT_EQ(ws_->textEditor != nullptr, c.text);
        if (ws_->textEditor != nullptr) {
            EXPECT_EQ(ws_->EndTextEditing(), nullptr) << "left empty, it leaves nothing";
        }
        ws_->UnselectAll();
    }
    gDrawTool = 1;
}

TEST_F(TextEditing, ABoxLeftEmptyIsCancelledAndLeavesNothing) {
    const int32_t before = Count();
    gDrawTool = kTextTool;
    Click(EmptyPoint());
    ASSERT_NE(ws_->textEditor, nullptr);
    Type("ab");
    Type("\b\b");
    EXPECT_EQ(Typed(), "");
    EXPECT_EQ(ws_->EndTextEditing(), nullptr) << "the empty text is refused";
    EXPECT_EQ(Count(), before);
}

TEST_F(TextEditing, TypingIsUndoneInTheBoxAndAnEditedTextKeepsWhatWasCommitted) {
    gDrawTool = kTextTool;
    Click(EmptyPoint());
    Type("Level");
    ws_->UnselectAll();
    CTextBlock* text = TextNamed("Level");
    ASSERT_NE(text, nullptr);
    const int32_t index = text->objIndex;

    // Opened again, the box holds the text; what is typed is undone before the commit.
    text->DoubleClick(Point{static_cast<int16_t>(text->modWhere.top + 2), static_cast<int16_t>(text->modWhere.right - 2)},
                      0, 0, false);
    ASSERT_NE(ws_->textEditor, nullptr);
    EXPECT_EQ(Typed(), "Level");
    EXPECT_EQ(ws_->objects->NthItem(index), nullptr) << "the text leaves the block lists while edited";
    TESetSelect(5, 5, ws_->textEditor->macTE);
    Type(" two");
    EXPECT_EQ(Typed(), "Level two");
    doc_->DoCommand(cmdUndo);
    EXPECT_EQ(Typed(), "Level");
    doc_->DoCommand(cmdUndo);   // redo
    EXPECT_EQ(Typed(), "Level two");
    doc_->DoCommand(cmdUndo);
    EXPECT_EQ(ws_->EndTextEditing(), text);
    EXPECT_EQ(TextOf(text), "Level");
    EXPECT_EQ(ws_->objects->NthItem(index), text) << "back in its place";

    // Edited to nothing, the text is deleted.
    text->DoubleClick(Point{static_cast<int16_t>(text->modWhere.top + 2), static_cast<int16_t>(text->modWhere.left + 2)},
                      0, 0, false);
    ASSERT_NE(ws_->textEditor, nullptr);
    TESetSelect(0, 32767, ws_->textEditor->macTE);
    Type("\b");
    EXPECT_EQ(ws_->EndTextEditing(), nullptr);
    EXPECT_EQ(TextNamed("Level"), nullptr);
    EXPECT_EQ(ws_->objects->NthItem(index), nullptr);
}

TEST_F(TextEditing, ATextIsEditedOnlyAtNormalSize) {
    gDrawTool = kTextTool;
    Click(EmptyPoint());
    Type("Zoomed");
    ws_->UnselectAll();
    CTextBlock* text = TextNamed("Zoomed");
    ASSERT_NE(text, nullptr);
    pane_->SetScale(50);
    dialogs::ClearAlertLog();
    text->DoubleClick(Point{0, 0}, 0, 0, false);
    EXPECT_EQ(ws_->textEditor, nullptr);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, kNotAtNormalSizeAlert);
    pane_->SetScale(0);
}

// A text typed into its box until it wraps keeps its lines once committed: the box is
// fitted to its widest line, and shown on the worksheet the text is as many lines high as
// the box was.
TEST_F(TextEditing, ACommittedTextWrapsAtTheWidthItWasTypedIn) {
    gDrawTool = kTextTool;
    Click(EmptyPoint());
    const std::string words = "The quick brown fox jumps over the lazy dog again and again";
    Type(words);
    TEHandle te = ws_->textEditor->macTE;
    const int16_t lines = (**te).nLines;
    ASSERT_GT(lines, 2) << "the box wraps the words";
    const int32_t typedHeight = TEGetHeight(lines, 0, te);
    ws_->UnselectAll();
    CTextBlock* text = TextNamed(words);
    ASSERT_NE(text, nullptr);
    pane_->Refresh();
    Pump();
    EXPECT_EQ(text->modWhere.bottom - text->modWhere.top, typedHeight) << "drawn in as many lines as typed";
}

}  // namespace
