// modelwindow/tests/WorksheetCommandsTest.cpp
// The model window's Edit commands and keys on the tank model: copy, paste, cut, clear
// and duplicate through the system clipboard, each undone and redone to the exact bytes
// of the model file, and the arrow keys moving the selection.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CTask.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/CSubBlockList.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWkDelTask.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/scrap/Scrap.h"
#include "tools/vorlc/LibraryWriter.h"

namespace {

using FileBytes = std::vector<char>;

// The pane takes these numbers in its own DoCommand; undo is different and goes to the document
// with cmdUndo.
constexpr int32_t kCut = 18, kCopy = 19, kPaste = 20, kClear = 21, kSelectAll = 23, kDuplicate = 2013;

// Passing a null handle makes GetScrap report the length without copying data. The negative result
// for a type that is not on the scrap becomes 0, so an absent type and an empty one look the same
// to the callers.
int32_t ScrapSize(ResType type) {
    int32_t offset = 0;
    const int32_t n = GetScrap(nullptr, type, &offset);
    return n > 0 ? n : 0;
}

class WorksheetCommands : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use pane_ and
        // ws_ without checking them again.
        ASSERT_NE(doc_, nullptr);
        pane_ = doc_->pane;
        ws_ = doc_->worksheet;
        doc_->window->Select();
        gDrawTool = 1;
        ZeroScrap();
    }
    // Drops the selection before saving, so that what is selected cannot affect a byte comparison.
    // Callers depend on this side effect: a test that needs a selection must call Select after
    // Saved, and must count selected objects before it.
    FileBytes Saved() {
        ws_->UnselectAll();
        EXPECT_TRUE(doc_->DoSave());
        return Bytes(tank_);
    }
    void Undo() { doc_->DoCommand(cmdUndo); }
    // The same command, cmdUndo, undoes and redoes in turn, so the first call of a round takes the
    // change back and the second makes it again. The second round shows that a redone change can
    // itself be undone. Call it just after the change, with `after` saved at that point; it ends
    // in the changed state.
    void ExpectUndoRedo(const FileBytes& before, const FileBytes& after) {
        // This assertion returns from the helper only; the calling test goes on.
        ASSERT_NE(doc_->lastTask, nullptr);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            Undo();
            EXPECT_TRUE(Saved() == before) << "undo gives the model back";
            Undo();
            EXPECT_TRUE(Saved() == after) << "redo makes the change again";
        }
    }
    // The list counts from 1 and a slot may hold null, so each item is checked before its kind is
    // read. Objects of other kinds are left out here, although Count includes them.
    std::vector<CWorkShtObj*> Blocks() {
        std::vector<CWorkShtObj*> found;
        for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i)
            if (auto* o = static_cast<CWorkShtObj*>(ws_->objects->NthItem(i)); o != nullptr && o->objKind == kObjLibraryBlock)
                found.push_back(o);
        return found;
    }
    // Adds 1 for each slot that holds an object; GetNumItems alone would count null slots as well.
    int32_t Count() {
        int32_t n = 0;
        for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i) n += ws_->objects->NthItem(i) != nullptr;
        return n;
    }
    // Sums wires, not nets: a net of three wires adds 3, and a null slot adds nothing.
    int32_t WireCount() {
        int32_t n = 0;
        for (int32_t i = 1; i <= ws_->nets->GetNumItems(); ++i)
            if (auto* net = static_cast<CNetList*>(ws_->nets->NthItem(i))) n += net->GetNumItems();
        return n;
    }
    // The two blocks joined by the first wire between two library blocks.
    std::pair<CWorkShtObj*, CWorkShtObj*> JoinedPair() {
        for (int32_t i = 1; i <= ws_->nets->GetNumItems(); ++i)
            if (auto* net = static_cast<CNetList*>(ws_->nets->NthItem(i)))
                for (int32_t k = 1; k <= net->GetNumItems(); ++k) {
                    NetRec2 w;
                    net->GetNet(k, &w);
                    // An end may be null or an object that is not a library block, so both
                    // pointers are tested before their kinds are read.
                    if (w.objA != nullptr && w.objB != nullptr && w.objA->objKind == kObjLibraryBlock &&
                        w.objB->objKind == kObjLibraryBlock)
                        return {w.objA, w.objB};
                }
        // The pair is either two objects or two nulls, which is why the tests check just the
        // first.
        return {nullptr, nullptr};
    }
    // Clears the old selection first, so exactly the given objects end up selected.
    void Select(std::initializer_list<CWorkShtObj*> objects) {
        ws_->UnselectAll();
        for (CWorkShtObj* o : objects) o->SelectWkObj(false, true);
    }

    CWorkShtDoc* doc_ = nullptr;
    CWorkShtPane* pane_ = nullptr;
    CWorkSht* ws_ = nullptr;
};

TEST_F(WorksheetCommands, CopyPutsTheSelectionOnTheClipboardAndPasteBringsItBackUndoably) {
    auto [a, b] = JoinedPair();
    ASSERT_NE(a, nullptr);
    // Taken before Select, because Saved would drop the selection that the copy needs.
    const FileBytes before = Saved();
    const int32_t objects = Count(), wires = WireCount();
    Select({a, b});
    pane_->DoCommand(kCopy);
    // The parts add up to 15556 bytes and the comparison is strict, so a scrap with nothing beyond
    // them fails.
    EXPECT_GT(ScrapSize('KV3B'), 4 + 8 + 15540 + 4) << "version, libraries and the worksheet's section";
    EXPECT_GT(ScrapSize('PICT'), 0) << "a picture of the selection beside it";
    EXPECT_EQ(doc_->lastTask, nullptr) << "copying leaves nothing to undo";
    EXPECT_TRUE(Saved() == before) << "copying changes nothing";

    // The Saved just above left nothing selected, so the two selected blocks counted below can
    // only be the copies; with the originals still selected there would be four.
    pane_->DoCommand(kPaste);
    EXPECT_EQ(Count(), objects + 2);
    EXPECT_GT(WireCount(), wires) << "the wire between the two copies comes too";
    int32_t selected = 0;
    for (CWorkShtObj* o : Blocks()) selected += o->selected != 0;
    EXPECT_EQ(selected, 2) << "the pasted blocks are the selection";
    ASSERT_TRUE(doc_->lastTask != nullptr && member(doc_->lastTask, CWkDelTask));
    const FileBytes after = Saved();
    EXPECT_FALSE(after == before);
    ExpectUndoRedo(before, after);
}

TEST_F(WorksheetCommands, CutAndClearAreUndoneToTheSameBytesAndCutCanBePastedBack) {
    auto [a, b] = JoinedPair();
    ASSERT_NE(a, nullptr);
    const FileBytes before = Saved();
    const int32_t objects = Count();
    // Cut runs before Clear, so the paste after the loop also shows that Clear and the undos left
    // the cut block on the scrap. Select is repeated in each pass because Saved has dropped the
    // selection.
    for (int32_t command : {kCut, kClear}) {
        SCOPED_TRACE(command);
        Select({a});
        pane_->DoCommand(command);
        EXPECT_EQ(Count(), objects - 1);
        const FileBytes after = Saved();
        ExpectUndoRedo(before, after);
        // ExpectUndoRedo ends with the change made, so one more undo gives the next command, and
        // the final count, the original model.
        Undo();
        EXPECT_TRUE(Saved() == before);
    }
    // The cut block is still on the clipboard.
    pane_->DoCommand(kPaste);
    EXPECT_EQ(Count(), objects + 1);
}

TEST_F(WorksheetCommands, DuplicateCopiesTheSelectionAndLeavesTheClipboardAsItWas) {
    const char text[] = "kept";
    // Four bytes are the letters alone; the closing zero of the C string stays off the scrap.
    ASSERT_EQ(PutScrap(4, 'TEXT', text), noErr);
    auto [a, b] = JoinedPair();
    ASSERT_NE(a, nullptr);
    const FileBytes before = Saved();
    const int32_t objects = Count();
    Select({a, b});
    // Copied by value before the command, so it still holds the old place if the block moves.
    const Rect original = a->modWhere;
    pane_->DoCommand(kDuplicate);
    EXPECT_EQ(Count(), objects + 2);
    // SetUp emptied the scrap, so worksheet data found here could only have come from Duplicate.
    EXPECT_EQ(ScrapSize('KV3B'), 0);
    EXPECT_EQ(ScrapSize('TEXT'), 4) << "the clipboard shows what it did before";
    EXPECT_EQ(a->modWhere.left, original.left) << "the original stays where it was";
    const FileBytes after = Saved();
    ExpectUndoRedo(before, after);
}

// A substitute chosen while an earlier model was read names a block type whose library
// may have closed since: a paste never binds to it, because the paste's deletion task
// drops the substitution list before anything is read.
TEST_F(WorksheetCommands, PasteNeverBindsToASubstituteOfAnEarlierRead) {
    CWorkShtObj* block = Blocks().front();
    Select({block});
    pane_->DoCommand(kCopy);
    int32_t offset = 0;
    // The first call asks for the size alone. The second fills the empty handle, which GetScrap
    // resizes to fit, and the bytes must be copied out before the handle is disposed of.
    const int32_t size = GetScrap(nullptr, 'KV3B', &offset);
    ASSERT_GT(size, 0);
    std::vector<char> scrap(static_cast<size_t>(size));
    Handle h = NewHandle(0);
    ASSERT_EQ(GetScrap(h, 'KV3B', &offset), size);
    std::memcpy(scrap.data(), *h, scrap.size());
    DisposeHandle(h);
    // The block's type becomes one that no open library has.
    const unsigned char* name = static_cast<CBlock*>(block)->blockTypeName;
    // The name is a Pascal string, and its length byte is part of the search: a four-letter name
    // is sought as five bytes, which keeps it from matching the start of a longer name.
    const std::string typeName(reinterpret_cast<const char*>(name), name[0] + 1u);
    int renamed = 0;
    for (auto at = std::search(scrap.begin(), scrap.end(), typeName.begin(), typeName.end()); at != scrap.end();
         at = std::search(at, scrap.end(), typeName.begin(), typeName.end())) {
        // The length byte stays and only the letters change, so nothing in the scrap shifts. The
        // overwritten name no longer matches, so the next search can start from the same place.
        std::fill(at + 1, at + 1 + name[0], 'Q');
        ++renamed;
    }
    ASSERT_GT(renamed, 0);
    // Emptying the scrap first removes the original data and the picture, leaving the altered
    // bytes as its only content.
    ZeroScrap();
    ASSERT_EQ(PutScrap(size, 'KV3B', scrap.data()), noErr);
    // Builds the altered name in the same form as in the scrap, a length byte followed by that
    // many Qs, so that a lookup by name would find the substitute added below.
    Str255 missing;
    missing[0] = name[0];
    std::memset(missing + 1, 'Q', name[0]);

    // The earlier read's substitute: a block type of a library that has closed since, so
    // that binding to it would use freed memory (which the sanitizer build reports).
    vorlc::BlockTypeFiles files;
    files.libraryPath = folder_.Path("Gone.lik");
    files.blockName = "Gone";
    files.source = "REAL x;\ron simulate\r{\r    x = 1;\r}\r";
    files.sourceName = "Gone.vorl";
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");
    CLibrary* library = sample::OpenSampleLibrary(files.libraryPath);
    ASSERT_NE(library, nullptr);
    // The hex escape ends at G, which is not a hex digit, so the string is a length byte of 4 and
    // the four letters.
    const std::vector<CVocab*> types = OpenBlockTypes(reinterpret_cast<const unsigned char*>("\x04Gone"));
    ASSERT_EQ(types.size(), 1u);
    CVocab* gone = types.front();
    gSubBlockList = new CSubBlockList;
    gSubBlockList->ISubBlockList();
    // Maps the missing name to the type that is about to go away; if the list survived into the
    // paste, the pasted block would find this entry.
    gSubBlockList->AddNewName(missing, reinterpret_cast<const unsigned char*>("\x04Gone"), gone, 0);
    // CloseSelectedLibs works from these flags, so they are set for this library and cleared for
    // the others, whose types the open model may use. The result of 1 confirms that one library
    // closed.
    for (int32_t i = 1; i <= gLibs->GetNumItems(); ++i)
        static_cast<CLibrary*>(gLibs->NthItem(i))->selected = gLibs->NthItem(i) == library;
    ASSERT_EQ(gLibsHandler->CloseSelectedLibs(), 1);
    // The flag is global, so its old value is put back straight after the paste.
    const Boolean savedStop = stopLink;
    stopLink = true;   // the user stopped the search: nobody is asked
    const int32_t objects = Count();
    pane_->DoCommand(kPaste);
    stopLink = savedStop;

    // A list that was disposed of and one that was emptied both count as dropped.
    EXPECT_TRUE(gSubBlockList == nullptr || gSubBlockList->GetNumItems() == 0)
        << "the paste's deletion task dropped the earlier read's substitutes";
    for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i) {
        auto* o = static_cast<CWorkShtObj*>(ws_->objects->NthItem(i));
        if (o != nullptr && member(o, CBlock)) {
            // Only the address is compared; `gone` must not be dereferenced once its library has
            // closed.
            EXPECT_NE(static_cast<CBlock*>(o)->itsVocab, gone);
        }
    }
    EXPECT_LE(Count(), objects + 1) << "the missing type leaves at most its placeholder";
}

TEST_F(WorksheetCommands, SelectAllThenClearEmptiesTheWorksheetAndUndoFillsIt) {
    const FileBytes before = Saved();
    pane_->DoCommand(kSelectAll);
    pane_->DoCommand(kClear);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(WireCount(), 0);
    // The argument is evaluated before the call, so the emptied worksheet is saved before the
    // helper's first undo.
    ExpectUndoRedo(before, Saved());
}

TEST_F(WorksheetCommands, ArrowKeysMoveTheSelectionOneUnitButNeverPastTheTopLeft) {
    CWorkShtObj* block = Blocks().front();
    Select({block});
    struct Case { Byte key; int dh, dv; };
    // Right comes before left and down before up, so the top left limit cannot interfere: a block
    // at left 0 goes to 1 and back to 0. Each pass compares with the place the previous one left.
    for (const Case& c : {Case{0x7C, 1, 0}, Case{0x7B, -1, 0}, Case{0x7D, 0, 1}, Case{0x7E, 0, -1}}) {
        const Rect was = block->modWhere;
        pane_->DoKeyDown(0, c.key, nullptr);
        EXPECT_EQ(block->modWhere.left, was.left + c.dh) << int(c.key);
        EXPECT_EQ(block->modWhere.top, was.top + c.dv) << int(c.key);
    }
    // Moved to the top edge, up moves nothing.
    Point from = {block->modWhere.top, block->modWhere.left};
    // A Point holds v before h. Only v differs between the two points, so a block whose top is 50
    // moves up by 50 and keeps its left edge.
    pane_->MoveSelectedObjs(from, Point{0, from.h});
    ASSERT_EQ(block->modWhere.top, 0);
    pane_->DoKeyDown(0, 0x7E, nullptr);
    EXPECT_EQ(block->modWhere.top, 0);
    // Nothing selected: the arrows move nothing.
    ws_->UnselectAll();
    const Rect still = block->modWhere;
    pane_->DoKeyDown(0, 0x7C, nullptr);
    EXPECT_EQ(block->modWhere.left, still.left);
}

}  // namespace
