// shell/host/Cursors.cpp
#include "shell/host/Cursors.h"

#include <cstring>
#include <string>

#include "shell/ErrorAlert.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

namespace {

// Maps panning directions to named 'CURS' resources and shows them, next to one stored class
// cursor that ChangeCursor clears on each call. mySetCursor goes through ChangeCursor while
// gPanning is not 0, so panning overrides the cursor asked for and clears the class cursor too.
constexpr const char* kPanCursorNames[] = {"east", "ne", "north", "nw", "orig", "se", "south", "sw", "west"};
CursHandle gClassCursor = nullptr;

}  // namespace

const char* PanCursorName(int16_t number) {
    // Numbers count from 1 and the table from 0: 9 gives index 8, west.
    return number >= kFirstPanCursor && number <= kLastPanCursor ? kPanCursorNames[number - 1] : nullptr;
}

void ChangeCursor(int16_t number) {
    gClassCursor = nullptr;
    const char* name = PanCursorName(number);
    if (name == nullptr) return;
    Str255 pname;
    pname[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(pname + 1, name, pname[0]);
    Handle h = GetNamedResource('CURS', pname);
    // A purged resource has a handle whose master pointer is null, so both are tested before the
    // dereference below.
    if (h == nullptr || *h == nullptr) {
        const std::string text = std::string("The cursor \"") + name + "\" could not be loaded (resource error " +
                                 std::to_string(ResError()) + ").";
        Str255 message;
        message[0] = static_cast<unsigned char>(text.size());
        std::memcpy(message + 1, text.data(), text.size());
        error(0, message, false);
        return;
    }
    SetCursor(reinterpret_cast<const Cursor*>(*h));
}

CursHandle GetClassCursor() { return gClassCursor; }
void SetClassCursor(CursHandle cursor) { gClassCursor = cursor; }

void mySetCursor(const Cursor* cursor) {
    if (gPanning != 0) ChangeCursor(static_cast<int16_t>(gPanning));
    else if (cursor != nullptr) SetCursor(cursor);
}
