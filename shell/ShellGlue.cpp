// shell/ShellGlue.cpp
#include "shell/ShellGlue.h"

#include <sys/sysinfo.h>

#include <algorithm>

#include "framework/windows/CWindow.h"

// Keeps the shell state that the framework reads through ShellApp and ShellWindows, and decides
// whether the frame lets a window's activation through. SetToolsHWND and SetToolsForFrame supply
// what that decision depends on.
uint8_t gInitializing = 0;
bool gLoadedDefault = false;
bool gDuringSuspend = false;
int16_t gToolsDirHeight = 0;
int16_t gLargeFonts = 0;
WindowPtr gToolsHWND = nullptr;

namespace {

ToolsForFrame* sToolsForFrame = nullptr;
bool sFirstActivate = true;

}  // namespace

void SetToolsHWND(WindowPtr window) {
    gToolsHWND = window;
    sFirstActivate = true;   // a new Tools window is activated once, as it is first shown
}

void SetToolsForFrame(ToolsForFrame* tools) { sToolsForFrame = tools; }

bool FramePassesActivation(WindowPtr window) {
    if (window == nullptr || window != gToolsHWND) return true;
    // The order matters: the null test must come before the call on the director.
    const bool passes = sFirstActivate || sToolsForFrame == nullptr || sToolsForFrame->OverFileTools();
    // Asking about the Tools window uses up its first pass, so a second call can answer
    // differently.
    sFirstActivate = false;
    return passes;
}

bool ShellWindows::PassesActivation(CWindow* window) {
    return FramePassesActivation(reinterpret_cast<WindowPtr>(window->GetMacPort()));
}

void ShellApp::PurgeSpace(int32_t* resources, int32_t* memory) {
    ShellForApp::PurgeSpace(resources, memory);   // the arena's free bytes
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        // freeram counts units of mem_unit bytes: 1000 units of 4096 are 4096000 bytes.
        const unsigned long long hostFree = static_cast<unsigned long long>(info.freeram) * info.mem_unit;
        // The arena cannot give more than the host has.
        if (hostFree > 0 && hostFree < static_cast<unsigned long long>(*memory))
            *memory = static_cast<int32_t>(std::max(hostFree, 1ull));
    }
}
