// A clone of the Tank's initial level on the real display (SDL2, under Xvfb when there is
// no display): the field is dragged with the clone tool from the block's dialog onto the
// model's worksheet by the mouse, and the worksheet shows it there, framed, with the
// block's value in it.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/CKorvanDlgPane.h"
#include "examples/SampleProgram.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/EventTurns.h"
#include "testsupport/PixelCounts.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int kCloneShotWidth = 800, kCloneShotHeight = 600;
constexpr int16_t kCloneLevelField = 3;

using testsupport::PaneOnScreen;

TEST(CloneOnScreen, TheTankWorksheetShowsAClonedField) {
    testsupport::ProgramOnScreen screen("clos");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kCloneShotWidth, kCloneShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    ASSERT_NE(screen.OpenTank(), nullptr);
    CWorkShtDoc* model = gActiveModelDoc;
    model->window->Move(10, 60);
    model->window->ChangeSize(420, 420);

    CBlock* block = nullptr;
    CWorkSht* ws = model->worksheet;
    for (int32_t i = 1; i <= ws->objects->GetNumItems() && block == nullptr; ++i) {
        CObject* o = ws->objects->NthItem(i);
        if (o == nullptr || !member(o, CBlock)) continue;
        Str255 name;
        static_cast<CBlock*>(o)->GetName(name);
        if (std::string(reinterpret_cast<char*>(name + 1), name[0]) == "Tank") block = static_cast<CBlock*>(o);
    }
    ASSERT_NE(block, nullptr);
    block->DoubleClick(Point{0, 0}, 0, 1, false);
    ASSERT_TRUE(member(block->openDoc, CKorvanDlgDoc));
    CBlockDialog* dialog = static_cast<CKorvanDlgDoc*>(block->openDoc)->itsDialog;
    dialog->Move(450, 60);
    auto pump = [&](int turns) {
        for (int turn = 0; turn < turns; ++turn) {
            app->Process1Event();
            SDL_Delay(1);
        }
    };
    // The clone tool, as the field's context menu chooses it; idle time puts the dialog's
    // canvas in editing mode.
    gDrawTool = kCloneTool;
    pump(8);

    // The drag, as a person makes it: press on the field, move over the worksheet, release.
    auto* field = static_cast<CPane*>(dialog->FindViewByID(kCloneLevelField));
    ASSERT_NE(field, nullptr);
    const Rect f = PaneOnScreen(field);
    const int fromH = (f.left + f.right) / 2, fromV = (f.top + f.bottom) / 2;
    const int toH = 150, toV = 390;   // an empty part of the worksheet
    testsupport::PushDrag(frame, fromH, fromV, toH, toV, 8);
    pump(12);
    gDrawTool = 1;
    pump(4);

    ASSERT_EQ(GetClientCount(ws->cloneList), 1);
    CloneClientRec rec;
    ASSERT_TRUE(GetClientRecord(ws->cloneList, 0, &rec));
    ASSERT_TRUE(member(rec.pane, CDialogTextKorvan));
    auto* clone = static_cast<CDialogTextKorvan*>(rec.pane);
    EXPECT_EQ(clone->itsBlock, block);
    model->window->Select();
    pump(8);

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    ASSERT_EQ(shown.size(), static_cast<size_t>(kCloneShotWidth * kCloneShotHeight));
    const std::string shot = testsupport::ScreenshotPath("tank-worksheet-clone.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    auto at = [&](int h, int v) { return shown[static_cast<size_t>(v * kCloneShotWidth + h)] & 0xFFFFFF; };
    const Rect c = PaneOnScreen(clone);
    // The clone lies on the worksheet where it was dropped, inside the model window.
    const Rect w = PaneOnScreen(model->pane);
    EXPECT_GE(c.left, w.left);
    EXPECT_LE(c.right, w.right);
    EXPECT_LE(std::abs(c.left - (toH - (fromH - f.left))), 2);
    EXPECT_LE(std::abs(c.top - (toV - (fromV - f.top))), 2);
    // Inside it the value's digits, dark on white, and a frame around it.
    const testsupport::FieldInk ink = testsupport::FieldInkOf(shown, kCloneShotWidth, c);
    EXPECT_GT(ink.dark, 5) << "the value's digits";
    EXPECT_GT(ink.white, ink.dark) << "on the field's white";
    int framed = 0;
    for (int v = c.top; v < c.bottom; ++v)
        for (int h = c.left - 1; h <= c.left + 1; ++h) framed += (at(h, v) & 0xFF) < 0x80;
    EXPECT_GT(framed, (c.bottom - c.top) / 3) << "the field's frame";
}

}  // namespace
#endif
