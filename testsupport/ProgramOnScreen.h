// testsupport/ProgramOnScreen.h
#pragma once
// For tests on the real display: the program started in its frame on SDL (under Xvfb when
// there is no display) with its application object, settings and models in folders of
// the test's own, and its event loop turned by the test. Everything it started is stopped
// again when it goes, in the reverse order, whether the test ran to its end or not.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "examples/SampleProgram.h"
#include "host/display/DisplayBackend.h"
#include "host/display/sdl/SdlDisplay.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "testsupport/EventTurns.h"
#include "testsupport/PaneOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"

namespace testsupport {

// A press in the middle of `pane`, moves in eight steps and a release that put the pane's
// top-left corner at `corner` (v, h) on the screen, as a person drags it; with the clone
// tool, a clone of the pane lands there.
inline void DragPaneTo(host::SdlDisplay& frame, CPane* pane, Point corner) {
    const Rect f = PaneOnScreen(pane);
    const int fromH = (f.left + f.right) / 2, fromV = (f.top + f.bottom) / 2;
    PushDrag(frame, fromH, fromV, corner.h + (fromH - f.left), corner.v + (fromV - f.top), 8);
}

class ProgramOnScreen {
public:
    // `name` names the test's folders.
    explicit ProgramOnScreen(const std::string& name) : config_(name + "config"), folder_(name + "models") {
        hasDisplay_ = x_.Start();
    }
    ~ProgramOnScreen() {
        if (app_ != nullptr) {
            while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
            app_->Exit();
        }
        program_.reset();
        if (screenOpen_) host::SetDisplay(nullptr);
        frame_.Close();
    }
    ProgramOnScreen(const ProgramOnScreen&) = delete;
    ProgramOnScreen& operator=(const ProgramOnScreen&) = delete;

    // False when there is no display and Xvfb cannot be started: the test is skipped.
    bool HasDisplay() const { return hasDisplay_; }

    // Opens the frame, starts the program and its application object, with the start-up's
    // timed waits passing at once. `awake`: later turns return at once when no input waits.
    // Empty, or why it could not start.
    std::string Start(int width, int height, bool awake = true) {
        if (!StartSdlScreen(frame_, width, height)) return "the frame: " + frame_.Error();
        screenOpen_ = true;
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        if (program_ == nullptr) return "the program did not start";
        SetPreferencesFolder(config_.Path());
        app_ = new CKorvan2App;
        WithoutTimedWaits([&] { app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {}); });
        if (awake) KeepTurnsAwake(app_);
        gInitializing = 0;   // the event loop of a running program: its menus are offered
        return {};
    }
    // As Start, with the application's start-up waits kept (the test's own clock rules).
    std::string StartWithTimedWaits(int width, int height) {
        if (!StartSdlScreen(frame_, width, height)) return "the frame: " + frame_.Error();
        screenOpen_ = true;
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        if (program_ == nullptr) return "the program did not start";
        SetPreferencesFolder(config_.Path());
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        gInitializing = 0;
        return {};
    }

    // Copies a file of the build folder ("examples/models/Tank.mok", "Sample.lik") into the
    // test's folder; answers its path there.
    std::string CopyFromBuild(const std::string& relative) {
        const std::string to = folder_.Path() + "/" + std::filesystem::path(relative).filename().string();
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/" + relative, to);
        return to;
    }
    // Copies the sample tank model into the test's folder and opens it; its document, or
    // null when it did not open.
    CWorkShtDoc* OpenTank() {
        const std::string tank = CopyFromBuild("examples/models/Tank.mok");
        return app_->OpenModelPath(tank) ? gActiveModelDoc : nullptr;
    }
    // Turns the event loop, a millisecond apart.
    void Pump(int turns) {
        for (int turn = 0; turn < turns; ++turn) {
            app_->Process1Event();
            SDL_Delay(1);
        }
    }

    CKorvan2App* App() const { return app_; }
    host::SdlDisplay& Frame() { return frame_; }
    const TempFolder& Folder() const { return folder_; }
    const TempFolder& Config() const { return config_; }

private:
    XServer x_;
    TempFolder config_, folder_;
    host::SdlDisplay frame_;
    bool hasDisplay_ = false;
    bool screenOpen_ = false;
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

}  // namespace testsupport
