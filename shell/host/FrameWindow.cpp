// shell/host/FrameWindow.cpp
#include "shell/host/FrameWindow.h"

#include <map>

#include "framework/core/AppHooks.h"
#include "framework/views/CView.h"
#include "host/display/DisplayBackend.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Answers questions about the frame window from fixed values and the toolbox's state. A measure is
// looked up among the overrides first and then in the fixed table, and WinIMEPos turns a port's
// point into a screen point for the display.
struct Metric {
    int32_t index;
    int32_t value;
};
constexpr Metric kMetrics[] = {
    {kSmallCaptionHeightMetric, 17},   // the small caption of tool windows and tips
};

std::map<int32_t, int32_t>& Overrides() {
    static std::map<int32_t, int32_t> overrides;
    return overrides;
}

}  // namespace

Boolean OurWindowOnTop() { return !gInBackground; }

int32_t WindowsSystemMetric(int32_t index) {
    // An override counts even when its value is 0.
    if (auto found = Overrides().find(index); found != Overrides().end()) return found->second;
    for (const Metric& m : kMetrics)
        if (m.index == index) return m.value;
    return 0;
}

void OverrideSystemMetric(int32_t index, int32_t value) { Overrides()[index] = value; }

void ResetSystemMetrics() { Overrides().clear(); }

void WinIMEPos(CView* window, Point at) {
    if (window == nullptr || window->GetMacPort() == nullptr) return;
    GrafPtr saved;
    GetPort(&saved);
    // LocalToGlobal works in the current port, so the window's port is made current and the
    // caller's put back.
    MacSetPort(window->GetMacPort());
    // The point counts from the port's corner; the port may be left at a pane's origin.
    Point global{static_cast<int16_t>(at.v + qd.thePort->portRect.top),
                 static_cast<int16_t>(at.h + qd.thePort->portRect.left)};
    // With portRect.top at 100, a v of 20 has become 120 here.
    LocalToGlobal(&global);
    MacSetPort(saved);
    host::Display().SetTextInputPlace({global.h, global.v});
}
