// blockcall/Trampoline.h
#pragma once
// How compiled block code is entered from the application (the entry stub, template 0)
// and how it calls system functions (the trampoline `callEveryOne`, reached through slot 44).
#include <cstdint>

// The state of the system call in progress: the caller's globals base (ESI), its block
// context (EDI; 0 when no block code runs) and the return address into compiled code.
// Every path that runs block code saves and restores all three around the call.
extern uint32_t myEveryRa3;
extern uint32_t myEveryRa4;
extern uint32_t saveReturn;

namespace machine { class Machine; }

// The trampoline through which compiled code calls every system function (slot 44): keeps
// the caller's ESI, EDI and return address in the three globals, calls the slot's target
// with the caller's arguments in place, then restores ESI and EDI and returns.
void callEveryOne(machine::Machine& m);
// The host-call address of `callEveryOne`, the target of slot 44.
uint32_t CallEveryOneAddress();

// Runs block code through its entry stub at `code` with (message, block context, globals)
// and answers EAX. Sets the six x87 exception masks first, makes the context and globals
// those of the running code, and gives the three globals above back afterwards, also when
// a failure passes through. Answers 0 after a run-time error whose reporter returned.
int32_t CallBlockCode(uint32_t code, int16_t message, uint32_t context, uint32_t globals);

// Saves the three globals and gives them back when it goes out of scope.
class SavedBlockCall {
public:
    SavedBlockCall() : ra3_(myEveryRa3), ra4_(myEveryRa4), ret_(saveReturn) {}
    ~SavedBlockCall() {
        myEveryRa3 = ra3_;
        myEveryRa4 = ra4_;
        saveReturn = ret_;
    }
    SavedBlockCall(const SavedBlockCall&) = delete;
    SavedBlockCall& operator=(const SavedBlockCall&) = delete;

private:
    uint32_t ra3_, ra4_, ret_;
};
