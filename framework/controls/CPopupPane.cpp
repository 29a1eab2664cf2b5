// framework/controls/CPopupPane.cpp
#include "framework/controls/CPopupPane.h"

#include "framework/controls/ShellForControls.h"
#include "framework/views/ViewTemplate.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

namespace {

// Ties a click in a pane to a popup menu and brings the chosen item back. Both initialisers call
// MakePopupMenu, which makes the menu with this pane as its owner. DoClick later hands the menu a
// global point and a command, and a change of selection returns through ProviderChanged to
// NewMenuSelection. Control-clicks take a separate path through DoRightClick.
constexpr EventMask kPopupPaneAllButDiskEvents = 0xFF7F;

}  // namespace

DEFINE_CLASS_INFO(CPopupPane, CPane)

void CPopupPane::IPopupPane(int16_t menuID, Boolean autoSelect, Boolean multiSelect, CView* anEnclosure,
                            CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                            int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing) {
    IPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing);
    SetWantsClicks(true);
    MakePopupMenu(menuID, autoSelect, multiSelect);
}

void CPopupPane::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    CPane::IViewTemp(anEnclosure, aSupervisor, viewData);
    const TemplateReader t(viewData);
    // The flag word carries two independent bits: 0x0200 alone gives radio style with single
    // selection, 0x0300 gives both.
    const int16_t flags = t.Word(kTemplPopupFlags);
    MakePopupMenu(t.Word(kTemplPopupMenuID), t.Word(kTemplPopupAutoSelect) != 0,
                  (flags & kPopupMultiSelectFlag) != 0);
    // Needs the menu MakePopupMenu has just stored, so an override of that method must leave one
    // in popupMenu.
    popupMenu->SetRadioStyle((flags & kPopupRadioStyleFlag) != 0);
}

Size CPopupPane::TemplateSize() { return kPopupTemplateSize; }

void CPopupPane::Dispose() {
    if (popupMenu != nullptr) popupMenu->Dispose();
    popupMenu = nullptr;
    CPane::Dispose();
}

void CPopupPane::MakePopupMenu(int16_t menuID, Boolean autoSelect, Boolean multiSelect) {
    CPopupMenu* menu = new CPopupMenu;
    // Stored before IPopupMenu runs, so a change reported during it would already match popupMenu
    // in ProviderChanged.
    popupMenu = menu;
    menu->IPopupMenu(menuID, this, autoSelect, multiSelect);
}

CPopupMenu* CPopupPane::GetPopMenu() { return popupMenu; }

// The pane takes over aMenu and disposes of the menu it replaces; passing the current one keeps
// it. With null, later plain clicks do nothing.
void CPopupPane::SetMenu(CPopupMenu* aMenu) {
    if (popupMenu != nullptr && popupMenu != aMenu) popupMenu->Dispose();
    popupMenu = aMenu;
}

void CPopupPane::NewMenuSelection(int16_t) {}

void CPopupPane::ProviderChanged(CCollaborator* provider, int32_t reason, void* info) {
    if (provider == popupMenu && reason == kPopupSelectionChanged) {
        // For this reason info must point to a 16-bit item number. The base class does not see the
        // change.
        NewMenuSelection(*static_cast<int16_t*>(info));
        return;
    }
    CPane::ProviderChanged(provider, reason, info);
}

void CPopupPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    if (modifierKeys & controlKey) {
        DoRightClick();
        return;
    }
    if (popupMenu != nullptr)
        popupMenu->PopupSelect(CalcPopupPoint(hitPt, modifierKeys, when), CalcPopupCmd());
}

Point CPopupPane::CalcPopupPoint(Point hitPt, int16_t, int32_t) {
    Point p = hitPt;
    // LocalToGlobal works from the current port, so that must be the one hitPt belongs to.
    LocalToGlobal(&p);
    return p;
}

int32_t CPopupPane::CalcPopupCmd() { return 0; }

// Item 1 of the context popup picks the link tool in the Tools window.
void CPopupPane::DoRightClick() {
    Str255 labels;
    GetIndString(labels, kContextMenuList, kControlContextLabels);
    if (TheShellForControls().RightClickPopup(labels) == 1) {
        TheShellForControls().ChooseLinkTool();
        Prepare();
    }
    // Runs whether or not an item was picked, dropping clicks and keys queued meanwhile; disk
    // events stay for the event loop.
    FlushEvents(kPopupPaneAllButDiskEvents, 0);
}

void CPopupPane::Draw(Rect* area) {
    if (!IsActive() || !enabled) {
        PenPat(&gCarbonGray);
        // patBic clears the pixels under the pattern's black bits, thinning what is already there;
        // drawn before the pane's look, it would have nothing to dim.
        PenMode(patBic);
        PaintRect(area);
        PenNormal();
    }
}

void CPopupPane::Activate() {
    CPane::Activate();
    Refresh();
}

// The dimmed look shows at once, without waiting for an update; a popup out of sight
// (on a tab not shown) has nothing to show. DrawAll leaves the port prepared for the
// pane, so the place drawn is validated in the pane's own coordinates.
void CPopupPane::Deactivate() {
    // Comes first because Draw dims only once IsActive answers false.
    CPane::Deactivate();
    if (!ReallyVisible()) return;
    Rect inWindow;
    FrameToWindR(&frame, &inWindow);
    DrawAll(&inWindow);
    Rect drawn;
    FrameToQDR(&frame, &drawn);
    ValidRect(&drawn);
}
