// modelwindow/tests/ModelFileCommandsTest.cpp
// Saving the selection as a model file of its own, and inserting a model file into a
// worksheet, undoably.
#include <filesystem>
#include <string>

#include "framework/core/CKorvanArray.h"
#include "framework/core/StandardCommands.h"
#include "host/display/HeadlessDisplay.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "toolbox/events/Events.h"
#include "toolbox/files/Files.h"
#include "toolbox/stdfile/StandardFile.h"

namespace {

// Drives the save-selection and insert-model commands through their file dialogs without a user.
// Keys are posted to the headless host before each command, so they are already waiting when its
// dialog asks for input. Results are judged by counting library blocks in the worksheet, before
// and after, in total or among the selected ones. The file saved by the first half of the round
// trip is the one inserted by the second.
constexpr int32_t kInsertModel = 2015, kSaveSelection = 2016;

// Items are numbered from 1 up to and including GetNumItems(). Empty slots and objects of other
// kinds are skipped, so drawn or text objects don't disturb the counts.
int LibraryBlocks(CWorkSht* ws, bool selectedOnly) {
    int count = 0;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
            o != nullptr && o->objKind == kObjLibraryBlock && (!selectedOnly || o->selected != 0))
            ++count;
    return count;
}

void TypeAndReturn(const std::string& text) {
    // The cast to uint8_t keeps a character above 0x7F from turning negative when it is widened.
    for (char c : text) host::Headless().PostKey(0, static_cast<uint8_t>(c));
    host::Headless().PostKey(kVKReturn, 0x0D);
}

TEST_F(ModelWindow, SavedSelectionInsertsAsThoseBlocksAndUndoes) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    CWorkSht* ws = doc->worksheet;
    const int blocks = LibraryBlocks(ws, false);
    ASSERT_GE(blocks, 3);
    ws->UnselectAll();
    int picked = 0;
    // Stops at three picks; the assertion above guarantees that many exist, so the expected counts
    // below can be exact.
    for (int32_t i = 1; picked < 3 && i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); o != nullptr && o->objKind == kObjLibraryBlock) {
            o->SelectWkObj(false, true);
            ++picked;
        }

    // The put dialog starts in a folder of its own, with the default name selected.
    const std::string partFolder = folder_.Path() + "/parts";
    std::filesystem::create_directory(partFolder);
    int32_t partDir = 0;
    ASSERT_EQ(DirIDForPath(partFolder, &partDir), noErr);
    LMSetCurDirStore(partDir);
    TypeAndReturn("Part.mok");
    doc->pane->DoCommand(kSaveSelection);
    const std::string part = partFolder + "/Part.mok";
    ASSERT_TRUE(std::filesystem::exists(part)) << LastAlertText();
    {
        ModelDocument read;
        CWorkSht* saved = ReadModelFile(part, &read);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(LibraryBlocks(saved, false), 3) << "only the selection is saved";
        saved->Dispose();
        // Makes the open document's database the active one again after the second model was read,
        // and before that model's document goes out of scope.
        ActivateModelDatabase(&doc->document);
    }
    EXPECT_EQ(LibraryBlocks(ws, false), blocks) << "saving the selection changes nothing";

    // The file dialog opens in the folder last used; the only file there is chosen.
    gLastVRefNum = kHostVRefNum;
    // Points the dialog at the folder holding only Part.mok, so one Down Arrow is enough to choose
    // it.
    gLastDirID = partDir;
    host::Headless().PostKey(kVKDownArrow, 0x1F);
    host::Headless().PostKey(kVKReturn, 0x0D);
    doc->pane->DoCommand(kInsertModel);
    EXPECT_EQ(LibraryBlocks(ws, false), blocks + 3) << LastAlertText();
    EXPECT_EQ(LibraryBlocks(ws, true), 3) << "what was inserted is selected";

    doc->DoCommand(cmdUndo);
    EXPECT_EQ(LibraryBlocks(ws, false), blocks);
    // The same command alternates between undoing and redoing, so the second call must bring the
    // three blocks back.
    doc->DoCommand(cmdUndo);   // redo
    EXPECT_EQ(LibraryBlocks(ws, false), blocks + 3);
}

TEST_F(ModelWindow, CancelledInsertChangesNothing) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    const int blocks = LibraryBlocks(doc->worksheet, false);
    host::Headless().PostKey(kVKEscape, 0x1B);
    doc->pane->DoCommand(kInsertModel);
    EXPECT_EQ(LibraryBlocks(doc->worksheet, false), blocks);
    EXPECT_FALSE(doc->dirty) << "a cancelled insert leaves the model unchanged";
}

}  // namespace
