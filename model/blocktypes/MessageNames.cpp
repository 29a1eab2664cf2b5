// model/blocktypes/MessageNames.cpp
#include "model/blocktypes/MessageNames.h"

#include <cstring>

#include "blockcall/BlockMessages.h"
#include "model/blocktypes/VocabTables.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/text/PascalStrings.h"

namespace {
// Turns a message number into a readable name by testing ranges from low to high. NameMessage
// empties the result first, so a path that finds nothing can simply return. Dialog items go
// through GetMstaItem, connectors through GetConnectorName, and both copy the name out of the
// table's own bytes.
void SetName(Str255 name, const char* text) { ToPascal(text, name); }
}  // namespace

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
        // A name cut off by the handle's end counts as missing. The byte after the characters is
        // not required here.
        if (pos + 1 + length > size)
            return;
        if (i == index) {
            name[0] = static_cast<unsigned char>(length);
            std::memcpy(name + 1, p + pos + 1, static_cast<size_t>(length));
            return;
        }
        // A 3-character name takes 5 bytes: length, characters, extra byte.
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
        if (message < kSysMsgCount)
            SetName(name, sysStrs[message]);
        return;
    }
    if (conMsgBase == 0 || message < conMsgBase) {
        if (msta == nullptr)
            return;
        const unsigned char* record = nullptr;
        int32_t length = 0;
        // The negative number asks by position, not item number: with base 50, message 52 gives
        // -3, the third record.
        if (GetMstaItem(msta, -(message - msgBase + 1), &record, &length, nullptr) == 0)
            return;
        const unsigned char* itemName = record + kMstaNameOffset;
        name[0] = itemName[0];
        std::memcpy(name + 1, itemName + 1, itemName[0]);
        return;
    }
    GetConnectorName(clst, message - conMsgBase, name);
}
