// Drawing on the tank model's worksheet on the real display (SDL2, under Xvfb when there is
// no display), every step by the mouse and keys as a person gives it: the tools chosen in
// the Tools window, a diagonal line dragged, shape tools clicked without a drag, a polygon
// of five points clicked and closed by a double click, a red rectangle over the polygon;
// then the polygon cut, the cut undone and redone and undone again from the keyboard, a
// text typed until it wraps, the model saved and opened again. The screen shows each object where it was drawn, nothing stray,
// the text in the lines of its box, and the rectangle on top throughout.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/DrawShapes.h"
#include "draw/DrawTools.h"
#include "draw/tools/CColorDir.h"
#include "draw/tools/CToolsDir.h"
#include "draw/tools/CToolsGrid.h"
#include "framework/core/CKorvanArray.h"
#include "framework/text/CTextEdBox.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/PaneOnScreen.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/textedit/TextEdit.h"

namespace {

constexpr int kDrawShotWidth = 1000, kDrawShotHeight = 800;

void PushCtrl(host::SdlDisplay& frame, SDL_Scancode code, SDL_Keycode sym) {
    testsupport::PushKey(frame, code, sym, nullptr, KMOD_LCTRL);
}

// The middle of a cell of a grid pane, on the screen.
Point CellOnScreen(CPane* grid, const Rect& box) {
    const Rect g = testsupport::PaneOnScreen(grid);
    return Point{static_cast<int16_t>(g.top + (box.top + box.bottom) / 2 - grid->frame.top),
                 static_cast<int16_t>(g.left + (box.left + box.right) / 2 - grid->frame.left)};
}

TEST(DrawingOnScreen, ALinePolygonAndRectangleDrawnByTheMouseKeepTheirPlacesAndOrder) {
    testsupport::ProgramOnScreen screen("drwos");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kDrawShotWidth, kDrawShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    const int32_t sleep = CApplication::cMaxSleepTime;
    CApplication::cMaxSleepTime = 1;
    CWorkShtDoc* model = screen.OpenTank();
    ASSERT_NE(model, nullptr);
    const std::string path = screen.Folder().Path() + "/Tank.mok";
    model->window->Move(10, 60);
    model->window->ChangeSize(900, 700);
    // Turns until no input waits, then a few more for the idle work it leaves.
    auto settle = [&] {
        for (int turn = 0; turn < 400 && SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
             ++turn) {
            app->Process1Event();
            SDL_Delay(1);
        }
        screen.Pump(10);
    };
    settle();
    ASSERT_NE(gToolsDir, nullptr);
    auto chooseTool = [&](int16_t tool) {
        Rect box;
        gToolsDir->toolsGrid->FindItemBox(tool, &box);
        const Point at = CellOnScreen(gToolsDir->toolsGrid, box);
        testsupport::PushClick(frame, at.h, at.v);
        settle();
        ASSERT_EQ(gDrawTool, tool);
    };
    // A worksheet point (v, h) on the screen.
    auto global = [&](Point p) {
        model->pane->Prepare();
        LocalToGlobal(&p);
        CView::ForceNextPrepare();
        return p;
    };
    std::vector<uint32_t> shown;
    auto look = [&] {
        events::PresentScreen(true);
        EXPECT_TRUE(frame.ReadShown(shown));
    };
    auto at = [&](Point worksheet) {
        const Point g = global(worksheet);
        return shown[static_cast<size_t>(g.v * kDrawShotWidth + g.h)] & 0xFFFFFF;
    };
    auto dark = [&](Point worksheet) {
        const uint32_t p = at(worksheet);
        return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
    };
    auto red = [&](Point worksheet) {
        const uint32_t p = at(worksheet);
        return ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
    };
    CDrawList* list = model->worksheet->drawList;
    ASSERT_NE(list, nullptr);

    // A diagonal line, dragged in eight steps from (400, 60) to (480, 160).
    chooseTool(kToolLine);
    {
        const Point a = global(Point{400, 60}), b = global(Point{480, 160});
        testsupport::PushDrag(frame, a.h, a.v, b.h, b.v, 8);
        settle();
    }
    ASSERT_EQ(list->GetNumItems(), 1);
    look();
    EXPECT_TRUE(dark(Point{440, 110})) << "the line's middle";
    EXPECT_FALSE(dark(Point{400, 160})) << "a line goes where the mouse goes, not across";
    EXPECT_FALSE(dark(Point{480, 60}));

    // A click of a shape tool let go where it was pressed makes nothing.
    for (int16_t tool : {kToolRect, kToolOval, kToolLine}) {
        chooseTool(tool);
        const Point g = global(Point{200, 300});
        testsupport::PushClick(frame, g.h, g.v);
        settle();
        EXPECT_EQ(list->GetNumItems(), 1) << "tool " << tool << " made an object of a click";
    }

    // A polygon: four clicks and a double click on the fifth point.
    chooseTool(kToolPoly);
    const Point corners[] = {{400, 250}, {395, 330}, {450, 360}, {510, 320}, {500, 240}};
    for (int k = 0; k < 4; ++k) {
        const Point g = global(corners[k]);
        testsupport::PushClick(frame, g.h, g.v);
        settle();
    }
    {
        const Point g = global(corners[4]);
        testsupport::PushClick(frame, g.h, g.v);
        testsupport::PushClick(frame, g.h, g.v);
        settle();
    }
    ASSERT_EQ(list->GetNumItems(), 2);
    CDrawObj* polygon = list->ObjectAt(2);
    ASSERT_TRUE(member(polygon, CDrawPoly));
    EXPECT_EQ(list->polyPoints, nullptr) << "the double click closed it";
    look();
    EXPECT_TRUE(dark(Point{450, 300})) << "the polygon is drawn, filled, at once";
    // Nothing stray: no dark pixel in the drawing area outside the two objects.
    int stray = 0;
    for (int16_t v = 380; v < 540; ++v)
        for (int16_t h = 30; h < 560; ++h) {
            bool inside = false;
            for (int32_t i = 1; i <= list->GetNumItems() && !inside; ++i) {
                Rect b = list->ObjectAt(i)->bounds;
                InsetRect(&b, -4, -4);
                inside = PtInRect(Point{v, h}, &b);
            }
            if (!inside && dark(Point{v, h})) ++stray;
        }
    EXPECT_EQ(stray, 0) << "dark pixels outside the drawn objects";

    // A red rectangle over the polygon's right part: the colour picked in the palette.
    {
        Rect box;
        gToolsDir->toolsGrid->FindItemBox(kToolColorCell, &box);
        const Point cell = CellOnScreen(gToolsDir->toolsGrid, box);
        testsupport::PushClick(frame, cell.h, cell.v);
        settle();
        ASSERT_NE(gToolsDir->colorDir, nullptr);
        int16_t reddest = 1;
        long best = 1L << 30;
        for (int16_t item = 1; item <= kColorItems; ++item) {
            const RGBColor& c = gRGBColors[item];
            const long d = std::labs(0xFFFFL - c.red) + c.green + c.blue;
            if (d < best) {
                best = d;
                reddest = item;
            }
        }
        gToolsDir->colorDir->grid->FindItemBox(reddest, &box);
        const Point item = CellOnScreen(gToolsDir->colorDir->grid, box);
        testsupport::PushClick(frame, item.h, item.v);
        settle();
    }
    chooseTool(kToolRect);
    {
        const Point a = global(Point{360, 320}), b = global(Point{440, 420});
        testsupport::PushDrag(frame, a.h, a.v, b.h, b.v, 8);
        settle();
    }
    ASSERT_EQ(list->GetNumItems(), 3);
    const Point overlap{425, 335};   // inside both the polygon and the rectangle
    look();
    ASSERT_TRUE(red(overlap)) << "the rectangle, drawn last, is on top";
    ASSERT_TRUE(dark(Point{470, 280})) << "the polygon beside it";
    const std::string shot = testsupport::ScreenshotPath("drawing-on-screen.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());

    // The polygon selected by a click, cut, and the cut undone, redone and undone again.
    {
        const Point g = global(Point{470, 280});
        testsupport::PushClick(frame, g.h, g.v);
        settle();
    }
    ASSERT_TRUE(polygon->selected);
    PushCtrl(frame, SDL_SCANCODE_X, SDLK_x);
    settle();
    ASSERT_EQ(list->GetNumItems(), 2) << "cut";
    for (int k = 0; k < 3; ++k) {
        PushCtrl(frame, SDL_SCANCODE_Z, SDLK_z);
        settle();
    }
    ASSERT_EQ(list->GetNumItems(), 3) << "undone, redone, undone";
    EXPECT_EQ(list->ObjectAt(2), polygon) << "back at its place in the order";
    {
        const Point g = global(Point{540, 620});   // a click on empty worksheet: no handles
        testsupport::PushClick(frame, g.h, g.v);
        settle();
    }
    look();
    EXPECT_TRUE(red(overlap)) << "the rectangle stays on top";
    EXPECT_TRUE(dark(Point{450, 300})) << "the polygon is back";

    // A text typed with the text tool until it wraps, committed by a click beside it: it
    // keeps the lines it had in its box, and nothing is drawn below where the box ended.
    chooseTool(kToolText);
    const Point textAt{560, 250};
    {
        const Point g = global(textAt);
        testsupport::PushClick(frame, g.h, g.v);
        settle();
    }
    ASSERT_NE(model->worksheet->textEditor, nullptr) << "a text box opens";
    testsupport::PushText(frame, "The quick brown fox jumps over the lazy dog again and again");
    settle();
    TEHandle typing = model->worksheet->textEditor->macTE;
    ASSERT_GT((**typing).nLines, 2) << "the box wraps the words";
    const int32_t typedHeight = TEGetHeight((**typing).nLines, 0, typing);
    {
        const Point g = global(Point{540, 620});
        testsupport::PushClick(frame, g.h, g.v);
        settle();
    }
    ASSERT_EQ(model->worksheet->textEditor, nullptr) << "committed";
    CTextBlock* typed = nullptr;
    for (int32_t i = 1; i <= model->worksheet->objects->GetNumItems(); ++i)
        if (CObject* o = model->worksheet->objects->NthItem(i); member(o, CTextBlock)) typed = static_cast<CTextBlock*>(o);
    ASSERT_NE(typed, nullptr);
    look();
    const Rect shownText = typed->modWhere;
    EXPECT_EQ(shownText.bottom - shownText.top, typedHeight) << "as many lines as in its box";
    int ink = 0, below = 0;
    for (int16_t h = shownText.left; h < shownText.right; ++h) {
        for (int16_t v = shownText.top; v < shownText.top + typedHeight; ++v) ink += dark(Point{v, h});
        for (int16_t v = static_cast<int16_t>(shownText.top + typedHeight); v < shownText.top + typedHeight + 14; ++v)
            below += dark(Point{v, h});
    }
    EXPECT_GT(ink, 100) << "the text is shown";
    EXPECT_EQ(below, 0) << "no line wrapped past the box's last";
    const std::string textShot = testsupport::ScreenshotPath("drawing-text-on-screen.png");
    WriteScreenPNG(textShot.c_str());
    std::printf("screenshot: %s\n", textShot.c_str());

    // Saved and opened again: the same order on the screen.
    PushCtrl(frame, SDL_SCANCODE_S, SDLK_s);
    settle();
    EXPECT_FALSE(model->dirty) << "saved";
    model->Close(false);
    settle();
    ASSERT_TRUE(app->OpenModelPath(path));
    model = gActiveModelDoc;
    ASSERT_NE(model, nullptr);
    model->window->Move(10, 60);
    model->window->ChangeSize(900, 700);
    settle();
    list = model->worksheet->drawList;
    ASSERT_EQ(list->GetNumItems(), 3);
    EXPECT_TRUE(member(list->ObjectAt(2), CDrawPoly));
    look();
    EXPECT_TRUE(red(overlap)) << "reopened with the rectangle on top";
    EXPECT_TRUE(dark(Point{440, 110})) << "and the line where it was drawn";
    CApplication::cMaxSleepTime = sleep;
}

}  // namespace
#endif
