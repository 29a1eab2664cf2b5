// dialogs/CDlgDlgPane.cpp
#include "dialogs/CDlgDlgPane.h"

#include <algorithm>

#include "dialogs/CBlockDialog.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/tabs/CTabGrid.h"
#include "framework/controls/CScrollIntercept.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "framework/core/CList.h"
#include "framework/views/CPaneBorder.h"
#include "framework/windows/CWindow.h"

// Sizes a dialog's contents and its window, and prints the contents under a bold title, with the
// tab strip when the dialog has one. The document found at initialization leads to the block, the
// dialog, the strip and the title. Printing changes shared state in order: AboutToPrint records
// the current tab, scrolls home and switches the tables to whole output; PrintPage moves the panes
// and puts them back on each call; DonePrinting restores the tab and the table setting. The two
// ends must therefore be paired.
DEFINE_CLASS_INFO(CDlgDlgPane, CBreakDlgPane)

namespace {
// The window is this much larger than the dialog's contents (the scroll bars).
constexpr int16_t kWindowExtra = 16;
// The printed title line above the contents.
constexpr int16_t kTitleLine = 20;
constexpr int16_t kTitleBaseline = 15;
constexpr int16_t kTabbedTitleBaseline = -6;

// Visits direct subviews only, so a table holder nested inside another pane is not reached. The
// list counts from 1, and a null list is simply skipped.
void ForEachTableHolder(CList* subviews, void (*visit)(CScrollIntercept*)) {
    for (int32_t i = 1; subviews != nullptr && i <= subviews->GetNumItems(); ++i)
        if (CObject* v = subviews->NthItem(i); member(v, CScrollIntercept)) visit(static_cast<CScrollIntercept*>(v));
}
}  // namespace

void CDlgDlgPane::IDlgDlgPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                              int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                              CWorkSht* owner) {
    IBreakDlgPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, owner);
    showPageNumbers = false;
    openBeforePrinting = false;
    // Stays null under any other kind of supervisor, which is why the methods below test it before
    // use.
    document = member(aSupervisor, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(aSupervisor) : nullptr;
}

// Measures from this pane's origin to the farthest right and bottom edges, so margins at the left
// and top count. Panes whose right edges are 200 and 340 give a width of 341. Without subviews the
// result is 0 by 0, but when every subview is skipped it is 1 by 1.
void CDlgDlgPane::GetPaneSize(int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    if (subviews == nullptr || subviews->GetNumItems() == 0) return;
    bool any = false;
    LongRect all{};
    for (int32_t i = 1; i <= subviews->GetNumItems(); ++i) {
        CView* v = static_cast<CView*>(subviews->NthItem(i));
        if (!member(v, CPane)) continue;
        CPane* pane = static_cast<CPane*>(v);
        // A copy is converted to this pane's coordinates, so the subview's own frame stays
        // untouched.
        LongRect f = pane->frame;
        pane->FrameToEnclR(&f);
        if (f.left >= kTabParkedLeft) continue;   // hidden, or waiting for its tab
        if (!any) {
            all = f;
            any = true;
        } else {
            all = {std::min(all.top, f.top), std::min(all.left, f.left), std::max(all.bottom, f.bottom),
                   std::max(all.right, f.right)};
        }
    }
    *width = all.right + 1;
    *height = all.bottom + 1;
}

// The item serves only as a null test; every item of the dialog belongs to the document's one
// block.
CBlock* CDlgDlgPane::GetBlockFromView(CView* item) {
    if (item == nullptr || document == nullptr) return nullptr;
    return document->itsBlock;
}

void CDlgDlgPane::ScrollHomeAndRedraw() {
    const LongPt home{0, 0};
    ScrollTo(&home, false);
    Refresh();
}

void CDlgDlgPane::BeginDialogAgain() {
    if (document != nullptr) document->BeginKorvanDialog();
}

int16_t CDlgDlgPane::ContentsWidth() {
    int32_t width = 0, height = 0;
    GetPaneSize(&width, &height);
    // Capped before narrowing: a width of 40000 returns 32767 instead of wrapping to a negative
    // number.
    return static_cast<int16_t>(std::min<int32_t>(width, INT16_MAX));
}

void CDlgDlgPane::LimitWindowSize(int16_t stripHeight) {
    CView* v = enclosure;
    while (v != nullptr && !member(v, CWindow)) v = v->enclosure;
    if (v == nullptr) return;
    auto* window = static_cast<CWindow*>(v);
    const LongRect b = bounds;
    // The rectangle holds limits, not a position: top and left are the least height and width,
    // bottom and right the greatest. Bounds 300 high and 400 wide with a strip of 24 allow at most
    // 340 by 416.
    const Rect limits{50, 50, static_cast<int16_t>(b.bottom - b.top + stripHeight + kWindowExtra),
                      static_cast<int16_t>(b.right - b.left + kWindowExtra)};
    window->SetSizeRect(&limits);
}

CTabGrid* CDlgDlgPane::TabStrip() {
    return document != nullptr && document->itsDialog != nullptr ? document->itsDialog->itsTabGrid : nullptr;
}

void CDlgDlgPane::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    BackColor(whiteColor);
    CTabGrid* strip = TabStrip();
    // Read before the strip prepares for printing, so it is the user's tab that is kept. Zero
    // means no strip, and DonePrinting then restores nothing.
    savedTab = strip != nullptr ? strip->GetSelection() : 0;
    if (strip != nullptr) strip->AboutToPrint(firstPage, lastPage);
    const LongPt home{0, 0};
    ScrollTo(&home, false);
    // Printed with the dialog, a table shows whole, scroll bars and all.
    ForEachTableHolder(subviews, [](CScrollIntercept* s) { s->printPanoramaOnly = false; });
    CBreakDlgPane::AboutToPrint(firstPage, lastPage);
    printProgress = 0;
    ScrollTo(&home, false);
    BackColor(whiteColor);
}

void CDlgDlgPane::PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) {
    // Moving panes may set the window's port; every drawing here goes to the page's.
    GrafPtr page;
    GetPort(&page);
    Prepare();
    CTabGrid* strip = TabStrip();
    Str255 title{};
    if (document != nullptr && document->window != nullptr) document->window->GetTitle(title);
    {
        // The title is set in its own face; the items printed under it find the page's.
        const KeptTextState kept;
        TextFont(0);
        TextSize(12);
        TextFace(bold);
        TextMode(srcCopy);
        LongRect titleArea{-kTitleLine, 0, 50, 700};
        Rect clip{};
        FrameToQDR(&titleArea, &clip);
        RgnHandle saved = NewRgn();
        GetClip(saved);
        // The clip starts 20 above the frame's top, which leaves room for the tabbed baseline at
        // -6.
        ClipRect(&clip);
        LongPt at{strip != nullptr ? kTabbedTitleBaseline : kTitleBaseline, 1};
        Point q{};
        FrameToQD(&at, &q);
        MoveTo(q.h, q.v);
        DrawString(title);
        SetClip(saved);
        DisposeRgn(saved);
    }
    int16_t shift = kTitleLine;
    if (strip != nullptr) {
        strip->Offset(0, kTitleLine, false);
        MacSetPort(page);
        strip->PrintPage(pageNum, pageWidth, pageHeight, printer);
        strip->Offset(0, -kTitleLine, false);
        shift = strip->stripHeight;
    }
    // The contents move down by 20 without tabs or by the strip's height with them, and back by
    // the same amount below. An early return between the two moves would leave the pane displaced.
    Offset(0, shift, false);
    MacSetPort(page);
    ForceNextPrepare();
    CBreakDlgPane::PrintPage(pageNum, pageWidth, pageHeight, printer);
    Offset(0, -shift, false);
    MacSetPort(page);
    ForceNextPrepare();
}

void CDlgDlgPane::DonePrinting() {
    CBreakDlgPane::DonePrinting();
    if (CTabGrid* strip = TabStrip()) {
        strip->DonePrinting();
        if (savedTab > 0) strip->ChangeSelection(savedTab);
    }
    // Sets the flag on every direct table holder without regard to its value before printing.
    ForEachTableHolder(subviews, [](CScrollIntercept* s) { s->printPanoramaOnly = true; });
    FitToEnclosure(true, true);
    printProgress = 0;
    Refresh();
}

// With tabs, draws only the left, bottom and right sides, leaving the top open toward the strip.
void CDlgDlgPane::DrawPrintedOutline(const Rect& outline, const Rect& clip) {
    if (TabStrip() == nullptr) {
        CBreakDlgPane::DrawPrintedOutline(outline, clip);
        return;
    }
    LongRect longClip{clip.top, clip.left, clip.bottom, clip.right};
    Rect qdClip{};
    FrameToQDR(&longClip, &qdClip);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    ClipRect(&qdClip);
    PenNormal();
    const int32_t h = outline.bottom - 2, w = outline.right - 2;
    // Points are vertical first. An outline with bottom 202 and right 302 runs from (0, 1) down to
    // (201, 1), across to (201, 301) and up to (0, 301), staying just inside the outline's edges.
    const LongPt corners[] = {{0, 1}, {h + 1, 1}, {h + 1, w + 1}, {0, w + 1}};
    Point q{};
    FrameToQD(&corners[0], &q);
    MoveTo(q.h, q.v);
    for (int i = 1; i < 4; ++i) {
        FrameToQD(&corners[i], &q);
        LineTo(q.h, q.v);
    }
    SetClip(saved);
    DisposeRgn(saved);
}
