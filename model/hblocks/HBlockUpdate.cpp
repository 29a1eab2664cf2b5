// model/hblocks/HBlockUpdate.cpp
// Updating a hierarchical block: its contents rebuilt from a stored image with its outer
// wires kept, and the whole block taken again from a changed block type of its name.
#include "model/hblocks/CHBlock.h"

#include "framework/core/CKorvanArray.h"
#include "framework/core/Failure.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/NameCompare.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

namespace {

// Climbs from a worksheet to the block that holds it, then to that block's worksheet, until no
// block holds the one reached. A null worksheet gives null, and a holding block that is in no
// worksheet ends the climb early at the last worksheet reached.
CWorkSht* TopWorkSht(CWorkSht* ws) {
    while (ws != nullptr && ws->parentBlock != nullptr) {
        CWorkSht* outer = reinterpret_cast<CWorkShtObj*>(ws->parentBlock)->itsWorkSht;
        if (outer == nullptr) break;
        ws = outer;
    }
    return ws;
}

// Wires cut from the block, kept until they are made again.
class CutWires {
public:
    // With a null worksheet no list is made: List gives null, and Remake and the destructor do
    // nothing. UpdateFromVocab relies on this for the block that started the change.
    explicit CutWires(CWorkSht* ws) : ws_(ws) {
        if (ws_ == nullptr) return;
        list_ = new CNetList;
        list_->INetList(ws_, 0, 0, 0);
    }
    ~CutWires() {
        if (list_ != nullptr) list_->Dispose();
    }
    CutWires(const CutWires&) = delete;
    CutWires& operator=(const CutWires&) = delete;
    CNetList* List() const { return list_; }
    // Each wire again, its area redrawn.
    void Remake() {
        if (list_ == nullptr) return;
        // The first wire is copied out, made again and only then removed, so the next wire becomes
        // number 1 and the loop ends with an empty list.
        while (list_->GetNumItems() > 0) {
            NetRec2 wire;
            list_->GetNet(1, &wire);
            ws_->MakeCon(&wire, true);
            list_->RemoveNet(1);
            if (ws_->pane != nullptr) {
                Rect a{}, b{}, area{};
                wire.objA->GetConRect(wire.conA, &a, false);
                wire.objB->GetConRect(wire.conB, &b, false);
                const Point from{static_cast<int16_t>((a.top + a.bottom) / 2), static_cast<int16_t>((a.left + a.right) / 2)};
                const Point to{static_cast<int16_t>((b.top + b.bottom) / 2), static_cast<int16_t>((b.left + b.right) / 2)};
                Pt2Rect(from, to, &area);
                // A rectangle leaves out its right and bottom edges. Two ends at the same height,
                // say 15, give top and bottom 15, an empty area; adding 1 makes it 15 to 16, one
                // row of pixels that can be redrawn.
                ++area.right;
                ++area.bottom;
                TheWorksheetView().RefreshRect(ws_->pane, &area);
            }
        }
    }

private:
    CWorkSht* ws_;
    CNetList* list_ = nullptr;
};

// The walk starts at the topmost worksheet, not at the block's own one, so objects there are told
// of the new contents however deep the block is nested. Items are numbered from 1, and empty
// entries are skipped.
void RestoreClonesInto(CHBlock* block) {
    CWorkSht* top = TopWorkSht(block->itsWorkSht);
    if (top == nullptr || top->objects == nullptr) return;
    for (int32_t i = 1; i <= top->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(top->objects->NthItem(i))) o->RestoreHClones(block);
}

// HomeResFile gives -1 for a handle that is not a resource; such a handle is duplicated with
// HandToHand, which overwrites its argument with the copy, hence the local variable. A resource
// goes through CopyResToHandle instead. Null stays null.
Handle IndependentCopy(Handle source) {
    if (source == nullptr) return nullptr;
    if (HomeResFile(source) != -1) return CopyResToHandle(source);
    Handle copy = source;
    FailOSErr(HandToHand(&copy));
    return copy;
}

}  // namespace

// The wires are cut before the old contents go and made again last, once the nodes, connector
// texts and links they attach to exist again. MakeConTextList has to precede the linking loop,
// which joins each connector to its text. A null image changes nothing.
void CHBlock::UpdateFromWKST(Handle image) {
    if (image == nullptr) return;
    CutWires cut(itsWorkSht);
    Disconnect(cut.List());
    DisposeWorkSht();
    RebuildWKST(image, true);
    AllocateNodes();
    CheckChangedVocab(itsVocab);
    MakeConTextList();
    RestoreClonesInto(this);
    for (int16_t k = 0; k < numCons; ++k) LinkHConnectorNodes(k);
    cut.Remake();
}

// Acts only when the names match. The block that started the change keeps its wires, open
// documents and contents, and takes just the resources and the icon; other blocks are cut loose
// and rebuilt from the type's stored contents.
void CHBlock::UpdateFromVocab(CVocab* type, CWorkShtObj* initiator) {
    if (type == nullptr || itsVocab == nullptr || !EqualNamesNoMarks(type->vocabName, itsVocab->vocabName)) return;
    if (itsWorkSht != nullptr) itsWorkSht->SetDirty();
    const bool mine = initiator == this;
    CutWires cut(mine ? nullptr : itsWorkSht);
    const int16_t consBefore = numCons;
    if (!mine) {
        CloseDocs(type);
        Disconnect(cut.List());
    }
    CVocab* own = itsVocab;
    // The icon is drawn again, and its shadow built again, from the new picture.
    if (own->iconPicture != nullptr && own->iconPicture != own->res[kVocabPICT]) DisposeHandle(own->iconPicture);
    own->iconPicture = nullptr;
    if (own->iconRegion != nullptr) DisposeRgn(reinterpret_cast<RgnHandle>(own->iconRegion));
    own->iconRegion = nullptr;
    savedRect = Rect{0, 0, 0, 0};
    if (type != own) {
        // The contents image is taken out of the type while the resources are copied, so the
        // private type gets no copy of it. It is put back on failure as well as on success, and
        // then serves directly for the rebuild.
        Handle image = type->res[kVocabWKST];
        type->res[kVocabWKST] = nullptr;
        libraryType = type;
        TRY {
            for (int i = 0; i < kVocabResCount; ++i) {
                if (own->res[i] != nullptr) DisposeHandle(own->res[i]);
                // Cleared before the copy is made, so a copy that fails leaves an empty entry and
                // not a disposed handle.
                own->res[i] = nullptr;
                own->res[i] = IndependentCopy(type->res[i]);
            }
        } CATCH {
            type->res[kVocabWKST] = image;
        } ENDTRY
        type->res[kVocabWKST] = image;
        own->itsLibrary = type->itsLibrary;
        if (own->blockHeader != nullptr) DisposeHandle(own->blockHeader);
        own->blockHeader = nullptr;
        if (Handle header = own->res[kVocabPARM]) {
            Handle copy = header;
            FailOSErr(HandToHand(&copy));
            own->blockHeader = copy;
        }
        if (!mine) {
            RebuildWKST(image, false);
            AllocateNodes();
            RestoreClonesInto(this);
        }
    }
    CheckChangedVocab(own);
    MakeConTextList();
    for (int16_t k = 0; k < numCons; ++k) LinkHConnectorNodes(k);
    // With fewer connectors than before the old wires may name ones that are gone.
    if (numCons >= consBefore) cut.Remake();
}
