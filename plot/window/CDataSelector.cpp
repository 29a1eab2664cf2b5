// plot/window/CDataSelector.cpp
#include "plot/window/CDataSelector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "blockcall/NumberFormat.h"
#include "framework/text/CClipboard.h"
#include "framework/text/RightClickPopup.h"
#include "framework/menus/CBartender.h"
#include "framework/views/ShellForViews.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/ShellForWindows.h"
#include "framework/controls/CScrollPane.h"
#include "model/blocks/CBlock.h"
#include "modelwindow/CWorkShtPane.h"
#include "plot/model/CGrafData.h"
#include "plot/pane/CPlotPane.h"
#include "plot/window/CPlotterParts.h"
#include "plot/utilities/PlotDrawing.h"
#include "toolbox/dialogs/DialogItems.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/textedit/TextEdit.h"

// Shows a plot's signals as an editable table: column 1 holds the time or point number and each
// later column one signal, while row 1 shows the values at a graph point, row 2 the titles, and
// the points start at row 3. DrawItem asks getValue for a number or a NaN code meaning blank or
// text, then writes the result through FitValueText or getTitle. Edits reach the plot model
// through setValue, and paste, clear and UpdateDT mark the plot pane's picture stale so that the
// graph follows. A clone is never dormant.
DEFINE_CLASS_INFO(CDataSelector, CDataTable)

namespace {

constexpr unsigned char kEllipsis = 0xC9;
constexpr int16_t kCellGap = 4;   // pixels kept free between a number and the next cell
constexpr int32_t kCmdPasteLinkFromClipboard = 9005;

// For these plot types the first column holds times; for the others getValue fills it with the
// point's number, counted from 0.
bool TimeAxisPlot(int16_t type) { return type == kTimeLine || type == kStripChart || type == kBarPlot; }

// The leading decimal number of a text, as atof reads it; 0 without one.
double LeadingNumber(ConstStr255Param text) {
    // A Pascal text has a length byte and need not end in a zero, so it is copied into a string
    // that atof can read.
    std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
    return std::atof(s.c_str());
}

// Dialog 900: the start and end times of pasted columns. True when OK ends it; both times
// are read either way.
Boolean AskStartEndTimes(double* start, double* end) {
    DialogPtr dialog = GetNewDialog(kStartEndTimeDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    // Neither time is written on this path, so callers set 0 and 10 beforehand.
    if (dialog == nullptr) return false;
    auto setText = [&](int16_t item, const char* text) {
        int16_t kind;
        Handle h;
        Rect box;
        GetDialogItem(dialog, item, &kind, &h, &box);
        Str255 p;
        p[0] = static_cast<unsigned char>(std::strlen(text));
        std::memcpy(p + 1, text, p[0]);
        SetDialogItemText(h, p);
    };
    auto number = [&](int16_t item) {
        int16_t kind;
        Handle h;
        Rect box;
        GetDialogItem(dialog, item, &kind, &h, &box);
        Str255 p;
        GetDialogItemText(h, p);
        return LeadingNumber(p);
    };
    setText(3, "0");
    setText(4, "10");
    ShowWindow(dialog);
    int16_t hit = 0;
    while (hit != 1 && hit != 2) ModalDialog(nullptr, &hit);
    *start = number(3);
    *end = number(4);
    // The items belong to the dialog, so both fields have to be read before it is disposed.
    DisposeDialog(dialog);
    return hit == 1;
}

}  // namespace

void CDataSelector::IDataSelector(CView* anEnclosure, CBureaucrat* aSupervisor, CGrafData* aPlot, CBlock* block,
                                  Boolean isClone) {
    // GridSize below reads the plot's signals, so this must be set first.
    plot = aPlot;
    plotPane = nullptr;
    pointShown = dataGrown = false;
    clone = isClone;
    int32_t rows = 0, columns = 0;
    GridSize(&rows, &columns);
    // Rows and columns are passed without the two heading rows and the time column: three signals
    // of at most 10 points make a grid of 12 by 4, passed as 10 and 3.
    IDataTable(anEnclosure, aSupervisor, block, 0, 0, rows - 2, columns - 1, kPlotTableColumnWidth,
               kPlotTableRowHeight, 2, 1, isClone);
    tableKind = kPlotGrid;
    GetFNum(reinterpret_cast<ConstStr255Param>("\x06.tools"), &toolsFont);
    itemType = kPlotTableItemKind;
    const int32_t blockNumber = block != nullptr ? block->globalIndex : 0;
    // Packs block, item kind and plot number into one ID. The parts stay apart while plot numbers
    // are below 1024 and kinds below 32.
    SetID(blockNumber * 32768 + kPlotTableItemKind * 1024 + plot->plotNumber);
    SetIndexTypeDMItems(blockNumber, kPlotTableItemKind, plot->plotNumber, 0);
    // Eight bytes are the length 7 and its letters. The name must be in place before the width
    // lookup below, which uses it as its key.
    std::memcpy(itemName, "\x07Plotter", 8);
    // Column widths the block kept for its plotter table from an earlier window.
    widthEntry = block != nullptr ? block->ColumnWidthRecord(itemName) : 0;
}

void CDataSelector::RestoreBackground() {
    // The table's own enclosure may be the scroll pane around it.
    CView* place = enclosure;
    if (place != nullptr && member(place, CScrollPane)) place = static_cast<CScrollPane*>(place)->enclosure;
    // A worksheet pane or plotter dialog pane keeps a white background, as printing does; in other
    // places the system background comes back.
    const bool plainPlace = place != nullptr && (member(place, CWorkShtPane) || member(place, CPlotterDlgPane));
    if (!printing && !plainPlace)
        TheShellForWindows().SetSystemBackground();
    else
        BackColor(whiteColor);
}

void CDataSelector::GridSize(int32_t* rows, int32_t* columns) const {
    // The longest signal sets the height: signals of 5 and 8 points give 2 + 8 = 10 rows. A plot
    // without signals still has its two heading rows and the first column.
    int32_t longest = 0;
    for (int32_t i = 0; i < plot->signalCount; ++i)
        if (const PlotSignalRec* s = plot->Signal(i)) longest = std::max(longest, s->pointCount);
    *rows = std::max<int32_t>(2 + longest, 2);
    *columns = 1 + plot->signalCount;
}

Boolean CDataSelector::Dormant() const {
    // Drawing and cell refreshes stop while the plot hides this part or its pane stands beyond
    // page 1. Without a pane only the hidden part counts.
    return !clone && (plot->hiddenPart == 2 || (plotPane != nullptr && plotPane->page > 1));
}

// The table works before this call too: plotPane starts null, and each use of it tests for that.
void CDataSelector::AssignPlotPane(CPlotPane* aPane) { plotPane = aPane; }

double CDataSelector::getValue(int32_t visRow, int32_t col, int32_t absRow, Boolean drawing, int16_t* format) {
    (void)visRow;
    if (drawing) {
        if (absRow == 1) return CellCode(kCellBlank);
        if (absRow == 2) {
            // The colour sample is drawn here, as a side effect of asking for the value, before
            // DrawItem writes the title beside it.
            colorBar(2, col, absRow);
            return CellCode(kCellText);
        }
    }
    // While drawing, column hpos() + 1 shows the times too, in place of the signal that belongs
    // there. Outside drawing only column 1 is time, so that signal's own values can still be read.
    const int32_t timeColumn = drawing ? hpos() + 1 : 1;
    const int32_t p = absRow - 3;
    if (col == timeColumn || col == 1) {
        if (!TimeAxisPlot(plot->plotType)) {
            *format = 2;
            return p;
        }
        *format = 0;
        if (plot->tableTimeFromSamples) return plot->GetFunctionTimeValue(0, p, true);
        return plot->GetTimeValue(p);
    }
    // Column 2 is signal 0 and row 3 is point 0, so column 4, row 5 reads point 2 of signal 2.
    // Signals shorter than the longest one give blank cells below their last point.
    const int32_t signal = col - 2;
    const PlotSignalRec* s = plot->Signal(signal);
    if (s == nullptr || p < 0 || p >= s->pointCount || p >= s->capacity / 8) return CellCode(kCellBlank);
    *format = s->numberFormat;
    return plot->GetPt(signal, p);
}

void CDataSelector::getTitle(int32_t absRow, int32_t col, Str255 text, Boolean drawing) {
    (void)absRow;
    text[0] = 0;
    const int32_t timeColumn = drawing ? hpos() + 1 : 1;
    if (col != timeColumn && col != 1) {
        if (const PlotSignalRec* s = plot->Signal(col - 2)) std::memcpy(text, s->name, s->name[0] + 1u);
    } else if (plot->plotType == kTimeLine || plot->plotType == kStripChart) {
        std::memcpy(text, plot->xName, plot->xName[0] + 1u);
    } else {
        GetIndString(text, kTimeColumnTitles, plot->plotType == kBarPlot ? 3 : 1);
    }
    // A name of 20 characters keeps its first 15 and an ellipsis. DrawItem may cut the result
    // further to fit the cell.
    if (text[0] > 16) {
        text[0] = 16;
        text[16] = kEllipsis;
    }
}

void CDataSelector::DrawItem(int32_t visRow, int32_t col, int32_t absRow, Rect* box, int16_t just) {
    if (col < 1 || col > numCols || absRow < 1 || absRow > numRows) return;
    Prepare();
    // The graph above leaves the window's colour as the port's background when it has
    // drawn; a plot window's cells are white.
    if (!clone) BackColor(whiteColor);
    // The whole cell, not only the text's box: a cell redrawn as its selection goes would
    // keep the selection's colour in the margins the time column leaves beside its text.
    EraseRect(box);
    int16_t format = 0;
    const double v = getValue(visRow, col, absRow, true, &format);
    // getValue may have run colorBar, which changes the port's font, colours and background, so
    // the drawing state is set up again before the text.
    Prepare();
    fixFont(1);
    if (!clone) BackColor(whiteColor);
    const int32_t code = isItNanD(v);
    // Code 1 covers unmarked NaNs and infinities, so these leave the erased cell empty just as a
    // blank one does.
    if (code == kCellBlank || code == 1) return;
    const bool timeColumn = col == hpos() + 1 || col == 1;
    const bool corner = timeColumn && absRow == 2;
    Rect r = *box;
    // The left edge moves right (room for the colour sample under a title); moving the
    // whole box would put right-justified text under the next column, which erases it.
    if (timeColumn || absRow == 2) {
        TextFace(bold);
        if (!corner) {
            r.left = static_cast<int16_t>(r.left + 12);
            if (timeColumn) r.right = static_cast<int16_t>(r.right - 3);
        }
    }
    const bool title = code == kCellText;
    if (title && !timeColumn) r.left = static_cast<int16_t>(r.left + 5);
    // Titles right of column 1 start at the left and everything else ends at the right, unless the
    // caller passes a non-zero justification.
    int16_t justification = (absRow == 2 && col != 1) ? teFlushLeft : teFlushRight;
    if (just != 0) justification = just;
    Str255 text;
    if (title) {
        getTitle(absRow, col, text, true);
        // The limit counts the ellipsis: a signal name of 14 letters is drawn as eight letters and
        // an ellipsis.
        const int16_t limit = corner ? 12 : 9;
        if (text[0] > limit) {
            text[0] = static_cast<unsigned char>(limit);
            text[limit] = kEllipsis;
            r.right = static_cast<int16_t>(r.right + 1);
        }
    } else {
        FitValueText(v, format, &r, text);
    }
    TETextBox(text + 1, text[0], &r, justification);
    TextFace(0);
}

void CDataSelector::FitValueText(double value, int16_t format, const Rect* box, unsigned char* text) {
    const int16_t room = static_cast<int16_t>(box->right - box->left - kCellGap);
    myFormatter(value, format, text, box, 0, 0);
    // The field's width in characters is reckoned from the width of '8'; signs, points
    // and exponents may be wider, so the drawn width decides.
    for (int16_t digits = static_cast<int16_t>(text[0] - 1); digits >= 1 && StringWidth(text) > room; --digits) {
        Str255 fewer;
        myFormatter(value, format, fewer, box, digits, 0);
        if (fewer[0] != 0 && fewer[1] != '#') std::memcpy(text, fewer, static_cast<size_t>(fewer[0]) + 1);
    }
    if (StringWidth(text) <= room) return;
    // Nothing fits whole: cut where the width runs out, the last kept character becoming
    // the ellipsis, as the dialogs' tables cut their texts.
    int16_t width = 0;
    for (int16_t i = 1; i <= text[0]; ++i) {
        width = static_cast<int16_t>(width + CharWidth(static_cast<int16_t>(text[i])));
        if (width > room) {
            // With room for 30 pixels and characters 7 wide, the fifth reaches 35, so 4 are kept:
            // three characters and the ellipsis. The lower limit of 1 leaves at least the
            // ellipsis.
            const int16_t keep = static_cast<int16_t>(std::max(i - 1, 1));
            text[keep] = kEllipsis;
            text[0] = static_cast<unsigned char>(keep);
            return;
        }
    }
}

void CDataSelector::colorBar(int16_t kind, int32_t column, int32_t dataRow) {
    (void)dataRow;
    // The time column at hpos() + 1 and the columns before it get no sample; with hpos() at 0 the
    // first one drawn is column 2.
    if (kind != 2 || column <= hpos() + 1 || column > numCols) return;
    const PlotSignalRec* s = plot->Signal(column - 2);
    if (s == nullptr) return;
    BackColor(whiteColor);
    static const Pattern* kPatterns[] = {&qd.black, &qd.dkGray, &qd.gray, &qd.ltGray};
    // The clamp keeps the index inside the four patterns whatever number the signal holds.
    const Pattern* pattern = kPatterns[std::clamp<int16_t>(s->pattern, 0, 3)];
    PenPat(pattern);
    TextFont(1);
    // The time column stays at the left, so its width is added to that of the columns between it
    // and this one: with hpos() 2, column 5 starts after columns 1 and 4.
    const int16_t x = static_cast<int16_t>(column == 1 ? 1 : calcCSpan(hpos() + 2, column - 1) + calcCSpan(1, 1));
    const int16_t y = static_cast<int16_t>(2 * cellHeight - 1);
    MoveTo(x, y);
    TextFace(bold);
    DrawChar(static_cast<char>(s->plotChar));
    RGBColor c = s->color == kPaletteCustom ? RGBColor{s->rgb[0], s->rgb[1], s->rgb[2]} : RGBTab(s->color);
    RGBForeColor(&c);
    Rect square{static_cast<int16_t>(y - cellHeight), static_cast<int16_t>(x + 5),
                static_cast<int16_t>(y - cellHeight + 15), static_cast<int16_t>(x + 20)};
    InsetRect(&square, 1, 1);
    square.top = static_cast<int16_t>(square.top + 1);
    square.bottom = static_cast<int16_t>(square.bottom - 1);
    square.right = static_cast<int16_t>(square.right - 1);
    FillRect(&square, pattern);
    PenNormal();
    ForeColor(blackColor);
    // Clearing the inside turns the filled square into a frame, with white space for the symbol.
    InsetRect(&square, 2, 2);
    square.right = static_cast<int16_t>(square.right - 1);
    EraseRect(&square);
    // This starts from where DrawChar left the pen, since the rectangle calls between do not move
    // it. The symbol's place therefore depends on the width of the character.
    Move(6, 7);
    DrawSymbol(3, s->symbol, 1, 1, static_cast<char>(s->plotChar));
    fixFont(0);
}

void CDataSelector::setValue(double value, int32_t absRow, int32_t col) {
    const int32_t p = absRow - 3, signal = col - 2;
    const PlotSignalRec* s = plot->Signal(signal);
    if (s != nullptr && p >= 0) {
        if (p < s->pointCount && p < s->capacity / 8) {
            // An existing point is overwritten, while the row just below the last point appends
            // one. With 5 points, row 8 is point 5 and extends the signal; row 9 is ignored, so no
            // gap can arise.
            plot->SetPt(signal, p, value);
        } else if (p == s->pointCount) {
            plot->EnlargePt(signal, p, value);
            dataGrown = true;
        }
    }
    RestoreBackground();
}

void CDataSelector::refreshData(int32_t signal) {
    const PlotSignalRec* s = plot->Signal(signal);
    if (s == nullptr) return;
    numRows = std::max<int32_t>(numRows, s->pointCount + 2);
    if (numCols < plot->signalCount) numCols = plot->signalCount + 1;
    if (Dormant()) return;
    // Point 0 stands in row 3, so this is the row of the point at lastIndex.
    const int32_t r = s->lastIndex + 3;
    refreshCell(r, 1);
    refreshCell(r, signal + 2);
    // These plot types spread one series over neighbouring signals, so the next column is
    // refreshed with it; error bars take four columns in all.
    if (plot->plotType == kXYLine || plot->plotType == kWorm || plot->plotType == kErrorBars) refreshCell(r, signal + 3);
    if (plot->plotType == kErrorBars) {
        refreshCell(r, signal + 4);
        refreshCell(r, signal + 5);
    }
}

void CDataSelector::refreshBounds() {
    int32_t rows = 0, columns = 0;
    GridSize(&rows, &columns);
    // The counts are brought up to date even while the table is dormant, so they are right when it
    // shows again.
    numCols = columns;
    numRows = rows;
    // A clone follows the plotter whatever its window hides.
    if (Dormant()) return;
    CDataTable::refreshBounds();
}

void CDataSelector::showPoint(double x, double y1, double y2) {
    if (plot->hiddenPart == 2) return;
    BackColor(whiteColor);
    // Tells clearPoint that row 1 holds values to erase.
    pointShown = true;
    if (plot->plotType == kTimeLine || plot->plotType == kStripChart) forceCell(1, 1, x, 0);
    for (int32_t i = 0; i < plot->signalCount; ++i) {
        const PlotSignalRec* s = plot->Signal(i);
        double v;
        if (plot->isScatterPlot())
            v = i % 2 == 0 ? x : (s->onY2 ? y2 : y1);
        else
            v = plot->GetSignalValue(i, x);
        forceCell(1, i + 2, v, s->numberFormat);
    }
}

void CDataSelector::clearPoint() {
    if (!pointShown) return;
    pointShown = false;
    Prepare();
    // The cap keeps the summed width within a 16-bit coordinate, whose largest value is 32767.
    const Rect row{0, 0, cellHeight, static_cast<int16_t>(std::min<int32_t>(calcCSpan(1, plot->signalCount + 1), 32000))};
    TheShellForViews().EraseRectKorvan(&row);
    RestoreBackground();
}

void CDataSelector::Draw(Rect* area) {
    // Printing goes ahead even when the table is dormant on screen.
    if (!clone && !printing && Dormant()) return;
    CDataTable::Draw(area);
}

void CDataSelector::UpdateDT() {
    Refresh();
    if (plotPane != nullptr) {
        plotPane->pictureStale = true;
        plotPane->Refresh();
    }
}

void CDataSelector::PasteCmd() {
    // setValue raises this flag when it appends a point, so clearing it first makes the test below
    // speak of this paste alone.
    dataGrown = false;
    CDataTable::PasteCmd();
    if (plotPane == nullptr) return;
    plotPane->pictureStale = true;
    plotPane->Refresh();
    if (dataGrown)
        for (int32_t i = 0; i < plot->signalCount; ++i) refreshData(i);
}

void CDataSelector::ClearCmd() {
    CDataTable::ClearCmd();
    if (plotPane == nullptr) return;
    plotPane->pictureStale = true;
    plotPane->Refresh();
}

void CDataSelector::addData(Handle text, int16_t delimiterCode, int32_t count, Boolean progress) {
    const int32_t before = numRows;
    CDataTable::addData(text, delimiterCode, count, progress);
    const int32_t span = selBottom - selTop + 1;
    // Times are asked for only on a time line, and only when the table has at most three rows more
    // than the selection or when count is negative.
    if (plot->plotType != kTimeLine || !(numRows <= span + 3 || count < 0)) return;
    double start = 0, end = 10;
    const Boolean accepted = AskStartEndTimes(&start, &end);
    plot->startTime = start;
    plot->endTime = end;
    if (!accepted) return;
    // At least 2, so that the division below never has a zero divisor. Eleven rows from 0 to 10
    // give a step of 10 / 10 = 1.
    const int32_t n = std::max<int32_t>(rowsRead > 0 ? rowsRead : numRows - before, 2);
    plot->timeStep = (end - start) / (n - 1);
    for (int32_t c = std::max<int32_t>(2, selLeft); c <= selRight; ++c) {
        const PlotSignalRec* s = plot->Signal(c - 2);
        // A signal longer than the pasted run is cut to its length. The loop starts at column 2
        // because column 1 is time and has no signal.
        if (s != nullptr && s->pointCount > n) plot->shrinkSignal(c - 2, n);
        refreshBounds();
    }
}

Boolean CDataSelector::startEndTime() {
    double start = 0, end = 10;
    const Boolean accepted = AskStartEndTimes(&start, &end);
    plot->startTime = start;
    plot->endTime = end;
    return accepted;
}

void CDataSelector::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    if (!GetWantsClicks()) return;
    if (supervisor != nullptr && member(supervisor, CDirector)) {
        CDirector* box = static_cast<CDirector*>(supervisor);
        if (!box->IsActive()) box->Activate();
        // The plot pane gives up the focus before the table takes it as the window's gopher.
        if (plotPane != nullptr && box->gopher == plotPane) plotPane->Deactivate();
        box->gopher = this;
    }
    plot->focusPane = 2;
    // A click that ends an edit in the graph does only that; selecting a cell takes another click.
    if (plotPane != nullptr && plotPane->editing) {
        plotPane->CommitEdit(false, 0);
        return;
    }
    CDataTable::DoClick(hitPt, modifierKeys, when);
}

void CDataSelector::DoRightClick() {
    const bool selection = HasSelection();
    const bool text = GetScrap(nullptr, 'TEXT', nullptr) > 0;
    Str255 labels;
    // Picks one of four menus: 1 with neither text on the scrap nor a selection, 2 with text, 3
    // with a selection, 4 with both.
    GetIndString(labels, kTableRightClickTexts, static_cast<int16_t>(1 + (text ? 1 : 0) + (selection ? 2 : 0)));
    static constexpr int32_t kItemCommands[] = {kCmdCut, kCmdCopy, kCmdPaste, kCmdClear, kCmdSelectAll};
    const int16_t item = RightClickPopup(labels);
    // Items count from 1 and the table from 0; a result outside 1 to 5 runs no command.
    if (item >= 1 && item <= 5) DoCommand(kItemCommands[item - 1]);
}

void CDataSelector::UpdateMenus() {
    CDataTable::UpdateMenus();
    // This follows the base call so that nothing done there can enable the command again.
    gBartender->DisableCmd(kCmdPasteLinkFromClipboard);
}

void CDataSelector::Dawdle(int32_t* maxSleep) {
    if (plotPane != nullptr) plotPane->Dawdle(maxSleep);
}

void CDataSelector::Adapt(double value, Boolean how, int16_t key) {
    CDataTable::Adapt(value, how, key);
    // A clone drops its selection when `how` is false, unless the focus is on the table itself or
    // its edit box.
    if (clone && !how && gGopher != this && gGopher != reinterpret_cast<CBureaucrat*>(itsEditBox)) Deselect();
}
