// modelwindow/tests/WorksheetSettingsTest.cpp
// The model window's setting commands on the tank model: each flips its setting of the
// model and marks its menu item, the style of new connections, the report and trace
// membership of blocks, the text commands (undoable, the pane's only while it is the
// gopher), and the blocks of a library's menu placed on the worksheet.
#include <algorithm>
#include <cstring>
#include <string>
#include <functional>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWireChangeTask.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "shell/PreferenceGlobals.h"
#include "shell/TextSettings.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

// The tests send command numbers to the tank model's pane and read the outcome from the document
// record, the worksheet and the menus' mark and enable bits. Menu state is brought up to date only
// by Update, so a check of a mark or an enabled item needs an Update after the change it looks
// for. Helpers in the fixture turn a command into its menu item and list the worksheet's blocks.
// State that outlives a test, such as the display, the worksheet view or a library's menu, is put
// back by the test that replaced it.
constexpr int16_t kCheckMark = 18;

// Opens the tank model anew for each test, with its window selected, tool 1 chosen and the pane as
// gopher. The pane and worksheet pointers are taken from the document and are not freed here.
class WorksheetSettings : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        // A fatal failure here makes gtest skip the test body, so the tests may use the three
        // pointers without checking them.
        ASSERT_NE(doc_, nullptr);
        pane_ = doc_->pane;
        ws_ = doc_->worksheet;
        doc_->window->Select();
        gDrawTool = 1;
        pane_->BecomeGopher(true);
    }
    ModelDocRecord& Doc() { return doc_->document.doc; }
    // The menus as the model window's chain leaves them.
    void Update() { gBartender->UpdateAllMenus(); }
    // The menu pointer starts as null and stays so when the command is found nowhere; that fails
    // the test and returns before the mark is read. A mark other than the check mark counts as
    // unmarked.
    bool Marked(int32_t command) {
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        EXPECT_NE(menu, nullptr) << "command " << command << " is in a menu";
        if (menu == nullptr) return false;
        int16_t mark = 0;
        GetItemMark(menu, item, &mark);
        return mark == kCheckMark;
    }
    // Bit n of enableFlags belongs to item n, so item 3 is tested with mask 8; bit 0 stands for
    // the whole menu and is not looked at. A command in no menu reads as disabled, without a
    // failure as in Marked.
    bool Enabled(int32_t command) {
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        if (menu == nullptr) return false;
        return (((**menu).enableFlags >> item) & 1) != 0;
    }
    // The list counts from 1 and may hold null entries, which are skipped. The blocks come in list
    // order, so Blocks()[0] is the same block from call to call while the list is unchanged.
    std::vector<CWorkShtObj*> Blocks() {
        std::vector<CWorkShtObj*> found;
        for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i)
            if (auto* o = static_cast<CWorkShtObj*>(ws_->objects->NthItem(i)); o != nullptr && o->objKind == kObjLibraryBlock)
                found.push_back(o);
        return found;
    }
    // Counts objects of every kind, not only blocks, and leaves out null entries.
    int32_t Count() {
        int32_t n = 0;
        for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i) n += ws_->objects->NthItem(i) != nullptr;
        return n;
    }

    CWorkShtDoc* doc_ = nullptr;
    CWorkShtPane* pane_ = nullptr;
    CWorkSht* ws_ = nullptr;
};

TEST_F(WorksheetSettings, EachSettingCommandFlipsItsSettingAndItsMark) {
    // The getter is called again for every check, so it sees the setting as it is then.
    // markedWhenOn is false where the menu item says the opposite of the field.
    struct Case {
        int32_t command;
        std::function<bool()> on;
        bool markedWhenOn, dirties;
    };
    const Case cases[] = {
        {2049, [&] { return Doc().showBlockLabels != 0; }, true, true},
        {2025, [&] { return Doc().showBlockNumbers != 0; }, true, true},
        {2018, [&] { return Doc().showSimOrder != 0; }, true, true},
        {2011, [&] { return gShowNamedSigs != 0; }, true, true},
        {2012, [&] { return ws_->ConnectionsHidden(); }, true, true},
        {1250, [&] { return Doc().showConnectionTypes != 0; }, true, true},
        {2000, [&] { return Doc().showPageBreaks != 0; }, true, true},
        {2028, [&] { return Doc().locked != 0; }, true, true},
        {2070, [&] { return Doc().snapToGridOff != 0; }, false, false},   // marked while snapping
        {2050, [&] { return Doc().generateReport != 0; }, true, true},
        {2054, [&] { return Doc().showReportMarks != 0; }, true, true},
        {2040, [&] { return Doc().generateTrace != 0; }, true, true},
        {2044, [&] { return Doc().showTraceMarks != 0; }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Two rounds test both directions and leave the setting as it was found.
        for (int round = 0; round < 2; ++round) {
            const bool before = c.on();
            // Cleared in each round, so that the flag read below can only come from this command.
            ws_->dirty = 0;
            pane_->DoCommand(c.command);
            EXPECT_NE(c.on(), before);
            EXPECT_EQ(ws_->dirty != 0, c.dirties);
            Update();
            // For 2070 the field means snapping is off: at 1 the comparison with false gives
            // unmarked, at 0 it gives marked.
            EXPECT_EQ(Marked(c.command), c.on() == c.markedWhenOn);
        }
    }
    // 2034 is the program's setting, not the model's.
    const Boolean debug = gShowDebugMsg;
    pane_->DoCommand(2034);
    EXPECT_NE(gShowDebugMsg, debug);
    // The global outlives this test, so the old value goes back for the tests after it.
    gShowDebugMsg = debug;
}

TEST_F(WorksheetSettings, LockingTheModelLocksTheToolsAndTheEditCommands) {
    // The value -1 tells "never called" from the 0 and 1 that the commands must deliver.
    struct ToolsView : WorksheetView {
        void SetToolsLocked(Boolean l) override { locked = l; }
        int locked = -1;
    } view;
    WorksheetView& saved = TheWorksheetView();
    SetWorksheetView(view);
    pane_->DoCommand(2028);
    EXPECT_EQ(view.locked, 1);
    Update();
    EXPECT_FALSE(Enabled(2025)) << "show block numbers waits for the model to be unlocked";
    EXPECT_FALSE(Enabled(23));
    // The same command unlocks, so the view must now hear 0 and the items must come back.
    pane_->DoCommand(2028);
    EXPECT_EQ(view.locked, 0);
    Update();
    EXPECT_TRUE(Enabled(2025));
    EXPECT_TRUE(Enabled(23));
    // The view is a local object, so the saved one must be back in place before this function
    // ends.
    SetWorksheetView(saved);
}

TEST_F(WorksheetSettings, NewConnectionStyleAndTheToolColourCommands) {
    // 1210 and 1211 both toggle the one setting; the mark moves between them.
    Update();
    EXPECT_FALSE(Marked(1210));
    EXPECT_TRUE(Marked(1211));
    // 1211 is chosen while it already has the mark, and still flips the setting. The mark is on
    // 1210 while connectionsTakeToolColour is nonzero and on 1211 while it is 0.
    pane_->DoCommand(1211);
    Update();
    EXPECT_TRUE(Marked(1210));
    EXPECT_FALSE(Marked(1211));
    pane_->DoCommand(1210);
    EXPECT_EQ(Doc().connectionsTakeToolColour, 0);

    // With no connection selected, the two commands below act on the attributes kept for new
    // connections.
    ws_->UnselectAll();
    pane_->DoCommand(5001);
    // Bit 30 of the attributes is set by 5001 and cleared by 5002; the other bits are not checked.
    EXPECT_NE(static_cast<uint32_t>(Doc().connectionAttributes) & (1u << 30), 0u);
    pane_->DoCommand(5002);
    EXPECT_EQ(static_cast<uint32_t>(Doc().connectionAttributes) & (1u << 30), 0u);
}

TEST_F(WorksheetSettings, ZoomItemsFollowTheScale) {
    // The four flags are the expected enabled states of 2007, 2008, 2009 and 2010, in that order.
    struct Case {
        int16_t scale;
        bool reduce, enlarge, fit, normal;
    };
    const Case cases[] = {
        {0, true, true, true, false},     // normal size
        {400, true, false, true, true},   // the largest
        {1, false, true, false, true},    // the smallest
        {50, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // The scale is set directly, not through the zoom commands, so the items can be judged at
        // the limits 1 and 400 without zooming there step by step.
        ws_->SetScale(c.scale);
        Update();
        EXPECT_EQ(Enabled(2007), c.reduce);
        EXPECT_EQ(Enabled(2008), c.enlarge);
        EXPECT_EQ(Enabled(2009), c.fit);
        EXPECT_EQ(Enabled(2010), c.normal);
    }
    ws_->SetScale(0);
}

// A display on which the person takes a while to press: the zoom rectangle must wait for
// the press on the display, not ask for it over and over. A loop that only asks gets the
// press after many thousand polls, so that it ends all the same.
class PatientDisplay : public host::HeadlessDisplay {
public:
    static constexpr int kManyPolls = 20000;
    // Polls are counted only until the press. A loop that never waits gets its press on poll
    // 20001, which ends it but leaves a count far over the limit the test allows.
    bool NextEvent(host::HostEvent& event) override {
        if (!pressed_ && ++polls > kManyPolls) Press();
        return HeadlessDisplay::NextEvent(event);
    }
    // Returns at once and ignores the time asked for; the third call brings the press, so the test
    // needs no real time.
    void WaitForEvent(uint32_t) override {
        if (!pressed_ && ++waits >= 3) Press();
    }
    // Stays live after the press until the posted events have been taken, so a loop that checks
    // this still receives both the down and the up.
    bool Live() const override { return !pressed_ || Pending() > 0; }
    int polls = 0, waits = 0;
    int16_t h = 0, v = 0;

private:
    // The flag is set first and stops both counters, so only one press is ever posted. Down and up
    // fall on the same global point.
    void Press() {
        pressed_ = true;
        PostMouseDown(h, v);
        PostMouseUp(h, v);
    }
    bool pressed_ = false;
};

TEST_F(WorksheetSettings, EnlargeWaitsForThePressOfItsRectangleWithoutSpinning) {
    // LocalToGlobal works in the current port, so the pane's own must be set before its middle is
    // converted.
    pane_->Prepare();
    // A Point holds the vertical coordinate first, hence top and bottom before left and right.
    Point middle = {static_cast<int16_t>((pane_->frame.top + pane_->frame.bottom) / 2),
                    static_cast<int16_t>((pane_->frame.left + pane_->frame.right) / 2)};
    LocalToGlobal(&middle);
    PatientDisplay patient;
    patient.h = middle.h;
    patient.v = middle.v;
    host::DisplayBackend* previous = host::SetDisplay(&patient);
    pane_->DoCommand(2008);
    // The patient display is a local object and must be taken out before it goes away, and before
    // the checks below.
    host::SetDisplay(previous);
    EXPECT_GE(patient.waits, 3) << "the wait sleeps on the display";
    EXPECT_LT(patient.polls, 100) << "and does not poll in between";
    EXPECT_NE(ws_->GetScale(), 0) << "the press placed the enlarged view";
    ws_->SetScale(0);
}

TEST_F(WorksheetSettings, ConnectionStyleMarksShowTheOrOfTheSelectedConnections) {
    std::vector<NetRec2> picked;
    // Takes the first connection of each of the first two nets that have one, so the two picked
    // always lie in different nets.
    for (int32_t n = 1; n <= ws_->nets->GetNumItems() && picked.size() < 2; ++n)
        if (auto* net = static_cast<CNetList*>(ws_->nets->NthItem(n)); net != nullptr && net->GetNumItems() > 0) {
            NetRec2 w;
            net->GetNet(1, &w);
            picked.push_back(w);
        }
    ASSERT_EQ(picked.size(), 2u);
    // Looks the connection up while the record still equals the stored one, applies the commands
    // in turn to its attributes and writes it back. The caller's record changes too, so it keeps
    // matching the net for the next lookup and for SelectWire.
    auto restyle = [&](NetRec2& w, std::initializer_list<int32_t> commands) {
        int32_t index = 0;
        CNetList* net = ws_->FindNetList(&w, &index);
        for (int32_t c : commands) w.attributes = ChangedWireStyle(w.attributes, c);
        net->SetNet(index, &w);
    };
    // The commands that style each of the two connections, then the items that must and must not
    // be marked with both selected.
    struct Case {
        const char* what;
        std::initializer_list<int32_t> first, second;
        std::vector<int32_t> marked, unmarked;
    };
    const Case cases[] = {
        // Widths 1 and 2 or to 3: neither width is marked, nor hollow.
        {"widths 1 and 2", {1201}, {1202}, {5002, 1205}, {1201, 1202, 1203, 1204}},
        {"one hollow", {1201}, {1204}, {1204}, {1201, 1202, 1203}},
        {"both width 4", {1203}, {1203}, {1203}, {1201, 1202, 1204}},
        {"one dashed", {1201, 1206}, {1201}, {1201, 1206}, {1205}},
    };
    // Styles carry over from case to case, which is why each list starts with a width command. The
    // dashed case stands last, so no other case starts from the style it sets.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ws_->UnselectAll();
        restyle(picked[0], c.first);
        restyle(picked[1], c.second);
        for (const NetRec2& w : picked) ws_->SelectWire(&w);
        Update();
        for (int32_t m : c.marked) EXPECT_TRUE(Marked(m)) << m;
        for (int32_t m : c.unmarked) EXPECT_FALSE(Marked(m)) << m;
        // 5001 and 5002 set the style for new connections only, so they wait until no connection
        // is selected.
        EXPECT_FALSE(Enabled(5001)) << "a connection is selected";
        EXPECT_FALSE(Enabled(5002));
        EXPECT_TRUE(Enabled(21));
    }
    ws_->UnselectAll();
    Update();
    EXPECT_TRUE(Enabled(5001));
    EXPECT_TRUE(Enabled(5002));
}

TEST_F(WorksheetSettings, ReportAndTraceMembershipOfTheSelectedOrOfAllBlocks) {
    const auto blocks = Blocks();
    // With a single block, "the selected" and "all" could not be told apart.
    ASSERT_GE(blocks.size(), 2u);
    auto reported = [&] {
        int n = 0;
        for (CWorkShtObj* b : blocks) n += b->GetReportOn() != 0;
        return n;
    };
    auto traced = [&] {
        int n = 0;
        for (CWorkShtObj* b : blocks) n += b->GetTraceOn() != 0;
        return n;
    };
    // 2053 and 2043 take every block out of the report and the trace, so the counts below start
    // from 0 whatever the model file holds.
    pane_->DoCommand(2053);
    pane_->DoCommand(2043);
    ASSERT_EQ(reported() + traced(), 0);

    ws_->UnselectAll();
    blocks[0]->SelectWkObj(false, true);
    Update();
    EXPECT_TRUE(Enabled(2051)) << "a block is selected";
    pane_->DoCommand(2051);
    pane_->DoCommand(2041);
    EXPECT_NE(blocks[0]->GetReportOn(), 0);
    EXPECT_NE(blocks[0]->GetTraceOn(), 0);
    EXPECT_EQ(reported(), 1);
    // Takes the selected block out of the report only; its place in the trace must stay.
    pane_->DoCommand(2052);
    EXPECT_EQ(reported(), 0);
    EXPECT_EQ(traced(), 1);
    pane_->DoCommand(2055);
    EXPECT_EQ(reported(), static_cast<int>(blocks.size()));
    pane_->DoCommand(2045);
    // The first block is still selected, so after 2045 has added all blocks only this one leaves
    // the trace: of 5 blocks, 4 remain.
    pane_->DoCommand(2042);
    EXPECT_EQ(traced(), static_cast<int>(blocks.size()) - 1);

    ws_->UnselectAll();
    Update();
    EXPECT_FALSE(Enabled(2051)) << "nothing is selected";
    EXPECT_TRUE(Enabled(2055));

    pane_->DoCommand(2058);
    Update();
    EXPECT_EQ(Doc().reportType, 1);
    EXPECT_TRUE(Marked(2058));
    EXPECT_FALSE(Marked(2057));
}

// With their marks shown, a block in the report and the trace is drawn with both words on
// it: more ink in and under its icon than without the marks.
TEST_F(WorksheetSettings, ReportAndTraceMarksAreDrawnOnTheMarkedBlocks) {
    doc_->window->Show();
    // The Add block: its icon is small, so the marks hang under it (the tank's icon, tall
    // enough for its three outputs, takes the trace mark over its own bottom edge).
    CWorkShtObj* marked = nullptr;
    for (CWorkShtObj* b : Blocks()) {
        Str255 name;
        b->GetName(name);
        if (std::string(reinterpret_cast<char*>(name + 1), name[0]) == "Add") marked = b;
    }
    ASSERT_NE(marked, nullptr);
    ws_->UnselectAll();
    // Redraws the pane, carries the block's rectangle from frame to local to global coordinates
    // and counts the dark pixels there, those whose low byte is under 0x60. The area reaches 10
    // pixels to each side and 30 below the icon, and is cut off at the screen's edges.
    auto inkOnBlock = [&] {
        pane_->Refresh();
        // The event passes let the refreshed pane be redrawn before the pixels are read.
        for (int i = 0; i < 5; ++i) app_->Process1Event();
        pane_->Prepare();
        Point tl{marked->modWhere.top, marked->modWhere.left}, br{marked->modWhere.bottom, marked->modWhere.right};
        const LongRect frame{tl.v, tl.h, br.v, br.h};
        Rect local{};
        pane_->FrameToQDR(&frame, &local);
        tl = Point{local.top, local.left};
        br = Point{local.bottom, local.right};
        LocalToGlobal(&tl);
        LocalToGlobal(&br);
        int ink = 0;
        // The icon, and below it the label and the marks that hang under a small icon.
        for (int v = std::max<int>(tl.v, 0); v < std::min<int>(br.v + 30, ScreenHeight()); ++v)
            for (int h = std::max<int>(tl.h - 10, 0); h < std::min<int>(br.h + 10, ScreenWidth()); ++h)
                ink += (ScreenPixels()[v * ScreenWidth() + h] & 0xFF) < 0x60;
        return ink;
    };
    // Both marks are switched off directly, so the plain count holds neither.
    Doc().showReportMarks = 0;
    Doc().showTraceMarks = 0;
    const int plain = inkOnBlock();
    ASSERT_GT(plain, 0) << "the block is drawn";
    pane_->DoCommand(2055);   // every block in the report
    pane_->DoCommand(2045);   // and in the trace
    pane_->DoCommand(2054);   // report marks shown
    const int reportMarked = inkOnBlock();
    EXPECT_GT(reportMarked, plain + 20) << "the report mark";
    pane_->DoCommand(2044);   // trace marks shown
    // Compared with the count that already includes the report mark, so the trace mark has to add
    // ink of its own.
    EXPECT_GT(inkOnBlock(), reportMarked + 20) << "the trace mark";
}

TEST_F(WorksheetSettings, TextCommandsSetTheTextSettingsUndoablyOnlyWhileThePaneIsTheGopher) {
    struct Case {
        int32_t command;
        std::function<int()> value;
        int expected;
    };
    // The style and the two flags in the table are read before any command runs, so the expected
    // values are fixed: a style of 0 becomes 1 with command 31.
    const uint8_t style = Doc().textStyle;
    const Case cases[] = {
        {31, [&] { return Doc().textStyle; }, style ^ 1},
        {30, [&] { return Doc().textStyle; }, 0},
        {40, [&] { return Doc().textJust; }, -1},
        {42, [&] { return Doc().textJust; }, 1},
        {41, [&] { return Doc().textJust; }, 0},
        {5100, [&] { return Doc().textTransparent; }, Doc().textTransparent != 0 ? 0 : 1},
        {5000, [&] { return Doc().textBorder; }, Doc().textBorder != 0 ? 0 : 1},
        // Size menu item 1 is 6 points, whatever its text says; item 3's text is 12.
        {-(11 * 65536 + 1), [&] { return Doc().textSize; }, 6},
        {-(11 * 65536 + 3), [&] { return Doc().textSize; }, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int before = c.value();
        pane_->DoCommand(c.command);
        EXPECT_EQ(c.value(), c.expected);
        // Undo goes to the document, not the pane. The second undo redoes the change, so each case
        // hands its new value on to the next.
        doc_->DoCommand(cmdUndo);
        EXPECT_EQ(c.value(), before) << "undone";
        doc_->DoCommand(cmdUndo);
        EXPECT_EQ(c.value(), c.expected) << "redone";
    }
    EXPECT_EQ(gFontSize, 12) << "new text takes the size too";
    // Left by the last case, which chose item 3 of the size menu.
    EXPECT_EQ(Doc().sizeMenuPosition, 3);
    Update();
    EXPECT_TRUE(Marked(41));
    EXPECT_FALSE(Marked(40));

    // Another gopher (a text being edited) has the text commands.
    app_->BecomeGopher(true);
    const int16_t just = Doc().textJust;
    // The justification is 0 by now, so if the command were carried out it would show as -1.
    pane_->DoCommand(40);
    EXPECT_EQ(Doc().textJust, just);
}

TEST_F(WorksheetSettings, ALibraryMenusItemsPlaceItsBlocksAndItsFirstItemGoesUp) {
    ASSERT_NE(gLibs, nullptr);
    ASSERT_GT(gLibs->GetNumItems(), 0);
    auto* lib = static_cast<CLibrary*>(gLibs->NthItem(1));
    ASSERT_GT(lib->blockList->GetNumItems(), 0);
    // A library menu as the libraries list it: its window, then "   " and a block. The
    // library's own menu, if it has one, is set aside meanwhile.
    Handle ownMenu = lib->menu;
    {
        MenuHandle menu = NewMenu(lib->menuNumber, reinterpret_cast<ConstStr255Param>("\003Lib"));
        AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\006Window"));
        const unsigned char* name = static_cast<CVocab*>(lib->blockList->NthItem(1))->vocabName;
        // Builds a Pascal string of three spaces and the block's name: "Add" gives length 6. The
        // name may have at most 252 characters, or the length byte would overflow.
        Str255 item;
        item[0] = static_cast<unsigned char>(name[0] + 3);
        std::memcpy(item + 1, "   ", 3);
        std::memcpy(item + 4, name + 1, name[0]);
        AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\001x"));
        // AppendMenu gives some characters a special meaning, while SetMenuItemText takes the text
        // as it is; so a placeholder is appended and then replaced.
        SetMenuItemText(menu, 2, item);
        lib->menu = reinterpret_cast<Handle>(menu);
    }
    const int32_t before = Count();
    // A menu item without a command number arrives as the negative of menu number times 65536 plus
    // item.
    pane_->DoCommand(-(static_cast<int32_t>(lib->menuNumber) * 65536 + 1));
    EXPECT_EQ(Count(), before) << "item 1 opens the library's window";
    pane_->DoCommand(-(static_cast<int32_t>(lib->menuNumber) * 65536 + 2));
    EXPECT_EQ(Count(), before + 1) << "item 2 places its block";
    // The test made this menu and frees it; the library gets its own back at once, so that it does
    // not keep a dead handle.
    DisposeMenu(reinterpret_cast<MenuHandle>(lib->menu));
    lib->menu = ownMenu;
}

TEST_F(WorksheetSettings, ChoosingAToolUnselectsWhatItCannotWorkOn) {
    struct Case {
        int16_t tool;
        bool blocksStaySelected;
        int16_t lastArrow;   // the selection tool a drawing tool returns to
    };
    // The order matters: tool 4 leaves lastArrowTool alone, so its row expects the 17 set by the
    // row before.
    const Case cases[] = {{1, true, 1}, {3, true, 3}, {2, false, 2}, {17, false, 17}, {4, false, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        ws_->UnselectAll();
        Blocks()[0]->SelectWkObj(false, true);
        gDrawTool = c.tool;
        // Moves the gopher away first, so the check below shows that the command brought it back
        // to the pane.
        app_->BecomeGopher(true);
        // Tools are items of menu 102, so tool 3 is sent as -6684675.
        pane_->DoCommand(-(102 * 65536 + c.tool));
        EXPECT_EQ(gGopher, pane_) << "the pane takes the typing";
        EXPECT_EQ(Blocks()[0]->selected != 0, c.blocksStaySelected);
        EXPECT_EQ(pane_->lastArrowTool, c.lastArrow);
    }
    gDrawTool = 1;
}

}  // namespace
