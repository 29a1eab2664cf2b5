#pragma once
// Dialogs on the headless desktop with the program's resource file and a test
// application whose event loop plays a script: each turn of the loop first runs the next
// scripted step (posting keys and clicks, or acting on the dialog) and then serves the
// events. A loop that outlives its script is ended with -1, so a broken dialog fails its
// test instead of hanging it.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "framework/app/CApplication.h"
#include "framework/app/CSwitchboard.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CError.h"
#include "framework/core/UrgentChores.h"
#include "framework/dialogs/CDialogDirector.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "host/display/HeadlessDisplay.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/dialogs/Dialogs.h"

namespace dialogtest {

class ScriptedApp : public CApplication {
public:
    void Process1Event() override {
        if (!script.empty()) {
            std::function<void()> step = std::move(script.front());
            script.pop_front();
            step();
        } else if (++idleTurns > kIdleTurns && running != nullptr) {
            ADD_FAILURE() << "the modal loop outlived its script";
            running->dismissCommand = -1;
            return;
        }
        CApplication::Process1Event();
    }
    static constexpr int kIdleTurns = 40;
    std::deque<std::function<void()>> script;
    int idleTurns = 0;
    CDialogDirector* running = nullptr;
};

class DialogTest : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        OpenResources();
        if (HasFatalFailure()) return;
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new ScriptedApp;
        app_->IApplication(4, 200000, 60000, 20000);
        gGopher = app_;
    }
    void TearDown() override {
        PerformUrgentChores();
        gGopher = nullptr;
        CSwitchboard* board = app_->switchboard;
        app_->CDirectorOwner::Dispose();   // the directors left open
        board->Dispose();
        __ForgetObject(gDesktop);
        __ForgetObject(gDecorator);
        __ForgetObject(gBartender);
        __ForgetObject(gError);
        gApplication = nullptr;
        ResetAppHooks();
        gInBackground = false;
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    // The program's resource file at the bottom of the chain (refNum_), with an empty alert log.
    virtual void OpenResources() { ProgramResourcesTest::SetUp(); }
    // Runs the dialog modally with the script, OK as the default command.
    int32_t RunModal(CDialogDirector* director, std::deque<std::function<void()>> script) {
        app_->script = std::move(script);
        app_->idleTurns = 0;
        app_->running = director;
        const int32_t result = director->DoModalDialog(100);
        app_->running = nullptr;
        return result;
    }
    // A key as the keyboard gives it: the display posts it, the loop hands it to the gopher.
    static std::function<void()> Key(uint8_t keyCode, uint8_t charCode, uint16_t modifiers = 0) {
        return [=] { host::Headless().PostKey(keyCode, charCode, modifiers); };
    }
    static std::function<void()> Type(const std::string& text) {
        return [=] {
            for (char c : text) host::Headless().PostKey(0, static_cast<uint8_t>(c));
        };
    }
    ScriptedApp* app_ = nullptr;
};

// Key codes and characters of the keys dialogs handle.
constexpr uint8_t kReturnKey = 0x24, kReturnChar = 13;
constexpr uint8_t kEnterKey = 0x4C, kEnterChar = 3;
constexpr uint8_t kTabKey = 0x30, kTabChar = 9;
constexpr uint8_t kEscapeKey = 0x35, kEscapeChar = 27;
constexpr uint8_t kDeleteKey = 0x33, kBackspaceChar = 8;

}  // namespace dialogtest
