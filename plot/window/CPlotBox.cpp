// plot/window/CPlotBox.cpp
#include "plot/window/CPlotBox.h"

#include <algorithm>
#include <cstring>

#include "framework/controls/CScrollIntercept.h"
#include "framework/views/CCorner.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CDirectorOwner.h"
#include "blockcall/GlobalsRecord.h"
#include "framework/menus/CBartender.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/RunFlags.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotViews.h"
#include "plot/pane/CPlotEditBox.h"
#include "plot/pane/CPlotPane.h"
#include "plot/window/ActiveModel.h"
#include "plot/window/CDataSelector.h"
#include "plot/window/CPlotPalette.h"
#include "plot/window/CPlotPrinter.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorksheetPrinter.h"
#include "plot/window/CPlotWindow.h"
#include "plot/window/CPlotterParts.h"
#include "plot/window/CSignalBox.h"
#include "plot/window/PlotWindowViews.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

// Builds a plot window out of a graph pane, a split bar and a scrolling data table, lays them out,
// and prints them page by page. GetWindowInfo measures the content, a layout method turns
// graphFraction into graphHeight and dataHeight, and the wake and sleep methods move the panes to
// match. Drag and resize heights go through AdaptOrDie, which picks the layout. Printing is a
// second path: Paginate counts the pages, AboutToPrint resets the progress counters, and
// PrintRestOfPage advances them page after page. Dispose hands the window's place and split back
// to the plot, which outlives the window.
DEFINE_CLASS_INFO(CPlotBox, CDocHdFt)

namespace {

// Top, left, bottom, right: 405 wide and 280 high. A plot still carrying exactly this rectangle
// gets a staggered window in IPlotBox instead of a fixed place.
constexpr Rect kInitialRect{70, 25, 350, 430};
constexpr int16_t kPlotterCloseMessage = 19;   // PLOTTER0CLOSE; plot n gets 19 + n
constexpr int16_t kDataPageLeft = 2;            // a printed data page's left margin

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

// The order matters: the fraction must be set before panes() divides the height by it, and
// SetNewTitle needs the plotPane that panes() creates. The window stays hidden here; Activate
// shows it.
void CPlotBox::IPlotBox(CGrafData* aPlot, CDirectorOwner* aSupervisor, Rect saved, double fraction) {
    IDocHdFt(aSupervisor, true);   // the active model's printer, borrowed
    plot = aPlot;
    lastPicturePrinted = lastDataPagePrinted = 0;
    printPlotter = printPlotData = true;
    plotGoing = false;
    dataTable = nullptr;
    signalBox = nullptr;
    palette = nullptr;

    plotWindow = new CPlotWindow;
    plotWindow->IPlotWindow(kPlotWindowID, false, gDesktop, this);
    window = plotWindow;
    // A click on a button of the window behind acts at once, as on the host's other windows.
    plotWindow->SetActClick(true);
    plotWindow->Hide();
    // The rectangle holds limits, not a position: least height and width in top and left, greatest
    // in bottom and right. A square plot may not get lower than 220, others 150.
    const Rect limits{static_cast<int16_t>(plot->squarePlot ? kSquarePlotMinHeight : kPlotMinHeight), kPlotMinWidth,
                      kPlotMaxSize, kPlotMaxSize};
    plotWindow->SetSizeRect(&limits);

    Rect desk{0, 0, 480, 640};
    if (gDesktop != nullptr) gDesktop->GetBounds(&desk);
    // Each edge is checked alone, so a window saved on a larger screen comes back within reach. On
    // the fallback desk of 480 by 640, a bottom of 900 becomes 475 and a right of 1200 becomes
    // 635, while a top of 70 and a left of 25 stay.
    if (saved.top <= desk.top || saved.top >= desk.bottom) saved.top = static_cast<int16_t>(desk.top + 55);
    if (saved.left <= desk.left || saved.left >= desk.right) saved.left = static_cast<int16_t>(desk.left + 5);
    if (saved.bottom >= desk.bottom || saved.bottom <= desk.top) saved.bottom = static_cast<int16_t>(desk.bottom - 5);
    if (saved.right >= desk.right || saved.right <= desk.left) saved.right = static_cast<int16_t>(desk.right - 5);
    plotWindow->Move(saved.left, saved.top);
    plotWindow->ChangeSize(static_cast<int16_t>(saved.right - saved.left), static_cast<int16_t>(saved.bottom - saved.top));
    reinterpret_cast<WindowPeek>(plotWindow->GetMacPort())->windowKind = kFrameworkWindowKind;

    graphFraction = fraction;
    panes();
    SetNewTitle();
    // hiddenPart is 0 with both parts showing, 1 with the graph hidden and 2 with the data hidden.
    // Each of the three layout methods writes its own value back.
    if (plot->hiddenPart == 2)
        HideData();
    else if (plot->hiddenPart == 1)
        HidePlot();
    else
        shuffle();
    // The comparison comes after the edges were corrected, so an initial rectangle that had to be
    // moved onto the desk is not staggered.
    if (SameRect(saved, kInitialRect) && gDecorator != nullptr) gDecorator->StaggerWindow(plotWindow);
    MakeHeaderAndFooter(plotWindow);
    cubeMe();
}

void CPlotBox::GetWindowInfo() {
    LongRect interior;
    plotWindow->GetInterior(&interior);
    contentWidth = static_cast<int16_t>(interior.right - interior.left);
    contentHeight = static_cast<int16_t>(interior.bottom - interior.top);
}

// Graph and table refer to each other, so the table is built first and passed to the graph pane,
// and learns of that pane afterwards through AssignPlotPane. The palette and signal box can be
// read from plotPane only once MakeGraphParts has run.
void CPlotBox::panes() {
    GetWindowInfo();
    // The fraction is cut to a whole number and the data get the remainder, so the two always add
    // up. A content height of 281 at 0.5 gives 140 and 141; the scroll pane then starts at 145 and
    // is 136 high.
    graphHeight = static_cast<int16_t>(contentHeight * graphFraction);
    dataHeight = static_cast<int16_t>(contentHeight - graphHeight);

    mainPlotPane = new CPlotterDlgPane;
    mainPlotPane->IPlotterDlgPane(plotWindow, this, contentWidth, contentHeight);
    mainPane = mainPlotPane;

    splitBar = new CPlotterDragPane;
    splitBar->IPlotterDragPane(mainPlotPane, this, contentWidth, graphHeight);

    scrollPane = new CScrollIntercept;
    scrollPane->IScrollIntercept(mainPlotPane, this, contentWidth, static_cast<int16_t>(dataHeight - kSplitHeight), 0,
                                 static_cast<int16_t>(graphHeight + kSplitHeight), sizELASTIC, sizFIXEDBOTTOM, true,
                                 true, false);
    scrollPane->SetWantsClicks(true);
    scrollPane->FitToEnclFrame(true, false);

    CDataSelector* table = new CDataSelector;
    table->IDataSelector(scrollPane, this, plot, plot->itsBlock, false);
    table->FitToEnclosure(true, true);
    dataTable = table;

    plotPane = new CPlotPane;
    plotPane->IPlotPane(mainPlotPane, this, contentWidth, graphHeight, 0, 0, sizELASTIC, sizELASTIC, plot->itsBlock,
                        plot, dataTable, this, false);
    scrollPane->InstallPanorama(table);
    // The table's frame is the item the clone tool drags out of the window, as the table.
    scrollPane->SetID(table->viewID);
    scrollPane->SetIndexTypeDMItems(table->itemIndex, kPlotTableItemKind, plot->plotNumber, 0);
    table->AssignPlotPane(plotPane);
    MakeGraphParts(plotPane, this, this, table);
    palette = static_cast<CPlotPalette*>(plotPane->palette);
    signalBox = static_cast<CSignalBox*>(plotPane->signalBox);

    plot->AssignItsPanes(plotPane, dataTable);
    mainPlotPane->setPanes(plotPane, dataTable);
    gopher = plotPane;
}

void CPlotBox::wakePlot() {
    plotPane->Place(0, 0, false);
    // ChangeSize takes differences, not a size: bottom carries the change in height and right the
    // change in width. Going from 200 to 140 high passes -60.
    const Rect delta{0, 0, static_cast<int16_t>(graphHeight - plotPane->height),
                     static_cast<int16_t>(contentWidth - plotPane->width)};
    plotPane->ChangeSize(&delta, false);
    plotPane->AdjustRect(false);
    plotPane->Activate();
    plotPane->Show();
}

// The sleeping graph is parked 1000 above the window as well as hidden. It keeps its size, from
// which wakePlot works out the next difference.
void CPlotBox::sleepPlot() {
    plotPane->Place(0, -1000, false);
    plotPane->Hide();
}

void CPlotBox::wakeData() {
    scrollPane->Hide();
    scrollPane->Deactivate();
    scrollPane->Place(0, graphHeight + kSplitHeight, false);
    // Only the height is corrected here. With dataHeight 141 and a pane now 100 high the
    // difference is 141 - 5 - 100 = 36.
    const Rect delta{0, 0, static_cast<int16_t>(dataHeight - kSplitHeight - scrollPane->height), 0};
    scrollPane->ChangeSize(&delta, false);
    scrollPane->Activate();
    scrollPane->Show();
}

void CPlotBox::sleepData() {
    scrollPane->Place(0, 1000, false);
    scrollPane->Hide();
    scrollPane->Deactivate();
}

// Shows both parts at graphFraction, so a caller wanting another split sets the fraction first.
// The keyboard target follows the plot's focusPane: 1 means the graph, any other value the table
// if there is one.
void CPlotBox::shuffle() {
    plotWindow->Prepare();
    GetWindowInfo();
    plot->hiddenPart = 0;
    graphHeight = static_cast<int16_t>(contentHeight * graphFraction);
    dataHeight = static_cast<int16_t>(contentHeight - graphHeight);
    wakePlot();
    splitBar->Place(0, graphHeight, false);
    wakeData();
    gopher = plot->focusPane == 1 || dataTable == nullptr ? static_cast<CBureaucrat*>(plotPane) : scrollPane;
}

// Leaves graphFraction alone, so the last split with both parts showing is still what Dispose
// saves. The split bar stays reachable in the strip of 20 at the bottom.
void CPlotBox::HideData() {
    plotWindow->Prepare();
    GetWindowInfo();
    plot->hiddenPart = 2;
    graphHeight = static_cast<int16_t>(contentHeight - 20);
    dataHeight = 20;
    wakePlot();
    gopher = plotPane;
    splitBar->Place(0, graphHeight, false);
    sleepData();
}

void CPlotBox::HidePlot() {
    plotWindow->Prepare();
    GetWindowInfo();
    plot->hiddenPart = 1;
    // The graph's share shrinks to one bar height, and wakeData adds another for the bar itself.
    // In a content 300 high the table therefore starts at 10 and is 290 high.
    graphHeight = kSplitHeight;
    dataHeight = static_cast<int16_t>(contentHeight - kSplitHeight);
    sleepPlot();
    splitBar->Place(0, kSplitHeight, false);
    wakeData();
    gopher = scrollPane;
}

// Takes the wanted graph height and chooses the layout. With a content height of 300, 255 or more
// hides the data, less than 86 hides the graph, and 150 sets the fraction to 0.5. An edit in the
// graph is committed first, before its pane moves.
void CPlotBox::AdaptOrDie(int16_t h) {
    if (plotPane->editing) plotPane->CommitEdit(false, 0);
    GetWindowInfo();
    if (h >= contentHeight - kHideDataBand) {
        HideData();
        cubeMe();
    } else if (h < kHidePlotBand) {
        HidePlot();
    } else {
        graphFraction = static_cast<double>(h) / contentHeight;
        shuffle();
        cubeMe();
        mainPlotPane->Refresh();
        plotPane->Refresh();
        splitBar->Refresh();
    }
}

void CPlotBox::resized() {
    if (mainPlotPane == nullptr || splitBar == nullptr) return;   // still building
    plotWindow->Prepare();
    // A hidden part stays hidden through a resize: 0 falls in the band that hides the graph, and
    // the full height in the band that hides the data. With both showing, the graph gets what the
    // data pane's present height leaves over.
    int16_t h = 0;
    if (plot->hiddenPart == 0)
        h = static_cast<int16_t>(mainPlotPane->height - scrollPane->height - 22);
    else if (plot->hiddenPart == 2)
        h = mainPlotPane->height;
    AdaptOrDie(h);
}

void CPlotBox::cubeMe() {
    if (!plot->squarePlot || plot->hiddenPart == 1 || plotPane == nullptr) return;
    int16_t dh = 0, dv = 0;
    // The pane answers with corrections to the window's width and height, not with a size of its
    // own. Two zeros mean the window can stay as it is.
    plotPane->squareMe(&dh, &dv);
    if (dh == 0 && dv == 0) return;
    GetWindowInfo();
    plotWindow->ChangeSize(static_cast<int16_t>(contentWidth + dh), static_cast<int16_t>(contentHeight + dv));
}

void CPlotBox::SetNewTitle() {
    Str255 title;
    // Pascal strings carry their length in the first byte, so a title of 5 characters copies 6
    // bytes. prepend works on this copy and leaves the plot's title alone; the footer is copied
    // afterwards and so includes the addition.
    std::memcpy(title, plot->title, plot->title[0] + 1u);
    plot->prepend(title);
    plotWindow->SetTitle(title);
    std::memcpy(footerText, title, title[0] + 1u);
    plotPane->pictureStale = true;
    plotPane->Refresh();
}

void CPlotBox::GetName(Str255 theName) { plotWindow->GetTitle(theName); }

void CPlotBox::Activate() {
    CancelToolTip();
    MakeOwningModelActive(plot);
    CDocHdFt::Activate();
    plotWindow->Select();
    plotWindow->Show();
    // An edit going on in the graph keeps the keyboard; otherwise the target is chosen as in
    // shuffle.
    if (!plotPane->editing) gopher = plot->focusPane == 1 || dataTable == nullptr ? static_cast<CBureaucrat*>(plotPane) : scrollPane;
}

// The empty body replaces the inherited handling, so nothing happens here when a director is
// deactivated.
void CPlotBox::DeactivateDirector(CDirector*) {}

CPane* CPlotBox::SplitLinePane() { return mainPlotPane; }

void CPlotBox::Notify(CTask* task) {
    // The plotter is saved with its model: the change marks the model, which asks about
    // it by its own name when it closes; the window keeps the task for Undo.
    CDocHdFt::NotifyClean(task);
    CWorkSht* ws = plot != nullptr && plot->itsBlock != nullptr ? plot->itsBlock->itsWorkSht : nullptr;
    if (ws != nullptr) ws->SetDirty();
}

void CPlotBox::UpdateMenus() {
    CDocHdFt::UpdateMenus();
    if (gSimulation) return;
    for (int32_t command : {6000, 6002, 6001, 1, 2019}) gBartender->EnableCmd(command);
    MarkSensitivityCommand(gActiveModelDoc);
}

Boolean CPlotBox::Close(Boolean quitting) {
    // The block hears of the closing only for plots 0 to 3, as messages 19 to 22, and not while
    // the graph prints or the plotter itself is going away. The call comes before the inherited
    // Close, while the window still exists.
    if (!plotGoing && plotPane != nullptr && !plotPane->printing && plot->itsBlock != nullptr && plot->plotNumber >= 0 &&
        plot->plotNumber <= 3) {
        // Both globals are changed for the length of the call only and put back to what they were,
        // whatever that was.
        const Boolean savedAbort = gInAbort, savedScroll = gAutoScrollToBlock;
        globals.abortCountdown = gResetCmdAbort;
        gInAbort = true;
        gAutoScrollToBlock = false;
        plot->itsBlock->CallMod(static_cast<int16_t>(kPlotterCloseMessage + plot->plotNumber), false, true);
        gInAbort = savedAbort;
        gAutoScrollToBlock = savedScroll;
    }
    return CDocHdFt::Close(quitting);
}

// The window's rectangle must be read before the inherited Dispose takes the window down. A hidden
// window saves nothing, so the plot keeps its earlier place. The plot lives on, hence its pointers
// to the window and panes are cleared.
void CPlotBox::Dispose() {
    if (signalBox != nullptr) signalBox->Dispose();   // it lets go of this box and the pane
    plot->changePlots(plotPane, dataTable, true);
    if (plotPane != nullptr && plotPane->editing) plotPane->CommitEdit(false, 0);
    if (plotWindow != nullptr && plotWindow->IsVisible()) {
        LongRect aperture;
        plotWindow->GetInterior(&aperture);
        Rect global;
        plotWindow->FrameToGlobalR(&aperture, &global);
        plot->SaveWindow(global, graphFraction);
    }
    for (int32_t n = 0; n < plot->signalCount; ++n)
        if (PlotSignalRec* s = plot->Signal(n)) __ForgetHandle(s->functionValues);
    plot->plotWindow = plot->graphPane = plot->dataTable = nullptr;
    CDocHdFt::Dispose();   // forgets a borrowed printer: it belongs to the caller of the print
}

// --- Printing -----------------------------------------------------------------------------------------

void CPlotBox::PageSize(int16_t* pageWidth, int16_t* pageHeight) {
    *pageWidth = *pageHeight = 0;
    // Without a printer or print record the size stays 0 by 0, which makes Paginate stop, since 0
    // - 32 leaves no usable height.
    if (printer == nullptr) return;
    THPrint record = printer->GetPrintRecord();
    if (record == nullptr) return;
    *pageWidth = (**record).prInfo.rPage.right;
    *pageHeight = (**record).prInfo.rPage.bottom;
}

void CPlotBox::TakePrintOptions() {
    // Printed through a model's printer, the print options decide whether the pushed
    // pictures and the data print; the window's own printer prints them all.
    if (auto* options = dynamic_cast<CWorksheetPrinter*>(printer)) {
        printPlotter = options->printPlotPages;
        printPlotData = options->printPlotTables;
    } else {
        printPlotter = printPlotData = true;
    }
}

void CPlotBox::Paginate() {
    if (printer == nullptr) MakePrinter();
    if (printer == nullptr) return;
    TakePrintOptions();
    PageSize(&pageWidth, &pageHeight);
    // U is the usable page height, B one graph with its gap, T the running total and P the height
    // used on the current page. With U 700, B 300 and three pushed pictures, T reaches 1009 after
    // the pictures, 1399 after rounding, and 1634 with a table 200 high: 1634 / 700 + 1 is 3
    // pages.
    const int32_t U = pageHeight - 32, B = plotPane->height + 25;
    if (U <= 0) return;
    int32_t T = 0, P = 0;
    if (B > U) T += U - 1; else P = B;
    if (printPlotter) {
        for (int i = 2; i <= 4; ++i) {
            if (plot->pictures[CPlotPane::PictureSlotOfPage(i)] == nullptr) continue;
            if (B > U) T += U - 1;
            else if (P + B > U) { P = 0; T += U - (T % U) - 1; }
            else P += B;
        }
        T += B + 10;
    }
    // Rounds up to one short of a page boundary, because the data start on a new page. Without
    // data that missing 1 keeps the division below from counting an extra page: 1399 / 700 + 1 is
    // 2.
    T += U - (T % U) - 1;
    if (printPlotData && dataTable != nullptr) {
        CDataSelector* table = static_cast<CDataSelector*>(dataTable);
        // The extent is read after the bounds are refreshed, so the page count follows the plot's
        // present data.
        table->refreshBounds();
        int32_t w = 0, d = 0;
        table->GetDataExtent(&w, &d);
        if (d + 35 < U)
            T += d + 35;
        else
            T += d + (d / (U - 20)) * 20;
    }
    printer->SetStrips(1, static_cast<int16_t>(T / U + 1));
}

void CPlotBox::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    palette->Deactivate();
    palette->Hide();
    // The graph shrinks into the page when the panes prepare themselves.
    PageSize(&plotPane->printPageWidth, &plotPane->printPageHeight);
    TakePrintOptions();
    CDocHdFt::AboutToPrint(firstPage, lastPage);
    if (itsHeader != nullptr) itsHeader->SetTextPtr(plot->title + 1, plot->title[0]);
    // PrintRestOfPage finds its place from these two counters, so each job has to start them at
    // zero.
    lastPicturePrinted = lastDataPagePrinted = 0;
}

// Ignores the page number and continues from the counters, so pages must be asked for in order. R
// is the height left on this page. With U 700, B 300 and three pushed pictures, the first page
// takes the graph at 16 and picture 2 at 700 + 36 - 400 = 336, the second takes pictures 3 and 4,
// and the third starts the table.
void CPlotBox::PrintRestOfPage(int16_t) {
    const int16_t pw = pageWidth;
    const int16_t U = static_cast<int16_t>(pageHeight - 32);
    const int16_t B = static_cast<int16_t>(plotPane->height + 25);
    int32_t R = U;
    auto printPicture = [&](int16_t pageNumber, int16_t h, int16_t v) {
        plotPane->Place(h, v, false);
        plotPane->PrintPage(pageNumber, pw, U, printer);
        plotPane->Place(0, 0, false);
    };
    if (lastPicturePrinted == 0) {
        printPicture(1, 2, 16);
        lastPicturePrinted = 1;
        // A graph too large for the page in either direction uses it up, so nothing follows
        // beneath it.
        if (plotPane->height > U || plotPane->width > pw) R = 0; else R -= B;
    }
    if (printPlotter && lastPicturePrinted >= 1 && lastPicturePrinted <= 4) {
        for (int16_t i = static_cast<int16_t>(lastPicturePrinted + 1); i <= 4; ++i) {
            // An empty slot counts as done; otherwise the counter would not get past it to the
            // data.
            if (plot->pictures[CPlotPane::PictureSlotOfPage(i)] == nullptr) { lastPicturePrinted = i; continue; }
            if (B > U) {
                if (R == U) { printPicture(i, 2, 16); R -= B; } else { R = 0; }
            } else if (R >= B) {
                printPicture(i, 1, static_cast<int16_t>(U + 36 - R));
                R -= B;
            } else {
                R = 0;
            }
            if (R == 0) break;
            lastPicturePrinted = i;
        }
        // 5 means that the graph and all pushed pictures are finished; later calls skip the
        // picture loop and have the whole page for data.
        if (lastPicturePrinted == 4) lastPicturePrinted = 5;
    } else {
        lastPicturePrinted = 5;
    }
    // The data go on pages of their own, after every picture, each page's band of rows
    // under the page header: the table is placed there for the page, wherever the window
    // shows it.
    if (lastPicturePrinted >= 4 && printPlotData && dataTable != nullptr && R == U) {
        // Reached only when this call drew no picture, since any picture lowers R below U. Data
        // pages are counted from 1, apart from the page number of the job.
        ++lastDataPagePrinted;
        auto* table = static_cast<CDataSelector*>(dataTable);
        GrafPtr page;
        GetPort(&page);
        const Boolean drewAll = scrollPane != nullptr && scrollPane->printPanoramaOnly;
        if (scrollPane != nullptr) scrollPane->printPanoramaOnly = true;
        table->ForceNextPrepare();
        LongRect f = table->frame;
        Rect w{};
        table->FrameToWindR(&f, &w);
        // The shift is the wanted corner minus the table's present one: a table whose left edge is
        // at 0 moves 2 to the right. The same amounts are taken off again after printing, which
        // returns it to its place in the window.
        const int16_t dh = static_cast<int16_t>(kDataPageLeft - w.left), dv = static_cast<int16_t>(kHeaderHeight - w.top);
        table->Offset(dh, dv, false);
        MacSetPort(page);
        table->PrintPage(lastDataPagePrinted, pw, U, printer);
        table->Offset(-dh, -dv, false);
        table->ForceNextPrepare();
        if (scrollPane != nullptr) scrollPane->printPanoramaOnly = drewAll;
        MacSetPort(page);
    }
}

void CPlotBox::DonePrinting() {
    CDocHdFt::DonePrinting();   // the panes take back their size
    // AboutToPrint hides the palette whatever the pane shows, but it comes back only when the pane
    // is on page 1, the graph itself.
    if (plotPane->page == 1) {
        palette->Activate();
        palette->Show();
    }
}

Boolean CPlotBox::PrintToPDF(const char* path) {
    // The window's own printer stands in for the borrowed one during this job only.
    struct PrinterSwap {
        CPlotBox* box;
        CPrinter* borrowed;
        Boolean owned;
        CPlotPrinter* own;
        ~PrinterSwap() {
            box->printer = borrowed;
            box->ownsPrinter = owned;
            own->Dispose();
        }
    } swap{this, printer, ownsPrinter, new CPlotPrinter};
    swap.own->IPlotPrinter(this);
    printer = swap.own;
    ownsPrinter = true;
    return swap.own->PrintAll(path);
}
