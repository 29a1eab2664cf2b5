// shell/FramePlacement.cpp
#include "shell/FramePlacement.h"

#include "host/profile/ProfileFile.h"

// Loads and saves the frame window's settings as integer profile entries. Reading starts from the
// caller's default rectangle, which also supplies missing edges, so a file without them gives back
// the default. Writing stores the same edges for the next start.
FramePlacement ReadFramePlacement(const std::string& iniPath, const FrameBounds& defaultRect) {
    FramePlacement p;
    p.threeD = host::GetProfileInt("MDI", "3D", 1, iniPath) != 0;
    p.scrollBars = host::GetProfileInt("MDI", "ScrollBars", 1, iniPath);
    FrameBounds stored;
    stored.left = host::GetProfileInt("FRAME", "left", defaultRect.left, iniPath);
    stored.top = host::GetProfileInt("FRAME", "top", defaultRect.top, iniPath);
    stored.right = host::GetProfileInt("FRAME", "right", defaultRect.right, iniPath);
    stored.bottom = host::GetProfileInt("FRAME", "bottom", defaultRect.bottom, iniPath);
    // Edges equal to the default's still count as inside. With a default of 0 to 800 across, a
    // stored right edge of 801 rejects all four values, as does an empty or inverted rectangle.
    p.useStored = stored.left >= defaultRect.left && stored.top >= defaultRect.top &&
                  stored.right <= defaultRect.right && stored.bottom <= defaultRect.bottom &&
                  stored.right > stored.left && stored.bottom > stored.top;
    p.rect = p.useStored ? stored : defaultRect;
    p.maximized = host::GetProfileInt("FRAME", "Maximized", 0, iniPath) != 0;
    return p;
}

bool WriteFramePlacement(const std::string& iniPath, const FrameBounds& frame, bool maximized) {
    bool ok = host::WriteProfileInt("FRAME", "Maximized", maximized ? 1 : 0, iniPath);
    // The call stands before `&& ok`, so an earlier failure doesn't stop the later entries from
    // being written.
    ok = host::WriteProfileInt("FRAME", "left", frame.left, iniPath) && ok;
    ok = host::WriteProfileInt("FRAME", "top", frame.top, iniPath) && ok;
    ok = host::WriteProfileInt("FRAME", "right", frame.right, iniPath) && ok;
    ok = host::WriteProfileInt("FRAME", "bottom", frame.bottom, iniPath) && ok;
    return ok;
}
