// app/IdleChores.cpp
#include "app/IdleChores.h"

#include <cstring>
#include <map>

#include "blockcall/BlockMessages.h"
#include "blockcall/NoValue.h"
#include "framework/app/CApplication.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/Failure.h"
#include "framework/core/UrgentChores.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/libraries/CLibsHandler.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "runtime/compilerslots/CompileAtRunTime.h"
#include "runtime/links/DDELinks.h"
#include "runtime/modelbuilding/ModelBuildingWindows.h"
#include "shell/ShellGlue.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/utilities/DateTime.h"

// Does the program's background work during idle passes and puts off work that cannot be done
// where it was asked for. Lasting chores (shared libraries, served values, model timers) sit on
// the application's idle list, while queued executions, advises and re-advises are each wrapped in
// a chore that holds what the request needs and is given to AssignUrgentChore. StartModelTimer,
// StopModelTimer and EndIdleChores share one map of timers, keyed by document. StartIdleChores
// does nothing without an application object, and EndIdleChores takes chores off the idle list
// before it disposes of them.
DEFINE_CLASS_INFO(CSharedLibsChore, CChore)
DEFINE_CLASS_INFO(CTimerChore, CChore)
DEFINE_CLASS_INFO(CChoreKill, CChore)
DEFINE_CLASS_INFO(CDDEExeChore, CChore)
DEFINE_CLASS_INFO(CQuitChore, CChore)
DEFINE_CLASS_INFO(CDDEChore, CChore)
DEFINE_CLASS_INFO(CReadviseChore, CChore)
DEFINE_CLASS_INFO(CServedValuesChore, CChore)

CSharedLibsChore* gSharedLibsChore = nullptr;

namespace {

constexpr int32_t kKillByCancel = 0;
constexpr int32_t kKillByFlag = 1;

// Holds at most one timer per document. The map is built on the first call, so no other static
// object depends on when it is constructed.
std::map<CWorkShtDoc*, CTimerChore*>& Timers() {
    static std::map<CWorkShtDoc*, CTimerChore*> timers;
    return timers;
}

// The cast is unchecked and passes a null gApplication through as null, as in a run without the
// program's windows.
CApplication* App() { return static_cast<CApplication*>(gApplication); }

// A document closed while its timer ran: the timer must not reach it any more.
bool StillOpen(CWorkShtDoc* document) {
    // FindIndex counts from 1, so 0 means the document is not in the list. Without an application
    // or a directors list the document counts as closed, and its timer then ends itself.
    CApplication* app = App();
    return app != nullptr && app->directors != nullptr && app->directors->FindIndex(document) != 0;
}

// The blocks the timer ticks: the first N of the model's global block list (N the objects
// of its top worksheet), or the one at the target's position.
void Tick(CWorkSht* worksheet, int32_t target) {
    CKorvanArray* blocks = worksheet->globalBlocks;
    if (blocks == nullptr) return;
    auto tick = [&](int32_t position) {
        // The length is read again for each position, because block code run by an earlier tick
        // may have changed the list. With 12 worksheet objects but 10 global blocks, positions 11
        // and 12 are passed over.
        if (position < 1 || position > blocks->GetNumItems()) return;
        CObject* o = blocks->NthItem(position);
        if (o != nullptr && member(o, CBlock)) static_cast<CBlock*>(o)->CallMod(TIMERTICK, false, true);
    };
    // One is added to a nonzero target before the lookup: target 4 ticks position 5. Target 0 is
    // taken to mean the whole range below.
    if (target != 0) {
        tick(target + 1);
        return;
    }
    // The count is fixed before the first tick, so objects added by block code during this round
    // do not lengthen it.
    const int32_t count = worksheet->objects != nullptr ? worksheet->objects->GetNumItems() : 0;
    for (int32_t i = 1; i <= count; ++i) tick(i);
}

}  // namespace

// --- Shared libraries ---------------------------------------------------------------------------

void CSharedLibsChore::ISharedLibsChore() {
    nextCheck = 0;
    checkNow = true;
}

void CSharedLibsChore::Perform(int32_t*) {
    uint32_t now = 0;
    GetDateTime(&now);
    // The comparison is strict: a check at second 1000 sets nextCheck to 1300, and the next one
    // runs from 1301 on. A set checkNow skips the wait, as it does on the first pass after
    // ISharedLibsChore.
    if (!checkNow && now <= nextCheck) return;
    checkNow = false;
    nextCheck = now + kSharedLibsPeriod;
    if (gLibsHandler != nullptr) gLibsHandler->UpdateSharedLibraries();
}

// Only raises the flag; the registry is read in the next Perform, which also starts a new full
// period from that moment.
void CSharedLibsChore::DoUpdateUrgently() { checkNow = true; }

// --- Block timers -------------------------------------------------------------------------------

void CTimerChore::ITimerChore(CWorkShtDoc* aDocument) {
    document = aDocument;
    lastTick = 0;
    busy = false;
    kill = false;
}

void CTimerChore::Perform(int32_t* maxSleep) {
    *maxSleep = period;
    // A timer ends either by its kill flag or because its document is gone. It names itself in
    // toBeCanceled instead of leaving the idle list here, since the pass that is calling it is
    // still under way. This test must come before the document is used below.
    if (kill || (document != nullptr && !StillOpen(document))) {
        kill = true;
        toBeCanceled = this;
        return;
    }
    // The busy flag keeps a tick from starting inside another one, should block code bring about
    // an idle pass while it handles TIMERTICK.
    if (document == nullptr || gStructWindows || busy) return;
    busy = true;
    TRY {
        const int32_t now = myTickCount();
        if (lastTick == 0 || now - lastTick > period) {
            // Set before the blocks are called, so the period runs from the start of a tick and a
            // tick that fails is not tried again at once. With period 60 and a last tick at 1000,
            // the next comes at 1061 or later.
            lastTick = now;
            Tick(document->worksheet, target);
        }
    } CATCH {
        busy = false;
    } ENDTRY
    busy = false;
}

void StartModelTimer(CWorkShtDoc* document, int32_t target, int32_t period) {
    // A reference into the map: for a new document the lookup adds a null entry, and the
    // assignment below fills that same entry.
    CTimerChore*& timer = Timers()[document];
    if (timer == nullptr) {
        timer = new CTimerChore;
        timer->ITimerChore(document);
        if (App() != nullptr) App()->AssignIdleChore(timer);
    }
    timer->target = target;
    // A zero or negative period becomes 1.
    timer->period = period > 0 ? period : 1;
    // Zero makes Perform tick on its next pass without waiting out a period, also when a running
    // timer is given new values.
    timer->lastTick = 0;
}

void StopModelTimer(CWorkShtDoc* document) {
    auto found = Timers().find(document);
    if (found == Timers().end()) return;
    auto* kill = new CChoreKill;
    // The kill chore takes the timer's pointer before the map entry is erased. The timer itself
    // stays on the idle list until it sees its flag, while ModelTimer already answers null for the
    // document.
    kill->IChoreKill(found->second, kKillByFlag);
    AssignUrgentChore(kill);
    Timers().erase(found);
}

CTimerChore* ModelTimer(CWorkShtDoc* document) {
    auto found = Timers().find(document);
    return found == Timers().end() ? nullptr : found->second;
}

// --- Killing a chore ----------------------------------------------------------------------------

void CChoreKill::IChoreKill(CChore* aChore, int32_t aMode) {
    chore = aChore;
    mode = aMode;
}

void CChoreKill::Perform(int32_t*) {
    if (chore == nullptr) return;
    if (mode == kKillByCancel) {
        if (App() != nullptr) App()->CancelIdleChore(chore);
    } else if (member(chore, CTimerChore)) {
        // Any mode other than kKillByCancel comes here and affects timers only; another kind of
        // chore is left as it is.
        static_cast<CTimerChore*>(chore)->kill = true;
    }
    // Forgotten once served, so a further Perform does nothing.
    chore = nullptr;
}

// --- Deferred executions and quit ---------------------------------------------------------------

void CDDEExeChore::IDDEExeChore(const char* text, int32_t length) {
    // The text is copied, so the caller's buffer may go away before the chore runs. A negative
    // length gives an empty command.
    command.assign(text, length > 0 ? static_cast<size_t>(length) : 0);
    done = false;
}

void CDDEExeChore::Perform(int32_t*) {
    if (done) return;
    // Set before the text runs, so that a nested pass started by that text cannot execute it a
    // second time.
    done = true;
    TRY {
        App()->CatchUpChores();   // the request acts on the text as it was typed
        runtime::CodeExecuteCString(command.c_str(), 0);
    } CATCH {
        NO_PROPAGATE;   // a deferred request has no one to answer
    } ENDTRY
    command.clear();
}

// --- Hot links ----------------------------------------------------------------------------------

void CDDEChore::IDDEChore(ConstStr255Param aTopic, ConstStr255Param anItem) {
    // Pascal strings: the length byte is copied along with the characters, so a 4-character topic
    // copies 5 bytes. The longest, 255 characters, fills the 256 bytes of a Str255 exactly.
    std::memcpy(topic, aTopic, aTopic[0] + 1u);
    std::memcpy(item, anItem, anItem[0] + 1u);
}

void CDDEChore::Perform(int32_t*) { runtime::DDEPostAdvise(topic, item); }

void CServedValuesChore::Perform(int32_t*) { runtime::PostServedChanges(); }

namespace {

CServedValuesChore* gServedValuesChore = nullptr;

}  // namespace

void CReadviseChore::IReadviseChore(int32_t anIndex, CBlock* aTarget) {
    index = anIndex;
    target = aTarget;
}

namespace {

// The block still belongs to an open model (a model closed meanwhile took it along).
bool StillOpen(CBlock* block) {
    // Looks for the pointer itself in the global block lists and never reads through it, so it can
    // be asked about a block that has already been disposed of.
    for (CWorkSht* ws : TheModelBuildingWindows().OpenWorksheets()) {
        if (ws == nullptr || ws->globalBlocks == nullptr) continue;
        for (int32_t i = 1; i <= ws->globalBlocks->GetNumItems(); ++i)
            if (ws->globalBlocks->NthItem(i) == static_cast<void*>(block)) return true;
    }
    return false;
}

// Each Queue method makes a new chore, fills it and assigns it, then returns before the work is
// done; nothing is merged, so two equal requests give two chores.
class ProgramLinkChores : public runtime::LinkChores {
public:
    void QueueExecute(const std::string& text) override {
        auto* chore = new CDDEExeChore;
        chore->IDDEExeChore(text.c_str(), static_cast<int32_t>(text.size()));
        AssignUrgentChore(chore);
    }
    void QueuePostAdvise(ConstStr255Param topic, ConstStr255Param item) override {
        auto* chore = new CDDEChore;
        chore->IDDEChore(topic, item);
        AssignUrgentChore(chore);
    }
    void QueueReadvise(int32_t index, CBlock* block) override {
        auto* chore = new CReadviseChore;
        chore->IReadviseChore(index, block);
        AssignUrgentChore(chore);
    }
    bool Initializing() override { return gInitializing != 0; }
};

ProgramLinkChores sLinkChores;

}  // namespace

void CReadviseChore::Perform(int32_t*) {
    // While a model is being read this chore queues a fresh copy of itself with the same index and
    // target, then ends. The wait thus lasts as many rounds as the reading does.
    if (TheModelBuildingWindows().ReadingModel()) {
        auto* again = new CReadviseChore;
        again->IReadviseChore(index, target);
        AssignUrgentChore(again);
        return;
    }
    // The block may have gone with its model while the request waited, so it is looked up before
    // the link is restored; a vanished one is dropped silently.
    if (target != nullptr && StillOpen(target)) runtime::RestoreClientLink(index, target);
}

void InstallLinkChores() { runtime::SetLinkChores(sLinkChores); }
void RemoveLinkChores() { runtime::ResetLinkChores(); }

void CQuitChore::Perform(int32_t*) {
    if (App() != nullptr) App()->Quit();
}

// --- The program's chores -----------------------------------------------------------------------

void StartIdleChores() {
    // gSharedLibsChore doubles as the mark that the chores are running: a second call changes
    // nothing, and EndIdleChores sets it back to null so that they can be started again.
    if (gSharedLibsChore != nullptr || App() == nullptr) return;
    gCpChore = new CCpChore;
    gCpChore->ICpChore();
    App()->AssignIdleChore(gCpChore);
    gSharedLibsChore = new CSharedLibsChore;
    gSharedLibsChore->ISharedLibsChore();
    App()->AssignIdleChore(gSharedLibsChore);
    // A quiet period left by an earlier application had no chore to end it.
    gStopDebugging = 0;
    gDebuggerChore = new CDebuggerChore;
    gDebuggerChore->IDebuggerChore();
    App()->AssignIdleChore(gDebuggerChore);
    gServedValuesChore = new CServedValuesChore;
    App()->AssignIdleChore(gServedValuesChore);
}

void EndIdleChores() {
    // Chores leave the idle list first, so that it never holds one already disposed of. Without an
    // application this part is skipped, but the chores are still disposed of below.
    if (App() != nullptr) {
        if (gCpChore != nullptr) App()->CancelIdleChore(gCpChore);
        if (gSharedLibsChore != nullptr) App()->CancelIdleChore(gSharedLibsChore);
        if (gDebuggerChore != nullptr) App()->CancelIdleChore(gDebuggerChore);
        if (gServedValuesChore != nullptr) App()->CancelIdleChore(gServedValuesChore);
        for (auto& [doc, timer] : Timers()) App()->CancelIdleChore(timer);
    }
    if (gCpChore != nullptr) gCpChore->Dispose();   // forgets itself
    if (gSharedLibsChore != nullptr) gSharedLibsChore->Dispose();
    gSharedLibsChore = nullptr;
    if (gDebuggerChore != nullptr) gDebuggerChore->Dispose();
    gDebuggerChore = nullptr;
    if (gServedValuesChore != nullptr) gServedValuesChore->Dispose();
    gServedValuesChore = nullptr;
    for (auto& [doc, timer] : Timers()) timer->Dispose();
    // The entries now point to disposed timers; clearing them keeps ModelTimer from handing one
    // out and lets a later start make new ones.
    Timers().clear();
}
