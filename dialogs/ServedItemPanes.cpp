// dialogs/ServedItemPanes.cpp
#include "dialogs/ServedItemPanes.h"

#include "dialogs/CBlockDialog.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/datatables/CKorvanDataTable.h"
#include "dialogs/datatables/DynamicDataTables.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CObject.h"
#include "model/blocks/CBlock.h"

namespace {

constexpr uint8_t kServed = 1;
constexpr uint8_t kFed = 2;

// A pane that another program feeds keeps that mark: it shows the link it receives.
void SetState(CView* view, uint8_t state) {
    if (view == nullptr || !member(view, CPane)) return;
    auto* pane = static_cast<CPane*>(view);
    if (pane->linkState != kFed) pane->linkState = state;
}

// The open dialog's pane of the item, and the field a scroll pane wraps.
void MarkDialogPane(CBlock* block, int16_t item) {
    if (block == nullptr || item <= 0 || !member(block->openDoc, CKorvanDlgDoc)) return;
    auto* doc = static_cast<CKorvanDlgDoc*>(block->openDoc);
    if (doc->itsDialog == nullptr) return;
    CView* pane = doc->itsDialog->FindViewByID(item);
    CView* inner = pane != nullptr && member(pane, CScrollPane) ? static_cast<CScrollPane*>(pane)->panorama : nullptr;
    if (inner != nullptr && member(inner, CKorvanDataTable)) return;   // marked with the item's tables
    SetState(pane, kServed);
    SetState(inner, kServed);
}

// The table and the scroll pane that wraps it, in the dialog or on a worksheet.
void MarkTable(CKorvanDataTable* table, const runtime::ServedRange& range) {
    if (table->linkKind == kFed) return;
    SetState(table, kServed);
    if (table->enclosure != nullptr && member(table->enclosure, CScrollPane) &&
        static_cast<CScrollPane*>(table->enclosure)->panorama == table)
        SetState(table->enclosure, kServed);
    table->linkKind = kServed;
    table->linkBorderKind = kServed;
    table->linkRange[0] = range.firstRow;
    table->linkRange[1] = range.lastRow;
    table->linkRange[2] = range.firstColumn;
    table->linkRange[3] = range.lastColumn;
    table->linkGlobal = table->globalArray;
}

ServedItemPanes sPanes;

}  // namespace

void ServedItemPanes::MarkServed(CBlock* block, int16_t item, ConstStr255Param name,
                                 const runtime::ServedRange& range) {
    MarkDialogPane(block, item);
    ForEachTableOfItem(block, name, [&range](CKorvanDataTable* t) { MarkTable(t, range); });
}

void InstallServedItemPanes() { runtime::SetServedPanes(sPanes); }
void RemoveServedItemPanes() { runtime::ResetServedPanes(); }
