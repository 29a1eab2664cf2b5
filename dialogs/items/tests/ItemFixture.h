// dialogs/items/tests/ItemFixture.h
#pragma once
// A placed block whose messages are recorded instead of run, the program's resource file
// (pictures and error texts), and a window on the headless desktop whose root view
// encloses the item panes made by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/core/CTask.h"
#include "framework/menus/CBartender.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/AlertLog.h"

namespace itemtest {

// A block that records the messages sent to it; `abortOn` makes that message report an abort.
class RecordingBlock : public CBlock {
public:
    Boolean CallMod(int16_t message, Boolean, Boolean) override {
        messages.push_back(message);
        return message == abortOn;
    }
    void DoResumeSim() override { ++resumes; }
    std::vector<int16_t> messages;
    int16_t abortOn = -1;
    int resumes = 0;
};

// A root view that keeps the tasks its panes hand it.
class TaskRoot : public viewtest::WindowView {
public:
    void Notify(CTask* task) override { tasks.push_back(task); }
    std::vector<CTask*> tasks;
};

class ItemTest : public blocktest::BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        resRef_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(resRef_, 0);
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        // The bartender keeps the popup item's menu. It reads its bar and menus from the
        // application's file, here the block fixture's scratch file: an empty bar and the
        // program's menu 2000 go there.
        UseResFile(resRef_);
        Handle menu = Get1Resource('MENU', 2000);
        ASSERT_NE(menu, nullptr);
        DetachResource(menu);
        Handle emptyBar = NewHandleClear(2);
        UseResFile(LMGetCurApRefNum());
        AddResource(emptyBar, 'MBAR', 1, nullptr);
        AddResource(menu, 'MENU', 2000, nullptr);
        UseResFile(resRef_);
        bar_ = new CBartender;
        gBartender = bar_;
        bar_->IBartender(1);
        AddTypes();
        Read();
        block_ = new RecordingBlock;
        block_->IBlock(Type("Items"), ws_, Point{0, 0});
        block_->PutInBlockLists(false);

        Rect bounds{40, 20, 440, 620};
        window_ = NewWindow(nullptr, &bounds, testsupport::P("Items"), true, documentProc,
                            reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        MacSetPort(window_);
        EraseRect(&window_->portRect);
        root_ = new TaskRoot;
        root_->IWindowView(window_);
        CView::ForceNextPrepare();
        dialogs::ClearAlertLog();
        UseResFile(resRef_);   // the program's pictures, dialogs and texts first
    }
    void TearDown() override {
        for (CTask* t : root_->tasks) t->Dispose();
        root_->Dispose();
        gGopher = nullptr;   // it may have been a pane of the window
        CView::ForceNextPrepare();
        bar_->Dispose();
        gBartender = nullptr;
        testsupport::StopHeadlessDesktop();
        if (resRef_ > 0) CloseResFile(resRef_);
        BlockFixture::TearDown();
    }

    virtual void AddTypes() {
        blocktest::BlockTypeDescription type;
        type.name = "Items";
        // slider, meter, switch, popup: 24 + 24 + 2 + 2 bytes of dialog values
        type.items = {{6, 3, "Slide"}, {4, 4, "Gauge"}, {12, 5, "Toggle"}, {16, 6, "Choice"}};
        AddType(type);
    }

    // The item's bytes in the block's dialog data.
    Ptr Value(int32_t offset) {
        Ptr data = *block_->DataHandle(0);
        int32_t start = 0;
        std::memcpy(&start, data, 4);
        return data + start + offset;
    }
    double Real(int32_t offset) {
        double v;
        std::memcpy(&v, Value(offset), 8);
        return v;
    }
    int16_t Word(int32_t offset) {
        int16_t v;
        std::memcpy(&v, Value(offset), 2);
        return v;
    }
    static size_t AlertsShown() { return dialogs::AlertLog().size(); }
    static std::string LastAlert() { return testsupport::LastAlertText(); }

    RecordingBlock* block_ = nullptr;
    WindowPtr window_ = nullptr;
    TaskRoot* root_ = nullptr;
    int16_t resRef_ = -1;
    CBartender* bar_ = nullptr;
};

}  // namespace itemtest
