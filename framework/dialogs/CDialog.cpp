// framework/dialogs/CDialog.cpp
#include "framework/dialogs/CDialog.h"

#include "framework/controls/CButton.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CList.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/dialogs/CDialogText.h"
#include "framework/text/CAbstractText.h"
#include "framework/views/CPaneBorder.h"
#include "framework/views/CPanorama.h"

// Gives a window its dialog behaviour around one canvas and a default button. Keys that reach
// DoKeyDown become button clicks or focus moves, and the rest go on to the inherited handling.
// Focus order is worked out afresh from the visible view tree at each Tab, so hiding or adding
// items needs no bookkeeping. When a pane reports that it took the focus, ProviderChanged scrolls
// it into view. IDialogX must run before MakePanorama, as it clears the canvas pointer that the
// latter sets.
DEFINE_CLASS_INFO(CDialog, CWindow)

namespace {

constexpr unsigned char kEnterChar = 3;
constexpr unsigned char kTabChar = 9;
constexpr unsigned char kDialogReturnChar = 13;
constexpr Byte kEscapeKeyCode = 0x35;
constexpr int16_t kScrollStep = 10;
constexpr int16_t kScrollMargin = 2;   // a field scrolled into view keeps this much room

Boolean IsButtonWithCommand(CView* view, void* param) {
    return member(view, CButton) && static_cast<CButton*>(view)->GetClickCmd() == *static_cast<int32_t*>(param);
}

// This test has a side effect: a field that fails Validate shows its own alert during the search.
Boolean IsInvalidField(CView* view, void*) {
    return member(view, CDialogText) && !static_cast<CDialogText*>(view)->Validate();
}

}  // namespace

void CDialog::INewDialog(const Rect* bounds, Boolean isVisible, int16_t aProcID, Boolean hasGoAway,
                         CDesktop* anEnclosure, CDirector* aSupervisor) {
    INewWindow(bounds, isVisible, aProcID, false, hasGoAway, anEnclosure, aSupervisor);
    IDialogX();
}

void CDialog::IDialogX() {
    defaultButton = nullptr;
    dialogPanorama = nullptr;
    scrollable = false;
}

// --- The canvas ----------------------------------------------------------------------------

void CDialog::MakePanorama(Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox) {
    // Both bars are needed for automatic scrolling. With one bar a scroll pane is still made, but
    // ScrollToPane does nothing.
    scrollable = hasHoriz && hasVert;
    CView* enclosure = this;
    CScrollPane* scroller = nullptr;
    if (hasHoriz || hasVert || hasSizeBox) {
        scroller = new CScrollPane;
        scroller->IScrollPane(this, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, hasHoriz, hasVert, hasSizeBox);
        scroller->FitToEnclFrame(true, true);
        scroller->SetSteps(kScrollStep, kScrollStep);
        scroller->SetID('scpn');
        // From here on the canvas is placed and measured against the scroll pane if there is one,
        // otherwise against the window.
        enclosure = scroller;
    }
    dialogPanorama = new CPanorama;
    dialogPanorama->IPanorama(enclosure, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, false, false);
    dialogPanorama->FitToEnclosure(true, true);
    dialogPanorama->SetWantsClicks(true);
    if (scroller != nullptr) scroller->InstallPanorama(dialogPanorama);
    LongRect interior;
    enclosure->GetInterior(&interior);
    // The canvas starts exactly as large as the enclosure's interior, with its origin at 0, 0.
    LongRect canvas = {0, 0, interior.bottom - interior.top, interior.right - interior.left};
    dialogPanorama->SetBounds(&canvas);
    dialogPanorama->SetID('pano');
}

// --- Keys and focus ------------------------------------------------------------------------

void CDialog::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (theChar == kEnterChar || theChar == kDialogReturnChar) {
        // Without a default button the key is still consumed and goes no further.
        if (defaultButton != nullptr) defaultButton->SimulateClick();
        return;
    }
    if (theChar == kTabChar) {
        // A missing event counts as an unshifted Tab and moves forward.
        DoTab(macEvent == nullptr || (macEvent->modifiers & shiftKey) == 0);
        return;
    }
    if (keyCode == kEscapeKeyCode || (macEvent != nullptr && IsCancelEvent(macEvent))) {
        // If there is no Cancel button, the key falls through to the inherited handling.
        if (CButton* cancel = FindButton(cmdCancel)) {
            cancel->SimulateClick();
            return;
        }
    }
    CBureaucrat::DoKeyDown(theChar, keyCode, macEvent);
}

Boolean CDialog::IsTabCandidate(CView* view) { return view->CanBeGopher(); }

// Visits views depth first, each parent before its subviews, and fills info in one pass. With
// candidates A, B, C and B current, A becomes first and previous, B sets foundCurrent, and C
// becomes next and last.
void CDialog::WalkGophers(CView* parent, tGopherInfo* info) {
    if (parent->subviews == nullptr) return;
    const int32_t count = parent->subviews->GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        CView* view = static_cast<CView*>(parent->subviews->NthItem(i));
        if (view == nullptr || !view->ReallyVisible()) continue;   // with everything inside it
        if (IsTabCandidate(view)) {
            if (info->first == nullptr) info->first = view;
            info->last = view;
            // This test comes before foundCurrent is set, and the one for previous after it, so
            // the current view is never recorded as its own neighbour in the walk.
            if (info->foundCurrent && info->next == nullptr) info->next = view;
            if (view == info->current) info->foundCurrent = true;
            if (!info->foundCurrent) info->previous = view;
        }
        WalkGophers(view, info);
    }
}

void CDialog::FindGophers(tGopherInfo* info) {
    info->first = info->last = info->next = info->previous = nullptr;
    info->foundCurrent = false;
    WalkGophers(this, info);
    // The order wraps round: from the last candidate next is the first, and from the first
    // previous is the last. If current was not met, next is the first candidate and previous the
    // last.
    if (info->next == nullptr) info->next = info->first;
    if (info->previous == nullptr) info->previous = info->last;
}

void CDialog::DoTab(Boolean forward) {
    tGopherInfo info;
    // The focus may be held by something that is not a view, such as a director; the search then
    // runs with no current view.
    info.current = member(gGopher, CView) ? static_cast<CView*>(gGopher) : nullptr;
    FindGophers(&info);
    CView* target = forward ? info.next : info.previous;
    // A sole candidate wraps round to itself, so there is nothing to move.
    if (target == nullptr || target == gGopher) return;
    if (target->BecomeGopher(true) && member(target, CAbstractText))
        static_cast<CAbstractText*>(target)->SelectAll(true);
}

// --- Buttons -------------------------------------------------------------------------------

CButton* CDialog::FindButton(int32_t theCmd) {
    // The cast relies on IsButtonWithCommand accepting nothing but buttons; it also holds for a
    // null result.
    return static_cast<CButton*>(MatchView(IsButtonWithCommand, &theCmd));
}

void CDialog::SetDefaultCmd(int32_t theCmd) {
    // An unknown command leaves the present default button in place.
    if (CButton* button = FindButton(theCmd)) SetDefaultButton(button);
}

void CDialog::SetDefaultButton(CButton* aButton) {
    if (aButton == defaultButton) return;
    // The old button loses its mark before the new one gains it, so two are never marked together.
    // Passing null leaves the dialog without a default.
    if (defaultButton != nullptr) defaultButton->SetDefault(false);
    if (aButton != nullptr) aButton->SetDefault(true);
    defaultButton = aButton;
}

void CDialog::SetCmdEnable(int32_t theCmd, Boolean enable) {
    CButton* button = FindButton(theCmd);
    if (button == nullptr) return;
    if (enable)
        button->Activate();
    else
        button->Deactivate();
}

// --- Validation and closing ----------------------------------------------------------------

Boolean CDialog::Validate() {
    if (subviews == nullptr) return true;
    CView* invalid = MatchView(IsInvalidField, nullptr);
    if (invalid == nullptr) return true;
    CDialogText* field = static_cast<CDialogText*>(invalid);
    field->SelectAll(true);
    field->BecomeGopher(true);
    return false;
}

void CDialog::Close() {
    // With an invalid field the call returns with the window still open, and the caller gets no
    // result to tell it so.
    if (Validate()) CWindow::Close();
}

void CDialog::Update() { CWindow::Update(); }

// --- Scrolling a field into view -----------------------------------------------------------

void CDialog::ProviderChanged(CCollaborator* provider, int32_t reason, void* info) {
    if (reason == kBecameGopher && member(provider, CPane)) ScrollToPane(static_cast<CPane*>(provider));
    CBureaucrat::ProviderChanged(provider, reason, info);
}

void CDialog::ScrollToPane(CPane* thePane) {
    if (!scrollable || thePane == nullptr || dialogPanorama == nullptr) return;
    LongRect frame;
    thePane->GetFrame(&frame);
    Rect inWindow;
    // The pane may be nested at any depth, so its frame goes through window coordinates to reach
    // those of the canvas. The border is added on the way, while the rectangle is in window
    // coordinates.
    thePane->FrameToWindR(&frame, &inWindow);
    if (CPaneBorder* border = thePane->GetBorder()) border->CalcBorderRect(&inWindow);
    LongRect r;
    dialogPanorama->WindToFrameR(&inWindow, &r);
    r.top -= kScrollMargin;
    r.left -= kScrollMargin;
    r.bottom += kScrollMargin;
    r.right += kScrollMargin;

    LongPt position;
    dialogPanorama->GetPosition(&position);
    int16_t hSpan, vSpan;
    dialogPanorama->GetFrameSpan(&hSpan, &vSpan);
    // Example: at position 0 with a span of 100, a field from 120 to 136 grows to 118 to 138 with
    // the margin, so the target is 138 - 100 = 38. At position 50, a grown top of 20 gives a
    // target of 20.
    LongPt target = position;
    // The far edges are tested first: a field larger than the view ends aligned with them.
    if (r.bottom >= position.v + vSpan)
        target.v = r.bottom - vSpan;
    else if (r.top < position.v)
        target.v = r.top;
    if (r.right >= position.h + hSpan)
        target.h = r.right - hSpan;
    else if (r.left < position.h)
        target.h = r.left;
    // A far edge exactly on the limit yields the present position, and no scroll takes place.
    if (target.h != position.h || target.v != position.v) dialogPanorama->ScrollTo(&target, true);
}
