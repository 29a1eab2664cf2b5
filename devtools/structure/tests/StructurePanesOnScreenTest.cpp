// The source pane and the connector list on the real display (SDL2, under Xvfb when there
// is no display), driven by the mouse and keys a person uses: code typed with its
// indentation kept, a click in the margin beside a line, a click on the line box that
// goes to a line; a connector renamed in place.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "devtools/structure/CBreakPointMargin.h"
#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/CScriptPane.h"
#include "devtools/structure/tests/StructurePaneTestSupport.h"
#include "framework/controls/CScrollBar.h"
#include "framework/fastedit/CScrptScrollP.h"
#include "framework/text/ShellForText.h"
#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/SdlInput.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// The go-to dialog, answered with the line a person would type.
class GotoAnswers : public ShellForText {
public:
    bool RunGotoDialog(int32_t* line) override {
        ++asked;
        *line = answer;
        return true;
    }
    int32_t answer = 0;
    int asked = 0;
};

class PanesOnScreen : public testing::Test {
protected:
    void SetUp() override {
        if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
        ASSERT_TRUE(testsupport::StartSdlScreen(frame, kWidth, kHeight)) << frame.Error();
        started = true;
        resources = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(resources, 0);
        Rect bounds{60, 40, 420, 560};
        window = NewWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x09Structure"), true,
                           documentProc, reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        MacSetPort(window);
        EraseRect(&window->portRect);
        root = new viewtest::WindowView;
        root->IWindowView(window);
        doc = new panetest::StructureDoc;
        host.window = root;
        host.doc = doc;
        CView::ForceNextPrepare();
    }
    void TearDown() override {
        if (!started) return;
        // As a document closes: its last task goes before the window's panes, whose
        // editor the task still names.
        if (doc->last != nullptr) doc->last->Dispose();
        root->Dispose();
        doc->CObject::Dispose();
        gGopher = nullptr;
        for (Handle h : {host.source, host.clst})
            if (h != nullptr) DisposeHandle(h);
        if (resources > 0) CloseResFile(resources);
        CView::ForceNextPrepare();
        DisposeWindow(window);
        host::SetDisplay(nullptr);
        frame.Close();
    }
    // The screen point of a window point.
    Point Global(Point local) {
        MacSetPort(window);
        SetOrigin(0, 0);
        LocalToGlobal(&local);
        CView::ForceNextPrepare();
        return local;
    }
    Point ScreenOf(CPane* pane, int32_t h, int32_t v) {
        LongPt p{v, h};
        Point w{};
        pane->FrameToWind(&p, &w);
        return Global(w);
    }
    void Click(Point at) {
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, at.h, at.v);
        testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, at.h, at.v);
        testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, at.h, at.v);
        const uint32_t until = TickCount() + 5 * 60;
        while (TickCount() < until) {
            EventRecord ev;
            if (!WaitNextEvent(mDownMask, &ev, 1, nullptr)) continue;
            MacSetPort(window);
            SetOrigin(0, 0);
            GlobalToLocal(&ev.where);
            CView::ForceNextPrepare();
            root->DispatchClick(&ev);   // as the window passes a click on
            FlushEvents(mUpMask, 0);
            return;
        }
        ADD_FAILURE() << "the click did not arrive";
    }
    // Keys go to the view that has the keyboard, as the application sends them.
    void DeliverKeys(int count) {
        const uint32_t until = TickCount() + 5 * 60;
        while (count > 0 && TickCount() < until) {
            EventRecord ev;
            if (!WaitNextEvent(keyDownMask, &ev, 1, nullptr)) continue;
            ASSERT_NE(gGopher, nullptr);
            gGopher->DoKeyDown(static_cast<unsigned char>(ev.message & charCodeMask),
                               static_cast<Byte>((ev.message & keyCodeMask) >> 8), &ev);
            --count;
        }
        EXPECT_EQ(count, 0) << "keys that did not arrive";
    }
    void Shoot(const char* name) {
        events::PresentScreen(true);
        ASSERT_TRUE(frame.ReadShown(shown));
        ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth * kHeight));
        const std::string shot = testsupport::ScreenshotPath(name);
        WriteScreenPNG(shot.c_str());
        std::printf("screenshot: %s\n", shot.c_str());
    }
    uint32_t At(Point p) const { return shown[static_cast<size_t>(p.v * kWidth + p.h)] & 0xFFFFFF; }
    // The share of the screen rectangle's pixels of one colour.
    double Share(Point topLeft, Point bottomRight, uint32_t colour) const {
        int hits = 0, all = 0;
        for (int v = topLeft.v; v < bottomRight.v; ++v)
            for (int h = topLeft.h; h < bottomRight.h; ++h, ++all) hits += At(Point{static_cast<int16_t>(v), static_cast<int16_t>(h)}) == colour;
        return all == 0 ? 0.0 : static_cast<double>(hits) / all;
    }

    testsupport::XServer x;
    host::SdlDisplay frame;
    bool started = false;
    int16_t resources = 0;
    WindowPtr window = nullptr;
    viewtest::WindowView* root = nullptr;
    panetest::StructureDoc* doc = nullptr;
    panetest::Host host;
    std::vector<uint32_t> shown;
};

TEST_F(PanesOnScreen, TheSourcePaneTakesTypingMarginClicksAndGoesToALineFromItsLineBox) {
    const std::string source = "on simulate\r{\r\tLevel = In;\r}\r\r// rate\rreal rate;\r";
    host.source = panetest::HandleOf(source);
    auto* pane = new CScriptPane;
    pane->IScriptPane(0, 0, 500, 330, &host, nullptr, nullptr);
    pane->SetFontSize(12);
    gGopher = pane;
    pane->active = true;
    Rect all = window->portRect;
    root->Prepare();
    pane->itsScroll->DrawAll(&all);
    const int16_t lh = pane->LineHeight();

    // A click past the end of line 3, then Return and a statement: the tab is kept.
    Click(ScreenOf(pane, 400, 2 * lh + lh / 2));
    EXPECT_EQ(pane->selStart, pane->LineEnd(2) - 1);
    testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    testsupport::PushText(frame, "Out=1;");
    DeliverKeys(7);
    int32_t sleep = 60;
    pane->chore->Perform(&sleep);
    const std::string text(reinterpret_cast<const char*>(pane->Text()), pane->textLength);
    EXPECT_EQ(text, "on simulate\r{\r\tLevel = In;\r\tOut=1;\r}\r\r// rate\rreal rate;\r");
    EXPECT_GT(host.sourceChanged, 0);

    // A click in the margin left of line 7 puts the caret at that line's start.
    Click(ScreenOf(pane->itsMargin, 1, 6 * lh + lh / 2));
    EXPECT_EQ(pane->selStart, pane->LineStart(6));

    // A click on the line box asks for a line and goes there.
    GotoAnswers dialogs;
    dialogs.answer = 2;
    SetShellForText(dialogs);
    LongRect scrollFrame{};
    pane->itsScroll->GetFrame(&scrollFrame);
    const int16_t barHeight = pane->itsScroll->horizBar->height;
    Click(ScreenOf(pane->itsScroll, scrollFrame.left + 30, scrollFrame.bottom - barHeight / 2));
    ResetShellForText();
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_EQ(pane->selStart, pane->LineStart(1));
    pane->DoCaret();
    EXPECT_EQ(pane->lineShown, 2);
    root->Prepare();
    pane->itsScroll->DrawAll(&all);
    if (!pane->caretVisible) pane->DoCaret();

    Shoot("structure-source-pane.png");
    // The typed line's text is drawn; the line box holds its text left of the scroll bar.
    const Point lineStart = ScreenOf(pane, 0, 3 * lh);
    const Point lineEnd = ScreenOf(pane, 80, 4 * lh);
    EXPECT_GT(Share(lineStart, lineEnd, kBlack), 0.05) << "the new line's characters";
    const Point boxTop = ScreenOf(pane->itsScroll, scrollFrame.left + 2, scrollFrame.bottom - barHeight + 2);
    const Point boxBottom = ScreenOf(pane->itsScroll, scrollFrame.left + kLineIndicatorWidth - 2, scrollFrame.bottom - 2);
    EXPECT_GT(Share(boxTop, boxBottom, kBlack), 0.03) << "Line: 2";
    EXPECT_GT(Share(boxTop, boxBottom, kWhite), 0.4);
    const Point barLeft = ScreenOf(pane->itsScroll, scrollFrame.left + kLineIndicatorWidth + 3, scrollFrame.bottom - barHeight / 2);
    EXPECT_NE(At(barLeft), kWhite) << "the scroll bar starts right of the box";
    // The caret stands at the start of line 2, right of the margin.
    const Point caretTop = ScreenOf(pane, 0, lh + 1);
    EXPECT_EQ(At(caretTop), kBlack);
}

TEST_F(PanesOnScreen, AConnectorIsRenamedInPlace) {
    std::string clst;
    for (const char* n : {"AIn", "BIn", "COut"}) clst += static_cast<char>(std::strlen(n)) + std::string(n) + '\xFF';
    host.clst = panetest::HandleOf(clst + '\0');
    auto* pane = new CConnectorPane;
    pane->IConnectorPane(10, 10, 120, 100, &host);
    pane->UpdateDisplay();
    Rect all = window->portRect;
    root->Prepare();
    pane->itsScroll->DrawAll(&all);

    Click(ScreenOf(pane, 40, kConnectorRowHeight + 6));   // row 2
    ASSERT_TRUE(pane->IsEditing());
    EXPECT_EQ(host.iconSelected.back(), 2);
    testsupport::PushText(frame, "FlowOut");
    DeliverKeys(7);
    root->Prepare();
    pane->itsScroll->DrawAll(&all);
    Shoot("structure-connector-editing.png");
    // The editor over row 2 shows the typed name, in black on white.
    const Point rowTop = ScreenOf(pane, 4, kConnectorRowHeight);
    const Point rowBottom = ScreenOf(pane, 60, 2 * kConnectorRowHeight);
    EXPECT_GT(Share(rowTop, rowBottom, kBlack), 0.05);

    testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    DeliverKeys(1);
    EXPECT_FALSE(pane->IsEditing());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pane->names[2] + 1), pane->names[2][0]), "FlowOut");
    ASSERT_FALSE(host.directions.empty());
    EXPECT_EQ(host.directions.back(), (std::pair<int16_t, Byte>{2, 1})) << "an output now";
    EXPECT_GT(host.connectorsChanged, 0);
    Handle saved = pane->MakeCLST();
    EXPECT_EQ(std::string(*saved, *saved + GetHandleSize(saved)),
              std::string("\x03" "AIn" "\xFF" "\x07" "FlowOut" "\xFF" "\x04" "COut" "\xFF" "\x00", 21));
    DisposeHandle(saved);

    pane->Deactivate();   // the list as it shows when another pane has the keyboard
    root->Prepare();
    EraseRect(&all);      // as an update of the window does
    pane->itsScroll->DrawAll(&all);
    Shoot("structure-connector-renamed.png");
    // The list now draws the new name, wider than the old one.
    const Point wideFrom = ScreenOf(pane, 24, kConnectorRowHeight);
    const Point wideTo = ScreenOf(pane, 44, 2 * kConnectorRowHeight);
    EXPECT_GT(Share(wideFrom, wideTo, kBlack), 0.05) << "FlowOut reaches past where BIn ended";
}

}  // namespace
#endif
