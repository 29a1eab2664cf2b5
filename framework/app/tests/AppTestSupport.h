/*
 * Builds a fresh application for each test, with a recording gopher chained to it as the first
 * receiver of commands. A command is noted by the gopher and, unless set to fail, passed to the
 * inherited DoCommand. ServeEvents runs the application's own event turns, and TearDown takes down
 * the globals so that the next test starts anew.
 */
#pragma once
// The application object on the headless desktop with the program's resource file: a
// test application that records the documents it is asked to make and open, a gopher
// that records commands, and directors with one window each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/CApplication.h"
#include "framework/app/CSwitchboard.h"
#include "framework/app/ShellForApp.h"
#include "framework/core/CChore.h"
#include "framework/core/CError.h"
#include "framework/core/CList.h"
#include "framework/core/UrgentChores.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

namespace apptest {

class TestApp : public CApplication {
public:
    void CreateDocument() override { ++created; }
    void OpenDocument(SFReply* reply) override {
        // fName is a Pascal string: byte 0 holds the length and the text starts at byte 1.
        opened.emplace_back(reinterpret_cast<const char*>(reply->fName + 1), reply->fName[0]);
        // The name is recorded before the failure is raised, so a document that fails to open
        // still appears in opened.
        if (failOn == opened.back()) Failure(-43, 0);
    }
    void DoCommand(int32_t theCommand) override {
        commands.push_back(theCommand);
        CApplication::DoCommand(theCommand);
    }
    int created = 0;
    std::vector<int32_t> commands;
    std::vector<std::string> opened;
    std::string failOn;
};

class RecordingGopher : public CBureaucrat {
public:
    void UpdateMenus() override {
        for (int32_t c : enable) gBartender->EnableCmd(c);
        CBureaucrat::UpdateMenus();
    }
    void DoCommand(int32_t theCommand) override {
        // Recorded before the failure test, so a failing command is listed here although it goes
        // no further up the chain.
        commands.push_back(theCommand);
        if (theCommand == failingCommand) Failure(failWith, 0);
        CBureaucrat::DoCommand(theCommand);
    }
    // Keys end here; unlike commands, they are not handed to the inherited method.
    void DoKeyDown(unsigned char c, Byte, EventRecord*) override { keys.push_back(c); }
    std::vector<int32_t> enable;
    std::vector<int32_t> commands;
    std::vector<int> keys;
    int32_t failingCommand = -1;
    int16_t failWith = 0;
};

class WindowDirector : public CDirector {
public:
    void IWindowDirector(CDirectorOwner* owner, Rect bounds) {
        IDirector(owner);
        window = new CWindow;
        window->INewWindow(&bounds, true, documentProc, false, true, gDesktop, this);
    }
    // With refuse set, the inherited Close never runs, so the director and its window stay as they
    // were.
    Boolean Close(Boolean quitting) override { return refuse ? false : CDirector::Close(quitting); }
    Boolean refuse = false;
};

class AppTest : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new TestApp;
        app_->IApplication(4, 200000, 60000, 20000);
        gopher_ = new RecordingGopher;
        gopher_->IBureaucrat(app_);
        gGopher = gopher_;
    }
    void TearDown() override {
        // Chores still waiting run first, while the gopher and the application they may refer to
        // exist.
        PerformUrgentChores();
        gGopher = nullptr;
        gopher_->Dispose();
        // The application is never freed in the program; here each test makes its own.
        CSwitchboard* board = app_->switchboard;
        // The qualified call skips any override of Dispose in the classes below CDirectorOwner.
        // The switchboard pointer was read beforehand because app_ must not be used after this.
        app_->CDirectorOwner::Dispose();
        // Disposing of the switchboard also takes back its behind-update procedure and Apple event
        // handler, which would otherwise outlast the test.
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
    WindowDirector* Open(Rect bounds) {
        WindowDirector* d = new WindowDirector;
        d->IWindowDirector(app_, bounds);
        return d;
    }
    // Serves events until the script has played and the queue is empty.
    void ServeEvents(int turns = 20) {
        // The count of turns is fixed and the queue is not looked at, so a script that needs more
        // than 20 turns must pass a larger number.
        for (int i = 0; i < turns; ++i) app_->Process1Event();
    }
    TestApp* app_ = nullptr;
    RecordingGopher* gopher_ = nullptr;
};

}  // namespace apptest
