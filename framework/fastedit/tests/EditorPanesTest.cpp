// The panes around the editor: the click margin, the line indicator of the source scroll
// pane, and the utilities that move panes and copy handles.
#include <memory>

#include "FastEditTestSupport.h"
#include "framework/fastedit/BClickMargin.h"
#include "framework/fastedit/CScrptScrollP.h"
#include "framework/fastedit/EditorUtilities.h"
#include "toolbox/controls/Controls.h"

namespace {

using namespace fastedittest;

// Adds mouse-down events to the undo editor's fixture. They carry the current tick count, and a
// test can move that time to keep two clicks from pairing up.
class EditorPanes : public UndoEditorWindow {
protected:
    static EventRecord ClickAt(Point where) {
        EventRecord ev{};
        ev.what = mouseDown;
        ev.where = where;
        ev.when = TickCount();
        return ev;
    }
};

TEST_F(EditorPanes, AClickInTheMarginActsAtTheEditorsLeftEdge) {
    auto* margin = new BClickMargin;
    margin->IClickMargin(root, root, 340, 220, 5, 5, sizFIXEDLEFT, sizFIXEDTOP);
    auto* e = new CFastEditUndo;
    e->IFastEditUndo(margin, keeper, 300, 200, 30, 10, sizFIXEDLEFT, sizFIXEDTOP, 0, keeper, 0);
    e->SetTextPtr("first\rsecond\rthird", 18);
    const Point line1 = InWindow(e, 0, e->LineHeight() + 2);
    CView::ForceNextPrepare();
    // The editor starts 30 pixels inside the margin, so a point 20 to its left lies in the margin
    // and outside the editor.
    EventRecord ev = ClickAt(Point{line1.v, static_cast<int16_t>(line1.h - 20)});   // 20 left of the editor
    root->DispatchClick(&ev);
    // "first" and its return fill positions 0 to 5, so the second line starts at 6.
    EXPECT_EQ(Sel(e), (std::pair{6, 6}));
    const Point inside = InWindow(e, 3 * CharWidthOf(e, 'm') + 1, 2 * e->LineHeight() + 2);
    CView::ForceNextPrepare();
    ev = ClickAt(inside);
    ev.when += 100;   // not a double click
    root->DispatchClick(&ev);
    // The third line starts at 13, and three character widths into it give 16.
    EXPECT_EQ(Sel(e), (std::pair{16, 16}));   // a click on the editor itself is its own
}

TEST_F(EditorPanes, TheLineIndicatorShowsTheCaretLineAndAsksForGoToLine) {
    viewtest::ScratchResources res("scrptscroll.rsrc");
    std::vector<unsigned char> cntl;
    for (int w : {0, 0, 16, 100, 0, 1, 0, 0, int{scrollBarProc}, 0, 0}) {
        const int16_t v = static_cast<int16_t>(w);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
        // Each value goes in as two bytes in the order the host keeps them in memory.
        cntl.insert(cntl.end(), p, p + 2);
    }
    cntl.push_back(0);
    res.Add('CNTL', 300, cntl);
    auto* s = new CScrptScrollP;
    s->IScrptScrollP(root, root, 360, 240, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, true, true, false);
    auto* e = new CFastEditUndo;
    e->IFastEditUndo(s, keeper, 344, 224, 1, 1, sizELASTIC, sizELASTIC, 0, keeper, 0);
    s->InstallPanorama(e);
    e->SetTextPtr("a\rb\rc\rd", 7);
    // "a" and "b" take two positions each with their returns, so position 4 is the start of the
    // third line.
    e->SetSelect(4, 4);
    EXPECT_EQ(s->CaretLine(), 3);
    CView::ForceNextPrepare();
    Rect all = root->macPort->portRect;
    s->DrawAll(&all);
    // Some ink in the indicator box, left of the horizontal bar.
    bool ink = false;
    const int16_t bar = s->horizBar->height;
    // The pane's top left is at 10, 10 and it is 240 high. The scan starts 12 pixels in, where the
    // text is drawn, and keeps clear of the rule above and the edge below, so that only the text
    // can supply the ink.
    for (int v = 10 + 240 - bar + 2; v < 10 + 240 - 2; ++v)
        for (int h = 10 + 12; h < 10 + 70; ++h) ink = ink || Pixel(h, v) == 0;
    EXPECT_TRUE(ink);
    // Emptied so that the command checked below can only come from the click.
    keeper->commands.clear();
    s->DoClick(Point{static_cast<int16_t>(s->frame.bottom - 3), static_cast<int16_t>(s->frame.left + 40)}, 0, 0);
    ASSERT_FALSE(keeper->commands.empty());
    // The pane sends the command to its panorama, the editor; it is expected to arrive at the
    // keeper, the editor's supervisor.
    EXPECT_EQ(keeper->commands.back(), cmdGoToLine);
}

TEST_F(EditorPanes, AdjustPaneSizeMovesEachEdgeByItsDelta) {
    auto* p = new viewtest::ClickPane;
    p->IPane(root, root, 100, 50, 20, 30, sizFIXEDLEFT, sizFIXEDTOP);
    struct Case { Rect delta; int32_t hEncl, vEncl; int16_t width, height; };
    const Case cases[] = {
        {{0, 0, 10, 20}, 20, 30, 120, 60},     // top-left kept, grown
        {{0, 15, 0, 0}, 35, 30, 105, 60},      // room for a margin at the left
    };
    // The cases build on each other, as the pane is not reset. The first grows it from 100 by 50
    // to 120 by 60; the second moves the left edge from 20 to 35 and takes 15 off the width, so
    // the right edge stays at 140.
    for (const Case& c : cases) {
        AdjustPaneSize(p, &c.delta, false);
        EXPECT_EQ(p->horizEncl, c.hEncl);
        EXPECT_EQ(p->vertEncl, c.vEncl);
        EXPECT_EQ(p->width, c.width);
        EXPECT_EQ(p->height, c.height);
    }
    CTask* notAPane = new CTask;
    // Nothing is checked afterwards: the call only has to return for an object that is not a pane.
    AdjustPaneSize(notAPane, &cases[0].delta, false);   // ignored
    notAPane->Dispose();
}

TEST_F(EditorPanes, HandToXHandCopiesContentsAndSize) {
    Handle src = NewHandle(3);
    std::memcpy(*src, "abc", 3);
    // Larger than the source on purpose, so the copy has to shrink it from 10 to 3.
    Handle dst = NewHandle(10);
    EXPECT_EQ(HandToXHand(src, dst), noErr);
    EXPECT_EQ(GetHandleSize(dst), 3);
    EXPECT_EQ(std::memcmp(*dst, "abc", 3), 0);
    // An empty source must empty the destination too, without an error.
    SetHandleSize(src, 0);
    EXPECT_EQ(HandToXHand(src, dst), noErr);
    EXPECT_EQ(GetHandleSize(dst), 0);
    DisposeHandle(src);
    DisposeHandle(dst);
}

}  // namespace
