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
};

void InstallShellGlue();
void RemoveShellGlue();
