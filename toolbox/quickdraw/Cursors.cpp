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

CursorState& C() {
    static CursorState c;
    return c;
}

}  // namespace

void InitCursor() {
    CursorState& c = C();
    c.cursor = qd.arrow;
    c.level = 0;
    c.obscured = false;
    ++c.changes;
}

void SetCursor(const Cursor* crsr) {
    if (crsr == nullptr) return;
    C().cursor = *crsr;
    ++C().changes;
}

void HideCursor() {
    --C().level;
    ++C().changes;
}

// Showing never goes above the visible level, as unbalanced calls must not make a
// cursor that later hiding cannot take away.
void ShowCursor() {
    if (C().level < 0) ++C().level;
    ++C().changes;
}

void ObscureCursor() {
    C().obscured = true;
    ++C().changes;
}

void CursorMoved() {
    if (!C().obscured) return;
    C().obscured = false;
    ++C().changes;
}

const Cursor& CurrentCursor() { return C().cursor; }
bool CursorShown() { return C().level >= 0 && !C().obscured; }
uint32_t CursorChangeCount() { return C().changes; }
