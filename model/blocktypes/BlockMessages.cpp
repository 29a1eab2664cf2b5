// model/blocktypes/BlockMessages.cpp
#include "model/blocktypes/BlockMessages.h"

#include <cstring>

#include "model/blocktypes/VocabTables.h"
#include "toolbox/memory/Memory.h"

// Turns message numbers into readable names and system message names back into numbers.
// NameMessage sorts a number by range: negative numbers, system messages below `msgBase`, items of
// the 'MSTA' table up to `conMsgBase`, and connectors from there on. A system message's number is
// its position in `sysStrs`, so entries must keep their order. Names come back as Pascal strings,
// and an empty one means that nothing was found.
const char* const sysStrs[kSysMsgCount] = {
    "CREATEBLOCK", "DIALOGOPEN", "DIALOGCLOSE", "CHECKDATA", "STEPSIZE",          //  0
    "INITSIM", "SIMULATE", "ENDSIM", "RESUMESIM", "BLOCKRECEIVE0",                //  5
    "BLOCKRECEIVE1", "BLOCKRECEIVE2", "BLOCKRECEIVE3", "OPENMODEL", "ABORTSIM",   // 10
    "HBLOCKOPEN", "ABORTDIALOGMESSAGE", "HBLOCKCLOSE", "CONNECTIONMAKE",          // 15
    "PLOTTER0CLOSE", "PLOTTER1CLOSE", "PLOTTER2CLOSE", "PLOTTER3CLOSE",           // 19
    "DELETEBLOCK", "PASTEBLOCK", "CLEARSTATISTICS", "UPDATESTATISTICS",           // 23
    "CELLACCEPT", "BLOCKRECEIVE4", "BLOCKCLICK", "BLOCKREPORT", "PAUSESIMULATION", // 27
    "HELPBUTTON", "DIALOGCLICK", "FINALCALC", "BLOCKREAD", "ADVISERECEIVE",       // 32
    "USERMSG0", "USERMSG1", "USERMSG2", "USERMSG3", "USERMSG4", "USERMSG5",       // 37
    "USERMSG6", "USERMSG7", "USERMSG8", "USERMSG9",                               // 43
    "ACTIVATEMODEL", "COPYBLOCK", "BLOCKLABEL", "SHIFTSCHEDULE", "ANIMATIONSTATUS", // 47
    "TABSWITCH", "MAILSLOTRECEIVE", "TIMERTICK", "PROOFANIMATION",                // 52
    "DRAGCLONETOBLOCK", "HBLOCKHELPBUTTON", "ZRDFLOWINITIALIZE",                  // 56
    "ZRDFLOWREINITIALIZE", "ZRDFLOWCHECKDATA", "ZRDDATABASECHECKDATA",            // 59
    "ZRDFLOWBLOCKREINITIALIZE", "ZRDCOMMAND0", "ZRDCOMMAND1", "ZRDCOMMAND2",      // 62
    "ZRDCOMMAND3", "ZRDCOMMAND4", "ZRDCOMMAND5", "ZRDCOMMAND6", "ZRDCOMMAND7",    // 66
    "ZRDCOMMAND8", "ZRDCOMMAND9", "ZRDCOMMAND10", "ZRDCOMMAND11", "ZRDCOMMAND12", // 71
    "ZRDCOMMAND13", "ZRDCOMMAND14", "ZRDCOMMAND15", "MODELSAVE", "BLOCKMOVE",     // 76
    "BLOCKIDENTIFY", "OLEAUTOMATION", "DATATABLESCROLLED",                        // 81
};

// A linear search with exact, case-sensitive comparison: "SIMULATE" gives 6, "simulate" gives -1.
int16_t SysMessageNumber(const char* name) {
    for (int16_t i = 0; i < kSysMsgCount; ++i)
        if (std::strcmp(sysStrs[i], name) == 0)
            return i;
    return -1;
}

namespace {
// The length goes into a single byte, so `text` may hold at most 255 characters.
void SetName(Str255 name, const char* text) {
    size_t n = std::strlen(text);
    name[0] = static_cast<unsigned char>(n);
    std::memcpy(name + 1, text, n);
}
}  // namespace

// Entries vary in length, so the list is walked from its start; index 0 is the first connector.
// The name stays empty if the list ends or runs past the handle before the index is reached.
void GetConnectorName(Handle clst, int32_t index, Str255 name) {
    name[0] = 0;
    if (clst == nullptr || *clst == nullptr || index < 0)
        return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*clst);
    Size size = GetHandleSize(clst);
    Size pos = 0;
    // Each entry: length byte, the characters, one more byte; a zero length ends the list.
    for (int32_t i = 0;; ++i) {
        if (pos >= size || p[pos] == 0)
            return;
        Size length = p[pos];
        // The characters must lie inside the handle, but the byte after them may be absent on the
        // last entry.
        if (pos + 1 + length > size)
            return;
        if (i == index) {
            name[0] = static_cast<unsigned char>(length);
            std::memcpy(name + 1, p + pos + 1, static_cast<size_t>(length));
            return;
        }
        // Skips the length byte, the characters and the extra byte: an entry of length 3 at 0 puts
        // the next one at 5.
        pos += length + 2;
    }
}

void NameMessage(int32_t message, int32_t msgBase, int32_t conMsgBase, Handle msta, Handle clst,
                 Str255 name) {
    name[0] = 0;
    if (message < 0) {
        SetName(name, "dialog operation");
        return;
    }
    if (message < msgBase) {
        // `msgBase` comes from the caller and can exceed the table, in which case the name stays
        // empty.
        if (message < kSysMsgCount)
            SetName(name, sysStrs[message]);
        return;
    }
    // A `conMsgBase` of 0 means there is no connector range, so every remaining number is looked
    // up as an item.
    if (conMsgBase == 0 || message < conMsgBase) {
        if (msta == nullptr)
            return;
        const unsigned char* record = nullptr;
        int32_t length = 0;
        // Items are asked for by negative number, counted from -1: with a `msgBase` of 16, message
        // 18 is item -3.
        if (GetMstaItem(msta, -(message - msgBase + 1), &record, &length, nullptr) == 0)
            return;
        const unsigned char* itemName = record + kMstaNameOffset;
        name[0] = itemName[0];
        std::memcpy(name + 1, itemName + 1, itemName[0]);
        return;
    }
    GetConnectorName(clst, message - conMsgBase, name);
}
