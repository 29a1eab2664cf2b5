// model/blocks/BlockEditing.cpp
// What the worksheet pane asks of a block while the model is edited: opening its dialog,
// clicking and moving it, selecting it, cutting its wires, and how it is connected.
#include <vector>

#include "blockcall/GlobalsRecord.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "toolbox/memory/Memory.h"

namespace {
constexpr int16_t kBlockEditingNoDialog = 6;
constexpr int16_t kNoCode = 39;
constexpr int16_t kDialogFailed = 189;
// The Option key's bit in the modifiers of an event.
constexpr int16_t kOptionKey = 0x0800;
constexpr int16_t kDialogOpen = 1;
constexpr int16_t kBlockClick = 29;

// Connection states.
constexpr int16_t kUnconnected = 1;
// The state combines two facts found by HowConnected: whether an input is fed, and whether an
// output feeds something.
constexpr int16_t kFeedsOnly = 2;
constexpr int16_t kFedOnly = 3;
constexpr int16_t kFedAndFeeds = 4;

// Sets a flag for a scope and puts the old value back.
class FlagGuard {
public:
    // Holds a reference, so the flag must outlive the guard.
    FlagGuard(Boolean& flag, Boolean value) : flag_(flag), saved_(flag) { flag_ = value; }
    ~FlagGuard() { flag_ = saved_; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    Boolean& flag_;
    Boolean saved_;
};

// Only kind 0 has a structure window to open; a block whose type is missing has none.
bool OrdinaryCodedType(CVocab* vocab) {
    return vocab != nullptr && vocab->BlockKind() == 0;
}

bool HasCompiledCode(CVocab* vocab) {
    return vocab != nullptr && vocab->Res(kVocabMCOD) != nullptr;
}
}  // namespace

// The result tells the caller whether the structure was opened; for any other kind of block
// nothing happens.
Boolean CBlock::OpenStructure() {
    if (!OrdinaryCodedType(itsVocab)) return false;
    TheBlockDialogView().OpenStructure(this);
    return true;
}

// Tries in turn an open structure window, the structure on an Option click, a dialog already open,
// and last a new dialog, whose block is sent the dialog-open message before it is shown. force
// lets an invisible block through.
void CBlock::DoubleClick(Point, int16_t modifiers, int32_t animate, Boolean force) {
    if (invisible && !force)
        return;
    // Compiled block code runs with every floating-point exception masked; the block
    // call itself masks them around each call.
    globals.abortCountdown = gResetCmdAbort;
    const bool printing = itsWorkSht != nullptr && itsWorkSht->pane != nullptr &&
                          TheWorksheetView().IsPrinting(itsWorkSht->pane);
    BlockDialogView& dialogs = TheBlockDialogView();
    // Comes before the modifiers are looked at: an open structure window takes the click with or
    // without the Option key.
    if (dialogs.BringStructureToFront(this))
        return;
    if (OrdinaryCodedType(itsVocab) && (modifiers & kOptionKey) != 0) {
        dialogs.OpenStructure(this);
        return;
    }
    // A type without a DITL resource has no dialog to open. While printing, the alert is held back
    // so that it does not interrupt the job.
    if (itsVocab == nullptr || itsVocab->Res(kVocabDITL) == nullptr) {
        if (!printing)
            error(kBlockEditingNoDialog, nullptr, useSpeech);
        return;
    }
    // Missing code is reported but does not stop the dialog from opening, unlike a missing DITL.
    if (OrdinaryCodedType(itsVocab) && !HasCompiledCode(itsVocab) && !printing)
        error(kNoCode, nullptr, useSpeech);
    // A dialog already open is only brought forward; its block does not get the dialog-open
    // message again.
    if (dialogs.DialogOpen(this)) {
        dialogs.BringDialogToFront(this);
        return;
    }
    TRY {
        dialogs.CreateDialog(this);
    } CATCH {
        error(kDialogFailed, nullptr, false);
        dialogs.CloseDialog(this);
        openDoc = nullptr;
    } ENDTRY

    FlagGuard inAbort(gInAbort, true);
    // Both guards last until the method returns, so the flags hold through the block's message and
    // are put back on each way out.
    FlagGuard scroll(gAutoScrollToBlock, false);
    // Set again so that what ran since the first setting does not use up the countdown of the
    // dialog-open message.
    globals.abortCountdown = gResetCmdAbort;
    // While printing the block still gets its message, but the dialog is neither shown nor closed
    // here, whatever the message returns.
    if (printing) {
        CallMod(kDialogOpen, false, true);
        return;
    }
    Boolean aborted = CallMod(kDialogOpen, false, true);
    // An abort closes the dialog only when animate is nonzero. With animate 0, as OpenDialogBox
    // passes, the dialog is shown even after an abort.
    if (!aborted || animate == 0)
        dialogs.ShowDialog(this, animate != 0);
    else
        dialogs.CloseDialog(this);
}

// Passes no modifiers and no force, so it never takes the Option key's route to the structure, and
// an invisible block stays closed.
void CBlock::OpenDialogBox(Boolean) { DoubleClick(Point{0, 0}, 0, 0, false); }

void CBlock::CloseDialogBox() {
    if (openDoc != nullptr) TheBlockDialogView().CloseDialog(this);
}

Boolean CBlock::GotClick(Point, int16_t, int32_t) { return CallMod(kBlockClick, false, true); }

void CBlock::Move(int16_t h, int16_t v, Boolean redraw) {
    // The block is moved before the objects at the far ends of its wires are told, so they can
    // adjust to its new place.
    CWorkShtObj::Move(h, v, redraw);
    // A control block's pane moves with it; control blocks move it themselves.
    for (int c = 0; c < numCons; ++c) {
        CNetList* net = GetNetList(static_cast<uint8_t>(c));
        if (net == nullptr)
            continue;
        // The far ends are gathered first: one that moves may change the net.
        std::vector<CWorkShtObj*> others;
        for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
            NetRec2 w;
            net->GetNet(i, &w);
            // For each wire ending at this connector the object at the other end is taken; wires
            // between other members of the net are passed over. An object joined by two such wires
            // is listed, and told, twice.
            if (w.objA == this && w.conA == c)
                others.push_back(w.objB);
            else if (w.objB == this && w.conB == c)
                others.push_back(w.objA);
        }
        for (CWorkShtObj* other : others)
            if (other != nullptr)
                other->MoveRightAngle(this, static_cast<uint8_t>(c), h, v, redraw);
    }
}

void CBlock::SelectAndScrollTo(Boolean redraw, Boolean force) {
    if (invisible && !force)
        return;
    CWorkShtObj::SelectAndScrollTo(redraw, force);
}

// Stores the state in conState as well as returning it. One fed input or one feeding output is
// enough: a block with a fed input and an unwired output gives 3, and one with both wired gives 4.
int16_t CBlock::HowConnected() {
    // A feedback block counts as fed only, whatever its wires say.
    if (feedback) {
        conState = kFedOnly;
        return kFedOnly;
    }
    bool fed = false, feeds = false;
    for (int c = 0; c < numCons; ++c) {
        CNetList* net = GetNetList(static_cast<uint8_t>(c));
        if (net == nullptr)
            continue;
        const bool input = GetConInOut(static_cast<uint8_t>(c)) == 0;
        // A connector answers once one wire says so: a net may join thousands of inputs.
        bool& found = input ? fed : feeds;
        for (int32_t i = 1; i <= net->GetNumItems() && !found; ++i) {
            NetRec2 w;
            net->GetNet(i, &w);
            const bool aBlock = (w.flags & netflag::kABlock) != 0;
            const bool bBlock = (w.flags & netflag::kBBlock) != 0;
            if (input) {
                // An input is fed only by an output of another object. Another input on the same
                // net does not count, so two inputs wired together stay unfed.
                if (aBlock && w.objA != nullptr && w.objA != this && w.objA->GetConInOut(w.conA) != 0)
                    fed = true;
                if (bBlock && w.objB != nullptr && w.objB != this && w.objB->GetConInOut(w.conB) != 0)
                    fed = true;
            } else {
                // For an output, a block at any other end on the net is enough; only this very
                // connector is left out.
                if (aBlock && !(w.objA == this && w.conA == c))
                    feeds = true;
                if (bBlock && !(w.objB == this && w.conB == c))
                    feeds = true;
            }
        }
    }
    int16_t state = fed ? (feeds ? kFedAndFeeds : kFedOnly) : (feeds ? kFeedsOnly : kUnconnected);
    conState = static_cast<uint8_t>(state);
    return state;
}

// Cuts each wire that touches the block. cutWires may be null; otherwise it collects the wires.
void CBlock::Disconnect(CNetList* cutWires) {
    if (itsWorkSht == nullptr)
        return;
    for (int c = 0; c < numCons; ++c) {
        CNetList* net = GetNetList(static_cast<uint8_t>(c));
        if (net == nullptr)
            continue;
        // A cut may split or free the net: walk a copy.
        std::vector<NetRec2> wires;
        for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
            NetRec2 w;
            net->GetNet(i, &w);
            if (w.objA == this || w.objB == this)
                wires.push_back(w);
        }
        for (const NetRec2& w : wires) {
            // Only wires that CutWire reports as cut are recorded, so cutWires does not list one
            // that was not.
            if (!itsWorkSht->CutWire(&w))
                continue;
            if (cutWires != nullptr)
                cutWires->AppendNet(&w);
        }
    }
}

// Climbs from the block through the hierarchical blocks that hold it until it reaches the given
// worksheet. If the block is in sheet B, inside a block H on sheet A, asking about A gives H's
// selection and asking about B gives the block's own. If the climb ends without meeting the sheet,
// the answer is false.
Boolean CBlock::BlockOrParentSelected(CWorkSht* worksheet) {
    CWorkShtObj* obj = this;
    while (obj != nullptr && obj->itsWorkSht != worksheet) {
        CWorkSht* ws = obj->itsWorkSht;
        // A hierarchical block is a placed object (single inheritance: same address).
        obj = ws != nullptr ? reinterpret_cast<CWorkShtObj*>(ws->parentBlock) : nullptr;
    }
    return obj != nullptr && obj->selected;
}

Boolean CBlock::HandlesDragClone() {
    Handle header = itsVocab != nullptr ? itsVocab->blockHeader : nullptr;
    // A header too short to hold the flag counts as not having it.
    return header != nullptr && GetHandleSize(header) > parm::kHasDragCloneMsg &&
           (*header)[parm::kHasDragCloneMsg] != 0;
}
