// framework/dialogs/HandleStateGuard.h
#pragma once
// Locks a handle for as long as pointers into it are used and puts its previous state
// back on every way out, failures included.
#include "toolbox/memory/Memory.h"

class HandleStateGuard {
public:
    explicit HandleStateGuard(Handle h, bool moveHigh = false) : h_(h), state_(HGetState(h)) {
        if (moveHigh) MoveHHi(h_);
        HLock(h_);
    }
    ~HandleStateGuard() { HSetState(h_, state_); }
    HandleStateGuard(const HandleStateGuard&) = delete;
    HandleStateGuard& operator=(const HandleStateGuard&) = delete;

private:
    Handle h_;
    SignedByte state_;
};
