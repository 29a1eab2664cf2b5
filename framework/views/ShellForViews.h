// framework/views/ShellForViews.h
#pragma once
// What views and panes ask of the program's shell (the layer above the framework): the
// cursor, which the shell replaces by a pan cursor of the host while panning; erasing
// with the window's background; and the border width of a text block. The program's
// start-up installs the shell's; the default serves a program without a shell: plain
// Toolbox calls and the same rule for border sizes.
#include "toolbox/quickdraw/QDTypes.h"

class ShellForViews {
public:
    virtual ~ShellForViews() = default;
    // mySetCursor: shows the cursor, or the pan cursor while gPanning holds one.
    virtual void SetCursor(const Cursor* cursor);
    // ChangeCursor: the host's pan cursor 1 to 9; none without a host.
    virtual void ShowPanCursor(int32_t panCursor) { (void)panCursor; }
    // The frame window's class cursor, which showing a pan cursor clears; the wheel
    // panning saves it at the start and gives it back at the end. None without a host.
    virtual CursHandle GetClassCursor() { return nullptr; }
    virtual void SetClassCursor(CursHandle cursor) { (void)cursor; }
    // EraseRectKorvan: erases with the current background.
    virtual void EraseRectKorvan(const Rect* r);
    // GetBorderSize: the frame width of a text block of that font size.
    virtual int16_t GetBorderSize(int16_t fontSize);
    // gColorQuickdraw. The default is the program's: every screen here is a colour
    // screen, as the program's gColorQuickdraw says.
    virtual Boolean ColorQuickdraw() { return true; }
};

ShellForViews& TheShellForViews();
void SetShellForViews(ShellForViews& shell);
void ResetShellForViews();

// The pan cursor being shown (1 to 9), 0 when not panning.
extern int32_t gPanning;
