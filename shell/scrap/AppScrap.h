// shell/scrap/AppScrap.h
#pragma once
// The bridge between the program's scrap and the host clipboard: which scrap types go to
// the clipboard under which formats, and how text and pictures are converted each way.
// The program's private items travel byte for byte under formats of their own names, so
// that they reach another copy of the program; 'KV2B', the private scrap of an older
// version, never leaves the scrap.
#include <cstdint>
#include <string>
#include <vector>

#include "host/clipboard/HostClipboard.h"
#include "toolbox/scrap/Scrap.h"

// The program's own clipboard formats, by the names under which the host clipboard keeps
// them (the drag objects' CF_STYL is the number registered for "MACSTYL").
inline constexpr const char* CF_KORVAN3SCRAP = "KORVAN3";   // 'KV3B', copied worksheet contents
inline constexpr const char* CF_MOBJ = "MOBJ";              // 'MOBJ', draw objects
inline constexpr const char* CF_MACSTYL = "MACSTYL";        // 'styl', style runs of styled text
inline constexpr const char* CF_MacPICT = "Mac-PICT";       // 'PICT' in its toolbox form
inline constexpr const char* CF_LINK = "Link";              // link data of the link commands

enum : int16_t { kScrapGet = 0, kScrapPut = 1 };

// kScrapGet: `*value` receives the item's length (or noTypeErr when there is none); dest,
// when not null, receives the item; true when it was found.
// kScrapPut: puts `*value` bytes of `data` as `scrapType`; true when something was put.
bool myAppScrap(int16_t operation, ResType scrapType, int32_t* value, const void* data, Handle dest);

// Put the bytes on the clipboard under the program's format, beside what the program
// already put there; false when the clipboard would not take them.
bool PutKORVAN3SCRAPOnClipboard(int32_t length, const void* data);
bool PutMOBJOnClipboard(int32_t length, const void* data);
bool PutSTYLOnClipboard(int32_t length, const void* data);
// The size of the clipboard's item of `format` (0 when there is none); with a destination,
// the handle is sized to it and filled (a memory error is answered as it is).
int32_t myGetEverything(const char* format, Handle dest);

// The scrap bridge the program installs (SetScrapBridge).
class AppScrap : public ScrapBridge {
public:
    void Zeroed() override;
    bool Put(ResType theType, const void* data, int32_t length) override;
    bool ChangedOutside() override;
    int32_t Get(ResType theType, Handle hDest) override;

    // Adds (or replaces) one item of the program's offer and puts the offer again.
    bool Offer(const char* format, std::string data);

private:
    // An item of `format` another program offers; only formats it lists are asked for, as
    // some clients answer any request with the one item they hold.
    bool Take(const char* format, std::string& data);
    // The first metafile on offer, enhanced before plain.
    bool TakeMetafile(std::string& data);

    host::ClipboardItems items_;     // what the program has put since the clipboard was emptied
    std::vector<std::string> offered_;   // the formats another program offers
    uint32_t seenOutside_ = 0;
    bool seenOnce_ = false;
};

// The one bridge of the program.
AppScrap& TheAppScrap();
