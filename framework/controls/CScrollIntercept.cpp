// framework/controls/CScrollIntercept.cpp
#include "framework/controls/CScrollIntercept.h"

#include "framework/controls/ShellForControls.h"
#include "framework/views/CPaneBorder.h"

// Extends a scroll pane with an identity taken from its panorama, a shell call ahead of each click
// and a choice of what gets printed. IScrollIntercept sets the printing defaults, InstallPanorama
// copies the id, and DrawAll picks the printing path by printPanoramaOnly.
DEFINE_CLASS_INFO(CScrollIntercept, CScrollPane)

void CScrollIntercept::IScrollIntercept(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth,
                                        int16_t aHeight, int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing,
                                        SizingOption aVSizing, Boolean hasHoriz, Boolean hasVert,
                                        Boolean hasSizeBox) {
    IScrollPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, hasHoriz, hasVert,
                hasSizeBox);
    printPanoramaOnly = true;
    if (horizBar != nullptr) horizBar->SetPrintClip(clipPAGE);
    if (vertBar != nullptr) vertBar->SetPrintClip(clipPAGE);
}

void CScrollIntercept::InstallPanorama(CPanorama* aPanorama) {
    CScrollPane::InstallPanorama(aPanorama);
    // The panorama must be non-null and have its id by now; a later change of id is not followed.
    const int32_t id = aPanorama->GetID();
    SetID(id);
    const uint32_t bits = static_cast<uint32_t>(id);
    // Splits the id into 17, 5 and 10 bits: 35845 gives 1, 3 and 5. The unsigned copy keeps a
    // negative id from spreading its sign into the top part.
    SetIndexTypeDMItems(static_cast<int32_t>(bits >> 15), static_cast<int16_t>((bits >> 10) & 0x1F),
                        static_cast<int16_t>(bits & 0x3FF), 0);
}

void CScrollIntercept::DispatchClick(EventRecord* macEvent) {
    if (!enabled) return;
    if (panorama != nullptr) TheShellForControls().RefreshIfDataTable(panorama);
    // Goes straight to CView, so any override in the classes between is not run.
    CView::DispatchClick(macEvent);
}

void CScrollIntercept::DrawAll(Rect* area) {
    if (!printing) {
        CScrollPane::DrawAll(area);
    } else if (printPanoramaOnly) {
        // Only the panorama prints; the scroll bars and border are left out.
        if (panorama != nullptr) panorama->DrawAll(area);
    } else {
        // Clipped to its frame while it prints along with the bars; afterwards the clip becomes
        // clipPAGE, whatever it was before.
        if (panorama != nullptr) panorama->SetPrintClip(clipFRAME);
        CScrollPane::DrawAll(area);
        if (panorama != nullptr) panorama->SetPrintClip(clipPAGE);
    }
}

// The pane takes its size and place from r: left 10 and right 110 give a width of 100. It has both
// bars but no panorama yet, which the caller installs.
CScrollIntercept* NewFramedScrollIntercept(CView* anEnclosure, CBureaucrat* aSupervisor, const Rect& r) {
    auto* scroll = new CScrollIntercept;
    scroll->IScrollIntercept(anEnclosure, aSupervisor, static_cast<int16_t>(r.right - r.left),
                             static_cast<int16_t>(r.bottom - r.top), r.left, r.top, sizFIXEDLEFT, sizFIXEDTOP, true,
                             true, false);
    auto* border = new CPaneBorder;
    border->IPaneBorder(kBorderFrame, scroll);
    border->SetPenSize(1, 1);
    const Rect margin{1, 1, -1, -1};
    border->SetMargin(&margin);
    scroll->SetBorder(border);
    return scroll;
}
