// dialogs/libraries/CCompilerChore.h
#pragma once
// The question after a library compile stopped on a block that did not compile: at the
// next idle turn the chore asks (alert 156) whether to go on; yes resumes the series of
// library compiles with the remaining selected block types, no stops every pending
// compile. It acts once; later turns find it done, and it leaves the idle list.
#include "framework/core/CChore.h"

class CCompilerChore : public CChore {
    DECLARE_CLASS_INFO(CCompilerChore)
public:
    virtual void ICompilerChore();
    void Perform(int32_t* maxSleep) override;

    Boolean performed = false;
    Boolean performing = false;
};

// Enters a compiler chore in the application's idle chores, unless one is already
// waiting or no compile is pending.
void ScheduleCompilerChore();
// The chore waiting for its idle turn, or null.
CCompilerChore* PendingCompilerChore();
// Takes the compiler chores off the idle list and disposes of them (at the end).
void EndCompilerChores();
