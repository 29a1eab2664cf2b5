// framework/windows/ShellForWindows.cpp
#include "framework/windows/ShellForWindows.h"

#include "framework/views/ShellForViews.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Gives the default answers about the frame and holds the current shell, which starts as a
// built-in default, so the pointer is never null.
void ShellForWindows::GetWindowRect(Rect* r) { *r = qd.screenBits.bounds; }

void ShellForWindows::SetSystemBackground() {
    // The dialog face colour of the host's standard scheme.
    const RGBColor face = {0xD4D4, 0xD0D0, 0xC8C8};
    RGBBackColor(&face);
}

void ShellForWindows::EraseAroundEmbedded(const Rect* r, CPane*) { TheShellForViews().EraseRectKorvan(r); }

namespace {

ShellForWindows sNoShell;
ShellForWindows* sShell = &sNoShell;

}  // namespace

ShellForWindows& TheShellForWindows() { return *sShell; }
// Only the address is kept, so a shell must be reset or replaced before it is destroyed.
void SetShellForWindows(ShellForWindows& shell) { sShell = &shell; }
void ResetShellForWindows() { sShell = &sNoShell; }
