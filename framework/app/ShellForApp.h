// framework/app/ShellForApp.h
#pragma once
// What the application object asks of the program's shell and model window, the layers
// above the framework: the memory the host can still give, whether the default model was
// opened at start, and the active model's part in suspend and resume. The program's
// start-up installs the real one; the default is a program with no model windows.
#include <cstdint>

class ShellForApp {
public:
    virtual ~ShellForApp() = default;
    // myPurgeSpace: the host's free system resources and the bytes still allocatable;
    // 0 or less is reported as 2,000,000,000.
    virtual void PurgeSpace(int32_t* resources, int32_t* memory);
    // gLoadedDefault: the default model was opened at start.
    virtual bool LoadedDefault() { return false; }
    // gDuringSuspend, set while the directors are being suspended.
    virtual void SetDuringSuspend(bool during) { (void)during; }
    // The active model's worksheet: OleActivateFrame, when there is one.
    virtual void OleActivateFrame(bool activate) { (void)activate; }
    // The active model document's ActivateModel with gActivateFromResume set, when there
    // is one.
    virtual void ReactivateModelFromResume() {}
};

ShellForApp& TheShellForApp();
void SetShellForApp(ShellForApp& shell);
void ResetShellForApp();
