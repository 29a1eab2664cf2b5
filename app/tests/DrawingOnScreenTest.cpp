// app/tests/DrawingOnScreenTest.cpp
// On the real display (SDL2 under Xvfb): the drawing tools used on the tank model's
// worksheet with mouse input as a person gives it (a rectangle, an oval and a line
// dragged, a triangle clicked), a text, a level and a picture beside them, next to the
// blocks; written to a screenshot and checked at pixels each kind must have drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/DrawTools.h"
#include "examples/SampleProgram.h"
#include "framework/core/CChore.h"
#include "framework/core/CKorvanArray.h"
#include "model/worksheet/CWorkShtObj.h"
#include "framework/windows/CWindow.h"
#include "host/display/DisplayBackend.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/EventTurns.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/WindowedProgram.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kDrawingFirstTurn = 30;
constexpr int kDrawingTurnsPerStep = 25;

struct DrawingSeen {
    int made = 0;              // draw objects on the worksheet when the picture was taken
    std::string shot;
    bool shotOk = false;
    int rectFrame = 0;         // black pixels along the rectangle's top edge
    int rectInside = 0;        // filled pixels inside it (pattern 1 is solid)
    int ovalCentre = 0;        // the oval, filled grey: dark pixels at its middle
    int linePixels = 0;        // black pixels along the line
    int triangleEdge = 0;      // black pixels along the triangle's top edge
    int textInk = 0;           // text pixels inside the text object
    int levelFill = 0;         // black pixels in the level's lower half
    int levelEmpty = 0;        // white pixels in its upper half
    int blockInk = 0;          // the blocks are still drawn
} gDrawingSeen;

using testsupport::Dark;
using testsupport::ScreenPixel;

class DrawChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        ++turns_;
        doc_ = gActiveModelDoc;
        frame_ = dynamic_cast<host::SdlDisplay*>(&host::Display());
        if (doc_ == nullptr || doc_->pane == nullptr || frame_ == nullptr) return;
        if (turns_ < kDrawingFirstTurn || (turns_ - kDrawingFirstTurn) % kDrawingTurnsPerStep != 0) return;
        switch ((turns_ - kDrawingFirstTurn) / kDrawingTurnsPerStep) {
        case 0: ChooseTool(kToolRect); gPatternID = 1; Drag(Point{30, 330}, Point{80, 420}); break;
        case 1: ChooseTool(kToolOval); gPatternID = 3; Drag(Point{100, 330}, Point{150, 420}); break;
        case 2: ChooseTool(kToolLine); gPatternID = 0; Drag(Point{170, 330}, Point{200, 430}); break;
        case 3: ChooseTool(kToolPoly); Click(Point{220, 330}); break;
        case 4: Click(Point{220, 420}); break;
        case 5: Click(Point{280, 375}); break;
        // The point a finishing double click would add; choosing another tool then ends
        // the polygon, replacing that last point by the first.
        case 6: Click(Point{280, 375}); break;
        case 7: ChooseTool(kToolDrawArrow); AddTextLevelAndPicture(); break;
        case 8: Shoot(); break;
        default: Quit(); break;
        }
    }

private:
    Point Global(Point local) { return testsupport::WorksheetToScreen(doc_, local); }
    void ChooseTool(int16_t tool) {
        gDrawTool = tool;
        doc_->pane->DoCommand(-(102 * 65536 + tool));
    }
    void Drag(Point from, Point to) {
        const Point a = Global(from), b = Global(to);
        testsupport::PushDrag(*frame_, a.h, a.v, b.h, b.v, 6);
    }
    void Click(Point at) {
        const Point a = Global(at);
        testsupport::PushClick(*frame_, a.h, a.v);
    }
    // Kinds that no tool makes on a worksheet: a text, a level and a picture, as a model
    // file or block code leaves them.
    void AddTextLevelAndPicture() {
        CDrawList* list = doc_->worksheet->drawList;
        CDrawObj* text = list->MakeObject(kDrawText);
        text->bounds = Rect{30, 450, 50, 560};
        text->data1 = NewHandle(6);
        std::memcpy(*text->data1, "Drains", 6);
        list->Append(text);
        CDrawObj* level = list->MakeObject(kDrawLevel);
        level->bounds = Rect{70, 460, 150, 500};
        level->extra = 40;
        level->patternNum = 1;
        list->Append(level);
        doc_->pane->Prepare();
        const Rect frame = {0, 0, 30, 30};
        PicHandle pict = OpenPicture(&frame);
        PaintOval(&frame);
        ClosePicture();
        CDrawObj* picture = list->MakeObject(kDrawPict);
        picture->bounds = Rect{170, 460, 200, 490};
        picture->data1 = reinterpret_cast<Handle>(pict);
        list->Append(picture);
        doc_->worksheet->UnselectAll();
        doc_->pane->Refresh();
    }
    void Shoot() {
        gDrawingSeen.made = static_cast<int>(doc_->worksheet->drawList->GetNumItems());
        events::PresentScreen(true);
        gDrawingSeen.shot = testsupport::ScreenshotPath("worksheet-drawing.png");
        gDrawingSeen.shotOk = WriteScreenPNG(gDrawingSeen.shot.c_str()) == noErr;
        CDrawList* list = doc_->worksheet->drawList;
        if (list->GetNumItems() < 4) return;
        const Rect rect = list->ObjectAt(1)->bounds, oval = list->ObjectAt(2)->bounds;
        const Rect line = list->ObjectAt(3)->refRect, tri = list->ObjectAt(4)->bounds;
        for (int16_t h = rect.left + 5; h < rect.right - 5; ++h) gDrawingSeen.rectFrame += Dark(ScreenPixel(Global(Point{rect.top, h})));
        const int16_t middle = static_cast<int16_t>((rect.top + rect.bottom) / 2);
        for (int16_t h = rect.left + 5; h < rect.right - 5; h += 5) gDrawingSeen.rectInside += Dark(ScreenPixel(Global(Point{middle, h})));
        const int16_t ovalMiddle = static_cast<int16_t>((oval.top + oval.bottom) / 2);
        for (int16_t h = oval.left + 20; h < oval.right - 20; ++h)
            gDrawingSeen.ovalCentre += Dark(ScreenPixel(Global(Point{ovalMiddle, h})));
        for (int k = 2; k < 98; ++k) {
            const int16_t v = static_cast<int16_t>(line.top + (line.bottom - line.top) * k / 100);
            const int16_t h = static_cast<int16_t>(line.left + (line.right - line.left) * k / 100);
            bool dark = false;
            for (int dv = -1; dv <= 1; ++dv) dark = dark || Dark(ScreenPixel(Global(Point{static_cast<int16_t>(v + dv), h})));
            gDrawingSeen.linePixels += dark;
        }
        // The triangle's first edge is horizontal: its frame's top, 2 inside its bounds.
        for (int16_t h = tri.left + 5; h < tri.right - 5; ++h)
            gDrawingSeen.triangleEdge += Dark(ScreenPixel(Global(Point{static_cast<int16_t>(tri.top + 2), h})));
        for (int16_t v = 32; v < 48; ++v)
            for (int16_t h = 452; h < 500; ++h) gDrawingSeen.textInk += Dark(ScreenPixel(Global(Point{v, h})));
        for (int16_t h = 465; h < 495; ++h) {
            gDrawingSeen.levelFill += Dark(ScreenPixel(Global(Point{140, h})));
            gDrawingSeen.levelEmpty += ScreenPixel(Global(Point{80, h})) == 0xFFFFFF;
        }
        for (int32_t i = 1; i <= doc_->worksheet->objects->GetNumItems(); ++i) {
            auto* o = static_cast<CWorkShtObj*>(doc_->worksheet->objects->NthItem(i));
            if (o == nullptr || o->objKind != kObjLibraryBlock) continue;
            const Rect& f = o->modWhere;
            for (int16_t v = f.top; v < f.bottom; ++v)
                for (int16_t h = f.left; h < f.right; ++h) gDrawingSeen.blockInk += Dark(ScreenPixel(Global(Point{v, h})));
        }
    }
    void Quit() {
        if (gActiveModelDoc != nullptr) gActiveModelDoc->dirty = false;
        events::PostHighLevelEvent('aevt', 'quit');
        turns_ = 1 << 30;
    }

    int turns_ = 0;
    CWorkShtDoc* doc_ = nullptr;
    host::SdlDisplay* frame_ = nullptr;
};

TEST(DrawingOnScreen, EveryKindOfDrawObjectBesideTheBlocks) {
    testsupport::WindowedProgram program("drawscreen");
    if (!program.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    const std::string tank = program.CopyTank();
    StartupSwitches switches;
    switches.documents = {tank};
    const int status = program.Run(switches, [](CKorvan2App* app) {
        app->AssignIdleChore(new DrawChore);
    });
    gDrawTool = 1;
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(gDrawingSeen.shotOk);
    std::printf("screenshot: %s\n", gDrawingSeen.shot.c_str());
    EXPECT_EQ(gDrawingSeen.made, 7) << "rectangle, oval, line, triangle, text, level, picture";
    EXPECT_GT(gDrawingSeen.rectFrame, 70) << "the rectangle's frame";
    EXPECT_GT(gDrawingSeen.rectInside, 10) << "filled with the solid pattern";
    EXPECT_GT(gDrawingSeen.ovalCentre, 3) << "the oval, filled grey";
    EXPECT_GT(gDrawingSeen.linePixels, 60) << "the line";
    EXPECT_GT(gDrawingSeen.triangleEdge, 60) << "the triangle's first edge";
    EXPECT_GT(gDrawingSeen.textInk, 20) << "the text";
    EXPECT_GT(gDrawingSeen.levelFill, 25) << "the level's filled part";
    EXPECT_GT(gDrawingSeen.levelEmpty, 25) << "above it, nothing";
    EXPECT_GT(gDrawingSeen.blockInk, 100) << "the blocks are drawn with the drawing";
}

}  // namespace
