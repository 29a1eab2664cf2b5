// modelwindow/ModelLinks.cpp
#include "modelwindow/ModelLinks.h"

#include <algorithm>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/SenseStuff.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/RecordFile.h"
#include "runtime/dialogs/LinkSlots.h"
#include "runtime/links/AdviseSlots.h"
#include "runtime/links/DDELinks.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Calls `visit` with each library block of the model in global order; a visit that
// answers false ends the walk.
template <typename Visit>
void ForEachLibraryBlock(CWorkSht* worksheet, Visit visit) {
    // A missing worksheet or list counts as a model without blocks, so the commands that report
    // "none" still show their alert.
    if (worksheet == nullptr || worksheet->globalBlocks == nullptr) return;
    CKorvanArray* blocks = worksheet->globalBlocks;
    // Items count from 1. The count is asked for again on each pass, so a list that shrinks during
    // a visit is not read past its end.
    for (int32_t i = 1; i <= blocks->GetNumItems(); ++i) {
        auto* obj = static_cast<CWorkShtObj*>(blocks->NthItem(i));
        // The kind test must come before the cast below: the global list holds other kinds of
        // object too, and empty entries are passed over.
        if (obj == nullptr || obj->objKind != kObjLibraryBlock) continue;
        if (!visit(static_cast<CBlock*>(obj))) return;
    }
}

void DropLinks(CBlock* block) {
    // Names only the advise records; the sections that OpenPubs reads are kept under a key of
    // their own.
    if (block->keptRecords != nullptr) static_cast<CKeptRecords*>(block->keptRecords)->Drop(kKeptAdvise);
}

// Opening a block's dialog is its double click at the origin, forced for a hidden block.
void OpenDialogOf(CBlock* block) { block->DoubleClick(Point{0, 0}, 0, 0, true); }

void NoBlockQualifies(int16_t alert) {
    // Brings back the arrow cursor before the alert waits for the user.
    InitCursor();
    NoteAlert(alert, nullptr);
}

}  // namespace

// More than a question, since it changes blocks on its way. If only the second of three blocks has
// an active slot, the first loses its list, the second ends the walk with true, and the third is
// left as it was.
Boolean adviseEnabled(CWorkSht* worksheet) {
    Boolean enabled = false;
    ForEachLibraryBlock(worksheet, [&](CBlock* block) {
        const std::vector<runtime::LinkSlot> slots = runtime::ReadLinkSlots(block);
        // An empty slot list also answers false here, so such a block goes on to DropLinks.
        if (std::any_of(slots.begin(), slots.end(), [](const runtime::LinkSlot& s) { return s.active != 0; })) {
            enabled = true;
            return false;
        }
        DropLinks(block);
        return true;
    });
    return enabled;
}

void adviseClear(CWorkSht* worksheet) {
    ForEachLibraryBlock(worksheet, [](CBlock* block) {
        DropLinks(block);
        return true;
    });
}

void OpenLinked(CWorkSht* worksheet) {
    Boolean any = false;
    ForEachLibraryBlock(worksheet, [&](CBlock* block) {
        const std::vector<runtime::LinkSlot> slots = runtime::ReadLinkSlots(block);
        // Both conditions must hold for the same slot; an active slot of another kind beside an
        // inactive hot link does not qualify.
        if (std::any_of(slots.begin(), slots.end(),
                        [](const runtime::LinkSlot& s) { return s.active != 0 && s.kind == kHotLink; })) {
            any = true;
            OpenDialogOf(block);   // once per block, however many slots qualify
        }
        return true;
    });
    if (!any) NoBlockQualifies(kNoHotLinksAlert);
}

void RefreshLinks(CWorkSht* worksheet) {
    ForEachLibraryBlock(worksheet, [](CBlock* block) {
        // A false answer skips this block's slots, but the walk goes on, because the visitor
        // returns true either way.
        if (!runtime::tryDeletingAdviseData(block)) return true;
        runtime::AdviseSlot slot;
        // Slot indexes start at 0, and the first index without a slot ends the loop. The index is
        // queued with the block, so the chore can find its slot later.
        for (int32_t i = 0; runtime::GetAdviseSlot(block, i, &slot); ++i)
            if (slot.kind == runtime::kLinkClient) runtime::TheLinkChores().QueueReadvise(i, block);
        return true;
    });
}

void OpenPubs(CWorkSht* worksheet) {
    // The sections a model brought along are kept as their records; a publisher's record
    // has kind 0 in its bytes 6 and 7.
    constexpr size_t kSectionKindAt = 6;
    constexpr int16_t kPublisher = 0;
    Boolean any = false;
    ForEachLibraryBlock(worksheet, [&](CBlock* block) {
        const auto* kept = static_cast<const CKeptRecords*>(block->keptRecords);
        if (kept == nullptr) return true;
        for (const std::vector<uint8_t>& record : kept->Chunks(kKeptSections)) {
            // The length test must come first: the kind occupies bytes 6 and 7, so a record of 7
            // bytes or fewer is skipped before Get16 could read past its end.
            if (record.size() < kSectionKindAt + 2 || stored::Get16(record.data(), kSectionKindAt) != kPublisher)
                continue;
            any = true;
            OpenDialogOf(block);
            // Leaves only this block's records, so a second publisher does not open the dialog
            // again; the walk continues with the next block.
            break;
        }
        return true;
    });
    if (!any) NoBlockQualifies(kNoPublishersAlert);
}

void insensitive(CWorkSht* worksheet) {
    Boolean any = false;
    ForEachLibraryBlock(worksheet, [&](CBlock* block) {
        CArray* list = SensitivityList(block);
        if (list != nullptr && list->GetNumItems() > 0) {
            any = true;
            OpenDialogOf(block);
        }
        return true;
    });
    if (!any) NoBlockQualifies(kNoSensitivityAlert);
}

Boolean usesSensitivity(CWorkSht* worksheet) {
    Boolean uses = false;
    ForEachLibraryBlock(worksheet, [&](CBlock* block) {
        CArray* list = SensitivityList(block);
        // Overwritten for each block, which works because the walk stops at the first true: false,
        // false, true ends with true.
        uses = list != nullptr && list->GetNumItems() > 0;
        return !uses;
    });
    return uses;
}
