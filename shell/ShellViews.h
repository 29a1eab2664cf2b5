// shell/ShellViews.h
#pragma once
// The shell's side of what views and panes ask of it: erasing with the program's
// background rule and the border width of text blocks, from the shell's own drawing
// helpers. The program's start-up installs it.
#include "framework/views/ShellForViews.h"

class ShellViews : public ShellForViews {
public:
    void EraseRectKorvan(const Rect* r) override;
    int16_t GetBorderSize(int16_t fontSize) override;
};
