// The preferences dialog over the preferences record: each tab shows the record's values
// and OK stores them back (into the record, the globals and prefs.rsr); Cancel changes
// nothing; Return accepts; font sizes outside 6 to 96 are ignored; Browse fills the
// library slot that had the focus, or the library folder; turning bitmap blocks off
// drops the block pictures. Also the menu items the dialogs hang on.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/CPrefPop.h"
#include "app/CPreferences.h"
#include "app/Program.h"
#include "dialogs/tabs/CTabGrid.h"
#include "examples/SampleProgram.h"
#include "framework/controls/CControl.h"
#include "framework/dialogs/CDLOGTabs.h"
#include "framework/dialogs/CDialog.h"
#include "framework/menus/CBartender.h"
#include "framework/menus/CPopupMenu.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "framework/text/CAbstractText.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "shell/PreferenceGlobals.h"
#include "shell/Preferences.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/text/PascalStrings.h"
#include "toolbox/windows/WindowFrames.h"

#include "app/tests/BuiltProgram.h"

namespace {

using namespace prefsfield;
using testsupport::P;

// The application with an event loop that plays a script first, and that counts the
// disposals of the block pictures.
class ScriptedApp : public CKorvan2App {
public:
    // Each call plays at most one step and then handles a real event, so what a step posts or
    // changes is worked on before the next step. With the script used up, the turns are counted;
    // on the 41st with a dialog still running the test fails and the dialog is given a dismiss
    // command, rather than the loop turning for ever.
    void Process1Event() override {
        if (!script.empty()) {
            // Taken off the queue before it runs, so a step that came back into this method would
            // go on with the next step and not repeat itself.
            std::function<void()> step = std::move(script.front());
            script.pop_front();
            step();
        } else if (++idleTurns > 40 && running != nullptr) {
            ADD_FAILURE() << "the modal loop outlived its script";
            running->dismissCommand = -1;
            return;
        }
        CKorvan2App::Process1Event();
    }
    void DisposeBitPics() override {
        ++bitPicsDisposed;
        CKorvan2App::DisposeBitPics();
    }
    std::deque<std::function<void()>> script;
    int idleTurns = 0;
    int bitPicsDisposed = 0;
    // The dialog to dismiss if the loop outlives the script. RunCommand's steps set it, and it is
    // null again once the command returns.
    CDialogDirector* running = nullptr;
};

// Reads the raw bytes, with no skipping of white space. A file that cannot be opened gives an
// empty vector, so callers who compare two results should first check that one isn't empty.
std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of the whole block behind the handle, so it stays valid after the record is changed or
// disposed of. The handle must not be null.
std::vector<uint8_t> Record() {
    const auto* p = reinterpret_cast<const uint8_t*>(*prefs);
    return {p, p + GetHandleSize(prefs)};
}

class PreferencesDialog : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(ProgramFolder());
        ASSERT_NE(program_, nullptr);
        // Set before the application is initialised, so that the record and prefs.rsr belong to
        // this test's temporary folder.
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new ScriptedApp;
        app_->IKorvan2App(ProgramFolder(), {});
        ASSERT_NE(prefs, nullptr);
        prefsFile_ = config_.Path() + "/prefs.rsr";
    }
    void TearDown() override {
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    // Opens the dialog without its modal run.
    CPreferences* Open() {
        // The caller plays the part of the modal loop: it calls updatePrefs where OK would be
        // pressed, and Dispose at the end.
        auto* dialog = new CPreferences;
        dialog->IPreferences(app_);
        return dialog;
    }
    // Runs the Preferences command with `steps` played inside its modal loop; the dialog
    // is handed to each step.
    void RunCommand(std::vector<std::function<void(CPreferences*)>> steps) {
        // Drops steps that an earlier run may have left, and gives this run its full allowance of
        // idle turns.
        app_->script.clear();
        app_->idleTurns = 0;
        for (auto& step : steps)
            app_->script.push_back([this, step] {
                // Looked up at each step, since the dialog does not exist yet when the steps are
                // queued: the command below makes it. If another kind of window is in front, the
                // cast gives null and the assertion ends this step alone.
                auto* dialog = dynamic_cast<CPreferences*>(gDesktop->GetTopTCLWindow() != nullptr
                                                               ? static_cast<CDirector*>(gDesktop->GetTopTCLWindow()->supervisor)
                                                               : nullptr);
                ASSERT_NE(dialog, nullptr) << "the preferences dialog is in front";
                app_->running = dialog;
                step(dialog);
            });
        // Returns when the dialog's modal loop has ended, so the caller can check the record
        // straight afterwards.
        app_->DoCommand(9060);
        app_->running = nullptr;
    }
    // The cast is unchecked: the name must be that of a control in the dialog. Field asks the same
    // for text fields.
    static CControl* Box(CPreferences* d, const char* name) { return static_cast<CControl*>(d->FindViewByMSTAName(P(name))); }
    static CAbstractText* Field(CPreferences* d, const char* name) {
        return static_cast<CAbstractText*>(d->FindViewByMSTAName(P(name)));
    }
    static std::string Text(CPreferences* d, const char* name) {
        // The text has no terminator; its length is the size of the handle.
        Handle h = Field(d, name)->GetTextHandle();
        return h == nullptr ? std::string() : std::string(*h, static_cast<size_t>(GetHandleSize(h)));
    }
    static void Type(CPreferences* d, const char* name, const char* text) { Field(d, name)->SetTextString(P(text)); }
    static std::string FontName(int16_t number) {
        Str255 name;
        GetFontName(number, name);
        return FromPascal(name);
    }
    static std::string PopupText(CPrefPop* pop) {
        Str255 text;
        pop->GetText(pop->GetValue(), text);
        return FromPascal(text);
    }

    testsupport::TempFolder config_{"prefsdialog"};
    std::unique_ptr<Program> program_;
    ScriptedApp* app_ = nullptr;
    std::string prefsFile_;
};

// The check boxes, the record's byte and bit, and whether the box is on while the bit
// is clear.
struct Flag {
    const char* name;
    // Offset of the flag byte in the record; the bit below counts from 0, the lowest.
    int32_t byte;
    int bit;
    bool inverted;
};
// The rows cover all eight bits of byte 0, bits 0, 5, 6 and 7 of byte 1 (mask 0xE1), bits 0 to 5
// of byte 6 (0x3F) and bit 2 of byte 7 (0x04). The first test's expected bytes are worked out from
// these masks, so a new row changes them too.
const Flag kFlags[] = {
    {"RightAngle", 0, 0, false},     {"AutoSearch", 0, 1, false},       {"structureFront", 0, 2, false},
    {"runSound", 0, 3, false},       {"XCMDCallbacks", 0, 4, false},    {"BitmapPlotters", 0, 5, false},
    {"BitmapBlocks", 0, 6, false},   {"DTTitle", 0, 7, false},          {"DefaultConns", 1, 0, true},
    {"publishersUpdate", 1, 5, false}, {"WorksheetTips", 1, 6, true},   {"DialogTips", 1, 7, true},
    {"dropShadows", 6, 0, true},     {"printHeader", 6, 1, true},       {"blockDialogTips", 6, 2, false},
    {"backupFiles", 6, 3, false},    {"shortLibWind", 6, 4, false},     {"HMenu", 6, 5, false},
    {"PlotterPatterns", 7, 2, false},
};

TEST_F(PreferencesDialog, EachTabShowsTheRecordAndOKStoresItBackIntoTheRecordAndTheFile) {
    // A record unlike the defaults: alternate flags, fonts, libraries, a default model.
    SetPrefsByte(kFlags0, 0xA5);
    // Bits outside the table's mask are set here as well (0x5A has bits 1, 3 and 4), so the test
    // can tell whether OK keeps the bits that no check box shows.
    SetPrefsByte(kFlags1, 0x5A);
    SetPrefsByte(kFlags6, 0x15);
    SetPrefsByte(kFlags7, 0x00);
    SetPrefsInt16(kScriptFont, 4);   // Monaco
    SetPrefsInt16(kScriptSize, 10);
    SetPrefsInt16(kTextFont, 20);    // Times
    SetPrefsInt16(kTextSize, 14);
    SetPrefsString(kLibFolder, 256, "/libs/here");
    for (int n = 0; n < kStartupLibraries; ++n) {
        SetPrefsString(kLibNames + n * kLibNameWidth, kLibNameWidth, "Lib" + std::to_string(n + 1) + ".lik");
        // Counting from 0, the even entries are on: lib1, lib3, lib5 and so on, which is why the
        // checks below, counting from 1, expect the odd ones.
        SetPrefsByte(kLibWindows + n, n % 2 == 0 ? 1 : 0);
    }
    SetPrefsString(kDefaultModel, 256, "/models/Start.mok");
    // The file now holds the starting values, so the new ones can be read back at the end only if
    // OK wrote them.
    writePreferences();

    CPreferences* d = Open();
    // Options tab.
    for (const Flag& f : kFlags) {
        SCOPED_TRACE(f.name);
        const bool bit = (PrefsByte(f.byte) >> f.bit & 1) != 0;
        // An inverted box is on while its bit is clear. WorksheetTips, for instance, is bit 6 of
        // byte 1: 0x5A has that bit set, so the box must be off.
        EXPECT_EQ(Box(d, f.name)->GetValue() != 0, bit != f.inverted);
    }
    // Fonts tab.
    EXPECT_EQ(PopupText(d->scriptPopup), FontName(4));
    EXPECT_EQ(PopupText(d->textPopup), FontName(20));
    EXPECT_EQ(Text(d, "scriptFont"), "10");
    EXPECT_EQ(Text(d, "textFileFontSize"), "14");
    EXPECT_EQ(d->scriptPopup->tabNumber, 2) << "the popup takes the placeholder's tab";
    // Libraries tab.
    EXPECT_EQ(Text(d, "libPath"), "/libs/here");
    for (int n = 1; n <= kStartupLibraries; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Text(d, ("lib" + std::to_string(n)).c_str()), "Lib" + std::to_string(n) + ".lik");
        EXPECT_EQ(Box(d, ("check" + std::to_string(n)).c_str())->GetValue() != 0, n % 2 == 1);
    }
    EXPECT_EQ(Text(d, "defaultModel"), "/models/Start.mok");
    EXPECT_EQ(d->selectedLib, 1);

    // Every item turned over, and OK.
    for (const Flag& f : kFlags) Box(d, f.name)->SetValue(Box(d, f.name)->GetValue() == 0 ? 1 : 0);
    for (int n = 1; n <= kStartupLibraries; ++n) {
        CControl* box = Box(d, ("check" + std::to_string(n)).c_str());
        box->SetValue(box->GetValue() == 0 ? 1 : 0);
        Type(d, ("lib" + std::to_string(n)).c_str(), ("New" + std::to_string(n)).c_str());
    }
    d->scriptPopup->popupMenu->SelectItemName(P(FontName(22).c_str()), kPMSelect);
    d->textPopup->popupMenu->SelectItemName(P(FontName(21).c_str()), kPMSelect);
    Type(d, "scriptFont", "18");
    Type(d, "textFileFontSize", "9");
    Type(d, "libPath", "/other/libs");
    Type(d, "defaultModel", "Tank.mok");
    // Longer than a library slot holds, to show that the name is cut and does not run into what
    // follows. It replaces the "New7" typed in the loop above.
    const std::string longName(70, 'x');
    Type(d, "lib7", longName.c_str());
    d->updatePrefs();
    d->Dispose();

    EXPECT_EQ(PrefsByte(kFlags0), 0x5A) << "every byte-0 bit flipped";
    EXPECT_EQ(PrefsByte(kFlags1), 0x5A ^ 0xE1) << "bits 0, 5, 6 and 7 of byte 1 flipped, the Find bits kept";
    EXPECT_EQ(PrefsByte(kFlags6), 0x15 ^ 0x3F) << "bits 0 to 5 of byte 6 flipped, the Find bits kept";
    EXPECT_EQ(PrefsByte(kFlags7), 0x04);
    EXPECT_EQ(PrefsInt16(kScriptFont), 22);
    EXPECT_EQ(PrefsInt16(kTextFont), 21);
    EXPECT_EQ(PrefsInt16(kScriptSize), 18);
    EXPECT_EQ(PrefsInt16(kTextSize), 9);
    EXPECT_EQ(PrefsString(kLibFolder, 256), "/other/libs");
    // Stops before the last slot, which holds the long name and is checked by itself below.
    for (int n = 1; n < kStartupLibraries; ++n) {
        EXPECT_EQ(PrefsString(kLibNames + (n - 1) * kLibNameWidth, kLibNameWidth), "New" + std::to_string(n));
        // The odd slots began switched on and were turned over, so they are now 0 and the even
        // ones 1.
        EXPECT_EQ(PrefsByte(kLibWindows + n - 1), n % 2 == 1 ? 0 : 1);
    }
    EXPECT_EQ(PrefsString(kLibNames + 6 * kLibNameWidth, kLibNameWidth), longName.substr(0, 63))
        << "a library name keeps 63 characters";
    EXPECT_EQ(PrefsString(kDefaultModel, 256), "Tank.mok");
    // The globals that copy flags and the library folder.
    EXPECT_FALSE(gRightAngle);
    // These follow from the new byte 0, 0x5A: bits 1 and 6 are set (AutoSearch and BitmapBlocks),
    // bits 0 and 2 are clear.
    EXPECT_TRUE(gAutoSearch);
    EXPECT_FALSE(gStructWind);
    EXPECT_TRUE(gBitBlocks);
    EXPECT_EQ(FromPascal(gLibPath), "/other/libs");

    // The file holds what the record holds.
    const std::vector<uint8_t> stored = Record();
    // With the record in memory gone, opening the preferences file again has to bring it back from
    // the disk; comparing without this step would only compare the record with itself.
    DisposePreferences();
    int16_t ref = 0;
    ASSERT_EQ(GetPrefsFileRefNum(&ref), noErr);
    EXPECT_EQ(Record(), stored);
}

TEST_F(PreferencesDialog, CancelLeavesTheRecordAndTheFileAsTheyWere) {
    const std::vector<uint8_t> record = Record();
    const std::vector<char> file = FileBytes(prefsFile_);
    // Two unreadable files would compare equal below, so the file must be there first.
    ASSERT_FALSE(file.empty());
    // The changes and the Cancel are separate steps, so the loop takes a full turn with the
    // changed values in the dialog before it is dismissed.
    RunCommand({
        [](CPreferences* d) {
            Box(d, "RightAngle")->SetValue(Box(d, "RightAngle")->GetValue() == 0 ? 1 : 0);
            Type(d, "scriptFont", "30");
            Type(d, "lib1", "Changed.lik");
        },
        [](CPreferences* d) { d->DoCommand(cmdCancel); },
    });
    EXPECT_EQ(Record(), record);
    EXPECT_EQ(FileBytes(prefsFile_), file);
}

TEST_F(PreferencesDialog, ReturnAcceptsTheDialogLikeOK) {
    const uint8_t flags0 = PrefsByte(kFlags0);
    RunCommand({
        [](CPreferences* d) { Box(d, "runSound")->SetValue(Box(d, "runSound")->GetValue() == 0 ? 1 : 0); },
        [](CPreferences* d) {
            EventRecord e{};
            e.what = keyDown;
            e.message = 0x0D;
            // Return as the keyboard sends it: character 0x0D with key code 0x24. It goes straight
            // to the dialog's key handler, not through the event queue.
            d->DoKeyDown(0x0D, 0x24, &e);
        },
    });
    // runSound is bit 3 of byte 0, so exactly 0x08 differs.
    EXPECT_EQ(PrefsByte(kFlags0), flags0 ^ 0x08);
    const std::vector<uint8_t> stored = Record();
    DisposePreferences();
    int16_t ref = 0;
    ASSERT_EQ(GetPrefsFileRefNum(&ref), noErr);
    EXPECT_EQ(Record(), stored) << "and writes the file";
}

TEST_F(PreferencesDialog, OnlyFontSizesFrom6To96AreTaken) {
    struct Case {
        const char* typed;
        int16_t stored;
    };
    // The size is 12 beforehand, so 12 afterwards means the entry was ignored. 5 and 97 lie just
    // outside the limits, 6 and 96 on them. "1e1" must not be read as 10 nor as 1, while spaces
    // around a number do no harm.
    const Case cases[] = {{"120", 12}, {"5", 12}, {"6", 6}, {"96", 96}, {"97", 12}, {"abc", 12},
                          {"", 12},    {"1e1", 12}, {" 14 ", 14}, {"-12", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set again for each case, because an accepted size such as 6 would otherwise be the
        // starting value of the next one.
        SetPrefsInt16(kScriptSize, 12);
        SetPrefsInt16(kTextSize, 12);
        CPreferences* d = Open();
        Type(d, "scriptFont", c.typed);
        Type(d, "textFileFontSize", c.typed);
        d->updatePrefs();
        d->Dispose();
        EXPECT_EQ(PrefsInt16(kScriptSize), c.stored);
        EXPECT_EQ(PrefsInt16(kTextSize), c.stored);
    }
}

// Browse runs the open dialog on the program's folder; here a folder of the test with
// two libraries. Typing "B" and Return chooses Beta.lik.
class BrowseForLibraries : public PreferencesDialog {
protected:
    void SetUp() override {
        PreferencesDialog::SetUp();
        // Saved after the base SetUp, so that TearDown puts back the values the started
        // application was using.
        savedVRefNum_ = gAppVRefNum;
        savedDirID_ = gAppDirID;
        // Browse looks in the folder these two globals name. They are pointed at the test's folder
        // before the library files are created, since the directory ID is used for that too.
        ASSERT_EQ(DirIDForPath(libs_.Path(), &gAppDirID), noErr);
        gAppVRefNum = kHostVRefNum;
        for (const char* name : {"Alpha.lik", "Beta.lik"})
            ASSERT_EQ(HCreate(kHostVRefNum, gAppDirID, P(name), 'DORO', 'KV2L'), noErr);
    }
    void TearDown() override {
        // Put back before the base TearDown ends the application.
        gAppVRefNum = savedVRefNum_;
        gAppDirID = savedDirID_;
        PreferencesDialog::TearDown();
    }
    // With the focus in `field`, Browse chooses Beta.lik; the field that has the focus
    // afterwards is named in `*focusAfter`.
    void BrowseFrom(const char* field, std::string* focusAfter) {
        RunCommand({
            [field](CPreferences* d) { Field(d, field)->BecomeGopher(true); },
            [](CPreferences* d) {
                // The keys are posted before the command, because the open dialog runs inside
                // DoCommand and there is no chance to type once it is up. They wait in the queue
                // until that dialog reads them.
                host::Headless().PostKey(0, 'B');
                host::Headless().PostKey(0x24, 0x0D);
                d->DoCommand(kCmdChooseLibrary);
            },
            [focusAfter](CPreferences* d) {
                // Cleared first, so a focus in none of the listed fields shows as an empty name
                // and not as the answer of an earlier call.
                focusAfter->clear();
                for (const char* name : {"lib1", "lib2", "lib3", "lib4", "lib5", "lib6", "lib7", "libPath"})
                    if (gGopher == Field(d, name)) *focusAfter = name;
                // OK both ends the modal loop and stores the fields, so the callers can look for
                // the chosen name in the record.
                d->DoCommand(cmdOK);
            },
        });
    }
    testsupport::TempFolder libs_{"prefslibs"};
    int16_t savedVRefNum_ = 0;
    int32_t savedDirID_ = 0;
};

TEST_F(BrowseForLibraries, TheChosenLibraryFillsTheFocusedSlotAndTheFocusMovesOn) {
    struct Case {
        const char* field;
        int slot;
        const char* next;
    };
    // A slot in the middle and the last one: from lib3 the focus goes on to lib4, from lib7 it
    // wraps round to lib1.
    for (const Case& c : {Case{"lib3", 3, "lib4"}, Case{"lib7", 7, "lib1"}}) {
        SCOPED_TRACE(c.field);
        // Emptied so that a Beta.lik found there afterwards comes from this Browse. Slots count
        // from 1 in the field names and from 0 in the record, hence the minus one.
        SetPrefsString(kLibNames + (c.slot - 1) * kLibNameWidth, kLibNameWidth, "");
        std::string focus;
        BrowseFrom(c.field, &focus);
        EXPECT_EQ(PrefsString(kLibNames + (c.slot - 1) * kLibNameWidth, kLibNameWidth), "Beta.lik");
        EXPECT_EQ(focus, c.next);
    }
}

TEST_F(BrowseForLibraries, WithTheFocusInTheFolderFieldTheChosenFilesFolderBecomesTheLibraryFolder) {
    std::string focus;
    BrowseFrom("libPath", &focus);
    // Compared as paths, so a doubled separator does not count as a difference.
    EXPECT_EQ(std::filesystem::path(PrefsString(kLibFolder, 256)), std::filesystem::path(libs_.Path()));
    EXPECT_EQ(focus, "libPath");
    // The chosen file must give its folder alone, and its name must not land in a library slot.
    for (int n = 0; n < kStartupLibraries; ++n)
        EXPECT_NE(PrefsString(kLibNames + n * kLibNameWidth, kLibNameWidth), "Beta.lik");
}

TEST_F(PreferencesDialog, TurningBitmapBlocksOffDropsTheBlockPicturesAlsoWithShadowsUnchanged) {
    SetPrefsByte(kFlags0, static_cast<uint8_t>(PrefsByte(kFlags0) | 0x40));
    struct Case {
        const char* what;
        std::function<void(CPreferences*)> change;
        int disposals;
    };
    const Case cases[] = {
        {"nothing changed", [](CPreferences*) {}, 0},
        {"bitmap blocks off", [](CPreferences* d) { Box(d, "BitmapBlocks")->SetValue(0); }, 1},
        {"drop shadows turned over",
         [](CPreferences* d) { Box(d, "dropShadows")->SetValue(Box(d, "dropShadows")->GetValue() == 0 ? 1 : 0); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bit 6 is BitmapBlocks. It is set again for each case, because the second case leaves it
        // off and the third needs it on, with the shadows as the sole change.
        SetPrefsByte(kFlags0, static_cast<uint8_t>(PrefsByte(kFlags0) | 0x40));
        // Reset before the dialog opens, so a disposal caused by opening or closing it would be
        // counted too.
        app_->bitPicsDisposed = 0;
        CPreferences* d = Open();
        c.change(d);
        d->updatePrefs();
        d->Dispose();
        EXPECT_EQ(app_->bitPicsDisposed, c.disposals);
    }
}

// The commands the about box, the preferences, the order and the version dialogs hang
// on are items of the menus.
TEST_F(PreferencesDialog, TheDialogsCommandsAreMenuItems) {
    struct Item {
        int32_t command;
        int16_t menu;
    };
    for (const Item& i : {Item{256, 1}, Item{9060, 129}, Item{1700, 130}, Item{2064, 1500}}) {
        SCOPED_TRACE(i.command);
        // Zero stands for not found: a command missing from the menus then fails both checks
        // below.
        int16_t menu = 0, item = 0;
        MenuHandle handle = nullptr;
        gBartender->FindMenuItem(i.command, &menu, &handle, &item);
        EXPECT_EQ(menu, i.menu);
        EXPECT_GT(item, 0);
    }
}

}  // namespace

namespace {

// The items of a library's menu, -1 without one.
int ItemCount(CLibrary* library) {
    MenuHandle menu = reinterpret_cast<MenuHandle>(library->menu);
    return menu == nullptr ? -1 : CountMItems(menu);
}

// Turning the grouped library menus on or off rebuilds the menus of the open libraries,
// and leaving the flag as it was rebuilds nothing. A menu cut short beforehand shows
// whether it was made again.
TEST_F(PreferencesDialog, TurningGroupedLibraryMenusOverRebuildsTheOpenLibrariesMenus) {
    FSSpec fileSpec;
    ASSERT_EQ(PathToFSSpec(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", &fileSpec), noErr);
    fileGet where{};
    where.vRefNum = fileSpec.vRefNum;
    where.dirID = fileSpec.parID;
    ToPascal("Sample.lik", where.fileName);
    CLibrary* library = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
    ASSERT_NE(library, nullptr);
    // Clears bit 5 of byte 6, the HMenu flag, and the menu is then made to match, so the cases
    // start from a known state: ungrouped, with the full number of items.
    SetPrefsByte(kFlags6, static_cast<uint8_t>(PrefsByte(kFlags6) & ~0x20));
    library->MakeHierMenu();
    const int full = ItemCount(library);
    ASSERT_GT(full, 2);

    struct Case {
        const char* what;
        int16_t grouped;   // the box as OK is pressed
        bool rebuilt;
    };
    // The order matters, as each case starts from the flag the one before stored: off to on, on to
    // on, on to off. The middle one is the case without a change.
    const Case cases[] = {{"turned on", 1, true}, {"left on", 1, false}, {"turned off", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the last item. If a full menu had 5 items, it would now have 4: a rebuild
        // brings back 5, and without one 4 remain.
        DeleteMenuItem(reinterpret_cast<MenuHandle>(library->menu), static_cast<int16_t>(full));
        CPreferences* d = Open();
        Box(d, "HMenu")->SetValue(c.grouped);
        d->updatePrefs();
        d->Dispose();
        EXPECT_EQ(ItemCount(library), c.rebuilt ? full : full - 1);
        // Makes the menu whole again for the next case; after "left on" it is still one item
        // short, and the deletion by number needs the full count.
        library->MakeHierMenu();
    }
}

}  // namespace

// Going from the Fonts tab to the Libraries tab by clicks on the strip leaves nothing of
// the Fonts tab on the screen: where the font popups' titles stood, and over the strip,
// the dialog shows what it shows when it is drawn on the Libraries tab straight away.
class PreferencesTabPixels : public PreferencesDialog {
protected:
    static constexpr int kFonts = 2, kLibraries = 3;
    // Where a tab's name stands on the strip, from the dialog's content corner.
    static constexpr int16_t kTabNameH[4] = {0, 42, 114, 185};
    static constexpr int16_t kTabNameV = 10;

    static Rect ContentOf(CPreferences* d) {
        // The content area in screen coordinates, which is what both the posted clicks and the
        // pixel lookups need as their origin.
        return windows::PartsOf(reinterpret_cast<WindowPeek>(d->window->GetMacPort())).content;
    }
    static void ClickTab(CPreferences* d, int tab) {
        const Rect content = ContentOf(d);
        // This merely queues the click. The tab changes when the modal loop handles it, so a
        // caller must let some turns pass before looking.
        host::Headless().PostClick(static_cast<int16_t>(content.left + kTabNameH[tab]),
                                   static_cast<int16_t>(content.top + kTabNameV));
    }
    // The strip and the two popups' titles, in the window's coordinates.
    static std::vector<Rect> Watched(CPreferences* d) {
        std::vector<Rect> out;
        Rect r;
        auto* strip = static_cast<CPane*>(d->tabsWindow->tabGrid);
        strip->FrameToWindR(&strip->frame, &r);
        out.push_back(r);
        for (CPrefPop* pop : {d->scriptPopup, d->textPopup}) {
            pop->FrameToWindR(&pop->frame, &r);
            // Narrowed from the whole popup to its title, the part at the left.
            r.right = static_cast<int16_t>(r.left + pop->titleWidth);
            out.push_back(r);
        }
        return out;
    }
    static std::vector<uint32_t> Pixels(CPreferences* d, const std::vector<Rect>& rects) {
        // The rectangles are relative to the window's content and the screen is one array of rows.
        // With the content at row 50, column 100 of a screen 640 wide, the window's row 10, column
        // 5 is pixel 60 * 640 + 105 = 38505. The top byte of each pixel is masked off, so colours
        // alone are compared.
        const Rect content = ContentOf(d);
        std::vector<uint32_t> out;
        const uint32_t* px = ScreenPixels();
        for (const Rect& r : rects)
            for (int v = r.top; v < r.bottom; ++v)
                for (int h = r.left; h < r.right; ++h) out.push_back(px[(content.top + v) * ScreenWidth() + content.left + h] & 0xFFFFFF);
        return out;
    }
    // Turns of the modal loop with nothing scripted, for the clicks and updates to be done.
    static void Idle(std::vector<std::function<void(CPreferences*)>>& steps, int turns) {
        // Empty steps count as script, so these turns do not use up the idle turns after which
        // ScriptedApp gives up on the loop.
        for (int i = 0; i < turns; ++i) steps.push_back([](CPreferences*) {});
    }
};

TEST_F(PreferencesTabPixels, FontsThenLibrariesShowsTheLibrariesTabAsDrawnAfresh) {
    std::vector<Rect> watched;
    std::vector<uint32_t> onFonts, afterSwitch, fresh;
    int16_t selection = 0;
    std::vector<std::function<void(CPreferences*)>> steps;
    Idle(steps, 3);
    steps.push_back([](CPreferences* d) { ClickTab(d, kFonts); });
    Idle(steps, 4);
    steps.push_back([&](CPreferences* d) {
        EXPECT_EQ(static_cast<CTabGrid*>(d->tabsWindow->tabGrid)->selection, kFonts);
        // Measured once, while the Fonts tab is up, and used for all three pictures. The same
        // places are thus compared in the same order, also in the second dialog, which never shows
        // that tab.
        watched = Watched(d);
        onFonts = Pixels(d, watched);
        ClickTab(d, kLibraries);
    });
    Idle(steps, 4);
    steps.push_back([&](CPreferences* d) {
        selection = static_cast<CTabGrid*>(d->tabsWindow->tabGrid)->selection;
        afterSwitch = Pixels(d, watched);
        d->DoCommand(cmdCancel);
    });
    RunCommand(steps);

    // RunCommand took a copy of the steps, so the list still holds the first run's and must be
    // emptied.
    steps.clear();
    Idle(steps, 1);
    // Chooses the tab by a direct call, without a click on the strip and without passing through
    // Fonts, to get the picture to compare with.
    steps.push_back([](CPreferences* d) { d->ChangeTabSelection(kLibraries); });
    Idle(steps, 4);
    steps.push_back([&](CPreferences* d) {
        fresh = Pixels(d, watched);
        d->DoCommand(cmdCancel);
    });
    RunCommand(steps);

    EXPECT_EQ(selection, kLibraries) << "the click on the strip chose Libraries";
    // Had the steps not run, the pictures would be empty and equal, and the last check would prove
    // nothing.
    ASSERT_FALSE(fresh.empty());
    // Shows that the watched places do tell the two tabs apart, without which the equality below
    // would mean little.
    EXPECT_NE(onFonts, fresh) << "the Fonts tab looks otherwise there";
    EXPECT_EQ(afterSwitch, fresh) << "nothing of the Fonts tab is left on the strip or where the popups stood";
}
