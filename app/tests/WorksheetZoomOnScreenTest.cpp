// app/tests/WorksheetZoomOnScreenTest.cpp
// On the real display (SDL2 under Xvfb): the wheel turned up with Ctrl held over a block of
// the tank model's worksheet enlarges the worksheet and leaves that block under the pointer,
// drawn, with the scroll bars off their ends; written to a screenshot.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "framework/core/CKorvanArray.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kZoomScreenWidth = 800, kZoomScreenHeight = 600;

CBlock* ZoomBlockNamed(CWorkSht* ws, const std::string& wanted) {
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i) {
        CObject* o = ws->objects->NthItem(i);
        if (o == nullptr || !member(o, CBlock)) continue;
        Str255 name;
        static_cast<CBlock*>(o)->GetName(name);
        if (std::string(reinterpret_cast<char*>(name + 1), name[0]) == wanted) return static_cast<CBlock*>(o);
    }
    return nullptr;
}

// The block's icon on the screen at the worksheet's scale in effect.
Rect IconOnScreen(CWorkShtPane* sheet, CBlock* block) {
    Rect icon{};
    block->GetModWhere(&icon, false, false);
    sheet->Prepare();
    const LongRect frame{icon.top, icon.left, icon.bottom, icon.right};
    Rect onScreen{};
    sheet->FrameToGlobalR(&frame, &onScreen);
    return onScreen;
}

TEST(WorksheetZoomOnScreen, CtrlWheelUpOverABlockKeepsItUnderThePointer) {
    testsupport::ProgramOnScreen screen("wzs");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kZoomScreenWidth, kZoomScreenHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CWorkShtDoc* doc = screen.OpenTank();
    ASSERT_NE(doc, nullptr);
    screen.Pump(20);
    auto* sheet = static_cast<CWorkShtPane*>(doc->pane);
    CBlock* tank = ZoomBlockNamed(doc->worksheet, "Tank");
    ASSERT_NE(tank, nullptr);
    ASSERT_EQ(doc->worksheet->GetScale(), 0);

    // The pointer rests on the tank block's icon, a little right of and below its middle.
    const Rect before = IconOnScreen(sheet, tank);
    const int h = (before.left + before.right) / 2 + 5, v = (before.top + before.bottom) / 2 + 3;
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, h, v);
    screen.Pump(10);
    SDL_SetModState(KMOD_LCTRL);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = frame.WindowID();
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&wheel);
    screen.Pump(20);
    SDL_SetModState(KMOD_NONE);
    screen.Pump(10);

    ASSERT_GT(doc->worksheet->GetScale(), 100) << "one zoom step larger";
    const Rect after = IconOnScreen(sheet, tank);
    EXPECT_GT(after.right - after.left, before.right - before.left) << "the icon is larger";
    EXPECT_TRUE(h > after.left && h < after.right && v > after.top && v < after.bottom)
        << "the block stays under the pointer: icon " << after.left << "," << after.top << " " << after.right << ","
        << after.bottom << ", pointer " << h << "," << v;
    // Off the scroll bars' ends: the worksheet was not thrown to its far corner.
    LongRect bounds{};
    sheet->GetBounds(&bounds);
    int16_t hSpan = 0, vSpan = 0;
    sheet->GetFrameSpan(&hSpan, &vSpan);
    EXPECT_GT(sheet->position.h, 0);
    EXPECT_LT(sheet->position.h, bounds.right - hSpan);

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    ASSERT_EQ(shown.size(), static_cast<size_t>(kZoomScreenWidth * kZoomScreenHeight));
    const std::string shot = testsupport::ScreenshotPath("worksheet-zoom.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    auto dark = [&](int x, int y) { return (shown[static_cast<size_t>(y * kZoomScreenWidth + x)] & 0xFF) < 0x60; };
    // The icon's frame is drawn where the block now lies: a dark line along its top edge,
    // a few pixels inside the rectangle that also holds the connectors.
    int edge = 0;
    for (int y = after.top; y < after.top + 10; ++y) {
        int row = 0;
        for (int x = after.left; x < after.right; ++x) row += dark(x, y);
        edge = std::max(edge, row);
    }
    EXPECT_GT(edge, (after.right - after.left) / 2) << "the icon's top edge is drawn";
    int ink = 0;
    for (int y = after.top; y < after.bottom; ++y)
        for (int x = after.left; x < after.right; ++x) ink += dark(x, y);
    EXPECT_GT(ink, 40) << "the block's frame and name are drawn";
}

}  // namespace
