// shell/ShellViews.cpp
#include "shell/ShellViews.h"

#include "shell/Drawing.h"
#include "shell/NameChecks.h"

// Forwards to the shell's global helpers; without the :: each method would call itself.
void ShellViews::EraseRectKorvan(const Rect* r) { ::EraseRectKorvan(r); }

int16_t ShellViews::GetBorderSize(int16_t fontSize) { return ::GetBorderSize(fontSize); }
