// dialogs/datatables/DataTableDrawing.cpp
// Drawing the grid: lines, cells by their codes, the selection, single cells, and pages.
#include <algorithm>
#include <cstring>

#include "blockcall/NumberFormat.h"
#include "dialogs/datatables/CDataTable.h"
#include "plot/utilities/PlotUtilities.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

namespace {
constexpr int16_t kCellFontSize = 9;
constexpr int kDigitLimit = 12;
// The strip at the top of a printed page that holds the window's title, the title's
// baseline above the band of cells, the room it may take above and below that band start,
// and its width.
constexpr int32_t kTitleStrip = CDataTable::kPrintTitleStrip;
constexpr int16_t kTitleRise = 15, kTitleAbove = 30, kTitleBelow = 10, kTitleWidth = 500;
constexpr int16_t kTitleSize = 12;

// The pane's port origin moved for the span of a printed page.
class ShiftedOrigin {
public:
    ShiftedOrigin(int32_t& origin, int32_t by) : origin_(origin), saved_(origin) { origin_ += by; }
    ~ShiftedOrigin() { origin_ = saved_; }
    ShiftedOrigin(const ShiftedOrigin&) = delete;
    ShiftedOrigin& operator=(const ShiftedOrigin&) = delete;
private:
    int32_t& origin_;
    int32_t saved_;
};
}  // namespace

void CDataTable::PrintWindowTitle(const Rect& band) {
    WindowPtr window = GetMacPort();
    if (window == nullptr) return;
    Str255 title;
    GetWTitle(window, title);
    if (title[0] == 0) return;
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    const Rect room{static_cast<int16_t>(band.top - kTitleAbove), band.left,
                    static_cast<int16_t>(band.top + kTitleBelow), static_cast<int16_t>(band.left + kTitleWidth)};
    ClipRect(&room);
    TextFont(systemFont);
    TextSize(kTitleSize);
    TextFace(Style(bold));
    ForeColor(blackColor);
    MoveTo(static_cast<int16_t>(band.left + 2), static_cast<int16_t>(band.top - kTitleRise));
    DrawString(title);
    SetClip(savedClip);
    DisposeRgn(savedClip);
}

void CDataTable::FitNumber(double v, int16_t format, const Rect& box, int16_t room, Str255 text) {
    // The formatter measures by the width of a digit; a text it makes wider than the room
    // (a sign, a bold face, wide exponent letters) is made again for a narrower field, so
    // that it shows its value in fewer digits or the exponent form. A number is never cut:
    // its first digits alone would read as another value.
    Rect field = box;
    const int16_t digit = std::max<int16_t>(1, CharWidth('8'));
    for (;;) {
        myFormatter(v, format, text, &field, kDigitLimit, 0);
        if (text[0] == 0 || TextWidth(text + 1, 0, text[0]) <= room) return;
        if (text[1] == '#' || field.right - field.left <= digit) break;
        field.right = static_cast<int16_t>(field.right - digit);
    }
    // Nothing fits: the overflow marks, as many as the room holds.
    const int16_t marks = std::max<int16_t>(1, static_cast<int16_t>(room / std::max<int16_t>(1, CharWidth('#'))));
    text[0] = static_cast<unsigned char>(std::min<int16_t>(marks, std::strlen(kOverflowText)));
    std::memset(text + 1, '#', text[0]);
}

void CDataTable::SetCellFont(Boolean inBold) {
    // The cell is erased before its text is drawn; a box-filling mode that another pane
    // left in the window (a popup leaves srcCopy) would erase the grid lines under the text.
    TextMode(srcOr);
    TextFont(applFont);
    TextSize(kCellFontSize);
    TextFace(inBold ? Style(bold) : Style(normal));
    ForeColor(blackColor);
}

int16_t CDataTable::TextRoom(int32_t col) {
    // The cell's box is one pixel narrower than its column; the text keeps off its right
    // edge by the inset and off both edges by a pixel.
    return static_cast<int16_t>(GetColumnWidth(col) - 1 - textInset - 2);
}

void CDataTable::RowsOf(const Rect* area, int32_t* first, int32_t* last) {
    LongRect fa{};
    QDToFrameR(area, &fa);
    *first = std::max<int32_t>(1, (fa.top - frame.top) / cellHeight + 1);
    *last = std::max<int32_t>(1, (fa.bottom - frame.top) / cellHeight + 1);
    *last = std::min(*last, numRows - vpos());
}

void CDataTable::Draw(Rect* area) {
    BackColor(whiteColor);
    if (!visible || (numRows == 0 && numCols == 0)) return;
    Rect ap{};
    if (!printing) {
        FrameToQDR(&aperture, &ap);
        Rect common{};
        if (!SectRect(area, &ap, &common)) return;
    }
    EraseRect(area);
    int32_t first, last;
    RowsOf(area, &first, &last);
    if (printing && itsBlock != nullptr) last = std::min(last, lastRowWithData(1, numRows, 2, numCols) - vpos());
    if (last < first) {
        nothingDrawn = true;
        return;
    }
    nothingDrawn = false;
    SetCellFont(false);
    DrawGrid(first, last, last - first + 1);
    LongRect fa{};
    QDToFrameR(area, &fa);
    const int32_t lastCol = std::min(numCols, std::max<int32_t>(calcColumn(fa.right), hpos() + 1));
    int32_t firstCol = std::max<int32_t>(hpos() + 2, calcColumn(fa.left + 1));
    for (int32_t r = first; r <= last; ++r) {
        const int32_t absRow = r <= titleRows ? r : r + vpos();
        Rect box{};
        FindItemBox(r, hpos() + 1, absRow, &box);
        DrawItem(r, hpos() + 1, absRow, &box, 0);
        for (int32_t c = firstCol; c <= lastCol; ++c) {
            FindItemBox(r, c, absRow, &box);
            DrawItem(r, c, absRow, &box, 0);
        }
    }
    sectionBorder();
    if (HasSelection()) Hilite();
}

void CDataTable::DrawCells() {
    if (!visible) return;
    Prepare();
    Rect ap{};
    FrameToQDR(&aperture, &ap);
    ClipRect(&ap);
    const int32_t first = 1;
    const int32_t last = std::min<int32_t>((frame.bottom - frame.top - 5) / cellHeight + 1, numRows - vpos());
    SetCellFont(false);
    const int32_t lastCol = std::min(numCols, calcColumn(frame.right));
    for (int32_t r = first; r <= last; ++r) {
        const int32_t absRow = r <= titleRows ? r : r + vpos();
        for (int32_t c = hpos() + 1; c <= lastCol; ++c) {
            Rect box{};
            FindItemBox(r, c, absRow, &box);
            DrawItem(r, c, absRow, &box, 0);
        }
    }
    if (HasSelection()) Hilite();
}

void CDataTable::DrawGrid(int32_t first, int32_t last, int32_t) {
    const int32_t allWidth = calcCSpan(1, numCols);
    const int32_t right = std::min(allWidth, frame.right);
    auto hline = [&](int32_t y, Boolean black) {
        PenPat(black ? &qd.black : &qd.gray);
        Point a{}, b{};
        LongPt la{y, frame.left}, lb{y, right};
        FrameToQD(&la, &a);
        FrameToQD(&lb, &b);
        MoveTo(a.h, a.v);
        LineTo(b.h, b.v);
    };
    auto vline = [&](int32_t x, Boolean black) {
        PenPat(black ? &qd.black : &qd.gray);
        Point a{}, b{};
        LongPt la{(first - 1) * cellHeight, x}, lb{last * cellHeight, x};
        FrameToQD(&la, &a);
        FrameToQD(&lb, &b);
        MoveTo(a.h, a.v);
        LineTo(b.h, b.v);
    };
    Boolean lastBlack = false;
    for (int32_t y = (first - 1) * cellHeight; y <= last * cellHeight; y += cellHeight) {
        lastBlack = y == titleRows * cellHeight;
        hline(y, lastBlack);
    }
    vline(frame.left, lastBlack);
    vline(frame.left + GetColumnWidth(1), true);
    for (int32_t c = hpos() + 2; c <= numCols; ++c) {
        const int16_t w = GetColumnWidth(c);
        if (w == 0) break;
        const int32_t x = calcCSpan(1, c);
        if (x > frame.right) break;
        vline(x, false);
    }
    PenNormal();
}

void CDataTable::DrawItem(int32_t visRow, int32_t col, int32_t absRow, Rect* box, int16_t just) {
    if (col < 1 || col > numCols || absRow < 1 || absRow > numRows) return;
    EraseRect(box);
    int16_t format = 0;
    const double v = getValue(visRow, col, absRow, true, &format);
    const int32_t code = isItNanD(v);
    Str255 text{};
    int16_t justification;
    Rect textBox = *box;
    textBox.right = static_cast<int16_t>(textBox.right - textInset);
    const Boolean bold = col - hpos() == titleCols || visRow == titleRows;
    const int16_t room = TextRoom(col);
    // Numbers are fitted in the font they are drawn in.
    SetCellFont(bold);
    if (code == kCellBlank || code == 1) {
        text[0] = 0;
        justification = numberJust;
    } else if (code == kCellText) {
        getTitle(absRow, col, text, true);
        justification = titleJust;
    } else {
        FitNumber(v, format, textBox, room, text);
        justification = numberJust;
    }
    if (just != 0) justification = just;
    if (text[0] != 0) {
        int16_t n = text[0];
        while (n > 0 && TextWidth(text + 1, 0, n) > room) --n;   // text kept inside its box
        const int16_t w = TextWidth(text + 1, 0, n);
        int16_t x = static_cast<int16_t>(textBox.left + 1);
        if (justification == 1) x = static_cast<int16_t>(textBox.left + (textBox.right - textBox.left - w) / 2);
        else if (justification == -1) x = static_cast<int16_t>(textBox.right - 1 - w);
        MoveTo(x, static_cast<int16_t>(textBox.bottom - 2));
        DrawText(text + 1, 0, n);
    }
    if (bold) TextFace(normal);
    if (!enabled) {
        PenPat(&qd.gray);
        PenMode(patBic);
        PaintRect(box);
        PenNormal();
    }
}

void CDataTable::Hilite() {
    if (!HasSelection()) return;
    int16_t hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    const int32_t lastVisible = std::min<int32_t>(vSpan + 1, numRows - vpos());
    const int32_t visTop = selTop <= titleRows ? selTop : selTop - vpos();
    const int32_t visBottom = selBottom <= titleRows ? selBottom : selBottom - vpos();
    if (visBottom < 1 || (selBottom > titleRows && visBottom <= titleRows && !wholeColumns) || visTop > lastVisible)
        return;
    LongRect r{};
    r.top = (std::max<int32_t>(visTop, 1) - 1) * cellHeight + 1;
    if (visTop <= titleRows && selTop > titleRows)
        r.top = wholeColumns ? (titleRows - 1) * cellHeight + 1 : titleRows * cellHeight + 1;
    if (wholeColumns) r.top = (titleRows - 1) * cellHeight + 1;
    r.bottom = std::min(visBottom, lastVisible) * cellHeight;
    const int32_t w1 = GetColumnWidth(1);
    if (selLeft == 1) r.left = frame.left + 1;
    else if (selLeft <= hpos() + 1) r.left = frame.left + w1 + 1;
    else r.left = 1 + calcCSpan(1, selLeft - 1);
    r.right = selRight == 1 ? frame.left + w1 : calcCSpan(1, selRight);
    if (selRight > 1 && selRight <= hpos() + 1) return;   // wholly behind the frozen column
    if (r.bottom > 30000) r.bottom = 30000;
    Rect q{};
    FrameToQDR(&r, &q);
    InvertRect(&q);
}

void CDataTable::refreshCell(int32_t absRow, int32_t col) {
    if (aperture.bottom <= aperture.top || !visible || printing) return;
    if (absRow < 1 || absRow > numRows || col < 1 || col > numCols) return;
    const int32_t visRow = absRow <= titleRows ? absRow : absRow - vpos();
    int16_t hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    if (visRow < 1 || (absRow > titleRows && visRow <= titleRows) || visRow > vSpan + 1) return;
    const int32_t drawCol = col == 1 ? hpos() + 1 : col;
    if (col != 1 && (col <= hpos() + 1 || calcCSpan(1, col - 1) > frame.right)) return;
    ForceNextPrepare();
    Prepare();
    Rect ap{};
    FrameToQDR(&aperture, &ap);
    ClipRect(&ap);
    Rect box{};
    FindItemBox(visRow, drawCol, absRow, &box);
    DrawItem(visRow, drawCol, absRow, &box, 0);
    if (InSelection(absRow, col)) InvertRect(&box);
}

void CDataTable::forceCell(int32_t visRow, int32_t col, double value, int16_t format) {
    if (isItNanD(value) == kCellBlank || printing || !visible) return;
    Prepare();
    Rect box{};
    const int32_t absRow = visRow <= titleRows ? visRow : visRow + vpos();
    FindItemBox(visRow, col, absRow, &box);
    EraseRect(&box);
    Str255 text{};
    myFormatter(value, format, text, &box, 5, 0);
    SetCellFont(false);
    MoveTo(static_cast<int16_t>(box.right - 1 - StringWidth(text)), static_cast<int16_t>(box.bottom - 2));
    DrawString(text);
    if (InSelection(absRow, col)) InvertRect(&box);
}

void CDataTable::sectionBorder() {
    if (linkBorderKind != 2) return;
    const int32_t top = linkRange[0] <= titleRows ? linkRange[0] : linkRange[0] - vpos();
    const int32_t bottom = linkRange[1] <= titleRows ? linkRange[1] : linkRange[1] - vpos();
    int16_t hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    if (bottom < 1 || top > vSpan + 1) return;
    LongRect r{(std::max<int32_t>(top, 1) - 1) * cellHeight - 1, calcCSpan(1, linkRange[2] - 1) - 1,
               bottom * cellHeight + 2, calcCSpan(1, linkRange[3]) + 2};
    Rect q{};
    FrameToQDR(&r, &q);
    PenSize(3, 3);
    PenPat(&qd.dkGray);
    FrameRect(&q);
    PenNormal();
}

void CDataTable::UpdateDT() { Refresh(); }

void CDataTable::RefreshClones() {}   // a table of no block item has no other panes

// Printing: a page is a band of data rows under the title rows, and, for a table wider
// than the page, a band of columns right of the repeated row-number column.

void CDataTable::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    CPanorama::AboutToPrint(firstPage, lastPage);
    printOrigin = position;
    printShift = 0;
    hShift = 0;
    hPage = 1;
    printDone = 0;
    Deactivate();
}

void CDataTable::DonePrinting() {
    CPanorama::DonePrinting();
    if (!printInPlace) {
        const LongPt back = printOrigin;
        ScrollTo(&back, false);
    }
    printDone = 0;
    Refresh();
}

int32_t CDataTable::RowsPerPage(int16_t pageHeight) {
    return std::max<int32_t>(1, (pageHeight - kTitleStrip) / cellHeight - titleRows);
}

void CDataTable::Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) {
    const int32_t last = lastRowWithData(1, numRows, 2, numCols);
    const int32_t dataRows = std::max<int32_t>(0, last - titleRows);
    const int32_t pages = std::max<int32_t>(1, (dataRows + RowsPerPage(pageHeight) - 1) / RowsPerPage(pageHeight));
    printer->SetStrips(1, static_cast<int16_t>(std::min<int32_t>(pages, 32000)));
    printer->SetAllStripWidths(pageWidth);
    printer->SetAllStripHeights(pageHeight);
}

void CDataTable::PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages*) {
    const int32_t rowsPerPage = RowsPerPage(pageHeight);
    int32_t dataWidth = 0, dataHeight = 0;
    GetDataExtent(&dataWidth, &dataHeight);
    if (titleRows * cellHeight + static_cast<int32_t>(pageNum) * rowsPerPage * cellHeight >= dataHeight) printDone = 2;
    // Across: page hPage starts with the first column that did not fit on the page before,
    // right of the repeated row-number column.
    const int32_t w1 = GetColumnWidth(1);
    int32_t firstCol = 0;
    if (tableKind != kPlotGrid && dataWidth > pageWidth) {
        for (int32_t page = 1; page < hPage; ++page) {
            int32_t used = w1;
            while (firstCol + 2 <= numCols && used + GetColumnWidth(firstCol + 2) <= pageWidth) {
                used += GetColumnWidth(firstCol + 2);
                ++firstCol;
            }
        }
    }
    // Down: the page's band of data rows follows the title rows.
    position.v = (pageNum - 1) * rowsPerPage;
    const int32_t px = calcCSpan(2, firstCol + 1) - calcCSpan(2, position.h + 1);
    OffsetLongRect(&frame, px, 0);
    OffsetLongRect(&aperture, px, 0);
    horizOrigin += px;
    position.h = firstCol;
    const int32_t bandHeight = (rowsPerPage + titleRows) * cellHeight + 1;
    const int32_t bandWidth = std::min<int32_t>(pageWidth, calcCSpan(1, numCols) - calcCSpan(2, firstCol + 1) + 1);
    LongRect area{frame.top, frame.left, frame.top + bandHeight, frame.left + bandWidth};
    // The band is drawn below the page's title strip, and the window's title above it.
    ShiftedOrigin shifted(vertOrigin, -kTitleStrip);
    FrameToWindR(&area, &cPageArea);
    ForceNextPrepare();
    Rect r{};
    FrameToWindR(&area, &r);
    DrawAll(&r);
    Prepare();
    Rect band{};
    FrameToQDR(&area, &band);
    PrintWindowTitle(band);
    cPageArea = Rect{0, 0, 0, 0};
    ForceNextPrepare();
}
