// The model's notebook window on the tank model: opened from the Model menu's command,
// titled after the model, its place and scroll position kept in the notebook when it
// closes and saved with the model, read back and used when it opens again; the model's
// notebook-open byte follows how it closed; renaming the model retitles it; its page
// grows with its contents up to the limit; a click while a run goes on does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CNotebookDoc.h"
#include "dialogs/CNotebookPane.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/DrawTools.h"
#include "framework/core/StandardCommands.h"
#include "framework/menus/CBartender.h"
#include "host/display/HeadlessDisplay.h"
#include "framework/core/CList.h"
#include "framework/text/CEditText.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/Preferences.h"
#include "shell/TextSettings.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/scrap/Scrap.h"

namespace {

constexpr int32_t kNotebookCommand = 1401;

std::string S(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class NotebookWindow : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        model_ = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", model_);
        ASSERT_TRUE(app_->OpenModelPath(model_));
        dialogs::ClearAlertLog();
    }
    void TearDown() override {
        gSimulation = false;
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    static CWorkShtDoc* Model() { return gActiveModelDoc; }
    static CNotebook* Book() { return static_cast<CNotebook*>(Model()->worksheet->notebook); }
    // The Model menu's Notebook command, as the model window's pane receives it.
    static CNotebookDoc* OpenFromMenu() {
        static_cast<CBureaucrat*>(Model()->mainPane)->DoCommand(kNotebookCommand);
        return Book() != nullptr && member(Book()->itsDoc, CNotebookDoc) ? static_cast<CNotebookDoc*>(Book()->itsDoc)
                                                                         : nullptr;
    }
    static Rect GlobalInterior(CWindow* w) {
        LongRect frame{};
        w->GetFrame(&frame);
        Rect global{};
        w->FrameToGlobalR(&frame, &global);
        MacInsetRect(&global, 1, 1);
        return global;
    }
    static std::vector<int> Corners(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }
    // A menu item's state after the chain of command has updated the menus.
    static MenuHandle ItemOf(int32_t command, int16_t* item) {
        int16_t menuID = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, item);
        return menu;
    }
    static bool Enabled(MenuHandle menu, int16_t item) { return menu != nullptr && ((**menu).enableFlags >> item & 1) != 0; }
    static bool Enabled(int32_t command) {
        int16_t item = 0;
        MenuHandle menu = ItemOf(command, &item);
        return Enabled(menu, item);
    }
    static bool Marked(int32_t command) {
        int16_t item = 0, mark = 0;
        MenuHandle menu = ItemOf(command, &item);
        if (menu == nullptr) return false;
        GetItemMark(menu, item, &mark);
        return mark == 18;   // the check mark
    }
    // The item of `menuID` that opens submenu `sub`.
    static bool SubmenuItemEnabled(int16_t menuID, int16_t sub) {
        MenuHandle menu = gBartender->FindMacMenu(menuID);
        for (int16_t i = 1; menu != nullptr && i <= CountMItems(menu); ++i) {
            int16_t cmd = 0, mark = 0;
            GetItemCmd(menu, i, &cmd);
            GetItemMark(menu, i, &mark);
            if (cmd == kHierItemCmd && mark == sub) return Enabled(menu, i);
        }
        return false;
    }
    static std::vector<char> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Reopen() {
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        ASSERT_TRUE(app_->OpenModelPath(model_));
    }

    testsupport::TempFolder config_{"nbconfig"};
    testsupport::TempFolder folder_{"nbmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    std::string model_;
};

TEST_F(NotebookWindow, OpensFromTheModelMenuAndKeepsItsPlaceThroughSaveAndReopen) {
    ASSERT_EQ(Model()->worksheet->notebook, nullptr);
    CNotebookDoc* doc = OpenFromMenu();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->window->IsVisible());
    EXPECT_EQ(Book()->itsPane, doc->itsPane);
    EXPECT_EQ(doc->itsPane->itsWorkSht, Model()->worksheet);
    Str255 title;
    doc->window->GetTitle(title);
    EXPECT_EQ(S(title), "Notebook of Tank.mok");
    EXPECT_EQ(S(doc->footerText), "Notebook of Tank.mok - ");
    EXPECT_EQ(Model()->document.doc.openNotebook, 1);
    // The menu command again brings the same window forward.
    EXPECT_EQ(OpenFromMenu(), doc);

    doc->window->Move(220, 150);
    doc->window->ChangeSize(320, 240);
    const Rect placed = GlobalInterior(doc->window);
    const LongPt scrolled{40, 0};
    doc->itsPane->ScrollTo(&scrolled, false);
    EXPECT_TRUE(doc->Close(false));
    EXPECT_EQ(Book()->itsDoc, nullptr);
    EXPECT_EQ(Corners(Book()->windowRect), Corners(placed));
    EXPECT_EQ(Book()->scrollPos.v, 40);
    EXPECT_EQ(Model()->document.doc.openNotebook, 0) << "closed by the user";

    ASSERT_TRUE(Model()->DoSave());
    const std::vector<char> saved = Bytes(model_);
    Reopen();
    ASSERT_NE(Book(), nullptr) << "the notebook is read with the model";
    EXPECT_EQ(Corners(Book()->windowRect), Corners(placed));
    // Saved again unchanged, the file is the same to the byte.
    ASSERT_TRUE(Model()->DoSave());
    EXPECT_EQ(Bytes(model_), saved);

    doc = OpenFromMenu();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Corners(GlobalInterior(doc->window)), Corners(placed)) << "the window comes back where it was";
    LongPt position{};
    doc->itsPane->GetPosition(&position);
    EXPECT_EQ(position.v, 40);
}

// The Develop menu's notebook command, beside the debugger's, opens the same notebook.
TEST_F(NotebookWindow, TheDevelopMenusNotebookItemOpensItToo) {
    constexpr int32_t kDevelopNotebookCommand = 1402;
    constexpr int16_t kDevelopMenu = 1500;
    Model()->window->Select();
    gBartender->UpdateAllMenus();
    int16_t item = 0;
    MenuHandle menu = ItemOf(kDevelopNotebookCommand, &item);
    ASSERT_NE(menu, nullptr) << "the command is in a menu";
    EXPECT_EQ((**menu).menuID, kDevelopMenu);
    EXPECT_TRUE(Enabled(menu, item));
    EXPECT_FALSE(Marked(kDevelopNotebookCommand)) << "the notebook holds nothing yet";
    gGopher->DoCommand(kDevelopNotebookCommand);
    ASSERT_NE(Book(), nullptr);
    ASSERT_TRUE(member(Book()->itsDoc, CNotebookDoc));
    EXPECT_TRUE(Book()->itsDoc->window->IsVisible());
    EXPECT_EQ(OpenFromMenu(), Book()->itsDoc) << "one notebook for both commands";
}

// Saved while the window is open, the model keeps where the window is then.
TEST_F(NotebookWindow, ASaveWithTheWindowOpenKeepsItsPlace) {
    CNotebookDoc* doc = OpenFromMenu();
    ASSERT_NE(doc, nullptr);
    doc->window->Move(240, 160);
    doc->window->ChangeSize(300, 220);
    const Rect placed = GlobalInterior(doc->window);
    const LongPt scrolled{40, 0};
    doc->itsPane->ScrollTo(&scrolled, false);
    ASSERT_TRUE(Model()->DoSave());
    Reopen();
    ASSERT_NE(Book(), nullptr);
    EXPECT_EQ(Corners(Book()->windowRect), Corners(placed));
    EXPECT_EQ(Book()->scrollPos.v, 40);
    doc = OpenFromMenu();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Corners(GlobalInterior(doc->window)), Corners(placed));
}

TEST_F(NotebookWindow, ClosingWithTheModelKeepsTheOpenByteAndRenamingRetitles) {
    struct Case { Boolean quitting; uint8_t byte; };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.quitting ? "quitting" : "closed by the user");
        CNotebookDoc* doc = OpenFromMenu();
        ASSERT_NE(doc, nullptr);
        doc->Close(c.quitting);
        EXPECT_EQ(Model()->document.doc.openNotebook, c.byte);
    }
    CNotebookDoc* doc = OpenFromMenu();
    ASSERT_NE(doc, nullptr);
    Model()->SetName(reinterpret_cast<const unsigned char*>("\011Other.mok"));
    Str255 title;
    doc->window->GetTitle(title);
    EXPECT_EQ(S(title), "Notebook of Other.mok");
    EXPECT_EQ(S(doc->footerText), "Notebook of Other.mok - ");
    Handle header = doc->itsHeader->GetTextHandle();
    EXPECT_EQ(std::string(*header, *header + GetHandleSize(header)), "Notebook of Other.mok");
    // The model goes with its notebook window open: no window is left behind.
    const int32_t windows = gDesktop->windows->GetNumItems();
    Model()->Dispose();
    EXPECT_LT(gDesktop->windows->GetNumItems(), windows - 1);
}

TEST_F(NotebookWindow, ThePageGrowsWithItsContentsUpToTheLimit) {
    CNotebookDoc* doc = OpenFromMenu();
    ASSERT_NE(doc, nullptr);
    CNotebookPane* page = doc->itsPane;
    // Something far down the page: the bounds reach its bottom plus a frame less 40.
    auto* item = new CPane;
    item->IPane(page, page, 40, 20, 10, 2000, sizFIXEDLEFT, sizFIXEDTOP);
    item->Show();
    const int32_t frameHeight = page->frame.bottom - page->frame.top;
    page->RefreshLongRect(&page->frame);
    LongRect bounds;
    page->GetBounds(&bounds);
    EXPECT_EQ(bounds.bottom, 2000 + 20 + 1 + frameHeight - 40);
    EXPECT_TRUE(dialogs::AlertLog().empty());

    // Past 31000 the page grows no more than 40 at a time: error 179, bounds kept.
    const LongRect tall{0, 0, 31000, bounds.right};
    page->SetBounds(&tall);
    item->Place(10, 31100, false);
    page->RefreshLongRect(&page->frame);
    page->GetBounds(&bounds);
    EXPECT_EQ(bounds.bottom, 31000);
    ASSERT_FALSE(dialogs::AlertLog().empty());
}

TEST_F(NotebookWindow, AClickWhileARunGoesOnChangesNothing) {
    CNotebookDoc* doc = OpenFromMenu();
    ASSERT_NE(doc, nullptr);
    CNotebookPane* page = doc->itsPane;
    page->lastClickPt = Point{3, 3};
    gSimulation = true;
    page->DoClick(Point{50, 60}, 0, 0);
    EXPECT_EQ(page->lastClickPt.v, 3);
    gSimulation = false;
    page->DoClick(Point{50, 60}, 0, 0);
    EXPECT_EQ(page->lastClickPt.v, 50);
}

// What the model's worksheet shows is chosen from the Model menu's Show submenu with the
// notebook window in front as with the model window: each item is enabled, marked by the
// model's setting, and flips that setting of the model.
TEST_F(NotebookWindow, TheWorksheetsShowCommandsWorkFromTheNotebook) {
    CNotebookDoc* doc = OpenFromMenu();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(gGopher, doc->itsPane);
    CWorkSht* ws = Model()->worksheet;
    ModelDocRecord& d = Model()->document.doc;
    struct Case {
        int32_t command;
        std::function<bool()> on;
    };
    const Case cases[] = {
        {2025, [&] { return d.showBlockNumbers != 0; }},
        {2018, [&] { return d.showSimOrder != 0; }},
        {2011, [] { return gShowNamedSigs != 0; }},
        {2012, [&] { return ws->ConnectionsHidden(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        for (int round = 0; round < 2; ++round) {
            const bool before = c.on();
            gBartender->UpdateAllMenus();
            EXPECT_TRUE(Enabled(c.command));
            EXPECT_TRUE(SubmenuItemEnabled(130, 69)) << "the Model menu opens its Show submenu";
            EXPECT_EQ(Marked(c.command), before);
            ws->dirty = 0;
            gGopher->DoCommand(c.command);   // as the menu choice sends it
            EXPECT_NE(c.on(), before);
            EXPECT_NE(ws->dirty, 0);
            EXPECT_EQ(gGopher, doc->itsPane) << "the notebook stays in front";
        }
    }
}

// Drawing objects on the notebook's page: made by dragging with the shape tools, saved in
// the notebook's record and read back the same, deleted, copied and pasted undoably.
class NotebookDrawings : public NotebookWindow {
protected:
    void Pump() {
        for (int i = 0; i < 300 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
        for (int i = 0; i < 3; ++i) app_->Process1Event();
    }
    static CDrawList* Draws() { return Book()->drawList; }
    static std::vector<int> Bounds(int32_t i) { return Corners(Draws()->ObjectAt(i)->bounds); }
    // Drags with `tool` across the page from (h, v) to (h2, v2), in the page's coordinates.
    void DrawWith(CNotebookDoc* doc, int16_t tool, int16_t h, int16_t v, int16_t h2, int16_t v2) {
        gDrawTool = tool;
        CNotebookPane* page = doc->itsPane;
        page->Prepare();
        const LongRect from{v, h, v2, h2};
        Rect global;
        page->FrameToGlobalR(&from, &global);
        host::Headless().PostMouseMove(global.left, global.top);
        host::Headless().PostDrag(global.left, global.top, global.right, global.bottom, 6);
        Pump();
    }
};

TEST_F(NotebookDrawings, ShapesDrawnOnThePageAreSavedAndReadBack) {
    CNotebookDoc* doc = OpenFromMenu();
    ASSERT_NE(doc, nullptr);
    doc->window->Move(20, 60);
    doc->window->ChangeSize(400, 300);
    Pump();
    DrawWith(doc, kToolRect, 30, 40, 130, 100);
    DrawWith(doc, kToolOval, 150, 60, 230, 160);
    ASSERT_EQ(Draws()->GetNumItems(), 2);
    EXPECT_EQ(gDrawTool, kToolBlockArrow) << "the tool goes back to the arrow";
    EXPECT_FALSE(Book()->IsEmpty());
    EXPECT_TRUE(Model()->dirty || Model()->worksheet->dirty);
    const std::vector<int> rect = Bounds(1), oval = Bounds(2);
    EXPECT_EQ(rect[2] - rect[0], 60);
    EXPECT_EQ(rect[3] - rect[1], 100);
    // Drawn on the page: the rectangle's frame line in black.
    doc->itsPane->Prepare();
    const LongRect edge{rect[0], rect[1], rect[2], rect[3]};
    Rect g;
    doc->itsPane->FrameToGlobalR(&edge, &g);
    Pump();
    auto pixel = [](int h, int v) { return ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF; };
    EXPECT_EQ(pixel(g.left, (g.top + g.bottom) / 2), 0u);

    ASSERT_TRUE(Model()->DoSave());
    const std::vector<char> saved = Bytes(model_);
    Reopen();
    ASSERT_NE(Book(), nullptr);
    ASSERT_EQ(Draws()->GetNumItems(), 2);
    EXPECT_EQ(Bounds(1), rect);
    EXPECT_EQ(Bounds(2), oval);
    EXPECT_EQ(Draws()->ObjectAt(2)->kind, kDrawOval);
    ASSERT_TRUE(Model()->DoSave());
    EXPECT_EQ(Bytes(model_), saved) << "the drawings are written back as they were read";
}

TEST_F(NotebookDrawings, DrawingsAreDeletedCopiedAndPastedUndoably) {
    CNotebookDoc* doc = OpenFromMenu();
    ASSERT_NE(doc, nullptr);
    doc->window->Move(20, 60);
    doc->window->ChangeSize(400, 300);
    Pump();
    DrawWith(doc, kToolRect, 30, 40, 130, 100);
    DrawWith(doc, kToolOval, 150, 60, 230, 160);
    ASSERT_EQ(Draws()->GetNumItems(), 2);
    CNotebookPane* page = doc->itsPane;

    gDrawTool = kToolBlockArrow;
    page->DoCommand(23);   // select all
    EXPECT_EQ(Draws()->SetNumSelected(), 2);
    page->DoCommand(21);   // clear
    EXPECT_EQ(Draws()->GetNumItems(), 0);
    doc->DoCommand(cmdUndo);
    ASSERT_EQ(Draws()->GetNumItems(), 2);
    doc->DoCommand(cmdUndo);   // redo
    EXPECT_EQ(Draws()->GetNumItems(), 0);
    doc->DoCommand(cmdUndo);
    ASSERT_EQ(Draws()->GetNumItems(), 2);

    // The rectangle alone copied; two pastes at the last click step 8 pixels apart.
    Draws()->UnselectAll();
    Draws()->ObjectAt(1)->SelectDrwObj(false, false);
    page->DoCommand(19);
    page->lastClickPt = Point{120, 200};
    page->DoCommand(20);
    page->DoCommand(20);
    ASSERT_EQ(Draws()->GetNumItems(), 4);
    const std::vector<int> first = Bounds(1), once = Bounds(3), twice = Bounds(4);
    EXPECT_EQ(once[2] - once[0], first[2] - first[0]);
    EXPECT_EQ(once[3] - once[1], first[3] - first[1]);
    EXPECT_EQ(twice[0] - once[0], 8);
    EXPECT_EQ(twice[1] - once[1], 8);
    doc->DoCommand(cmdUndo);
    EXPECT_EQ(Draws()->GetNumItems(), 3);
}

// The right button brings menus: on a drawing its edit commands and its place in the
// drawing order, on the bare page paste, select all and the way back to the arrow.
TEST_F(NotebookDrawings, RightClickMenusOrderAndSelectTheDrawings) {
    CNotebookDoc* doc = OpenFromMenu();
    ASSERT_NE(doc, nullptr);
    doc->window->Move(20, 60);
    doc->window->ChangeSize(400, 300);
    Pump();
    DrawWith(doc, kToolRect, 30, 20, 130, 60);
    DrawWith(doc, kToolOval, 150, 20, 230, 80);
    ASSERT_EQ(Draws()->ObjectAt(1)->kind, kDrawRect);
    CNotebookPane* page = doc->itsPane;
    ZeroScrap();
    // A right click let go where it was pressed; the menu opens under the mouse and takes
    // the next click, on item `item`.
    auto rightClick = [&](int16_t h, int16_t v, int item) {
        page->Prepare();
        const LongRect at{v, h, v, h};
        Rect g;
        page->FrameToGlobalR(&at, &g);
        const int16_t itemV = static_cast<int16_t>(g.top + 6 + (item - 1) * 16);
        const auto itemH = static_cast<int16_t>(g.left + 12);
        host::Headless().PostMouseMove(g.left, g.top);
        host::Headless().PostMouseDown(g.left, g.top, 0x1000);
        host::Headless().PostMouseUp(g.left, g.top, 0x1000);
        host::Headless().PostPause(2);
        host::Headless().PostMouseMove(itemH, itemV);
        host::Headless().PostClick(itemH, itemV);
        Pump();
    };
    gDrawTool = kToolBlockArrow;
    rightClick(31, 40, 8);   // on the rectangle's left edge: Bring to Front
    ASSERT_EQ(Draws()->GetNumItems(), 2);
    EXPECT_EQ(Draws()->ObjectAt(2)->kind, kDrawRect) << "the rectangle is drawn last";
    EXPECT_EQ(Draws()->ObjectAt(1)->kind, kDrawOval);
    rightClick(31, 50, 7);   // Send to Back
    EXPECT_EQ(Draws()->ObjectAt(1)->kind, kDrawRect);

    Draws()->UnselectAll();
    rightClick(300, 200, 2);   // the bare page: Select All
    EXPECT_EQ(Draws()->SetNumSelected(), 2);
    gDrawTool = kCloneTool;
    rightClick(310, 210, 4);   // with the clone tool: back to the arrow
    EXPECT_EQ(gDrawTool, kToolBlockArrow);
    EXPECT_EQ(Draws()->GetNumItems(), 2);
}

// The page's text commands set the model document's text, not the program's, undoably.
TEST_F(NotebookWindow, TextCommandsSetTheModelsTextUndoably) {
    CNotebookDoc* doc = OpenFromMenu();
    ASSERT_NE(doc, nullptr);
    CNotebookPane* page = doc->itsPane;
    page->BecomeGopher(true);
    ASSERT_EQ(gGopher, page);
    ModelDocRecord& d = Model()->document.doc;
    const uint8_t style = d.textStyle;
    const uint8_t programStyle = gFontStyle;
    d.textJust = 0;
    page->DoCommand(40);   // right
    EXPECT_EQ(d.textJust, -1);
    page->DoCommand(42);   // centre
    EXPECT_EQ(d.textJust, 1);
    doc->DoCommand(cmdUndo);
    EXPECT_EQ(d.textJust, -1);
    page->DoCommand(32);   // italic
    EXPECT_EQ(d.textStyle, uint8_t(style ^ 2));
    EXPECT_EQ(gFontStyle, programStyle) << "the program's current text is left alone";
    EXPECT_TRUE(Model()->dirty || Model()->worksheet->dirty);
    doc->DoCommand(cmdUndo);
    EXPECT_EQ(d.textStyle, style);
}

}  // namespace
