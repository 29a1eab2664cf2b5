// app/tests/TextEditingOnScreenTest.cpp
// On the real display (SDL2 under Xvfb): a text typed into the tank model's worksheet in
// its in-place box, the box's text drawn black on white inside its border, written to a
// screenshot; committed, the text object draws the same text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "examples/SampleProgram.h"
#include "framework/core/CChore.h"
#include "framework/core/CKorvanArray.h"
#include "framework/text/CTextEdBox.h"
#include "framework/views/CTextBorder.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/EventTurns.h"
#include "testsupport/TempPath.h"
#include "testsupport/WindowedProgram.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

#include "app/tests/BuiltProgram.h"

namespace {

// Perform does its work on the call with this number and returns early on the others.
constexpr int kTextEditingStartTurn = 30;

// The chore fills this while the program runs, and the test reads it after the run has ended. The
// defaults stand for steps not reached: if the box never opens, opened stays false and the test
// stops there.
struct TextEditingSeen {
    bool opened = false;
    bool shotOk = false;
    std::string shot;
    std::string committedShot;
    int textInk = 0;         // black pixels over the typed text
    int textArea = 0;
    int whiteBeside = 0;     // white pixels right of the text, inside the box
    int besideArea = 0;
    int borderInk = 0;       // black on the border's top edge
    int committedInk = 0;    // black over the committed text object
    std::string committed;
} gTextEditingSeen;

// Counts exact matches only: the top byte is masked off, and a grey from a blended edge is neither
// black nor white. Points off the screen are skipped, so the count can be lower than the
// rectangle's area.
int TextEditingCount(const Rect& global, bool black) {
    const uint32_t* px = ScreenPixels();
    int n = 0;
    for (int v = global.top; v < global.bottom; ++v)
        for (int h = global.left; h < global.right; ++h) {
            if (h < 0 || v < 0 || h >= ScreenWidth() || v >= ScreenHeight()) continue;
            const uint32_t c = px[v * ScreenWidth() + h] & 0xFFFFFF;
            n += black ? c == 0 : c == 0xFFFFFF;
        }
    return n;
}

// Turns a rectangle in the pane's frame coordinates into screen coordinates. Prepare comes first
// because LocalToGlobal works in the current port. A Rect is laid out as top, left, bottom, right,
// so each half can be converted in place as a Point.
Rect TextEditingGlobal(CPane* pane, LongRect r) {
    Rect q;
    pane->Prepare();
    pane->FrameToQDR(&r, &q);
    LocalToGlobal(reinterpret_cast<Point*>(&q.top));
    LocalToGlobal(reinterpret_cast<Point*>(&q.bottom));
    return q;
}

// Plays the whole scene in a single idle turn: type, draw, measure, commit, measure again, quit.
// Each way out of that turn posts the quit event, so a failed step does not leave the program
// running.
class EditChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        // Calls 1 to 29 return here, call 30 goes on, and later calls return again, so the text is
        // typed once.
        if (++turns_ != kTextEditingStartTurn) return;
        CWorkShtDoc* doc = gActiveModelDoc;
        if (doc == nullptr || doc->pane == nullptr) {
            events::PostHighLevelEvent('aevt', 'quit');
            return;
        }
        CWorkSht* ws = doc->worksheet;
        // An empty part of the tank's worksheet, a box wide enough for one line.
        const Point at = {340, 300};
        // With at.v 340 and at.h 300 the rectangle runs from 300 to 450 across, while top and
        // bottom are both 340: it gives a width but no height.
        ws->BeginTextEditing(nullptr, Rect{at.v, at.h, at.v, static_cast<int16_t>(at.h + 150)}, at);
        CTextEdBox* box = ws->textEditor;
        if (box == nullptr) {
            events::PostHighLevelEvent('aevt', 'quit');
            return;
        }
        gTextEditingSeen.opened = true;
        // The letters go straight to the box, not through the event queue, so they are all in
        // place when the loop ends.
        for (char c : std::string("Tank level")) {
            EventRecord ev{};
            ev.what = keyDown;
            box->DoKeyDown(static_cast<unsigned char>(c), 0, &ev);
        }
        box->DoCommand(kCmdTextBorder);   // a framed text
        // The counts below read the screen's pixels, so the window must be drawn before them.
        doc->window->Update();
        events::PresentScreen(true);
        gTextEditingSeen.shot = std::string(KORVAN_BUILD_DIR) + "/app/TextEditingScreen.png";
        gTextEditingSeen.shotOk = WriteScreenPNG(gTextEditingSeen.shot.c_str()) == noErr;

        // The text's line inside the box, and the white after its end.
        LongRect line;
        box->GetFrame(&line);
        LongPt end;
        // The offset equal to the length is the place after the last letter; its h bounds the
        // typed text on the right.
        box->GetCharPoint(static_cast<int32_t>(box->GetLength()), &end);
        const int32_t lineHeight = box->GetHeight(0, 0);
        const Rect text = TextEditingGlobal(box, LongRect{line.top, line.left, line.top + lineHeight, end.h});
        gTextEditingSeen.textInk = TextEditingCount(text, true);
        gTextEditingSeen.textArea = (text.bottom - text.top) * (text.right - text.left);
        // Starts 3 pixels past the text's end and is 27 wide, one row in from the line's top and
        // bottom.
        const Rect beside = TextEditingGlobal(box, LongRect{line.top + 1, end.h + 3, line.top + lineHeight - 1, end.h + 30});
        gTextEditingSeen.whiteBeside = TextEditingCount(beside, false);
        gTextEditingSeen.besideArea = (beside.bottom - beside.top) * (beside.right - beside.left);
        LongRect border;
        box->textBorder->GetFrame(&border);
        LongRect interior;
        box->textBorder->GetInterior(&interior);
        // A strip one thickness high, lying one thickness above the interior. With a thickness of
        // 1 and an interior top of 100, it is row 98 alone.
        const Rect top = TextEditingGlobal(box->textBorder,
                                LongRect{interior.top - 2 * box->textBorder->thickness, interior.left,
                                         interior.top - box->textBorder->thickness, interior.right});
        gTextEditingSeen.borderInk = TextEditingCount(top, true);

        // Ends the editing, so everything read from the box and its border has to be measured
        // before this.
        CTextBlock* made = ws->EndTextEditing();
        if (made != nullptr) {
            // The handle's size gives the text's length; no terminating zero is relied on.
            gTextEditingSeen.committed = std::string(*made->text, static_cast<size_t>(GetHandleSize(made->text)));
            doc->pane->Refresh();
            doc->window->Update();
            events::PresentScreen(true);
            gTextEditingSeen.committedShot = std::string(KORVAN_BUILD_DIR) + "/app/TextCommittedScreen.png";
            WriteScreenPNG(gTextEditingSeen.committedShot.c_str());
            Rect f;
            made->GetModWhere(&f, true, false);
            gTextEditingSeen.committedInk = TextEditingCount(TextEditingGlobal(doc->pane, LongRect{f.top, f.left, f.bottom, f.right}), true);
        }
        doc->dirty = false;   // the model stays as it is on disk: the quit asks nothing
        events::PostHighLevelEvent('aevt', 'quit');
    }

private:
    int turns_ = 0;
};

TEST(TextEditingOnScreen, TheTypedTextShowsInItsBoxAndStaysWhenCommitted) {
    testsupport::WindowedProgram program("textscreen");
    if (!program.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    StartupSwitches switches;
    switches.documents = {kTank};
    const int status = program.Run(switches, [](CKorvan2App* app) {
        app->AssignIdleChore(new EditChore);
    });
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(gTextEditingSeen.opened) << "the box opened in the model window";
    ASSERT_TRUE(gTextEditingSeen.shotOk);
    std::printf("screenshot: %s\n", gTextEditingSeen.shot.c_str());
    std::printf("screenshot after the commit: %s\n", gTextEditingSeen.committedShot.c_str());
    // The two bounds reject an empty box and a mostly black one: for an area of 1000, the ink must
    // be between 51 and 499.
    EXPECT_GT(gTextEditingSeen.textInk, gTextEditingSeen.textArea / 20) << "the typed letters are black";
    EXPECT_LT(gTextEditingSeen.textInk, gTextEditingSeen.textArea / 2) << "on white";
    EXPECT_EQ(gTextEditingSeen.whiteBeside, gTextEditingSeen.besideArea) << "nothing after the text's end";
    EXPECT_GT(gTextEditingSeen.borderInk, 20) << "the border's top edge";
    EXPECT_EQ(gTextEditingSeen.committed, "Tank level");
    EXPECT_GT(gTextEditingSeen.committedInk, 40) << "the committed text object draws its text";
}

}  // namespace
