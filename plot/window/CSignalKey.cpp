// plot/window/CSignalKey.cpp
#include "plot/window/CSignalKey.h"

#include <cmath>
#include <cstring>
#include <string>

#include "framework/app/CApplication.h"
#include "framework/menus/CColorBartender.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotViews.h"
#include "plot/pane/CPlotEditBox.h"
#include "plot/pane/CPlotPane.h"
#include "plot/pane/PlotPopups.h"
#include "plot/utilities/PlotDrawing.h"
#include "plot/window/KeyPictures.h"
#include "shell/ErrorAlert.h"
#include "shell/host/FrameWindow.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/colorpicker/ColorPicker.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Shows one row per signal with its name, colour, line, symbol, format, axis and visibility, and
// lets clicks change them. A click sets currentCell, and DoCommand takes the row from there and
// the column from the command. It opens a popup or flips a flag, stores the value in the signal
// and those tied to it, redraws the cell and sends a change task; Modify sets a value directly,
// without a task. Names take another way, through modifyName and newLabel. Graph and table are
// left alone while the plot's deferredUpdate is set.
DEFINE_CLASS_INFO(CSignalKey, CPanoramaPlus)

namespace {

// Columns of the key.
enum Column : int16_t { kName = 1, kColor, kWidth, kPattern, kStyle, kSymbol, kFormat, kFormat2, kY2, kShown };

// The colour menu's commands; its items 8 and 9 stand for the signal's own colour.
constexpr int32_t kColorMenuFirstCommand = 7000;

// Left edge of a column's cell.
int16_t CellLeft(int16_t column) {
    // Columns 7 and 8 are one wide format cell, so column 8 answers with the left edge of column
    // 7.
    if (column == kName) return 1;
    if (column == kFormat2) column = kFormat;
    return static_cast<int16_t>(51 + kKeyColumnWidth * (column - 2));
}

// A cell's box of the given width from its top and left.
Rect CellBox(int16_t top, int16_t left, int16_t width) {
    // The height of 15 leaves the row's grid line, one pixel, uncovered.
    return Rect{top, left, static_cast<int16_t>(top + 15), static_cast<int16_t>(left + width)};
}

// Symbols 8 and 9 are shown and offered in swapped order.
int16_t ShownSymbol(int16_t symbol) { return symbol == 8 ? 9 : symbol == 9 ? 8 : symbol; }

// Stores a Pascal string cut to the limit, so the field needs limit + 1 bytes. The length byte is
// written to match the characters really copied.
void StorePascal(unsigned char* field, ConstStr255Param text, int limit) {
    const uint8_t n = static_cast<uint8_t>(std::min<int>(text[0], limit));
    std::memcpy(field + 1, text + 1, n);
    field[0] = n;
}

}  // namespace

void CSignalKey::ISignalKey(CView* anEnclosure, CBureaucrat* aSupervisor, CGrafData* aPlot, CPlotPane* aPane,
                            CObject* aTable) {
    // Elastic both ways: the key grows with its scroll pane as rows are added.
    IPanoramaPlus(anEnclosure, aSupervisor, 212, kKeyRowHeight, 0, 0, sizELASTIC, sizELASTIC);
    SetWantsClicks(true);
    plot = aPlot;
    plotPane = aPane;
    dataTable = aTable;
    nameEditor = nullptr;
    grid = true;
    rows = 0;
    currentCell = 0;
    editedRow = 0;
    nameEditing = false;
}

void CSignalKey::Dispose() {
    // A name still being typed is accepted while the editor and the plot can still be reached.
    if (nameEditing && nameEditor != nullptr) nameEditor->accept(false, 0);
    CPanoramaPlus::Dispose();
}

// Tells which rows carry their own settings. In an XY pair that is the odd signal, counted from 0,
// and in an error bar group the first of four. The remaining rows show only name and number
// format, because their other settings follow the main signal.
Boolean CSignalKey::ShowsAllColumns(int32_t signal) const {
    switch (plot->plotType) {
    case kXYLine:
    case kWorm: return signal % 2 == 1;
    case kErrorBars: return signal % 4 == 0;
    default: return true;
    }
}

// Returns a cell number counted from 1, row by row, or 0 outside the rows and columns. With rows
// 16 high, v = 16 is still row 1 and v = 17 is row 2; h = 50 is the name and h = 51 the colour
// column.
int16_t CSignalKey::FindItem(Point pt) {
    const int16_t row = static_cast<int16_t>((pt.v - 1) / kKeyRowHeight + 1);
    const int16_t column = static_cast<int16_t>(pt.h < 51 ? 1 : (pt.h - 51) / kKeyColumnWidth + 2);
    // The test of pt.v is needed beside the row test, since v = 0 divides to 0 and would count as
    // row 1.
    if (pt.v < 1 || row < 1 || row > rows || column < 1 || column > kKeyColumns) return 0;
    return static_cast<int16_t>((row - 1) * kKeyColumns + column);
}

void CSignalKey::AdjustCursor(Point where, RgnHandle mouseRgn) {
    LongPt framed;
    WindToFrame(where, &framed);
    const int16_t cell = FindItem(Point{static_cast<int16_t>(framed.v), static_cast<int16_t>(framed.h)});
    if (cell != 0 && OurWindowOnTop()) {
        // The number format spans columns 7 and 8: one caption for both.
        const int16_t column = static_cast<int16_t>((cell - 1) % kKeyColumns + 1);
        const int16_t caption = column <= kKeyFormatColumn ? column : static_cast<int16_t>(column - 1);
        AskForToolTip(kKeyCaptions, caption, cell, nullptr);
    }
    CPanoramaPlus::AdjustCursor(where, mouseRgn);
}

// The click arrives in the key's own coordinates already.
void CSignalKey::DoClick(Point hitPt, int16_t, int32_t) {
    currentCell = FindItem(hitPt);
    // The remainder gives the column alone; the row stays behind in currentCell, where DoCommand
    // and popup look for it.
    if (currentCell != 0) DoCommand(kKeyFirstCommand + (currentCell - 1) % kKeyColumns + 1);
}

// Reads a setting as the plain number that Modify and the change task work with. Colours pass
// through CTab here and back through TabC when stored. A missing signal and the name column both
// give 0.
int16_t CSignalKey::FieldValue(int32_t signal, int16_t column) const {
    const PlotSignalRec* s = plot->Signal(signal);
    if (s == nullptr) return 0;
    switch (column) {
    case kColor: return CTab(s->color);
    case kWidth: return s->width;
    case kPattern: return s->pattern;
    case kStyle: return s->style;
    case kSymbol: return s->symbol;
    case kFormat:
    case kFormat2: return s->numberFormat;
    case kY2: return s->onY2;
    case kShown: return s->state;
    default: return 0;
    }
}

// Opens a menu at the current cell and returns the chosen command less firstCommand, or current if
// nothing was chosen. Values counted from 0 are passed one higher and lowered again by the caller:
// pattern 2 goes in as 3, which checks command 7023, and choosing 7025 returns 5, stored as 4.
int16_t CSignalKey::popup(int16_t current, int16_t menu, int32_t firstCommand, Boolean refreshGraph,
                          Boolean refreshTable) {
    const int16_t row = static_cast<int16_t>((currentCell - 1) / kKeyColumns + 1);
    const int16_t column = static_cast<int16_t>((currentCell - 1) % kKeyColumns + 1);
    PlotPopup p = PopupFromMenu(menu);
    // An empty rectangle marks just the cell's top left corner, which is then converted to screen
    // coordinates.
    LongRect at{kKeyRowHeight * (row - 1), 51 + kKeyColumnWidth * (column - 2), kKeyRowHeight * (row - 1),
                51 + kKeyColumnWidth * (column - 2)};
    Rect global;
    FrameToGlobalR(&at, &global);
    p.where = Point{global.top, global.left};
    p.current = current;
    if (firstCommand == kColorMenuFirstCommand) {
        if (CColorBartender* bartender = TheColorBartender()) {
            const PlotSignalRec* s = plot->Signal(row - 1);
            const RGBColor custom = s != nullptr ? RGBColor{s->rgb[0], s->rgb[1], s->rgb[2]} : RGBColor{0, 0, 0};
            // Both items take the signal's own colour before the menu opens, since the bartender's
            // entries are shared by the rows.
            bartender->SetCmdColor(kColorMenuFirstCommand + 8, custom);
            bartender->SetCmdColor(kColorMenuFirstCommand + 9, custom);
        }
    }
    for (PlotPopupItem& item : p.items) item.checked = item.command == firstCommand + current;
    // The style, symbol and number format menus show each item's picture beside it.
    if (menu == int16_t(KeyPicture::kStyle) || menu == int16_t(KeyPicture::kFormat)) {
        p.pictureWidth = menu == int16_t(KeyPicture::kFormat) ? 31 : 15;
        // Menu items count from 1 and the pictures from 0.
        p.picture = [menu](int16_t item, const Rect& box) { DrawKeyPicture(KeyPicture(menu), int16_t(item - 1), box); };
    } else if (menu == int16_t(KeyPicture::kSymbol)) {
        p.pictureWidth = 15;
        p.picture = [](int16_t item, const Rect& box) {
            DrawKeyPicture(KeyPicture::kSymbol, ShownSymbol(int16_t(item - 1)), box);
        };
    }
    const int32_t chosen = ChoosePopup(p);
    const int16_t result = chosen == 0 ? current : static_cast<int16_t>(chosen - firstCommand);
    // Asks for the redraw only on a real change. The caller stores the value after this returns.
    if (result != current && !plot->deferredUpdate) {
        if (refreshGraph && plotPane != nullptr) {
            plotPane->pictureStale = true;
            plotPane->Refresh();
        }
        if (refreshTable && dataTable != nullptr) ThePlotViews().RefreshTable(dataTable);
    }
    return result;
}

// Lets the user pick the signal's own colour and stores only its red, green and blue; DoCommand
// then sets the colour number. Returns false when the signal is missing or the dialog is
// cancelled, and nothing is changed then.
Boolean CSignalKey::customColor(int16_t row) {
    PlotSignalRec* s = plot->Signal(row - 1);
    if (s == nullptr) return false;
    // The colour dialog, with an empty prompt, starts from the signal's custom colour.
    const RGBColor given{s->rgb[0], s->rgb[1], s->rgb[2]};
    RGBColor c = given;
    const unsigned char noPrompt[1] = {0};
    const Boolean picked = GetColor(Point{-1, -1}, noPrompt, &given, &c);
    RepaintAfterColorPicker();
    if (!picked) return false;
    auto store = [&](PlotSignalRec* r) {
        r->rgb[0] = c.red;
        r->rgb[1] = c.green;
        r->rgb[2] = c.blue;
    };
    store(s);
    if (plot->isScatterPlot()) {
        // Signals count from 0 and rows from 1, so row - 2 is the signal before this one: for row
        // 2 it is signal 0, the X of the pair.
        if (PlotSignalRec* x = plot->Signal(row - 2)) store(x);
    }
    return true;
}

void CSignalKey::DoCommand(int32_t theCommand) {
    if (theCommand <= kKeyFirstCommand || theCommand > kKeyFirstCommand + kKeyColumns) {
        CPanoramaPlus::DoCommand(theCommand);
        return;
    }
    // Open edits are finished before the signal is looked up, so that an unfinished label or name
    // does not mix with this change.
    if (plotPane != nullptr && plotPane->editing) plotPane->CommitEdit(false, 0);
    if (nameEditing && nameEditor != nullptr) nameEditor->accept(false, 0);
    const int16_t column = static_cast<int16_t>(theCommand - kKeyFirstCommand);
    // The row comes from the last click, not from the command. If currentCell is 0, the division
    // truncates to 0 and row 1 is used.
    const int16_t row = static_cast<int16_t>((currentCell - 1) / kKeyColumns + 1);
    const int32_t signal = row - 1;
    PlotSignalRec* s = plot->Signal(signal);
    if (s == nullptr) return;
    // Name and number format belong to each signal by itself, so they stay open in rows whose
    // other cells are blank.
    if (column != kName && column != kFormat && column != kFormat2 && !ShowsAllColumns(signal)) return;
    const bool bar = plot->plotType == kBarPlot;
    // Kept from before the popup, both to notice that nothing changed and for the change task.
    const int16_t oldValue = FieldValue(signal, column);
    int16_t newValue = oldValue;
    bool pickedCustom = false;
    auto redrawPane = [&] {
        if (!plot->deferredUpdate && plotPane != nullptr) {
            plotPane->pictureStale = true;
            plotPane->Refresh();
        }
    };
    switch (column) {
    case kName:
        modifyName(row);
        if (supervisor != nullptr) supervisor->NotifyClean(nullptr);
        // Renaming ends here: the text arrives later through newLabel, and no change task is made
        // for it.
        return;
    case kColor: {
        int16_t item = popup(static_cast<int16_t>(CTab(s->color) + 1), 60, kColorMenuFirstCommand, true, true);
        // Item 9 asks for a new colour first. It is then replaced by the number of the custom
        // colour, and cancelling the dialog leaves the signal as it was.
        if (item == 9) {
            if (!customColor(row)) return;
            item = static_cast<int16_t>(kPaletteCustom + 1);
            pickedCustom = true;
        }
        newValue = static_cast<int16_t>(item - 1);
        break;
    }
    // The width is passed as it is, without the shift by one that the settings counted from 0
    // need.
    case kWidth: newValue = popup(s->width, 61, 7010, true, true); break;
    case kPattern: newValue = static_cast<int16_t>(popup(static_cast<int16_t>(s->pattern + 1), 62, 7020, true, true) - 1); break;
    case kStyle:
        if (bar) return;
        newValue = static_cast<int16_t>(popup(static_cast<int16_t>(s->style + 1), 63, 7030, true, true) - 1);
        break;
    case kSymbol: {
        // Bar plots offer no symbol, and a signal that has symbol 10 keeps it.
        if (bar || s->symbol == 10) return;
        // The menu works in shown order. Stored symbol 8 is shown as 9 and goes in as 10; choosing
        // item 9 comes back as 8 and is stored as 9.
        const int16_t shown = static_cast<int16_t>(popup(static_cast<int16_t>(ShownSymbol(s->symbol) + 1), 64, 7040, true, true) - 1);
        newValue = ShownSymbol(shown);
        if (newValue == 8 && (plot->plotType == kStripChart || plot->plotType == kWorm)) {
            error(kErrSymbolForType, nullptr, false);
            return;
        }
        break;
    }
    case kFormat:
    case kFormat2: newValue = static_cast<int16_t>(popup(static_cast<int16_t>(s->numberFormat + 1), 65, 7050, false, true) - 1); break;
    // Flips the flag to exactly 0 or 1, whatever nonzero value stood there.
    case kY2: newValue = static_cast<int16_t>(s->onY2 ? 0 : 1); break;
    case kShown: newValue = static_cast<int16_t>(s->state ? 0 : 1); break;
    default: return;
    }
    if (newValue == oldValue && column != kColor) return;
    // The same colour number still counts as a change for the custom colour, because its red,
    // green and blue may be new.
    if (column == kColor && newValue == oldValue && newValue != kPaletteCustom) return;

    // The new value into the signal, and into the pair's X signal or the whole error group.
    auto set = [&](PlotSignalRec* r) {
        switch (column) {
        case kColor: r->color = TabC(newValue); break;
        case kWidth: r->width = newValue; break;
        case kPattern: r->pattern = newValue; break;
        case kStyle: r->style = newValue; break;
        case kSymbol: r->symbol = static_cast<uint8_t>(newValue); break;
        case kFormat:
        case kFormat2: r->numberFormat = newValue; break;
        case kY2: r->onY2 = static_cast<uint8_t>(newValue); break;
        case kShown: r->state = static_cast<uint8_t>(newValue); break;
        default: break;
        }
    };
    set(s);
    // The number format is left out, since X and Y values each have their own.
    const bool pairs = plot->isScatterPlot() && column != kFormat && column != kFormat2;
    if (pairs) {
        if (PlotSignalRec* x = plot->Signal(signal - 1)) set(x);
    }
    // The three signals after the main one belong to the same error bar group and take over
    // colour, width, pattern and style. This relies on the order of the column numbers.
    if (plot->plotType == kErrorBars && column >= kColor && column <= kStyle)
        for (int32_t g = signal + 1; g <= signal + 3; ++g)
            if (PlotSignalRec* r = plot->Signal(g)) set(r);

    if (column == kY2) {
        OGPRecord& a = plot->axes;
        if (newValue) {
            a.y2InUse = 1;
            // A limit that was never set is NaN and gets its default. If the two still do not make
            // a range, both are reset: a minimum of 5 with a maximum of NaN becomes 5 and 1, then
            // -1 and 1.
            if (std::isnan(a.y2Min)) a.y2Min = -1;
            if (std::isnan(a.y2Max)) a.y2Max = 1;
            if (!(a.y2Max > a.y2Min)) {
                a.y2Min = -1;
                a.y2Max = 1;
            }
        } else {
            // The axis is released first and claimed again if another signal still uses it. In
            // scatter plots the even signals are X values and do not count.
            a.y2InUse = 0;
            for (int32_t i = 0; i < plot->signalCount; ++i) {
                if (plot->isScatterPlot() && i % 2 == 0) continue;
                if (plot->Signal(i)->onY2) a.y2InUse = 1;
            }
        }
        redrawPane();
    } else if (column == kShown) {
        redrawPane();
    }
    // The popup asked for the graph and table before the colour dialog opened; they may
    // have been drawn again behind it with the old colour, so once more with the new one.
    if (pickedCustom) {
        redrawPane();
        if (!plot->deferredUpdate && dataTable != nullptr) ThePlotViews().RefreshTable(dataTable);
    }
    // The second Y axis takes on the look of a signal drawn on it, so changes of that signal's
    // colour or pattern are carried over.
    if ((column == kColor || column == kPattern) && s->onY2) {
        plot->y2Pattern = s->pattern;
        plot->y2Color = s->color;
    }
    Prepare();
    // Only the changed cell is redrawn. It has to be erased first, since a lighter symbol or an
    // emptied box would not cover the old one.
    EraseThing(row, column);
    drawThing(row, column);
    CChangeTask* task = new CChangeTask;
    // The task carries signal, column and the old and new value, in the same numbers that Modify
    // accepts.
    task->IChangeTask(kUndoKeyChange, this, plotPane, signal, column, oldValue, newValue);
    task->keyPane = this;
    NotifyPaneTask(this, task);
}

// Sets one value without a popup and without making a new task. Columns without a case, such as
// name and number format, change nothing and cause no redraw. The cell is redrawn even while plot
// redrawing is held; graph and table are not.
void CSignalKey::Modify(int32_t signal, int16_t column, int16_t value) {
    auto set = [&](PlotSignalRec* r) -> bool {
        // The signal's number comes from its distance to signal 0, which needs the signal records
        // to lie in one array.
        const int16_t before = FieldValue(static_cast<int32_t>(r - plot->Signal(0)), column);
        switch (column) {
        case kColor: r->color = TabC(value); break;
        case kWidth: r->width = value; break;
        case kPattern: r->pattern = value; break;
        case kStyle: r->style = value; break;
        case kSymbol: r->symbol = static_cast<uint8_t>(value); break;
        case kY2: r->onY2 = static_cast<uint8_t>(value); break;
        case kShown: r->state = static_cast<uint8_t>(value); break;
        default: return false;
        }
        return before != value;
    };
    PlotSignalRec* s = plot->Signal(signal);
    if (s == nullptr) return;
    // The main signal alone decides whether anything is redrawn; the paired X signal is set along
    // with it.
    const bool changed = set(s);
    if (plot->isScatterPlot())
        if (PlotSignalRec* x = plot->Signal(signal - 1)) set(x);
    if (!changed) return;
    const int16_t row = static_cast<int16_t>(signal + 1);
    Prepare();
    EraseThing(row, column);
    drawThing(row, column);
    if (plot->deferredUpdate) return;
    if (plotPane != nullptr) {
        plotPane->pictureStale = true;
        plotPane->Refresh();
    }
    if (dataTable != nullptr) ThePlotViews().RefreshTable(dataTable);
}

// Opens the name editor over a row's name cell. The editor is made at the first use and then moved
// from row to row, so at most one name is edited at a time. A row outside the key is ignored,
// which also keeps Signal from being asked for it.
void CSignalKey::modifyName(int16_t row) {
    if (row < 1 || row > rows) return;
    if (nameEditor == nullptr) {
        nameEditor = new CPlotEditBox;
        nameEditor->IPlotEditBox(this, this, 82, 15);
        nameEditor->numberMode = false;
        nameEditor->maxLength = kKeyNameLimit;
    }
    nameEditor->SetString(plot->Signal(row - 1)->name);
    nameEditor->Place(0, kKeyRowHeight * (row - 1) + 1, true);
    nameEditor->Show();
    nameEditor->Activate();
    nameEditor->Refresh();
    nameEditor->BecomeGopher(true);
    // newLabel gets no row with the text, so the row is remembered here.
    editedRow = row;
    nameEditing = true;
}

// Stores the text in the row being edited, puts the editor away and, with keepEditing, opens it
// again on the next row. It counts on modifyName having made the editor and set editedRow.
void CSignalKey::newLabel(ConstStr255Param text, Boolean keepEditing, int16_t) {
    PlotSignalRec* s = plot->Signal(editedRow - 1);
    if (s != nullptr) StorePascal(s->name, text, kKeyNameLimit);
    nameEditor->Hide();
    nameEditor->Deactivate();
    nameEditing = false;
    Refresh();
    if (!plot->deferredUpdate) {
        if (dataTable != nullptr) ThePlotViews().RefreshTable(dataTable);
        // The graph shows the names only in its key, so without a key it needs no redraw.
        if (plot->showKey && plotPane != nullptr) {
            plotPane->pictureStale = true;
            plotPane->Refresh();
        }
    }
    // After the last row editing goes on at the first: with 3 rows, row 2 leads to 3 and row 3 to
    // 1.
    if (keepEditing) modifyName(static_cast<int16_t>(editedRow >= rows ? 1 : editedRow + 1));
}

void CSignalKey::drawGrid() {
    const int16_t bottom = static_cast<int16_t>(kKeyRowHeight * rows - 1);
    for (int16_t r = 0; r < rows; ++r) {
        MoveTo(0, static_cast<int16_t>(kKeyRowHeight * r));
        LineTo(width, static_cast<int16_t>(kKeyRowHeight * r));
    }
    // The steps are 16 pixels, except for 32 between 130 and 162, where the number format takes
    // two columns.
    for (int16_t x : {50, 66, 82, 98, 114, 130, 162, 178, 194}) {
        MoveTo(x, 0);
        LineTo(x, bottom);
    }
}

void CSignalKey::Draw(Rect*) {
    PenNormal();
    if (grid) drawGrid();
    // From one row above the scrolled-to row to nine below it; the position is in units
    // of the key's scale, a row 16 pixels high.
    LongPt position;
    GetPosition(&position);
    int16_t hScale = 1, vScale = 1;
    GetScales(&hScale, &vScale);
    const auto scrolledTo = static_cast<int16_t>(position.v * vScale / kKeyRowHeight + 1);
    // Only rows that can be in sight are drawn, with some to spare. Scrolled to row 4 this covers
    // rows 3 to 13, cut off at the key's last row.
    for (int16_t r = std::max<int16_t>(1, static_cast<int16_t>(scrolledTo - 1));
         r <= std::min<int16_t>(rows, static_cast<int16_t>(scrolledTo + 9)); ++r)
        for (int16_t c = 1; c <= kKeyColumns; ++c) {
            drawThing(r, c);
            PenNormal();
        }
}

// Clears the inside of a cell and leaves its grid lines. The name cell runs from 1 up to but not
// including 50, so the line at 50 survives.
void CSignalKey::EraseThing(int16_t row, int16_t column) {
    const int16_t top = static_cast<int16_t>(kKeyRowHeight * (row - 1) + 1);
    int16_t w = 15;
    if (column == kName) w = 49;
    if (column == kFormat || column == kFormat2) w = 31;
    Rect r{top, CellLeft(column), static_cast<int16_t>(top + 15), static_cast<int16_t>(CellLeft(column) + w)};
    EraseRect(&r);
}

void CSignalKey::drawThing(int16_t row, int16_t column) {
    const int32_t signal = row - 1;
    PlotSignalRec* s = plot->Signal(signal);
    if (s == nullptr) return;
    // The cells DoCommand would refuse stay blank, so both tests have to be kept the same.
    if (column != kName && column != kFormat && column != kFormat2 && !ShowsAllColumns(signal)) return;
    const int16_t top = static_cast<int16_t>(kKeyRowHeight * (row - 1) + 1);
    const int16_t left = CellLeft(column);
    switch (column) {
    case kName: {
        fixFont(0);
        MoveTo(3, static_cast<int16_t>(kKeyRowHeight * row - 2));
        Str255 name;
        // The name is copied, as shortening it for display must not change the stored one.
        std::memcpy(name, s->name, s->name[0] + 1u);
        // A longer name shows its first 8 characters and the ellipsis as the ninth: a name of 12
        // characters loses its last 4.
        if (name[0] > 9) {
            name[0] = 9;
            name[9] = 0xC9;   // the ellipsis
        }
        DrawString(name);
        break;
    }
    case kColor: {
        Rect box{top, 51, static_cast<int16_t>(top + 15), 66};
        RGBColor c = s->color == kPaletteCustom ? RGBColor{s->rgb[0], s->rgb[1], s->rgb[2]} : RGBTab(s->color);
        RGBForeColor(&c);
        PaintRect(&box);
        plotterCleanHouse();
        break;
    }
    case kWidth: {
        // The pen's height is the line width, so thicker lines grow downwards from the same top.
        PenSize(1, s->width);
        MoveTo(static_cast<int16_t>(left + 2), static_cast<int16_t>(top + 7));
        LineTo(static_cast<int16_t>(left + 12), static_cast<int16_t>(top + 7));
        PenNormal();
        break;
    }
    case kPattern: {
        static const Pattern* kPatterns[] = {&qd.black, &qd.dkGray, &qd.gray, &qd.ltGray, &qd.white};
        Rect box{static_cast<int16_t>(top + 2), static_cast<int16_t>(left + 2), static_cast<int16_t>(top + 13),
                 static_cast<int16_t>(left + 13)};
        // The clamp keeps the index within the five patterns, whatever number the signal holds.
        FillRect(&box, kPatterns[std::clamp<int16_t>(s->pattern, 0, 4)]);
        break;
    }
    case kStyle:
        // Drawing also writes here: in a bar plot the signal's style is set to 1, not just shown
        // as 1.
        if (plot->plotType == kBarPlot) s->style = 1;
        DrawKeyPicture(KeyPicture::kStyle, s->style, CellBox(top, left, 15));
        break;
    // The stored number picks the picture directly; the swap of 8 and 9 concerns only the order in
    // the menu.
    case kSymbol: DrawKeyPicture(KeyPicture::kSymbol, s->symbol, CellBox(top, left, 15)); break;
    case kFormat: DrawKeyPicture(KeyPicture::kFormat, s->numberFormat, CellBox(top, left, 31)); break;
    case kY2: {
        Rect box{static_cast<int16_t>(top + 3), 165, static_cast<int16_t>(top + 12), 174};
        FrameRect(&box);
        if (s->onY2) {
            PaintRect(&box);
            // Drawing the cell also hands this signal's look to the second Y axis. Rows are drawn
            // from top to bottom, so of several signals on that axis the last one drawn decides.
            plot->y2Pattern = s->pattern;
            plot->y2Color = s->color;
        }
        break;
    }
    case kShown: {
        Rect box{static_cast<int16_t>(top + 3), 182, static_cast<int16_t>(top + 12), 191};
        FrameOval(&box);
        if (s->state) PaintOval(&box);
        break;
    }
    default: break;
    }
}
