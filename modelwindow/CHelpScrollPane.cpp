// modelwindow/CHelpScrollPane.cpp
#include "modelwindow/CHelpScrollPane.h"

#include "modelwindow/CBlockLabel.h"
#include "framework/controls/CButton.h"

// Adds a help button and a block label to a scroll pane, in the bottom strip to the left of the
// horizontal bar. The initializer stores the block and tab grid first, then the base class builds
// the controls through IScrollPaneX. With a tab grid the pane keeps clear of the tab row whenever
// it is fitted vertically; without one it fills its enclosure.
DEFINE_CLASS_INFO(CHelpScrollPane, CScrollPane)

namespace {
constexpr int16_t kButtonLeft = 3;
constexpr int16_t kButtonAboveBottom = 2;
constexpr int16_t kLabelWidth = 80, kLabelHeight = 12;
constexpr int16_t kLabelGap = 6;            // right of the button
constexpr int16_t kLabelAboveBottom = 15;
constexpr int16_t kLabelLineWidth = 2000;   // one line, scrolled sideways
constexpr int16_t kBarAfterButton = 89;     // the label's width and the gaps around it
}  // namespace

void CHelpScrollPane::IHelpScrollPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                      int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing,
                                      SizingOption aVSizing, Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox,
                                      CBlock* aBlock, CPane* aTabGrid) {
    // These must be set before IScrollPane, which leads to IScrollPaneX: that reads `block` and
    // fills in the button and label, so clearing them afterwards would lose both.
    block = aBlock;
    tabGrid = aTabGrid;
    helpButton = nullptr;
    blockLabel = nullptr;
    IScrollPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, hasHoriz, hasVert,
                hasSizeBox);
}

void CHelpScrollPane::IScrollPaneX(Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox) {
    CScrollPane::IScrollPaneX(hasHoriz, hasVert, hasSizeBox);

    helpButton = new CButton;
    helpButton->IButton(kHelpButtonCNTL, this, supervisor);
    helpButton->horizSizing = sizFIXEDLEFT;
    helpButton->vertSizing = sizFIXEDBOTTOM;
    // Needs the height IButton has given the button. With the frame's bottom at 300 and a height
    // of 16, the top is at 300 - 2 - 16 = 282.
    helpButton->Place(kButtonLeft, frame.bottom - kButtonAboveBottom - helpButton->height, false);
    helpButton->SetClickCmd(kHelpCommand);
    helpButton->Show();
    const int16_t buttonWidth = helpButton->width;

    blockLabel = new CBlockLabel;
    blockLabel->IBlockLabel(this, supervisor, kLabelWidth, kLabelHeight, static_cast<int16_t>(buttonWidth + kLabelGap),
                            static_cast<int16_t>(frame.bottom - kLabelAboveBottom), sizFIXEDLEFT, sizFIXEDBOTTOM,
                            kLabelLineWidth, block);

    if (horizBar != nullptr) {
        // For a button 40 wide the label runs from 46 to 126 and the bar moves right by 129. It is
        // narrowed by the same amount, so its right end stays put.
        const int16_t shift = static_cast<int16_t>(buttonWidth + kBarAfterButton);
        horizBar->Offset(shift, 0, false);
        const Rect narrower{0, 0, 0, static_cast<int16_t>(-shift)};
        horizBar->ChangeSize(&narrower, false);
    }
}

CView* CHelpScrollPane::FindSubview(Point hitPt) {
    // The button is tried before the other subviews, but only while it is visible and takes
    // clicks.
    if (helpButton != nullptr && helpButton->visible && helpButton->wantsClicks && helpButton->Contains(hitPt))
        return helpButton;
    return CScrollPane::FindSubview(hitPt);
}

void CHelpScrollPane::FitToEnclFrame(Boolean horiz, Boolean vert) {
    // Without a tab row both directions are fitted, whatever the caller asked for.
    if (tabGrid == nullptr) {
        CScrollPane::FitToEnclFrame(true, true);
        return;
    }
    CScrollPane::FitToEnclFrame(horiz, vert);
    // Only a vertical fit takes the row off the top: a horizontal one leaves the pane's
    // top where it is, so fitting again never walks the pane down.
    if (!vert) return;
    // The tab row's bottom in the enclosure's coordinates: the pane starts there.
    LongRect row{};
    tabGrid->GetFrame(&row);
    tabGrid->FrameToEnclR(&row);
    // A row ending at 24 moves the pane down 24 and makes it 24 shorter, so the bottom edge does
    // not move.
    const int32_t drop = row.bottom;
    Offset(0, drop, false);
    const Rect shorter{0, 0, static_cast<int16_t>(-drop), 0};
    ChangeSize(&shorter, false);
}

void CHelpScrollPane::AdjustToEnclosure(const Rect* delta) {
    // Calls CPane's version, passing over CScrollPane's; the full fit that follows then takes the
    // tab row off again.
    CPane::AdjustToEnclosure(delta);
    FitToEnclFrame(true, true);
}

void CHelpScrollPane::DoScroll(int32_t hDelta, int32_t vDelta) {
    CScrollPane::DoScroll(hDelta, vDelta);
    // The tab grid is a view of its own, so it is redrawn separately after a scroll.
    if (tabGrid != nullptr) tabGrid->Refresh();
}

// Like Refresh below, goes straight to CPane and passes over CScrollPane.
void CHelpScrollPane::Draw(Rect* area) { CPane::Draw(area); }
void CHelpScrollPane::Refresh() { CPane::Refresh(); }
