// modelwindow/CTypeDialog.cpp
#include "modelwindow/CTypeDialog.h"

#include <algorithm>
#include <cstring>

#include "framework/app/CApplication.h"
#include "framework/controls/CControl.h"
#include "framework/dialogs/CDialogText.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CPane.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "modelwindow/CTypePop.h"
#include "toolbox/memory/Memory.h"

// Runs the block type dialog from building to disposal in one call and writes the result back to
// its host. ITypeDialog splits the stored string into a type text and the state of the check box,
// runs the modal loop, then joins the two again if OK ended it with a change. The popup writes its
// choice into the text field through ChangeText, so that field alone is read at the end. The
// dialog has disposed of itself when ITypeDialog returns.
DEFINE_CLASS_INFO(CTypeDialog, CDLOGDirector)

namespace {

constexpr int32_t kTypeDialogOK = 100;
constexpr unsigned char kUngroupedMark = '*';
constexpr int kComparedLength = 31;   // what a stored type string can hold

// Equal as stored types: lengths and characters, each taken to 31 characters.
bool SameStoredType(ConstStr255Param a, ConstStr255Param b) {
    const int la = std::min<int>(a[0], kComparedLength);
    const int lb = std::min<int>(b[0], kComparedLength);
    return la == lb && std::memcmp(a + 1, b + 1, static_cast<size_t>(la)) == 0;
}

// Gives null for a missing window, a missing item or an item of another class, so callers have to
// test the result.
CControl* CheckBox(CWindow* window, int16_t item) {
    CView* view = window != nullptr ? window->FindViewByID(item) : nullptr;
    return view != nullptr && member(view, CControl) ? static_cast<CControl*>(view) : nullptr;
}

}  // namespace

void CTypeDialog::ITypeDialog(BlockTypeHost* doc, unsigned char hierarchical) {
    itsDoc = doc;
    IDLOGDirector(kTypeDialogDLOG, gApplication);

    CView* text = window->FindViewByID(kTypeTextItem);
    itsText = text != nullptr && member(text, CDialogText) ? static_cast<CDialogText*>(text) : nullptr;
    CView* placeView = window->FindViewByID(kTypePopPlaceItem);
    if (placeView != nullptr && member(placeView, CPane)) {
        auto* place = static_cast<CPane*>(placeView);
        place->Hide();
        itsPopup = new CTypePop;
        itsPopup->ITypePop(kTypePopMenu, place->enclosure, this, place->width, place->height,
                           static_cast<int16_t>(place->horizEncl), static_cast<int16_t>(place->vertEncl));
    }

    // The present type: a library block's lives in its dialog's tab strip.
    Str255 oldType;
    if (hierarchical) doc->GetTypeString(oldType);
    else doc->GetTabTypeString(oldType);
    CControl* grouped = CheckBox(window, kTypeGroupedItem);
    // The mark is cut off by moving the text down one byte: "*Pump" with length 5 becomes "Pump"
    // with length 4. The ranges overlap, hence memmove.
    if (oldType[0] > 0 && oldType[1] == kUngroupedMark) {
        std::memmove(oldType + 1, oldType + 2, static_cast<size_t>(oldType[0] - 1));
        --oldType[0];
    } else if (grouped != nullptr) {
        // The box is flipped, not set, so it ends up on only if the dialog starts with it off. An
        // empty type takes this branch too.
        grouped->SetValue(grouped->GetValue() != 0 ? 0 : 1);
    }
    // Taken after the box is set up, so that only a change by the user counts below.
    const Boolean wasGrouped = Grouped();

    ChangeText(oldType);
    if (itsPopup != nullptr) {
        if (oldType[0] != 0) itsPopup->popupMenu->SelectItemName(oldType, kPMSelect);
        else itsPopup->SetValue(0);
    }

    BeginDialog();
    const int32_t ended = DoModalDialog(kTypeDialogOK);

    Str255 newType;
    GetTypeText(newType);
    if (ended == kTypeDialogOK && (!SameStoredType(newType, oldType) || Grouped() != wasGrouped)) {
        Str255 stored;
        // The cut leaves room for the mark within 31 characters. An ungrouped "Pump" gives at = 1
        // and length 4, so stored[0] is 5; grouped, at stays 0 and stored[0] is 4.
        const int length = std::min<int>(newType[0], kStoredTypeLength);
        int at = 0;
        if (!Grouped()) stored[++at] = kUngroupedMark;
        std::memcpy(stored + at + 1, newType + 1, static_cast<size_t>(length));
        stored[0] = static_cast<unsigned char>(at + length);

        doc->SetTypeString(stored);
        // A block that is not hierarchical has its type read from the tab string when the dialog
        // opens, so that string must follow.
        if (!hierarchical) doc->SetTabTypeString(stored);
        doc->MarkSourceChanged();
        if (hierarchical) doc->MarkHierarchicalChanged();
        doc->MarkTypeChanged();
        doc->SetDirty();
    }
    Dispose();
}

void CTypeDialog::ChangeText(ConstStr255Param text) {
    if (itsText == nullptr) return;
    itsText->SetTextString(text);
    itsText->Refresh();
}

void CTypeDialog::GetTypeText(Str255 text) {
    // Starts empty, so a missing field or handle gives an empty type. Longer text is cut at 255,
    // the most a length byte can count.
    text[0] = 0;
    Handle h = itsText != nullptr ? itsText->GetTextHandle() : nullptr;
    if (h == nullptr) return;
    const Size n = std::min<Size>(GetHandleSize(h), 255);
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, *h, static_cast<size_t>(n));
}

Boolean CTypeDialog::Grouped() {
    CControl* box = CheckBox(window, kTypeGroupedItem);
    return box != nullptr && box->GetValue() != 0;
}

void CTypeDialog::UpdateMenus() {
    CDLOGDirector::UpdateMenus();
    // Comes after the inherited update, which could otherwise enable the command again.
    if (gBartender != nullptr) gBartender->DisableCmd(cmdClose);
}

void CTypeDialog::Dispose() {
    messageCount = 0;
    CDLOGDirector::Dispose();
}

void OpenTypeDialog(BlockTypeHost* doc) {
    auto* dialog = new CTypeDialog;
    // The pointer is dead after this call, so nothing is deleted here.
    dialog->ITypeDialog(doc, doc->IsHierarchical() ? 1 : 0);
}
