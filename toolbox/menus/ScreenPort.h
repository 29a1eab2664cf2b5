// toolbox/menus/ScreenPort.h
#pragma once
// Menus draw on the screen in global coordinates, over every window: through the Window
// Manager's port, in the system font, leaving that port as they found it.
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

namespace menus {

class InScreenPort {
public:
    InScreenPort() {
        GetPort(&saved_);
        GrafPtr wmgr;
        GetWMgrPort(&wmgr);
        SetPort(wmgr);
        ClipRect(&qd.screenBits.bounds);
        PenNormal();
        TextFont(systemFont);
        TextSize(12);
        TextFace(normal);
    }
    ~InScreenPort() {
        static constexpr RGBColor kBlack{0, 0, 0};
        static constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
        TextFace(normal);
        RGBForeColor(&kBlack);
        RGBBackColor(&kWhite);
        SetPort(saved_);
    }
    InScreenPort(const InScreenPort&) = delete;
    InScreenPort& operator=(const InScreenPort&) = delete;

private:
    GrafPtr saved_ = nullptr;
};

}  // namespace menus
