// The tank's dialog on the real display (SDL2, under Xvfb when there is no display): a
// value pasted into a field with the keyboard shows in the field and, once OK is
// clicked with the mouse, is the block's value.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/ItemMessage.h"
#include "framework/core/CKorvanArray.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "testsupport/EventTurns.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

// Drives the program from both ends: input goes in as raw SDL events, and results are read back as
// pixels of the shown frame and as the eight bytes behind the block's value. Pushed events only
// wait in SDL's queue, so a pump has to follow them before anything is checked. The rectangles
// worked out from the panes serve both as click targets and as the areas whose pixels are counted.
constexpr int kFieldShotWidth = 800, kFieldShotHeight = 600;

// A key pressed with Ctrl held, as the keyboard sends it.
void PushCtrlKey(host::SdlDisplay& frame, SDL_Scancode code, SDL_Keycode sym) {
    // Ctrl itself is never pushed as a key; the modifier bits in keysym carry it. The same struct
    // is reused for the release, so key, window and modifier stay identical.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = frame.WindowID();
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void Click(host::SdlDisplay& frame, Point at) {
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, at.h, at.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, at.h, at.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, at.h, at.v);
}

TEST(DialogFieldOnScreen, APasteFromTheKeyboardIsKeptByOK) {
    testsupport::ProgramOnScreen screen("dfs");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kFieldShotWidth, kFieldShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    ASSERT_NE(screen.OpenTank(), nullptr);

    CBlock* block = nullptr;
    CWorkSht* ws = gActiveModelDoc->worksheet;
    // NthItem counts from 1. Empty slots and objects that are not blocks are skipped, and the
    // search stops at the first match. The name is a Pascal string: byte 0 is its length, the
    // characters start at byte 1.
    for (int32_t i = 1; i <= ws->objects->GetNumItems() && block == nullptr; ++i) {
        CObject* o = ws->objects->NthItem(i);
        if (o == nullptr || !member(o, CBlock)) continue;
        Str255 name;
        static_cast<CBlock*>(o)->GetName(name);
        if (std::string(reinterpret_cast<char*>(name + 1), name[0]) == "Tank") block = static_cast<CBlock*>(o);
    }
    ASSERT_NE(block, nullptr);
    const double zero = 0.0;
    // Written before the dialog opens, so the field starts out with a short value and its right
    // part is blank for the first pixel count.
    std::memcpy(DialogValueAt(block, 0, 8), &zero, 8);
    block->DoubleClick(Point{0, 0}, 0, 1, false);
    ASSERT_TRUE(member(block->openDoc, CKorvanDlgDoc));
    CBlockDialog* dialog = static_cast<CKorvanDlgDoc*>(block->openDoc)->itsDialog;
    // Each turn may wait for the caret's blink when nothing is left to do.
    auto pump = [&] {
        for (int turn = 0; turn < 6; ++turn) {
            app->Process1Event();
            SDL_Delay(1);
        }
    };
    pump();

    // Takes a pane's frame corners through window to global coordinates. LocalToGlobal works on
    // the current port and its origin, hence both are set first; as this disturbs what Prepare set
    // up, the next Prepare is forced to run in full.
    auto onScreen = [&](CPane* p) {
        LongPt topLeft{p->frame.top, p->frame.left}, botRight{p->frame.bottom, p->frame.right};
        Point a{}, b{};
        p->Prepare();
        p->FrameToWind(&topLeft, &a);
        p->FrameToWind(&botRight, &b);
        MacSetPort(dialog->GetMacPort());
        SetOrigin(0, 0);
        LocalToGlobal(&a);
        LocalToGlobal(&b);
        CView::ForceNextPrepare();
        return Rect{a.v, a.h, b.v, b.h};
    };
    std::vector<uint32_t> shown;
    // Presents first so the pixels read are current, then clips the rectangle to the window to
    // keep the index inside the buffer: row 2, column 5 is 2 * 800 + 5 = 1605. Only the lowest
    // byte of a pixel is tested.
    auto darkIn = [&](const Rect& r) {
        events::PresentScreen(true);
        EXPECT_TRUE(frame.ReadShown(shown));
        int dark = 0;
        for (int v = std::max<int>(r.top, 0); v < std::min<int>(r.bottom, kFieldShotHeight); ++v)
            for (int h = std::max<int>(r.left, 0); h < std::min<int>(r.right, kFieldShotWidth); ++h)
                if ((shown[static_cast<size_t>(v * kFieldShotWidth + h)] & 0xFF) < 0x40) ++dark;
        return dark;
    };
    auto* field = static_cast<CDialogTextKorvan*>(dialog->FindViewByID(3));
    ASSERT_TRUE(member(field, CDialogTextKorvan));
    const Rect f = onScreen(field);
    // The right part of the field, where only a long value reaches.
    const Rect rightPart{static_cast<int16_t>(f.top + 1), static_cast<int16_t>(f.left + 40),
                         static_cast<int16_t>(f.bottom - 1), static_cast<int16_t>(f.right - 2)};
    // An empty rectangle would count no dark pixels and let the next check pass without looking at
    // anything.
    ASSERT_GT(rightPart.right, rightPart.left);
    EXPECT_EQ(darkIn(rightPart), 0) << "the field shows 0";

    // A click into the field, Ctrl+A and Ctrl+V from the keyboard.
    frame.SetClipboardText("12345678");
    Click(frame, Point{static_cast<int16_t>((f.top + f.bottom) / 2), static_cast<int16_t>(f.left + 6)});
    pump();
    // Selecting everything first makes the paste replace the 0 instead of joining it.
    PushCtrlKey(frame, SDL_SCANCODE_A, SDLK_a);
    pump();
    PushCtrlKey(frame, SDL_SCANCODE_V, SDLK_v);
    pump();
    const std::string shot = screen.Folder().Path() + "/dialog-field-paste.png";
    // Written ahead of the pixel check, so the picture exists even when that check fails.
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_GT(darkIn(rightPart), 5) << "the pasted digits reach across the field";
    double stored = 0;
    // Read at the field's own offset, while the starting zero and the last check use offset 0; the
    // test relies on item 3 being the value stored there.
    std::memcpy(&stored, DialogValueAt(block, field->dataOffset, 8), 8);
    EXPECT_DOUBLE_EQ(stored, 12345678.0) << "the paste is in the block's data at once";

    // OK with the mouse.
    auto* ok = static_cast<CPane*>(dialog->FindViewByID(1));
    ASSERT_NE(ok, nullptr);
    const Rect o = onScreen(ok);
    Click(frame, Point{static_cast<int16_t>((o.top + o.bottom) / 2), static_cast<int16_t>((o.left + o.right) / 2)});
    pump();
    EXPECT_EQ(block->openDoc, nullptr) << "OK closed the dialog";
    // With the dialog closed, only the block is still used; the dialog and its panes are not
    // touched again.
    std::memcpy(&stored, DialogValueAt(block, 0, 8), 8);
    EXPECT_DOUBLE_EQ(stored, 12345678.0);
}

}  // namespace
#endif
