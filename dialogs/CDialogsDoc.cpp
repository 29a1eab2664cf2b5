// dialogs/CDialogsDoc.cpp
#include "dialogs/CDialogsDoc.h"

#include <algorithm>

#include "dialogs/CBlockDialog.h"
#include "dialogs/CDlgDlgPane.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/datatables/CDataTable.h"
#include "dialogs/tabs/CTabGrid.h"
#include "framework/controls/CScrollIntercept.h"
#include "framework/core/CList.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotViews.h"
#include "plot/pane/CPlotPane.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorksheetPrinter.h"
#include "framework/core/CKorvanArray.h"
#include "framework/printing/CPrinter.h"
#include "framework/text/CEditText.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "model/hblocks/CHBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "shell/printing/CNoWarningPrinter.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Prints block dialogs, their data tables and their plots onto shared pages, putting what follows
// below what a page already holds. AboutToPrint collects the blocks and opens their dialogs and
// plot windows, Paginate estimates the number of pages, PrintRestOfPage fills one page, and
// DonePrinting closes what was opened. Printing is a state machine that lives in members between
// pages: curIndex is the block, stage is 0 for the dialog, 1 for its tables and 2 to 5 for the
// four plot slots. The print methods share a `remaining` height; setting it to 0 ends the page,
// and the next page resumes from the saved state.
DEFINE_CLASS_INFO(CDialogsDoc, CDocHdFt)

namespace {

// Declared ahead because AboutToPrint, above their definitions, uses both; the definitions are in
// the second unnamed namespace of this file.
class CPlotPane* PlotPane(CGrafData* plot);
CDataTable* PlotTable(CGrafData* plot);

// Null when the block has no open dialog or its open document is of another kind. Callers test for
// that, since a block without a dialog can still have plots to print.
CDlgDlgPane* DialogPane(CBlock* block) {
    auto* dlgDoc = dynamic_cast<CKorvanDlgDoc*>(block->openDoc);
    return dlgDoc != nullptr ? dlgDoc->itsDlgPane : nullptr;
}

// Whether the block's dialog shows anything but its OK and Cancel buttons (the first two
// items of every block dialog). A dialog of nothing else prints as an empty box: it is
// left out, and the block's plots print without it.
bool ShowsItems(CBlock* block) {
    constexpr int16_t kButtonsOfEveryDialog = 2;
    constexpr uint8_t kButtonItem = ctrlItem + btnCtrl, kEnableBit = 0x80;
    Handle ditl = BlockDitl(block);
    // Without an item list the count is 0, the loop below does not run and the dialog counts as
    // empty.
    const int16_t count = ditl != nullptr ? DitlCount(ditl) : 0;
    if (count > kButtonsOfEveryDialog) return true;
    for (int16_t i = 1; i <= count; ++i) {
        DitlEntry entry;
        // The top bit of an item type is a state flag, not part of the kind, so it is masked off
        // before comparing: a push button stored as 0x84 still matches 4. An entry that cannot be
        // read does not count as an item.
        if (ReadDitlEntry(ditl, i, &entry) && (entry.type & ~kEnableBit) != kButtonItem) return true;
    }
    return false;
}

// What a table takes of a page printed at `top` (window coordinates, the page header's
// line at the top): the strip of its title, its `dataHeight` of cells and a gap below.
int32_t PrintedTableHeight(int32_t top, int32_t dataHeight) {
    // `top` includes the page header, which is not part of the printable height, so kHeaderHeight
    // comes off. For 100 pixels of cells the result is top - kHeaderHeight + kPrintTitleStrip +
    // 105.
    constexpr int32_t kGapBelow = 4;
    return top - kHeaderHeight + CDataTable::kPrintTitleStrip + dataHeight + 1 + kGapBelow;
}
// Where a dialog's table and a plotter's table are placed below what the page holds.
constexpr int32_t kDialogTableTop = kDialogTitleLine;
constexpr int32_t kPlotTableTop = 21;

// A table taller than a page prints in bands, one at the top of each page (at the title
// line), each band its title rows and as many rows as the table puts on a page. What the
// pages take: their number, and what the last one holds of its page, so that what follows
// starts below the table's last rows rather than over them.
struct TableBands {
    int32_t pages;
    int32_t lastPageUsed;
};
// The title rows repeat in each band, so they are taken off before the rows are divided. With
// 16-pixel cells, 1 title row, 40 rows a page and a data height of 1616, step is 640 and rows is
// 1600, which makes 3 pages. The last one holds 1616 - 1280 = 336 pixels: the title row and 20
// rows.
TableBands BandsOf(CDataTable* table, int32_t dataHeight, int32_t available) {
    // Both lower limits of 1 keep step above zero, as it divides below.
    const int32_t cell = std::max<int32_t>(1, table->cellHeight);
    const int32_t step = std::max<int32_t>(1, table->RowsPerPage(static_cast<int16_t>(available))) * cell;
    const int32_t rows = std::max<int32_t>(0, dataHeight - table->titleRows * cell);
    const int32_t pages = std::max<int32_t>(1, (rows + step - 1) / step);
    return {pages, PrintedTableHeight(kDialogTitleLine, dataHeight - (pages - 1) * step)};
}

}  // namespace

// Sets the defaults first and then lets the model's print options replace them, so a worksheet
// without such a printer prints all blocks, without tables or extra plot pages. singleDialog has
// to be called after this, because onlyBlock and oneDialog are reset here.
void CDialogsDoc::IDialogsDoc(CDirectorOwner* anApplication, CWorkSht* aWorkSht) {
    IDocHdFt(anApplication, true);
    workSht = aWorkSht;
    onlyBlock = nullptr;
    oneDialog = false;
    allBlocks = true;
    printDialogTables = false;
    printAllTabs = false;
    printPlotPages = false;
    printPlotTables = false;
    curIndex = 0;
    stage = 0;
    onlyTab = 1;
    subPage = tableIndex = tablePage = curTab = 0;
    // The model's print options decide what of each block prints.
    CWorkSht* top = aWorkSht != nullptr ? aWorkSht->TopWorkSht() : nullptr;
    if (top != nullptr && top->modelDoc != nullptr) {
        if (auto* options = dynamic_cast<CWorksheetPrinter*>(top->modelDoc->printer)) {
            printDialogTables = options->printDialogTables;
            printAllTabs = options->printAllTabs;
            printPlotPages = options->printPlotPages;
            printPlotTables = options->printPlotTables;
            allBlocks = options->printAllBlocks;
        }
    }
    window = new CWindow;
    window->IWindow(kDialogsWindow, false, gDesktop, this);
    // Needs the window just made; itsHeader, used below, gets the heading text as a Pascal string,
    // with its length in byte 0.
    MakeHeaderAndFooter(window);
    Str255 heading;
    GetIndString(heading, kDialogsHeaderList, kDialogsHeaderItem);
    itsHeader->SetTextPtr(heading + 1, heading[0]);
}

// Limits the print to one block and remembers the tab showing now. onlyTab is 0 when the dialog
// has no tab strip, which OnPrintedTab takes as no restriction. With a null document onlyBlock
// stays null, so no block matches and nothing prints.
void CDialogsDoc::singleDialog(CKorvanDlgDoc* dlgDoc) {
    onlyBlock = dlgDoc != nullptr ? dlgDoc->itsBlock : nullptr;
    CTabGrid* strip = dlgDoc != nullptr && dlgDoc->itsDlgPane != nullptr ? dlgDoc->itsDlgPane->TabStrip() : nullptr;
    onlyTab = strip != nullptr ? strip->GetSelection() : 0;
    oneDialog = true;
}

// Keeps the worksheet's object order, which becomes the order on paper.
std::vector<CBlock*> CDialogsDoc::BlocksToPrint() {
    std::vector<CBlock*> blocks;
    if (workSht == nullptr || workSht->objects == nullptr) return blocks;
    for (int32_t i = 1; i <= workSht->objects->GetNumItems(); ++i) {
        CObject* item = workSht->objects->NthItem(i);
        // Hierarchical blocks print their contents with the worksheet; control blocks
        // have no dialog of their own.
        if (!member(item, CBlock) || member(item, CHBlock)) continue;
        auto* block = static_cast<CBlock*>(item);
        if (block->objKind == kObjControl) continue;
        // For a single dialog the selection and allBlocks play no part. Otherwise an unselected
        // block is left out unless all blocks were asked for.
        if (oneDialog ? block != onlyBlock : !allBlocks && block->selected == 0) continue;
        blocks.push_back(block);
    }
    return blocks;
}

// Decides whether a table belongs to the print by the tab it sits on. Tab number 0 means an item
// shared by all tabs: with onlyTab 2, items of tabs 0 and 2 pass and one of tab 3 does not. When
// whole worksheets print, tables of all tabs pass.
bool CDialogsDoc::OnPrintedTab(CView* item) const {
    if (!oneDialog || printAllTabs || onlyTab == 0) return true;
    return item->tabNumber == 0 || item->tabNumber == onlyTab;
}

// Has to run before Paginate and PrintRestOfPage, which work from the printed_ list filled here.
// The dialogs must be open by then, because heights and tables are read from their live panes.
void CDialogsDoc::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    BackColor(whiteColor);
    printed_ = BlocksToPrint();
    openedHere_.clear();
    for (CBlock* block : printed_) {
        if (DialogPane(block) == nullptr) {
            TheBlockDialogView().CreateDialog(block);
            // Remembered only if the dialog really opened, so that DonePrinting closes just these
            // and leaves the user's own dialogs open.
            if (DialogPane(block) != nullptr) openedHere_.push_back(block);
        }
        if (CDlgDlgPane* pane = DialogPane(block)) {
            // Tells the pane whether the user already had its dialog open: true when the block is
            // not among those opened here.
            pane->openBeforePrinting = std::find(openedHere_.begin(), openedHere_.end(), block) == openedHere_.end();
            int16_t f = 1, l = 1;
            pane->AboutToPrint(&f, &l);
        }
        // The plotters' windows are made ready, hidden, so that their graphs and
        // tables can print.
        for (CObject* slot : block->plotters) {
            auto* plot = member(slot, CGrafData) ? static_cast<CGrafData*>(slot) : nullptr;
            if (plot == nullptr) continue;
            if (plot->plotWindow == nullptr) {
                if (CObject* window = ThePlotViews().OpenWindow(plot, true)) plotWindowsOpenedHere_.push_back(window);
            }
            int16_t f = 1, l = 1;
            if (auto* graph = PlotPane(plot)) graph->AboutToPrint(&f, &l);
            if (auto* table = PlotTable(plot)) table->AboutToPrint(&f, &l);
        }
    }
    // The position goes back to the first block's dialog, so a second print run does not resume
    // where an earlier one stopped.
    curIndex = 0;
    stage = 0;
    subPage = tableIndex = tablePage = curTab = 0;
    CDocHdFt::AboutToPrint(firstPage, lastPage);
}

namespace {

// The height of a dialog as printed: its title line and contents, with its tab strip.
int32_t DialogHeight(CDlgDlgPane* pane) {
    int32_t w = 0, h = 0;
    pane->GetPaneSize(&w, &h);
    h += kDialogTitleLine;
    if (CTabGrid* strip = pane->TabStrip()) h += strip->stripHeight + 5;
    return h;
}

// Null for a slot outside 0 to 3 and for a slot holding something other than a plot. PlotPane and
// PlotTable accept that null, so the calls can be chained.
CGrafData* PlotAt(CBlock* block, int32_t slot) {
    if (slot < 0 || slot > 3) return nullptr;
    CObject* o = block->plotters[slot];
    return member(o, CGrafData) ? static_cast<CGrafData*>(o) : nullptr;
}

CPlotPane* PlotPane(CGrafData* plot) {
    return plot != nullptr && member(plot->graphPane, CPlotPane) ? static_cast<CPlotPane*>(plot->graphPane) : nullptr;
}

CDataTable* PlotTable(CGrafData* plot) {
    return plot != nullptr && member(plot->dataTable, CDataTable) ? static_cast<CDataTable*>(plot->dataTable) : nullptr;
}

// Whether the plot has a page `page` (2 to 4): a picture kept for it.
bool PlotPageExists(CPlotPane* pane, int16_t page) {
    const int16_t shown = pane->page;
    pane->page = page;
    const bool exists = pane->PagePicture() != nullptr;
    pane->page = shown;
    return exists;
}

// Null unless the view is a scroll pane with a data table inside. Callers rely on this to pass
// over the other items of a dialog, and may cast the holder to CScrollIntercept once it answers a
// table.
CDataTable* TableOf(CView* holder) {
    if (!member(holder, CScrollIntercept)) return nullptr;
    CView* inner = static_cast<CScrollIntercept*>(holder)->panorama;
    return member(inner, CDataTable) ? static_cast<CDataTable*>(inner) : nullptr;
}

// The table's data size, seen from its origin.
void TableExtent(CDataTable* table, int32_t* w, int32_t* h) {
    const LongPt home{0, 0};
    table->ScrollTo(&home, false);
    table->GetDataExtent(w, h);
}

// Column pages of a table wider than the page: the data right of the row titles, in
// pages of whole columns.
int32_t ColumnPages(CDataTable* table, int32_t tw, int32_t pageWidth) {
    const int32_t titles = table->GetColumnWidth(1);
    const int32_t usable = std::max<int32_t>(1, pageWidth - titles);
    const int32_t column = std::max<int32_t>(1, table->cellWidth);
    const int32_t perPage = std::max<int32_t>(1, usable - usable % column);
    return (tw - titles) / perPage + 1;
}

// Moves `pane` so that its top-left lies at (h, v) of its window, which is where the page
// prints it; answers the move, to be undone after printing.
Point PlaceInWindow(CPane* pane, int32_t h, int32_t v) {
    pane->ForceNextPrepare();
    LongRect f = pane->frame;
    Rect w{};
    pane->FrameToWindR(&f, &w);
    const Point moved{static_cast<int16_t>(v - w.top), static_cast<int16_t>(h - w.left)};
    pane->Offset(moved.h, moved.v, false);
    return moved;
}

// Must follow each PlaceInWindow with the move it returned, or the pane stays displaced in its
// window.
void MoveBack(CPane* pane, Point moved) {
    pane->Offset(-moved.h, -moved.v, false);
    pane->ForceNextPrepare();
}

}  // namespace

// Adds the dialog's tables to the estimate: `total` gathers the height of finished pages, `used`
// is what the current page holds so far. The tests mirror those of printDataTables, so a change to
// the layout there has to be made here too.
void CDialogsDoc::sizeDataTables(int32_t available, CDlgDlgPane* pane, int32_t* total, int32_t* used) {
    if (pane == nullptr || pane->subviews == nullptr) return;
    const int32_t band = std::max<int32_t>(1, available - kDialogTitleLine);
    for (int32_t i = 1; i <= pane->subviews->GetNumItems(); ++i) {
        auto* holder = static_cast<CView*>(pane->subviews->NthItem(i));
        CDataTable* table = TableOf(holder);
        if (table == nullptr || !OnPrintedTab(holder)) continue;
        int32_t tw = 0, th = 0;
        TableExtent(table, &tw, &th);
        if (th <= 0) continue;
        // A table wider than the page is counted as whole bands, one for each pair of row band and
        // column page, and what follows it starts on a fresh page.
        if (tw > pageWidth) {
            *total += band + (th / band + 1) * ColumnPages(table, tw, pageWidth) * band;
            *used = 0;
        } else if (*used + PrintedTableHeight(kDialogTableTop, th) < available) {
            *used += PrintedTableHeight(kDialogTableTop, th);
        } else {
            // A part-used page is closed at its full height before the bands start. With available
            // 700, used 200 and 3 bands, total grows by 700 + 1400, and `used` becomes what the
            // last band takes.
            const TableBands bands = BandsOf(table, th, available);
            *total += (*used != 0 ? available : 0) + (bands.pages - 1) * available;
            *used = bands.lastPageUsed;
        }
    }
}

// Estimates the print length by laying out the blocks without drawing, then gives the printer that
// many strips. It needs the list and the open panes from AboutToPrint.
void CDialogsDoc::Paginate() {
    if (printer == nullptr) return;
    const int32_t available = pageHeight - kDialogsPageReserve;
    int32_t total = 0, used = 0;
    for (CBlock* block : printed_) {
        CDlgDlgPane* pane = DialogPane(block);
        if (pane == nullptr) continue;
        CTabGrid* strip = pane->TabStrip();
        const int16_t tabs = printAllTabs && strip != nullptr && strip->GetNumTabs() > 1 ? strip->GetNumTabs() : 1;
        // A dialog with nothing but buttons adds no height, as PrintRestOfPage leaves it out too;
        // its tables and plots are still counted below.
        for (int16_t tab = 1; tab <= tabs && ShowsItems(block); ++tab) {
            // The tab is brought up before the height is asked, so each tab is measured while it
            // is the one showing.
            if (strip != nullptr && tabs > 1) strip->ChangeSelection(tab);
            // The height holds the dialog's title line already; counted twice, the estimate
            // ran a page past the dialogs and that page printed blank.
            int32_t h = DialogHeight(pane);
            if (used + h < available) {
                used += h;
            } else {
                // A dialog that does not fit starts on a new page and gets a title line for each
                // band. If h has grown to 900 with available 700 and a page part used, total gains
                // 900 + 700 - 200 = 1400, two full pages, and `used` becomes 200.
                const int32_t band = std::max<int32_t>(1, pageHeight - kTitlePageReserve);
                h += (h / band + 1) * kDialogTitleLine;
                total += h + (used != 0 ? available : 0) - h % std::max<int32_t>(1, available);
                used = h % std::max<int32_t>(1, available);
            }
        }
        if (printDialogTables) sizeDataTables(available, pane, &total, &used);
        sizePlots(available, block, &total, &used);
    }
    total += used;
    // No height at all means no block had anything to print; the printer is told so, if it is of
    // the kind that takes this flag.
    if (total == 0) {
        if (auto* p = dynamic_cast<CNoWarningPrinter*>(printer)) p->nothingToPrint = true;
    }
    // The last page is usually part filled, hence the added 1: a total of 1500 with 700 available
    // gives 3 strips. The number is capped at 999.
    printer->SetStrips(1, static_cast<int16_t>(std::min<int32_t>(total / std::max<int32_t>(1, available) + 1, 999)));
    printer->SetAllStripWidths(pageWidth);
    printer->SetAllStripHeights(pageHeight);
}

// Prints the current tab, or the next band of one taller than a page. It ends by moving to the
// next tab, by setting stage to 1, or by using up the page so that the same tab is tried again on
// the next one.
void CDialogsDoc::printDialog(int16_t pageNum, int32_t available, int32_t* remaining, CBlock* block) {
    (void)pageNum;
    CDlgDlgPane* pane = DialogPane(block);
    if (pane == nullptr) {
        stage = 1;
        return;
    }
    CTabGrid* strip = pane->TabStrip();
    if (curTab == 0) curTab = 1;
    // A single dialog prints the tab remembered by singleDialog; a dialog without tabs has onlyTab
    // 0, raised here to 1.
    if (oneDialog && !printAllTabs) curTab = std::max<int16_t>(onlyTab, 1);
    if (strip != nullptr) strip->ChangeSelection(curTab);
    const int32_t h = DialogHeight(pane);
    // The dialog's pane, and its tab strip, at the place on the page; back afterwards.
    auto printAt = [&](int32_t top, int16_t page) {
        // Below the strip, as the dialog's window has it.
        const Point paneMoved = PlaceInWindow(pane, 2, top + (strip != nullptr ? strip->stripHeight : 0));
        const Point stripMoved = strip != nullptr ? PlaceInWindow(strip, -1, top) : Point{0, 0};
        MacSetPort(pagePort_);
        // The port is set just before drawing because placing the panes may have changed it, and
        // again after they are moved back.
        pane->PrintPage(page, pageWidth, pageHeight, printer);
        MoveBack(pane, paneMoved);
        if (strip != nullptr) MoveBack(strip, stripMoved);
        MacSetPort(pagePort_);
    };
    bool finished = false;
    // With available 700, remaining 300 and h 200, the dialog goes 400 below the header and leaves
    // 100 for what follows.
    if (h < *remaining) {
        printAt(kHeaderHeight + available - *remaining, 1);
        *remaining -= h;
        finished = true;
    } else if (h >= available && *remaining == available) {
        // The tall case starts only on an empty page. subPage counts the bands from 1 and survives
        // between pages; printProgress 2 marks the last band, and is cleared so that the next tab
        // starts afresh.
        ++subPage;
        printAt(kHeaderHeight, subPage);
        *remaining = 0;
        if (pane->printProgress == 2) {
            finished = true;
            subPage = 0;
            pane->printProgress = 0;
        }
    } else {
        *remaining = 0;
    }
    // Not finished means the page is used up: a further band follows on the next page, or the
    // dialog did not fit and gets a page of its own start.
    if (!finished) return;
    if (printAllTabs && strip != nullptr && curTab < strip->GetNumTabs()) {
        ++curTab;
    } else {
        stage = 1;
        curTab = 0;
    }
}

// Goes through the dialog's subviews and prints the tables among them. tableIndex is the last
// subview dealt with and tablePage the bands already printed of the one after it, so a call on a
// new page resumes in the middle of a table.
void CDialogsDoc::printDataTables(int16_t pageNum, int32_t available, int32_t* remaining, CBlock* block) {
    (void)pageNum;
    CDlgDlgPane* pane = DialogPane(block);
    if (!printDialogTables || pane == nullptr || pane->subviews == nullptr) {
        stage = 2;
        return;
    }
    CTabGrid* strip = pane->TabStrip();
    const int32_t band = std::max<int32_t>(1, available - kTablePrintReserve);
    for (int32_t i = std::max<int32_t>(tableIndex + 1, 1); i <= pane->subviews->GetNumItems(); ++i) {
        auto* holder = static_cast<CView*>(pane->subviews->NthItem(i));
        CDataTable* table = TableOf(holder);
        if (table == nullptr || !OnPrintedTab(holder)) {
            // Passed-over subviews are recorded as well, so the next page does not look at them
            // again.
            tableIndex = static_cast<int16_t>(i);
            continue;
        }
        int32_t tw = 0, th = 0;
        TableExtent(table, &tw, &th);
        if (th == 0) {
            tableIndex = static_cast<int16_t>(i);
            continue;
        }
        // A table on another tab is brought to the front before it prints; 0 means it is on all
        // tabs.
        if (strip != nullptr && holder->tabNumber > 0) strip->ChangeSelection(holder->tabNumber);
        auto* scroll = static_cast<CScrollIntercept*>(holder);
        // tablePage is 0 until a first band has printed, so later bands of the same table do not
        // prepare it again.
        if (tablePage == 0) {
            int16_t f = 1, l = 1;
            table->AboutToPrint(&f, &l);
        }
        auto printBand = [&](int32_t top, int16_t page) {
            scroll->printPanoramaOnly = true;
            // The scroll pane is what moves, carrying the table inside it.
            const Point moved = PlaceInWindow(scroll, 2, top);
            MacSetPort(pagePort_);
            table->ForceNextPrepare();
            table->PrintPage(page, pageWidth, static_cast<int16_t>(available), printer);
            MoveBack(scroll, moved);
            MacSetPort(pagePort_);
        };
        bool done = false;
        if (tw > pageWidth) {
            // A wide table starts at the top of a page. Setting remaining to 0 ends this one, and
            // as tableIndex is unchanged the next page comes back to the same table.
            if (*remaining != available) {
                *remaining = 0;
                return;
            }
            const int32_t across = ColumnPages(table, tw, pageWidth);
            // Pages run across first and then down. With 3 column pages, tablePage 4 gives column
            // page 2 and row band 2.
            table->hPage = tablePage % across + 1;
            const int32_t row = tablePage / across;
            printBand(kDialogTitleLine, static_cast<int16_t>(row + 1));
            ++tablePage;
            *remaining = 0;
            done = tablePage >= across * (th / band + 1);
        } else if (PrintedTableHeight(kDialogTableTop, th) < *remaining) {
            // Placed below what the page holds: with 700 available and 500 remaining it lies 200
            // under the usual table top.
            printBand(kDialogTableTop + available - *remaining, 1);
            *remaining -= PrintedTableHeight(kDialogTableTop, th);
            done = true;
        } else if (PrintedTableHeight(kDialogTableTop, th) >= available) {
            // Taller than what a page holds: bands, from the top of a page.
            if (*remaining != available) {
                *remaining = 0;
                return;
            }
            // Counted up before printing, because the table numbers its bands from 1.
            ++tablePage;
            printBand(kDialogTitleLine, tablePage);
            *remaining = 0;
            // After the last band the rest of its page is handed back through remaining, so the
            // next table or plot can follow on the same sheet.
            if (table->printDone == 2) {
                done = true;
                *remaining = available - BandsOf(table, th, available).lastPageUsed;
            }
        } else {
            *remaining = 0;
            // The table is shorter than a page but not than the space left, so the next page,
            // empty then, takes it in one piece.
            return;
        }
        if (!done) return;
        table->DonePrinting();
        tablePage = 0;
        tableIndex = static_cast<int16_t>(i);
        // A full page returns with stage still 1; the next page goes on with the subview after
        // this one.
        if (*remaining <= 0) return;
    }
    // Both counters are cleared because the plot stages use tableIndex for the bands of a plot's
    // table.
    stage = 2;
    tableIndex = 0;
    tablePage = 0;
}

// Called for one page at a time, in order, since it continues from curIndex and stage. Each round
// either uses height or advances the stage, so the loop ends with a full page or with the last
// block.
void CDialogsDoc::PrintRestOfPage(int16_t pageNum) {
    // Placing and tab changes may set a window's port; the page's is put back after each.
    GrafPtr page;
    GetPort(&page);
    pagePort_ = page;
    const int32_t available = pageHeight - kDialogsPageReserve;
    int32_t remaining = available;
    while (remaining > 0 && curIndex < static_cast<int32_t>(printed_.size())) {
        CBlock* block = printed_[static_cast<size_t>(curIndex)];
        // Without a dialog there is no dialog or table to print, but the plots still are.
        if (DialogPane(block) == nullptr && stage < 2) stage = 2;
        if (stage == 0 && !ShowsItems(block)) stage = 1;
        while (stage == 0 && remaining > 0) printDialog(pageNum, available, &remaining, block);
        if (stage == 1 && remaining > 0) printDataTables(pageNum, available, &remaining, block);
        while (stage >= 2 && stage <= 5 && remaining > 0) printPlotters(pageNum, available, &remaining, block);
        // Past the fourth plot slot the block is done, and all counters start from 0 for the next
        // one.
        if (stage > 5) {
            ++curIndex;
            stage = 0;
            subPage = tableIndex = tablePage = curTab = 0;
        }
    }
    // The panes have set ports and clips of their own; the page gets its port back, with the whole
    // page as its clip.
    MacSetPort(page);
    ClipRect(&page->portRect);
}

// Looks ahead, without printing, for something left in a block from the given position. It has to
// test the same conditions as the print methods, or a page would be taken for blank when it is
// not, or the reverse.
bool CDialogsDoc::PrintsFrom(CBlock* block, int32_t fromStage, int16_t fromStep, int16_t fromTable) {
    CDlgDlgPane* pane = DialogPane(block);
    // Raising the stage to 2 also keeps the table check below from using a null pane.
    if (pane == nullptr) fromStage = std::max<int32_t>(fromStage, 2);
    if (fromStage == 0 && ShowsItems(block)) return true;
    if (fromStage <= 1 && printDialogTables && pane->subviews != nullptr) {
        for (int32_t i = std::max<int32_t>(fromTable + 1, 1); i <= pane->subviews->GetNumItems(); ++i) {
            auto* holder = static_cast<CView*>(pane->subviews->NthItem(i));
            CDataTable* table = TableOf(holder);
            int32_t tw = 0, th = 0;
            if (table != nullptr && OnPrintedTab(holder)) table->GetDataExtent(&tw, &th);
            if (th > 0) return true;
        }
    }
    for (int32_t slot = std::max<int32_t>(fromStage - 2, 0); slot < 4; ++slot) {
        CGrafData* plot = PlotAt(block, slot);
        if (plot == nullptr) continue;
        // The step applies to the slot being printed; later slots are looked at from their graph
        // on. Step 0 is the graph, 1 its table, 2 to 4 the extra pages.
        const int16_t step = slot == fromStage - 2 ? fromStep : 0;
        CPlotPane* graph = PlotPane(plot);
        if (step == 0 && graph != nullptr) return true;
        if (step <= 1 && printPlotTables && PlotTable(plot) != nullptr) return true;
        for (int16_t page = std::max<int16_t>(step, 2); printPlotPages && graph != nullptr && page <= 4; ++page)
            if (PlotPageExists(graph, page)) return true;
    }
    return false;
}

// Judges by the saved position, not by the page number: true when neither the rest of the current
// block nor a later one has something to print.
Boolean CDialogsDoc::PageShowsNothing(int16_t) {
    for (size_t i = static_cast<size_t>(std::max<int32_t>(curIndex, 0)); i < printed_.size(); ++i) {
        const bool current = static_cast<int32_t>(i) == curIndex;
        // subPage counts dialog bands in stage 0 and plot steps from stage 2 on, and tableIndex
        // also changes its meaning, so each is passed on only in the stage where it has the sense
        // PrintsFrom expects.
        const int16_t step = current && stage >= 2 ? subPage : 0;
        const int16_t table = current && stage == 1 ? tableIndex : 0;
        if (PrintsFrom(printed_[i], current ? stage : 0, step, table)) return false;
    }
    return true;
}

// Panes and tables are told first, while their windows still exist, and the windows close after
// that. printed_ is cleared last because the loops here run over it.
void CDialogsDoc::DonePrinting() {
    CDocHdFt::DonePrinting();
    for (CBlock* block : printed_)
        if (CDlgDlgPane* pane = DialogPane(block)) pane->DonePrinting();
    for (CBlock* block : printed_)
        for (CObject* slot : block->plotters) {
            auto* plot = member(slot, CGrafData) ? static_cast<CGrafData*>(slot) : nullptr;
            if (auto* graph = PlotPane(plot)) graph->DonePrinting();
            if (auto* table = PlotTable(plot)) table->DonePrinting();
        }
    // Windows opened for the print close again; those the user had open stay.
    for (CObject* window : plotWindowsOpenedHere_) ThePlotViews().CloseWindow(window, false);
    plotWindowsOpenedHere_.clear();
    for (CBlock* block : openedHere_) TheBlockDialogView().CloseDialog(block);
    openedHere_.clear();
    printed_.clear();
}

// Adds the graphs and plot tables of the four slots to the estimate. Empty slots add nothing, as
// PlotPane and PlotTable answer null for them.
void CDialogsDoc::sizePlots(int32_t available, CBlock* block, int32_t* total, int32_t* used) {
    for (int32_t slot = 0; slot < 4; ++slot) {
        CGrafData* plot = PlotAt(block, slot);
        CPlotPane* graph = PlotPane(plot);
        if (graph != nullptr) {
            const int32_t p = graph->height + kPlotPrintReserve;
            const int16_t pages = printPlotPages ? 4 : 1;
            for (int16_t page = 1; page <= pages; ++page) {
                if (page > 1 && !PlotPageExists(graph, page)) continue;
                if (*used + p < available) {
                    *used += p;
                } else {
                    *total += available + p;
                    *used = p;
                }
            }
        }
        CDataTable* table = PlotTable(plot);
        if (!printPlotTables || table == nullptr) continue;
        int32_t tw = 0, th = 0;
        TableExtent(table, &tw, &th);
        if (*used + PrintedTableHeight(kPlotTableTop, th) < available) {
            *used += PrintedTableHeight(kPlotTableTop, th);
        } else {
            // As for dialog tables, a part-used page is closed whole and the last band's height
            // carries over.
            const TableBands bands = BandsOf(table, th, available);
            *total += (*used != 0 ? available : 0) + (bands.pages - 1) * available;
            *used = bands.lastPageUsed;
        }
    }
}

// Prints the plot of slot stage - 2 in steps kept in subPage: 0 the graph, 1 its table, 2 to 4 the
// further pages. On a full page it returns with the step kept; after step 4 it moves to the next
// slot.
void CDialogsDoc::printPlotters(int16_t pageNum, int32_t available, int32_t* remaining, CBlock* block) {
    (void)pageNum;
    const int32_t slot = stage - 2;
    CGrafData* plot = PlotAt(block, slot);
    CPlotPane* graph = PlotPane(plot);
    if (plot == nullptr) {
        ++stage;
        subPage = tableIndex = 0;
        return;
    }
    auto printGraph = [&](int16_t page) {
        // Uses the remaining height as it is before the graph's own height is taken off, so
        // callers lower it after printing.
        const Point moved = PlaceInWindow(graph, 0, kPlotPrintReserve - 4 + available - *remaining);
        const int16_t shown = graph->page;
        graph->page = page;
        MacSetPort(pagePort_);
        graph->PrintPage(page, pageWidth, static_cast<int16_t>(available), printer);
        graph->page = shown;
        MoveBack(graph, moved);
        MacSetPort(pagePort_);
    };
    while (*remaining > 0 && subPage < 5) {
        if (subPage == 0) {
            // The graph: where it fits, or at the top of an empty page.
            if (graph == nullptr) {
                subPage = 1;
                continue;
            }
            const int32_t p = graph->height;
            // A graph that does not fit waits for the next page. On an empty page it prints
            // whatever its height, otherwise it would be put off for ever; the remaining height is
            // then held at 0 or more.
            if (p + kPlotPrintReserve >= *remaining && *remaining != available) {
                *remaining = 0;
                return;
            }
            printGraph(1);
            *remaining = std::max<int32_t>(0, *remaining - (p + kPlotPrintReserve + 1));
            subPage = 1;
        } else if (subPage == 1) {
            // Repeated by the loop until it sets subPage to 2 or uses up the page.
            printPlotData(slot, available, remaining, block);
        } else {
            // Pages 2 to 4, when asked; those that do not exist are passed over.
            const auto page = static_cast<int16_t>(subPage);
            if (!printPlotPages || graph == nullptr || !PlotPageExists(graph, page)) {
                ++subPage;
                continue;
            }
            const int32_t p = graph->height;
            if (p + kTablePrintReserve >= *remaining && *remaining != available) {
                *remaining = 0;
                return;
            }
            printGraph(page);
            *remaining = std::max<int32_t>(0, *remaining - (p + kPlotPrintReserve + 6));
            ++subPage;
        }
    }
    // Also reached when the last step filled the page, so the next page starts with the following
    // slot.
    if (subPage >= 5) {
        subPage = 0;
        tableIndex = 0;
        ++stage;
    }
}

// Prints the plot's table whole where it fits, otherwise in bands from the top of a page.
// tableIndex is the band number here and is kept between pages; subPage 2 marks the table as done
// or not wanted.
void CDialogsDoc::printPlotData(int32_t slot, int32_t available, int32_t* remaining, CBlock* block) {
    CDataTable* table = PlotTable(PlotAt(block, slot));
    if (!printPlotTables || table == nullptr) {
        subPage = 2;
        return;
    }
    int32_t tw = 0, th = 0;
    TableExtent(table, &tw, &th);
    auto printBand = [&](int32_t top, int16_t page) {
        const Point moved = PlaceInWindow(table, 2, top);
        MacSetPort(pagePort_);
        table->ForceNextPrepare();
        table->PrintPage(page, pageWidth, static_cast<int16_t>(available), printer);
        MoveBack(table, moved);
        MacSetPort(pagePort_);
    };
    if (PrintedTableHeight(kPlotTableTop, th) < *remaining) {
        printBand(kPlotTableTop + available - *remaining, 1);
        *remaining -= PrintedTableHeight(kPlotTableTop, th);
        subPage = 2;
    } else if (*remaining != available) {
        *remaining = 0;   // tried again at the top of the next page
    } else {
        ++tableIndex;
        printBand(kDialogTitleLine, tableIndex);
        *remaining = 0;
        // After the last band the space below its rows is given back, and the band count is
        // cleared for the next plot's table.
        if (table->printDone == 2) {
            *remaining = available - BandsOf(table, th, available).lastPageUsed;
            tableIndex = 0;
            subPage = 2;
        }
    }
}
