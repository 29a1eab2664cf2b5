// app/IdleChores.h
#pragma once
// The program's chores beside the mail-slot poll: the shared-library poll, the block
// timers of the models, the chore that stops a timer, deferred executions of Vorl text
// and the deferred quit. Idle chores run on every idle pass; urgent ones once, at the
// start of the next pass, which is how work asked for inside block code or a callback
// waits for a safe moment.
#include <cstdint>
#include <string>

#include "framework/core/CChore.h"
#include "toolbox/MacTypes.h"

class CBlock;
class CWorkShtDoc;

// Checks the shared-library registry every 300 seconds, and at the next pass when asked.
class CSharedLibsChore : public CChore {
    DECLARE_CLASS_INFO(CSharedLibsChore)
public:
    void ISharedLibsChore();
    void Perform(int32_t* maxSleep) override;
    virtual void DoUpdateUrgently();

    uint32_t nextCheck = 0;   // seconds
    Boolean checkNow = true;
};
constexpr uint32_t kSharedLibsPeriod = 300;
extern CSharedLibsChore* gSharedLibsChore;

// Sends TIMERTICK every `period` ticks to the blocks of its model, or only to its target
// block (1-based position in the model's global block list, 0 for all).
class CTimerChore : public CChore {
    DECLARE_CLASS_INFO(CTimerChore)
public:
    void ITimerChore(CWorkShtDoc* document);
    void Perform(int32_t* maxSleep) override;

    int32_t lastTick = 0;
    Boolean busy = false;
    CWorkShtDoc* document = nullptr;
    Boolean kill = false;
    int32_t period = 60;
    int32_t target = 0;
};

// Stops a chore at the next pass: mode 0 cancels an idle chore, mode 1 sets a timer's
// kill flag so that it cancels itself after the pass that sees it.
class CChoreKill : public CChore {
    DECLARE_CLASS_INFO(CChoreKill)
public:
    void IChoreKill(CChore* chore, int32_t mode);
    void Perform(int32_t* maxSleep) override;

    CChore* chore = nullptr;
    int32_t mode = 0;
};

// The exchange's deferred work (queued executions, advises and re-advises of hot links)
// goes to the chores above; installed at start-up.
void InstallLinkChores();
void RemoveLinkChores();

// Runs a text of Vorl statements at the next pass (asked for by a link or scripting);
// failures end it quietly.
class CDDEExeChore : public CChore {
    DECLARE_CLASS_INFO(CDDEExeChore)
public:
    void IDDEExeChore(const char* text, int32_t length);
    void Perform(int32_t* maxSleep) override;

    std::string command;
    Boolean done = false;
};

// Posts the advise of a linked item at the next pass, so that a client that just asked
// for a hot link gets the current value.
class CDDEChore : public CChore {
    DECLARE_CLASS_INFO(CDDEChore)
public:
    void IDDEChore(ConstStr255Param topic, ConstStr255Param item);
    void Perform(int32_t* maxSleep) override;

    Str255 topic = {};
    Str255 item = {};
};

// Restores one client hot link of a block after its model was read: waits while a model
// is being read, then reconnects and advises again.
// Sends the values of served items that changed since they were last sent, while idle
// (block code, a dialog or a data table may have changed them).
class CServedValuesChore : public CChore {
    DECLARE_CLASS_INFO(CServedValuesChore)
public:
    void Perform(int32_t* maxSleep) override;
};

class CReadviseChore : public CChore {
    DECLARE_CLASS_INFO(CReadviseChore)
public:
    void IReadviseChore(int32_t index, CBlock* target);
    void Perform(int32_t* maxSleep) override;

    int32_t index = 0;
    CBlock* target = nullptr;
};

// Quits the program at the next pass.
class CQuitChore : public CChore {
    DECLARE_CLASS_INFO(CQuitChore)
public:
    void Perform(int32_t* maxSleep) override;
};

// The model's timer: started on first use (its last tick 0), given a new target and
// period; stopping forgets it after a kill chore is assigned, so that the next start
// makes a new one.
void StartModelTimer(CWorkShtDoc* document, int32_t target, int32_t period);
void StopModelTimer(CWorkShtDoc* document);
CTimerChore* ModelTimer(CWorkShtDoc* document);

// Makes the tool-tip chore, the shared-library chore and the debugger chore of the
// program and sets them on the idle list.
void StartIdleChores();
void EndIdleChores();
