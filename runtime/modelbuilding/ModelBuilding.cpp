// runtime/modelbuilding/ModelBuilding.cpp
#include "runtime/modelbuilding/ModelBuilding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "blockcall/BlockMessages.h"
#include "blockcall/RuntimeErrorHook.h"
#include "framework/app/CApplication.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CBureaucrat.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/docs/CDocument.h"
#include "framework/windows/CDirector.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/NameCompare.h"
#include "model/blocktypes/RunFlags.h"
#include "model/files/ModelFileKinds.h"
#include "model/files/ModelFileRecords.h"
#include "model/hblocks/CHBlock.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/BlockHotLinks.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "runtime/messages/BlockNumbers.h"
#include "runtime/modelbuilding/ModelBuildingWindows.h"
#include "runtime/simcontrol/ModelDocument.h"
#include "runtime/simcontrol/SimControl.h"
#include "runtime/strings/MacRomanText.h"
#include "shell/ErrorState.h"
#include "shell/RecentFiles.h"
#include "shell/TextSettings.h"
#include "toolbox/files/Files.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/text/MacRoman.h"

namespace {

constexpr int16_t kArrowTool = 1;
constexpr int32_t kPaletteSize = 256;
constexpr int32_t kMenuQuit = 1;
constexpr int32_t kFontCourier = 6100, kFontSystem = 6104;
constexpr int32_t kRunSimulationCommand = 6000;   // Run > Run Simulation
// Indexed by the command less 6100, so 6102 takes the third entry, 20. The table must keep one
// entry for each command from kFontCourier to kFontSystem.
constexpr int16_t kFontFamilies[] = {22, 21, 20, 1, 0};   // commands 6100 to 6104
constexpr int kNameCompareLength = 63;
// A recent file matches a model name in this many first characters.
constexpr int kRecentNameCompareLength = 25;

ModelBuildingWindows sHeadless;
// Points at the plain object until a program installs its own windows, so callers use it without a
// null check.
ModelBuildingWindows* sWindows = &sHeadless;

// The refusal of an edit while the model runs or is being read: run-time error 211, which
// ends the block's call inside block code; outside it the caller answers `refusal`.
bool Refused(bool whileReading) {
    // A running simulation refuses in either case. Reading a model refuses only callers that pass
    // true, so ClearBlock, which passes false, goes ahead during reading.
    if (!gSimulation && !(whileReading && sWindows->ReadingModel())) return false;
    runtime::RaiseRuntimeError(kErrModelBusy);
    return true;
}

void RefreshPane(CWorkSht* ws) {
    // A worksheet without a pane is not shown, so there is nothing to redraw.
    if (ws != nullptr && ws->pane != nullptr) TheWorksheetView().RefreshAll(ws->pane);
}

// The new object's top-left (v, h) and worksheet from a point and a reference block.
CWorkSht* Target(int32_t x, int32_t y, int32_t referenceBlock, int32_t where, int16_t aboveLift, Point* at) {
    // A negative number or one without an object means no reference: x and y are then taken as
    // they are, on the active model's worksheet.
    CWorkShtObj* ref = referenceBlock >= 0 ? runtime::BlockObject(referenceBlock) : nullptr;
    if (ref == nullptr || ref->itsWorkSht == nullptr) {
        *at = Point{static_cast<int16_t>(y), static_cast<int16_t>(x)};
        return gActiveModelWorkSht;
    }
    const Rect& f = ref->modWhere;
    int32_t v = y, h = x;
    // For a reference with top 100, left 50, bottom 140 and right 90, x 10 and y 5 give v 105, h
    // 40 to the left; v 105, h 100 to the right; v 145, h 60 below; and v 95 less the lift, h 60
    // above. Any other value keeps x and y as a plain position, but on the reference's worksheet.
    switch (where) {
    case kLeftOf: v = f.top + y; h = f.left - x; break;
    case kAbove: v = f.top - y - aboveLift; h = f.left + x; break;
    case kRightOf: v = f.top + y; h = f.right + x; break;
    case kBelow: v = f.bottom + y; h = f.left + x; break;
    default: break;
    }
    *at = Point{static_cast<int16_t>(v), static_cast<int16_t>(h)};
    return ref->itsWorkSht;
}

// Places a block of the type in every open library of that name; the last one's number.
int32_t PlaceFromLibraries(const unsigned char* blockName, const unsigned char* libraryName, CWorkSht* ws, Point at) {
    if (ws == nullptr || blockName == nullptr || libraryName == nullptr) return kBuildNotMade;
    int32_t placed = kBuildNotMade;
    // A later library that fails to place its block does not undo an earlier one: the number of
    // the last block that was made stays the answer.
    for (CVocab* vocab : OpenBlockTypes(blockName, libraryName)) {
        if (CWorkShtObj* obj = ws->PlaceNewBlock(vocab, at)) {
            // The global index counts from 1 and block numbers from 0.
            placed = obj->globalIndex - 1;
            RefreshPane(ws);
        }
    }
    return placed;
}

// Both ends exist, their connectors are in range and they lie in one worksheet.
bool WireEnds(int32_t block1, int32_t connector1, int32_t block2, int32_t connector2, NetRec2* wire) {
    // The wire is written only when every check has passed. Its attributes start as 0, so a caller
    // that makes a new wire has to set them after this call.
    CWorkShtObj* a = runtime::BlockObject(block1);
    CWorkShtObj* b = runtime::BlockObject(block2);
    if (a == nullptr || b == nullptr || connector1 < 0 || connector1 >= a->numCons || connector2 < 0 ||
        connector2 >= b->numCons || a->itsWorkSht == nullptr || a->itsWorkSht != b->itsWorkSht)
        return false;
    *wire = NetRec2{0, a, b, static_cast<uint8_t>(connector1), static_cast<uint8_t>(connector2), 0};
    return true;
}

NetAttributes NewWireAttributes() {
    // New wires take the style kept in the active model's document; without a document they are
    // plain.
    const ModelDocRecord* doc = ActiveModelRecord();
    return doc != nullptr ? static_cast<NetAttributes>(doc->connectionAttributes) : kPlainConnection;
}

void SetWireColor(NetRec2* wire, int32_t index) {
    // The old colour bits are cleared before the new index is put in, or the two would mix. The
    // other attributes in the word stay as they are.
    wire->attributes = (wire->attributes & ~netattr::kColorMask) | (static_cast<NetAttributes>(index) << netattr::kColorShift);
}

// Writes the colour into the record of `wire` that the worksheet's net keeps.
bool ColorWireInNet(CWorkSht* ws, const NetRec2& wire, int32_t index) {
    // Positions in a net count from 1, so an answer below 1 means that the wire was not found.
    int32_t at = 0;
    CNetList* net = ws->FindNetList(&wire, &at);
    if (net == nullptr || at < 1) return false;
    NetRec2 kept;
    // The record is copied out, changed and written back. It starts from the kept record because
    // the caller's wire may carry no attributes, and writing that one would lose the wire's style.
    net->GetNet(at, &kept);
    SetWireColor(&kept, index);
    net->SetNet(at, &kept);
    return true;
}

// A block whose code is under way: the calling block, or one whose code called it; for a
// hierarchical block, also any block inside it.
bool CodeRunsIn(CWorkShtObj* obj) {
    if (member(obj, CBlock) && static_cast<CBlock*>(obj)->executing != 0) return true;
    if (obj == nullptr || obj->objKind != kObjHBlock) return false;
    CWorkSht* inner = static_cast<CHBlock*>(obj)->Inner();
    // Goes down through nested hierarchical blocks by calling itself, and stops at the first
    // object whose code is under way.
    for (int32_t i = 1; inner != nullptr && inner->objects != nullptr && i <= inner->objects->GetNumItems(); ++i)
        if (CodeRunsIn(static_cast<CWorkShtObj*>(inner->objects->NthItem(i)))) return true;
    return false;
}

// Deleting or regrouping a block frees its variables, which its running code still writes
// to: refused with run-time error text, which ends the calling block's message.
bool RefusedWhileCodeRuns(CWorkShtObj* obj) {
    if (!CodeRunsIn(obj)) return false;
    // Error 0 carries its own text. Outside block code the call returns, and the caller gets true
    // and has to stop there.
    runtime::RaiseRuntimeError(0, "A block whose code is running cannot be deleted or grouped: a block cannot "
                                  "clear itself or a block whose message is still under way.");
    return true;
}

void ClearSelection(CWorkSht* ws) {
    // Lists count from 1 and may hold empty places. Wires are kept apart from objects, so they are
    // unselected separately.
    for (int32_t i = 1; ws->objects != nullptr && i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i))) o->UnselectWkObj(true);
    ws->UnselectWires();
}

// Block code's call to a window command: the flag that says block code runs is down, so
// the command acts as the user's would.
class NotInBlock {
public:
    // Keeps the flag's old value and does not assume it was set, so nested uses and calls from
    // outside block code both end with what they started with. The destructor puts it back on an
    // early return too.
    NotInBlock() : saved_(gInBlock) { gInBlock = false; }
    ~NotInBlock() { gInBlock = saved_; }
private:
    Boolean saved_;
};

bool SameModelName(const unsigned char* a, const unsigned char* b) {
    // Lengths are compared in full but at most 63 characters are read: two names of 70 characters
    // that differ only in the last one count as the same. Case is ignored by the Mac Roman rules.
    if (a[0] != b[0]) return false;
    const int n = a[0] < kNameCompareLength ? a[0] : kNameCompareLength;
    for (int i = 1; i <= n; ++i)
        if (runtime::UpperMacRoman(a[i]) != runtime::UpperMacRoman(b[i])) return false;
    return true;
}

}  // namespace

Boolean ModelBuildingWindows::ClearSelectionUndoably(CWorkSht* ws) {
    if (ws == nullptr || ws->objects == nullptr) return false;
    std::vector<CWorkShtObj*> selected;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); o != nullptr && o->selected) selected.push_back(o);
    // Every selected block is asked before anything is removed. A true answer from one of them
    // ends the command with the whole selection still in place, though the blocks asked before it
    // have already had the message.
    for (CWorkShtObj* o : selected)
        if (o->CallMod(DELETEBLOCK, false, true)) return false;   // the block refused
    ws->ClearCmd(true);
    return true;
}

ModelBuildingWindows& TheModelBuildingWindows() { return *sWindows; }
// Keeps the address and not a copy, so the object must live until another is installed or
// ResetModelBuildingWindows is called.
void SetModelBuildingWindows(ModelBuildingWindows& windows) { sWindows = &windows; }
void ResetModelBuildingWindows() { sWindows = &sHeadless; }

namespace runtime {

int32_t FindColorIndex(int32_t hue, int32_t saturation, int32_t value) {
    // Each part is cut to its low 16 bits, so 65535 is the largest usable value and 65536 becomes
    // 0.
    HSVColor hsv{static_cast<uint16_t>(hue), static_cast<uint16_t>(saturation), static_cast<uint16_t>(value)};
    RGBColor rgb;
    HSV2RGB(&hsv, &rgb);
    int32_t best = 0;
    long bestDistance = -1;
    for (int32_t i = 0; i < kPaletteSize; ++i) {
        const RGBColor c = TheWorksheetView().GetColor(i);
        // The distance is the sum of the three differences. A wanted colour of (65535, 0, 0)
        // against an entry of (65000, 100, 0) gives 535 + 100 + 0 = 635.
        const long d = std::labs(long(c.red) - rgb.red) + std::labs(long(c.green) - rgb.green) + std::labs(long(c.blue) - rgb.blue);
        // The -1 makes the first entry count in any case. After that only a smaller distance wins,
        // so of two equal entries the lower index is kept.
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace runtime

int32_t PlaceBlock(const unsigned char* blockName, const unsigned char* libraryName, int32_t x, int32_t y,
                   int32_t referenceBlock, int32_t where) {
    if (Refused(true)) return kBuildRefused;
    Point at;
    // The lift is 0 for a block, so with kAbove it is the block's top, not its bottom, that lies y
    // above the reference's top.
    CWorkSht* ws = Target(x, y, referenceBlock, where, 0, &at);
    return PlaceFromLibraries(blockName, libraryName, ws, at);
}

int32_t PlaceBlockInHBlock(const unsigned char* blockName, const unsigned char* libraryName, int32_t x, int32_t y,
                           int32_t hierarchicalBlock) {
    if (Refused(true)) return kBuildRefused;
    CWorkShtObj* h = runtime::BlockObject(hierarchicalBlock);
    // A number that is not a hierarchical block, or one without an inner worksheet, is refused
    // without a run-time error.
    if (h == nullptr || h->objKind != kObjHBlock || static_cast<CHBlock*>(h)->Inner() == nullptr) return kBuildRefused;
    return PlaceFromLibraries(blockName, libraryName, static_cast<CHBlock*>(h)->Inner(),
                              Point{static_cast<int16_t>(y), static_cast<int16_t>(x)});
}

int32_t PlaceTextBlock(const unsigned char* content, int32_t x, int32_t y, int32_t referenceBlock, int32_t where,
                       int32_t width) {
    if (Refused(true)) return kBuildRefused;
    Point at;
    // The font size is also the height of the frame, so with kAbove the text ends y above the
    // reference. With a top of 100, y 5 and size 12, the frame runs from 83 to 95.
    CWorkSht* ws = Target(x, y, referenceBlock, where, gFontSize, &at);
    if (ws == nullptr) return kBuildNotMade;
    const Rect frame = {at.v, at.h, static_cast<int16_t>(at.v + gFontSize), static_cast<int16_t>(at.h + width)};
    // Declared outside the TRY so that the CATCH can dispose of a text block that failed halfway;
    // the failure goes no further and becomes kBuildNotMade.
    CTextBlock* text = nullptr;
    TRY {
        text = new CTextBlock;
        text->ITextBlock(&frame, ws);
        text->PutInBlockLists(false);
        static const unsigned char kEmpty[1] = {0};
        text->MakeStringBlock(content != nullptr ? content : kEmpty, gFontNum, gFontSize, gFontStyle, gFontBorder != 0);
    } CATCH {
        if (text != nullptr) text->Dispose();
        text = nullptr;
        NO_PROPAGATE;
    } ENDTRY
    if (text == nullptr) return kBuildNotMade;
    // Reached only once the text block is complete, so a failed attempt leaves the order, the
    // selection and the tool as they were.
    ChangedSimOrderOf(ws);
    ws->UnselectAllAndText();
    text->SelectWkObj(false, false);
    ws->SetDirty();
    gDrawTool = kArrowTool;
    TheWorksheetView().SelectTool(kArrowTool);
    RefreshPane(ws);
    return text->globalIndex - 1;
}

int32_t MoveBlock(int32_t block, int32_t dx, int32_t dy) {
    // Only reading refuses a move. A running model may move its blocks, which is why this does not
    // go through Refused.
    if (sWindows->ReadingModel()) {
        runtime::RaiseRuntimeError(kErrModelBusy);
        return kBuildRefused;
    }
    CWorkShtObj* obj = runtime::BlockObject(block);
    // A number without an object is not an error here: nothing moves and the answer is 0, as for a
    // move that was made.
    if (obj == nullptr || obj->itsWorkSht == nullptr) return 0;
    CWorkSht* ws = obj->itsWorkSht;
    // The wires are erased while the block is still at its old place, since their lines follow its
    // position. They are drawn again after the move.
    obj->EraseWires();
    obj->Move(static_cast<int16_t>(dx), static_cast<int16_t>(dy), true);
    obj->DrawWires(true);
    ws->DrawHollowWires(false);
    sWindows->CalculateBounds(ws);
    ChangedSimOrderOf(ws);   // left-to-right order follows the positions
    return 0;
}

int32_t MoveBlockTo(int32_t block, int32_t x, int32_t y) {
    CWorkShtObj* obj = runtime::BlockObject(block);
    // Sent through MoveBlock even without an object, so that the refusal while reading and the
    // answer stay the same for both calls.
    if (obj == nullptr) return MoveBlock(block, 0, 0);
    // Turns the target into a distance from the present top-left: with left at 40 and x at 100 the
    // block moves by 60.
    return MoveBlock(block, x - obj->modWhere.left, y - obj->modWhere.top);
}

int32_t GetWorksheetFrame(int32_t block, KORVAN_ARRAY_PARAMS(rect)) {
    const runtime::ArrayArg a = KORVAN_ARRAY_ARG(rect);
    // Four 4-byte sides need 16 bytes. Nothing is written to the array on any path that answers
    // -1.
    if (a.data == nullptr || a.byteSize < 16) return -1;
    CWorkShtObj* obj = runtime::BlockObject(block);
    // A number without an object asks for the active model's worksheet, so -1 can be passed to
    // mean that one.
    CWorkSht* ws = obj != nullptr ? obj->itsWorkSht : gActiveModelWorkSht;
    Rect frame;
    if (ws == nullptr || ws->pane == nullptr || !TheWorksheetView().GetFrame(ws->pane, &frame)) return -1;
    const int32_t sides[4] = {frame.top, frame.left, frame.bottom, frame.right};
    std::memcpy(a.data, sides, sizeof sides);
    return 0;
}

int32_t MakeConnection(int32_t block1, int32_t connector1, int32_t block2, int32_t connector2) {
    if (Refused(true)) return kBuildRefused;
    NetRec2 wire;
    // Bad ends answer 0, the same as a wire the worksheet would not make; kBuildRefused is kept
    // for a model that is busy.
    if (!WireEnds(block1, connector1, block2, connector2, &wire)) return 0;
    // Has to follow WireEnds, which fills the whole record and leaves the attributes at 0.
    wire.attributes = NewWireAttributes();
    return wire.objA->itsWorkSht->MakeCon(&wire, true) != 0 ? 1 : 0;
}

int32_t SelectConnection(int32_t block1, int32_t connector1, int32_t block2, int32_t connector2) {
    // Connector numbers are passed on as one byte. Without the upper limit 256 would turn into 0
    // and pick another connector.
    if (gActiveModelWorkSht == nullptr || block1 < 0 || block2 < 0 || connector1 < 0 || connector2 < 0 ||
        connector1 > 255 || connector2 > 255)
        return 0;
    CWorkSht* ws = nullptr;
    CNetList* found = gActiveModelWorkSht->FindNetsBetweenBlocks(block1, static_cast<uint8_t>(connector1), block2,
                                                                 static_cast<uint8_t>(connector2), &ws);
    if (found == nullptr) return 0;
    // Read before the list is disposed of, since the answer below depends on it. The list belongs
    // to this call once it has been handed back.
    const int32_t n = found->GetNumItems();
    for (int32_t i = 1; i <= n && ws != nullptr; ++i) {
        NetRec2 w;
        found->GetNet(i, &w);
        ws->SelectWire(&w);
    }
    found->Dispose();
    if (n == 0) return 0;
    RefreshPane(ws);
    return 1;
}

int32_t ClearConnection(int32_t block1, int32_t connector1, int32_t block2, int32_t connector2) {
    // A refusal answers 0, the same as finding no wire, and not kBuildRefused.
    if (Refused(true)) return 0;
    if (gActiveModelWorkSht == nullptr || block1 < 0 || block2 < 0 || connector1 < 0 || connector2 < 0 ||
        connector1 > 255 || connector2 > 255)
        return 0;
    CWorkSht* ws = nullptr;
    CNetList* found = gActiveModelWorkSht->FindNetsBetweenBlocks(block1, static_cast<uint8_t>(connector1), block2,
                                                                 static_cast<uint8_t>(connector2), &ws);
    if (found == nullptr) return 0;
    const int32_t n = found->GetNumItems();
    if (n > 0 && ws != nullptr) {
        // The selection is emptied before the cuts, so that a wire about to go is not still held
        // as selected.
        ClearSelection(ws);
        for (int32_t i = 1; i <= n; ++i) {
            NetRec2 w;
            found->GetNet(i, &w);
            ws->CutWire(&w);
        }
        // Once after the last cut, and only when there was something to cut.
        ChangedSimOrderOf(ws);
    }
    found->Dispose();
    if (n == 0) return 0;
    RefreshPane(ws);
    return 1;
}

int32_t SetSelectedConnectionColor(int32_t hue, int32_t saturation, int32_t value) {
    const int32_t index = runtime::FindColorIndex(hue, saturation, value);
    CWorkSht* ws = gActiveModelWorkSht;
    if (ws == nullptr || ws->selectedWires == nullptr) return 0;
    for (int32_t i = 1; i <= ws->selectedWires->GetNumItems(); ++i) {
        NetRec2 w;
        ws->selectedWires->GetNet(i, &w);
        // A selected wire is recorded twice, in the selection's list and in the worksheet's net.
        // Both get the colour, or the two records would disagree. An empty list still answers 1.
        SetWireColor(&w, index);
        ws->selectedWires->SetNet(i, &w);
        ColorWireInNet(ws, w, index);
    }
    RefreshPane(ws);
    return 1;
}

int32_t SetConnectionColor(int32_t block1, int32_t connector1, int32_t block2, int32_t connector2, int32_t hue,
                           int32_t saturation, int32_t value) {
    NetRec2 wire;
    if (!WireEnds(block1, connector1, block2, connector2, &wire)) return 0;
    CWorkSht* ws = wire.objA->itsWorkSht;
    // Two valid ends are not enough: without a wire between them in the worksheet's nets nothing
    // is coloured and the answer is 0.
    if (!ColorWireInNet(ws, wire, runtime::FindColorIndex(hue, saturation, value))) return 0;
    RefreshPane(ws);
    return 1;
}

int32_t ClearBlock(int32_t block) {
    if (Refused(false)) return kBuildRefused;
    CWorkShtObj* obj = runtime::BlockObject(block);
    if (obj == nullptr || obj->itsWorkSht == nullptr) return kBuildRefused;
    if (RefusedWhileCodeRuns(obj)) return kBuildRefused;
    // Taken now because the object may be gone by the time the order and the pane are brought up
    // to date.
    CWorkSht* ws = obj->itsWorkSht;
    // The block is taken out of the selection by hand, and the count is lowered with it but not
    // below 0.
    if (obj->selected) {
        obj->selected = 0;
        if (ws->selectionCount > 0) --ws->selectionCount;
    }
    // The links are stopped while the object still exists, since they are found by its address.
    TheBlockHotLinks().deleteAdviseBlock(obj);
    obj->ClearCmd();
    // Taken off the worksheet for good: nothing else will free it.
    if (obj->objIndex < 1 || ws->objects == nullptr || ws->objects->NthItem(obj->objIndex) != obj) obj->Dispose();
    ChangedSimOrderOf(ws);
    RefreshPane(ws);
    return 0;
}

int32_t ClearBlockUndo(int32_t block) {
    // During a run the order being sent holds the block.
    if (Refused(false)) return kBuildRefused;
    CWorkShtObj* obj = runtime::BlockObject(block);
    // Only library blocks can be cleared this way. Text, hierarchical blocks and numbers without
    // an object are refused, and nothing has been unselected by then.
    if (obj == nullptr || obj->objKind != kObjLibraryBlock || obj->itsWorkSht == nullptr) return kBuildRefused;
    if (RefusedWhileCodeRuns(obj)) return kBuildRefused;
    CWorkSht* ws = obj->itsWorkSht;
    // The window command works on the selection, so the block has to be the only thing selected
    // when it runs.
    ClearSelection(ws);
    obj->SelectWkObj(false, true);
    // The Clear sends the block DELETEBLOCK once, stops its links and keeps it for Undo;
    // a block that refuses DELETEBLOCK stays.
    Boolean cleared;
    {
        NotInBlock outside;
        cleared = sWindows->ClearSelectionUndoably(ws);
    }
    ChangedSimOrderOf(ws);
    RefreshPane(ws);
    return cleared ? 0 : kBuildRefused;
}

int32_t DuplicateBlock(int32_t block) {
    // A copy made during a run would not be in the order being sent.
    if (Refused(false)) return kBuildRefused;
    CWorkSht* ws = gActiveModelWorkSht;
    if (ws == nullptr) return kBuildRefused;
    ClearSelection(ws);
    CWorkShtObj* obj = runtime::BlockObject(block);
    if (obj != nullptr && obj->objKind == kObjLibraryBlock) {
        // The block may lie inside a hierarchical block, so the command is given the block's own
        // worksheet and not the active one.
        ws = obj->itsWorkSht;
        obj->SelectWkObj(false, true);
    }
    {
        NotInBlock outside;
        sWindows->Duplicate(ws);
    }
    // The command gives back no object, so the copy is recognised by being selected: the first
    // selected object in the global list is the answer. This depends on the command leaving the
    // copy selected.
    CKorvanArray* all = gActiveModelWorkSht->globalBlocks;
    for (int32_t i = 1; all != nullptr && i <= all->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(all->NthItem(i)); o != nullptr && o->selected) return i - 1;
    return kBuildRefused;
}

int32_t createHBlock(const unsigned char* name) {
    if (Refused(false)) return kBuildRefused;
    // Works on what is selected in the active worksheet. Every selected object is checked before
    // grouping starts, so a refusal leaves the worksheet as it was.
    CWorkSht* ws = gActiveModelWorkSht;
    if (ws == nullptr) return kBuildRefused;
    // Grouping moves the selected blocks into the new block: their old selves go.
    for (int32_t i = 1; ws->objects != nullptr && i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); o != nullptr && o->selected && RefusedWhileCodeRuns(o))
            return kBuildRefused;
    static const unsigned char kNoName[1] = {0};
    CWorkShtObj* made = nullptr;
    {
        NotInBlock outside;
        made = sWindows->MakeIntoHBlock(ws, name != nullptr ? name : kNoName);
    }
    sWindows->CalculateBounds(ws);
    ws->SetDirty();
    return made != nullptr ? made->globalIndex - 1 : kBuildNotMade;
}

namespace {

// Opens the file at `path` as the Open command would; with `modelsOnly`, a file that is no
// model opens nothing and answers kNotAModelFile.
int32_t OpenFileAt(const unsigned char* path, bool modelsOnly) {
    // A null or empty path gives the file system's own "file not found" code, so a caller can
    // treat it like a missing file.
    if (path == nullptr || path[0] == 0) return fnfErr;
    int32_t result = 0;
    TRY {
        const std::filesystem::path host(PStringToUtf8(path));
        // A bare name, or a path relative to nothing, is the program's folder's.
        const std::string programFolder = PathForDirID(gAppVRefNum, gAppDirID);
        const std::filesystem::path folder =
            host.has_parent_path() ? (host.is_absolute() ? host.parent_path() : programFolder / host.parent_path())
                                   : std::filesystem::path(programFolder);
        int32_t dirID = 0;
        OSErr err = DirIDForPath(folder.string(), &dirID);
        if (err != noErr) {
            result = err;
        } else {
            int16_t wd = 0;
            // The working directory stands for the folder, so the reply needs only the file's own
            // name to identify it.
            err = OpenWD(gAppVRefNum, dirID, 'KORV', &wd);
            if (err != noErr) {
                result = err;
            } else {
                SFReply reply{};
                // The name in the reply is the path's own last part, in the program's text.
                int32_t start = path[0];
                while (start > 0 && path[start] != '/') --start;
                // For the path "dir/ab" of length 6 the slash is at 4, so the length is 6 - 4 = 2
                // and the copy starts at 5. Without a slash start ends at 0 and the whole path is
                // the name.
                reply.fName[0] = static_cast<unsigned char>(path[0] - start);
                std::memcpy(reply.fName + 1, path + start + 1, reply.fName[0]);
                FInfo info{};
                // A file that is not there fails here and leaves through the CATCH, which turns
                // the failure into the answer.
                FailOSErr(HGetFInfo(wd, 0, reply.fName, &info));
                reply.good = true;
                reply.vRefNum = wd;
                reply.fType = info.fdType;
                // The kind is checked before the application sees the file, so a file of another
                // kind has no effect at all.
                if (modelsOnly && !IsModelFile(info.fdType, reply.fName)) result = kNotAModelFile;
                else if (gApplication != nullptr) gApplication->OpenDocument(&reply);
                else result = kOpenNeedsWindows;
            }
        }
    } CATCH {
        result = gLastError != 0 ? gLastError : -1;
        NO_PROPAGATE;
    } ENDTRY
    return result;
}

}  // namespace

int32_t OpenKorvanFile(const unsigned char* path) { return OpenFileAt(path, false); }

int32_t OpenKorvanModelFile(const unsigned char* path) { return OpenFileAt(path, true); }

namespace {

bool ModelIsOpen(const unsigned char* name) {
    // Compares names only, so an open model of the same name from another folder also counts.
    for (CWorkSht* ws : sWindows->OpenWorksheets())
        if (ws != nullptr && SameModelName(ws->name, name)) return true;
    return false;
}

}  // namespace

int32_t ConnectOpenFile(const unsigned char* name) {
    if (name == nullptr || name[0] == 0) return -1;
    for (int32_t entry = 1; entry <= kRecentFileCount; ++entry) {
        const SFReply recent = RecentFile(entry);
        // The full length must agree although only the first 25 characters are compared. Two names
        // of 30 characters that differ in the last five are therefore taken as a match.
        if (recent.fName[0] == 0 || recent.fName[0] != name[0]) continue;
        bool same = true;
        for (int i = 1; i <= std::min<int>(name[0], kRecentNameCompareLength) && same; ++i)
            same = runtime::UpperMacRoman(recent.fName[i]) == runtime::UpperMacRoman(name[i]);
        if (!same) continue;
        // Entries count from 1 and the commands run on from the first one, so entry 3 is the first
        // command plus 2. If the model is not open afterwards, the search goes on with the next
        // entry.
        ExecuteMenuCommand(kFirstRecentFileCommand + entry - 1);
        // The command answers nothing: the model is open when the list of models says so.
        // A recent file that has gone leaves the user to find the model.
        if (ModelIsOpen(recent.fName)) return 0;
    }
    SFReply reply{};
    {
        NotInBlock outside;
        // Reached when no recent file led to an open model. Cancelling the search for the file
        // answers -1.
        if (!sWindows->LocateModel(name, &reply) || !reply.good) return -1;
    }
    // Without an application nothing can open the file, and the result is -1 even though a file
    // was chosen.
    bool opened = gApplication != nullptr;
    TRY {
        if (opened) gApplication->OpenDocument(&reply);
    } CATCH {
        opened = false;
        NO_PROPAGATE;
    } ENDTRY
    return opened && ModelIsOpen(reply.fName) ? 0 : -1;
}

int32_t ActivateWorksheet(const unsigned char* modelName) {
    // Done before the name is looked at, so the frame gets the focus even when there is no name or
    // no model matches it.
    sWindows->FocusFrame();
    if (modelName == nullptr) return 0;
    for (CWorkSht* ws : sWindows->OpenWorksheets()) {
        if (ws == nullptr || !SameModelName(ws->name, modelName)) continue;
        {
            // Covers the activation alone; the flag is back before the answer is returned to the
            // block's code.
            NotInBlock outside;
            sWindows->ActivateModel(ws);
        }
        return 1;
    }
    return 0;
}

void ExecuteMenuCommand(int32_t command) {
    // What the menus dim while a model runs, refused as they are: a second run, and closing
    // or reverting the model under the run.
    if (gSimulation && command == kRunSimulationCommand) {
        runtime::RaiseRuntimeError(kErrAlreadyRunning);
        return;
    }
    // The order of the tests matters: Refused raises the run-time error itself, so it may be asked
    // only for these two commands.
    if ((command == cmdClose || command == cmdRevert) && Refused(false)) return;
    if (command >= kFontCourier && command <= kFontSystem) {
        if (gActiveModelWorkSht == nullptr) return;
        // Command 6102 gives index 2 and so family 20. The range check above keeps the index
        // within the table.
        const int16_t family = kFontFamilies[command - kFontCourier];
        sWindows->SetModelFont(family);
        // Kept for later as well: PlaceTextBlock gives new text blocks this font.
        gFontNum = family;
        return;
    }
    if (command == kMenuQuit) {
        // Quitting waits until the block's code has ended, because that code is still under way
        // when it makes this call.
        sWindows->QuitAfterBlockCode();
        return;
    }
    // Every other command goes to the object that currently receives commands; when there is none,
    // the command is dropped without an error.
    if (gGopher != nullptr) gGopher->DoCommand(command);
}
