// Drags between the drag panes of a framework window through the Drag Manager handlers:
// highlighting follows the mouse from pane to pane, a drop lands and undoes, and drags
// the panes cannot take are refused.
#include <cstring>
#include <string>

#include "framework/views/CDragDropTask.h"
#include "framework/views/CDragPane.h"
#include "framework/windows/DragHandlers.h"
#include "toolbox/memory/Memory.h"
#include "WindowTestSupport.h"

namespace {

using namespace windowtest;

// Keeps the last undoable task handed up, as a document does.
class UndoKeeper : public CBureaucrat {
public:
    // Takes ownership of the task. The previous one is disposed first, so at most one is held and
    // only the latest can be undone.
    void Notify(CTask* t) override {
        if (task != nullptr) task->Dispose();
        task = t;
    }
    CTask* task = nullptr;
};

// A pane holding a string: its whole text is dragged, a drop appends.
class TextPane : public CDragPane {
public:
    // An empty pane has nothing to hand over, so no drag starts from it.
    Boolean ReadyToDrag(Point) override { return !text.empty(); }
    void OLEDragStuff(Ptr* t, int32_t* length, Ptr* styles, int32_t* stylesLength) override {
        *t = NewPtr(static_cast<Size>(text.size()));
        // Only the characters are copied, without a closing zero; the length travels separately.
        std::memcpy(*t, text.data(), text.size());
        *length = static_cast<int32_t>(text.size());
        *styles = nullptr;
        *stylesLength = 0;
    }
    OSErr UnwrapDragStuff(DragReference drag, ItemReference item) override {
        Size n = 0;
        // The size is asked first, so that the string is long enough before the data is read into
        // it.
        GetFlavorDataSize(drag, item, 'TEXT', &n);
        std::string s(static_cast<size_t>(n), '\0');
        GetFlavorData(drag, item, 'TEXT', s.data(), &n, 0);
        // The place is noted before the text grows, so that RemoveDraggedStuff can cut out exactly
        // this drop. "moved" dropped into an empty pane gives offset 0 and length 5; after "ab"
        // the offset would be 2.
        insertOffset = static_cast<int32_t>(text.size());
        droppedLength = static_cast<int32_t>(n);
        text += s;
        return noErr;
    }
    void RemoveDraggedStuff(Ptr* data, Ptr* styles) override {
        // Relies on the range UnwrapDragStuff recorded, so the text must not have changed in
        // between.
        const std::string taken = text.substr(static_cast<size_t>(insertOffset), static_cast<size_t>(droppedLength));
        text.erase(static_cast<size_t>(insertOffset), static_cast<size_t>(droppedLength));
        *data = NewPtr(static_cast<Size>(taken.size() + 1));
        // The closing zero is copied too, 6 bytes for "moved", because AddDraggedStuff reads the
        // data back as a C string.
        std::memcpy(*data, taken.c_str(), taken.size() + 1);
        *styles = nullptr;
    }
    void AddDraggedStuff(Ptr data, Ptr) override { text.insert(static_cast<size_t>(sourceOffset), data); }
    void DropLocation(Point) override {}
    // The entry is logged before the inherited work is done; H or U, the pane's name and a space
    // make each entry easy to find.
    void HiliteDrag(DragReference drag, const Rect* r) override {
        log += "H" + name + " ";
        CDragPane::HiliteDrag(drag, r);
    }
    void UnHiliteDrag(DragReference drag) override {
        log += "U" + name + " ";
        CDragPane::UnHiliteDrag(drag);
    }
    std::string text, name;
    // Shared by all panes, so that the order of highlighting between two panes can be read from
    // one string; SetUp empties it for each test.
    static std::string log;
};
std::string TextPane::log;

class DragHandlers : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        InstallDragPaneHandlers();
        TextPane::log.clear();
        keeper = new UndoKeeper;
        // The keeper has no supervisor: tasks notified by the panes end here.
        keeper->IBureaucrat(nullptr);
        director = Open(Rect{60, 40, 260, 440});
        // Both panes are 100 wide, so a spans 10 to 110 across the window and b 200 to 300, with a
        // gap between them.
        a = NewTextPane("A", "moved", 10);
        b = NewTextPane("B", "", 200);
    }
    void TearDown() override {
        // The order matters: the task goes first, then the windows with their panes, and only then
        // the keeper that the panes have as supervisor.
        if (keeper->task != nullptr) keeper->task->Dispose();
        keeper->task = nullptr;
        DesktopTest::TearDown();   // the panes, which the keeper supervises
        keeper->Dispose();
        // The pane records and both handlers are global and would otherwise carry over into the
        // next test.
        ResetDragPanes();
        gTrackingHandler = nullptr;
        gReceiveHandler = nullptr;
    }
    TextPane* NewTextPane(const char* name, const char* text, int16_t h) {
        TextPane* p = new TextPane;
        p->IDragPane(director->window, keeper, 100, 50, h, 10, sizFIXEDLEFT, sizFIXEDTOP, true, true);
        p->SetWantsClicks(true);
        p->text = text;
        p->name = name;
        return p;
    }
    // Presses in pane a, moves across to pane b and lets go there.
    void DragAToB() {
        const Point o = ContentOrigin(director->window);
        const int16_t v = static_cast<int16_t>(o.v + 30);
        // The whole gesture is queued beforehand, because the drag runs to its end inside the
        // DispatchClick call below.
        display.PostMouseDown(static_cast<int16_t>(o.h + 50), v);
        // 60 and 90 are still in a, 150 falls in the gap, and 230 onwards is in b. Several points
        // in b are needed because its highlight comes one message after a's is removed.
        for (int h : {60, 90, 150, 230, 260, 270}) display.PostMouseMove(static_cast<int16_t>(o.h + h), v);
        display.PostMouseUp(static_cast<int16_t>(o.h + 270), v);
        EventRecord e = Down(static_cast<int16_t>(o.h + 50), v);
        gDesktop->DispatchClick(&e);
    }
    host::HeadlessDisplay& display = host::Headless();
    UndoKeeper* keeper = nullptr;
    WindowDirector* director = nullptr;
    TextPane* a = nullptr;
    TextPane* b = nullptr;
};

TEST_F(DragHandlers, OneWindowGetsTheHandlersOnce) {
    // Both panes are counted under the one window's port, so the second pane adds to the count.
    EXPECT_EQ(CDragPane::DragPanesOf(director->window->GetMacPort()), 2);
}

TEST_F(DragHandlers, ADropFromOnePaneIntoAnotherLandsAndUndoes) {
    DragAToB();
    EXPECT_EQ(b->text, "moved");
    EXPECT_EQ(theDestination, b);
    EXPECT_FALSE(gMyDrag);
    ASSERT_TRUE(member(keeper->task, CDragDropTask));
    // Undo switches back and forth: the first call takes the text out of b through
    // RemoveDraggedStuff, the second puts it in again.
    keeper->task->Undo();
    EXPECT_EQ(b->text, "");
    keeper->task->Undo();
    EXPECT_EQ(b->text, "moved");
}

TEST_F(DragHandlers, HighlightLeavesOnePaneAtOnceAndReachesTheNextAtTheFollowingMessage) {
    DragAToB();
    // Over a: highlighted; over b: a unhighlighted, then b; the drop unhighlights b.
    const std::string& log = TextPane::log;
    // The first entries show when each highlight began and ended, while rfind takes b's last
    // unhighlight, the one that belongs to the drop.
    const size_t ha = log.find("HA "), ua = log.find("UA "), hb = log.find("HB "), ub = log.rfind("UB ");
    // A missing entry gives npos, the largest size_t, which could satisfy a less-than check below
    // by accident; so each is ruled out first.
    ASSERT_NE(ha, std::string::npos) << log;
    ASSERT_NE(ua, std::string::npos) << log;
    ASSERT_NE(hb, std::string::npos) << log;
    ASSERT_NE(ub, std::string::npos) << log;
    EXPECT_LT(ha, ua);
    EXPECT_LT(ua, hb);
    EXPECT_LT(hb, ub);
    EXPECT_EQ(CDragPane::lastHilitedPane, b);
    // The pointer still names b after the drop, so disposing of the pane has to clear it or it
    // would dangle.
    b->Dispose();
    EXPECT_EQ(CDragPane::lastHilitedPane, nullptr);
}

TEST_F(DragHandlers, DragsThePanesCannotTakeAreRefused) {
    struct Case {
        const char* what;
        int items;
        const char* text;
        OSErr entered;
    };
    const Case cases[] = {
        {"one text item", 1, "x", noErr},
        {"two items", 2, "x", dragNotAcceptedErr},
        {"an empty text", 1, "", dragNotAcceptedErr},
    };
    for (const Case& c : cases) {
        DragReference drag = 0;
        ASSERT_EQ(NewDrag(&drag), noErr);
        // Item references start at 1, and every item carries the same text.
        for (int i = 1; i <= c.items; ++i)
            AddDragItemFlavor(drag, static_cast<ItemReference>(i), 'TEXT', c.text,
                              static_cast<Size>(std::strlen(c.text)), 0);
        WindowPtr w = director->window->GetMacPort();
        EXPECT_EQ(MyTrackingHandler(kDragTrackingEnterHandler, w, a, drag), c.entered) << c.what;
        // The verdict on entering is kept in the globals and has to match the returned code.
        EXPECT_EQ(gDragHandlerGlobals.canAcceptDrag, c.entered == noErr) << c.what;
        // A drop where no pane is refuses too.
        EXPECT_EQ(MyReceiveHandler(w, a, drag), dragNotAcceptedErr) << c.what;
        // A message the handler does not serve gets paramErr, whether or not the drag itself was
        // acceptable.
        EXPECT_EQ(MyTrackingHandler(9, w, a, drag), paramErr) << c.what;
        DisposeDrag(drag);
    }
}

}  // namespace
