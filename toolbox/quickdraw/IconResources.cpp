// toolbox/quickdraw/IconResources.cpp
// QuickDraw's calls that load from resources: pictures, icons, cursors and patterns.
#include <cstring>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QDInternal.h"
#include "toolbox/resources/Resources.h"

namespace {

// Fetches resources by type and ID. Pictures and icons come back just as GetResource gives them;
// cursors and single patterns are returned only once the handle is known to hold enough bytes. A
// colour icon is built into a new record from the resource, and GetIndPattern copies one pattern
// out of a list.
bool IconSized(Handle h, Size n) { return h != nullptr && *h != nullptr && GetHandleSize(h) >= n; }

}  // namespace

PicHandle GetPicture(int16_t picID) { return reinterpret_cast<PicHandle>(GetResource('PICT', picID)); }
Handle GetIcon(int16_t iconID) { return GetResource('ICON', iconID); }
CursHandle GetCursor(int16_t cursorID) {
    Handle h = GetResource('CURS', cursorID);
    return IconSized(h, sizeof(Cursor)) ? reinterpret_cast<CursHandle>(h) : nullptr;
}
PatHandle GetPattern(int16_t patID) {
    Handle h = GetResource('PAT ', patID);
    return IconSized(h, 8) ? reinterpret_cast<PatHandle>(h) : nullptr;
}

CIconHandle GetCIcon(int16_t iconID) {
    Handle h = GetResource('cicn', iconID);
    return h != nullptr ? NewCIconFromData(h) : nullptr;
}

// 'PAT#': a count (this machine's order once loaded), then 8 bytes per pattern.
void GetIndPattern(Pattern* thePattern, int16_t patternListID, int16_t index) {
    Handle h = GetResource('PAT#', patternListID);
    if (thePattern == nullptr || !IconSized(h, 2)) return;
    int16_t count;
    std::memcpy(&count, *h, 2);
    // Indexes count from 1: pattern 3 starts at byte 2 + 8 * 2 = 18 and needs a handle of at least
    // 26 bytes. An index outside the list leaves thePattern as it was.
    if (index < 1 || index > count || !IconSized(h, 2 + 8 * index)) return;
    std::memcpy(thePattern->pat, *h + 2 + 8 * (index - 1), 8);
}
