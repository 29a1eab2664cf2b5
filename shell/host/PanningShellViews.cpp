// shell/host/PanningShellViews.cpp
#include "shell/host/PanningShellViews.h"

#include "shell/host/Cursors.h"

// Hands the views' cursor requests to the host's free functions; the :: in the last two keeps them
// from calling themselves without end.
void PanningShellViews::SetCursor(const Cursor* cursor) { mySetCursor(cursor); }

void PanningShellViews::ShowPanCursor(int32_t panCursor) { ChangeCursor(static_cast<int16_t>(panCursor)); }

CursHandle PanningShellViews::GetClassCursor() { return ::GetClassCursor(); }

void PanningShellViews::SetClassCursor(CursHandle cursor) { ::SetClassCursor(cursor); }
