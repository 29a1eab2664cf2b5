// toolbox/quickdraw/Cursors.cpp
// The cursor's record and visibility, kept here for the display backend to draw.
#include "toolbox/quickdraw/QDInternal.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

struct CursorState {
    Cursor cursor{};
    int32_t level = 0;                    // 0 shows; each HideCursor lowers it
    bool obscured = false;
    uint32_t changes = 0;
};

CursorState& CursorsC() {
    static CursorState c;
    return c;
}

}  // namespace

void InitCursor() {
    CursorState& c = CursorsC();
    c.cursor = qd.arrow;
    c.level = 0;
    c.obscured = false;
    ++c.changes;
}

void SetCursor(const Cursor* crsr) {
    if (crsr == nullptr) return;
    CursorsC().cursor = *crsr;
    ++CursorsC().changes;
}

void HideCursor() {
    --CursorsC().level;
    ++CursorsC().changes;
}

// Showing never goes above the visible level, as unbalanced calls must not make a
// cursor that later hiding cannot take away.
void ShowCursor() {
    if (CursorsC().level < 0) ++CursorsC().level;
    ++CursorsC().changes;
}

void ObscureCursor() {
    CursorsC().obscured = true;
    ++CursorsC().changes;
}

void CursorMoved() {
    if (!CursorsC().obscured) return;
    CursorsC().obscured = false;
    ++CursorsC().changes;
}

const Cursor& CurrentCursor() { return CursorsC().cursor; }
bool CursorShown() { return CursorsC().level >= 0 && !CursorsC().obscured; }
uint32_t CursorChangeCount() { return CursorsC().changes; }
