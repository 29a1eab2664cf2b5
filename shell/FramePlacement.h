// shell/FramePlacement.h
#pragma once
// The frame window's settings in the INI file "Korvan.INI": [MDI] "3D" and "ScrollBars"
// (default 1), and [FRAME] "left", "top", "right", "bottom" and "Maximized", read at start
// and written when the program ends.
#include <cstdint>
#include <string>

struct FrameBounds {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct FramePlacement {
    bool threeD = true;
    int32_t scrollBars = 1;
    bool useStored = false;     // the stored rectangle lies within the default one
    FrameBounds rect;             // the stored rectangle when useStored, else the default
    bool maximized = false;
};

constexpr const char* kIniFileName = "Korvan.INI";

// Reads the INI file; a stored rectangle that reaches outside `defaultRect` (even by one
// pixel) is ignored, and the frame then gets the default placement.
FramePlacement ReadFramePlacement(const std::string& iniPath, const FrameBounds& defaultRect);
// Writes "Maximized", "left", "top", "right" and "bottom" to [FRAME], in that order.
bool WriteFramePlacement(const std::string& iniPath, const FrameBounds& frame, bool maximized);
