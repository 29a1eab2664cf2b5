// The application's menus and commands: what its menu update enables and checks in each
// state of the program, the run commands and the flags they set, the Windows menu and
// the library menus, the recent-file commands, and a run paused and resumed through the
// run window's way to the application's commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "framework/core/StandardCommands.h"
#include "blockcall/GlobalsRecord.h"
#include "app/StartupGlobals.h"
#include "modelwindow/CWorkShtDoc.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "framework/core/CChore.h"
#include "framework/core/CList.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocktypes/RunFlags.h"
#include "model/run/RunLoop.h"
#include "model/run/RunWindowApplication.h"
#include "shell/ErrorState.h"
#include "shell/Preferences.h"
#include "shell/RecentFiles.h"
#include "shell/ShellGlue.h"
#include "shell/PreferenceGlobals.h"
#include "plot/window/CPlotWindow.h"
#include "shell/help/CHelpBox.h"
#include "shell/help/HelpCalls.h"
#include "shell/host/Launching.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "host/display/HeadlessDisplay.h"
#include "plot/utilities/PlotUtilities.h"
#include "toolbox/colorpicker/ColorPicker.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/dialogs/DialogItems.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/windows/Windows.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/stdfile/StandardFile.h"

#include "app/tests/BuiltProgram.h"

namespace {

// Packs a menu choice into the negative command number that DoCommand takes for it: the menu ID in
// the high word, the item in the low one, then the sign turned. Menu 20, item 2 gives -(20 * 65536
// + 2) = -1310722.
int32_t Negative(int16_t menu, int16_t item) { return -(int32_t(menu) * 65536 + item); }

// Each test gets a freshly started program with its menus on a headless desktop, driven by direct
// calls to DoCommand instead of an event loop. The helpers ask the bartender where a command sits
// and read the state of that menu item.
class AppCommands : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(ProgramFolder());
        ASSERT_NE(program_, nullptr);
        // A folder of the test's own, so that settings and recent files neither come from the
        // user's preferences nor end up in them.
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(ProgramFolder(), {});
        // No event loop runs here to finish the start, so the test itself ends the initializing
        // state and makes the application the gopher, the one that commands go to first.
        gInitializing = 0;
        gGopher = app_;
    }
    // The run flags are globals that outlive the fixture. They are cleared before Exit so that the
    // application does not leave as if in a run, and so that the next test starts idle.
    void TearDown() override {
        gSimulation = false;
        gSimPauseAtMCOD = gSimPause = gSimStep = gInBlock = false;
        app_->Exit();
    }
    // Bit n of enableFlags belongs to item n, bit 0 to the menu as a whole. A command found in no
    // menu counts as a test failure here, so ask Present first where an item may be missing.
    bool Enabled(int32_t command) {
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        EXPECT_NE(menu, nullptr) << "command " << command << " is in a menu";
        return menu != nullptr && (((*menu)->enableFlags >> item) & 1) != 0;
    }
    // Unlike Enabled, takes a missing item as an ordinary answer.
    bool Present(int32_t command) {
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu != nullptr;
    }
    // A mark character of 0 means no mark. A command found in no menu also reads as unchecked,
    // without a failure.
    bool Checked(int32_t command) {
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        int16_t mark = 0;
        if (menu != nullptr) GetItemMark(menu, item, &mark);
        return mark != 0;
    }
    // Declared before program_ and therefore destroyed after it: the preferences folder is still
    // there while the program goes down.
    testsupport::TempFolder config_{"appcmdconfig"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

TEST_F(AppCommands, TheMenuBarHasTheProgramsMenus) {
    for (int16_t id : {129, 3, 130, 1000, 1500, 6001, 71, 900})
        EXPECT_GE(gBartender->FindMenuIndex(id), 0) << "menu " << id;
    // All thirty library menus have to be in the bar although this test opens no library.
    for (int16_t id = 20; id <= 49; ++id) EXPECT_GE(gBartender->FindMenuIndex(id), 0) << "library menu " << id;
    EXPECT_NE(gTextMenuH, nullptr);
}

TEST_F(AppCommands, UpdateMenusByState) {
    // The order carries meaning: the values index Row::on, the loop passes through them in turn,
    // and everything from kRunning on counts as a run.
    enum State { kIdle, kIdleModel, kIdleModelInBlock, kRunning, kPaused };
    struct Row {
        int32_t command;
        bool on[5];   // kIdle, kIdleModel, kIdleModelInBlock, kRunning, kPaused
    };
    const Row rows[] = {
        {6000, {false, true, false, false, false}},
        {6001, {false, true, false, false, false}},
        {2090, {false, true, true, true, true}},
        {6002, {false, true, false, false, false}},
        {1503, {true, true, true, false, false}},
        {2062, {false, false, false, false, false}},   // nothing to act on: always dimmed
        {4500, {true, true, true, false, false}},
        {1534, {true, true, true, false, false}},
        {2033, {true, true, true, false, false}},
        {30000, {false, false, true, true, true}},     // Stop also stops block code outside a run
        {30001, {false, false, false, true, false}},
        {30002, {false, false, false, false, true}},
        {30003, {false, false, false, false, true}},
        {2020, {false, true, true, true, true}},
        {9060, {true, true, true, true, true}},
        {1555, {false, true, true, false, false}},     // the opened model entered the list
        {2022, {false, false, false, false, false}},   // only while block messages are shown
    };
    // The states build on each other. The model opened at kIdleModel stays open for the later
    // ones, so the loop cannot be reordered or started in the middle.
    for (int s = kIdle; s <= kPaused; ++s) {
        if (s == kIdleModel) {
            ASSERT_TRUE(app_->OpenModelPath(kTank));
        }
        // The states are imitated by setting the flags; nothing is really run. For kPaused both
        // gSimulation and gSimPauseAtMCOD are set, which dims 30001 and enables 30002 and 30003.
        gInBlock = s == kIdleModelInBlock;
        gSimulation = s >= kRunning;
        gSimPauseAtMCOD = s == kPaused;
        gBartender->UpdateAllMenus();
        for (const Row& r : rows) {
            // Enabled would report a failure for a command that has no item, so this one case asks
            // Present and goes on to the next row.
            if (r.command == 1555 && s == kIdle) {
                EXPECT_FALSE(Present(1555)) << "an empty list has no item to dim";
                continue;
            }
            EXPECT_EQ(Enabled(r.command), r.on[s]) << "command " << r.command << " in state " << s;
        }
    }
}

TEST_F(AppCommands, CheckMarksFollowTheSettings) {
    ASSERT_TRUE(app_->OpenModelPath(kTank));
    // The three commands exclude one another: after each, all three marks are read, and only the
    // chosen one may be set.
    for (int32_t command : {2023, 2024, 2032}) {
        app_->DoCommand(command);
        gBartender->UpdateAllMenus();
        for (int32_t other : {2023, 2024, 2032}) EXPECT_EQ(Checked(other), other == command) << command << " " << other;
    }
    // The starting value is a setting, not a constant, so the checks compare with its opposite.
    // The second 2021 below switches it back.
    const Boolean shown = gShowBlockMessages;
    app_->DoCommand(2021);
    gBartender->UpdateAllMenus();
    EXPECT_EQ(Checked(2021), !shown);
    EXPECT_EQ(Enabled(2022), !shown) << "simulate messages go with block messages";
    app_->DoCommand(2021);
    // Animation is stored in the model's document, not in a global, which is why switching it must
    // also mark the model as changed.
    const uint8_t animation = app_->ActiveModel()->document.doc.animationOn;
    app_->DoCommand(2020);
    gBartender->UpdateAllMenus();
    EXPECT_EQ(app_->ActiveModel()->document.doc.animationOn, !animation);
    EXPECT_EQ(Checked(2020), !animation);
    EXPECT_TRUE(app_->ActiveModel()->dirty);
}

// The Print item names what the front window prints: a model's after a library window's.
TEST_F(AppCommands, ThePrintItemFollowsTheFrontWindow) {
    // A Pascal string: the first byte is the length, octal 016 = 14, for the 13 characters of the
    // words and the ellipsis, octal 311 in Mac Roman.
    const unsigned char library[] = "\016Print Library\311";
    gBartender->SetCmdText(cmdPrint, library);   // as a library window in front leaves it
    ASSERT_TRUE(app_->OpenModelPath(kTank));
    gBartender->UpdateAllMenus();
    Str255 text;
    gBartender->GetCmdText(cmdPrint, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Print\311");
}

TEST_F(AppCommands, RunCommandsSetTheRunFlags) {
    // 1 set, 0 cleared, -1 left as it was.
    struct Row {
        int32_t command;
        int fast, slow, stop, step, resume, stepMode, pauseAtCall;
    };
    // Read 30003 as an example: fast and slow cleared, stop left alone, step set, resume left
    // alone, step mode set, pause at call left alone.
    const Row rows[] = {
        {30000, 0, 0, 1, 0, -1, -1, -1}, {30001, -1, -1, -1, 1, -1, -1, 1}, {30002, 0, 0, -1, 0, 1, -1, -1},
        {30003, 0, 0, -1, 1, -1, 1, -1}, {30004, 0, 1, -1, 0, 1, -1, -1}, {30005, 1, 0, -1, 0, 1, -1, -1},
    };
    // The run's window sends its buttons' commands this way.
    RunWindowApplication& buttons = TheRunWindowApplication();
    gSimulation = true;   // a stop acts only on a run
    for (const Row& r : rows) {
        // Each flag starts opposite to what the command makes of it (set when left alone),
        // so that every change, and every flag wrongly touched, shows.
        Boolean* flags[] = {&gSimFast, &gSimSlow, &gCommandPeriod, &gSimStep, &gSimContinue, &gSimStepMode, &gSimPauseAtMCOD};
        // The same order as flags above, since the two arrays are walked by one index. For 30002,
        // gSimFast starts at 1 and must become 0, gSimContinue starts at 0 and must become 1, and
        // gCommandPeriod starts at 1 and must stay so.
        const int want[] = {r.fast, r.slow, r.stop, r.step, r.resume, r.stepMode, r.pauseAtCall};
        for (int f = 0; f < 7; ++f) *flags[f] = want[f] == 1 ? 0 : 1;
        buttons.DoCommand(r.command);
        for (int f = 0; f < 7; ++f)
            EXPECT_EQ(*flags[f], want[f] == 0 ? 0 : 1) << "command " << r.command << ", flag " << f;
    }
    gSimulation = false;
    // TearDown clears only some of these, so the rest would carry over into the next test's run.
    gSimFast = gSimSlow = gCommandPeriod = gSimStep = gSimContinue = gSimStepMode = gSimPauseAtMCOD = 0;
}

// Check Model Integrity looks at the front model and says what it found.
TEST_F(AppCommands, CheckModelIntegritySaysTheSampleModelIsSound) {
    ASSERT_TRUE(app_->OpenModelPath(kTank));
    // The log keeps growing, so tests note its size first and judge only what was added. The size
    // is asserted before back() is read.
    const size_t alerts = dialogs::AlertLog().size();
    app_->DoCommand(2090);
    ASSERT_EQ(dialogs::AlertLog().size(), alerts + 1);
    std::string shown;
    for (const auto& item : dialogs::AlertLog().back().alert.items) shown += item.text + "|";
    EXPECT_NE(shown.find("every connection joins blocks"), std::string::npos) << shown;
}

// Stop (Ctrl+.) pressed while nothing runs does nothing: the next run still goes to its
// end instead of stopping at its first poll with an empty plot.
TEST_F(AppCommands, StopWithNothingRunningLeavesTheNextRunAlone) {
    ASSERT_TRUE(app_->OpenModelPath(kTank));
    gActiveModelDoc->document.doc.generateReport = 0;   // no report to ask for beside the build's model
    gCommandPeriod = 0;
    // Sent twice, once straight to the application and once through the run window's object,
    // because a stop can arrive by either way.
    app_->DoCommand(30000);
    EXPECT_FALSE(gCommandPeriod) << "no stop is left pending";
    TheRunWindowApplication().DoCommand(30000);
    EXPECT_FALSE(gCommandPeriod) << "nor through the run window's way";
    const size_t alerts = dialogs::AlertLog().size();
    // The command returns when the run is over, so the globals read below hold its final state.
    app_->DoCommand(6000);
    // Rules out a run of a single step, for which reaching the end would prove little.
    EXPECT_GT(globals.NUMSTEPS, 1);
    EXPECT_EQ(globals.CURRENTSTEP, globals.NUMSTEPS) << "the run went through all its steps";
    EXPECT_EQ(globals.stopFlag, 0);
    EXPECT_EQ(dialogs::AlertLog().size(), alerts);
    gCommandPeriod = 0;
}

TEST_F(AppCommands, WindowsMenuListsAllButTheBackMostAndSelects) {
    // The same file three times gives three separate windows with the same title, so the checks
    // below compare window pointers.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app_->OpenModelPath(kTank));
    app_->BuildWindowsMenu();
    MenuHandle menu = gBartender->FindMacMenu(kWindowsMenu);
    ASSERT_NE(menu, nullptr);
    // The back-most window is the clipboard's, which the menu leaves out.
    EXPECT_EQ(CountMItems(menu), 7) << "four fixed items and the three model windows";
    // The table is indexed by menu item number. Items 1 to 4 are fixed, so the windows begin at 5
    // with the front one, and 6 is the one behind it.
    CWindow* second = app_->windowsMenuTable[6];
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(app_->windowsMenuTable[5], gDesktop->GetTopTCLWindow());
    Str255 title;
    GetMenuItemText(menu, 6, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Tank.mok");

    // The menu ends at item 7: 8 is the first number past it, the others lie far outside. Each
    // must leave the front window as it is.
    for (int16_t item : {8, 99, 100, 250}) {
        app_->DoCommand(Negative(kWindowsMenu, item));
        EXPECT_NE(gDesktop->GetTopTCLWindow(), second) << "item " << item << " does nothing";
    }
    app_->DoCommand(Negative(kWindowsMenu, 6));
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), second);

    // During a run, windows of other models are dimmed.
    gActiveModelWorkSht = dynamic_cast<CWorkShtDoc*>(second->GetSupervisor())->worksheet;
    gSimulation = true;
    // The menu is built anew while gSimulation is set; its enable flags then keep what that build
    // decided. The selected window is now item 5, hence bit 5 for the active model and bit 6 for
    // another.
    app_->BuildWindowsMenu();
    gSimulation = false;
    EXPECT_TRUE(((*menu)->enableFlags >> 5) & 1) << "the active model";
    EXPECT_FALSE(((*menu)->enableFlags >> 6) & 1) << "another model";
}

TEST_F(AppCommands, WindowsMenuMarksTheFrontWindowAndGivesTheFirstNineKeys) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app_->OpenModelPath(kTank));
    app_->BuildWindowsMenu();
    MenuHandle menu = gBartender->FindMacMenu(kWindowsMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(CountMItems(menu), 7);
    for (int16_t item = 5; item <= 7; ++item) {
        SCOPED_TRACE(item);
        int16_t mark = 0, key = 0;
        GetItemMark(menu, item, &mark);
        GetItemCmd(menu, item, &key);
        EXPECT_EQ(mark != 0, app_->windowsMenuTable[item] == gDesktop->GetTopTCLWindow()) << "only the front one";
        // Item 5 has the key 1, item 6 the key 2 and item 7 the key 3.
        EXPECT_EQ(key, '1' + item - 5);
    }
    // Ctrl+2 brings the second window forward, which the menu then marks.
    CWindow* second = app_->windowsMenuTable[6];
    // MenuKey answers with the menu ID in the high word and the item in the low word, the same
    // packing that Negative turns into a command.
    const int32_t choice = MenuKey('2');
    EXPECT_EQ(choice >> 16, kWindowsMenu);
    EXPECT_EQ(choice & 0xFFFF, 6);
    app_->DoCommand(Negative(kWindowsMenu, static_cast<int16_t>(choice & 0xFFFF)));
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), second);
    // The table and the marks show the order of windows at the last build, so the menu is built
    // again after the selection changes it.
    app_->BuildWindowsMenu();
    int16_t mark = 0;
    GetItemMark(menu, 5, &mark);
    EXPECT_NE(mark, 0) << "the front window is listed first and marked";
    EXPECT_EQ(app_->windowsMenuTable[5], second);
}

TEST_F(AppCommands, LibraryMenusAnswerOnlyItemOne) {
    const size_t alerts = dialogs::AlertLog().size();
    // Neither an item other than 1 nor item 1 of a menu without a library may bring up an alert.
    app_->DoCommand(Negative(20, 2));
    app_->DoCommand(Negative(20, 1));   // no library has menu 20
    EXPECT_EQ(dialogs::AlertLog().size(), alerts);
}

TEST_F(AppCommands, RecentFileCommands) {
    const size_t alerts = dialogs::AlertLog().size();
    // Commands 1555, 1556 and 1557 stand for the first, second and third entries of the list, so
    // this asks for the second while the list is empty.
    app_->DoCommand(1556);   // an empty slot does nothing
    EXPECT_EQ(dialogs::AlertLog().size(), alerts);

    testsupport::TempFolder folder("recentmodels");
    // Two copies under different names, so that the order of the entries can be told apart.
    const std::string a = folder.Path() + "/A.mok", b = folder.Path() + "/B.mok";
    std::filesystem::copy_file(kTank, a);
    std::filesystem::copy_file(kTank, b);
    ASSERT_TRUE(app_->OpenModelPath(a));
    ASSERT_TRUE(app_->OpenModelPath(b));
    ASSERT_EQ(RecentFilePath(1), b) << "opening a model enters it in the list";
    ASSERT_EQ(RecentFilePath(2), a);
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(Enabled(1555));
    EXPECT_TRUE(Enabled(1556));
    EXPECT_FALSE(Present(1557)) << "an empty entry has no item";
    Str255 text;
    gBartender->GetCmdText(1556, text);
    // The item shows the entry's number and the file's name without its folder.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "2 A.mok");

    CWindow* before = gDesktop->GetTopTCLWindow();
    // Opening the second entry moves it to the front: the list goes from B, A to A, B.
    app_->DoCommand(1556);
    EXPECT_NE(gDesktop->GetTopTCLWindow(), before) << "the file opened in a new window";
    EXPECT_EQ(RecentFilePath(1), a);
    EXPECT_EQ(RecentFilePath(2), b);

    // B is now the second entry, so the same command reaches a file that no longer exists.
    std::filesystem::remove(b);
    app_->DoCommand(1556);
    ASSERT_EQ(dialogs::AlertLog().size(), alerts + 1) << "a missing recent file is error 197";
    EXPECT_EQ(RecentFilePath(1), a) << "and the list keeps its order";
}

// The texts of every alert shown since `from`, joined.
std::string AlertTexts(size_t from) {
    // The bar after each text keeps a search from matching across two neighbouring items. With
    // from equal to the log's size the result is empty.
    std::string all;
    for (size_t i = from; i < dialogs::AlertLog().size(); ++i)
        for (const auto& item : dialogs::AlertLog()[i].alert.items) all += item.text + "|";
    return all;
}

TEST_F(AppCommands, HelpMenuOpensTheHelpWindowOrSaysTheFileIsMissing) {
    ASSERT_NE(theHelpBox, nullptr);
    ASSERT_FALSE(theHelpBox->window->visible);
    const size_t alerts = dialogs::AlertLog().size();
    app_->DoCommand(Negative(880, 1));   // Help > Help...
    EXPECT_TRUE(theHelpBox->window->visible) << AlertTexts(alerts);
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), theHelpBox->window);
    EXPECT_EQ(theHelpBox->helpMode, 0) << "the contents: the list of topics";
    EXPECT_EQ(dialogs::AlertLog().size(), alerts);

    // Closed first, so that the check after the second command shows that the window stayed away
    // and not that it was left open.
    theHelpBox->CloseWind(theHelpBox->window);
    const std::string savedPath = gAppHelpPath;
    // The path is a global. It is put back right after the command and before the checks, so a
    // failed assertion cannot leave it wrong for later tests.
    gAppHelpPath = config_.Path() + "/NoHelp/";
    app_->DoCommand(257);
    gAppHelpPath = savedPath;
    EXPECT_FALSE(theHelpBox->window->visible);
    ASSERT_EQ(dialogs::AlertLog().size(), alerts + 1);
    EXPECT_NE(AlertTexts(alerts).find("help file is missing"), std::string::npos) << AlertTexts(alerts);
}

TEST_F(AppCommands, WebLinksGoToTheDesktopsOpener) {
    // An opener that writes down the one argument it was given.
    const std::string opener = config_.Path() + "/opener", got = config_.Path() + "/opened";
    // The script writes to a .part file and then renames it, so the loop below sees either no file
    // or the whole text, not half of it.
    std::ofstream(opener) << "#!/bin/sh\nprintf %s \"$1\" > " << got << ".part && mv " << got << ".part " << got << "\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const std::string saved = DesktopOpener();
    SetDesktopOpener(opener);
    // Each item opens the page its name says (WebSite the site itself).
    const struct {
        int16_t item;
        const char* page;
    } cases[] = {{3, "korvan.example/"}, {4, "/updates/"}, {5, "/users/"}, {6, "/third-party/"}, {7, "/support/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Help menu item " << c.item);
        // The previous item's result has to go, or the loop would read it at once and take it for
        // the new one.
        std::filesystem::remove(got);
        app_->DoCommand(Negative(880, c.item));
        std::string text;
        // The opener is a separate process, so its result is polled for: up to 200 waits of 10 ms,
        // about two seconds.
        for (int i = 0; i < 200 && text.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(got);
            std::getline(in, text);
        }
        ASSERT_FALSE(text.empty());
        // Tests that the text ends with the page: from the last place where it occurs to the end
        // there must be just its own length, 7 for /users/.
        EXPECT_EQ(text.size() - text.rfind(c.page), std::string(c.page).size()) << text;
    }
    // No opener at all: the user is told.
    const size_t alerts = dialogs::AlertLog().size();
    SetDesktopOpener(config_.Path() + "/no-such-opener");
    app_->DoCommand(931);
    SetDesktopOpener(saved);
    ASSERT_EQ(dialogs::AlertLog().size(), alerts + 1);
    EXPECT_NE(AlertTexts(alerts).find("could not open the web page"), std::string::npos) << AlertTexts(alerts);
}

// Distribution Fitting is offered only when the program's folder holds the fitting
// program's folder ("StatFit", its case ignored), and then starts "statfit.exe" in it
// through the desktop's opener.
TEST(DistributionFitting, OfferedAndStartedWhenItsFolderIsBesideTheProgram) {
    // Stands outside the fixture because the program's folder must be prepared before
    // Program::Start reads it, and each case needs a different one.
    struct Case {
        const char* entry;   // what the program's folder holds besides the program's files
        bool directory, offered;
    };
    // The last case is a plain file with the right name: without a folder the command must stay
    // dimmed.
    const Case cases[] = {{"", false, false}, {"StatFit", true, true}, {"statfit", true, true},
                          {"STATFIT", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        testsupport::TempFolder folder("statfit");
        const std::string program = folder.Path() + "/program";
        std::filesystem::create_directory(program);
        // Links to the real program's files make a stand-alone folder that the test can add an
        // entry to without touching the real one.
        for (const auto& e : std::filesystem::directory_iterator(ProgramFolder()))
            std::filesystem::create_symlink(e.path(), program + "/" + e.path().filename().string());
        if (c.entry[0] != 0) {
            const std::string at = program + "/" + c.entry;
            if (c.directory) std::filesystem::create_directory(at);
            else std::ofstream(at) << "not a folder";
        }
        const std::string opener = folder.Path() + "/opener", got = folder.Path() + "/opened";
        std::ofstream(opener) << "#!/bin/sh\nprintf %s \"$1\" > " << got << ".part && mv " << got << ".part " << got << "\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        const std::string savedOpener = DesktopOpener();
        SetDesktopOpener(opener);
        testsupport::TempFolder config("statfitconfig");
        {
            // The block ends the program before the next case starts another; the temporary
            // folders are declared outside it and outlive it.
            auto started = Program::Start(program);
            ASSERT_NE(started, nullptr);
            SetPreferencesFolder(config.Path());
            testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
            auto* app = new CKorvan2App;
            app->IKorvan2App(program, {});
            gInitializing = 0;
            gGopher = app;
            gBartender->UpdateAllMenus();
            int16_t menuID = 0, item = 0;
            MenuHandle menu = nullptr;
            gBartender->FindMenuItem(3040, &menuID, &menu, &item);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ((((*menu)->enableFlags >> item) & 1) != 0, c.offered);
            if (c.offered) {
                app->DoCommand(3040);
                std::string text;
                for (int i = 0; i < 200 && text.empty(); ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    std::ifstream in(got);
                    std::getline(in, text);
                }
                // The folder is named as it is spelled on the disk, not as the program spells it:
                // the entry statfit gives /statfit/statfit.exe.
                EXPECT_EQ(text, program + "/" + c.entry + "/statfit.exe");
            }
            app->Exit();
            // The fixture has no part in this test, so the desktop is stopped here for the next
            // case to start its own.
            testsupport::StopHeadlessDesktop();
        }
        SetDesktopOpener(savedOpener);
    }
}

TEST_F(AppCommands, AnimationProgramAndOptimizerSayWhyNothingRuns) {
    // Counted again further down, since opening the model comes between the two commands.
    size_t alerts = dialogs::AlertLog().size();
    app_->DoCommand(3030);   // no library of the Extensions folder offers the animation program
    ASSERT_EQ(dialogs::AlertLog().size(), alerts + 1);
    EXPECT_NE(AlertTexts(alerts).find("animation program"), std::string::npos) << AlertTexts(alerts);

    ASSERT_TRUE(app_->OpenModelPath(kTank));
    alerts = dialogs::AlertLog().size();
    app_->DoCommand(6002);   // the tank model has no optimizer block
    ASSERT_EQ(dialogs::AlertLog().size(), alerts + 1);
    EXPECT_NE(AlertTexts(alerts).find("no optimizer block"), std::string::npos) << AlertTexts(alerts);
}

// What the colour dialog showed when it read its first event: up at all, its prompt and
// the red, green and blue of the colour it started from.
struct PickerSeen {
    bool up = false;
    std::string prompt, red, green, blue;
};
// The hook receives only the event, so what it saw and the hook it replaced are kept outside it.
PickerSeen sPickerSeen;
events::HostEventHook sHookBefore = nullptr;

bool LookAtTheColourDialog(const host::HostEvent& event) {
    DialogPtr d = FrontWindow();
    // Runs on each host event but records only once, the first time a dialog is in front. Later
    // events would show fields already changed by the typed keys.
    if (!sPickerSeen.up && d != nullptr && dialogs::IsDialog(d)) {
        auto text = [d](DialogItemIndex item) {
            DialogItemType type = 0;
            Handle h = nullptr;
            Rect box;
            GetDialogItem(d, item, &type, &h, &box);
            Str255 t = {};
            if (h != nullptr) GetDialogItemText(h, t);
            return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
        };
        sPickerSeen = {true, text(kPickerPrompt), text(kPickerRed), text(kPickerGreen), text(kPickerBlue)};
    }
    // Passes the event on to the hook that was there before and returns its answer, or false when
    // there was none.
    return sHookBefore != nullptr && sHookBefore(event);
}

// Colour refresh: the colour dialog comes up once, from white and without a prompt; what is
// picked there goes nowhere, and the model keeps the keyboard. Without colour there is
// nothing to refresh and nothing comes up.
TEST_F(AppCommands, ColourRefreshShowsTheColourDialogOnceAndKeepsNothing) {
    ASSERT_TRUE(app_->OpenModelPath(kTank));
    CBureaucrat* const gopher = gGopher;
    RGBColor colours[14];
    std::copy(std::begin(gColors), std::end(gColors), colours);
    constexpr uint8_t kReturnKey = 0x24;
    sPickerSeen = {};
    // SetHostEventHook returns the hook it replaces, which LookAtTheColourDialog needs for passing
    // events on and which is put back after the command.
    sHookBefore = events::SetHostEventHook(LookAtTheColourDialog);
    host::Headless().Clear();
    // The keys are queued before the command because the dialog handles its events inside
    // DoCommand, which returns only once the dialog is closed.
    host::Headless().PostKey(0, '0');   // the red field has the keyboard: white becomes cyan
    host::Headless().PostKey(kReturnKey, '\r');
    app_->DoCommand(3114);
    events::SetHostEventHook(sHookBefore);
    EXPECT_LE(host::Headless().Pending(), 1u) << "the dialog took the keys (the Return's key-up may wait)";
    host::Headless().Clear();
    ASSERT_TRUE(sPickerSeen.up) << "the colour dialog came up";
    EXPECT_EQ(sPickerSeen.prompt, "");
    EXPECT_EQ(sPickerSeen.red + " " + sPickerSeen.green + " " + sPickerSeen.blue, "255 255 255") << "from white";
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gColors[i].red, colours[i].red);
        EXPECT_EQ(gColors[i].green, colours[i].green);
        EXPECT_EQ(gColors[i].blue, colours[i].blue);
    }
    EXPECT_EQ(gGopher, gopher) << "every window came back as it was";
    EXPECT_FALSE(gInBackground);

    const uint8_t colour = gColorQuickdraw;
    gColorQuickdraw = 0;
    sPickerSeen = {};
    sHookBefore = events::SetHostEventHook(LookAtTheColourDialog);
    host::Headless().PostKey(kReturnKey, '\r');
    app_->DoCommand(3114);
    events::SetHostEventHook(sHookBefore);
    gColorQuickdraw = colour;
    // One PostKey leaves two events, key down and key up. Both still waiting shows that nobody
    // read them.
    EXPECT_EQ(host::Headless().Pending(), 2u) << "no dialog: the Return is still waiting";
    host::Headless().Clear();
}

TEST_F(AppCommands, OldColourCommandsNameTheColourTable) {
    const struct {
        int32_t command;
        RGBColor colour;
    } cases[] = {
        {3101, {0, 0, 0}},   {3103, {0xFFFF, 0, 0}},   {3, {0xFFFF, 0, 0}},   // 3 and 3103 are the same colour
        {3114, {0xFFFF, 0x8080, 0}}, {14, {0xFFFF, 0x8080, 0}},
        {3115, {0, 0, 0}},   {0, {0, 0, 0}},           // no such colour: black
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Starts from a colour that no case expects, so a call that leaves it untouched fails,
        // also where black is the answer.
        RGBColor got{1, 2, 3};
        EXPECT_EQ(app_->GetOldCmdColor(&got, c.command), &got);
        EXPECT_EQ(got.red, c.colour.red);
        EXPECT_EQ(got.green, c.colour.green);
        EXPECT_EQ(got.blue, c.colour.blue);
    }
}

TEST_F(AppCommands, MemoryShortageDropsBlockPicturesAndResumeBringsPlotsBack) {
    gBitBlocks = true;
    app_->MemoryShortage(1000);
    EXPECT_TRUE(gBitBlocks) << "no worksheet: nothing to give up";
    ASSERT_TRUE(app_->OpenModelPath(kTank));
    app_->MemoryShortage(1000);
    EXPECT_FALSE(gBitBlocks) << "blocks are drawn without cached pictures from now on";

    app_->DoCommand(6000);   // the tank's run leaves its plot window
    CPlotWindow* plot = nullptr;
    // The desktop's list counts from 1. The run's window is found by its class, since nothing
    // hands out a pointer to it.
    for (int32_t i = 1; i <= gDesktop->windows->GetNumItems(); ++i)
        if (CObject* w = gDesktop->windows->NthItem(i); member(w, CPlotWindow)) plot = static_cast<CPlotWindow*>(w);
    ASSERT_NE(plot, nullptr);
    plot->Move(-3000, -3000);   // left off the screen, as by a display that went away
    plot->Select();             // not the back-most window, which the walk leaves out
    // Set by hand to imitate a program that was in the background, the state that Resume comes
    // back from.
    gInBackground = true;
    app_->Resume();
    // strucRgn is the whole window with its frame and title bar, in global coordinates, so a
    // corner at 0 or more means the frame no longer hangs off the top or left.
    const Rect outline = (**reinterpret_cast<WindowPeek>(plot->GetMacPort())->strucRgn).rgnBBox;
    EXPECT_GE(outline.left, 0);
    EXPECT_GE(outline.top, 0);
}

}  // namespace
