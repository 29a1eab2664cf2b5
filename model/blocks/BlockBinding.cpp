// model/blocks/BlockBinding.cpp
// Binding a block to its block type by name, bringing it up to date when its block type
// changes, and marking block types and libraries used.
#include <cstring>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockBinding.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/BlockCallChanges.h"
#include "model/blocks/CSubBlockList.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/libraries/CLibrary.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryDialogs.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/ModelDocuments.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

// Ties a block to the block type its name stands for and reshapes the block's stored data when
// that type changes. FindModVocab searches from the recorded library to the user's choice and
// leaves the result in itsVocab, which FlagUsed and CheckChangedVocab then rely on.
// CheckChangedVocab brings size, variables, connectors and data handle 0 into line with the type,
// in that order. The resizing methods share one handle, dataHandles, which holds numVars variable
// entries of four bytes followed by numCons connector links, so a change in either count must keep
// that layout.
void CopyName(ConstStr255Param from, Str31 to) {
    uint8_t n = from[0] > 31 ? 31 : from[0];
    to[0] = n;
    std::memcpy(to + 1, from + 1, n);
}
}  // namespace

Boolean CBlock::LinkModVocab() { return FindModVocab(kCodeBlockKind); }

// Each step runs only if those before it found nothing, and `found` is set back to null after a
// failed lookup, as the next step tests it. Once stopLink is set the user is not asked again, and
// the block stays unbound if the first three steps fail.
Boolean CBlock::FindModVocab(int16_t kind) {
    Str31 name;
    CopyName(blockTypeName, name);
    CVocab* found = nullptr;

    // 1. The library the block was saved with.
    CLibrary* recorded = nullptr;
    // The saved index is checked against the table's range before use; one outside it just moves
    // the search on to the open libraries.
    if (gLibLink != nullptr && libIndex >= 0 && libIndex < kModelLibraries)
        recorded = gLibLink[libIndex];
    if (recorded == nullptr || !recorded->FindModName(name, &found, kind)) {
        found = nullptr;
        // 2. The open libraries, first to last.
        if (gLibs != nullptr)
            for (int32_t i = 1; i <= gLibs->GetNumItems() && found == nullptr; ++i)
                if (CLibrary* lib = static_cast<CLibrary*>(gLibs->NthItem(i)))
                    if (!lib->FindModName(name, &found, kind))
                        found = nullptr;
        // 3. A substitute the user chose earlier.
        if (found == nullptr) {
            if (gSubBlockList == nullptr) {
                gSubBlockList = new CSubBlockList;
                gSubBlockList->ISubBlockList();
            }
            // The answer comes back through `found`, which stays null when no substitute is known.
            gSubBlockList->FindSubstituteVocab(this, &found, kind);
        }
        // 4. The user.
        if (found == nullptr && !stopLink) {
            CLibrary* opened = TheLibraryDialogs().OpenLibraryForBlock(name);
            if (opened == nullptr) {
                stopLink = true;
                itsVocab = nullptr;
                return false;
            }
            if (!opened->FindModName(name, &found, kind)) {
                found = nullptr;
                Str255 chosen;
                std::memcpy(chosen, name, name[0] + 1u);
                CLibrary* library = opened;
                TheLibraryDialogs().ChooseBlock(&library, chosen);
                // Block type names are Str31, so a longer choice is cut to 31 characters before
                // the lookup and the copy below.
                if (chosen[0] > 31)
                    chosen[0] = 31;
                // stopLink is read again here, after the dialog has run, and the library may have
                // been replaced through the pointer.
                if (stopLink || library == nullptr || !library->FindModName(chosen, &found, kind)) {
                    stopLink = true;
                    itsVocab = nullptr;
                    return false;
                }
                // The substitute is recorded under the old name, so this has to come before
                // blockTypeName is overwritten.
                gSubBlockList->AddNewName(blockTypeName, chosen, found, kind);
                CopyName(chosen, blockTypeName);
                TheModelDocuments().SetActiveModelChanged(true);
            }
        }
    }
    itsVocab = found;
    BlockCallsChanged();
    return found != nullptr;
}

void CBlock::FlagUsed() {
    if (itsVocab == nullptr)
        return;
    // The library is marked along with the type; a type without a library leaves libIndex as it
    // was.
    itsVocab->usedFlag = 1;
    if (CLibrary* lib = itsVocab->itsLibrary) {
        lib->inUse = true;
        libIndex = LibraryPosition(lib);
    }
}

// Moves the connector links behind a new number of variable entries.
void CBlock::ResizeVariables(int16_t newCount) {
    const int32_t delta = newCount - numVars;
    const int32_t links = 4 * numCons;
    if (delta > 0) {
        // Growing goes in the order resize, move, clear. From 2 to 5 variables with 3 connectors,
        // the handle becomes 32 bytes, the 12 bytes of links move from offset 8 to 20, and bytes 8
        // to 19 are cleared as empty entries.
        SetHandleSize(dataHandles, 4 * (numVars + newCount - numVars + numCons));
        FailMemError();
        BlockMoveData(*dataHandles + 4 * numVars, *dataHandles + 4 * newCount, links);
        std::memset(*dataHandles + 4 * numVars, 0, 4 * delta);
    } else {
        for (int32_t i = newCount; i < numVars; ++i)
            if (Handle h = DataHandle(i))
                DisposeHandle(h);   // a dropped variable's array goes with it
        // Shrinking moves the links down before the cut, which would otherwise take them off the
        // end.
        BlockMoveData(*dataHandles + 4 * numVars, *dataHandles + 4 * newCount, links);
        int32_t size = 4 * (newCount + numCons);
        SetHandleSize(dataHandles, size > 4 ? size : 4);
    }
    numVars = newCount;
}

// More connectors keep the existing links and wires, as the new links are added at the end of the
// handle. Fewer connectors keep none.
void CBlock::ResizeConnectors(int16_t newCount) {
    const int32_t oldCount = numCons;
    if (newCount > oldCount) {
        SetHandleSize(dataHandles, 4 * (numVars + newCount));
        FailMemError();
        // The count goes up only once the memory is there, so a failed resize leaves it matching
        // the handle.
        numCons = static_cast<uint8_t>(newCount);
        for (int32_t c = oldCount; c < newCount; ++c)
            SetNode(static_cast<uint8_t>(c), itsWorkSht->GetNewStorageNode());
        return;
    }
    // Fewer connectors: every wire of the block goes, and every connector starts afresh.
    if (itsWorkSht != nullptr && itsWorkSht->nets != nullptr) {
        // The wires are gathered first and cut afterwards, so that the nets are not being walked
        // while CutWire works on them.
        std::vector<NetRec2> wires;
        for (int32_t n = 1; n <= itsWorkSht->nets->GetNumItems(); ++n) {
            CNetList* net = static_cast<CNetList*>(itsWorkSht->nets->NthItem(n));
            if (net == nullptr)
                continue;
            for (int32_t w = 1; w <= net->GetNumItems(); ++w) {
                NetRec2 wire;
                net->GetNet(w, &wire);
                if (wire.objA == this || wire.objB == this)
                    wires.push_back(wire);
            }
        }
        for (const NetRec2& wire : wires)
            itsWorkSht->CutWire(&wire);
    }
    // The nodes go while their links are still in the handle and numCons still counts them.
    DisposeNodes();
    int32_t size = 4 * (numVars + newCount);
    // At least four bytes are kept, even for a block with no variables and no connectors.
    SetHandleSize(dataHandles, size > 4 ? size : 4);
    numCons = static_cast<uint8_t>(newCount);
    for (int32_t c = 0; c < newCount; ++c)
        SetNode(static_cast<uint8_t>(c), itsWorkSht->GetNewStorageNode());
}

// Data handle 0 follows the block type's new header, dialog-value and static sizes;
// values stay at their byte positions.
void CBlock::UpdateData0(CVocab* vocab) {
    // The dialog-value resource must be in memory and locked while its contents are read below;
    // its earlier state is put back at the end.
    Handle msta = vocab->Res(kVocabMSTA);
    LoadResource(msta);
    if (*msta == nullptr)
        return;
    SignedByte mstaState = HGetState(msta);
    HLock(msta);
    Handle data0 = DataHandle(0);
    if (data0 == nullptr) {
        // A block that had no dialog values gets its data handle now.
        data0 = NewHandleClear(kData0Fixed);
        if (data0 == nullptr) {
            HSetState(msta, mstaState);
            Failure(memFullErr, 0);
        }
        parm::Put32(*dataHandles, 0, static_cast<int32_t>(arena::AddressOf(data0)));
        parm::Put32(*data0, 0, kData0Fixed);
        // Zero old sizes make the steps below treat both areas as wholly new.
        staticSize = dialogSize = 0;
    }
    // The handle may have to move in order to grow, so it must not be locked during the resizing.
    HUnlock(data0);
    int32_t h0 = parm::Get32(*data0, 0);
    const int32_t h1 = HeaderSize();
    int32_t s1, p1;
    AreaSizes(vocab, &s1, &p1);
    const int32_t s0 = staticSize, p0 = dialogSize;
    // A stored header size that does not fit the handle is taken as the new one.
    if (h0 < kData0Fixed || h0 + p0 + s0 > GetHandleSize(data0))
        h0 = h1;
    // The layout is header, dialog values, statics. Take header 100 to 108, dialog 20 to 30 and
    // statics 16 to 24: both areas (36 bytes) move from 100 to 108, the statics move from 128 to
    // 138, the handle ends at 162 bytes, and bytes 154 to 161 are cleared. In each step growth
    // resizes before moving and shrinkage moves before resizing, so no kept byte is lost.
    if (h1 != h0 || p1 != p0 || s1 != s0) {
        const int32_t areas = p0 + s0;
        if (h1 > h0) {
            SetHandleSize(data0, h1 + areas);
            FailMemError();
            BlockMoveData(*data0 + h0, *data0 + h1, areas);
        } else if (h1 < h0) {
            BlockMoveData(*data0 + h0, *data0 + h1, areas);
            SetHandleSize(data0, h1 + areas);
        }
        if (p1 > p0) {
            SetHandleSize(data0, h1 + p1 + s0);
            FailMemError();
            BlockMoveData(*data0 + h1 + p0, *data0 + h1 + p1, s0);
        } else if (p1 < p0) {
            BlockMoveData(*data0 + h1 + p0, *data0 + h1 + p1, s0);
            SetHandleSize(data0, h1 + p1 + s0);
        }
        SetHandleSize(data0, h1 + p1 + s1);
        FailMemError();
        HLock(data0);
        dialogSize = p1;
        // Passes the old dialog size, which marks where the values carried over end.
        CreateData0(msta, *data0 + h1, p0);
        if (s1 > s0)
            std::memset(*data0 + h1 + p1 + s0, 0, s1 - s0);
        HUnlock(data0);
        staticSize = s1;
    }
    // Written even when no size changed, because the code's address belongs to the type as it is
    // now.
    parm::Put32(*data0, 0, h1);
    parm::Put32(*data0, kData0CodeEntry, static_cast<int32_t>(arena::AddressOf(vocab->Res(kVocabMCOD))));
    parm::Put32(*data0, kData0Block, static_cast<int32_t>(arena::AddressOf(this)));
    HSetState(msta, mstaState);
}

// Does nothing unless `vocab` is the type this block is bound to. The result is false either way,
// so it does not tell whether the block was updated.
Boolean CBlock::CheckChangedVocab(CVocab* vocab) {
    if (vocab == nullptr || vocab != itsVocab)
        return false;
    libraryFlag = vocab->itsLibrary != nullptr ? 1 : 0;

    if (Handle pict = vocab->Res(kVocabPICT)) {
        // Drawn over once with the old bounds and again after the change, so that both the old and
        // the new area are refreshed.
        RefreshArea(5, true);
        LoadResource(pict);
        // A picture starts with a two-byte size and an eight-byte frame, so ten bytes are needed
        // to read it. The block keeps its top left corner: top 100 with a frame 40 high gives
        // bottom 140.
        if (*pict != nullptr && GetHandleSize(pict) >= 10) {
            Rect pf;
            std::memcpy(&pf, *pict + 2, sizeof pf);
            modWhere.bottom = static_cast<int16_t>(modWhere.top + (pf.bottom - pf.top));
            modWhere.right = static_cast<int16_t>(modWhere.left + (pf.right - pf.left));
        }
        RefreshArea(5, true);
    }

    conMsgBase = vocab->ConMsgBase();
    msgLimit = static_cast<uint8_t>(vocab->MessageBase());
    BlockCallsChanged();   // a run's resolved call to this block is worked out again

    if (dataHandles == nullptr) {
        dataHandles = NewHandleClear(4);
        if (dataHandles == nullptr)
            Failure(memFullErr, 0);
        numVars = 0;
        numCons = 0;
    }
    // A type without a header counts as having no variables, which drops those the block has.
    const int16_t v1 = vocab->blockHeader != nullptr ? static_cast<uint8_t>((*vocab->blockHeader)[parm::kNumDataHandles]) : 0;
    if (v1 != numVars)
        ResizeVariables(v1);
    const int16_t c1 = static_cast<uint8_t>(vocab->NumConnectors());
    if (c1 != numCons)
        ResizeConnectors(c1);

    for (int c = 0; c < numCons; ++c) {
        CNetList* net = GetNetList(static_cast<uint8_t>(c));
        if (net == nullptr)
            continue;
        char type = GetConType(static_cast<uint8_t>(c));
        // A universal connector takes on the type its net already has instead of imposing its own.
        if (type == kUniversalConType)
            type = net->GetNodeConType();
        net->SetNodeConType(type);
    }

    // Comes after the resizing, as data handle 0 is itself the first variable entry.
    if (vocab->Res(kVocabMSTA) != nullptr)
        UpdateData0(vocab);

    RefreshAllClients();
    BuildAnimationList();
    Move(0, 0, false);
    return false;
}
