// modelwindow/ModelLinks.cpp
#include "modelwindow/ModelLinks.h"

#include <cstring>

#include "framework/core/CKorvanArray.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/SenseStuff.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/RecordFile.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Calls `visit` with each library block of the model in global order; a visit that
// answers false ends the walk.
template <typename Visit>
void ForEachLibraryBlock(CWorkSht* worksheet, Visit visit) {
    if (worksheet == nullptr || worksheet->globalBlocks == nullptr) return;
    CKorvanArray* blocks = worksheet->globalBlocks;
    for (int32_t i = 1; i <= blocks->GetNumItems(); ++i) {
        auto* obj = static_cast<CWorkShtObj*>(blocks->NthItem(i));
        if (obj == nullptr || obj->objKind != kObjLibraryBlock) continue;
        if (!visit(static_cast<CBlock*>(obj))) return;
    }
}

// A block's link list is the '*ADL' chunk kept from the model file followed by its
// '*ADI' chunks of one slot each: a tag, a 32-bit length and the bytes.
const uint8_t* LinkSlot(CBlock* block, int32_t index) {
    if (block->keptRecords == nullptr) return nullptr;
    Handle list = static_cast<CKeptRecords*>(block->keptRecords)->parts[kKeptAdvise];
    if (list == nullptr) return nullptr;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*list);
    const int32_t size = GetHandleSize(list);
    int32_t at = 0;
    for (int32_t chunk = -1; at + 8 <= size; ++chunk) {
        const int32_t length = stored::Get32(bytes, at + 4);
        if (length < 0 || at + 8 + length > size) return nullptr;
        if (chunk == index) return length >= kLinkSlotSize ? bytes + at + 8 : nullptr;
        at += 8 + length;
    }
    return nullptr;
}

Boolean AnySlotInUse(CBlock* block) {
    for (int32_t i = 0, n = LinkSlotCount(block); i < n; ++i)
        if (LinkSlotInUse(block, i)) return true;
    return false;
}

void DropLinks(CBlock* block) {
    if (block->keptRecords != nullptr) static_cast<CKeptRecords*>(block->keptRecords)->Drop(kKeptAdvise);
}

// Opening a block's dialog is its double click at the origin, forced for a hidden block.
void OpenDialogOf(CBlock* block) { block->DoubleClick(Point{0, 0}, 0, 0, true); }

void NoBlockQualifies(int16_t alert) {
    InitCursor();
    NoteAlert(alert, nullptr);
}

}  // namespace

int32_t LinkSlotCount(CBlock* block) {
    int32_t count = 0;
    while (LinkSlot(block, count) != nullptr) ++count;
    return count;
}

Boolean LinkSlotInUse(CBlock* block, int32_t index) {
    const uint8_t* slot = LinkSlot(block, index);
    return slot != nullptr && slot[kLinkInUseAt] != 0;
}

int32_t LinkSlotKind(CBlock* block, int32_t index) {
    const uint8_t* slot = LinkSlot(block, index);
    return slot != nullptr ? stored::Get32(slot, kLinkKindAt) : 0;
}

Boolean adviseEnabled(CWorkSht* worksheet) {
    Boolean enabled = false;
    ForEachLibraryBlock(worksheet, [&](CBlock* block) {
        if (AnySlotInUse(block)) {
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
        for (int32_t i = 0, n = LinkSlotCount(block); i < n; ++i) {
            if (LinkSlotInUse(block, i) && LinkSlotKind(block, i) == kHotLink) {
                any = true;
                OpenDialogOf(block);
                break;   // once per block, however many slots qualify
            }
        }
        return true;
    });
    if (!any) NoBlockQualifies(kNoHotLinksAlert);
}

void OpenPubs(CWorkSht* worksheet) {
    // Publish-and-subscribe sections are read past in model files: no block publishes.
    (void)worksheet;
    NoBlockQualifies(kNoPublishersAlert);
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
        uses = list != nullptr && list->GetNumItems() > 0;
        return !uses;
    });
    return uses;
}
