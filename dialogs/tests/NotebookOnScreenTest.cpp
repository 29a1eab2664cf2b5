// The model's notebook on the real display (SDL2, under Xvfb when there is no display):
// opened from the Model menu by the mouse, two fields of the Tank's dialog dragged onto it
// with the clone tool, the Model menu opened again over the notebook in front; the
// notebook shows both clones with the block's values in them. With the clone tool a
// rubber band drawn over both selects both, and a double click on one opens the Tank's
// dialog with that item selected.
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
#include "dialogs/CNotebookDoc.h"
#include "dialogs/CNotebookPane.h"
#include "framework/core/CKorvanArray.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWorkShtDoc.h"
#include "testsupport/EventTurns.h"
#include "testsupport/PixelCounts.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/menus/MenuData.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kNotebookShotWidth = 800, kNotebookShotHeight = 600;
constexpr int16_t kNotebookLevelField = 3, kNumberField = 4;
constexpr int32_t kNotebookShotCommand = 1401;
constexpr int kItemHeight = 16;

using testsupport::PaneOnScreen;

CNotebook* Book(CWorkShtDoc* model) { return static_cast<CNotebook*>(model->worksheet->notebook); }

TEST(NotebookOnScreen, TheNotebookShowsTwoClonedFields) {
    testsupport::ProgramOnScreen screen("nbos");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kNotebookShotWidth, kNotebookShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    ASSERT_NE(screen.OpenTank(), nullptr);
    CWorkShtDoc* model = gActiveModelDoc;
    model->window->Move(10, 60);
    model->window->ChangeSize(380, 240);
    auto pump = [&](int turns) {
        for (int turn = 0; turn < turns; ++turn) {
            app->Process1Event();
            SDL_Delay(1);
        }
    };
    // Turns until `done`, or `turns` at most: an idle turn waits as long as the front
    // window's idle time asks.
    auto pumpUntil = [&](auto done, int turns) {
        for (int turn = 0; turn < turns && !done(); ++turn) {
            app->Process1Event();
            SDL_Delay(1);
        }
    };
    auto click = [&](Point p) { testsupport::PushClick(frame, p.h, p.v); };
    pump(2);

    // Model > Notebook, by the mouse: a click on the title opens the menu, one on the item
    // chooses it.
    int16_t menuID = 0, item = 0;
    MenuHandle menu = nullptr;
    gBartender->FindMenuItem(kNotebookShotCommand, &menuID, &menu, &item);
    ASSERT_GT(item, 0);
    const menus::BarMenu* title = nullptr;
    for (const menus::BarMenu& b : menus::State().bar)
        if ((*b.menu)->menuID == menuID) title = &b;
    ASSERT_NE(title, nullptr);
    const Point titleAt{static_cast<int16_t>(GetMBarHeight() / 2), static_cast<int16_t>((title->left + title->right) / 2)};
    const Point itemAt{static_cast<int16_t>(GetMBarHeight() + (item - 1) * kItemHeight + kItemHeight / 2),
                       static_cast<int16_t>(title->left + 30)};
    click(titleAt);
    click(itemAt);
    pumpUntil([&] { return Book(model) != nullptr && SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0; }, 40);
    ASSERT_NE(Book(model), nullptr);
    auto* doc = static_cast<CNotebookDoc*>(Book(model)->itsDoc);
    ASSERT_TRUE(member(doc, CNotebookDoc));
    doc->window->Move(10, 330);
    doc->window->ChangeSize(380, 240);
    pump(2);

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
    dialog->Move(420, 60);
    gDrawTool = kCloneTool;
    pump(2);

    // Each field dragged as a person drags it: press, move over the notebook, release.
    const int16_t fields[] = {kNotebookLevelField, kNumberField};
    const Point drops[] = {{400, 60}, {460, 60}};   // (v, h) on the notebook's page
    for (int k = 0; k < 2; ++k) {
        dialog->Select();
        pump(3);
        auto* field = static_cast<CPane*>(dialog->FindViewByID(fields[k]));
        ASSERT_NE(field, nullptr);
        testsupport::DragPaneTo(frame, field, drops[k]);
        pumpUntil([&] { return GetClientCount(Book(model)->cloneList) == k + 1; }, 40);
    }
    gDrawTool = 1;
    pump(2);
    ASSERT_EQ(GetClientCount(Book(model)->cloneList), 2);

    // The notebook in front, its Model menu opened and closed again by the mouse: the
    // menus are those of a window the program knows.
    doc->window->Select();
    pump(2);
    {
        CloneClientRec rec;
        ASSERT_TRUE(GetClientRecord(Book(model)->cloneList, 0, &rec));
        const Rect c = PaneOnScreen(static_cast<CPane*>(rec.pane));
        click(Point{static_cast<int16_t>((c.top + c.bottom) / 2), static_cast<int16_t>(c.left + 6)});   // typing in it
        pumpUntil([&] { return SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0; }, 40);
        pump(2);
    }
    click(Point{0, 0});   // the menu bar away from any title: no double click on the title
    click(titleAt);
    menus::MenuContents contents;
    menus::Read(menu, contents);
    for (size_t i = 1; i <= contents.items.size(); ++i)
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, itemAt.h,
                               static_cast<int>(GetMBarHeight() + (i - 1) * kItemHeight + kItemHeight / 2));
    click(Point{static_cast<int16_t>(kNotebookShotHeight - 10), static_cast<int16_t>(kNotebookShotWidth - 10)});
    // Notebook chosen again over the notebook: the same window stays in front.
    click(titleAt);
    click(itemAt);
    pumpUntil([&] { return SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0; }, 40);
    pump(3);
    EXPECT_TRUE(doc->window->IsVisible());
    EXPECT_EQ(Book(model)->itsDoc, doc);
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), doc->window);

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    ASSERT_EQ(shown.size(), static_cast<size_t>(kNotebookShotWidth * kNotebookShotHeight));
    const std::string shot = testsupport::ScreenshotPath("notebook-clones.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    const Rect page = PaneOnScreen(static_cast<CPane*>(doc->itsPane));
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        CloneClientRec rec;
        ASSERT_TRUE(GetClientRecord(Book(model)->cloneList, k, &rec));
        ASSERT_TRUE(member(rec.pane, CDialogTextKorvan));
        const Rect c = PaneOnScreen(static_cast<CPane*>(rec.pane));
        EXPECT_GE(c.left, page.left);
        EXPECT_LE(c.right, page.right);
        EXPECT_GE(c.top, page.top);
        EXPECT_LE(c.bottom, page.bottom);
        EXPECT_LE(std::abs(c.left - drops[k].h), 4);
        EXPECT_LE(std::abs(c.top - drops[k].v), 4);
        // The value's digits, dark on the field's white.
        const testsupport::FieldInk ink = testsupport::FieldInkOf(shown, kNotebookShotWidth, c);
        EXPECT_GT(ink.dark, 5) << "the value's digits";
        EXPECT_GT(ink.white, ink.dark) << "on the field's white";
    }
}

TEST(NotebookOnScreen, ARubberBandSelectsBothClonesAndADoubleClickOpensTheDialogOnOne) {
    testsupport::ProgramOnScreen screen("nbband");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kNotebookShotWidth, kNotebookShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    ASSERT_NE(screen.OpenTank(), nullptr);
    CWorkShtDoc* model = gActiveModelDoc;
    model->window->Move(10, 60);
    model->window->ChangeSize(380, 240);
    auto pump = [&](int turns) {
        for (int turn = 0; turn < turns; ++turn) {
            app->Process1Event();
            SDL_Delay(1);
        }
    };
    auto pumpUntil = [&](auto done, int turns) {
        for (int turn = 0; turn < turns && !done(); ++turn) {
            app->Process1Event();
            SDL_Delay(1);
        }
    };
    auto quiet = [] { return SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0; };
    static_cast<CBureaucrat*>(model->mainPane)->DoCommand(kNotebookShotCommand);
    ASSERT_NE(Book(model), nullptr);
    auto* doc = static_cast<CNotebookDoc*>(Book(model)->itsDoc);
    ASSERT_TRUE(member(doc, CNotebookDoc));
    doc->window->Move(10, 330);
    doc->window->ChangeSize(380, 240);
    pump(2);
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
    dialog->Move(420, 60);
    gDrawTool = kCloneTool;
    pump(2);
    const int16_t fields[] = {kNotebookLevelField, kNumberField};
    const Point drops[] = {{400, 60}, {400, 200}};   // (v, h): side by side on the page
    for (int k = 0; k < 2; ++k) {
        dialog->Select();
        pump(3);
        testsupport::DragPaneTo(frame, static_cast<CPane*>(dialog->FindViewByID(fields[k])), drops[k]);
        pumpUntil([&] { return GetClientCount(Book(model)->cloneList) == k + 1; }, 40);
    }
    ASSERT_EQ(GetClientCount(Book(model)->cloneList), 2);
    static_cast<CKorvanDlgDoc*>(block->openDoc)->DlgOK(true);
    doc->window->Select();
    pump(4);
    CNotebookPane* page = doc->itsPane;
    CPane* clones[2];
    for (int k = 0; k < 2; ++k) {
        CloneClientRec rec;
        ASSERT_TRUE(GetClientRecord(Book(model)->cloneList, k, &rec));
        clones[k] = static_cast<CPane*>(rec.pane);
    }

    // The rubber band: pressed on the bare page above and left of both, let go below and
    // right of both.
    const Rect a = PaneOnScreen(clones[0]), b = PaneOnScreen(clones[1]);
    testsupport::PushDrag(frame, std::min(a.left, b.left) - 12, std::min(a.top, b.top) - 12,
                          std::max(a.right, b.right) + 12, std::max(a.bottom, b.bottom) + 12, 8);
    pumpUntil(quiet, 60);
    pump(4);
    ASSERT_EQ(page->selection->GetNumItems(), 2) << "both clones in the band";
    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    std::string shot = testsupport::ScreenshotPath("notebook-band.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    for (CPane* clone : clones) {
        // A selected clone shows inverted: its white turned dark.
        const testsupport::FieldInk ink = testsupport::FieldInkOf(shown, kNotebookShotWidth, PaneOnScreen(clone));
        EXPECT_GT(ink.dark, ink.white) << "shown selected";
    }

    // A double click on the first clone: the Tank's dialog opens with that item selected.
    const Rect first = PaneOnScreen(clones[0]);
    const int h = first.left + 8, v = (first.top + first.bottom) / 2;
    testsupport::PushClick(frame, h, v);
    testsupport::PushClick(frame, h, v);
    pumpUntil([&] { return member(block->openDoc, CKorvanDlgDoc) && quiet(); }, 60);
    pump(4);
    ASSERT_TRUE(member(block->openDoc, CKorvanDlgDoc)) << "the double click opened the block's dialog";
    CKorvanDlgPane* canvas = static_cast<CKorvanDlgDoc*>(block->openDoc)->itsDialog->itsContent;
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(canvas->selection->GetNumItems(), 1);
    auto* item = static_cast<CView*>(canvas->selection->FirstItem());
    EXPECT_EQ(item->viewID, clones[0]->viewID) << "the dialog's own item of the clone";
    EXPECT_EQ(gDrawTool, kCloneTool);
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    shot = testsupport::ScreenshotPath("notebook-double-click.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    // The selected item is framed in black all round.
    const Rect r = PaneOnScreen(static_cast<CPane*>(item));
    auto dark = [&](int x, int y) { return (shown[static_cast<size_t>(y * kNotebookShotWidth + x)] & 0xFF) < 0x40; };
    int framed = 0, edge = 0;
    for (int x = r.left; x < r.right; ++x, edge += 2) framed += dark(x, r.top) + dark(x, r.bottom - 1);
    for (int y = r.top; y < r.bottom; ++y, edge += 2) framed += dark(r.left, y) + dark(r.right - 1, y);
    EXPECT_GT(framed * 10, edge * 8) << "the item shows selected in the dialog";
    gDrawTool = 1;
}

}  // namespace
#endif
