// framework/core/tests/ChainOfCommandTest.cpp
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/AppHooks.h"
#include "framework/core/CBureaucrat.h"
#include "framework/core/CList.h"
#include "framework/core/CMBarChore.h"
#include "framework/core/CMouseTask.h"
#include "framework/core/MenuBarAccess.h"
#include "framework/core/tests/CollectionTestSupport.h"
#include "framework/core/tests/TestSupport.h"

namespace {

using coretest::Change;
using coretest::CRecorder;

// Tests how commands, keys, menu updates, idle limits and change notices climb a chain of
// supervisors, and goes on to dependencies between collaborators, an undoable task and a menu bar
// chore. The fixture builds three clerks, bottom under middle under top, which write what reaches
// them into gTrail, so a test can compare the order of visits with a list of strings. gGopher is
// where events enter the chain. Both globals outlive a test, so SetUp resets them before it builds
// the clerks.
std::vector<std::string> gTrail;

// A member of the chain that notes what reaches it and handles what it is told to.
class CClerk : public CBureaucrat {
    DECLARE_CLASS_INFO(CClerk)
public:
    // The handles argument names the one command that stops at this clerk. A value of -1 would
    // also make it keep keys, since DoKeyDown passes them on only for other values.
    void IClerk(CBureaucrat* boss, const char* aName, int32_t handles, int32_t sleep) {
        IBureaucrat(boss);
        name = aName;
        handledCommand = handles;
        idleLimit = sleep;
        resigns = true;
    }
    void DoCommand(int32_t command) override {
        gTrail.push_back(std::string(name) + " cmd " + std::to_string(command));
        // The base class does the passing on, so skipping this call is what ends a command's
        // climb. Command 5 sent to the bottom stops at the middle, and the top never logs it.
        if (command != handledCommand) CBureaucrat::DoCommand(command);
    }
    void DoKeyDown(unsigned char c, Byte keyCode, EventRecord* e) override {
        gTrail.push_back(std::string(name) + " key " + static_cast<char>(c));
        if (handledCommand != -1) CBureaucrat::DoKeyDown(c, keyCode, e);
    }
    void UpdateMenus() override {
        gTrail.push_back(std::string(name) + " menus");
        CBureaucrat::UpdateMenus();
    }
    void Dawdle(int32_t* maxSleep) override {
        // Only ever lowers the value, so the caller must load a ceiling first. A limit of 1000
        // leaves a *maxSleep of 600 alone.
        if (idleLimit < *maxSleep) *maxSleep = idleLimit;
    }
    Boolean BecomeGopher(Boolean becoming) override {
        // Refuses only to give the role up; a clerk with resigns false can still become the
        // gopher.
        if (!becoming && !resigns) return false;
        return CBureaucrat::BecomeGopher(becoming);
    }
    void ProviderChanged(CCollaborator* provider, int32_t reason, void* info) override {
        // Null info is stored as 0 with the last flag true, which keeps it apart from a pointer to
        // 0. Other info is read as an int32_t, so a broadcast that reaches a clerk must point at
        // one.
        heard.push_back({provider, reason, info ? *static_cast<int32_t*>(info) : 0, 0, info == nullptr});
        CBureaucrat::ProviderChanged(provider, reason, info);
    }
    const char* name;
    int32_t handledCommand;
    int32_t idleLimit;
    bool resigns;
    std::vector<Change> heard;
};
DEFINE_CLASS_INFO(CClerk, CBureaucrat)

class ChainOfCommand : public coretest::ArenaLeakCheck {
protected:
    void SetUp() override {
        ArenaLeakCheck::SetUp();
        gTrail.clear();
        gGopher = nullptr;
        top_ = Make(nullptr, "top", 1, 600);
        middle_ = Make(top_, "middle", 5, 20);
        bottom_ = Make(middle_, "bottom", 16, 1000);
    }
    void TearDown() override {
        // Goes from the bottom up, so each clerk's supervisor still exists while the clerk is
        // disposed of. A test may have forgotten some of them already, as
        // DisposingTheGopherMovesItOneStepUp does.
        __ForgetObject(bottom_);
        __ForgetObject(middle_);
        __ForgetObject(top_);
        gGopher = nullptr;
        ArenaLeakCheck::TearDown();
    }
    CClerk* Make(CBureaucrat* boss, const char* name, int32_t handles, int32_t sleep) {
        CClerk* c = new CClerk;
        c->IClerk(boss, name, handles, sleep);
        return c;
    }
    // The idle pass of the application: from the gopher up, the smallest Dawdle wins.
    static int32_t IdleSleep() {
        int32_t sleep = 600;
        for (CBureaucrat* b = gGopher; b != nullptr; b = b->GetSupervisor()) {
            // Each level starts again from the largest int32_t, so it reports its own limit
            // untouched by the levels below. From the bottom the limits are 1000, 20 and 600, and
            // the result is 20; the initial 600 also caps the answer when there is no gopher.
            int32_t limit = 2147483647;
            b->Dawdle(&limit);
            if (limit < sleep) sleep = limit;
        }
        return sleep;
    }
    CClerk* top_ = nullptr;
    CClerk* middle_ = nullptr;
    CClerk* bottom_ = nullptr;
};

TEST_F(ChainOfCommand, CommandsKeysMenusAndIdleTravelUpFromTheGopher) {
    ASSERT_TRUE(bottom_->BecomeGopher(true));
    gTrail.clear();
    gGopher->DoCommand(5);    // handled in the middle
    gGopher->DoCommand(16);   // handled by the gopher itself
    gGopher->DoCommand(2);    // nobody takes it: it ends at the top
    gGopher->UpdateMenus();   // every level contributes
    // No clerk here was made with -1, so the key passes through all three levels.
    gGopher->DoKeyDown('q', 12, nullptr);
    const std::vector<std::string> expected = {
        "bottom cmd 5", "middle cmd 5", "bottom cmd 16", "bottom cmd 2", "middle cmd 2", "top cmd 2",
        "bottom menus", "middle menus", "top menus", "bottom key q", "middle key q", "top key q"};
    EXPECT_EQ(gTrail, expected);
    EXPECT_EQ(IdleSleep(), 20);   // the middle's Dawdle wins
    ASSERT_TRUE(top_->BecomeGopher(true));
    // The walk now starts at the top, so the middle's limit of 20 is no longer on the path.
    EXPECT_EQ(IdleSleep(), 600);
}

TEST_F(ChainOfCommand, BecomingTheGopher) {
    CRecorder* watcher = new CRecorder;
    watcher->ICollaborator();
    watcher->DependUpon(bottom_);
    watcher->DependUpon(middle_);

    // A marker value: finding 0 afterwards proves that becoming the gopher reset the sleep time.
    gSleepTime = 99;
    ASSERT_TRUE(bottom_->BecomeGopher(true));
    EXPECT_EQ(gGopher, bottom_);
    EXPECT_EQ(gSleepTime, 0);
    // The supervisor hears with null info, dependents with a pointer to 0.
    EXPECT_EQ(middle_->heard, (std::vector<Change>{{bottom_, 1, 0, 0, true}}));
    // The provider is still the bottom at the top level: a notice keeps its origin as it climbs.
    EXPECT_EQ(top_->heard, middle_->heard);
    EXPECT_EQ(watcher->changes, (std::vector<Change>{{bottom_, 1, 0, 0, false}}));

    watcher->changes.clear();
    EXPECT_TRUE(bottom_->BecomeGopher(true));   // already the gopher: nothing said
    EXPECT_TRUE(watcher->changes.empty());

    ASSERT_TRUE(middle_->BecomeGopher(true));    // the bottom resigns first
    // Reason 2 is giving the role up and reason 1 taking it, and the old gopher's notice comes
    // before the new one's.
    EXPECT_EQ(watcher->changes, (std::vector<Change>{{bottom_, 2, 0, 0, false}, {middle_, 1, 0, 0, false}}));

    middle_->resigns = false;
    // The middle refuses to resign, so the whole change is called off and the gopher stays where
    // it was.
    EXPECT_FALSE(top_->BecomeGopher(true));
    EXPECT_EQ(gGopher, middle_);
    watcher->Dispose();
    // Disposing of the watcher took its entry out of the middle's list, and a list that becomes
    // empty is dropped, leaving null.
    EXPECT_EQ(middle_->dependents, nullptr);
}

TEST_F(ChainOfCommand, DisposingTheGopherMovesItOneStepUp) {
    ASSERT_TRUE(bottom_->BecomeGopher(true));
    __ForgetObject(bottom_);
    EXPECT_EQ(gGopher, middle_);
    middle_->resigns = false;   // even one that will not resign leaves no dangling gopher
    __ForgetObject(middle_);
    EXPECT_EQ(gGopher, top_);
}

TEST_F(ChainOfCommand, ChangesTravelUpToTheSupervisors) {
    CRecorder* provider = new CRecorder;
    provider->ICollaborator();
    // Only the bottom depends on the provider; the top hears of the change because each clerk's
    // ProviderChanged hands it on to the base class.
    bottom_->DependUpon(provider);
    int32_t info = 77;
    provider->BroadcastChange(9, &info);
    EXPECT_EQ(bottom_->heard, (std::vector<Change>{{provider, 9, 77, 0, false}}));
    EXPECT_EQ(top_->heard, bottom_->heard);
    provider->Dispose();
    EXPECT_EQ(bottom_->providers, nullptr);
}

TEST_F(ChainOfCommand, DependenciesCountEachEntry) {
    CRecorder* provider = new CRecorder;
    provider->ICollaborator();
    CRecorder* a = new CRecorder;
    a->ICollaborator();
    a->DependUpon(provider);
    // A second call adds a second pair of entries instead of being ignored, and each
    // CancelDependency takes away just one pair.
    a->DependUpon(provider);
    EXPECT_EQ(provider->dependents->GetNumItems(), 2);
    EXPECT_EQ(a->providers->GetNumItems(), 2);
    a->CancelDependency(provider);
    EXPECT_EQ(provider->dependents->GetNumItems(), 1);
    provider->BroadcastChange(1, nullptr);   // a reason whose info is one number
    // One entry is left after the cancel, so the broadcast is heard once.
    EXPECT_EQ(a->changes.size(), 1u);

    CRecorder* b = new CRecorder;
    b->ICollaborator();
    b->DependUpon(provider);
    provider->Dispose();   // both dependents forget it; their emptied lists are freed
    EXPECT_EQ(a->providers, nullptr);
    EXPECT_EQ(b->providers, nullptr);
    a->Dispose();

    CCollaborator* plain = new CCollaborator;
    plain->ICollaborator();
    plain->DependUpon(b);
    CCollaborator* copy = static_cast<CCollaborator*>(plain->Copy());
    EXPECT_EQ(copy->providers, nullptr);   // a copy has no dependencies
    // Still one, the entry of the original: copying did not register the copy with the provider.
    EXPECT_EQ(b->dependents->GetNumItems(), 1);
    copy->Dispose();
    plain->Dispose();
    b->Dispose();
}

// A dependent that, while being told, drops its dependency and adds another one.
class CFickle : public CCollaborator {
    DECLARE_CLASS_INFO(CFickle)
public:
    // Must be set before the first broadcast, because ProviderChanged adds it as a dependent.
    CCollaborator* other;
    int told;
    void ProviderChanged(CCollaborator* provider, int32_t, void*) override {
        ++told;
        // Runs while the provider is still broadcasting, the very moment when its list of
        // dependents must not change.
        provider->RemoveDependent(this);
        provider->AddDependent(other);
    }
};
DEFINE_CLASS_INFO(CFickle, CCollaborator)

TEST_F(ChainOfCommand, DependentsChangedDuringABroadcastAreIgnored) {
    CRecorder* provider = new CRecorder;
    provider->ICollaborator();
    CFickle* fickle = new CFickle;
    fickle->ICollaborator();
    CRecorder* other = new CRecorder;
    other->ICollaborator();
    fickle->other = other;
    provider->AddDependent(fickle);
    provider->BroadcastChange(4, nullptr);
    EXPECT_EQ(fickle->told, 1);
    // Neither call made inside the broadcast had an effect: the single entry is still the fickle
    // one, and the other object was never told.
    EXPECT_EQ(provider->dependents->GetNumItems(), 1);
    EXPECT_EQ(provider->dependents->NthItem(1), fickle);
    EXPECT_TRUE(other->changes.empty());
    // The same call works once the broadcast is over, and the emptied list goes away.
    provider->RemoveDependent(fickle);
    EXPECT_EQ(provider->dependents, nullptr);
    fickle->Dispose();
    other->Dispose();
    provider->Dispose();
}

TEST(Tasks, UndoRedoToggle) {
    CMouseTask* task = new CMouseTask;
    task->IMouseTask(14);
    EXPECT_EQ(task->GetNameIndex(), 14);
    EXPECT_FALSE(task->IsUndone());
    task->Do();
    task->Undo();
    EXPECT_TRUE(task->IsUndone());
    task->Redo();
    EXPECT_FALSE(task->IsUndone());
    // The three tracking calls have no result to check; the test only requires that they run to
    // the end on a plain CMouseTask.
    LongPt p{1, 2};
    task->BeginTracking(&p);
    task->KeepTracking(&p, &p, &p);
    task->EndTracking(&p, &p, &p);
    EXPECT_TRUE(member(task, CTask));
    task->Dispose();
}

// A menu layer that counts calls. The order is checked inside DeferredBarUpdate, since the two
// totals alone could not show which call came first.
struct CountingMenuBar : MenuBarAccess {
    int hilites = 0;
    int updates = 0;
    void HiliteMenuOff() override { ++hilites; }
    void DeferredBarUpdate() override {
        EXPECT_EQ(hilites, 1);   // the highlight goes first
        ++updates;
    }
};

TEST(Chores, MenuBarChoreGoesToTheMenuLayer) {
    CMBarChore* chore = new CMBarChore;
    // The largest value, so that any sleep limit set by the chore would show up as a lower number.
    int32_t sleep = 2147483647;
    chore->Perform(&sleep);   // without a menu layer: nothing to do
    CountingMenuBar bar;
    SetMenuBarAccess(bar);
    chore->Perform(&sleep);
    // The bar is a local object, so it must be taken out of the menu layer before it goes out of
    // scope.
    ResetMenuBarAccess();
    // Just one update: the earlier Perform without a menu layer was dropped, not saved for later.
    EXPECT_EQ(bar.updates, 1);
    EXPECT_EQ(sleep, 2147483647);
    EXPECT_TRUE(member(chore, CChore));
    chore->Dispose();
}

}  // namespace
