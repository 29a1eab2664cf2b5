// shell/ShellGlue.h
#pragma once
// What the application object and the windows ask of the program's shell, answered by the
// shell: the host's memory, whether the default model was opened, suspend, and the frame
// window that holds the desktop.
#include "framework/app/ShellForApp.h"
#include "framework/windows/ShellForWindows.h"

// 1 from the start of the program until its preload has ended.
extern uint8_t gInitializing;
// gLoadedDefault: the default model of the preferences was opened at start.
extern bool gLoadedDefault;
// gDuringSuspend: the directors are being suspended.
extern bool gDuringSuspend;
// The heights kept free for the Tools strip and for large fonts.
extern int16_t gToolsDirHeight;
extern int16_t gLargeFonts;

// gToolsHWND: the Tools window, recorded by SetToolsHWND when the Tools director makes it.
extern WindowPtr gToolsHWND;
void SetToolsHWND(WindowPtr window);

// What the frame's activation rule asks of the Tools director; the director sets itself
// while it exists (null: there is no Tools director).
class ToolsForFrame {
public:
    virtual ~ToolsForFrame() = default;
    // The mouse is over the file row's open or save button.
    virtual bool OverFileTools() = 0;
};
void SetToolsForFrame(ToolsForFrame* tools);

// The frame passes an activation of `window` on: always, but for the Tools window only
// the first time, without a Tools director, or with the mouse over its open or save
// button, so that clicks in the Tools window leave the front document active.
bool FramePassesActivation(WindowPtr window);

class ShellApp : public ShellForApp {
public:
    // The host's free memory (sysinfo), capped to what a 32-bit count holds.
    void PurgeSpace(int32_t* resources, int32_t* memory) override;
    bool LoadedDefault() override { return gLoadedDefault; }
    void SetDuringSuspend(bool during) override { gDuringSuspend = during; }
};

class ShellWindows : public ShellForWindows {
public:
    int16_t ToolsDirHeight() override { return gToolsDirHeight; }
    int16_t LargeFonts() override { return gLargeFonts; }
    bool PassesActivation(CWindow* window) override;
};
