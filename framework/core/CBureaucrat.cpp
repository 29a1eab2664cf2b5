// framework/core/CBureaucrat.cpp
#include "framework/core/CBureaucrat.h"

#include "framework/core/AppHooks.h"

// Passes requests up a chain of supervisors and tracks which object is the gopher. The default
// handlers forward to the supervisor, so a derived class overrides what it handles and calls the
// inherited method for the rest; Dawdle is the exception and stays local. Changes also climb this
// chain, besides reaching the registered dependents.
DEFINE_CLASS_INFO(CBureaucrat, CCollaborator)

CBureaucrat* gGopher = nullptr;

void CBureaucrat::IBureaucrat(CBureaucrat* aSupervisor) {
    ICollaborator();
    supervisor = aSupervisor;
}

// Every chain ends in an object that handles these (the application); a call that
// finds no supervisor has reached a chain without that end and is dropped.
void CBureaucrat::Notify(CTask* task) {
    if (supervisor != nullptr) supervisor->Notify(task);
}

void CBureaucrat::NotifyClean(CTask* task) {
    if (supervisor != nullptr) supervisor->NotifyClean(task);
}

void CBureaucrat::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (supervisor != nullptr) supervisor->DoKeyDown(theChar, keyCode, macEvent);
}

void CBureaucrat::DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (supervisor != nullptr) supervisor->DoAutoKey(theChar, keyCode, macEvent);
}

void CBureaucrat::DoKeyUp(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (supervisor != nullptr) supervisor->DoKeyUp(theChar, keyCode, macEvent);
}

void CBureaucrat::DoCommand(int32_t theCommand) {
    if (supervisor != nullptr) supervisor->DoCommand(theCommand);
}

void CBureaucrat::Dawdle(int32_t*) {}

void CBureaucrat::UpdateMenus() {
    if (supervisor != nullptr) supervisor->UpdateMenus();
}

Boolean CBureaucrat::BecomeGopher(Boolean becoming) {
    gSleepTime = 0;
    if (!becoming) {
        BroadcastChange(kResignedGopher, nullptr);
        return true;
    }
    if (gGopher == this) return true;
    CBureaucrat* previous = gGopher;
    // The previous gopher is asked to resign with gGopher already changed, so its handler sees the
    // new holder. A refusal puts the old value back, and kBecameGopher is not sent.
    gGopher = this;
    if (previous != nullptr && !previous->BecomeGopher(false)) {
        gGopher = previous;
        return false;
    }
    BroadcastChange(kBecameGopher, nullptr);
    return true;
}

void CBureaucrat::DoAppleEvent(CAppleEvent* appleEvent) {
    if (supervisor != nullptr) supervisor->DoAppleEvent(appleEvent);
}

void CBureaucrat::Dispose() {
    if (gGopher == this) {
        // Done before the inherited Dispose, because the handover normally calls this object's own
        // BecomeGopher(false), which still broadcasts to the supervisor and the dependents.
        if (supervisor != nullptr) supervisor->BecomeGopher(true);
        // The gopher must never name a disposed object, even when it would not resign.
        if (gGopher == this) gGopher = supervisor;
    }
    CCollaborator::Dispose();
}

void CBureaucrat::BroadcastChange(int32_t reason, void* info) {
    // The supervisor hears first, without registering, and gets a null info unchanged. If it is
    // also a dependent, it is told twice.
    if (supervisor != nullptr) supervisor->ProviderChanged(this, reason, info);
    CCollaborator::BroadcastChange(reason, info);
}

void CBureaucrat::ProviderChanged(CCollaborator* provider, int32_t reason, void* info) {
    // The original provider is passed along, so an override further up can still tell who changed.
    if (supervisor != nullptr) supervisor->ProviderChanged(provider, reason, info);
}
