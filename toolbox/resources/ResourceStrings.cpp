// toolbox/resources/ResourceStrings.cpp
// The string resources: lists ('STR#': a 16-bit count, then length-prefixed strings)
// and single strings ('STR ').
#include <algorithm>
#include <cstring>

#include "toolbox/memory/Memory.h"
#include "toolbox/resources/ResourceManager.h"
#include "toolbox/resources/Resources.h"

// Strings are read straight out of the loaded handle by stepping over length bytes. GetIndString
// copies one into the caller's buffer, and GetString hands back the resource handle itself.
void GetIndString(Str255 theString, int16_t strListID, int16_t index) {
    theString[0] = 0;
    Handle h = GetResource('STR#', strListID);
    if (h == nullptr || *h == nullptr || index < 1) return;
    resmgr::Home home;
    // The count is in machine order if the entry was converted on load, and big-endian otherwise.
    const bool native = resmgr::Locate(h, &home) && home.entry->nativeInMemory;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    const uint64_t size = static_cast<uint64_t>(GetHandleSize(h));
    if (size < 2) return;
    uint16_t count;
    if (native)
        std::memcpy(&count, p, 2);
    else
        count = static_cast<uint16_t>((p[0] << 8) | p[1]);
    if (static_cast<uint16_t>(index) > count) return;
    // In {0,3, 3,'O','n','e', 0, 5,...} index 3 steps from 2 to 6 to 7, where the length byte is
    // 5.
    uint64_t at = 2;
    for (int16_t i = 1; i < index; ++i) {
        if (at >= size) return;
        at += 1 + uint64_t{p[at]};
    }
    if (at >= size) return;
    // A length running past the handle is cut to the bytes left.
    const uint64_t len = std::min<uint64_t>(p[at], size - at - 1);
    theString[0] = static_cast<unsigned char>(len);
    std::memcpy(theString + 1, p + at + 1, len);
}

StringHandle GetString(int16_t theID) {
    return reinterpret_cast<StringHandle>(GetResource('STR ', theID));
}
