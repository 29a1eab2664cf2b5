// toolbox/scrap/Scrap.h
#pragma once
// The Scrap Manager: the desk scrap of typed entries, with its text bridged to the host
// clipboard. Text put in the scrap goes to the host clipboard (as UTF-8 with line feeds);
// text another program put on the host clipboard shows up as the scrap's only entry,
// with the change count advanced.
#include "toolbox/MacTypes.h"

// The scrap's handle holds each entry as its type (4), its length (4) and its data, padded
// to an even length; the numbers in this machine's order.
struct ScrapStuff {
    int32_t scrapSize;
    Handle scrapHandle;
    int16_t scrapCount;           // advanced by every ZeroScrap and every outside change
    int16_t scrapState;           // > 0: in memory
    StringPtr scrapName;
};
using PScrapStuff = ScrapStuff*;

enum : OSErr { noScrapErr = -100, noTypeErr = -102 };

OSErr ZeroScrap();
OSErr PutScrap(int32_t length, ResType theType, const void* source);
// The entry's length, or noTypeErr; hDest (when not null) is resized to the data and
// filled; offset answers where the data begins in the scrap's handle.
int32_t GetScrap(Handle hDest, ResType theType, int32_t* offset);
PScrapStuff InfoScrap();
OSErr LoadScrap();
OSErr UnloadScrap();
