// modelwindow/CWorkShtPanePages.cpp
// The worksheet pane and the printed page: the page grid on screen and the printing of
// the worksheet in page bands that leave room for the header and footer.
#include <algorithm>

#include "framework/controls/CScrollIntercept.h"
#include "framework/core/CList.h"
#include "framework/printing/CPrinter.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/CWorksheetPrinter.h"
#include "shell/Scaling.h"
#include "shell/printing/CDocHdFt.h"
#include "shell/scrap/OffscreenWorld.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/utilities/NumberStrings.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int16_t kPageNumberSize = 9;
// The page number's pen position and the box that redraws it, from the page's corner.
constexpr int16_t kNumberLeft = 5, kNumberBase = 15;
constexpr int16_t kCornerTop = 5, kCornerRight = 20, kCornerBottom = 15;
// Contents smaller than this both ways print no page.
constexpr int32_t kSmallestPrinted = 5;
constexpr int32_t kPaneSizeMargin = 5;

// gCurrentScale for the life of the guard.
class ScaleSet {
public:
    explicit ScaleSet(int16_t scale) : saved_(gCurrentScale) { gCurrentScale = scale; }
    ~ScaleSet() { gCurrentScale = saved_; }
    ScaleSet(const ScaleSet&) = delete;
    ScaleSet& operator=(const ScaleSet&) = delete;

private:
    int16_t saved_;
};

Rect Clamped(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    auto c = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32767, 32767)); };
    return Rect{c(top), c(left), c(bottom), c(right)};
}

CWorksheetPrinter* WorksheetPrinterOf(PrinterPages* printer) { return dynamic_cast<CWorksheetPrinter*>(printer); }

}  // namespace

void CWorkShtPane::GetPaneSize(int32_t* width, int32_t* height) {
    // Preparing the pane puts its zoom in effect; the size is asked for unscaled.
    Rect r = {0, 0, 1, 1};
    if (worksheet != nullptr) worksheet->GetSizeRect(&r, false, true);
    if (EmptyRect(&r)) r = Rect{0, 0, 1, 1};
    *width = r.right;
    *height = r.bottom;
    if (*width > 3 || *height > 3) {
        *width += kPaneSizeMargin;
        *height += kPaneSizeMargin;
    }
}

Boolean CWorkShtPane::ScreenPageSize(int32_t* width, int32_t* height) {
    *width = *height = 0;
    if (worksheet == nullptr || worksheet->modelDoc == nullptr || worksheet->modelDoc->printer == nullptr) return false;
    THPrint record = worksheet->modelDoc->printer->GetPrintRecord();
    if (record == nullptr) return false;
    *width = (**record).prInfo.rPage.right;
    *height = (**record).prInfo.rPage.bottom - kPageReserve;
    if (*width <= 0 || *height <= 0) return false;
    if (GetScale() != 0) {
        ScaleSet zoom(static_cast<int16_t>(GetScale()));
        *width = ScaleWValue(*width);
        *height = ScaleWValue(*height);
    }
    return *width > 0 && *height > 0;
}

void CWorkShtPane::DrawPageBreaks() {
    if (printing) return;
    int32_t w = 0, h = 0;
    if (!ScreenPageSize(&w, &h)) return;
    PenPat(&qd.gray);
    for (int32_t k = 1; k <= (bounds.bottom - bounds.top) / h; ++k) {
        const int32_t y = k * h;
        if (y > frame.bottom) break;
        if (y < frame.top) continue;
        MoveTo(static_cast<int16_t>(frame.left), static_cast<int16_t>(y));
        LineTo(static_cast<int16_t>(frame.right), static_cast<int16_t>(y));
    }
    for (int32_t k = 1; k <= (bounds.right - bounds.left) / w; ++k) {
        const int32_t x = k * w;
        if (x > frame.right) break;
        if (x < frame.left) continue;
        MoveTo(static_cast<int16_t>(x), static_cast<int16_t>(frame.top));
        LineTo(static_cast<int16_t>(x), static_cast<int16_t>(frame.bottom));
    }
    if (showPageNumbers) {
        RgnHandle savedClip = NewRgn();
        GetClip(savedClip);
        Rect shown = Clamped(aperture.top, aperture.left, aperture.bottom, aperture.right);
        ClipRect(&shown);
        int32_t pw = 0, ph = 0;
        GetPaneSize(&pw, &ph);
        if (GetScale() != 0) {
            ScaleSet zoom(static_cast<int16_t>(GetScale()));
            pw = ScaleWValue(pw);
            ph = ScaleWValue(ph);
        }
        const int32_t across = pw / w + 1, down = ph / h + 1;
        PenNormal();
        ForeColor(blackColor);
        const KeptTextState kept;   // the worksheet's objects draw after the numbers in the port's own
        TextFont(applFont);
        TextSize(kPageNumberSize);
        TextFace(0);
        TextMode(srcCopy);
        int32_t page = 1;
        for (int32_t r = 1; r <= down; ++r)
            for (int32_t c = 1; c <= across; ++c, ++page) {
                Str255 number;
                NumToString(page, number);
                MoveTo(static_cast<int16_t>((c - 1) * w + kNumberLeft), static_cast<int16_t>((r - 1) * h + kNumberBase));
                DrawString(number);
            }
        SetClip(savedClip);
        DisposeRgn(savedClip);
    }
    PenNormal();
}

void CWorkShtPane::InvalCorners() {
    if (printing || worksheet == nullptr || worksheet->modelDoc == nullptr || !showPageNumbers) return;
    if (worksheet->modelDoc->document.doc.showPageBreaks == 0) return;
    int32_t w = 0, h = 0;
    if (!ScreenPageSize(&w, &h)) return;
    Prepare();
    int32_t pw = 0, ph = 0;
    GetPaneSize(&pw, &ph);
    if (GetScale() != 0) {
        ScaleSet zoom(static_cast<int16_t>(GetScale()));
        pw = ScaleWValue(pw);
        ph = ScaleWValue(ph);
    }
    for (int32_t r = 1; r <= ph / h + 1; ++r)
        for (int32_t c = 1; c <= pw / w + 1; ++c) {
            const Rect box = Clamped((r - 1) * h + kCornerTop, (c - 1) * w + kNumberLeft, (r - 1) * h + kCornerBottom,
                                     (c - 1) * w + kCornerRight);
            InvalRect(&box);
        }
}

void CWorkShtPane::RefreshLongRect(const LongRect* area) {
    InvalCorners();
    CPanorama::RefreshLongRect(area);
}

void CWorkShtPane::Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) {
    printing = true;
    int32_t w = 0, h = 0;
    GetPaneSize(&w, &h);
    const int32_t band = std::max<int32_t>(1, pageHeight - kPageReserve);
    // A column that would hold no more than the margin around the drawing would print as a
    // blank page: the columns cover what is drawn.
    const int32_t drawn = w > kPaneSizeMargin ? w - kPaneSizeMargin : w;
    const int32_t across = std::max<int32_t>(1, (drawn - 1) / std::max<int16_t>(1, pageWidth) + 1);
    const int32_t down = (h - 1) / band + 1;
    if (w < kSmallestPrinted && h < kSmallestPrinted)
        if (auto* p = dynamic_cast<CNoWarningPrinter*>(printer)) p->nothingToPrint = true;
    printer->SetStrips(static_cast<int16_t>(across), static_cast<int16_t>(std::max<int32_t>(1, down)));
    printer->SetAllStripWidths(pageWidth);
    printer->SetAllStripHeights(pageHeight);
}

namespace {

bool Zoomed(int16_t scale) { return scale != 0 && scale != 100; }

// The clone panes on paper: at a zoom the parked ones come back to their places (and are
// parked again afterwards), and a cloned data table is drawn through its scroll frame
// while the pages print (or draws itself again).
void ClonesForPrinting(CWorkShtPane* pane, int16_t scale, bool printing) {
    if (pane->subviews == nullptr) return;
    for (int32_t i = 1; i <= pane->subviews->GetNumItems(); ++i) {
        auto* view = static_cast<CView*>(pane->subviews->NthItem(i));
        if (!member(view, CPane) || pane->worksheet == nullptr || GetClientIndex(pane->worksheet->cloneList, view) < 0)
            continue;
        auto* item = static_cast<CPane*>(view);
        if (Zoomed(scale)) {
            LongRect f = item->frame;
            item->FrameToEnclR(&f);
            if (printing && f.right < kParkedRight) item->Offset(kParkShift, 0, false);
            else if (!printing && f.right > 0) item->Offset(-kParkShift, 0, false);
        }
        if (member(item, CScrollIntercept)) static_cast<CScrollIntercept*>(item)->printPanoramaOnly = !printing;
    }
}

}  // namespace

void CWorkShtPane::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    printScale = static_cast<int16_t>(GetScale());
    GetPosition(&printSavedPosition);
    const LongPt origin = {0, 0};
    ScrollTo(&origin, false);
    ClonesForPrinting(this, printScale, true);
    // The pages show the whole worksheet unscaled, wherever the window showed it.
    LongRect wanted = bounds;
    int32_t w = 0, h = 0;
    GetPaneSize(&w, &h);
    wanted.right = std::max<int32_t>(wanted.right, w);
    wanted.bottom = std::max<int32_t>(wanted.bottom, h);
    SetBounds(&wanted);
    Prepare();
    gCurrentScale = 0;
    CPanorama::AboutToPrint(firstPage, lastPage);
    // The page header takes the top of every page.
    printSavedH = horizEncl;
    printSavedV = vertEncl;
    Place(1, kHeaderHeight + 1, false);
    // The worksheet's x 0 is the page's left edge: pages are a page wide each, so whatever
    // lay between them (the scroll pane's place in the window and the pane's own) would push
    // the last points of every page off it.
    LongPt zero{0, 0};
    Point inWindow{0, 0};
    FrameToWind(&zero, &inWindow);
    if (inWindow.h != 0) Place(horizEncl - inWindow.h, vertEncl, false);
    printing = true;
    printProgress = 0;
}

void CWorkShtPane::PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) {
    BackColor(whiteColor);
    int16_t row = 1, column = 1;
    if (auto* p = dynamic_cast<CPrinter*>(printer)) p->PageNumToStrips(pageNum, &row, &column);
    int32_t w = 0, h = 0;
    GetPaneSize(&w, &h);
    if (printProgress == 0) printProgress = 1;
    Prepare();
    LongRect area{};
    printer->GetPageArea(pageNum, &area);
    area.top -= (row - 1) * kPageReserve;
    area.bottom = area.top + pageHeight - kPageReserve;
    if (area.bottom >= h && area.right >= w) printProgress = 2;
    GrafPtr savedPort;
    GetPort(&savedPort);
    const LongPt pagePos{area.top / vertScale, area.left / horizScale};
    ScrollTo(&pagePos, false);
    MacSetPort(savedPort);
    FrameToWindR(&area, &cPageArea);
    ForceNextPrepare();
    Prepare();
    Rect r{};
    FrameToWindR(&area, &r);
    DrawAll(&r);
    cPageArea = Rect{0, 0, 0, 0};
    ForceNextPrepare();
    Prepare();
    CWorksheetPrinter* worksheetPrinter = WorksheetPrinterOf(printer);
    if (worksheetPrinter != nullptr && worksheetPrinter->printFrame) {
        const Rect outline = Clamped(0, 1, h + 2, w + 2);
        Rect clip = outline;
        if (row > 1) clip.top = static_cast<int16_t>(std::min<int32_t>(32767, (pageHeight - kPageReserve) * (row - 1)));
        RgnHandle savedClip = NewRgn();
        GetClip(savedClip);
        ClipRect(&clip);
        FrameRect(&outline);
        SetClip(savedClip);
        DisposeRgn(savedClip);
    }
    (void)pageWidth;
}

Boolean CWorkShtPane::PrintsNothingOn(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) {
    // The page is drawn off screen exactly as it would print; a point of ink anywhere on it
    // keeps the page. Without room for the trial the page is kept.
    if (pageWidth <= 0 || pageHeight <= 0) return false;
    const Rect page{0, 0, pageHeight, pageWidth};
    bool blank = true;
    {
        OffscreenWorld trial(page);
        if (trial.World() == nullptr) return false;
        BackColor(whiteColor);
        EraseRect(&page);
        PrintPage(pageNum, pageWidth, pageHeight, printer);
        constexpr uint32_t kWhite = 0xFFFFFF;
        for (int v = 0; v < pageHeight && blank; ++v) {
            const uint32_t* row = trial.Row(v);
            for (int h = 0; h < pageWidth && blank; ++h) blank = (row[h] & kWhite) == kWhite;
        }
    }
    // The pane was last made ready in the trial's port, which is gone.
    ForceNextPrepare();
    return blank;
}

void CWorkShtPane::DonePrinting() {
    CPanorama::DonePrinting();
    Place(printSavedH, printSavedV, false);
    printing = false;
    ClonesForPrinting(this, printScale, false);
    ScrollTo(&printSavedPosition, false);
    CalculateWorksheetBounds();
    ForceNextPrepare();
    Refresh();
}
