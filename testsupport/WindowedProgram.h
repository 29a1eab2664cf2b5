// testsupport/WindowedProgram.h
#pragma once
// For tests on the real display: the program started as a user starts it, in its frame
// (under Xvfb when there is no display), with a home of the test's own for its runtime
// and settings folders, and run until its event loop quits. The test drives it from the
// chore it gives the application once that stands.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "examples/SampleProgram.h"
#include "framework/windows/CWindow.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/EventTurns.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace testsupport {

// Where a point of a model window's worksheet (v, h in the worksheet) is on the screen.
inline Point WorksheetToScreen(CWorkShtDoc* doc, Point local) {
    const LongPt framePt = {local.v, local.h};
    Point wind;
    doc->pane->Prepare();
    doc->pane->FrameToWind(&framePt, &wind);
    doc->window->Prepare();
    LocalToGlobal(&wind);
    return wind;
}

// The screen's pixel at a point, without its alpha.
inline uint32_t ScreenPixel(Point at) { return ScreenPixels()[at.v * ScreenWidth() + at.h] & 0xFFFFFF; }
// Ink: every channel below 0x60.
inline bool Dark(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60;
}

class WindowedProgram {
public:
    // `name` names the test's home folder.
    explicit WindowedProgram(const std::string& name) : home_(name) {
        hasDisplay_ = x_.Start();
        setenv("XDG_RUNTIME_DIR", home_.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_.Path() + "/config").c_str(), 1);
    }
    ~WindowedProgram() {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("XDG_CONFIG_HOME");
    }
    WindowedProgram(const WindowedProgram&) = delete;
    WindowedProgram& operator=(const WindowedProgram&) = delete;

    // False when there is no display and Xvfb cannot be started: the test is skipped.
    bool HasDisplay() const { return hasDisplay_; }
    const TempFolder& Home() const { return home_; }

    // Copies the sample tank model into the home folder; its path there.
    std::string CopyTank() const {
        const std::string tank = home_.Path() + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", tank);
        return tank;
    }

    // Runs the program until it quits; its exit status. The start-up's timed waits pass at
    // once; the real clock goes on from the moment the application stands, when `ready`
    // is called (to give the application the test's chore).
    int Run(const StartupSwitches& switches, void (*ready)(CKorvan2App* app)) {
        sReady = ready;
        const StoppedClock startUpClock;
        return RunKorvanWindowed(BuiltProgramFolder(KORVAN_BUILD_DIR), switches, [](CKorvan2App* app) {
            events::ResumeRealClock();
            if (sReady != nullptr) sReady(app);
        });
    }

private:
    static inline void (*sReady)(CKorvan2App*) = nullptr;
    XServer x_;
    TempFolder home_;
    bool hasDisplay_ = false;
};

}  // namespace testsupport
