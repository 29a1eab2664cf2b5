// model/blocks/AbortPeriod.cpp
// The poll period on its own: the compiler reloads the countdown with it while it reads a
// long text, and a program that only compiles (vorlc) then links none of the poll.
#include "model/blocks/AbortPoll.h"

int32_t gResetCmdAbortPeriod = kInitialAbortPeriod;
