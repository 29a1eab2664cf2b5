// Drag panes: the handlers of a window kept while any of its drag panes remains,
// acceptance of drags, drag outlines, and undo of a drop that survives disposed panes.
#include <cstring>
#include <string>

#include "framework/views/CDragDropTask.h"
#include "framework/views/CDragPane.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/sound/Sound.h"
#include "ViewTestSupport.h"

namespace {

using namespace viewtest;

// Tests drag panes on a headless window, with strings standing for the dragged data. The fixture
// installs do-nothing drag handlers, and its panes imitate a drop by editing their string and
// recording where it went. The undo tests then run a drop task over those panes, which moves the
// text through the remove and add overrides, and compare the strings afterwards.
OSErr NoTracking(DragTrackingMessage, WindowPtr, void*, DragReference) { return noErr; }
OSErr NoReceive(WindowPtr, void*, DragReference) { return noErr; }

// A pane holding a string; a drop inserts into it, an undo takes it out again.
class TextPane : public CDragPane {
public:
    void RemoveDraggedStuff(Ptr* data, Ptr* styles) override {
        // The text is copied out before the erase, since the same offset and length select both.
        const std::string taken = text.substr(static_cast<size_t>(insertOffset), static_cast<size_t>(droppedLength));
        text.erase(static_cast<size_t>(insertOffset), static_cast<size_t>(droppedLength));
        *data = NewPtr(static_cast<Size>(taken.size() + 1));
        // The extra byte carries the terminating zero, which AddDraggedStuff needs to find the end
        // of the text.
        std::memcpy(*data, taken.c_str(), taken.size() + 1);
        *styles = nullptr;
    }
    void AddDraggedStuff(Ptr data, Ptr) override {
        const std::string s(data);
        // Goes in at sourceOffset, not insertOffset; the two lines below then record it as the
        // latest drop, so a later removal takes out exactly this text.
        text.insert(static_cast<size_t>(sourceOffset), s);
        droppedLength = static_cast<int32_t>(s.size());
        insertOffset = sourceOffset;
    }
    // Leaves sourceOffset alone, so a test that needs the text to return to a certain place sets
    // it separately.
    void Drop(const std::string& s, int32_t at) {
        text.insert(static_cast<size_t>(at), s);
        insertOffset = at;
        droppedLength = static_cast<int32_t>(s.size());
    }
    std::string text;
};

class DragPanes : public HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        // Set before a test body creates its first pane, so the panes find handlers to install.
        gTrackingHandler = NoTracking;
        gReceiveHandler = NoReceive;
    }
    void TearDown() override {
        HeadlessWindow::TearDown();
        gTrackingHandler = nullptr;
        gReceiveHandler = nullptr;
    }
    TextPane* NewTextPane(const char* text, Boolean canDrag = true, Boolean accepts = true) {
        TextPane* p = new TextPane;
        p->IDragPane(root, root, 100, 50, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, canDrag, accepts);
        p->text = text;
        return p;
    }
};

TEST_F(DragPanes, HandlersStayWhileAnyDragPaneOfTheWindowRemains) {
    TextPane* a = NewTextPane("a", true, false);
    TextPane* b = NewTextPane("b", false, true);
    EXPECT_EQ(a->dragFlags, kCanDrag);
    EXPECT_EQ(b->dragFlags, kAcceptsDrops);
    EXPECT_EQ(CDragPane::DragPanesOf(window), 2);
    a->Dispose();   // the handlers' reference goes: they now refer to b
    // Two panes share the window: disposing one lowers the count to 1, and only the second
    // disposal brings it to 0.
    EXPECT_EQ(CDragPane::DragPanesOf(window), 1);
    b->Dispose();
    EXPECT_EQ(CDragPane::DragPanesOf(window), 0);
    // With the handlers removed, the window can have them again.
    TextPane* c = NewTextPane("c");
    EXPECT_EQ(CDragPane::DragPanesOf(window), 1);
    c->Dispose();
}

TEST_F(DragPanes, OnlyOneItemWithTextIsAcceptable) {
    TextPane* p = NewTextPane("");
    struct Case { int items; const char* text; bool acceptable; };
    // Text alone is not enough: two items are refused although both carry "abc", and a single item
    // with empty text is refused too.
    for (const Case c : {Case{1, "abc", true}, Case{1, "", false}, Case{2, "abc", false}, Case{0, "", false}}) {
        DragReference drag = 0;
        ASSERT_EQ(NewDrag(&drag), noErr);
        // Item references count from 1, so a case with 0 items adds nothing and tests an empty
        // drag.
        for (int i = 1; i <= c.items; ++i)
            AddDragItemFlavor(drag, static_cast<ItemReference>(i), 'TEXT', c.text,
                              static_cast<Size>(std::strlen(c.text)), 0);
        EXPECT_EQ(bool(p->DragItemsAreAcceptable(drag)), c.acceptable) << c.items << " '" << c.text << "'";
        DisposeDrag(drag);
    }
}

TEST_F(DragPanes, DragRegionIsTheOnePixelOutline) {
    TextPane* p = NewTextPane("");
    RgnHandle rgn = NewRgn();
    // Rect fields run top, left, bottom, right and Point is v, h. Bottom and right are exclusive,
    // so 19, 29 is the last pixel inside the corner and belongs to the outline, while 15, 15 lies
    // in the hollow middle.
    const Rect r{10, 10, 20, 30};
    p->CreateDragRegion(&r, rgn);
    EXPECT_TRUE(PtInRgn(Point{10, 15}, rgn));
    EXPECT_TRUE(PtInRgn(Point{19, 29}, rgn));
    EXPECT_FALSE(PtInRgn(Point{15, 15}, rgn));
    DisposeRgn(rgn);
}

TEST_F(DragPanes, DropFromOnePaneToAnotherUndoesAndRedoes) {
    TextPane* from = NewTextPane("hello world");
    TextPane* to = NewTextPane("abc");
    // Inserting at 1 makes "aworldbc" with a dropped length of 5; Undo must cut those five
    // characters to get back "abc".
    to->Drop("world", 1);
    CDragDropTask* task = new CDragDropTask;
    task->IDragDropTask(44, root, to, true, from, to);
    task->Undo();
    EXPECT_EQ(to->text, "abc");
    EXPECT_TRUE(task->IsUndone());
    task->Undo();   // redo
    EXPECT_EQ(to->text, "aworldbc");
    // The redo leaves the mark at 1, the offset where the text went back in.
    EXPECT_EQ(to->dragSourceMark, 1);
    EXPECT_FALSE(task->IsUndone());
    task->Dispose();
}

TEST_F(DragPanes, UndoOfAMoveInsideOnePanePutsTheTextBack) {
    // "XY" was taken from the start and dropped at the end.
    TextPane* p = NewTextPane("ab");
    p->sourceOffset = 0;
    // "ab" becomes "abXY" with insertOffset 2. Undo cuts "XY" from there and puts it back at
    // sourceOffset 0, giving "XYab".
    p->Drop("XY", 2);
    CDragDropTask* task = new CDragDropTask;
    task->IDragDropTask(44, root, p, false, p, p);
    task->Undo();
    EXPECT_EQ(p->text, "XYab");
    // Unlike the drop between two panes, this task is expected to report not undone after its
    // first Undo.
    EXPECT_FALSE(task->IsUndone());
    task->Dispose();
}

TEST_F(DragPanes, UndoAfterEitherPaneIsDisposedDoesNothing) {
    // The first pass disposes the destination, the second the source.
    for (int disposeSource = 0; disposeSource < 2; ++disposeSource) {
        TextPane* from = NewTextPane("hello");
        TextPane* to = NewTextPane("abc");
        to->Drop("hello", 0);
        CDragDropTask* task = new CDragDropTask;
        task->IDragDropTask(44, root, to, true, from, to);
        // Taken before the disposal, so that the comparison below shows both Undo calls stayed
        // silent.
        const int32_t beeps = SysBeepCount();
        (disposeSource ? static_cast<CDragPane*>(from) : to)->Dispose();
        // Losing either pane clears both pointers, so the task never works with half of the pair.
        EXPECT_EQ(task->destination, nullptr);
        EXPECT_EQ(task->source, nullptr);
        task->Undo();
        task->Undo();
        EXPECT_FALSE(task->IsUndone());
        EXPECT_EQ(SysBeepCount(), beeps);
        // The destination's text can be read only in the pass where that pane is still alive; it
        // keeps the drop, "helloabc".
        if (disposeSource) {
            EXPECT_EQ(to->text, "helloabc");
        }
        task->Dispose();
        (disposeSource ? static_cast<CDragPane*>(to) : from)->Dispose();   // after the task: no harm
    }
}

}  // namespace
