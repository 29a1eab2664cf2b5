// framework/views/ShellForViews.cpp
#include "framework/views/ShellForViews.h"

#include "toolbox/quickdraw/QuickDraw.h"

// Answers cursor, erase and border requests through a replaceable object; a nonzero gPanning
// overrides ordinary cursor requests.
int32_t gPanning = 0;

void ShellForViews::SetCursor(const Cursor* cursor) {
    if (gPanning != 0) ShowPanCursor(gPanning);
    else ::SetCursor(cursor);
}

void ShellForViews::EraseRectKorvan(const Rect* r) { EraseRect(r); }

int16_t ShellForViews::GetBorderSize(int16_t fontSize) {
    // Whole-number division: 12 to 23 give 1 and 24 gives 2. Sizes 0 to 11 give 0, raised to 1 so
    // that a frame never vanishes.
    const int16_t size = static_cast<int16_t>(fontSize / 12);
    return size == 0 ? 1 : size;
}

namespace {

ShellForViews sNoShell;
ShellForViews* sShell = &sNoShell;

}  // namespace

ShellForViews& TheShellForViews() { return *sShell; }
void SetShellForViews(ShellForViews& shell) { sShell = &shell; }
void ResetShellForViews() { sShell = &sNoShell; }
