// dialogs/CBreakDlgPane.cpp
#include "dialogs/CBreakDlgPane.h"

#include <algorithm>
#include <string>

#include "framework/printing/CPrinter.h"
#include "model/worksheet/CWorkSht.h"
#include "dialogs/ModelOfPane.h"
#include "framework/docs/CDocument.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Shows where a dialog canvas will break across printed pages, and cuts it into those pages for
// printing. On screen, Draw puts down gray lines and page numbers before the contents, spaced by
// the size that ScreenPageSize works out from the printer and the zoom. In print, Paginate raises
// the printing flag and sets the strips, then PrintPage scrolls to one band and draws it. Both
// paths take off the same reserve, so a change to one must be made in the other.
DEFINE_CLASS_INFO(CBreakDlgPane, CKorvanDlgPane)

void CBreakDlgPane::IBreakDlgPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                  int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                  CWorkSht* owner) {
    IKorvanDlgPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, owner);
    showPageNumbers = true;
    titleReserve = true;
}

CPrinter* CBreakDlgPane::PagePrinter() {
    CDocument* doc = ModelDocumentOf(itsWorkSht);
    return doc != nullptr ? doc->printer : nullptr;
}

Boolean CBreakDlgPane::ScreenPageSize(int32_t* width, int32_t* height) {
    CPrinter* printer = PagePrinter();
    if (printer == nullptr) return false;
    Rect paper{}, page{};
    int16_t hRes = 0, vRes = 0;
    printer->GetPageInfo(&paper, &page, &hRes, &vRes);
    *width = page.right - page.left;
    *height = page.bottom - page.top - (titleReserve ? kTitlePageReserve : kDlgPageReserve);
    if (*width <= 0 || *height <= 0) return false;
    // A scale of 0 means unscaled. With a page 576 wide and 732 high and a reserve of 52, scale 50
    // gives 288 by 340.
    if (const int16_t scale = GetScale(); scale != 0) {
        *width = *width * scale / 100;
        *height = *height * scale / 100;
    }
    // Tested again after scaling because the division truncates: a height of 90 at scale 1 becomes
    // 0, and the callers divide by both values.
    return *width > 0 && *height > 0;
}

void CBreakDlgPane::GetPaneSize(int32_t* width, int32_t* height) {
    *width = frame.right + 1;
    *height = frame.bottom + 1;
}

void CBreakDlgPane::DrawPageBreaks() {
    int32_t w = 0, h = 0;
    if (printing || !ScreenPageSize(&w, &h)) return;
    PenPat(&qd.gray);
    // Breaks lie at multiples of the page height: with h 340 and bounds 1000 high, k runs to 2 and
    // gives lines at 340 and 680.
    for (int32_t k = 1; k <= (bounds.bottom - bounds.top) / h; ++k) {
        const int32_t y = k * h;
        if (y > frame.bottom) break;
        if (y < frame.top) continue;
        LongRect line{y, frame.left, y, frame.right};
        Rect r{};
        FrameToQDR(&line, &r);
        MoveTo(r.left, r.top);
        LineTo(r.right, r.top);
    }
    for (int32_t k = 1; k <= (bounds.right - bounds.left) / w; ++k) {
        const int32_t x = k * w;
        if (x > frame.right) break;
        if (x < frame.left) continue;
        LongRect line{frame.top, x, frame.bottom, x};
        Rect r{};
        FrameToQDR(&line, &r);
        MoveTo(r.left, r.top);
        LineTo(r.left, r.bottom);
    }
    PenNormal();
    if (!showPageNumbers) return;
    int32_t pw = 0, ph = 0;
    GetPaneSize(&pw, &ph);
    const int32_t across = pw / w + 1, down = ph / h + 1;
    TextFont(1);
    TextSize(9);
    TextFace(0);
    for (int32_t r = 1; r <= down; ++r)
        for (int32_t c = 1; c <= across; ++c) {
            LongPt at{(r - 1) * h + 15, (c - 1) * w + 5};
            Point q{};
            FrameToQD(&at, &q);
            MoveTo(q.h, q.v);
            // Numbers run along a row before going down: with 3 pages across, row 2 column 1 gets
            // (2 - 1) * 3 + 1 = 4.
            const std::string number = std::to_string((r - 1) * across + c);
            DrawText(number.data(), 0, static_cast<int16_t>(number.size()));
        }
}

void CBreakDlgPane::InvalCorners() {
    int32_t w = 0, h = 0;
    if (printing || itsWorkSht == nullptr || !showPageNumbers || !ScreenPageSize(&w, &h)) return;
    int32_t pw = 0, ph = 0;
    GetPaneSize(&pw, &ph);
    for (int32_t r = 1; r <= ph / h + 1; ++r)
        for (int32_t c = 1; c <= pw / w + 1; ++c) {
            LongRect box{(r - 1) * h + 5, (c - 1) * w + 5, (r - 1) * h + 15, (c - 1) * w + 20};
            // The inherited method is named outright: this class's own RefreshLongRect calls
            // InvalCorners, so going through it would recurse without end.
            CKorvanDlgPane::RefreshLongRect(&box);
        }
}

void CBreakDlgPane::Draw(Rect* area) {
    if (!printing) DrawPageBreaks();
    CKorvanDlgPane::Draw(area);
}

void CBreakDlgPane::RefreshLongRect(const LongRect* area) {
    InvalCorners();
    CKorvanDlgPane::RefreshLongRect(area);
}

void CBreakDlgPane::Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) {
    printing = true;
    int32_t w = 0, h = 0;
    GetPaneSize(&w, &h);
    const int32_t band = pageHeight - (titleReserve ? kTitlePageReserve : kDlgPageReserve);
    // One page wide still makes two columns, as the page count always has.
    const int32_t across = pageWidth > 0 ? w / pageWidth + 1 : 1;
    // Subtracting 1 keeps an exact fit from adding a row: with a band of 680, a height of 1360
    // gives 2 rows and 1361 gives 3.
    const int32_t down = band > 0 ? (h - 1) / band + 1 : 1;
    nothingToPrint = w < 5 && h < 5;
    printer->SetStrips(static_cast<int16_t>(across), static_cast<int16_t>(down));
}

void CBreakDlgPane::PrintPage(int16_t pageNum, int16_t, int16_t pageHeight, PrinterPages* printer) {
    BackColor(whiteColor);
    const int16_t reserve = titleReserve ? kTitlePageReserve : kDlgPageReserve;
    int16_t row = 1, column = 1;
    // Row and column stay 1 when the printer is not a CPrinter.
    if (auto* strips = dynamic_cast<CPrinter*>(printer)) strips->PageNumToStrips(pageNum, &row, &column);
    int32_t w = 0, h = 0;
    GetPaneSize(&w, &h);
    if (printProgress == 0) printProgress = 1;
    Prepare();
    LongRect area{};
    printer->GetPageArea(pageNum, &area);
    // Each earlier row showed `reserve` pixels less than a page, so the band starts that much
    // higher: an area starting at 1464 for row 3, with reserve 52, moves to 1360, two bands of
    // 680.
    area.top -= static_cast<int32_t>(row - 1) * reserve;
    area.bottom = area.top + pageHeight - reserve;
    if (area.bottom >= h && area.right >= w) printProgress = 2;
    GrafPtr savedPort;
    GetPort(&savedPort);
    // A scale below 1 counts as 1, so the division cannot meet a zero.
    const LongPt pagePos{area.top / std::max<int16_t>(vertScale, 1), area.left / std::max<int16_t>(horizScale, 1)};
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
    // The contents' outline; on later page rows nothing of it above the band.
    const Rect outline{0, 1, static_cast<int16_t>(h + 2), static_cast<int16_t>(w + 2)};
    Rect clip = outline;
    // Row 2 of a 732 page with reserve 52 clips at 680, which keeps the outline's top edge off
    // that page.
    if (row > 1) clip.top = static_cast<int16_t>((pageHeight - reserve) * (row - 1));
    DrawPrintedOutline(outline, clip);
}

void CBreakDlgPane::DrawPrintedOutline(const Rect& outline, const Rect& clip) {
    LongRect longClip{clip.top, clip.left, clip.bottom, clip.right};
    Rect qdClip{};
    FrameToQDR(&longClip, &qdClip);
    LongRect longOutline{outline.top, outline.left, outline.bottom, outline.right};
    Rect qdOutline{};
    FrameToQDR(&longOutline, &qdOutline);
    // The port's clip is saved and put back, so the narrower clip holds for the outline alone.
    RgnHandle saved = NewRgn();
    GetClip(saved);
    ClipRect(&qdClip);
    PenNormal();
    FrameRect(&qdOutline);
    SetClip(saved);
    DisposeRgn(saved);
}
