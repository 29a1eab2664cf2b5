// Block code's model building and environment functions on an open model window: the
// pane's Duplicate, Clear (undoable) and hierarchical-block commands, texts, the model's
// font, activating and opening models; menu check marks, modifier keys and the frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/Trampoline.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/StandardCommands.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/hblocks/CHBlock.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "runtime/environment/Environment.h"
#include "runtime/messages/BlockNumbers.h"
#include "runtime/messages/Selection.h"
#include "runtime/modelbuilding/ModelBuilding.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "shell/TextSettings.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/PascalStrings.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/Events.h"
#include "toolbox/files/Files.h"

namespace {

using testsupport::PName;

// Each test works on its own copy of Tank.mok, open and active in a headless desktop, with
// preferences in a temporary folder as well. A test can therefore edit the model, or dispose of
// it, without touching the built example or the state of another test.
class ModelBuildingWindows : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        // Set before the application object is created, so that it does not start from the
        // preferences of whoever runs the tests.
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        tank_ = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", tank_);
        ASSERT_TRUE(app_->OpenModelPath(tank_));
        gInitializing = 0;
    }
    // Takes down in the reverse order of SetUp: models, then the application, then the desktop.
    // The loop relies on Dispose moving gActiveModelDoc on to another open model, or to null after
    // the last.
    void TearDown() override {
        myEveryRa4 = 0;
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    // Looks the worksheet up anew at each call, so it follows whichever model is active; one must
    // be open.
    static CWorkSht* Sheet() { return gActiveModelDoc->worksheet; }
    // The first library block of the model.
    static int32_t FirstBlock() {
        // Numbers without an object and objects of other kinds are passed over. Only numbers 0 to
        // 199 are tried, and -1 means none of them is a library block.
        for (int32_t n = 0; n < 200; ++n)
            if (CWorkShtObj* o = runtime::BlockObject(n); o != nullptr && o->objKind == kObjLibraryBlock) return n;
        return -1;
    }
    // The list counts from 1 and can hold null slots, so GetNumItems alone could exceed the number
    // of objects present. Objects of every kind count, not just blocks.
    static int Count(CWorkSht* ws) {
        int count = 0;
        for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
            if (ws->objects->NthItem(i) != nullptr) ++count;
        return count;
    }

    // Members are destroyed in reverse order, so both folders outlive program_.
    testsupport::TempFolder config_{"mbconfig"};
    testsupport::TempFolder folder_{"mbmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    std::string tank_;
};

TEST_F(ModelBuildingWindows, DuplicateClearWithUndoAndGroupAsThePaneDoes) {
    const int32_t n = FirstBlock();
    ASSERT_GE(n, 0);
    const int before = Count(Sheet());

    const int32_t copy = DuplicateBlock(n);
    ASSERT_GE(copy, 0);
    EXPECT_NE(copy, n);
    EXPECT_EQ(Count(Sheet()), before + 1);
    // The cast suits n because FirstBlock accepts only library blocks.
    auto* original = static_cast<CBlock*>(runtime::BlockObject(n));
    auto* duplicate = static_cast<CBlock*>(runtime::BlockObject(copy));
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->itsVocab, original->itsVocab);

    // Cleared so that Undo brings it back.
    EXPECT_EQ(ClearBlockUndo(copy), 0);
    EXPECT_EQ(Count(Sheet()), before);
    // No block has this number, so the answer is -1. The refused call must also leave the pending
    // undo alone, since the Undo that follows still has to restore the copy: the count goes from
    // before + 1 to before and back.
    EXPECT_EQ(ClearBlockUndo(9999), -1);
    gActiveModelDoc->DoCommand(cmdUndo);
    EXPECT_EQ(Count(Sheet()), before + 1) << "Undo put the block back";

    // The pane shows the worksheet: its frame, top, left, bottom, right.
    int32_t frame[4] = {0, 0, 0, 0};
    EXPECT_EQ(GetWorksheetFrame(n, 0, 3, 4, 16, frame), 0);
    // Elements 2 and 0 are bottom and top, 3 and 1 right and left. The array starts as zeros, so a
    // call that filled in nothing would fail here.
    EXPECT_GT(frame[2], frame[0]);
    EXPECT_GT(frame[3], frame[1]);

    // Two blocks selected become one hierarchical block; blocks go into it by number.
    SelectBlock2(n, 1);
    // The copy is addressed by the number it had before it was cleared, so this step counts on
    // Undo having restored it under that number.
    AddBlockToSelection(copy);
    const int32_t group = createHBlock(PName("Group").s);
    ASSERT_GE(group, 0);
    CWorkShtObj* h = runtime::BlockObject(group);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->objKind, kObjHBlock);
    CWorkSht* inner = static_cast<CHBlock*>(h)->Inner();
    ASSERT_NE(inner, nullptr);
    // Turns a position inside the group, counted from 0, into a number valid for the whole model.
    // Position 99 is beyond the group's contents and gives -1.
    const int32_t first = LocalToGlobal2(group, 0);
    ASSERT_GE(first, 0);
    EXPECT_EQ(runtime::BlockObject(first)->itsWorkSht, inner);
    EXPECT_EQ(LocalToGlobal2(group, 99), -1);
    EXPECT_EQ(LocalToGlobal2(FirstBlock(), 0), -1) << "not a hierarchical block";
    // The result is again a model-wide number, and the block's own worksheet shows that it landed
    // inside the group. A target that is not hierarchical gives -1, as the last check shows.
    const int32_t placed = PlaceBlockInHBlock(PName("Constant").s, PName("Sample.lik").s, 10, 10, group);
    ASSERT_GE(placed, 0);
    EXPECT_EQ(runtime::BlockObject(placed)->itsWorkSht, inner);
    EXPECT_EQ(PlaceBlockInHBlock(PName("Constant").s, PName("Sample.lik").s, 10, 10, FirstBlock()), -1);
}

// A link partner names a model that is not open: a recent file of that name opens by its
// command; otherwise the user finds the file, or cancels.
TEST_F(ModelBuildingWindows, APartnersModelOpensFromTheRecentFilesOrWhereTheUserFindsIt) {
    // Gives the folder two models; Other.mok sorts ahead of Tank.mok, which the arrow key further
    // down depends on.
    std::filesystem::copy_file(tank_, folder_.Path("Other.mok"));
    while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
    EXPECT_EQ(ConnectOpenFile(PName("TANK.MOK").s), 0) << "the recent file, its name in other letters";
    ASSERT_NE(gActiveModelDoc, nullptr);
    // Byte 0 of a Pascal string is its length, and "Tank.mok" has 8 characters.
    EXPECT_EQ(gActiveModelDoc->worksheet->name[0], 8);
    while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();

    host::HeadlessDisplay& display = host::Headless();
    int32_t dirID = 0;
    ASSERT_EQ(DirIDForPath(folder_.Path(), &dirID), noErr);
    LMSetCurDirStore(dirID);
    // Posted before the call because ConnectOpenFile returns only when its dialog is over; the
    // waiting key is what ends it.
    display.PostKey(kVKEscape, 0x1B);
    EXPECT_EQ(ConnectOpenFile(PName("Elsewhere").s), -1) << "cancelled";
    EXPECT_EQ(gActiveModelDoc, nullptr);
    // Set again so that the second dialog starts in this folder whatever the cancelled one left
    // behind.
    LMSetCurDirStore(dirID);
    display.PostKey(0x7D, 0x1F);   // down to the first model file, Other.mok
    display.PostKey(kVKReturn, 0x0D);
    // Success means that the user chose a model, not that its name matches: "Elsewhere" was asked
    // for and Other.mok opens.
    EXPECT_EQ(ConnectOpenFile(PName("Elsewhere").s), 0);
    ASSERT_NE(gActiveModelDoc, nullptr);
    const unsigned char* name = gActiveModelDoc->worksheet->name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Other.mok");
}

TEST_F(ModelBuildingWindows, TextsFontsAndModelWindows) {
    const int32_t text = PlaceTextBlock(PName("A note").s, 30, 40, -1, 0, 90);
    ASSERT_GE(text, 0);
    CWorkShtObj* t = runtime::BlockObject(text);
    ASSERT_TRUE(member(t, CTextBlock));
    // The horizontal position comes first in the call: 30 becomes left and 40 top.
    EXPECT_EQ(t->modWhere.left, 30);
    EXPECT_EQ(t->modWhere.top, 40);
    EXPECT_TRUE(t->selected);

    // The command has to change both the model's own font and the global gFontNum.
    ExecuteMenuCommand(6100);
    EXPECT_EQ(gActiveModelDoc->document.doc.textFont, 22);
    EXPECT_EQ(gFontNum, 22);

    // A second model opened by its path, then the first brought back by its name.
    const std::string other = folder_.Path() + "/Other.mok";
    std::filesystem::copy_file(tank_, other);
    // Kept for comparison, because opening the second model changes gActiveModelDoc.
    CWorkShtDoc* first = gActiveModelDoc;
    EXPECT_EQ(OpenKorvanFile(PName(other).s), 0);
    ASSERT_NE(gActiveModelDoc, first);
    EXPECT_NE(OpenKorvanFile(PName(folder_.Path() + "/missing/None.mok").s), 0);
    Str255 name;
    first->worksheet->GetName(name);
    // Starts at 1 to leave the length byte alone. The lowered name shows that ActivateWorksheet
    // ignores case.
    for (int i = 1; i <= name[0]; ++i) name[i] = static_cast<unsigned char>(std::tolower(name[i]));
    // Here 1 means found and 0 not found, whereas OpenKorvanFile answers 0 for success.
    EXPECT_EQ(ActivateWorksheet(name), 1) << testsupport::Text(name);
    EXPECT_EQ(gActiveModelDoc, first);
    EXPECT_EQ(ActivateWorksheet(PName("No such model").s), 0);
}

TEST_F(ModelBuildingWindows, MenuMarksModifierKeysAndTheFrame) {
    gActiveModelDoc->document.doc.textStyle = 1;   // bold
    EXPECT_EQ(IsMenuItemOn(30), 0) << "plain";
    EXPECT_EQ(IsMenuItemOn(31), 1) << "bold";
    EXPECT_EQ(IsMenuItemOn(32), 0) << "italic";
    // An unknown item gives -1, which keeps it apart from a known item without a mark, 0.
    EXPECT_EQ(IsMenuItemOn(4242), -1);
    EXPECT_EQ(GetModifierKey(4), 0);
    EXPECT_EQ(GetModifierKey(1), 0);

    // Starts at 100 so that the -1 can only come from WaitNTicks, which must reset the countdown
    // even for a wait of no ticks.
    globals.abortCountdown = 100;
    WaitNTicks(0);
    EXPECT_EQ(globals.abortCountdown, -1) << "the next check polls at once";

    EXPECT_EQ(GetWindowsHndl(), 0) << "no frame without a display";
    KorvanMaximize();
    EXPECT_EQ(host::Headless().GetFrameState(), host::DisplayBackend::FrameState::maximized);
    KorvanMinimize();
    EXPECT_EQ(host::Headless().GetFrameState(), host::DisplayBackend::FrameState::minimized);
    // Put back so that the minimized state does not carry over to whatever uses the headless
    // display next.
    host::Headless().SetFrameState(host::DisplayBackend::FrameState::normal);
}

}  // namespace
