// plot/window/CPlotBox.h
#pragma once
// The window document of one plotter: the graph on top, the split bar, and the data part
// below, laid out by the plotter's graph fraction and hidden part, which it keeps in the
// plotter so that the next window opens as the last one closed. Closing it tells the
// owning block (PLOTTERnCLOSE); it prints the graph, the pushed pictures and the data
// under a page header with the plot's title and a footer with its page label.
//
//     CPlotBox* box = new CPlotBox;
//     box->IPlotBox(plot, gApplication, plot->windowRect, plot->graphFraction);
//     box->Activate();
#include "framework/views/CDragTask.h"
#include "shell/printing/CDocHdFt.h"

class CGrafData;
class CPlotPane;
class CPlotPalette;
class CPlotWindow;
class CPlotterDlgPane;
class CPlotterDragPane;
class CScrollIntercept;
class CSignalBox;

// Window resource and size limits.
constexpr int16_t kPlotWindowID = 1002;
constexpr int16_t kPlotMinHeight = 150;
constexpr int16_t kSquarePlotMinHeight = 220;
constexpr int16_t kPlotMinWidth = 250;
constexpr int16_t kPlotMaxSize = 1500;
// The split: a graph this close to the bottom hides the data, this close to the top the graph.
constexpr int16_t kHideDataBand = 45;
constexpr int16_t kHidePlotBand = 86;
constexpr int16_t kSplitHeight = 5;

// The split bar's drag draws its line across the window's main pane.
class CPlotBox : public CDocHdFt, public SplitLineOwner {
    DECLARE_CLASS_INFO(CPlotBox)
public:
    void IPlotBox(CGrafData* aPlot, CDirectorOwner* aSupervisor, Rect saved, double fraction);
    void Dispose() override;
    void UpdateMenus() override;
    void DeactivateDirector(CDirector* aDirector) override;
    Boolean Close(Boolean quitting) override;
    void Activate() override;
    void Paginate() override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void DonePrinting() override;
    void GetName(Str255 theName) override;
    void Notify(CTask* task) override;
    CPane* SplitLinePane() override;

    virtual void panes();
    virtual void AdaptOrDie(int16_t graphHeight);
    virtual void shuffle();
    virtual void HidePlot();
    virtual void HideData();
    virtual void GetWindowInfo();
    virtual void wakePlot();
    virtual void sleepPlot();
    virtual void wakeData();
    virtual void sleepData();
    virtual void resized();
    virtual void SetNewTitle();
    virtual void cubeMe();
    // Prints one page between the header and the footer: the print state says which
    // parts are done.
    void PrintRestOfPage(int16_t pageNum) override;

    // The page size of the print record: the right and bottom of its page rectangle.
    void PageSize(int16_t* pageWidth, int16_t* pageHeight);
    // Whether the pushed pictures and the data print: the print options of a model's
    // printer, or all with the window's own printer.
    void TakePrintOptions();
    // Prints every page of the window into the PDF file at `path` with a printer of its
    // own, the borrowed one kept aside meanwhile; false on failure.
    Boolean PrintToPDF(const char* path);

    CGrafData* plot;
    CPlotWindow* plotWindow;
    CPlotterDlgPane* mainPlotPane;
    CPlotPane* plotPane;
    CObject* dataTable;
    CScrollIntercept* scrollPane;
    CPlotterDragPane* splitBar;
    CPlotPalette* palette;
    CSignalBox* signalBox;
    int16_t contentWidth, contentHeight;
    double graphFraction;
    int16_t graphHeight, dataHeight;
    int16_t lastPicturePrinted;
    int16_t lastDataPagePrinted;
    Boolean printPlotter;       // the print dialog's plotter option
    Boolean printPlotData;      // and its plot-data option
    Boolean plotGoing;          // the plotter itself is being disposed: its block hears nothing
};
