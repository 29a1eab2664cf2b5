// app/tests/PolygonOnScreenTest.cpp
// On the real display (SDL2 under Xvfb): a polygon drawn on the tank model's worksheet as a
// person draws one, three single clicks apart in time and a double click on the last
// corner, which ends it. The polygon has the four clicked corners, closed back to the
// first; the screenshot is checked along its four edges.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "draw/CDrawList.h"
#include "draw/DrawShapes.h"
#include "draw/DrawTools.h"
#include "examples/SampleProgram.h"
#include "framework/core/CChore.h"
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
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kPolygonFirstTurn = 30;
// Worksheet points (v, h): an uneven quadrilateral, so an early or late end shows.
constexpr Point kCorners[4] = {{310, 222}, {326, 342}, {402, 310}, {386, 230}};   // on the 4-pixel grid

struct PolygonSeen {
    int before = -1;           // draw objects before the polygon
    int after = -1;            // and after the double click
    bool underWay = true;      // a polygon still being entered after the double click
    int16_t tool = 0;          // the tool afterwards
    int vertices = 0;
    Point points[8] = {};
    std::string shot;
    bool shotOk = false;
    int edgeInk[4] = {};       // dark pixels along each edge, of 90 samples
    int insideInk = 0;         // dark pixels in the middle (it is not filled)
} gPolygonSeen;

using testsupport::Dark;
using testsupport::ScreenPixel;

class PolygonChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        ++turns_;
        doc_ = gActiveModelDoc;
        frame_ = dynamic_cast<host::SdlDisplay*>(&host::Display());
        if (doc_ == nullptr || doc_->pane == nullptr || frame_ == nullptr || turns_ < kPolygonFirstTurn) return;
        // Single clicks come farther apart than the double-click time; the double click's
        // two clicks within it.
        const uint32_t now = TickCount();
        if (step_ > 0 && step_ <= 4 && now - lastClick_ < GetDblTime() + 10) return;
        if (step_ > 4 && now - lastClick_ < 20) return;
        lastClick_ = now;
        switch (step_++) {
        case 0:
            gPolygonSeen.before = static_cast<int>(doc_->worksheet->drawList->GetNumItems());
            gPatternID = 0;
            gDrawTool = kToolPoly;
            doc_->pane->DoCommand(-(102 * 65536 + kToolPoly));
            for (int i = 0; i < 4; ++i) aim_[i] = Global(kCorners[i]);
            break;
        case 1: case 2: case 3: Click(aim_[step_ - 2]); break;
        case 4:
            Click(aim_[3]);
            Click(aim_[3]);   // at once: the second click of a double click
            break;
        case 5: Look(); break;
        default: Quit(); break;
        }
    }

private:
    Point Global(Point local) { return testsupport::WorksheetToScreen(doc_, local); }
    // Screen positions are taken before the first click: a person aims at the screen.
    void Click(Point at) { testsupport::PushClick(*frame_, at.h, at.v); }
    void Look() {
        CDrawList* list = doc_->worksheet->drawList;
        gPolygonSeen.after = static_cast<int>(list->GetNumItems());
        gPolygonSeen.underWay = list->polyPoints != nullptr;
        gPolygonSeen.tool = gDrawTool;
        if (gPolygonSeen.after > 0) {
            auto* poly = dynamic_cast<CDrawPoly*>(list->ObjectAt(gPolygonSeen.after));
            if (poly != nullptr && poly->Poly() != nullptr) {
                gPolygonSeen.vertices = poly->VertexCount();
                for (int i = 0; i < gPolygonSeen.vertices && i < 8; ++i) gPolygonSeen.points[i] = (**poly->Poly()).polyPoints[i];
            }
        }
        events::PresentScreen(true);
        gPolygonSeen.shot = testsupport::ScreenshotPath("worksheet-polygon.png");
        gPolygonSeen.shotOk = WriteScreenPNG(gPolygonSeen.shot.c_str()) == noErr;
        for (int e = 0; e < 4; ++e) {
            const Point a = kCorners[e], b = kCorners[(e + 1) % 4];
            for (int k = 5; k < 95; ++k) {
                const Point p = {static_cast<int16_t>(a.v + (b.v - a.v) * k / 100),
                                 static_cast<int16_t>(a.h + (b.h - a.h) * k / 100)};
                bool dark = false;
                for (int dv = -1; dv <= 1; ++dv)
                    for (int dh = -1; dh <= 1; ++dh)
                        dark = dark || Dark(ScreenPixel(Global(Point{static_cast<int16_t>(p.v + dv), static_cast<int16_t>(p.h + dh)})));
                gPolygonSeen.edgeInk[e] += dark;
            }
        }
        for (int16_t v = 370; v < 390; ++v)
            for (int16_t h = 260; h < 290; ++h) gPolygonSeen.insideInk += Dark(ScreenPixel(Global(Point{v, h})));
    }
    void Quit() {
        if (gActiveModelDoc != nullptr) gActiveModelDoc->dirty = false;
        events::PostHighLevelEvent('aevt', 'quit');
        step_ = 1 << 20;
    }

    int turns_ = 0;
    int step_ = 0;
    uint32_t lastClick_ = 0;
    Point aim_[4] = {};
    CWorkShtDoc* doc_ = nullptr;
    host::SdlDisplay* frame_ = nullptr;
};

TEST(PolygonOnScreen, ADoubleClickOnTheLastCornerClosesThePolygon) {
    testsupport::WindowedProgram program("polyscreen");
    if (!program.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    const std::string tank = program.CopyTank();
    StartupSwitches switches;
    switches.documents = {tank};
    const int status = program.Run(switches, [](CKorvan2App* app) {
        app->AssignIdleChore(new PolygonChore);
    });
    gDrawTool = 1;
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(gPolygonSeen.shotOk);
    std::printf("screenshot: %s\n", gPolygonSeen.shot.c_str());
    EXPECT_EQ(gPolygonSeen.after, gPolygonSeen.before + 1) << "one polygon made";
    EXPECT_FALSE(gPolygonSeen.underWay) << "the double click ended the polygon";
    EXPECT_EQ(gPolygonSeen.tool, kToolDrawArrow);
    ASSERT_EQ(gPolygonSeen.vertices, 5) << "the four clicked corners and the first again";
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gPolygonSeen.points[i].v, kCorners[i % 4].v);
        EXPECT_EQ(gPolygonSeen.points[i].h, kCorners[i % 4].h);
    }
    for (int e = 0; e < 4; ++e) EXPECT_GT(gPolygonSeen.edgeInk[e], 80) << "edge " << e;
    EXPECT_EQ(gPolygonSeen.insideInk, 0) << "an outline only";
}

}  // namespace
