// Text dragged from another X client onto an edit pane in the real frame (SDL2 under
// Xvfb): the other client speaks XDND to the frame, the text lands where it was dropped,
// is drawn there, and the drop undoes and redoes. The screen is written to a screenshot.
#if KORVAN_HAVE_SDL && KORVAN_HAVE_X11
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "framework/windows/CDropTarget.h"
#include "framework/text/CEditText.h"
#include "framework/views/CDragDropTask.h"
#include "framework/windows/DragHandlers.h"
#include "framework/windows/tests/WindowTestSupport.h"
#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/SdlInput.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "testsupport/XdndSource.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

using namespace windowtest;

constexpr int kDropShotWidth = 640, kDropShotHeight = 480;

class DropShotKeeper : public CBureaucrat {
public:
    void Notify(CTask* task) override {
        if (last != nullptr && last != task) last->Dispose();
        last = task;
    }
    CTask* last = nullptr;
};

class TextDropOnScreen : public testing::Test {
protected:
    void SetUp() override {
        if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
        ASSERT_TRUE(testsupport::StartSdlScreen(frame, kDropShotWidth, kDropShotHeight)) << frame.Error();
        owner = new TopOwner;
        owner->IDirectorOwner(nullptr);
        gGopher = owner;
        auto* desktop = new CFWDesktop;
        gDesktop = desktop;
        desktop->IFWDesktop(owner);
        gDecorator = new CDecorator;
        gDecorator->IDecorator();
        InstallDragPaneHandlers();
        InstallDropTarget();
        keeper = new DropShotKeeper;
        keeper->IBureaucrat(nullptr);
        director = new WindowDirector;
        director->IWindowDirector(owner, Rect{60, 40, 300, 440});
        pane = new CEditText;
        pane->IEditText(director->window, keeper, 360, 200, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0);
    }
    void TearDown() override {
        if (owner == nullptr) return;
        if (keeper->last != nullptr) keeper->last->Dispose();
        owner->Dispose();
        keeper->Dispose();
        RemoveDropTarget();
        ResetDragPanes();
        gTrackingHandler = nullptr;
        gReceiveHandler = nullptr;
        theSource = theDestination = nullptr;
        __ForgetObject(gDesktop);
        __ForgetObject(gDecorator);
        gGopher = nullptr;
        CView::ForceNextPrepare();
        host::SetDisplay(nullptr);
        frame.Close();
    }
    // The screen point inside the line of a character offset of the pane.
    Point ScreenAt(int32_t offset, int16_t dh = 1) {
        LongPt fp;
        pane->GetCharPoint(offset, &fp);
        fp.v -= 4;
        fp.h += dh;
        Point wp;
        pane->FrameToWind(&fp, &wp);
        const Point content = ContentOrigin(director->window);
        return Point{static_cast<int16_t>(content.v + wp.v), static_cast<int16_t>(content.h + wp.h)};
    }
    std::string Text() { return std::string(*pane->GetTextHandle(), static_cast<size_t>(pane->GetLength())); }
    // Our side answers the other client while `done` is false.
    void PumpUntil(const std::atomic<bool>& done) {
        while (!done) {
            while (events::PumpHostEvent()) {
            }
            SDL_Delay(5);
        }
        for (int i = 0; i < 20; ++i) {
            while (events::PumpHostEvent()) {
            }
            SDL_Delay(5);
        }
    }

    testsupport::XServer x;
    host::SdlDisplay frame;
    TopOwner* owner = nullptr;
    DropShotKeeper* keeper = nullptr;
    WindowDirector* director = nullptr;
    CEditText* pane = nullptr;
};

TEST_F(TextDropOnScreen, TextDraggedFromAnotherClientIsInsertedDrawnAndUndoable) {
    const std::string text = "Dropped here:";
    pane->SetTextPtr(text.data(), static_cast<int32_t>(text.size()));

    // The drop point: just past the text, as a screen point and as a point of the X root.
    LongPt end;
    pane->GetCharPoint(static_cast<int32_t>(text.size()), &end);
    end.v -= 4;
    end.h += 2;
    Point wp;
    pane->FrameToWind(&end, &wp);
    const Point content = ContentOrigin(director->window);
    int frameX = 0, frameY = 0;
    SDL_GetWindowPosition(SDL_GetWindowFromID(frame.WindowID()), &frameX, &frameY);
    const int dropX = frameX + content.h + wp.h, dropY = frameY + content.v + wp.v;

    testsupport::XdndSource other;
    ASSERT_TRUE(other.Open());
    const unsigned long target = other.FindDropWindow();
    ASSERT_NE(target, 0u) << "the frame takes no XDND drops";
    std::atomic<bool> done{false}, finished{false};
    std::thread source([&] {
        finished = other.Drop(target, dropX, dropY, "text/plain", " from X");
        done = true;
    });
    PumpUntil(done);   // our side answers the other client while it drags, and takes the drop
    source.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(Text(), "Dropped here: from X");
    ASSERT_TRUE(member(keeper->last, CDragDropTask));
    keeper->last->Undo();
    EXPECT_EQ(Text(), "Dropped here:");
    keeper->last->Undo();   // redo
    EXPECT_EQ(Text(), "Dropped here: from X");

    // Drawn: the dropped words in black past the old end of the text, white after them.
    pane->Prepare();
    Rect all{};
    pane->FrameToQDR(&pane->aperture, &all);
    EraseRect(&all);
    pane->Draw(&all);
    events::PresentScreen(true);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("textdrop.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    LongPt oldEnd, newEnd;
    pane->GetCharPoint(static_cast<int32_t>(text.size()) + 1, &oldEnd);
    pane->GetCharPoint(pane->GetLength(), &newEnd);
    const int32_t lh = pane->GetHeight(0, 0);
    auto share = [&](int32_t left, int32_t right, uint32_t colour) {
        int hits = 0, count = 0;
        for (int32_t v = 1; v < lh - 1; ++v)
            for (int32_t h = left; h < right; ++h, ++count) {
                LongPt fp{v, h};
                Point w;
                pane->FrameToWind(&fp, &w);
                const int sx = content.h + w.h, sy = content.v + w.v;
                hits += (shown[static_cast<size_t>(sy * kDropShotWidth + sx)] & 0xFFFFFF) == colour;
            }
        return count == 0 ? 0.0 : static_cast<double>(hits) / count;
    };
    const double dropped = share(oldEnd.h, newEnd.h, 0x000000);
    EXPECT_GT(dropped, 0.05);
    EXPECT_LT(dropped, 0.6);
    EXPECT_EQ(share(newEnd.h + 4, newEnd.h + 60, 0xFFFFFF), 1.0);

}

TEST_F(TextDropOnScreen, SelectedTextDraggedOutOfTheFrameGoesToTheClientThere) {
    // The other client's window lies left of the frame, which Xvfb centres on its screen.
    int frameX = 0, frameY = 0;
    SDL_GetWindowPosition(SDL_GetWindowFromID(frame.WindowID()), &frameX, &frameY);
    ASSERT_GT(frameX, 40);
    testsupport::XdndTarget editor(0, 0, frameX - 10, 600);
    ASSERT_TRUE(editor.Open());
    const std::string text = "caf\x8E\rau lait";   // Mac Roman, a Return inside
    pane->SetTextPtr(text.data(), static_cast<int32_t>(text.size()));
    pane->SetSelection(0, 7, false);

    // The press on the selection, a move out of the frame to the left, the release there.
    const Point from = ScreenAt(2);
    const int outsideH = -frameX / 2;
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, from.h, from.v);
    for (int h : {from.h - 10, from.h - 40, 5, -5, outsideH + 5, outsideH})
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, h, from.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, outsideH, from.v);

    std::atomic<bool> taken{false};
    std::thread other([&] { taken = editor.TakeOneDrop(); });
    while (!Button() && events::PumpHostEvent()) {   // up to the press
    }
    EventRecord down{};
    down.what = mouseDown;
    down.where = from;
    down.when = TickCount();
    FlushEvents(mDownMask, 0);
    gDesktop->DispatchClick(&down);
    other.join();
    EXPECT_TRUE(editor.entered);
    EXPECT_TRUE(taken);
    EXPECT_EQ(editor.type, "text/plain;charset=utf-8");
    EXPECT_EQ(editor.data, "caf\xC3\xA9\nau");
    // A copy: the pane keeps its text, and the document's undo is left alone.
    EXPECT_EQ(Text(), text);
    EXPECT_EQ(keeper->last, nullptr);
}

}  // namespace
#endif
