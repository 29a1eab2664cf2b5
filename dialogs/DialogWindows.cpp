// dialogs/DialogWindows.cpp
#include "dialogs/DialogWindows.h"
#include "dialogs/ItemBuilders.h"

#include <cstring>

#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CDlgDlgPane.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/DialogItems.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/PStrings.h"
#include "model/blocks/CBlock.h"
#include "toolbox/textedit/TextEdit.h"

namespace {

CKorvanDlgDoc* DocOf(CBlock* block) {
    return block != nullptr && member(block->openDoc, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(block->openDoc)
                                                                       : nullptr;
}

}  // namespace

Boolean DialogWindows::DialogOpen(CBlock* block) { return DocOf(block) != nullptr; }

void* DialogWindows::FindItemPane(CBlock* block, int16_t item) {
    CKorvanDlgDoc* doc = DocOf(block);
    if (doc == nullptr || doc->itsDialog == nullptr) return nullptr;
    CView* pane = doc->itsDialog->FindViewByID(item);
    if (member(pane, CScrollPane) && static_cast<CScrollPane*>(pane)->panorama != nullptr)
        pane = static_cast<CScrollPane*>(pane)->panorama;
    return pane;
}

void DialogWindows::RefreshPane(void* p, void* value) {
    auto* pane = static_cast<CView*>(p);
    if (pane == nullptr || value == nullptr) return;
    if (member(pane, CDialogTextKorvan)) {
        static_cast<CDialogTextKorvan*>(pane)->SetPValue(value);
    } else if (member(pane, CRadioButtonKorvan)) {
        int16_t v;
        std::memcpy(&v, value, 2);
        static_cast<CRadioButtonKorvan*>(pane)->SetPValue(v);
    } else if (member(pane, CCheckBoxKorvan)) {
        int16_t v;
        std::memcpy(&v, value, 2);
        static_cast<CCheckBoxKorvan*>(pane)->SetValue(v != 0 ? 1 : 0);
    } else if (member(pane, CEnterButtonKorvan)) {
        static_cast<CEnterButtonKorvan*>(pane)->SetPValue(static_cast<const unsigned char*>(value));
    } else if (member(pane, CStaticTextKorvan)) {
        static_cast<CStaticTextKorvan*>(pane)->SetPValue(static_cast<const unsigned char*>(value));
    } else {
        TableDialogView::RefreshPane(p, value);
    }
}

void DialogWindows::BringDialogToFront(CBlock* block) {
    if (CKorvanDlgDoc* doc = DocOf(block); doc != nullptr && doc->window != nullptr) doc->window->Select();
}

void DialogWindows::CreateDialog(CBlock* block) {
    auto* doc = new CKorvanDlgDoc;
    block->openDoc = doc;
    doc->IKorvanDlgDoc(block);
}

void DialogWindows::ShowDialog(CBlock* block, Boolean) {
    if (CKorvanDlgDoc* doc = DocOf(block)) doc->BeginKorvanDialog();
}

void DialogWindows::CloseDialog(CBlock* block) {
    if (CKorvanDlgDoc* doc = DocOf(block)) {
        doc->Close(true);
    } else if (block != nullptr && member(block->openDoc, CDocument)) {
        // A dialog whose building failed: its document goes without a message.
        CObject* half = block->openDoc;
        block->openDoc = nullptr;
        half->Dispose();
    }
}

void DialogWindows::RefreshDialog(CBlock* block) {
    if (CKorvanDlgDoc* doc = DocOf(block); doc != nullptr && doc->itsDlgPane != nullptr)
        static_cast<CPane*>(doc->itsDlgPane)->Refresh();
}

void DialogWindows::PaneItem(void* p, int32_t* id, int16_t* item, int16_t* kind) {
    auto* pane = static_cast<CView*>(p);
    *id = pane != nullptr ? pane->viewID : 0;
    *item = pane != nullptr ? pane->dmItem1 : 0;
    *kind = pane != nullptr ? pane->itemType : 0;
}

void DialogEquations::ShowEquationError(CBlock* block, int16_t item, int32_t caret) {
    CKorvanDlgDoc* doc = DocOf(block);
    if (doc == nullptr || doc->itsDialog == nullptr) return;
    CView* pane = doc->itsDialog->FindViewByID(item);
    if (member(pane, CScrollPane)) pane = static_cast<CScrollPane*>(pane)->panorama;
    if (!member(pane, CDialogTextKorvan)) return;
    auto* field = static_cast<CDialogTextKorvan*>(pane);
    field->BecomeGopher(true);
    field->SetSelect(caret, caret);
}

void InstallDialogWindows() {
    InstallItemBuilders();
    static DialogWindows windows;
    static DialogEquations equations;
    SetBlockDialogView(windows);
    SetEquationDialog(&equations);
}
