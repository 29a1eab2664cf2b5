// toolbox/scrap/Scrap.h
#pragma once
// The Scrap Manager: the desk scrap of typed entries, bridged to the host clipboard. Each
// entry put in the scrap is handed to the bridge; when the bridge reports that another
// program changed the host clipboard, the scrap is rebuilt from the entries the bridge can
// read from it, with the change count advanced. The headless bridge carries text only
// (as UTF-8 with line feeds); the program installs one for its own formats.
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

// Where the scrap meets the host clipboard.
class ScrapBridge {
public:
    virtual ~ScrapBridge() = default;
    // The scrap was emptied.
    virtual void Zeroed() = 0;
    // An entry was added to the scrap; false when the host clipboard did not take it.
    virtual bool Put(ResType theType, const void* data, int32_t length) = 0;
    // True when another program changed the host clipboard since the last call.
    virtual bool ChangedOutside() = 0;
    // The host clipboard's entry of `theType` (called after ChangedOutside): its length,
    // with hDest (when not null) sized and filled, or noTypeErr.
    virtual int32_t Get(ResType theType, Handle hDest) = 0;
};

// The scrap types read back from the host clipboard after another program changed it.
extern const ResType kBridgedScrapTypes[5];
// Installs a bridge (null goes back to the headless one); answers the previous one.
ScrapBridge* SetScrapBridge(ScrapBridge* bridge);
