// plot/window/CSignalBox.cpp
#include "plot/window/CSignalBox.h"

#include "framework/controls/CCheckBox.h"
#include "framework/controls/CScrollPane.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "framework/windows/ShellForWindows.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotViews.h"
#include "plot/pane/CPlotPane.h"
#include "plot/window/CPlotBox.h"
#include "plot/window/CSignalKey.h"
#include "toolbox/windows/Windows.h"

// Runs the floating window that holds the hold-redraw check box and a scrolling signal key for one
// graph. Panes builds it hidden and adds one row per signal; Voila shows it and CloseWind hides it
// without destroying it. While deferredUpdate is set, changes in the key do not redraw the graph
// or table, so SaveWind and the check box command catch up on that. The window's place lives in
// the plot and is written back when the window closes or is disposed of while shown.
DEFINE_CLASS_INFO(CSignalBox, CDirector)

void CSignalBox::ISignalBox(CDirectorOwner* aSupervisor, CGrafData* aPlot, CPlotPane* aPane, CObject* aTable,
                            CBureaucrat* aPaneSupervisor) {
    IDirector(aSupervisor);
    paneGone = false;
    shown = false;
    plot = aPlot;
    plotPane = aPane;
    dataTable = aTable;
    paneSupervisor = aPaneSupervisor;
    Panes();
}

void CSignalBox::Panes() {
    Rect frameRect{0, 0, 480, 640};
    TheShellForWindows().GetWindowRect(&frameRect);
    Point at = plot->signalBoxPosition;
    // A saved place outside the frame falls back to its top left. In a frame of 0, 0, 480, 640 a
    // saved v of 40 becomes 95 and a saved h of 0 becomes 5.
    if (at.v <= frameRect.top + 50 || at.v >= frameRect.bottom) at.v = static_cast<int16_t>(frameRect.top + 95);
    if (at.h <= frameRect.left || at.h >= frameRect.right) at.h = static_cast<int16_t>(frameRect.left + 5);
    const Rect bounds{at.v, at.h, static_cast<int16_t>(at.v + 28), static_cast<int16_t>(at.h + kSignalBoxWidth)};
    window = new CWindow;
    window->INewWindow(&bounds, false, noGrowDocProc, true, true, gDesktop, this);
    // The same number left and right fixes the width; only the height can change.
    const Rect limits{20, kSignalBoxWidth, 618, kSignalBoxWidth};
    window->SetSizeRect(&limits);
    window->SetActClick(true);
    window->SetTitle(reinterpret_cast<ConstStr255Param>("\x06Traces"));
    window->Hide();

    checkBox = new CCheckBox;
    checkBox->INewCheckBox(185, 16, 6, 0, reinterpret_cast<ConstStr255Param>("\x13Hold plot redrawing"), true,
                           window, this);
    checkBox->SetClickCmd(kCmdHoldRedraw);
    checkBox->SetValue(plot->deferredUpdate ? 1 : 0);

    scrollPane = new CScrollPane;
    scrollPane->IScrollPane(window, this, kSignalBoxWidth, 16, 0, 18, sizELASTIC, sizELASTIC, false, true, false);
    scrollPane->SetWantsClicks(true);
    key = new CSignalKey;
    key->ISignalKey(scrollPane, this, plot, plotPane, dataTable);
    scrollPane->InstallPanorama(key);
    scrollPane->SetSteps(kKeyRowHeight, kKeyRowHeight);   // one row a step
    gopher = key;
    // The key starts with 0 rows, so these calls bring its row count up to the signal count.
    for (int32_t i = 0; i < plot->signalCount; ++i) AddTrace();
}

// Grows the window up to 8 rows; beyond that only the key's bounds grow and the rest is reached by
// scrolling. Three rows give a window 66 high, 48 for the rows and 18 for the check box strip.
void CSignalBox::AddTrace() {
    ++key->rows;
    if (key->rows < 9) {
        window->ChangeSize(kSignalBoxWidth, static_cast<int16_t>(16 * key->rows + 18));
        // Taken from the scroll pane's present height, since the elastic pane may already have
        // changed with the window.
        const Rect delta{0, 0, static_cast<int16_t>(16 * key->rows - scrollPane->height), 0};
        scrollPane->ChangeSize(&delta, false);
    }
    LongRect bounds{0, 0, 16 * key->rows, kSignalBoxWidth};
    key->SetBounds(&bounds);
}

void CSignalBox::Voila() {
    Activate();
    window->Activate();
    window->ShowFloat();
    window->Select();
    shown = true;
    // The flag may have been set elsewhere since the box was built, so a cleared check box is
    // brought into line.
    if (plot->deferredUpdate && !checkBox->IsChecked()) checkBox->SetValue(1);
}

void CSignalBox::CloseWind(CWindow*) {
    // Has to come before shown is cleared, because SaveWind returns at once for a window that is
    // not shown.
    SaveWind();
    Deactivate();
    window->Deactivate();
    window->HideFloat();
    shown = false;
}

void CSignalBox::SaveWind() {
    if (!shown || plot == nullptr) return;   // a deleted clone's plotter may be gone
    LongRect interior;
    window->GetInterior(&interior);
    Rect global;
    window->FrameToGlobalR(&interior, &global);
    plot->saveToolWindow(static_cast<int16_t>(global.left + 1), static_cast<int16_t>(global.top + 1));
    // Without held redrawing, graph and table are already up to date and only the position needed
    // saving.
    if (!plot->deferredUpdate) return;
    if (dataTable != nullptr) ThePlotViews().RefreshTable(dataTable);
    if (!paneGone && plotPane != nullptr) {
        plotPane->pictureStale = true;
        plotPane->Refresh();
    }
}

void CSignalBox::DoCommand(int32_t theCommand) {
    if (theCommand != kCmdHoldRedraw) {
        CDirector::DoCommand(theCommand);
        return;
    }
    // The flag still has its old value here: if redrawing was held until now, the delayed changes
    // are drawn before the check box's new state is stored.
    if (plot->deferredUpdate) {
        if (dataTable != nullptr) ThePlotViews().RefreshTable(dataTable);
        if (plotPane != nullptr) {
            plotPane->pictureStale = true;
            plotPane->Refresh();
        }
    }
    plot->deferredUpdate = checkBox->IsChecked() ? 1 : 0;
}

void CSignalBox::Dispose() {
    if (!paneGone && plotPane != nullptr) {
        // The pane is told first, so that it keeps no pointer to this object. With paneGone set
        // the pane itself is no longer touched.
        plotPane->signalBoxGone = true;
        plotPane->signalBox = nullptr;
    }
    // The window document may close its directors before itself.
    if (supervisor != nullptr && member(supervisor, CPlotBox)) static_cast<CPlotBox*>(supervisor)->signalBox = nullptr;
    // Needs the window's position, so it runs before the inherited Dispose.
    SaveWind();
    CDirector::Dispose();
}
