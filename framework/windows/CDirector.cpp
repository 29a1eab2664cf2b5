// framework/windows/CDirector.cpp
#include "framework/windows/CDirector.h"

#include "framework/core/AppHooks.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CPane.h"
#include "framework/windows/CWindow.h"

// Runs the life of one window as a link in a chain of owners. Activation arrives from the window
// through ActivateWind, or from a sub-director through ActivateDirector, and is passed up the
// supervisors towards the application. Closing goes down first: Close shuts the sub-directors,
// then Dispose frees the window and takes the director off its supervisor's list. `active` and
// `reactivateOnResume` carry the window's state over a suspend, and `gopher` is the handler that
// Activate puts back in charge.
DEFINE_CLASS_INFO(CDirector, CDirectorOwner)

void CDirector::IDirector(CDirectorOwner* aSupervisor) {
    IDirectorOwner(aSupervisor);
    if (aSupervisor != nullptr) aSupervisor->AddDirector(this);
    window = nullptr;
    gopher = this;
    active = false;
    reactivateOnResume = false;
    closing = false;
}

void CDirector::Dispose() {
    // The window goes while the supervisor link still stands, and only if this director supervises
    // it. RemoveDirector may in turn close a supervising director left with no window and no
    // directors.
    if (OwnsWindow(window)) __ForgetObject(window);
    if (supervisor != nullptr) static_cast<CDirectorOwner*>(supervisor)->RemoveDirector(this);
    CDirectorOwner::Dispose();
}

void CDirector::DoCommand(int32_t theCommand) {
    if (theCommand == cmdClose)
        Close(false);
    else
        CBureaucrat::DoCommand(theCommand);
}

void CDirector::UpdateMenus() {
    CBureaucrat::UpdateMenus();
    if (window != nullptr || (directors != nullptr && directors->GetNumItems() >= 1)) gBartender->EnableCmd(cmdClose);
}

namespace {

// The owner at the top of the director's chain: the application.
CDirectorOwner* TopOwner(CDirector* director) {
    CBureaucrat* b = director;
    while (b->supervisor != nullptr) b = b->supervisor;
    return static_cast<CDirectorOwner*>(b);
}

}  // namespace

void CDirector::Activate() {
    if (!active) {
        active = true;
        // A director without a window counts as not floating.
        const Boolean floats = window != nullptr && window->IsFloating();
        if (!floats) {
            TopOwner(this)->OffAllActivateFlags();
            // Set in the background so that Resume activates the window later. It has to follow
            // OffAllActivateFlags, which can clear this director's own mark too.
            reactivateOnResume = gInBackground;
        }
        if (window != nullptr && !floats) {
            if (!gopher->BecomeGopher(true)) return;   // the supervisor is not told
            gSleepTime = 0;
        }
    }
    if (supervisor != nullptr) static_cast<CDirectorOwner*>(supervisor)->ActivateDirector(this);
}

void CDirector::Deactivate() {
    if (active) {
        active = false;
        reactivateOnResume = false;
        if (gGopher == this && supervisor != nullptr && !supervisor->BecomeGopher(true)) return;
    }
    if (supervisor != nullptr) static_cast<CDirectorOwner*>(supervisor)->DeactivateDirector(this);
}

void CDirector::CloseWind(CWindow* theWindow) {
    if (theWindow == window) {
        Close(false);
        return;
    }
    theWindow->Dispose();
    // A null `directors` means no sub-directors, since the list is freed with its last entry. A
    // director with neither a window nor sub-directors has nothing left to run and closes.
    if (window == nullptr && directors == nullptr) Close(false);
}

void CDirector::ActivateWind(CWindow*) { Activate(); }
void CDirector::DeactivateWind(CWindow*) { Deactivate(); }
Boolean CDirector::IsActive() { return active; }
CWindow* CDirector::GetTCLWindow() { return window; }

Boolean CDirector::OwnsWindow(CWindow* theWindow) {
    return theWindow != nullptr && theWindow->GetSupervisor() == this;
}

CView* CDirector::FindViewByID(int32_t anID) {
    return window != nullptr ? window->FindViewByID(anID) : nullptr;
}

void CDirector::RemoveDirector(CDirector* aDirector) {
    CDirectorOwner::RemoveDirector(aDirector);
    if (window == nullptr && directors == nullptr) Close(false);
}

void CDirector::ActivateDirector(CDirector* aDirector) {
    CDirectorOwner::ActivateDirector(aDirector);
    if (supervisor != nullptr) static_cast<CDirectorOwner*>(supervisor)->ActivateDirector(this);
}

void CDirector::DeactivateDirector(CDirector* aDirector) {
    CDirectorOwner::DeactivateDirector(aDirector);
    if (supervisor != nullptr) static_cast<CDirectorOwner*>(supervisor)->DeactivateDirector(this);
}

void CDirector::Suspend() {
    CDirectorOwner::Suspend();
    if (active && OwnsWindow(window) && window->IsActive()) {
        window->Deactivate();
        // Deactivate clears both flags when the window reports back through DeactivateWind, so
        // they are set again afterwards; otherwise Resume would find nothing to do.
        active = true;
        reactivateOnResume = true;
    }
}

void CDirector::Resume() {
    CDirectorOwner::Resume();
    if (active && OwnsWindow(window) && reactivateOnResume) {
        // Activate skips its main part while `active` is true, so the flag is dropped to let the
        // activation run in full.
        active = false;
        window->Activate();
        reactivateOnResume = false;
    }
}

Boolean CDirector::Close(Boolean quitting) {
    // A sub-director closing below calls RemoveDirector here, which can ask for Close again. That
    // inner request is turned away, because the outer one still has to dispose the director.
    if (closing) return false;   // a second close while the first runs
    Boolean closed = false;
    TRY {
        closing = true;
        if (CDirectorOwner::Close(quitting)) {
            Dispose();
            closed = true;
        } else {
            closing = false;
        }
    } CATCH {
        closing = false;
    } ENDTRY
    return closed;
}

void CDirector::ProviderChanged(CCollaborator* provider, int32_t reason, void* info) {
    if (active && reason == kBecameGopher && member(provider, CBureaucrat)) {
        // A director that becomes the gopher is not remembered, a pane counts only when it sits in
        // this director's own window, and another kind of bureaucrat is taken as it is. The next
        // Activate restores what is stored here.
        if (member(provider, CDirector)) return;
        if (member(provider, CPane)) {
            CPane* pane = static_cast<CPane*>(provider);
            CView* paneWindow = pane->GetTCLWindow();
            if (paneWindow != nullptr && member(paneWindow, CWindow) && OwnsWindow(static_cast<CWindow*>(paneWindow)))
                gopher = pane;
            return;
        }
        gopher = static_cast<CBureaucrat*>(provider);
        return;
    }
    CBureaucrat::ProviderChanged(provider, reason, info);
}
