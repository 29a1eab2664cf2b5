// runtime/mailslots/MailSlotFunctions.h
#pragma once
// The mail-slot functions of block code over the host's mail slots
// (shell/host/MailSlots.h): a program-wide table of 100 entries, of which 1 to 98 are
// handed out, each with the slot's name and handle.
#include <cstdint>

#include "framework/core/CChore.h"
#include "toolbox/MacTypes.h"

constexpr int16_t kMailSlotEntries = 100;
constexpr int16_t kFirstMailSlot = 1;
constexpr int16_t kLastMailSlot = 98;

extern unsigned char MailSlots[kMailSlotEntries][64];
extern int32_t MailSlotHandles[kMailSlotEntries];
extern Boolean choreInstalled;

// The idle chore that asks, every 20 ticks at most, whether a message waits in one of
// the program's slots, and then sends MAILSLOTRECEIVE to the active model's blocks. It
// waits while a block structure window is open (gStructWindows).
class CMSChore : public CChore {
    DECLARE_CLASS_INFO(CMSChore)
public:
    void IMSChore();
    void Perform(int32_t* maxSleep) override;
    Boolean busy = false;
};

// Where the chore goes: the application's idle chores (nowhere while there is no
// application object); tests keep it themselves.
class MailSlotChoreHost {
public:
    virtual ~MailSlotChoreHost() = default;
    // The default is the program's: the application's idle chores.
    virtual void AssignIdleChore(CChore* chore);
};
void SetMailSlotChoreHost(MailSlotChoreHost& host);
void ResetMailSlotChoreHost();

namespace runtime {

// A new slot of the name (at most 63 characters): its entry 1 to 98, or 0 when the table
// is full or the slot cannot be made.
int32_t MailSlotCreate(const unsigned char* name);
// 1 when the entry was in use (its slot is closed), else 0.
int32_t MailSlotClose(int32_t index);
// The next waiting message, empty when none. A read from an entry without a slot is
// run-time error 231; a failing read shows error 242 with its code; both give
// "Korvan MailSlot Error".
unsigned char* MailSlotRead(unsigned char* result, int32_t index);
// Sends the message to the slot on the target (this machine only); failures are silent.
void MailSlotSend(const unsigned char* target, const unsigned char* slot, const unsigned char* message);

// Closes every slot and forgets the table and the chore (the program ends).
void ResetMailSlots();

}  // namespace runtime
