// blockcall/BlockMessages.h
#pragma once
// The messages the program sends to block code: the 84 system messages in number order.
#include "toolbox/MacTypes.h"

constexpr int16_t kSysMsgCount = 84;
constexpr int16_t kMissingTypeMsgBase = 16;   // message base of a block without a block type

// The system messages, named in the table's order.
enum : int16_t {
    CREATEBLOCK = 0, DIALOGOPEN = 1, DIALOGCLOSE = 2, CHECKDATA = 3, STEPSIZE = 4,
    INITSIM = 5, SIMULATE = 6, ENDSIM = 7, RESUMESIM = 8, OPENMODEL = 13, ABORTSIM = 14,
    HBLOCKOPEN = 15, ABORTDIALOGMESSAGE = 16, HBLOCKCLOSE = 17, CONNECTIONMAKE = 18,
    PLOTTER0CLOSE = 19, DELETEBLOCK = 23, PASTEBLOCK = 24, CELLACCEPT = 27,
    BLOCKCLICK = 29, BLOCKREPORT = 30, PAUSESIMULATION = 31, HELPBUTTON = 32,
    DIALOGCLICK = 33, FINALCALC = 34, BLOCKREAD = 35, ADVISERECEIVE = 36,
    ACTIVATEMODEL = 47, COPYBLOCK = 48, BLOCKLABEL = 49, ANIMATIONSTATUS = 51,
    TABSWITCH = 52, MAILSLOTRECEIVE = 53, TIMERTICK = 54, DRAGCLONETOBLOCK = 56,
    HBLOCKHELPBUTTON = 57, MODELSAVE = 79, BLOCKMOVE = 80, DATATABLESCROLLED = 83,
};

// The names in message-number order, upper case.
extern const char* const sysStrs[kSysMsgCount];

// The system message's number for a name (case as stored), or -1.
int16_t SysMessageNumber(const char* name);
