// dialogs/DialogWindows.cpp
#include "dialogs/DialogWindows.h"

#include "dialogs/CDlgEditorDoc.h"
#include "dialogs/ItemBuilders.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "devtools/structure/CStructureDoc.h"
#include "model/blocktypes/CVocab.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CNotebookDoc.h"
#include "dialogs/CNotebookPane.h"
#include "modelwindow/CWorkShtPane.h"
#include "dialogs/ClonePanes.h"
#include "dialogs/items/CGaugeKorvan.h"
#include "dialogs/items/CKorvanPopupPane.h"
#include "dialogs/items/CSliderKorvan.h"
#include "dialogs/items/CSwitchKorvan.h"
#include "dialogs/tabs/CTabGrid.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneClientList.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CDlgDlgPane.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/DialogItems.h"
#include "dialogs/SharedPictures.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CBureaucrat.h"
#include "framework/core/CList.h"
#include "framework/core/PStrings.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ServerPanes.h"
#include "toolbox/textedit/TextEdit.h"

namespace {

// Carries out what a block asks of its dialog: opening and closing it, finding an item's pane,
// pushing values into it, hiding or dimming it. Requests that need an open dialog go through
// DocOf, which gives openDoc only if it is a CKorvanDlgDoc, so they do nothing when the dialog is
// closed. CreateDialog sets openDoc and has to come before ShowDialog. A scrolling item is found
// as its CScrollPane, with the real field in panorama. Clones outside the dialog are reached
// through the block's server panes or the clone list of the worksheet or notebook.
CKorvanDlgDoc* DocOf(CBlock* block) {
    return block != nullptr && member(block->openDoc, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(block->openDoc)
                                                                       : nullptr;
}

}  // namespace

Boolean DialogWindows::DialogOpen(CBlock* block) { return DocOf(block) != nullptr; }

// Answers the inner field of a scrolling item, the pane that holds the value. AffectItemPane and
// ItemPaneVisible need the outer pane and call FindViewByID themselves.
void* DialogWindows::FindItemPane(CBlock* block, int16_t item) {
    CKorvanDlgDoc* doc = DocOf(block);
    if (doc == nullptr || doc->itsDialog == nullptr) return nullptr;
    CView* pane = doc->itsDialog->FindViewByID(item);
    if (member(pane, CScrollPane) && static_cast<CScrollPane*>(pane)->panorama != nullptr)
        pane = static_cast<CScrollPane*>(pane)->panorama;
    return pane;
}

// The bytes behind value are read according to the pane's class: a 16-bit number, three doubles or
// a length-prefixed string. Nothing here can check them, so the caller must pass what the item's
// kind stores.
void DialogWindows::RefreshPane(void* p, void* value) {
    auto* pane = static_cast<CView*>(p);
    if (pane == nullptr || value == nullptr) return;
    // A scrolling text field (a clone's) shows through its inner field.
    if (member(pane, CScrollPane) && member(static_cast<CScrollPane*>(pane)->panorama, CDialogTextKorvan))
        pane = static_cast<CScrollPane*>(pane)->panorama;
    if (member(pane, CKorvanPopupPane) || member(pane, CSwitchKorvan)) {
        int16_t v;
        std::memcpy(&v, value, 2);
        if (member(pane, CKorvanPopupPane)) static_cast<CKorvanPopupPane*>(pane)->SetValue(v);
        else static_cast<CSwitchKorvan*>(pane)->SetValue(v != 0 ? 1 : 0);
    } else if (member(pane, CSliderKorvan) || member(pane, CGaugeKorvan)) {
        double three[3];
        // Copies all 24 bytes, so value must point at three doubles even when only one of them has
        // changed.
        std::memcpy(three, value, sizeof three);
        if (member(pane, CSliderKorvan)) static_cast<CSliderKorvan*>(pane)->SetPValue(three, true);
        else static_cast<CGaugeKorvan*>(pane)->SetPValue(three, true);
    } else if (member(pane, CDialogTextKorvan)) {
        static_cast<CDialogTextKorvan*>(pane)->SetPValue(value);
    } else if (member(pane, CRadioButtonKorvan)) {
        int16_t v;
        std::memcpy(&v, value, 2);
        // SetPValue and not SetValue, so that the rest of the group goes off and the block's data
        // follow.
        static_cast<CRadioButtonKorvan*>(pane)->SetPValue(v);
    } else if (member(pane, CCheckBoxKorvan)) {
        int16_t v;
        std::memcpy(&v, value, 2);
        // Only shows the value; the block's data are not written. Nonzero becomes 1 because a
        // later click computes 1 - value.
        static_cast<CCheckBoxKorvan*>(pane)->SetValue(v != 0 ? 1 : 0);
    } else if (member(pane, CEnterButtonKorvan)) {
        static_cast<CEnterButtonKorvan*>(pane)->SetPValue(static_cast<const unsigned char*>(value));
    } else if (member(pane, CStaticTextKorvan)) {
        static_cast<CStaticTextKorvan*>(pane)->SetPValue(static_cast<const unsigned char*>(value));
    } else {
        TableDialogView::RefreshPane(p, value);
    }
}

void DialogWindows::UpdatePaneList(CBlock* block, int16_t item, void* value) {
    if (block != nullptr) block->UpdatePaneList(item, value);
}

void DialogWindows::HidePane(void* pane) {
    if (auto* v = static_cast<CView*>(pane); v != nullptr) v->Hide();
}

void DialogWindows::ShowPane(void* pane) {
    if (auto* v = static_cast<CView*>(pane); v != nullptr) v->Show();
}

void DialogWindows::DisposePane(void* pane, void*) {
    if (auto* v = static_cast<CView*>(pane); v != nullptr) v->Dispose();
}

// Both kinds of owner keep a cloneList, but in unrelated classes, so the owner's class is tested
// first. An owner of any other class is ignored.
void DialogWindows::ForgetClone(void* owner, void* pane) {
    if (member(static_cast<CObject*>(owner), CWorkSht))
        ForgetClientPane(static_cast<CWorkSht*>(owner)->cloneList, static_cast<CObject*>(pane));
    else if (member(static_cast<CObject*>(owner), CNotebook))
        ForgetClientPane(static_cast<CNotebook*>(owner)->cloneList, static_cast<CObject*>(pane));
}

// Climbs from the pane to the nearest worksheet or notebook pane and answers its model, provided
// the pane is listed among the clients there. Otherwise the owner passed in as given comes back.
void* DialogWindows::CloneOwner(void* p, void* given) {
    auto* pane = static_cast<CView*>(p);
    for (CView* v = pane != nullptr ? pane->enclosure : nullptr; v != nullptr; v = v->enclosure) {
        if (member(v, CWorkShtPane)) {
            CWorkSht* worksheet = static_cast<CWorkShtPane*>(v)->worksheet;
            if (worksheet != nullptr && GetClientIndex(worksheet->cloneList, pane) >= 0) return worksheet;
            // The nearest worksheet pane decides; views further out are not tried.
            break;
        }
        if (member(v, CNotebookPane)) {
            CNotebook* notebook = static_cast<CNotebookPane*>(v)->itsNotebook;
            if (notebook != nullptr && GetClientIndex(notebook->cloneList, pane) >= 0) return notebook;
            break;
        }
    }
    return given;
}

void DialogWindows::RefreshPaneValue(CBlock* block, void* pane) { RefreshClonePane(block, static_cast<CView*>(pane)); }

// The block type's structure window, when one is open, comes forward in place of the dialog.
Boolean DialogWindows::BringStructureToFront(CBlock* block) {
    CVocab* vocab = block->itsVocab;
    if (vocab == nullptr || vocab->itsStructureDoc == nullptr || !member(vocab->itsStructureDoc, CStructureDoc))
        return false;
    if (CWindow* w = static_cast<CStructureDoc*>(vocab->itsStructureDoc)->window) w->Select();
    return true;
}

void DialogWindows::OpenStructure(CBlock* block) {
    if (block->itsVocab != nullptr) OpenStructureWindow(block->itsVocab, false);
}

void DialogWindows::BringDialogToFront(CBlock* block) {
    if (CKorvanDlgDoc* doc = DocOf(block); doc != nullptr && doc->window != nullptr) doc->window->Select();
}

void DialogWindows::CreateDialog(CBlock* block) {
    auto* doc = new CKorvanDlgDoc;
    // Set before the dialog is built, so that code running during IKorvanDlgDoc can already reach
    // the document through the block.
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
        // Cleared before Dispose, so that nothing running during the disposal finds the half-built
        // document through the block.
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

void DialogWindows::SetDialogModal(CBlock* block, Boolean modal) {
    if (CKorvanDlgDoc* doc = DocOf(block); doc != nullptr && doc->itsDialog != nullptr) doc->itsDialog->SetModal(modal);
}

namespace {

// A hidden item is moved this far to the right, out of the window; an item already that
// far out is not moved again.
constexpr int32_t kHiddenShift = 5000;
// Positions between these two are taken as moved out. An item at 100 is hidden at 5100, above
// 4096, and comes back to 100; one beyond 8191 is not taken for a shifted item and stays put.
constexpr int32_t kMovedOut = 4096, kMovedBackLimit = 8191;
// A hidden item's tab number is lowered by this much, so that choosing its tab does not
// show it.
constexpr int16_t kHiddenTabShift = 32;

// A scroll pane and the field inside it are separate views with their own visible and active
// flags, so a change has to reach both.
void ForPaneAndInner(CView* pane, void (*act)(CView*)) {
    act(pane);
    if (member(pane, CScrollPane) && static_cast<CScrollPane*>(pane)->panorama != nullptr)
        act(static_cast<CScrollPane*>(pane)->panorama);
}

// Takes the keyboard from an item about to be hidden or made inactive, since typing would
// otherwise still reach it. For a scrolling item the focus usually lies with the inner field, so
// that is tested too.
void Resign(CView* pane) {
    CView* inner = member(pane, CScrollPane) ? static_cast<CScrollPane*>(pane)->panorama : nullptr;
    if (gGopher == pane || (inner != nullptr && gGopher == inner)) static_cast<CBureaucrat*>(gGopher)->BecomeGopher(false);
}

void Redraw(CView* v) {
    if (member(v, CPane)) static_cast<CPane*>(v)->Refresh();
}

}  // namespace

// With what 0, on hides the item and off shows it; with what 1, on makes it inactive and off
// active again. Other values of what change nothing.
void DialogWindows::AffectItemPane(CBlock* block, int16_t item, int16_t what, Boolean on) {
    CKorvanDlgDoc* doc = DocOf(block);
    if (doc == nullptr || doc->itsDialog == nullptr) return;
    CView* pane = doc->itsDialog->FindViewByID(item);
    if (pane == nullptr) return;
    auto* p = member(pane, CPane) ? static_cast<CPane*>(pane) : nullptr;
    if (what == 0 && on) {
        // Tab 3 becomes -29 and tab 0 becomes -32, numbers that choosing a tab does not match. The
        // test for a number not yet negative keeps a second hide from lowering it again.
        if (pane->tabNumber >= 0) pane->tabNumber = static_cast<int16_t>(pane->tabNumber - kHiddenTabShift);
        Resign(pane);
        // Redrawn while still visible, so that its area is marked for repainting before it
        // disappears. Showing goes the other way round: Show first, then the redraw.
        ForPaneAndInner(pane, [](CView* v) { Redraw(v); v->Hide(); });
        // An item that is out already is left there, so hiding it twice still shifts it once and
        // one shift brings it back.
        if (p != nullptr && p->horizEncl < kMovedOut) p->Offset(kHiddenShift, 0, true);
    } else if (what == 0) {
        // Turns -29 back into 3. This has to come before the comparison with lastTab, which needs
        // the real tab number.
        if (pane->tabNumber < 0) pane->tabNumber = static_cast<int16_t>(pane->tabNumber + kHiddenTabShift);
        // An item of another tab than the one shown appears when its tab is chosen.
        if (pane->tabNumber != 0 && pane->tabNumber != block->lastTab) return;
        ForPaneAndInner(pane, [](CView* v) { v->Show(); Redraw(v); });
        // Undoes the shift only for a position that hiding could have produced, so showing an item
        // that was not hidden does not move it.
        if (p != nullptr && p->horizEncl > kMovedOut && p->horizEncl <= kMovedBackLimit)
            p->Offset(-kHiddenShift, 0, true);
    } else if (what == 1) {
        // Only going inactive gives up the focus; becoming active again does not take it back.
        if (on) Resign(pane);
        if (on)
            ForPaneAndInner(pane, [](CView* v) { v->active = false; Redraw(v); });
        else
            ForPaneAndInner(pane, [](CView* v) { v->active = true; Redraw(v); });
    }
}

void DialogWindows::EnableDialogTab(CBlock* block, int16_t tab, Boolean enable) {
    CKorvanDlgDoc* doc = DocOf(block);
    // A dialog without tabs has no strip, and the request is then dropped.
    CTabGrid* strip = doc != nullptr && doc->itsDialog != nullptr ? doc->itsDialog->itsTabGrid : nullptr;
    if (strip == nullptr) return;
    if (enable) strip->EnableTab(tab);
    else strip->DisableTab(tab);
}

void DialogWindows::ForEachDialogPane(CBlock* block, void (*visit)(void* pane, int16_t kind, void* context),
                                      void* context) {
    CKorvanDlgDoc* doc = DocOf(block);
    if (doc == nullptr || doc->itsDialog == nullptr || doc->itsDialog->itsContent == nullptr) return;
    CList* items = doc->itsDialog->itsContent->subviews;
    // The items in a list of their own: a visit may redraw, never add or remove a pane.
    std::vector<CView*> panes;
    for (int32_t i = 1; items != nullptr && i <= items->GetNumItems(); ++i)
        panes.push_back(static_cast<CView*>(items->NthItem(i)));
    // Visits the direct subviews of the content only, so a scrolling item arrives as its scroll
    // pane and not as the field inside.
    for (CView* pane : panes) visit(pane, pane->itemType, context);
}

Boolean DialogWindows::ItemPaneVisible(CBlock* block, int16_t item) {
    CKorvanDlgDoc* doc = DocOf(block);
    if (doc == nullptr || doc->itsDialog == nullptr) return false;
    CView* pane = doc->itsDialog->FindViewByID(item);
    // Asks the outer pane, so a scrolling item answers for its scroll pane. A missing item counts
    // as not visible.
    return pane != nullptr && pane->ReallyVisible();
}

int16_t DialogWindows::SetItemLabels(CBlock* block, int16_t item, ConstStr255Param labels, Boolean append) {
    // The open dialog's pane first, then the clones among the block's client panes.
    std::vector<CKorvanPopupPane*> panes;
    if (auto* v = static_cast<CView*>(FindItemPane(block, item)); v != nullptr && member(v, CKorvanPopupPane))
        panes.push_back(static_cast<CKorvanPopupPane*>(v));
    for (CObject* o : ServerPanes(block)) {
        if (o == nullptr || !member(o, CKorvanPopupPane)) continue;
        int32_t id = 0;
        int16_t number = 0, kind = 0;
        PaneItem(o, &id, &number, &kind);
        auto* p = static_cast<CKorvanPopupPane*>(o);
        // The dialog's own pane may be among the server panes as well. Without the search it would
        // be listed twice, and an append would add the labels to it twice.
        if (number == item && std::find(panes.begin(), panes.end(), p) == panes.end()) panes.push_back(p);
    }
    // Stays 0 when labels are replaced or no popup is found. When appending to several panes, the
    // answer of the last one is returned.
    int16_t result = 0;
    for (CKorvanPopupPane* p : panes) {
        if (append)
            result = p->AppendLabels(labels) ? 1 : 0;
        else
            p->SetLabels(labels);
        p->Refresh();
    }
    return result;
}

void DialogWindows::SelectItemText(CBlock* block, int16_t item) {
    CKorvanDlgDoc* doc = DocOf(block);
    if (doc == nullptr || doc->itsDialog == nullptr) return;
    CView* pane = doc->itsDialog->FindViewByID(item);
    // The text lies in the inner field; the scroll pane around it can neither be typed in nor
    // selected.
    if (pane != nullptr && member(pane, CScrollPane)) pane = static_cast<CScrollPane*>(pane)->panorama;
    if (pane == nullptr || !member(pane, CDialogTextKorvan)) return;
    auto* field = static_cast<CDialogTextKorvan*>(pane);
    // Focus first, then the selection, so that the highlighted text is what the next keystroke
    // replaces.
    field->BecomeGopher(true);
    field->SelectAll(true);
}

void DialogWindows::SetItemPicture(CBlock* block, int16_t item, PicHandle picture, Boolean fit,
                                   Boolean isResource) {
    // This call holds the converted picture while the panes take it and then lets go: with
    // no pane to hold it, the picture is killed.
    CView* pane = static_cast<CView*>(FindItemPane(block, item));
    // A borrowed resource needs no hold, and neither does null, which takes the pane's picture
    // away.
    if (isResource || picture == nullptr) {
        if (pane != nullptr && member(pane, CStaticTextKorvan))
            static_cast<CStaticTextKorvan*>(pane)->SetPicture(picture, fit, isResource);
        return;
    }
    HoldSharedPicture(picture);
    if (pane != nullptr && member(pane, CStaticTextKorvan))
        static_cast<CStaticTextKorvan*>(pane)->SetPicture(picture, fit, isResource);
    // For a new picture with a pane to take it, the holds go 1, 2 and back to 1, and the pane
    // keeps it alive. Without such a pane they go from 1 to 0.
    ReleaseSharedPicture(picture);
}

void DialogEquations::ShowEquationError(CBlock* block, int16_t item, int32_t caret) {
    CKorvanDlgDoc* doc = DocOf(block);
    if (doc == nullptr || doc->itsDialog == nullptr) return;
    CView* pane = doc->itsDialog->FindViewByID(item);
    if (member(pane, CScrollPane)) pane = static_cast<CScrollPane*>(pane)->panorama;
    if (!member(pane, CDialogTextKorvan)) return;
    auto* field = static_cast<CDialogTextKorvan*>(pane);
    field->BecomeGopher(true);
    // A selection whose two ends are equal is an insertion point, so the cursor stands at the
    // given position in the equation with no text highlighted.
    field->SetSelect(caret, caret);
}

void InstallDialogWindows() {
    InstallItemBuilders();
    InstallDialogEditor();
    InstallDialogClones();
    InstallNotebookWindows();
    // Static, because the view setters are given a reference and a pointer to these objects, which
    // must outlive this call.
    static DialogWindows windows;
    static DialogEquations equations;
    SetBlockDialogView(windows);
    SetEquationDialog(&equations);
}
