// model/blocks/PlaceBlocks.cpp
// Placing a new block of a block type on the worksheet, from a block type or from a
// library menu, and opening debugging windows for the selected blocks: the worksheet's
// commands that make or need library blocks.
#include <cstring>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "blockcall/ErrorContext.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/PlaceBlocks.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/RunFlags.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CWorkSht.h"
#include "framework/windows/CDesktop.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/ByteOrder.h"
#include "shell/ErrorAlert.h"
#include "shell/Scaling.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/text/TextUtils.h"

// Makes new worksheet objects and opens debugging windows for selected blocks. The two menu
// commands turn a menu choice into a block type and hand it to PlaceNewBlock, while NewControl
// goes through the installed gControlMaker. Both ways then enter the object in the block lists,
// mark the simulation order changed, select the object and send it a first message, all inside a
// TRY whose CATCH disposes of it and returns null. No object is placed while gSimulation is set.
CWorkShtObj* (*gHBlockPlacer)(CVocab* vocab, CWorkSht* ws, Point where) = nullptr;
CWorkShtObj* (*gControlMaker)(int32_t command, CWorkSht* ws, Point where) = nullptr;
CWorkShtObj* (*gControlReader)(int32_t tag, CWorkSht* ws) = nullptr;
CWorkShtObj* (*gContainerReader)(CWorkSht* ws) = nullptr;

namespace {
constexpr int16_t kWrongMachine = 161;
constexpr int16_t kRecursiveHBlock = 106;
constexpr int16_t kPlaceBlocksNoCode = 39;
constexpr int16_t kCreateFailed = 210;
constexpr int16_t kOutOfResources = 160;
constexpr int16_t kPlaceFailed = 96;
constexpr int16_t kTooManyDebugWindows = 213;
constexpr int16_t kNotCompiledForDebugging = 218;
constexpr int32_t kMaxDebugWindows = 5;
constexpr int16_t kCreateBlock = 0;
constexpr int16_t kOpenModel = 13;
constexpr int16_t kArrowTool = 1;
constexpr unsigned char kBadPrefix[] = "*BAD* ";
constexpr int32_t kFirstControlCommand = 1301;
constexpr int32_t kLastControlCommand = 1303;

// A library menu item's text without its leading three spaces or "> ".
void StripItemPrefix(const Str255 text, Str255 name) {
    // "   Add" (length 6) and "> Add" (length 5) both become "Add" with length 3. Text with
    // neither prefix is copied whole.
    int drop = 0;
    if (text[0] >= 3 && text[1] == ' ' && text[2] == ' ' && text[3] == ' ')
        drop = 3;
    else if (text[0] >= 2 && text[1] == '>' && text[2] == ' ')
        drop = 2;
    name[0] = static_cast<unsigned char>(text[0] - drop);
    std::memcpy(name + 1, text + 1 + drop, name[0]);
}

// Sets a flag for a scope and then puts back the value it had before, not simply false, so a flag
// that was already set stays set. saved_ is taken before the constructor's body overwrites the
// flag.
class PlaceFlagGuard {
public:
    PlaceFlagGuard(Boolean& flag, Boolean value) : flag_(flag), saved_(flag) { flag_ = value; }
    ~PlaceFlagGuard() { flag_ = saved_; }
    PlaceFlagGuard(const PlaceFlagGuard&) = delete;
    PlaceFlagGuard& operator=(const PlaceFlagGuard&) = delete;

private:
    Boolean& flag_;
    Boolean saved_;
};

// On false, value is left untouched, so callers start it at 0 and a missing or short header reads
// as no flags set.
bool HeaderByte(CVocab* vocab, int32_t offset, uint8_t* value) {
    Handle header = vocab->blockHeader;
    if (header == nullptr || GetHandleSize(header) <= offset)
        return false;
    *value = static_cast<uint8_t>((*header)[offset]);
    return true;
}
}  // namespace

CWorkShtObj* CWorkSht::PlaceNewBlock(CVocab* vocab, Point where) {
    if (gSimulation)
        return nullptr;
    {
        // The conversion runs with the worksheet's own scale in the global, which gets its former
        // value back at once. where is a copy, so the caller's point does not change.
        int16_t saved = gCurrentScale;
        gCurrentScale = GetScale();
        InverseScaleWPoint(&where);
        gCurrentScale = saved;
    }
    WorksheetView& view = TheWorksheetView();
    if (windowDoc != nullptr)
        view.NotifyClean(windowDoc);
    if (vocab == nullptr || vocab->Res(kVocabPICT) == nullptr)
        return nullptr;
    const bool hierarchical = vocab->BlockKind() == parm::kHierarchical;
    uint8_t machines = 0;
    HeaderByte(vocab, parm::kMachineFlags, &machines);
    // At least one bit must be common to the block type's flags and gMachineType. A header without
    // the byte leaves machines at 0 and is refused as well; hierarchical block types are not
    // tested.
    if (!hierarchical && (machines & gMachineType) == 0) {
        SysBeep(1);
        error(kWrongMachine, nullptr, false);
        return nullptr;
    }
    // The terminating null is left out, giving 6 characters. The name's length byte is checked
    // first so that a shorter name is not compared past its end.
    const size_t prefix = sizeof kBadPrefix - 1;
    if (vocab->vocabName[0] >= prefix && std::memcmp(vocab->vocabName + 1, kBadPrefix, prefix) == 0)
        return nullptr;
    if (pane != nullptr)
        view.PreparePane(pane);

    // Declared outside the TRY so that the CATCH can dispose of an object whose making failed
    // halfway.
    CWorkShtObj* obj = nullptr;
    TRY {
        if (hierarchical) {
            // After this alert obj stays null: nothing is entered or sent a message, but the
            // selection is still cleared and the tool still goes back to the arrow.
            if (HBlockInParent(vocab))
                error(kRecursiveHBlock, nullptr, false);
            else if (gHBlockPlacer != nullptr)
                obj = gHBlockPlacer(vocab, this, where);
        } else {
            CBlock* block = new CBlock;
            // Assigned before IBlock runs, so that a failure inside it still leaves the CATCH a
            // block to dispose of.
            obj = block;
            block->IBlock(vocab, this, where);
            if (vocab->Res(kVocabMCOD) == nullptr)
                error(kPlaceBlocksNoCode, nullptr, false);   // a warning: the block is placed all the same
        }
        if (pane != nullptr)
            view.PreparePane(pane);
        UnselectAll();
        if (obj != nullptr) {
            obj->PutInBlockLists(false);
            ChangedSimOrderOf(this);
            obj->SelectWkObj(false, false);
            Boolean failed;
            {
                // The inner scope ends right after the call, so gInAbort has its old value again
                // before any alert below.
                PlaceFlagGuard inAbort(gInAbort, true);
                failed = obj->CallMod(hierarchical ? kOpenModel : kCreateBlock, false, true);
            }
            // Only a library block is taken away when its first message fails; a hierarchical
            // block stays placed.
            if (failed && !hierarchical) {
                obj->Dispose();
                // Cleared before the steps that follow, so that a failure in one of them does not
                // make the CATCH dispose of the block twice.
                obj = nullptr;
                error(kCreateFailed, nullptr, false);
                ChangedSimOrderOf(this);
                if (pane != nullptr)
                    view.RefreshAll(pane);
            }
        }
    } CATCH {
        if (gLastError != kSilentCancel)
            error(gLastError == kOutOfResources ? kOutOfResources : kPlaceFailed, nullptr, false);
        if (obj != nullptr)
            obj->Dispose();
        obj = nullptr;
        NO_PROPAGATE;
    } ENDTRY
    SetDirty();
    // Reached after success and after a caught failure alike, since the CATCH does not propagate.
    // The early returns above leave the tool as it was.
    gDrawTool = kArrowTool;
    view.SelectTool(kArrowTool);
    return obj;
}

CWorkShtObj* CWorkSht::NewMenuBlock(int32_t command) {
    if (gSimulation)
        return nullptr;
    Point where;
    GetPlacePt(&where);
    // The command is the negated pair of menu number and item: -13107203 gives 13107203, which is
    // 200 * 65536 + 3, so menu 200 and item 3.
    const int32_t choice = -command;
    const int16_t menuNumber = static_cast<int16_t>(choice >> 16);
    const int16_t item = static_cast<int16_t>(choice & 0xFFFF);
    CLibrary* library = nullptr;
    for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems() && library == nullptr; ++i) {
        CLibrary* lib = static_cast<CLibrary*>(gLibs->NthItem(i));
        if (lib != nullptr && lib->menuNumber == menuNumber)
            library = lib;
    }
    if (library == nullptr || library->menu == nullptr || library->blockList == nullptr)
        return nullptr;
    Str255 text;
    GetMenuItemText(reinterpret_cast<MenuHandle>(library->menu), item, text);
    // Menu items are "   name", or "> name" for the block types of a submenu.
    const int drop = text[0] >= 1 && text[1] == '>' ? 2 : 3;
    // Without this test the length below would be negative and wrap to a large value in its single
    // byte.
    if (text[0] < drop)
        return nullptr;
    Str255 name;
    name[0] = static_cast<unsigned char>(text[0] - drop);
    std::memcpy(name + 1, text + 1 + drop, name[0]);
    CVocab* vocab = nullptr;
    for (int32_t i = 1; i <= library->blockList->GetNumItems() && vocab == nullptr; ++i) {
        CVocab* v = static_cast<CVocab*>(library->blockList->NthItem(i));
        // The two false arguments make the comparison ignore case and diacritical marks. The first
        // match in the list wins.
        if (v != nullptr && EqualString(v->vocabName, name, false, false))
            vocab = v;
    }
    if (vocab == nullptr)
        return nullptr;
    // PlaceNewBlock clears the selection itself, but only after its checks; here it is cleared
    // even when the block type is then refused.
    UnselectAll();
    return PlaceNewBlock(vocab, where);
}

CWorkShtObj* CWorkSht::NewMenuBlockByMenu() {
    Point where;
    GetPlacePt(&where);
    const int16_t menuID = gMenuID, item = gMenuItem;
    // The choice is copied first and then cleared, so it is used up even when no library or block
    // type is found for it.
    gMenuID = gMenuItem = 0;
    MenuHandle chosen = GetMenuHandle(menuID);
    if (chosen == nullptr)
        return nullptr;
    Str255 text;
    GetMenuItemText(chosen, item, text);
    // The library whose menu holds the chosen submenu: its item's mark names it.
    CLibrary* library = nullptr;
    for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems() && library == nullptr; ++i) {
        CLibrary* lib = static_cast<CLibrary*>(gLibs->NthItem(i));
        if (lib == nullptr || lib->menu == nullptr)
            continue;
        MenuHandle menu = reinterpret_cast<MenuHandle>(lib->menu);
        // An item that opens a submenu carries that submenu's ID as its mark, so a mark equal to
        // menuID identifies the parent menu and with it the library.
        for (int16_t k = 1; k <= CountMItems(menu) && library == nullptr; ++k) {
            int16_t mark = 0;
            GetItemMark(menu, k, &mark);
            if (mark == menuID)
                library = lib;
        }
    }
    if (library == nullptr)
        return nullptr;
    Str255 name;
    StripItemPrefix(text, name);
    CVocab* vocab = nullptr;
    if (!library->FindModName(name, &vocab, -1) || vocab == nullptr)
        return nullptr;
    UnselectAll();
    return PlaceNewBlock(vocab, where);
}

CWorkShtObj* CWorkSht::NewControl(int32_t command) {
    if (gSimulation)
        return nullptr;
    Point where;
    GetPlacePt(&where);
    WorksheetView& view = TheWorksheetView();
    if (pane != nullptr)
        view.PreparePane(pane);
    // Stays null for a command outside 1301 to 1303 or with no maker installed. That raises no
    // alert, and the worksheet is still marked dirty and the arrow tool selected.
    CWorkShtObj* control = nullptr;
    TRY {
        if (command >= kFirstControlCommand && command <= kLastControlCommand && gControlMaker != nullptr)
            control = gControlMaker(command, this, where);
        if (control != nullptr) {
            control->PutInBlockLists(false);
            ChangedSimOrderOf(this);
            UnselectAll();
            control->SelectWkObj(false, false);
            // The result is not looked at, unlike in PlaceNewBlock: only a failure that reaches
            // the CATCH removes the control.
            control->CallMod(kCreateBlock, false, true);
        }
    } CATCH {
        error(kPlaceFailed, nullptr, false);
        if (control != nullptr)
            control->Dispose();
        control = nullptr;
        NO_PROPAGATE;
    } ENDTRY
    SetDirty();
    gDrawTool = kArrowTool;
    view.SelectTool(kArrowTool);
    return control;
}

void CWorkSht::OpenSelectedDebuggingWindows() {
    // The kind test is also what allows the cast to CBlock below.
    auto libraryBlock = [](CWorkShtObj* o) { return o != nullptr && o->selected && o->objKind == kObjLibraryBlock; };
    int32_t count = 0;
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
        if (libraryBlock(static_cast<CWorkShtObj*>(objects->NthItem(i))))
            ++count;
    // Counting comes first so that too many blocks open nothing at all: with 6 selected there is
    // an alert and no window, with 5 the second pass runs.
    if (count > kMaxDebugWindows) {
        error(kTooManyDebugWindows, nullptr, false);
        return;
    }
    int32_t opened = 0;
    for (int32_t i = 1; i <= objects->GetNumItems() && opened <= kMaxDebugWindows; ++i) {
        CWorkShtObj* o = static_cast<CWorkShtObj*>(objects->NthItem(i));
        if (!libraryBlock(o))
            continue;
        CBlock* block = static_cast<CBlock*>(o);
        uint8_t debug = 0;
        bool withDebugging = block->itsVocab != nullptr && HeaderByte(block->itsVocab, parm::kDebugCode, &debug) &&
                             debug != 0;
        // A block without debugging code is refused only during a simulation or while block code
        // is running; otherwise OpenDebuggingWindow is still asked. Returning here leaves the
        // windows already opened as they are.
        if (!withDebugging && (gSimulation || CurrentBlock() != nullptr)) {
            error(kNotCompiledForDebugging, nullptr, false);
            return;
        }
        if (block->OpenDebuggingWindow())
            ++opened;
    }
}
