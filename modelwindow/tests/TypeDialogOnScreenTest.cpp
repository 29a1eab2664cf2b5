// The block type dialog on the real display (SDL2, under Xvfb when there is no display):
// the present type in its field and as the popup's choice, the check box on for a type
// without "*", written to a screenshot; clicks on the check box and on OK store the type
// with its "*".
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/windows/CWindow.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocktypes/BlockTypeNames.h"
#include "modelwindow/CTypeDialog.h"
#include "testsupport/SdlInput.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

// Drives the dialog through the real event and drawing path. OneWindow plays the structure window,
// and a list of steps runs while OpenTypeDialog holds control. The steps find the dialog through
// gGopher, read the displayed pixels back, and then push mouse clicks in screen coordinates.
// Results are kept in variables declared outside the steps, so they can be checked after the
// dialog has closed. The screen, menus, program resources and type names must all be set up before
// the dialog opens.
constexpr int kWidth = 640, kHeight = 480;

// Reports itself as not hierarchical. Both getters give the same string, while the tab setter
// drops its argument, so the type checked at the end can only have come through SetTypeString.
class OneWindow : public BlockTypeHost {
public:
    Boolean IsHierarchical() override { return false; }
    void GetTypeString(Str255 t) override { Put(t); }
    void SetTypeString(ConstStr255Param t) override { type.assign(reinterpret_cast<const char*>(t + 1), t[0]); }
    void GetTabTypeString(Str255 t) override { Put(t); }
    void SetTabTypeString(ConstStr255Param) override {}
    void MarkSourceChanged() override {}
    void MarkHierarchicalChanged() override {}
    void MarkTypeChanged() override {}
    void SetDirty() override {}
    // Writes a Pascal string, with the length in byte 0 and the characters after it: "Plot"
    // becomes 4, P, l, o, t. The length must fit one byte, so the type may have at most 255
    // characters.
    void Put(Str255 t) {
        t[0] = static_cast<unsigned char>(type.size());
        std::memcpy(t + 1, type.data(), type.size());
    }
    std::string type = "Plot";
};

TEST(TypeDialogOnScreen, ShowsTheTypeAndStoresItUngroupedAfterTwoClicks) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(testsupport::StartSdlScreen(frame, kWidth, kHeight)) << frame.Error();
    InitMenus();
    const int16_t program = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
    ASSERT_GT(program, 0);
    ClearBlockTypeNames();
    // The octal escape in front of each name is its length byte and must match the character
    // count: 4 for Plot, 7 for Generic.
    for (const char* name : {"\004Plot", "\007Generic"})
        AddBlockTypeString(reinterpret_cast<ConstStr255Param>(name));

    auto* app = new dialogtest::ScriptedApp;
    app->IApplication(4, 200000, 60000, 20000);
    CApplication::cMaxSleepTime = 1;

    OneWindow window;
    std::vector<uint32_t> shown;
    std::string shot;
    CWindow* w = nullptr;
    // Turns a place in the window's content into a screen point, vertical first. It needs w, so it
    // works only after the step that finds the dialog.
    auto global = [&](int16_t v, int16_t h) {
        const Rect content = (**reinterpret_cast<WindowPeek>(w->GetMacPort())->contRgn).rgnBBox;
        return Point{static_cast<int16_t>(content.top + v), static_cast<int16_t>(content.left + h)};
    };
    auto at = [&](Point p) { return shown[static_cast<size_t>(p.v * kWidth + p.h)] & 0xFFFFFF; };
    // Dark pixels: black ink, or the highlight behind selected text.
    auto inkIn = [&](const Rect& r) {
        int n = 0;
        for (int16_t v = r.top; v < r.bottom; ++v)
            for (int16_t h = r.left; h < r.right; ++h) {
                const uint32_t p = at(global(v, h));
                // A pixel counts only when red, green and blue are all below 0x80, so 0x7F7F7F
                // counts but pure blue, 0x0000FF, does not.
                n += ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
            }
        return n;
    };
    // Clicks at half the item's height, dh pixels in from its left edge. For the check box with dh
    // 6 that is v 89, h 22 within the content.
    auto click = [&](const Rect& r, int16_t dh) {
        const Point c = global(static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>(r.left + dh));
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, c.h, c.v);
        testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, c.h, c.v);
        testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, c.h, c.v);
    };
    // Item places of dialog 522 (its 'DITL'): the popup's place, the field, the check box.
    const Rect popupPlace{44, 16, 66, 330}, field{16, 100, 32, 330}, checkBox{80, 16, 98, 330}, ok{116, 270, 136, 340};
    int fieldInk = 0, popupInk = 0, boxInk = 0;
    app->script = {
        [] {},
        [&] {
            for (CBureaucrat* b = gGopher; b != nullptr; b = b->GetSupervisor())
                if (member(b, CTypeDialog)) {
                    app->running = static_cast<CTypeDialog*>(b);
                    w = app->running->window;
                }
        },
        [] {},
        [&] {   // drawn: look at it, then turn the check box off
            ASSERT_NE(w, nullptr);
            // The drawing has to be presented before it is read back, because the counts are made
            // from what the display shows.
            events::PresentScreen(true);
            ASSERT_TRUE(frame.ReadShown(shown));
            shot = testsupport::ScreenshotPath("type-dialog.png");
            WriteScreenPNG(shot.c_str());
            std::printf("screenshot: %s\n", shot.c_str());
            fieldInk = inkIn(Rect{field.top, field.left, field.bottom, static_cast<int16_t>(field.left + 40)});
            popupInk = inkIn(Rect{popupPlace.top, static_cast<int16_t>(popupPlace.left + 90), popupPlace.bottom,
                                  static_cast<int16_t>(popupPlace.left + 160)});
            // A 10 by 10 pixel patch inside the check box item, rows 84 to 93 and columns 18 to
            // 27, so at most 100 pixels can count.
            boxInk = inkIn(Rect{static_cast<int16_t>(checkBox.top + 4), static_cast<int16_t>(checkBox.left + 2),
                                static_cast<int16_t>(checkBox.bottom - 4), static_cast<int16_t>(checkBox.left + 12)});
            click(checkBox, 6);
        },
        [] {},
        [&] { click(ok, 35); },
    };
    OpenTypeDialog(&window);
    app->running = nullptr;

    EXPECT_FALSE(shot.empty());
    EXPECT_GT(fieldInk, 100) << "the type in its field, selected";
    EXPECT_GT(popupInk, 20) << "the popup shows its choice";
    EXPECT_GT(boxInk, 24) << "the check box is on: frame and cross";
    EXPECT_EQ(window.type, "*Plot") << "the box turned off, then OK";

    ClearBlockTypeNames();
    // The display is detached before it is closed, since frame is local to this test and ends with
    // it.
    host::SetDisplay(nullptr);
    frame.Close();
    CloseResFile(program);
}

}  // namespace
#endif
