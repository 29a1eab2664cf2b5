// modelwindow/WorkShtPaneCommands.cpp
// The commands the worksheet pane carries out while it is the gopher, the rules by which
// it enables and marks their menu items, and its keys: Delete clears, the arrows move the
// selection a unit at a time. Each change to the model hands its undo task to the
// document.
#include <cstring>
#include <vector>

#include "draw/CDrawList.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/CTask.h"
#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CClipboard.h"
#include "framework/windows/CDesktop.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/RunFlags.h"
#include "model/hblocks/CHBlock.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryMenus.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "framework/windows/CDesktop.h"
#include "modelwindow/CContainerObj.h"
#include "modelwindow/COrderDialog.h"
#include "modelwindow/CWireChangeTask.h"
#include "modelwindow/CWkDelTask.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/DrawColor.h"
#include "shell/ErrorAlert.h"
#include "modelwindow/WorksheetClones.h"
#include "shell/Scaling.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/scrap/Scrap.h"

namespace {

// Turns menu commands and keys into changes of the worksheet. DoCommand tries its handlers in a
// fixed order: dropped blocks and clones, library submenus, negative commands that carry a menu
// and item, connection styles, text and settings, its own switch, the draw list, and last
// CPanorama. The editing cases hand a CWkDelTask to the supervisor before they call ClearCmd or
// PasteCmd, and alert the user if one fails. UpdateMenus decides from the selection, the
// clipboard, the lock and the simulation what can be chosen. DoKeyDown sends Delete through the
// same Clear command, so both meet the same checks.
constexpr int32_t kWorkShtPaneCommandsCmdCut = 18, kWorkShtPaneCommandsCmdCopy = 19, kWorkShtPaneCommandsCmdPaste = 20, kWorkShtPaneCommandsCmdClear = 21, kWorkShtPaneCommandsCmdSelectAll = 23;
constexpr int32_t kWorkShtPaneCommandsCmdMakeHBlock = 1501, kCmdNewHBlock = 1502, kCmdSimOrderNumber = 1700;
// Embedded objects: insert one, and verbs 0 to 12 of the selected one.
constexpr int32_t kCmdInsertObject = 9009, kCmdFirstObjectVerb = 9021, kCmdLastObjectVerb = 9033;
constexpr unsigned char kNoObjectClass[1] = {0};
constexpr int16_t kCustomSimOrder = 3;
// Each of the four zoom commands changes the scale and then has the worksheet's bounds worked out
// again.
constexpr int32_t kWorkShtPaneCommandsCmdReduce = 2007, kCmdExpand = 2008, kCmdFit = 2009, kCmdNormalSize = 2010;
constexpr int32_t kWorkShtPaneCommandsCmdDuplicate = 2013, kCmdInsertModel = 2015, kCmdSaveSelection = 2016, kWorkShtPaneCommandsCmdFindAgain = 3021,
                  kCmdPlaceDroppedVocabs = 21000;
constexpr int32_t kCmdRightAngle = 5001, kCmdStraight = 5002;
// Menus whose items have no command number: the libraries' menus, their block submenus,
// the Tools window's tools.
constexpr int16_t kToolsMenu = 102;
constexpr int16_t kTextMenu = 71;
// The Edit menu's texts for what the worksheet would act on (string list 700).
constexpr int16_t kEditItemTexts = 700;
// Positions within string list 700. SetEditText puts the chosen one on the menu item.
constexpr int16_t kTextCutBlocks = 12, kTextCopyBlocks = 13, kTextPasteWorksheet = 14, kTextPastePicture = 25, kTextClearBlocks = 15,
                  kTextClearConnections = 20, kTextSelectAll = 35, kTextSelectAllWithConnections = 36;
constexpr int16_t kTextCutDrawing = 1, kTextCopyDrawing = 2, kTextClearDrawing = 4;
// Go by what the tools do here, not by the names: 1 works on blocks and drops the drawing
// selection, 2 works on the drawing and drops the blocks, 3 keeps both, and 17 drops both.
constexpr int16_t kArrowTool = 1, kBlockTool = 2, kBothTool = 3, kCloneTool = 17;
constexpr int16_t kWorkShtPaneCommandsFirstDrawingTool = 4, kWorkShtPaneCommandsLastDrawingTool = 11;
// Set for a right-angled connection and clear for a straight one. MarkConnectionStyle offers
// arrows and dashes when it is set.
constexpr uint32_t kWorkShtPaneCommandsRightAngleBit = 1u << 30;
// The bits of a connection's word that its style commands set.
constexpr uint32_t kStyleBits = netattr::kKindMask | netattr::kArrowMask | netattr::kWidthMask | netattr::kHollow |
                                netattr::kPatterned | kWorkShtPaneCommandsRightAngleBit;
constexpr int16_t kEditMenu = 3;
constexpr int16_t kDuplicateOffset = 4;
// Errors by command.
constexpr int16_t kCutFailed = 16, kCopyFailed = 18, kPasteFailed = 73, kPasteFailedWithMessage = 84;
constexpr int16_t kDeleteRefused = 89, kClearFailed = 91;
// Keys.
constexpr Byte kKeyF3 = 0x63, kKeyForwardDelete = 0x75;
constexpr Byte kKeyLeft = 0x7B, kKeyRight = 0x7C, kKeyDown = 0x7D, kKeyUp = 0x7E;
constexpr unsigned char kBackspace = 8;
constexpr int16_t kCommandKeyBit = 0x0100;

bool AnyDrawingSelected(CWorkSht* ws) { return ws->drawList != nullptr && ws->drawList->SetNumSelected() != 0; }

// The worksheet's zoom in gCurrentScale while its draw list works.
class DrawListScale {
public:
    // The destructor puts the old zoom back on any way out of the scope, so a return between the
    // two cannot leave other drawing code at the worksheet's scale.
    explicit DrawListScale(CWorkSht* ws) : saved_(gCurrentScale) { gCurrentScale = ws->GetScale(); }
    ~DrawListScale() { gCurrentScale = saved_; }
    DrawListScale(const DrawListScale&) = delete;
    DrawListScale& operator=(const DrawListScale&) = delete;

private:
    int16_t saved_;
};

bool AnyObjectSelected(CWorkSht* ws) {
    // The list counts from 1 and may hold empty slots, hence the null test before the mark is
    // read.
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); o != nullptr && o->selected) return true;
    return false;
}

// The first selected object, or null.
CWorkShtObj* FirstSelectedObject(CWorkSht* ws) {
    // First means lowest in the object list, not nearest on the screen or first clicked.
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); o != nullptr && o->selected) return o;
    return nullptr;
}

int32_t SelectedObjectCount(CWorkSht* ws) {
    int32_t n = 0;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); o != nullptr && o->selected) ++n;
    return n;
}

bool AnyWireSelected(CWorkSht* ws) { return ws->selectedWires != nullptr && ws->selectedWires->GetNumItems() > 0; }

// The Edit menu is off while a command that changes the worksheet runs.
class EditMenuOff {
public:
    // The destructor turns the menu on again, so a case should make the guard after its early
    // tests. Paste, for one, returns while simulating or locked without touching the menu.
    EditMenuOff() {
        if (gBartender != nullptr) gBartender->DisableMenu(kEditMenu);
    }
    ~EditMenuOff() {
        if (gBartender != nullptr) gBartender->EnableMenu(kEditMenu);
    }
    EditMenuOff(const EditMenuOff&) = delete;
    EditMenuOff& operator=(const EditMenuOff&) = delete;
};

bool PaneScrapHoldsWorksheet() {
    int32_t offset = 0;
    // With a null handle GetScrap reports a size and copies nothing, which keeps this cheap enough
    // for UpdateMenus.
    return GetScrap(nullptr, 'KV2B', &offset) > 0 || GetScrap(nullptr, 'KV3B', &offset) > 0;
}

void UpdateClipboardWindow() {
    if (gClipboard != nullptr) gClipboard->UpdateDisplay();
}

void EmptyClipboard() {
    if (gClipboard != nullptr) gClipboard->EmptyGlobalScrap(); else ZeroScrap();
}

// The whole scrap as it stands, and putting it back entry by entry.
std::vector<uint8_t> KeepScrap() {
    // The scrap may have been written out to disk, and LoadScrap brings it back to memory so that
    // scrapHandle can be read.
    LoadScrap();
    PScrapStuff info = InfoScrap();
    if (info == nullptr || info->scrapHandle == nullptr || info->scrapSize <= 0) return {};
    // The bytes are copied, so they outlast the emptying of the scrap that follows in Duplicate.
    return std::vector<uint8_t>(*info->scrapHandle, *info->scrapHandle + info->scrapSize);
}

void RestoreScrap(const std::vector<uint8_t>& kept) {
    ZeroScrap();
    size_t at = 0;
    // Each entry is a 4-byte type, a 4-byte length and the data padded to an even size. Fewer than
    // 8 bytes left cannot hold a header, and the loop ends.
    while (at + 8 <= kept.size()) {
        ResType type;
        int32_t length;
        std::memcpy(&type, kept.data() + at, 4);
        std::memcpy(&length, kept.data() + at + 4, 4);
        at += 8;
        // A length that is negative or runs past the kept bytes ends the walk; the entries before
        // it are already back.
        if (length < 0 || at + static_cast<size_t>(length) > kept.size()) break;
        PutScrap(length, type, kept.data() + at);
        // Rounds up to even: a length of 5 moves on by 6, a length of 4 by 4.
        at += (static_cast<size_t>(length) + 1) & ~size_t{1};
    }
}

// A delete task of the pane's worksheet, handed to the document as its undo task.
CWkDelTask* NewDelTask(CWorkShtPane* pane, int16_t nameIndex, const Point* place) {
    CWkDelTask* task = new CWkDelTask;
    task->IWkDelTask(nameIndex, pane->worksheet, nullptr, place);
    // Must come before the paste or the clearing, since PasteCmd finds its task as the document's
    // lastTask.
    pane->GetSupervisor()->Notify(task);
    return task;
}

}  // namespace

void CWorkShtPane::SelectAll() {
    if (worksheet == nullptr) return;
    // By tool: blocks with the block arrow, drawing with the drawing arrow, both with the
    // all-layers arrow.
    const bool drawing = gDrawTool == kBlockTool || gDrawTool == kBothTool;   // tool 2 is the drawing arrow
    // Without a draw list, tool 2 falls back to selecting the blocks, so the command still does
    // something.
    if (gDrawTool != kBlockTool || worksheet->drawList == nullptr) worksheet->SelectAllBlocks(false);
    if (drawing && worksheet->drawList != nullptr) {
        const DrawListScale scale(worksheet);
        worksheet->drawList->SelectAll();
    }
    Refresh();
}

// Places the blocks dragged from a library window at the mouse. It does nothing unless the
// dragging library's document is still that of an open library.
void CWorkShtPane::PlaceDroppedVocabs() {
    if (worksheet == nullptr || gSourceLibDoc == nullptr || gLibs == nullptr) return;
    // The loop stops at the first library whose document is the source, and a null afterwards
    // means it is not open.
    CLibrary* source = nullptr;
    for (int32_t i = 1; i <= gLibs->GetNumItems() && source == nullptr; ++i)
        if (CLibrary* lib = static_cast<CLibrary*>(gLibs->NthItem(i)); lib->itsDoc == gSourceLibDoc) source = lib;
    if (source == nullptr) return;
    Prepare();
    Point at;
    GetMouse(&at);
    // The list is made before the library's selection is cleared, because the selection is what it
    // is made from.
    CList* vocabs = MakeSelectedList(source);
    UnselectAllVocabs(source);
    // Taken as true until one block cannot be placed. That clears it and stops the loop, while the
    // blocks placed so far stay.
    gMovedVocabs = true;
    gPlacingBlocks = true;
    for (int32_t i = 1; i <= vocabs->GetNumItems(); ++i) {
        if (worksheet->PlaceNewBlock(static_cast<CVocab*>(vocabs->NthItem(i)), at) == nullptr) {
            gMovedVocabs = false;
            break;
        }
        // Each block goes 10 below the last, so three dropped at v = 100 land at 100, 110 and 120.
        at.v = static_cast<int16_t>(at.v + 10);
    }
    gPlacingBlocks = false;
    vocabs->Dispose();
    // Placing the blocks may leave a task with the document. It is dropped here, so there is no
    // single-block undo for a drop of several.
    if (CWorkShtDoc* doc = worksheet->modelDoc) __ForgetObject(doc->lastTask);
    CalculateWorksheetBounds();
    worksheet->SetDirty();
    Refresh();
}

// Handles a negative command, which stands for a menu and item with no number of their own. True
// means it is finished; false lets DoCommand go on with the same number. DoCommand has already
// made sure there is a worksheet.
Boolean CWorkShtPane::DoMenuItemCommand(int32_t theCommand) {
    CWorkSht* ws = worksheet;
    // The negated command holds the menu in its high half and the item in its low half: -6,684,675
    // gives 6,684,675 = 102 × 65,536 + 3, so menu 102, item 3.
    const int16_t menu = static_cast<int16_t>(-theCommand >> 16);
    const int16_t item = static_cast<int16_t>(-theCommand & 0xFFFF);
    if (menu >= kFirstLibraryMenu && menu <= kLastLibraryMenu) {
        // Item 1 opens the library's window, further up; the others are its blocks.
        if (item == 1) CPanorama::DoCommand(theCommand);
        else ws->NewMenuBlock(theCommand);
        CalculateWorksheetBounds();
        return true;
    }
    if (menu == kToolsMenu) {
        // The pane takes the keys, so that Delete and the arrows act on the worksheet after a tool
        // is picked.
        BecomeGopher(true);
        {
            const DrawListScale scale(ws);
            // A tool keeps only the kind of selection it works on, so a later command cannot act
            // on objects the tool does not handle.
            switch (gDrawTool) {
            case kArrowTool: ws->drawList->UnselectAll(); break;
            case kBlockTool: ws->UnselectAll(); break;
            case kBothTool: break;
            case kCloneTool: ws->UnselectAll(); ws->drawList->UnselectAll(); break;
            default:
                if (gDrawTool >= kWorkShtPaneCommandsFirstDrawingTool && gDrawTool <= kWorkShtPaneCommandsLastDrawingTool) {
                    ws->UnselectAll();
                    ws->drawList->UnselectAll();
                }
                break;
            }
            // The drawing tools from 4 to 11 are left out, so lastArrowTool keeps the last
            // selecting tool while they are in use.
            if (gDrawTool == kArrowTool || gDrawTool == kBlockTool || gDrawTool == kBothTool || gDrawTool == kCloneTool)
                lastArrowTool = gDrawTool;
            if (ws->drawList->DoTheCommand(theCommand)) ws->SetDirty();
        }
        CalculateWorksheetBounds();
        return true;
    }
    if (menu == kColorMenu) {
        // The Tools window shows the colour chosen, and new drawing takes it.
        RGBColor color = TheWorksheetView().GetColor(item);
        TheWorksheetView().SelectColor(&color);
        gDrawColor = color;
        return false;   // the selected connections take it below, else the drawing objects do
    }
    return false;
}

void CWorkShtPane::DoCommand(int32_t theCommand) {
    if (theCommand == kCmdPlaceDroppedVocabs) {
        PlaceDroppedVocabs();
        return;
    }
    // Kept apart from the other commands because the clones are dropped through the shared clone
    // object, not through a task made here.
    if (theCommand == kCmdDropClones && worksheet != nullptr) {
        TheWorksheetClones().DropOnPane(this, worksheet);
        CalculateWorksheetBounds();
        worksheet->SetDirty();
        return;
    }
    if (worksheet == nullptr) {
        CPanorama::DoCommand(theCommand);
        return;
    }
    CWorkSht* ws = worksheet;
    CWorkShtDoc* doc = ws->modelDoc;
    const bool locked = doc != nullptr && doc->document.doc.locked != 0;
    CBureaucrat* boss = GetSupervisor();

    // A block chosen in a library's block submenu is placed, whatever the number says.
    if (IsBlockTypeSubmenu(gMenuID)) {
        ws->NewMenuBlockByMenu();
        CalculateWorksheetBounds();
        return;
    }
    // A colour choice comes back false on purpose and goes on to the connections or the draw list.
    if (theCommand < 0 && DoMenuItemCommand(theCommand)) return;

    // With connections selected, the change goes through a task, so it can be undone; without, it
    // only alters the document's default style below.
    if (IsWireStyleCommand(theCommand) && AnyWireSelected(ws)) {
        CWireChangeTask* task = new CWireChangeTask;
        task->IWireChangeTask(kUndoWireStyle, ws, theCommand);
        ws->SetDirty();
        boss->Notify(task);
        return;
    }
    // theCommand > 0 keeps colour choices, which are negative, out of the default style; they go
    // on to the draw list.
    if (IsWireStyleCommand(theCommand) && theCommand > 0 && doc != nullptr) {
        // No connection selected: the style new connections take.
        doc->document.doc.connectionAttributes = static_cast<int32_t>(
            ChangedWireStyle(static_cast<uint32_t>(doc->document.doc.connectionAttributes), theCommand));
        ws->SetDirty();
        return;
    }
    if (DoTextCommand(theCommand) || DoSettingCommand(theCommand)) return;
    if (theCommand == kCmdInsertObject && !locked && !gSimulation) {
        if (KorvanInsertObject(ws, kNoObjectClass, -1, -1)) CalculateWorksheetBounds();
        return;
    }
    if (theCommand >= kCmdFirstObjectVerb && theCommand <= kCmdLastObjectVerb) {
        // The verb is the distance from the first command: 9021 is verb 0, 9024 verb 3 and 9033
        // verb 12. UpdateMenus clears theCurrentObject, so the target belongs to the last menu
        // update.
        if (member(theCurrentObject, CWorkShtObj)) theCurrentObject->EmbedActivate(theCommand - kCmdFirstObjectVerb);
        return;
    }
    switch (theCommand) {
    case kWorkShtPaneCommandsCmdCut: {
        EditMenuOff off;
        TRY {
            ws->SelectConsAdd();
            if (ws->SelectConsForDelete()) {
                // The refusal is found before the clipboard is emptied and before a task is made,
                // so a refused Cut costs the user neither.
                error(kDeleteRefused, nullptr, false);
            } else {
                ws->SetDirty();
                EmptyClipboard();
                CWkDelTask* task = NewDelTask(this, kUndoCut, nullptr);
                // CopyCmd and ClearCmd both act on the selection as it stands, so this call comes
                // just before the copy and SelectConsForDelete just before the clearing. The copy
                // has to be done while the objects still exist.
                ws->SelectConsAdd();
                CopyCmd();
                ws->SelectConsForDelete();
                ClearCmd(true, task);
            }
        } CATCH {
            boss->NotifyClean(nullptr);
            error(kCutFailed, nullptr, false);
            NO_PROPAGATE;
        } ENDTRY
        UpdateClipboardWindow();
        // NO_PROPAGATE ends the failure in the CATCH, so these lines also run after a Cut that
        // failed halfway and bring the window in line with what is left.
        ChangedSimOrderOf(ws);
        Refresh();
        CalculateWorksheetBounds();
        return;
    }
    case kWorkShtPaneCommandsCmdCopy:
        TRY {
            EmptyClipboard();
            boss->NotifyClean(nullptr);
            ws->SelectConsAdd();
            CopyCmd();
        } CATCH {
            boss->NotifyClean(nullptr);
            error(kCopyFailed, nullptr, false);
            NO_PROPAGATE;
        } ENDTRY
        UpdateClipboardWindow();
        CalculateWorksheetBounds();
        return;
    case kWorkShtPaneCommandsCmdPaste: {
        // Returns before the worksheet is unselected or marked as changed. Further down, the
        // unselecting matters to PasteCmd, which treats everything selected afterwards as pasted.
        // A kSilentCancel failure, as for a damaged scrap, shows no alert here.
        if (gSimulation || locked) return;
        EditMenuOff off;
        TRY {
            ws->UnselectAll();
            ws->SetDirty();
            Point place;
            ws->GetPlacePt(&place);
            NewDelTask(this, kUndoPaste, &place);
            Rect area;
            PasteCmd(&place, &area, true, false);
        } CATCH {
            boss->NotifyClean(nullptr);
            if (gLastError != kSilentCancel) error(gLastMessage == 0 ? kPasteFailed : kPasteFailedWithMessage, nullptr, false);
            NO_PROPAGATE;
        } ENDTRY
        ChangedSimOrderOf(ws);
        Refresh();
        CalculateWorksheetBounds();
        return;
    }
    case kWorkShtPaneCommandsCmdClear: {
        if (gSimulation || locked) return;
        const bool clones = TheWorksheetClones().AnyCloneSelected(this);
        const bool objects = AnyObjectSelected(ws) || AnyWireSelected(ws) || AnyDrawingSelected(ws);
        // Clones alone are cleared by their own path. When objects, connections or drawings are
        // selected too, the delete task made below carries the clones as well.
        if (clones && !objects) {
            TheWorksheetClones().ClearClones(this);
            CalculateWorksheetBounds();
            return;
        }
        // Nothing is selected, so no task is made and the last change can still be undone.
        if (!objects) return;
        EditMenuOff off;
        TRY {
            if (ws->SelectConsForDelete()) {
                error(kDeleteRefused, nullptr, false);
            } else {
                ws->SetDirty();
                CWkDelTask* task = NewDelTask(this, kUndoClear, nullptr);
                // Selected clones go with the objects, under the same undo.
                if (clones) task->itemDelTask = TheWorksheetClones().DeleteClones(this);
                // A refusal leaves the task with nothing to undo and it is withdrawn, unless it
                // already carries deleted clones, which must stay undoable.
                if (!ClearCmd(true, task) && task->itemDelTask == nullptr) boss->NotifyClean(nullptr);
            }
        } CATCH {
            boss->NotifyClean(nullptr);
            error(kClearFailed, nullptr, false);
            NO_PROPAGATE;
        } ENDTRY
        ChangedSimOrderOf(ws);
        Refresh();
        CalculateWorksheetBounds();
        return;
    }
    // Copies and pastes through the real clipboard, then puts back what was there. The kept bytes
    // are restored on success and on failure alike. Of the two tasks, the first stands during the
    // copy, and the second is in place before PasteCmd looks for it. The copy lands 4 to the right
    // and 4 below the place the worksheet gives: (100, 60) becomes (104, 64).
    case kWorkShtPaneCommandsCmdDuplicate: {
        if (gSimulation || locked) return;
        EditMenuOff off;
        // The clipboard shows what it showed before: duplicating copies through it.
        const std::vector<uint8_t> kept = KeepScrap();
        TRY {
            ws->SetDirty();
            EmptyClipboard();
            boss->NotifyClean(nullptr);
            ws->SelectConsAdd();
            NewDelTask(this, kUndoCollect, nullptr);
            CopyCmd();
            ws->UnselectAll();
            Point place;
            ws->GetPlacePt(&place);
            place.h = static_cast<int16_t>(place.h + kDuplicateOffset);
            place.v = static_cast<int16_t>(place.v + kDuplicateOffset);
            NewDelTask(this, kUndoDuplicate, &place);
            Rect area;
            PasteCmd(&place, &area, true, false);
            RestoreScrap(kept);
        } CATCH {
            RestoreScrap(kept);
            boss->NotifyClean(nullptr);
            if (gLastError != kSilentCancel) error(kCopyFailed, nullptr, false);
            NO_PROPAGATE;
        } ENDTRY
        ChangedSimOrderOf(ws);
        Refresh();
        CalculateWorksheetBounds();
        return;
    }
    case kWorkShtPaneCommandsCmdMakeHBlock:
        // A null result means no block was made, and the worksheet is then not marked as changed.
        if (!gSimulation && !locked && MakeIntoHBlock(nullptr) != nullptr) {
            CalculateWorksheetBounds();
            ws->SetDirty();
        }
        return;
    case kCmdNewHBlock:
        // An empty block, named by the user, opened at once for its structure.
        if (!gSimulation && !locked) {
            // MakeIntoHBlock works from the selection, so clearing it first is what makes the new
            // block empty.
            ws->UnselectAll();
            if (CHBlock* block = MakeIntoHBlock(nullptr)) block->DoubleClick(Point{0, 0}, optionKey, 0, false);
            CalculateWorksheetBounds();
            ws->SetDirty();
        }
        return;
    case kWorkShtPaneCommandsCmdSelectAll:
        if (!gSimulation && !locked) SelectAll();
        return;
    case kCmdInsertModel:
        if (!gSimulation && !locked) InsertModel();
        return;
    case kCmdSaveSelection:
        // Connections or drawings alone are not enough; at least one object must be selected.
        if (AnyObjectSelected(ws)) SaveSelection();
        return;
    case kCmdSimOrderNumber:
        if (gSimulation || ws->objects == nullptr) return;
        // UpdateMenus enables the item for exactly one selected object. If more are selected here,
        // the first in list order is taken.
        if (CWorkShtObj* obj = FirstSelectedObject(ws)) {
            (new COrderDialog)->IOrderDialog(obj);
            if (doc != nullptr && doc->document.doc.showSimOrder != 0 && !gSimulation) ChangedSimOrderOf(ws);
            Refresh();
            ws->SetDirty();
        }
        return;
    case kWorkShtPaneCommandsCmdReduce: Reduce(); CalculateWorksheetBounds(); return;
    case kCmdExpand: Expand(false); CalculateWorksheetBounds(); return;
    case kCmdFit: ReduceToFit(); CalculateWorksheetBounds(); return;
    case kCmdNormalSize: Expand(true); CalculateWorksheetBounds(); return;
    default: break;
    }
    // Pattern and colour choices, and the end of a polygon being drawn, for the drawing.
    if (!locked && ws->drawList != nullptr) {
        // The braces end the scale guard before the bounds are worked out, so that is done at the
        // scale that was current before.
        Boolean taken;
        {
            const DrawListScale scale(ws);
            taken = ws->drawList->DoTheCommand(theCommand);
        }
        if (taken) {
            ws->SetDirty();
            CalculateWorksheetBounds();
            return;
        }
    }
    // Reached when nothing above took the command, so that the base class can pass it on.
    CPanorama::DoCommand(theCommand);
}

static void MarkConnectionStyle(CBartender* bar, CWorkSht* ws);

// GetIndString gives an empty string when the list or the index is missing; the item then keeps
// the text it has.
static void SetEditText(CBartender* bar, int32_t command, int16_t index) {
    Str255 text;
    GetIndString(text, kEditItemTexts, index);
    if (text[0] != 0) bar->SetCmdText(command, text);
}

// Every item of the open libraries' menus and of their block submenus; in the Library
// menu, the item of each open library.
static void EnableLibraryMenus(CBartender* bar) {
    for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems(); ++i) {
        auto* lib = static_cast<CLibrary*>(gLibs->NthItem(i));
        MenuHandle m = lib != nullptr ? reinterpret_cast<MenuHandle>(lib->menu) : nullptr;
        if (m == nullptr) continue;
        // Item 0 stands for the menu itself, which has to be on before any of its items can be
        // chosen.
        EnableItem(m, 0);
        for (int16_t item = 1; item <= CountMItems(m); ++item) {
            EnableItem(m, item);
            int16_t cmdChar = 0, mark = 0;
            GetItemCmd(m, item, &cmdChar);
            GetItemMark(m, item, &mark);
            // An item with a submenu has a special command character, and its mark then holds the
            // submenu's ID instead of a tick. Other items have nothing further to enable.
            if (cmdChar != kHierItemCmd || mark == 0) continue;
            if (MenuHandle sub = GetMenuHandle(mark))
                for (int16_t k = 0; k <= CountMItems(sub); ++k) EnableItem(sub, k);
        }
    }
    // The open libraries come after the fixed items: with two open, items kFixedLibraryItems + 1
    // and + 2 are enabled.
    const int32_t open = gLibs != nullptr ? gLibs->GetNumItems() : 0;
    if (MenuHandle libraries = bar->FindMacMenu(kLibraryMenuID))
        for (int32_t item = kFixedLibraryItems + 1; item <= kFixedLibraryItems + open; ++item)
            EnableItem(libraries, static_cast<int16_t>(item));
}

// Runs after the base class has set its own items, then adds what the selection and the clipboard
// allow. The tests here should agree with those in DoCommand, which checks most of them again.
void CWorkShtPane::UpdateMenus() {
    CPanorama::UpdateMenus();
    if (worksheet == nullptr || worksheet->modelDoc == nullptr || gBartender == nullptr) return;
    CWorkSht* ws = worksheet;
    const bool locked = ws->modelDoc->document.doc.locked != 0;
    const bool editable = !gSimulation && !locked;
    CBartender* bar = gBartender;
    if (editable) {
        int32_t offset = 0;
        // Asked in the order PasteCmd reads, worksheet data before a picture, so the item's text
        // names what would be pasted.
        if (PaneScrapHoldsWorksheet()) {
            bar->EnableCmd(kWorkShtPaneCommandsCmdPaste);
            SetEditText(bar, kWorkShtPaneCommandsCmdPaste, kTextPasteWorksheet);
        } else if (GetScrap(nullptr, 'PICT', &offset) > 0) {
            bar->EnableCmd(kWorkShtPaneCommandsCmdPaste);
            SetEditText(bar, kWorkShtPaneCommandsCmdPaste, kTextPastePicture);
        }
        if (AnyWireSelected(ws)) {
            bar->EnableCmd(kWorkShtPaneCommandsCmdClear);
            SetEditText(bar, kWorkShtPaneCommandsCmdClear, kTextClearConnections);
            SetEditText(bar, kWorkShtPaneCommandsCmdSelectAll, kTextSelectAllWithConnections);
        } else {
            SetEditText(bar, kWorkShtPaneCommandsCmdSelectAll, kTextSelectAll);
        }
        if (TheWorksheetClones().AnyCloneSelected(this)) bar->EnableCmd(kWorkShtPaneCommandsCmdClear);
        // Drawing texts are used when no block is selected; with both, the block texts below
        // apply.
        if (!AnyObjectSelected(ws) && AnyDrawingSelected(ws)) {
            for (int32_t c : {kWorkShtPaneCommandsCmdDuplicate, kWorkShtPaneCommandsCmdCut, kWorkShtPaneCommandsCmdClear, kWorkShtPaneCommandsCmdCopy}) bar->EnableCmd(c);
            SetEditText(bar, kWorkShtPaneCommandsCmdCut, kTextCutDrawing);
            SetEditText(bar, kWorkShtPaneCommandsCmdClear, kTextClearDrawing);
            SetEditText(bar, kWorkShtPaneCommandsCmdCopy, kTextCopyDrawing);
        }
        // Comes after the connection and drawing cases so that its texts win: with blocks and
        // connections selected, Clear reads as clearing blocks.
        if (AnyObjectSelected(ws)) {
            for (int32_t c : {kWorkShtPaneCommandsCmdDuplicate, kWorkShtPaneCommandsCmdCut, kWorkShtPaneCommandsCmdClear, kWorkShtPaneCommandsCmdCopy, kWorkShtPaneCommandsCmdMakeHBlock, kCmdSaveSelection})
                bar->EnableCmd(c);
            SetEditText(bar, kWorkShtPaneCommandsCmdCut, kTextCutBlocks);
            SetEditText(bar, kWorkShtPaneCommandsCmdClear, kTextClearBlocks);
            SetEditText(bar, kWorkShtPaneCommandsCmdCopy, kTextCopyBlocks);
        }
        bar->EnableCmd(kCmdNewHBlock);
        bar->EnableCmd(kCmdInsertModel);
        bar->EnableCmd(kWorkShtPaneCommandsCmdSelectAll);
        MarkConnectionStyle(bar, ws);
        EnableLibraryMenus(bar);
        UpdateTextMenus();
    } else {
        bar->DisableCmd(kWorkShtPaneCommandsCmdPaste);
        bar->DisableMenu(kTextMenu);
    }
    UpdateSettingMenus();
    const int32_t scale = GetScale();
    if (scale < kMaxScale) bar->EnableCmd(kCmdExpand);
    // At scale 1 neither Reduce nor Fit is enabled here. At scale 0 both are, but Normal Size is
    // not; at scale 2 all three are.
    if (scale == 0 || scale > 1) {
        bar->EnableCmd(kWorkShtPaneCommandsCmdReduce);
        bar->EnableCmd(kCmdFit);
    }
    if (scale != 0) bar->EnableCmd(kCmdNormalSize);
    if (ws->modelDoc->document.doc.simOrder == kCustomSimOrder && SelectedObjectCount(ws) == 1)
        bar->EnableCmd(kCmdSimOrderNumber);
    // Embedded objects: insertion, and the verbs of the one selected object that holds one.
    if (editable) bar->EnableCmd(kCmdInsertObject);
    // Cleared on each update so that a verb cannot reach an object selected earlier. The loop then
    // lets the one selected container object set up its menu.
    theCurrentObject = nullptr;
    if (SelectedObjectCount(ws) == 1)
        for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
            if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); o != nullptr && o->selected &&
                                                                              member(o, CContainerObj))
                o->TweekMenu();
}

// The style marks: of the document's word for new connections, or of the or of the
// selected connections' words.
static void MarkConnectionStyle(CBartender* bar, CWorkSht* ws) {
    // Marks come from one word, either the document's style for new connections or the styles of
    // the selected ones put together.
    const bool selected = AnyWireSelected(ws);
    uint32_t word = static_cast<uint32_t>(ws->modelDoc->document.doc.connectionAttributes);
    if (selected) {
        word = 0;
        for (int32_t i = 1; i <= ws->selectedWires->GetNumItems(); ++i) {
            NetRec2 w;
            ws->selectedWires->GetNet(i, &w);
            // The words are OR-ed, so a bit set in one connection counts for all. One dashed
            // connection among solid ones marks Dashed, and arrows 1 and 2 together give 3, which
            // marks neither.
            word |= w.attributes & kStyleBits;
        }
        bar->EnableCmd(kWorkShtPaneCommandsCmdClear);
    }
    // Menu items keep their marks between updates, so the old ones are cleared before the current
    // style is marked.
    for (int32_t c = kCmdWireWidth1; c <= kCmdWireArrow2; ++c) bar->CheckMarkCmd(c, false);
    bar->CheckMarkCmd(kCmdRightAngle, false);
    bar->CheckMarkCmd(kCmdStraight, false);
    if (selected) {
        // Right angle and straight can be chosen for new connections, not for ones already
        // selected.
        bar->DisableCmd(kCmdRightAngle);
        bar->DisableCmd(kCmdStraight);
    } else {
        bar->EnableCmd(kCmdRightAngle);
        bar->EnableCmd(kCmdStraight);
    }
    // The tests run in order and the first match gets the mark. Hollow comes before width 4, so a
    // hollow connection of that width shows as hollow.
    const int width = netattr::Width(word);
    if (width == 1) bar->CheckMarkCmd(kCmdWireWidth1, true);
    else if (width == 2) bar->CheckMarkCmd(kCmdWireWidth2, true);
    else if ((word & netattr::kHollow) != 0) bar->CheckMarkCmd(kCmdWireHollow, true);
    else if (width == 4) bar->CheckMarkCmd(kCmdWireWidth4, true);
    // A straight connection takes neither arrows nor dashes here, so those three items go off;
    // solid and the widths are left alone.
    if ((word & kWorkShtPaneCommandsRightAngleBit) == 0) {
        for (int32_t c : {kCmdWireArrow1, kCmdWireArrow2, kCmdWireDashed}) bar->DisableCmd(c);
        bar->CheckMarkCmd(kCmdStraight, true);
    } else {
        for (int32_t c : {kCmdWireArrow1, kCmdWireArrow2, kCmdWireDashed}) bar->EnableCmd(c);
        bar->CheckMarkCmd(kCmdRightAngle, true);
    }
    bar->CheckMarkCmd((word & netattr::kPatterned) != 0 ? kCmdWireDashed : kCmdWireSolid, true);
    const uint32_t arrow = (word & netattr::kArrowMask) >> netattr::kArrowShift;
    if (arrow == 1) bar->CheckMarkCmd(kCmdWireArrow1, true);
    if (arrow == 2) bar->CheckMarkCmd(kCmdWireArrow2, true);
}

// Find Again on F3 ends the handling. Delete and the arrows do their work and then still go on to
// the base class.
void CWorkShtPane::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (keyCode == kKeyF3) {
        DoCommand(kWorkShtPaneCommandsCmdFindAgain);
        return;
    }
    // Only while the pane is the gopher, so a Delete meant for another target does not clear the
    // worksheet's selection.
    if (worksheet != nullptr && gGopher == this && (theChar == kBackspace || keyCode == kKeyForwardDelete)) {
        Prepare();
        DoCommand(kWorkShtPaneCommandsCmdClear);
    }
    const bool arrow = keyCode == kKeyLeft || keyCode == kKeyRight || keyCode == kKeyUp || keyCode == kKeyDown;
    if (arrow && worksheet != nullptr && (AnyObjectSelected(worksheet))) {
        // The region belongs to this method, so its box is copied out before the region is
        // disposed.
        RgnHandle outline = GetSelectedRgn(Point{0, 0});
        Rect box = (*outline)->rgnBBox;
        DisposeRgn(outline);
        Point start = {box.top, box.left};
        // Only the difference between the two points matters for the move: left from h = 40 gives
        // an end at h = 39.
        Point end = start;
        switch (keyCode) {
        case kKeyLeft: --end.h; break;
        case kKeyRight: ++end.h; break;
        case kKeyUp: --end.v; break;
        default: ++end.v; break;
        }
        // A step that would take the selection's top or left below 0 is dropped: with the left
        // edge at 0, the left arrow moves nothing.
        if (end.h >= 0 && end.v >= 0) {
            {
                const int16_t saved = gCurrentScale;
                // Both points are scaled under the pane's own scale, so the step stays in step
                // with the zoom, and the global is put back before anything moves.
                gCurrentScale = static_cast<int16_t>(GetScale());
                ScaleWPoint(&start);
                ScaleWPoint(&end);
                gCurrentScale = saved;
            }
            MoveSelectedObjs(start, end);
            // The box was taken before the move. One more unit on each side covers the new place
            // as well as the old: left 20 and right 50 become 19 and 51.
            InsetRect(&box, -1, -1);
            RefreshRect(&box);
        }
    }
    CPanorama::DoKeyDown(theChar, keyCode, macEvent);
}

void CWorkShtPane::DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // A held key counts as pressed again, so holding an arrow keeps the selection moving. With
    // Command down the repeat goes to the base class, and without an event there are no modifiers
    // to test.
    if (macEvent == nullptr || (macEvent->modifiers & kCommandKeyBit) == 0) DoKeyDown(theChar, keyCode, macEvent);
    else CPanorama::DoAutoKey(theChar, keyCode, macEvent);
}
