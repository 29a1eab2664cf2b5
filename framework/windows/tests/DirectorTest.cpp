// Directors: closing the tree, refusals, re-entry, and suspend and resume.
#include "framework/core/AppHooks.h"
#include "framework/windows/tests/WindowTestSupport.h"

using windowtest::DesktopTest;
using windowtest::WindowDirector;

namespace {

// A director without a window of its own that holds sub-directors.
class GroupDirector : public CDirector {
public:
    // Makes no window, so the group is held open only by its sub-directors.
    void IGroup(CDirectorOwner* owner) { IDirector(owner); }
};

}  // namespace

TEST_F(DesktopTest, QuittingStopsAtADirectorThatRefuses) {
    WindowDirector* first = Open(Rect{80, 20, 200, 200});
    WindowDirector* second = Open(Rect{90, 40, 210, 220});
    WindowDirector* third = Open(Rect{100, 60, 220, 240});
    // The list is front to back: third, second, first.
    second->refuse = true;
    // Quit works from the front: third closes and leaves the list, second returns false and ends
    // the walk, so first is never asked and its closeCalls stays 0.
    EXPECT_FALSE(owner_->Quit());
    EXPECT_EQ(owner_->directors->GetNumItems(), 2) << "the third closed, the second refused";
    EXPECT_TRUE(owner_->directors->Includes(second));
    EXPECT_TRUE(owner_->directors->Includes(first));
    EXPECT_EQ(first->closeCalls, 0);
    // A refusal has to clear this flag again, since a director marked as closing refuses any
    // further Close and the second Quit below would fail.
    EXPECT_FALSE(second->closing);
    (void)third;
    second->refuse = false;
    EXPECT_TRUE(owner_->Quit());
    // Once the last director has gone the list itself is gone, so the pointer is tested instead of
    // a count.
    EXPECT_EQ(owner_->directors, nullptr);
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), nullptr);
}

TEST_F(DesktopTest, ASubDirectorThatRefusesKeepsItsParentOpen) {
    GroupDirector* group = new GroupDirector;
    group->IGroup(owner_);
    WindowDirector* child = new WindowDirector;
    // The fixture's Open always uses owner_, so the child is set up by hand to hang under the
    // group.
    child->IWindowDirector(group, Rect{80, 20, 200, 200});
    child->refuse = true;
    // The group has to ask its child before closing itself; the child's refusal comes back as the
    // group's own.
    EXPECT_FALSE(group->Close(false));
    EXPECT_FALSE(group->closing);
    EXPECT_TRUE(owner_->directors->Includes(group));

    // A close of the child now leaves the group with nothing: it closes too.
    child->refuse = false;
    EXPECT_TRUE(child->Close(false));
    EXPECT_EQ(owner_->directors, nullptr) << "the windowless group closed with its last sub-director";
}

TEST_F(DesktopTest, ASecondCloseWhileTheFirstRunsIsRefused) {
    WindowDirector* d = Open(Rect{80, 20, 200, 200});
    d->closing = true;   // as inside its own Close
    EXPECT_FALSE(d->Close(false));
    EXPECT_TRUE(owner_->directors->Includes(d));
    // The flag was set by hand, so it has to be cleared by hand before a real Close can run.
    d->closing = false;
    EXPECT_TRUE(d->Close(false));
}

TEST_F(DesktopTest, SuspendKeepsTheActiveDocumentMarkedAndResumeReactivatesIt) {
    WindowDirector* doc = Open(Rect{80, 20, 200, 200});
    ASSERT_TRUE(doc->window->IsActive());
    owner_->Suspend();
    // The test plays the application's part: the flag goes up after Suspend and comes down before
    // Resume.
    gInBackground = true;
    EXPECT_FALSE(doc->window->IsActive());
    // Window and director part ways here: the window goes inactive while its director stays active
    // and marked, which tells Resume what to bring back.
    EXPECT_TRUE(doc->IsActive());
    EXPECT_TRUE(doc->reactivateOnResume);
    gInBackground = false;
    owner_->Resume();
    EXPECT_TRUE(doc->window->IsActive());
    EXPECT_FALSE(doc->reactivateOnResume);
}

TEST_F(DesktopTest, ClosingAnExtraWindowDisposesOnlyIt) {
    WindowDirector* d = Open(Rect{80, 20, 200, 200});
    CWindow* extra = new CWindow;
    Rect bounds = {100, 300, 200, 500};
    // The new window is supervised by d, but d->window still refers to the first one, so this is a
    // second window of the same director.
    extra->INewWindow(&bounds, true, documentProc, false, true, gDesktop, d);
    EXPECT_EQ(gDesktop->windows->GetNumItems(), 2);
    d->CloseWind(extra);
    EXPECT_EQ(gDesktop->windows->GetNumItems(), 1);
    // Closing the extra window must not pass for closing the director, whose own window is still
    // open.
    EXPECT_TRUE(owner_->directors->Includes(d));
}
