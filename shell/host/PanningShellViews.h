// shell/host/PanningShellViews.h
#pragma once
// The shell's side of what views ask of it, with the host's cursors: the pan cursors
// shown while the wheel pans a view, and the frame window's class cursor that the
// panning saves and gives back. The program's start-up installs it.
#include "shell/ShellViews.h"

class PanningShellViews : public ShellViews {
public:
    void SetCursor(const Cursor* cursor) override;
    void ShowPanCursor(int32_t panCursor) override;
    CursHandle GetClassCursor() override;
    void SetClassCursor(CursHandle cursor) override;
};
