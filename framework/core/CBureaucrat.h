// framework/core/CBureaucrat.h
#pragma once
// Members of the chain of command. Keys, menu commands, menu updates, undo tasks and
// high-level events that a bureaucrat does not handle go to its supervisor; the chain
// ends at the application. The gopher (gGopher) receives keys and commands first.
#include "framework/core/CCollaborator.h"

struct EventRecord;
class CAppleEvent;
class CTask;

class CBureaucrat : public CCollaborator {
    DECLARE_CLASS_INFO(CBureaucrat)
public:
    void IBureaucrat(CBureaucrat* aSupervisor);
    CBureaucrat* GetSupervisor() const { return supervisor; }

    virtual void Notify(CTask* task);
    virtual void NotifyClean(CTask* task);
    virtual void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent);
    virtual void DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent);
    virtual void DoKeyUp(unsigned char theChar, Byte keyCode, EventRecord* macEvent);
    virtual void DoCommand(int32_t theCommand);
    // Idle work; may lower *maxSleep (ticks) to be called again sooner.
    virtual void Dawdle(int32_t* maxSleep);
    virtual void UpdateMenus();
    // Answers whether the change happened; a gopher may refuse to resign.
    virtual Boolean BecomeGopher(Boolean becoming);
    virtual void DoAppleEvent(CAppleEvent* appleEvent);

    void Dispose() override;
    void BroadcastChange(int32_t reason, void* info) override;
    void ProviderChanged(CCollaborator* provider, int32_t reason, void* info) override;

    CBureaucrat* supervisor;
};

extern CBureaucrat* gGopher;
