// Resize boxes of the block structure window: the dragged outline is held inside the
// window, the other panes are laid out around the resized one, and the window's least
// size keeps every pane in reach.
#include <gtest/gtest.h>

#include "framework/controls/CResizeBox.h"
#include "framework/controls/CScrollPane.h"
#include "framework/windows/tests/WindowTestSupport.h"
#include "host/display/HeadlessDisplay.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"

namespace {

using namespace windowtest;

// Two columns in a window of 600 by 400: icon, connectors and messages on the left (200
// wide), help and code on the right.
class Layout : public StructureLayout {
public:
    CWindow* LayoutWindow() override { return window; }
    CScrollPane* IconScroll() override { return icon; }
    CScrollPane* ConnectorScroll() override { return connectors; }
    CScrollPane* MessageScroll() override { return messages; }
    CScrollPane* HelpScroll() override { return help; }
    CScrollPane* CodeScroll() override { return code; }
    CWindow* window = nullptr;
    CScrollPane *icon = nullptr, *connectors = nullptr, *messages = nullptr, *help = nullptr, *code = nullptr;
};

class ResizeBoxes : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        director = Open(Rect{40, 20, 440, 620});
        layout.window = director->window;
        layout.icon = Scroll(0, 0, 200, 100);
        layout.connectors = Scroll(0, 100, 200, 150);
        layout.messages = Scroll(0, 250, 200, 100);
        layout.help = Scroll(200, 0, 400, 150);
        layout.code = Scroll(200, 150, 400, 250);
    }
    CScrollPane* Scroll(int16_t h, int16_t v, int16_t w, int16_t ht) {
        CScrollPane* s = new CScrollPane;
        s->IScrollPane(layout.window, layout.window, w, ht, h, v, sizFIXEDLEFT, sizFIXEDTOP, false, false, false);
        return s;
    }
    CResizeBox* BoxIn(CScrollPane* pane, int16_t mode, int16_t minHeight = 40, int16_t bottomGap = 20) {
        CResizeBox* box = new CResizeBox;
        box->IResizeBox(pane, pane, &layout, pane, mode, minHeight, bottomGap);
        return box;
    }
    // The pane's rectangle in window coordinates.
    static Rect At(CPane* p) {
        Rect r{};
        p->FrameToWindR(&p->frame, &r);
        return r;
    }
    // Presses the mouse in the middle of the box, moves it by (dh, dv) and lets go.
    void Drag(CResizeBox* box, int16_t dh, int16_t dv) {
        FlushEvents(everyEvent, 0);
        const Rect r = At(box);
        const Point hit{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
        const Point origin = ContentOrigin(layout.window);
        const int16_t gh = static_cast<int16_t>(origin.h + hit.h), gv = static_cast<int16_t>(origin.v + hit.v);
        auto& display = host::Headless();
        display.PostMouseMove(gh, gv);
        display.PostMouseDown(gh, gv);
        for (int step = 1; step <= 4; ++step) {
            display.PostMouseMove(static_cast<int16_t>(gh + dh * step / 4), static_cast<int16_t>(gv + dv * step / 4));
            display.PostMouseMove(static_cast<int16_t>(gh + dh * step / 4), static_cast<int16_t>(gv + dv * step / 4));
        }
        display.PostMouseUp(static_cast<int16_t>(gh + dh), static_cast<int16_t>(gv + dv));
        EventRecord e;
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        box->DoClick(hit, 0, e.when);
    }
    WindowDirector* director = nullptr;
    Layout layout;
};

bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

#define EXPECT_RECT(r, t, l, b, rt) EXPECT_TRUE(Same(r, Rect{t, l, b, rt})) << (r).top << "," << (r).left << "," << (r).bottom << "," << (r).right

TEST_F(ResizeBoxes, IsASmallIconSizeBoxInItsPanesCorner) {
    CResizeBox* box = BoxIn(layout.icon, kResizeBoth);
    EXPECT_TRUE(box->smallIcon);
    EXPECT_RECT(At(box), 84, 184, 100, 200);
}

TEST_F(ResizeBoxes, GrowingTheIconPaneMovesTheOthersAndTheConnectorsGiveUpHeight) {
    Drag(BoxIn(layout.icon, kResizeBoth), 30, 20);
    EXPECT_RECT(At(layout.icon), 0, 0, 120, 230);
    // t = (400 - 250) * 20 / (400 - 100) = 10
    EXPECT_RECT(At(layout.connectors), 120, 0, 260, 230);
    EXPECT_RECT(At(layout.messages), 260, 0, 350, 230);
    EXPECT_RECT(At(layout.help), 0, 230, 150, 600);
    EXPECT_RECT(At(layout.code), 150, 230, 400, 600);
    // Least height 400 - (350 - 30), least width 600 - (600 - 60).
    EXPECT_EQ(layout.window->sizeRect.top, 80);
    EXPECT_EQ(layout.window->sizeRect.left, 60);
}

TEST_F(ResizeBoxes, EachResizedPaneMovesItsNeighbours) {
    struct Case {
        const char* name;
        CScrollPane* Layout::*resized;
        Rect icon, connectors, messages, help, code;
    };
    const Case cases[] = {
        {"connectors", &Layout::connectors, {0, 0, 100, 210}, {100, 0, 255, 210}, {255, 0, 350, 210},
         {0, 210, 150, 600}, {150, 210, 400, 600}},
        {"messages", &Layout::messages, {0, 0, 100, 210}, {100, 0, 250, 210}, {250, 0, 355, 210},
         {0, 210, 150, 600}, {150, 210, 400, 600}},
        {"help", &Layout::help, {0, 0, 100, 200}, {100, 0, 250, 200}, {250, 0, 350, 200},
         {0, 200, 155, 400}, {155, 200, 400, 600}},
        {"code", &Layout::code, {0, 0, 100, 200}, {100, 0, 250, 200}, {250, 0, 350, 200},
         {0, 200, 150, 600}, {150, 200, 250, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CScrollPane* resized = layout.*c.resized;
        // The code pane is held by the window's bottom: it cannot grow downwards.
        Drag(BoxIn(resized, kResizeBoth), c.resized == &Layout::help || c.resized == &Layout::code ? -200 : 10,
             c.resized == &Layout::code ? -150 : 5);
        const Rect* expected[] = {&c.icon, &c.connectors, &c.messages, &c.help, &c.code};
        CScrollPane* panes[] = {layout.icon, layout.connectors, layout.messages, layout.help, layout.code};
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_RECT(At(panes[i]), expected[i]->top, expected[i]->left, expected[i]->bottom, expected[i]->right);
        }
    }
}

TEST_F(ResizeBoxes, TheMouseIsHeldInsideTheWindowAndByTheModes) {
    struct Case {
        int16_t mode, dh, dv;
        int16_t width, height;
    };
    // The box's middle is 8 pixels inside the pane's corner; the mouse stops 60 pixels
    // right of the pane's left edge and bottomGap (20) above the window's bottom, and no
    // higher than minHeight (40) below the pane's top.
    const Case cases[] = {
        {kResizeBoth, -300, 0, 68, 100},
        {kResizeBoth, 0, 500, 200, 100 + (380 - 92)},
        {kResizeBoth, 0, -300, 200, 48},
        {kResizeWidth, 20, 200, 220, 100},    // width only, whatever the vertical movement
        {kResizeHeight, 200, 20, 200, 120},
        {kResizeBoth, 600, 0, 200 + (540 - 192), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " by " << c.dh << "," << c.dv);
        TearDown();
        SetUp();
        layout.messages = nullptr;
        Drag(BoxIn(layout.icon, c.mode), c.dh, c.dv);
        const Rect r = At(layout.icon);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
    }
}

}  // namespace
