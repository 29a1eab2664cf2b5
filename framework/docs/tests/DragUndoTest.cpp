// A split-line drag that is the document's last task stops being undoable when a drag
// pane under the document goes away; other tasks and other notifications leave it.
#include "framework/docs/CDocument.h"
#include "framework/views/CDragPane.h"
#include "framework/views/CDragTask.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "framework/windows/CDirectorOwner.h"

namespace {

using namespace viewtest;

// Checks when a document forgets its last task because of a drag pane. The fixture puts the panes
// in a headless window with a plain document as their supervisor, and each test hands that
// document a task through NotifyClean. One test then disposes a pane that another depends on,
// while the other calls ProviderChanged directly; both look at whether lastTask became null.
class DragUndoTopOwner : public CDirectorOwner {};
class PlainDoc : public CDocument {};

class DragUndo : public HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        owner = new DragUndoTopOwner;
        owner->IDirectorOwner(nullptr);
        doc = new PlainDoc;
        doc->IDirector(owner);
    }
    void TearDown() override {
        // The window goes first, while the document its panes refer to still exists.
        HeadlessWindow::TearDown();
        owner->Dispose();
    }
    CDragPane* NewPane() {
        CDragPane* p = new CDragPane;
        p->IDragPane(root, doc, 50, 50, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, true, true);
        return p;
    }
    DragUndoTopOwner* owner = nullptr;
    PlainDoc* doc = nullptr;
};

CTask* SplitLineTask() {
    CDragTask* t = new CDragTask;
    t->IDragTask(1, nullptr, nullptr);
    return t;
}

CTask* OtherTask() {
    CTask* t = new CTask;
    t->ITask(1);
    return t;
}

TEST_F(DragUndo, DisposingAWatchedPaneClearsOnlyASplitLineUndo) {
    struct Case {
        const char* what;
        CTask* (*make)();
        bool cleared;
    };
    const Case cases[] = {{"split line", SplitLineTask, true}, {"other task", OtherTask, false}};
    for (const Case& c : cases) {
        CDragPane* watcher = NewPane();
        CDragPane* watched = NewPane();
        // The dependency carries the news: disposing watched notifies watcher, which has the
        // document drop a split-line task.
        watcher->DependUpon(watched);
        doc->NotifyClean(c.make());
        watched->Dispose();
        EXPECT_EQ(doc->lastTask == nullptr, c.cleared) << c.what;
        watcher->Dispose();
    }
}

TEST_F(DragUndo, OnlyTheTwoReasonsClearIt) {
    struct Case {
        int32_t reason;
        bool cleared;
    };
    CDragPane* pane = NewPane();
    for (const Case& c : {Case{kDragPaneDisposed, true}, Case{kDragUndoInvalid, true}, Case{4, false}}) {
        // Each row needs a new task, because the row before may have cleared the last one.
        doc->NotifyClean(SplitLineTask());
        pane->ProviderChanged(nullptr, c.reason, nullptr);
        EXPECT_EQ(doc->lastTask == nullptr, c.cleared) << c.reason;
    }
}

}  // namespace
