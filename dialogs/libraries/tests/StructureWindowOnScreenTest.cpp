// The tank block type's structure window on the real display (SDL2, under Xvfb when there
// is no display), opened by a double click on its row in the library window: its source,
// its icon, its connector list and the names its code may use are drawn.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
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
#include "framework/menus/CBartender.h"
#include "framework/windows/CWindow.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "examples/SampleModels.h"
#include "model/blocks/CBlock.h"
#include "framework/app/CApplication.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/blocktypes/RunFlags.h"
#include "model/run/RunLoop.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/EventTurns.h"
#include "framework/controls/CScrollPane.h"
#include "testsupport/PaneOnScreen.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "shell/documents/CTextPane.h"
#include "shell/documents/CTextDoc.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/files/Files.h"
#include "draw/tools/CToolsDir.h"
#include "draw/tools/CToolsGrid.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/MenuData.h"
#include "toolbox/menus/Menus.h"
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

Point Middle(const Rect& r) {
    return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
}

// The middle of connector `con` of `block` on the screen.
Point ConnectorOnScreen(CWorkShtDoc* model, CBlock* block, uint8_t con) {
    Rect r, inside;
    block->GetConRect(con, &r, false);
    // Where it overlaps the block's face, which takes the press.
    if (SectRect(&r, &block->modWhere, &inside)) r = inside;
    return OnScreen(model->pane, Middle(r));
}

// Chooses `command` of a menu of the bar by the mouse: a click on the menu's title, then one
// on its item.
void ChooseByMouse(host::SdlDisplay& frame, int32_t command) {
    constexpr int16_t kItemHeight = 16;
    int16_t menuID = 0, item = 0;
    MenuHandle menu = nullptr;
    gBartender->FindMenuItem(command, &menuID, &menu, &item);
    ASSERT_GT(item, 0) << command;
    const menus::BarMenu* title = nullptr;
    for (const menus::BarMenu& b : menus::State().bar)
        if ((*b.menu)->menuID == menuID) title = &b;
    ASSERT_NE(title, nullptr) << command;
    const int16_t bar = GetMBarHeight();
    testsupport::PushClick(frame, (title->left + title->right) / 2, bar / 2);
    testsupport::PushClick(frame, title->left + 30, bar + (item - 1) * kItemHeight + kItemHeight / 2);
}

// The tool `tool` of the Tools row clicked.
void ClickTool(host::SdlDisplay& frame, int16_t tool) {
    Rect box;
    gToolsDir->toolsGrid->FindItemBox(tool, &box);
    const Point at = OnScreen(gToolsDir->toolsGrid, Middle(box));
    testsupport::PushClick(frame, at.h, at.v);
}

// The model window brought to the front by a click on its worksheet at `emptyPlace` (away
// from its blocks), Ctrl+R pressed, the report put where the dialog offers it, and the
// events turned until the run has written it; the report's text, empty when it did not come within the time.
std::string RunByKeys(testsupport::ProgramOnScreen& screen, CWorkShtDoc* model, Point emptyPlace) {
    std::string report = model->path;
    if (report.size() > 4 && report.compare(report.size() - 4, 4, ".mok") == 0) report.resize(report.size() - 4);
    report += " Report.txt";
    std::filesystem::remove(report);
    const Point at = OnScreen(model->pane, emptyPlace);
    if (gActiveModelDoc != model) testsupport::PushClick(screen.Frame(), at.h, at.v);
    screen.Pump(10);
    testsupport::PushKey(screen.Frame(), SDL_SCANCODE_R, SDLK_r, nullptr, KMOD_LCTRL);
    // The put-file dialog asks where the report goes: Return takes the name it offers.
    testsupport::PushKey(screen.Frame(), SDL_SCANCODE_RETURN, SDLK_RETURN);
    for (int turn = 0; turn < 400 && (gSimulation || !std::filesystem::exists(report)); ++turn) screen.Pump(1);
    screen.Pump(10);
    // The report's text window, opened in front at the run's end, closed again.
    bool reportInFront = false;
    for (int32_t i = 1; i <= gApplication->directors->GetNumItems(); ++i)
        if (CObject* d = gApplication->directors->NthItem(i);
            member(d, CTextDoc) && gGopher != nullptr && gGopher == static_cast<CBureaucrat*>(static_cast<CTextDoc*>(d)->textPane))
            reportInFront = true;
    if (reportInFront) {
        testsupport::PushKey(screen.Frame(), SDL_SCANCODE_W, SDLK_w, nullptr, KMOD_LCTRL);
        screen.Pump(10);
    }
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number on the report's line that starts with `title` and a tab; NaN when none.
double ReportValue(const std::string& report, const std::string& title) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(title + "\t", 0) == 0) return std::strtod(line.c_str() + title.size() + 1, nullptr);
    return std::nan("");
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
    // Three clicks on the right arrow of the message list's horizontal scroll bar move the
    // list three characters, not past its names.
    const Rect list = testsupport::PaneOnScreen(structure->itsMessagePane->itsScroll);
    for (int click = 0; click < 3; ++click) testsupport::PushClick(frame, list.right - 24, list.bottom - 8);
    for (int turn = 0; turn < 30; ++turn) {
        app->Process1Event();
        SDL_Delay(1);
    }
    int16_t hScale = 0, vScale = 0;
    structure->itsMessagePane->GetScales(&hScale, &vScale);
    int32_t across = 0, down = 0;
    structure->itsMessagePane->GetFramePosition(&across, &down);
    EXPECT_EQ(across * hScale, 3 * kMessageScrollStep) << "the list moved by three characters";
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
    EXPECT_EQ(std::string(reinterpret_cast<char*>(structure->itsConnectorPane->names[2] + 1),
                          structure->itsConnectorPane->names[2][0]), "Con1In");

    // The item connector tool makes an item connector, an input named as one too.
    TheDrawHost().SelectTool(14);
    const Point d = OnScreen(icon, Point{static_cast<int16_t>(picture.bottom + 32), static_cast<int16_t>(picture.left + 4)});
    testsupport::PushClick(frame, d.h, d.v);
    pump(60);
    ASSERT_EQ(structure->itsConnectorPane->count, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(structure->itsConnectorPane->names[3] + 1),
                          structure->itsConnectorPane->names[3][0]), "Con2In");
    ASSERT_NE(icon->GetConnectorObj(3), nullptr);
    EXPECT_EQ(icon->GetConnectorObj(3)->kind, 14);

    // The block type's own output connector dragged away with the arrow leaves nothing of
    // itself where it was: right of the body's edge the place is white again.
    TheDrawHost().SelectTool(1);
    CDrawObj* output = icon->GetConnectorObj(1);
    ASSERT_NE(output, nullptr);
    const Rect was = output->bounds;
    const Point from = OnScreen(icon, Point{static_cast<int16_t>(was.top + 3), static_cast<int16_t>(was.left + 3)});
    const Point to = OnScreen(icon, Point{static_cast<int16_t>(picture.bottom + 36), static_cast<int16_t>(picture.left + 30)});
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, from.h, from.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, from.h, from.v);
    for (int k = 1; k <= 6; ++k)
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, from.h + (to.h - from.h) * k / 6, from.v + (to.v - from.v) * k / 6);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, to.h, to.v);
    pump(60);
    ASSERT_FALSE(EqualRect(&output->bounds, &was)) << "the connector moved";
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    WriteScreenPNG(testsupport::ScreenshotPath("icon-editor-moved.png").c_str());
    int left = 0;
    for (int16_t v = static_cast<int16_t>(was.top - 2); v <= was.bottom + 1; ++v)
        for (int16_t h = static_cast<int16_t>(was.right - 1); h <= was.right + 1; ++h)
            left += at(OnScreen(icon, Point{v, h})) != 0xFFFFFFu;
    EXPECT_EQ(left, 0) << "an image of the connector stayed at its old place";

    structure->dirty = false;
    structure->Close(false);
}

// A block author's path with real keys and clicks: the Multiply block type opened from the
// library window, a line with capitals, "*" and "{}" typed after a Find, a syntax error shown
// at its place, mended, compiled, saved and closed without a question; the tank model then
// runs with the changed product.
TEST(StructureWindowOnScreen, AnAuthorEditsCompilesSavesAndRunsTheMultiplyBlockType) {
    testsupport::ProgramOnScreen screen("author");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kStructureShotWidth, kStructureShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    const std::string libraryPath = screen.CopyFromBuild("Sample.lik");
    FSSpec fileSpec;
    ASSERT_EQ(PathToFSSpec(libraryPath, &fileSpec), noErr);
    fileGet where{};
    where.vRefNum = fileSpec.vRefNum;
    where.dirID = fileSpec.parID;
    const char name[] = "Sample.lik";
    where.fileName[0] = sizeof name - 1;
    std::copy(name, name + sizeof name - 1, where.fileName + 1);
    CLibrary* library = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
    ASSERT_NE(library, nullptr);
    CWorkShtDoc* model = screen.OpenTank();
    ASSERT_NE(model, nullptr);
    CBlock* demand = sample::FindBlock(model->worksheet, sample::kDemand);
    ASSERT_NE(demand, nullptr);
    constexpr uint8_t kProductOut = 2;

    // The model's product and level as it runs from the keyboard before the edit.
    model->window->Move(270, 40);
    model->window->ChangeSize(600, 560);
    screen.Pump(10);
    const Point emptyPlace{400, 250};
    const std::string reportBefore = RunByKeys(screen, model, emptyPlace);
    const double before = demand->GetIndexedConVal(kProductOut);
    ASSERT_NE(before, 0.0);
    const double levelBefore = ReportValue(reportBefore, "Level");
    ASSERT_FALSE(std::isnan(levelBefore)) << reportBefore;

    app->ExpandLibrary(library);
    ASSERT_TRUE(member(library->itsDoc, CVocabListDoc));
    auto* libraryDoc = static_cast<CVocabListDoc*>(library->itsDoc);
    libraryDoc->window->Move(10, 60);
    libraryDoc->window->ChangeSize(250, 420);
    libraryDoc->window->Select();
    screen.Pump(10);
    UnselectAllVocabs(library);
    CVocab* multiply = nullptr;
    int16_t row = 0;
    for (int32_t i = 1; CVocab* v = NthVocab(library, i); ++i)
        if (std::string(reinterpret_cast<char*>(v->vocabName + 1), v->vocabName[0]) == "Multiply") {
            multiply = v;
            row = static_cast<int16_t>(i);
        }
    ASSERT_NE(multiply, nullptr);
    const Point rowAt = OnScreen(libraryDoc->itsSelector,
                                 Point{static_cast<int16_t>((row - 1) * kVocabRowHeight + kVocabRowHeight / 2), 60});
    testsupport::PushClick(frame, rowAt.h, rowAt.v);
    testsupport::PushClick(frame, rowAt.h, rowAt.v);
    for (int turn = 0; turn < 40 && multiply->itsStructureDoc == nullptr; ++turn) screen.Pump(1);
    ASSERT_TRUE(member(multiply->itsStructureDoc, CStructureDoc)) << "the double click opened the structure window";
    auto* doc = static_cast<CStructureDoc*>(multiply->itsStructureDoc);
    doc->window->Move(280, 80);
    doc->window->ChangeSize(600, 540);
    screen.Pump(20);
    CScriptPane* code = doc->itsScriptPane;

    // A click on the structure window, one in the icon and one in the source: the source has
    // the keyboard again.
    const Point codeTop = OnScreen(code, Point{4, 40});
    testsupport::PushClick(frame, codeTop.h, codeTop.v);
    const Point iconAt = OnScreen(doc->IconEditor(), Point{75, 75});
    testsupport::PushClick(frame, iconAt.h, iconAt.v);
    screen.Pump(10);
    testsupport::PushClick(frame, codeTop.h, codeTop.v);
    screen.Pump(10);
    EXPECT_EQ(gGopher, code) << "the click gave the source the keyboard";

    // A click right of the simulate handler's product line puts the caret at its end; a line is typed after it.
    auto text = [&] { return std::string(reinterpret_cast<const char*>(code->Text()), code->textLength); };
    const int32_t productLine = code->FindLine(static_cast<int32_t>(text().find("ProductOut = FirstIn", text().find("on simulate"))));
    // The line lies below the pane's first screenful: the arrow keys bring the caret, and the
    // pane with it, down to it.
    for (int32_t line = code->FindLine(code->selStart); line < productLine; ++line)
        testsupport::PushKey(frame, SDL_SCANCODE_DOWN, SDLK_DOWN);
    for (int turn = 0; turn < 200 && code->FindLine(code->selStart) != productLine; ++turn) screen.Pump(1);
    screen.Pump(10);
    const Point lineEnd = OnScreen(code, Point{static_cast<int16_t>((productLine - code->position.v) * code->LineHeight() +
                                                                    code->LineHeight() / 2),
                                               static_cast<int16_t>(code->width - 30)});
    testsupport::PushClick(frame, lineEnd.h, lineEnd.v);
    screen.Pump(10);
    testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    testsupport::PushText(frame, "ProductOut = 2 * FirstIn * SecondIn * factor {}");
    screen.Pump(80);
    const size_t typed = text().find("ProductOut = 2 * FirstIn * SecondIn * factor {}");
    ASSERT_NE(typed, std::string::npos) << text();
    EXPECT_EQ(text().find('\0'), std::string::npos) << "no NUL from the Shift key";

    // Compile: the error is told (the test's alerts answer themselves); the offending "{" is
    // selected and its line is in the line box.
    dialogs::ClearAlertLog();
    testsupport::PushKey(frame, SDL_SCANCODE_K, SDLK_k, nullptr, KMOD_LCTRL);
    screen.Pump(40);
    ASSERT_FALSE(dialogs::AlertLog().empty()) << "the compile error's alert";
    const int32_t brace = static_cast<int32_t>(text().find('{', typed));
    EXPECT_EQ(code->selStart, brace) << "the caret lands on the error";
    EXPECT_EQ(code->selEnd, brace + 1) << "the offending token is selected";
    EXPECT_FALSE(doc->codeFresh);
    const int32_t errorLine = code->FindLine(brace) + 1;

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("structure-compile-error.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    // The selected brace is drawn highlighted on the error's line: a few columns dark from
    // the line's top to its bottom, which no glyph is.
    const int16_t lh = code->LineHeight();
    const Point lineLeft = OnScreen(code, Point{static_cast<int16_t>((errorLine - 1 - code->position.v) * lh), 0});
    int fullColumns = 0, run = 0;
    for (int h = lineLeft.h; h < lineLeft.h + code->width && h < kStructureShotWidth; ++h) {
        int dark = 0;
        for (int v = lineLeft.v; v < lineLeft.v + lh; ++v)
            dark += (shown[static_cast<size_t>(v * kStructureShotWidth + h)] & 0xFF) < 0x60 ? 1 : 0;
        run = dark >= lh - 2 ? run + 1 : 0;
        fullColumns = std::max(fullColumns, run);
    }
    EXPECT_GE(fullColumns, 3) << "the selection at the brace";

    // Mend it by typing over the selection, compile, save and close: nothing is asked.
    testsupport::PushText(frame, "; {");
    screen.Pump(40);
    dialogs::ClearAlertLog();
    testsupport::PushKey(frame, SDL_SCANCODE_K, SDLK_k, nullptr, KMOD_LCTRL);
    screen.Pump(40);
    EXPECT_TRUE(doc->codeFresh) << "the compile succeeded: " << dialogs::AlertLog().size() << testsupport::LastAlertText();
    testsupport::PushKey(frame, SDL_SCANCODE_S, SDLK_s, nullptr, KMOD_LCTRL);
    screen.Pump(40);
    EXPECT_FALSE(doc->dirty) << "the save left nothing to save";
    ASSERT_NE(multiply->Res(kVocabMCOD), nullptr) << "the block type keeps its code";
    Handle saved = multiply->Res(kVocabVORL);
    ASSERT_NE(saved, nullptr);
    const std::string source(*saved, *saved + GetHandleSize(saved));
    EXPECT_NE(source.find("ProductOut = 2 * FirstIn * SecondIn * factor ; {}"), std::string::npos);
    EXPECT_EQ(source.find('\0'), std::string::npos);
    // Closing asks nothing; were it to ask, Escape would cancel it and the window would stay.
    testsupport::PushKey(frame, SDL_SCANCODE_W, SDLK_w, nullptr, KMOD_LCTRL);
    testsupport::PushKey(frame, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    screen.Pump(40);
    EXPECT_EQ(multiply->itsStructureDoc, nullptr) << "closed without a question";

    // Run again with Ctrl+R: the doubled product drains the tank faster, and the report says so.
    const std::string reportAfter = RunByKeys(screen, model, emptyPlace);
    EXPECT_EQ(demand->GetIndexedConVal(kProductOut), 2 * before) << "the changed product";
    const double levelAfter = ReportValue(reportAfter, "Level");
    ASSERT_FALSE(std::isnan(levelAfter)) << reportAfter;
    EXPECT_LT(levelAfter, levelBefore) << reportAfter;
}

// A Backspace, a few keys and Ctrl+K pressed in one burst, all handled before the program
// is ever idle: the compile takes the text as typed, says nothing is wrong, and the keys
// stay where they were typed.
TEST(StructureWindowOnScreen, KeysTypedAndCtrlKInOneBurstCompileWhatWasTyped) {
    testsupport::ProgramOnScreen screen("burst");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kStructureShotWidth, kStructureShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    const std::string libraryPath = screen.CopyFromBuild("Sample.lik");
    FSSpec fileSpec;
    ASSERT_EQ(PathToFSSpec(libraryPath, &fileSpec), noErr);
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
    auto* libraryDoc = static_cast<CVocabListDoc*>(library->itsDoc);
    libraryDoc->window->Move(10, 60);
    libraryDoc->window->ChangeSize(250, 420);
    libraryDoc->window->Select();
    screen.Pump(10);
    CVocab* multiply = nullptr;
    int16_t row = 0;
    for (int32_t i = 1; CVocab* v = NthVocab(library, i); ++i)
        if (std::string(reinterpret_cast<char*>(v->vocabName + 1), v->vocabName[0]) == "Multiply") {
            multiply = v;
            row = static_cast<int16_t>(i);
        }
    ASSERT_NE(multiply, nullptr);
    const Point rowAt = OnScreen(libraryDoc->itsSelector,
                                 Point{static_cast<int16_t>((row - 1) * kVocabRowHeight + kVocabRowHeight / 2), 60});
    testsupport::PushClick(frame, rowAt.h, rowAt.v);
    testsupport::PushClick(frame, rowAt.h, rowAt.v);
    for (int turn = 0; turn < 40 && multiply->itsStructureDoc == nullptr; ++turn) screen.Pump(1);
    ASSERT_TRUE(member(multiply->itsStructureDoc, CStructureDoc));
    auto* doc = static_cast<CStructureDoc*>(multiply->itsStructureDoc);
    doc->window->Move(280, 80);
    doc->window->ChangeSize(600, 540);
    doc->window->Select();
    screen.Pump(20);
    CScriptPane* code = doc->itsScriptPane;
    auto text = [&] { return std::string(reinterpret_cast<const char*>(code->Text()), code->textLength); };
    const size_t product = text().find("ProductOut = FirstIn", text().find("on simulate"));
    ASSERT_NE(product, std::string::npos) << text();
    const size_t lineEnd = text().find('\r', product);
    ASSERT_EQ(text()[lineEnd - 1], ';');
    const int32_t productLine = code->FindLine(static_cast<int32_t>(product));
    // The line lies below the pane's first screenful: the arrow keys bring the pane down to it.
    const Point inCode = OnScreen(code, Point{4, 40});
    testsupport::PushClick(frame, inCode.h, inCode.v);
    screen.Pump(10);
    for (int32_t line = code->FindLine(code->selStart); line < productLine; ++line)
        testsupport::PushKey(frame, SDL_SCANCODE_DOWN, SDLK_DOWN);
    for (int turn = 0; turn < 200 && code->FindLine(code->selStart) != productLine; ++turn) screen.Pump(1);
    screen.Pump(10);
    const Point rightOfLine = OnScreen(code, Point{static_cast<int16_t>((productLine - code->position.v) * code->LineHeight() +
                                                                        code->LineHeight() / 2),
                                                   static_cast<int16_t>(code->width - 30)});
    testsupport::PushClick(frame, rightOfLine.h, rightOfLine.v);
    screen.Pump(10);
    ASSERT_EQ(code->selStart, static_cast<int32_t>(lineEnd)) << "the caret at the line's end";

    // Without the typed semicolon the compile would fail at the next line.
    dialogs::ClearAlertLog();
    testsupport::PushKey(frame, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    testsupport::PushText(frame, " * 1;");
    testsupport::PushKey(frame, SDL_SCANCODE_K, SDLK_k, nullptr, KMOD_LCTRL);
    screen.Pump(60);
    EXPECT_TRUE(dialogs::AlertLog().empty()) << testsupport::LastAlertText();
    EXPECT_TRUE(doc->codeFresh) << "the compile took the typed semicolon";
    const std::string line = text().substr(product, text().find('\r', product) - product);
    EXPECT_EQ(line.substr(line.size() - 6), "r * 1;") << line;
    EXPECT_EQ(text().find('\0'), std::string::npos);
    // Saved (into the test's copy of the library) and closed by keys: an open structure
    // window would refuse the runs of the tests that follow.
    testsupport::PushKey(frame, SDL_SCANCODE_S, SDLK_s, nullptr, KMOD_LCTRL);
    screen.Pump(40);
    testsupport::PushKey(frame, SDL_SCANCODE_W, SDLK_w, nullptr, KMOD_LCTRL);
    testsupport::PushKey(frame, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    screen.Pump(40);
    EXPECT_EQ(multiply->itsStructureDoc, nullptr) << "closed without a question";
}

// The blocks of `ws` of the block type `vocab`.
std::vector<CBlock*> BlocksOf(CWorkSht* ws, CVocab* vocab) {
    std::vector<CBlock*> found;
    for (int32_t i = 1; ws->objects != nullptr && i <= ws->objects->GetNumItems(); ++i)
        if (CObject* o = ws->objects->NthItem(i); member(o, CBlock) && static_cast<CBlock*>(o)->itsVocab == vocab)
            found.push_back(static_cast<CBlock*>(o));
    return found;
}

// A block author makes a block type with real keys and clicks: Develop > New Block Type
// named in the save-block dialog, two value connectors made with the icon's connector tool
// and the second renamed as the output, code that doubles the input typed, compiled, saved
// and closed. Dragged from the
// library window into the tank model between the tank's level and a new display marked for
// the report, it runs with Ctrl+R: the report shows the doubled level. The model saved with
// Ctrl+S runs headless with the same result.
// Model > Selected Blocks > Add to Report.
constexpr int32_t kCmdReportAddSelected = 2051;

TEST(StructureWindowOnScreen, ANewDoublingBlockTypeIsMadePlacedBetweenTwoBlocksAndRun) {
    testsupport::ProgramOnScreen screen("doubler");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kStructureShotWidth, kStructureShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    const std::string libraryPath = screen.CopyFromBuild("Sample.lik");
    FSSpec fileSpec;
    ASSERT_EQ(PathToFSSpec(libraryPath, &fileSpec), noErr);
    fileGet where{};
    where.vRefNum = fileSpec.vRefNum;
    where.dirID = fileSpec.parID;
    const char name[] = "Sample.lik";
    where.fileName[0] = sizeof name - 1;
    std::copy(name, name + sizeof name - 1, where.fileName + 1);
    CLibrary* library = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
    ASSERT_NE(library, nullptr);
    CWorkShtDoc* model = screen.OpenTank();
    ASSERT_NE(model, nullptr);
    model->window->Move(270, 40);
    model->window->ChangeSize(600, 560);
    screen.Pump(10);

    // Develop > New Block Type; the save-block dialog takes the name and Return installs it.
    ChooseByMouse(frame, kCmdNewBlockType);
    testsupport::PushText(frame, "Doubler");
    testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    CVocab* doubler = nullptr;
    auto findDoubler = [&] {
        for (int32_t i = 1; CVocab* v = NthVocab(library, i); ++i)
            if (std::string(reinterpret_cast<char*>(v->vocabName + 1), v->vocabName[0]) == "Doubler") return v;
        return static_cast<CVocab*>(nullptr);
    };
    for (int turn = 0; turn < 100 && (doubler = findDoubler()) == nullptr; ++turn) screen.Pump(1);
    ASSERT_NE(doubler, nullptr) << "the new block type is in the library";
    ASSERT_TRUE(member(doubler->itsStructureDoc, CStructureDoc));
    auto* doc = static_cast<CStructureDoc*>(doubler->itsStructureDoc);
    doc->window->Move(280, 80);
    doc->window->ChangeSize(600, 540);
    screen.Pump(20);
    CScriptPane* code = doc->itsScriptPane;
    // A click on the source brings the structure window in front of its dialog editor.
    const Point inCode = OnScreen(code, Point{300, 300});
    testsupport::PushClick(frame, inCode.h, inCode.v);
    screen.Pump(20);

    // Two value connectors, each made by a click with the value connector tool on an edge of
    // the icon; both are inputs until the second is renamed in the connector list: its row
    // clicked, the new name typed over the old and Return.
    ASSERT_GT(doc->IconEditor()->itsDrawList->GetNumItems(), 0);
    const Rect square = doc->IconEditor()->itsDrawList->ObjectAt(1)->bounds;
    const auto middleV = static_cast<int16_t>((square.top + square.bottom) / 2);
    for (const int16_t h : {static_cast<int16_t>(square.left + 2), static_cast<int16_t>(square.right - 4)}) {
        ClickTool(frame, 13);
        screen.Pump(10);
        const Point at = OnScreen(doc->IconEditor(), Point{middleV, h});
        testsupport::PushClick(frame, at.h, at.v);
        screen.Pump(20);
    }
    ASSERT_EQ(doc->itsConnectorPane->count, 2) << "two connector rows";
    const Point secondRow = OnScreen(doc->itsConnectorPane, Point{18, 20});
    testsupport::PushClick(frame, secondRow.h, secondRow.v);
    screen.Pump(10);
    testsupport::PushText(frame, "Con1Out");
    testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    screen.Pump(20);
    ASSERT_EQ(std::string(reinterpret_cast<char*>(doc->itsConnectorPane->names[2] + 1), doc->itsConnectorPane->names[2][0]),
              "Con1Out");
    ASSERT_NE(doc->IconEditor()->GetConnectorObj(2), nullptr);
    EXPECT_EQ(doc->IconEditor()->GetConnectorObj(2)->variant, 1) << "an output now";

    // The code: one line typed after the opening brace of the template's handler.
    auto text = [&] { return std::string(reinterpret_cast<const char*>(code->Text()), code->textLength); };
    const int32_t braceLine = code->FindLine(static_cast<int32_t>(text().find("{\r")));
    const Point lineEnd = OnScreen(code, Point{static_cast<int16_t>((braceLine - code->position.v) * code->LineHeight() +
                                                                    code->LineHeight() / 2),
                                               static_cast<int16_t>(code->width - 30)});
    testsupport::PushClick(frame, lineEnd.h, lineEnd.v);
    screen.Pump(10);
    testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    testsupport::PushText(frame, "Con1Out = Con1In * 2;");
    screen.Pump(60);
    ASSERT_NE(text().find("Con1Out = Con1In * 2;"), std::string::npos) << text();
    dialogs::ClearAlertLog();
    testsupport::PushKey(frame, SDL_SCANCODE_K, SDLK_k, nullptr, KMOD_LCTRL);
    screen.Pump(40);
    ASSERT_TRUE(doc->codeFresh) << testsupport::LastAlertText();
    testsupport::PushKey(frame, SDL_SCANCODE_S, SDLK_s, nullptr, KMOD_LCTRL);
    screen.Pump(40);
    testsupport::PushKey(frame, SDL_SCANCODE_W, SDLK_w, nullptr, KMOD_LCTRL);
    testsupport::PushKey(frame, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    screen.Pump(40);
    ASSERT_EQ(doubler->itsStructureDoc, nullptr) << "closed without a question";
    ASSERT_NE(doubler->Res(kVocabMCOD), nullptr) << "the block type keeps its code";
    ASSERT_EQ(doubler->NumConnectors(), 2);

    // The library window beside the model; each block type dragged from its row onto the
    // worksheet, below the tank.
    app->ExpandLibrary(library);
    ASSERT_TRUE(member(library->itsDoc, CVocabListDoc));
    auto* libraryDoc = static_cast<CVocabListDoc*>(library->itsDoc);
    libraryDoc->window->Move(10, 60);
    libraryDoc->window->ChangeSize(250, 560);
    libraryDoc->window->Select();
    screen.Pump(20);
    CVocab* display = nullptr;
    for (int32_t i = 1; CVocab* v = NthVocab(library, i); ++i)
        if (std::string(reinterpret_cast<char*>(v->vocabName + 1), v->vocabName[0]) == "Display") display = v;
    ASSERT_NE(display, nullptr);
    const size_t displaysBefore = BlocksOf(model->worksheet, display).size();
    auto dragIn = [&](CVocab* type, Point to) {
        int16_t row = 0;
        for (int32_t i = 1; CVocab* v = NthVocab(library, i); ++i)
            if (v == type) row = static_cast<int16_t>(i);
        const Point from = OnScreen(libraryDoc->itsSelector,
                                    Point{static_cast<int16_t>((row - 1) * kVocabRowHeight + kVocabRowHeight / 2), 60});
        const Point drop = OnScreen(model->pane, to);
        testsupport::PushClick(frame, from.h, from.v);
        screen.Pump(10);
        SDL_Delay(GetDblTime() * 1000 / 60 + 100);   // the press that drags is no double click
        testsupport::PushDrag(frame, from.h, from.v, drop.h, drop.v, 10);
        screen.Pump(40);
    };
    dragIn(doubler, Point{420, 300});
    dragIn(display, Point{420, 420});
    ASSERT_EQ(BlocksOf(model->worksheet, doubler).size(), 1u) << "the doubler placed";
    ASSERT_EQ(BlocksOf(model->worksheet, display).size(), displaysBefore + 1) << "a display placed";
    CBlock* twice = BlocksOf(model->worksheet, doubler)[0];
    CBlock* shown = BlocksOf(model->worksheet, display).back();
    CBlock* tank = sample::FindBlock(model->worksheet, sample::kTank);
    ASSERT_NE(tank, nullptr);

    // The model window in front again by a click on an empty place of it; then wires drawn
    // from each input to the output that feeds it: the tank's level into the doubler, the
    // doubler's output into the display.
    const Point empty = OnScreen(model->pane, Point{500, 250});
    testsupport::PushClick(frame, empty.h, empty.v);
    screen.Pump(20);
    constexpr uint8_t kTankLevelOut = 2;
    auto wire = [&](Point from, Point to) {
        testsupport::PushDrag(frame, from.h, from.v, to.h, to.v, 10);
        screen.Pump(40);
    };
    wire(ConnectorOnScreen(model, twice, 0), ConnectorOnScreen(model, tank, kTankLevelOut));
    wire(ConnectorOnScreen(model, shown, 0), ConnectorOnScreen(model, twice, 1));
    CNetList* in = twice->GetNetList(0);
    ASSERT_TRUE(in != nullptr && in->GetNumItems() > 0) << "the doubler's input is wired";
    CNetList* feed = shown->GetNetList(0);
    ASSERT_TRUE(feed != nullptr && feed->GetNumItems() > 0) << "the display's input is wired";

    // The display selected by a click and marked for the report with the worksheet's
    // command (its menu item lies in a submenu this fixture does not reach by the mouse).
    const Point displayAt = OnScreen(model->pane, Middle(shown->modWhere));
    testsupport::PushClick(frame, displayAt.h, displayAt.v);
    screen.Pump(10);
    model->pane->DoCommand(kCmdReportAddSelected);
    screen.Pump(20);
    ASSERT_TRUE(shown->GetReportOn()) << "the display is marked for the report";

    // Run with Ctrl+R: the display shows twice the tank's level.
    const std::string report = RunByKeys(screen, model, Point{500, 250});
    const double level = ReportValue(report, "Level");
    ASSERT_FALSE(std::isnan(level)) << report;
    std::vector<double> values;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (size_t tab = line.find('\t'); tab != std::string::npos) values.push_back(std::strtod(line.c_str() + tab + 1, nullptr));
    EXPECT_NE(std::find_if(values.begin(), values.end(), [&](double v) { return std::abs(v - 2 * level) < 1e-9 * std::abs(level); }),
              values.end()) << "the doubled level in the report:\n" << report;

    std::vector<uint32_t> shownPixels;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shownPixels));
    const std::string shot = testsupport::ScreenshotPath("structure-new-block-placed.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    // The placed block's face is white inside its frame: its shadow lies beside it, not in it.
    const Point face = OnScreen(model->pane, Point{static_cast<int16_t>(twice->modWhere.top + 6),
                                                  static_cast<int16_t>(twice->modWhere.left + 6)});
    EXPECT_EQ(shownPixels[static_cast<size_t>(face.v * kStructureShotWidth + face.h)] & 0xFFFFFF, 0xFFFFFFu);

    // Saved with Ctrl+S in front of the plotter the run opened, the model runs headless in a
    // program of its own to the same report.
    testsupport::PushClick(frame, empty.h, empty.v);
    screen.Pump(20);
    testsupport::PushKey(frame, SDL_SCANCODE_S, SDLK_s, nullptr, KMOD_LCTRL);
    screen.Pump(20);
    ASSERT_FALSE(model->dirty) << "saved";
    const std::string program = std::string(KORVAN_BUILD_DIR) + "/app/korvan";
    const std::string command = "XDG_CONFIG_HOME='" + screen.Config().Path() + "' '" + program + "' --headless '" +
                                model->path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << out;
    EXPECT_EQ(out.find("no block type"), std::string::npos) << out;
    std::string path = model->path;
    path.resize(path.size() - 4);
    std::ifstream headless(path + " Report.txt");
    std::stringstream headlessText;
    headlessText << headless.rdbuf();
    EXPECT_EQ(ReportValue(headlessText.str(), "Level"), level) << headlessText.str();
}

}  // namespace
#endif
