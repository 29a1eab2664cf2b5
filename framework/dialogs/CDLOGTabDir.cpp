// framework/dialogs/CDLOGTabDir.cpp
#include "framework/dialogs/CDLOGTabDir.h"

#include "framework/app/CApplication.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CChore.h"
#include "framework/core/Failure.h"
#include "framework/core/UrgentChores.h"
#include "framework/dialogs/BlockDialogsForTabs.h"
#include "framework/dialogs/CDLOGTabs.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "toolbox/resources/Resources.h"

DEFINE_CLASS_INFO(CDLOGTabDir, CDialogDirector)

namespace {

// Closes a director that closed itself during its modal run, once the event that ended
// the run (and the creator's reading of its result) is over.
class DeferredClose : public CChore {
public:
    void IDeferredClose(CDLOGTabDir* director) { director_ = director; }
    void Perform(int32_t*) override { director_->CDirector::Close(false); }

private:
    CDLOGTabDir* director_ = nullptr;
};

}  // namespace

void CDLOGTabDir::IDLOGTabDir(int16_t dlogID, CDirectorOwner* aSupervisor) {
    IDialogDirector(aSupervisor);
    tabsWindow = new CDLOGTabs;
    window = tabsWindow;
    tabsWindow->IDLOGTabs(dlogID, gDesktop, this);
    gDecorator->CenterWindow(window);
    window->Activate();
    closedItself = false;
}

CView* CDLOGTabDir::FindViewByMSTAName(ConstStr255Param name) {
    Handle msta = tabsWindow->mstaResource;
    if (msta == nullptr) return nullptr;
    MacLoadResource(msta);
    BlockDialogsForTabs& parts = TheBlockDialogsForTabs();
    const int16_t item = parts.MstaItemNamed(msta, name);
    CView* view = item != 0 ? FindViewByID(item) : nullptr;
    if (view == nullptr) {
        parts.Error(kMsgNoSuchItem, name);
        Failure(kSilentCancel, 1);
    }
    return view;
}

void CDLOGTabDir::ChangeTabSelection(int32_t tab) { tabsWindow->ChangeTabSelection(tab); }

int32_t CDLOGTabDir::DoModalDialog(int32_t defaultCmd) {
    inModalRun_ = true;
    const int32_t result = CDialogDirector::DoModalDialog(defaultCmd);
    inModalRun_ = false;
    // The creator reads closedItself after this returns: the director closes only after
    // the event that the creator handles is over.
    if (closedItself) {
        DeferredClose* chore = new DeferredClose;
        chore->IDeferredClose(this);
        AssignUrgentChore(chore);
    }
    return result;
}

Boolean CDLOGTabDir::Close(Boolean quitting) {
    if (window != nullptr && !window->active && !gInBackground) window->Select();
    if (!EndDialog(cmdOK, true)) return false;
    if (window == nullptr || !window->IsModal()) return CDirector::Close(quitting);
    if (TheBlockDialogsForTabs().IsRunSetupDialog(this)) {
        dismissCommand = 0;   // EndDialog recorded OK: the run-setup dialog stays up instead
        return false;
    }
    dismissCommand = kDismissedByClose;
    closedItself = true;
    gApplication->Process1Event();
    gApplication->Process1Event();
    if (inModalRun_) {
        window->Hide();   // closed once the run is over (DoModalDialog)
        return true;
    }
    return CDirector::Close(quitting);
}
