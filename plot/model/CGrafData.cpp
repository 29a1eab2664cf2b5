// plot/model/CGrafData.cpp
// The plot model as a whole: its defaults, its window and panes, the picture stack and
// the tick counts. Signals and points are in PlotSignals.cpp, axes in PlotAxes.cpp, the
// stored records in PlotRecords.cpp.
#include "plot/model/CGrafData.h"

#include <algorithm>
#include <cstring>

#include "framework/core/CSpinner.h"
#include "model/blocks/CBlock.h"
#include "plot/model/PlotViews.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Keeps one plotter's state and passes window, pane and clone work to ThePlotViews(). IGrafData
// has to run first, since the other methods read null pointers and zero counts as "nothing there
// yet". ShowPlot or ShowPlotHidden then fills plotWindow, the panes arrive through AssignItsPanes,
// and Dispose clears all three again. The model owns the signal table and the handles in the
// picture slots, so each slot needs a handle of its own.
DEFINE_CLASS_INFO(CGrafData, CObject)

namespace {

constexpr int32_t kTitleLength = 32;

// Writes a length byte and then the characters, with no terminating zero: "Y2" becomes 2, 'Y',
// '2'. The length is not checked against the field, so a 40-byte name field takes at most 39
// characters.
void SetPString(unsigned char* field, const char* text) {
    const size_t n = std::strlen(text);
    field[0] = static_cast<unsigned char>(n);
    std::memcpy(field + 1, text, n);
}

}  // namespace

uint64_t gPlotterChanges = 0;

void CGrafData::IGrafData(CApplication* app, CBlock* block, int32_t number) {
    ++gPlotterChanges;
    OGPPlotInit(&axes);
    OGPSetXRealWorldBounds(0.0, 1.0, &axes);
    OGPSetYRealWorldBounds(0.0, 1.0, &axes);
    axes.y2Min = 0.0;
    axes.y2Max = 1.0;
    axes.y2Set = 1;
    axes.xLog = axes.yLog = axes.y2Log = 0;
    axes.y2InUse = 0;
    showKey = 1;
    axesInstalled = 0;
    tableTimeFromSamples = 1;
    deferredUpdate = 0;
    // A zero length byte makes each name empty. ShowPlot relies on this for the title, because it
    // takes a new one only while title[0] is 0.
    title[0] = xName[0] = y1Name[0] = 0;
    SetPString(y2Name, "Y2");
    for (PicHandle& p : pictures) p = nullptr;
    plotNumber = static_cast<int16_t>(number);
    plotType = kTimeLine;
    signalCount = 0;
    grid = 1;
    reserved276 = 0;
    stripLength = 100;
    barCount = 10;
    focusPane = 1;
    hiddenPart = 0;
    firstBar = 1.0;
    lastBar = 10.0;
    signalBoxPosition = Point{120, 50};
    graphFraction = 0.6666;
    largestBar = 1.0;
    startTime = endTime = timeStep = 0.0;
    windowRect = Rect{70, 25, 350, 430};
    application = app;
    itsBlock = block;
    plotWindow = graphPane = dataTable = nullptr;
    signals = nullptr;
    xTicks = y1Ticks = y2Ticks = 0;
    largestPointCount = 3;
    y2Pattern = y2Color = 0;
    graphDisplay = squarePlot = reverseOrder = 0;
    reserved406[0] = reserved406[1] = 0;
}

void CGrafData::Dispose() {
    ++gPlotterChanges;
    if (plotWindow != nullptr) {
        CObject* window = plotWindow;
        // The fields are cleared before the window goes, so code that reaches this model during
        // the disposal finds no window or panes to use. The local variable keeps the pointer for
        // the call.
        plotWindow = graphPane = dataTable = nullptr;
        ThePlotViews().DisposeWindow(window);
    }
    for (PicHandle& p : pictures)
        if (p != nullptr) {
            KillPicture(p);
            p = nullptr;
        }
    // The window's disposal frees the function values; a model whose window never
    // opened frees them here.
    FreeFunctionValues();
    // The function value handles are stored inside this table's records, so the table can go only
    // after they are freed.
    __ForgetHandle(signals);
    CObject::Dispose();
}

void CGrafData::FreeFunctionValues() {
    for (int32_t n = 0; n < signalCount; ++n)
        if (PlotSignalRec* s = Signal(n)) __ForgetHandle(s->functionValues);
}

void CGrafData::AssignItsPanes(CObject* pane, CObject* table) {
    graphPane = pane;
    dataTable = table;
}

void CGrafData::SaveWindow(const Rect& window, double fraction) {
    windowRect = window;
    graphFraction = fraction;
}

// The arguments come as h, v but Point holds v first: saveToolWindow(50, 120) gives the Point{120,
// 50} that IGrafData sets.
void CGrafData::saveToolWindow(int16_t h, int16_t v) { signalBoxPosition = Point{v, h}; }

void CGrafData::PrepareToSave() {
    if (plotWindow == nullptr || graphPane == nullptr) return;
    Rect aperture, box;
    // Starts from the stored fraction, so SaveWindow writes the same value back if the view does
    // not supply one.
    double fraction = graphFraction;
    Boolean hasBox = false;
    if (!ThePlotViews().WindowGeometry(plotWindow, &aperture, &fraction, &hasBox, &box)) return;
    SaveWindow(aperture, fraction);
    if (hasBox) saveToolWindow(static_cast<int16_t>(box.left + 1), static_cast<int16_t>(box.top + 1));
}

Boolean CGrafData::Close(Boolean quitting) {
    if (plotWindow != nullptr) ThePlotViews().CloseWindow(plotWindow, quitting);
    return true;
}

void CGrafData::Hide() {
    if (plotWindow != nullptr) ThePlotViews().HideWindow(plotWindow);
}

void CGrafData::Show() {
    if (plotWindow != nullptr) ThePlotViews().ShowWindow(plotWindow);
}

void CGrafData::ShowPlot(ConstStr255Param newTitle) {
    PlotViews& views = ThePlotViews();
    // A title that is already set stays. A new one is cut to kTitleLength, so 40 characters keep
    // their first 32.
    if (title[0] == 0 && newTitle != nullptr) {
        const uint8_t n = std::min<uint8_t>(newTitle[0], kTitleLength);
        std::memcpy(title + 1, newTitle + 1, n);
        title[0] = n;
    }
    if (plotWindow == nullptr)
        plotWindow = views.OpenWindow(this, false);   // the window assigns its panes
    else
        views.ActivateWindow(plotWindow);
    if (plotType == kErrorBars)
        for (int32_t n = 0; n < signalCount; ++n) Signal(n)->pointCount = Room(n);
    // Tested again because OpenWindow's result may be null, and each pane is tested separately.
    if (plotWindow != nullptr) {
        if (graphPane != nullptr) {
            views.MarkPictureStale(graphPane);
            views.RefreshJustPlot(graphPane, false);
        }
        if (dataTable != nullptr) {
            views.RefreshBounds(dataTable);
            views.RefreshTable(dataTable);
        }
    }
    changePlots(graphPane, dataTable, false);
}

void CGrafData::ShowPlotHidden() {
    PlotViews& views = ThePlotViews();
    if (plotWindow != nullptr && graphPane != nullptr) {
        views.SetAlreadyOpen(graphPane, true);
        return;
    }
    if (plotWindow == nullptr) plotWindow = views.OpenWindow(this, true);
    if (graphPane != nullptr) views.SetAlreadyOpen(graphPane, false);
}

int32_t CGrafData::RefreshPlotter(Boolean redraw, int32_t show) {
    PlotViews& views = ThePlotViews();
    // With a window and a nonzero `show`, the window is only shown: neither the pane nor the
    // clones are refreshed on this path.
    if (show != 0 && plotWindow != nullptr) {
        views.ShowWindow(plotWindow);
        return 1;
    }
    if (graphPane != nullptr) views.RefreshJustPlot(graphPane, redraw);
    changePlots(graphPane, dataTable, redraw);
    return 1;
}

int32_t CGrafData::GetSize() {
    int32_t size = static_cast<int32_t>(objectSize);
    if (signals != nullptr) size += GetHandleSize(signals);
    // Starts at 1, so the current picture in slot 0 is not counted.
    for (int i = 1; i <= 4; ++i)
        if (pictures[i] != nullptr) size += GetHandleSize(reinterpret_cast<Handle>(pictures[i]));
    return size;
}

void CGrafData::GetAxis(double* v) {
    v[0] = axes.xLog ? 1.0 : 0.0;
    v[1] = axes.xMin;
    v[2] = axes.xMax;
    v[3] = axes.yLog ? 1.0 : 0.0;
    v[4] = axes.yMin;
    v[5] = axes.yMax;
    v[6] = axes.y2Log ? 1.0 : 0.0;
    v[7] = axes.y2Min;
    v[8] = axes.y2Max;
}

void CGrafData::BuildAxes(Boolean flag) {
    // Only the model's own pane depends on an open window; the clones' axes are built either way.
    if (plotWindow != nullptr && graphPane != nullptr) ThePlotViews().BuildAxes(graphPane, flag);
    ThePlotViews().BuildCloneAxes(this, flag);
}

void CGrafData::changePlots(CObject* skip, CObject*, Boolean flag) { ThePlotViews().ChangeClones(this, skip, flag); }

void CGrafData::disposePlots(CObject* skip) { ThePlotViews().DisposeClones(this, skip); }

// Slot 4's picture is killed and 3, 2, 1 move down; slot 1 then takes a copy of the
// current picture, never its handle, since the two are killed separately.
void CGrafData::ShiftPictures(Boolean spin) {
    PlotViews& views = ThePlotViews();
    // Slot 0 has to be up to date before it is copied below, or the pushed picture would show an
    // older plot.
    if (views.PictureStale(graphPane)) views.BuildPict(graphPane, false);
    if (spin && gSpinCursor != nullptr) gSpinCursor->Spin();
    if (pictures[4] != nullptr) KillPicture(pictures[4]);
    // Runs from the top down so that each handle is read before its slot is overwritten: 3 to 4, 2
    // to 3, 1 to 2. Going upwards would spread slot 1's handle over all the slots.
    for (int i = 4; i > 1; --i) pictures[i] = pictures[i - 1];
    // Slot 2 now holds this handle. Without the clearing, a failed copy would leave it in two
    // slots and Dispose would kill it twice.
    pictures[1] = nullptr;
    if (spin && gSpinCursor != nullptr) gSpinCursor->Spin();
    if (pictures[0] != nullptr) {
        Handle copy = reinterpret_cast<Handle>(pictures[0]);
        if (HandToHand(&copy) == noErr) pictures[1] = reinterpret_cast<PicHandle>(copy);
    }
}

void CGrafData::PushPlotPic() {
    if (graphPane == nullptr) return;
    finishPlot();
    ShiftPictures(false);
}

void CGrafData::PushPicButton() {
    if (graphPane == nullptr) return;
    ShiftPictures(true);   // the window's button: the busy cursor turns between the steps
}

// Each count is stored on its own, and a value outside 0 to 99 leaves its field alone: (0, 5, -1)
// sets X to 0 and Y1 to 5 and keeps Y2.
int32_t CGrafData::SetTickCounts(int32_t x, int32_t y1, int32_t y2) {
    auto store = [](uint8_t& field, int32_t v) {
        if (v >= 0 && v <= 99) field = static_cast<uint8_t>(v);
    };
    store(xTicks, x);
    store(y1Ticks, y1);
    store(y2Ticks, y2);
    return 1;
}

// Puts the block's index string and two spaces before `text`, in place: index "12" and "Level"
// give "12  Level", length 9. The caller's buffer must be a full Str255, as the result can grow to
// 255 characters.
void CGrafData::prepend(Str255 text) {
    Str255 index = {};
    if (itsBlock != nullptr) itsBlock->GetIndexString(index);
    Str255 result;
    size_t n = 0;
    auto add = [&](const unsigned char* p, size_t count) {
        // Clips at 255 characters, losing the end of the text: a 3-character index and two spaces
        // leave room for 250, so a text of 254 loses its last 4. As n never passes 255, the
        // subtraction cannot wrap.
        const size_t k = std::min(count, size_t{255} - n);
        std::memcpy(result + 1 + n, p, k);
        n += k;
    };
    add(index + 1, index[0]);
    add(reinterpret_cast<const unsigned char*>("  "), 2);
    add(text + 1, text[0]);
    result[0] = static_cast<unsigned char>(n);
    // Copied back only now, because `text` is also a source for the pieces above.
    std::memcpy(text, result, n + 1);
}
