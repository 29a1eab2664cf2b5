// The tank block type's structure window on the real display (SDL2, under Xvfb when there
// is no display), opened by a double click on its row in the library window: its source,
// its icon, its connector list and the names its code may use are drawn.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "devtools/structure/CDrawListPane.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/DrawTools.h"
#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/CMessageListPane.h"
#include "devtools/structure/CScriptPane.h"
#include "devtools/structure/CStructureDoc.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "dialogs/libraries/CVocabSelector.h"
#include "framework/windows/CWindow.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "modelwindow/CWorkShtDoc.h"
#include "testsupport/EventTurns.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/files/Files.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kStructureShotWidth = 900, kStructureShotHeight = 640;

Point OnScreen(CView* view, Point local) {
    view->Prepare();
    LocalToGlobal(&local);
    CView::ForceNextPrepare();
    return local;
}

TEST(StructureWindowOnScreen, ShowsTheTankBlockTypesSourceIconAndNames) {
    testsupport::ProgramOnScreen screen("sws");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kStructureShotWidth, kStructureShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", screen.Folder().Path() + "/Sample.lik");
    FSSpec fileSpec;
    ASSERT_EQ(PathToFSSpec(screen.Folder().Path() + "/Sample.lik", &fileSpec), noErr);
    fileGet where{};
    where.vRefNum = fileSpec.vRefNum;
    where.dirID = fileSpec.parID;
    const char name[] = "Sample.lik";
    where.fileName[0] = sizeof name - 1;
    std::copy(name, name + sizeof name - 1, where.fileName + 1);
    CLibrary* library = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
    ASSERT_NE(library, nullptr);
    app->ExpandLibrary(library);
    ASSERT_TRUE(member(library->itsDoc, CVocabListDoc));
    CVocabListDoc* doc = static_cast<CVocabListDoc*>(library->itsDoc);
    doc->window->Move(10, 60);
    doc->window->ChangeSize(250, 420);
    UnselectAllVocabs(library);
    CVocab* tank = nullptr;
    int16_t tankRow = 0;
    for (int32_t i = 1; CVocab* v = NthVocab(library, i); ++i)
        if (std::string(reinterpret_cast<char*>(v->vocabName + 1), v->vocabName[0]) == "Tank") {
            tank = v;
            tankRow = static_cast<int16_t>(i);
        }
    ASSERT_NE(tank, nullptr);
    doc->window->Select();
    for (int turn = 0; turn < 10; ++turn) app->Process1Event();

    // A double click on the row, as a person opens a block type.
    const Point row = OnScreen(doc->itsSelector,
                               Point{static_cast<int16_t>((tankRow - 1) * kVocabRowHeight + kVocabRowHeight / 2), 60});
    for (int click = 0; click < 2; ++click) {
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, row.h, row.v);
        testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, row.h, row.v);
        testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, row.h, row.v);
    }
    for (int turn = 0; turn < 40 && tank->itsStructureDoc == nullptr; ++turn) {
        app->Process1Event();
        SDL_Delay(1);
    }
    ASSERT_TRUE(member(tank->itsStructureDoc, CStructureDoc)) << "the double click opened the structure window";
    auto* structure = static_cast<CStructureDoc*>(tank->itsStructureDoc);
    structure->window->Move(270, 40);
    structure->window->ChangeSize(600, 560);
    structure->window->Select();
    for (int turn = 0; turn < 30; ++turn) {
        app->Process1Event();
        SDL_Delay(1);
    }

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    ASSERT_EQ(shown.size(), static_cast<size_t>(kStructureShotWidth * kStructureShotHeight));
    const std::string shot = testsupport::ScreenshotPath("structure-window.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    auto at = [&](int h, int v) { return shown[static_cast<size_t>(v * kStructureShotWidth + h)] & 0xFFFFFF; };
    auto darkIn = [&](Point tl, int width, int height) {
        int dark = 0;
        for (int v = std::max<int>(tl.v, 0); v < std::min<int>(tl.v + height, kStructureShotHeight); ++v)
            for (int h = std::max<int>(tl.h, 0); h < std::min<int>(tl.h + width, kStructureShotWidth); ++h)
                if ((at(h, v) & 0xFF) < 0x60 && ((at(h, v) >> 16) & 0xFF) < 0x60) ++dark;
        return dark;
    };
    // The source: lines of text at the top of the code pane.
    const Point code = OnScreen(structure->itsScriptPane, Point{0, 0});
    EXPECT_GT(darkIn(code, 300, 60), 150) << "the tank's source";
    // The icon: the picture, and each connector marked where the header puts it.
    CDrawListPane* icon = structure->IconEditor();
    ASSERT_NE(icon, nullptr);
    ASSERT_GT(icon->itsDrawList->GetNumItems(), 0) << "the stored picture is in the icon editor";
    const Rect picture = icon->itsDrawList->ObjectAt(1)->bounds;
    const Point pict = OnScreen(icon, Point{picture.top, picture.left});
    EXPECT_GT(darkIn(pict, picture.right - picture.left, picture.bottom - picture.top), 20) << "the icon";
    CDrawObj* connector = icon->GetConnectorObj(1);
    ASSERT_NE(connector, nullptr) << "the tank has connectors";
    const Rect con = connector->bounds;
    const Point c = OnScreen(icon, Point{con.top, con.left});
    int edge = 0;
    for (int h = c.h; h < c.h + con.right - con.left; ++h) edge += at(h, c.v) != 0xFFFFFF ? 1 : 0;
    EXPECT_GT(edge, 0) << "the first connector's edge";
    // The connector list: the tank's four connector names.
    const Point cons = OnScreen(structure->itsConnectorPane, Point{0, 0});
    EXPECT_GT(darkIn(cons, 80, 4 * 12), 60) << "the connector names";
    // The names the code may use, under their headings.
    const Point names = OnScreen(structure->itsMessagePane, Point{0, 0});
    EXPECT_GT(darkIn(names, 90, 60), 40) << "the message list";
    // The window's title names the block type and its library.
    Str255 title;
    structure->window->GetTitle(title);
    EXPECT_NE(std::string(reinterpret_cast<char*>(title + 1), title[0]).find("Tank (SAMPLE.LIK)"), std::string::npos);

    structure->dirty = false;
    structure->Close(false);
}

// The icon editor driven by the mouse: a rectangle dragged with the rectangle tool and a
// connector clicked with the value-connector tool show where they were drawn.
TEST(StructureWindowOnScreen, TheIconEditorDrawsARectangleAndAConnectorWhereTheMouseMade) {
    testsupport::ProgramOnScreen screen("icon");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.StartWithTimedWaits(kStructureShotWidth, kStructureShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", screen.Folder().Path() + "/Sample.lik");
    FSSpec fileSpec;
    ASSERT_EQ(PathToFSSpec(screen.Folder().Path() + "/Sample.lik", &fileSpec), noErr);
    fileGet where{};
    where.vRefNum = fileSpec.vRefNum;
    where.dirID = fileSpec.parID;
    const char name[] = "Sample.lik";
    where.fileName[0] = sizeof name - 1;
    std::copy(name, name + sizeof name - 1, where.fileName + 1);
    CLibrary* library = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
    ASSERT_NE(library, nullptr);
    app->ExpandLibrary(library);
    ASSERT_TRUE(member(library->itsDoc, CVocabListDoc));
    CVocabListDoc* doc = static_cast<CVocabListDoc*>(library->itsDoc);
    UnselectAllVocabs(library);
    CVocab* constant = nullptr;
    for (int32_t i = 1; CVocab* v = NthVocab(library, i); ++i)
        if (std::string(reinterpret_cast<char*>(v->vocabName + 1), v->vocabName[0]) == "Constant") constant = v;
    ASSERT_NE(constant, nullptr);
    constant->selectedFlag = 1;
    doc->DoCommand(kCmdLibOpen);
    ASSERT_TRUE(member(constant->itsStructureDoc, CStructureDoc));
    auto* structure = static_cast<CStructureDoc*>(constant->itsStructureDoc);
    structure->window->Move(270, 40);
    structure->window->ChangeSize(600, 560);
    structure->window->Select();
    auto pump = [&](int turns) {
        for (int turn = 0; turn < turns; ++turn) {
            app->Process1Event();
            SDL_Delay(1);
        }
    };
    pump(30);
    CDrawListPane* icon = structure->IconEditor();
    ASSERT_NE(icon, nullptr);
    const Rect picture = icon->itsDrawList->ObjectAt(1)->bounds;

    // The rectangle: pressed, dragged and let go below the picture.
    TheDrawHost().SelectTool(kToolRect);
    const Point a = OnScreen(icon, Point{static_cast<int16_t>(picture.bottom + 6), picture.left});
    const Point b = OnScreen(icon, Point{static_cast<int16_t>(picture.bottom + 26), static_cast<int16_t>(picture.left + 40)});
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, a.h, a.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, a.h, a.v);
    for (int k = 1; k <= 6; ++k)
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, a.h + (b.h - a.h) * k / 6, a.v + (b.v - a.v) * k / 6);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, b.h, b.v);
    pump(60);
    // A value connector clicked to the rectangle's right.
    TheDrawHost().SelectTool(13);
    const Point c = OnScreen(icon, Point{static_cast<int16_t>(picture.bottom + 16), static_cast<int16_t>(picture.left + 60)});
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, c.h, c.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, c.h, c.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, c.h, c.v);
    pump(60);

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("icon-editor.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    auto at = [&](Point p) { return shown[static_cast<size_t>(p.v * kStructureShotWidth + p.h)] & 0xFFFFFF; };
    EXPECT_EQ(at(Point{static_cast<int16_t>((a.v + b.v) / 2), static_cast<int16_t>((a.h + b.h) / 2)}), 0x000000u)
        << "the rectangle, filled with the current pattern";
    EXPECT_NE(at(Point{static_cast<int16_t>(b.v + 4), static_cast<int16_t>((a.h + b.h) / 2)}), 0x000000u)
        << "nothing below it";
    ASSERT_EQ(structure->itsConnectorPane->count, 2) << "the click made a connector row";
    CDrawObj* con = icon->GetConnectorObj(2);
    ASSERT_NE(con, nullptr);
    // The connector square's frame: its top edge dark, its middle erased.
    const Point corner = OnScreen(icon, Point{con->bounds.top, static_cast<int16_t>(con->bounds.left + 3)});
    const Point middle = OnScreen(icon, Point{static_cast<int16_t>(con->bounds.top + 3), static_cast<int16_t>(con->bounds.left + 3)});
    EXPECT_NE(at(corner), 0xFFFFFFu) << "the connector's frame";
    EXPECT_EQ(at(middle), 0xFFFFFFu) << "an input's square is hollow";

    structure->dirty = false;
    structure->Close(false);
}

}  // namespace
#endif
