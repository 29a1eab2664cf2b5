// plot/pane/tests/PlotPaneFixture.h
#pragma once
// A plot model of a placed block, and a window of 630 x 440 on the headless desktop whose
// root view encloses the plot panes made by the test.
#include <string>

#include "framework/views/tests/ViewTestSupport.h"
#include "plot/model/tests/PlotModelFixture.h"
#include "plot/pane/CPlotPane.h"
#include "toolbox/quickdraw/Screen.h"

namespace panetest {

// A pane that counts the newest pieces it draws.
class CountingPane : public CPlotPane {
public:
    // Counts first and then draws as usual, so a test can check how often a piece was drawn
    // without changing the picture.
    void drawLittle(int32_t signal) override {
        ++pieces;
        CPlotPane::drawLittle(signal);
    }
    int pieces = 0;
};

// Tests derive from this class and extend SetUp and TearDown, calling these versions first and
// last respectively, because the window and root view depend on the desktop started here.
class PlotPaneTest : public plottest::PlotModel {
protected:
    void SetUp() override {
        PlotModel::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        // A Rect lists top, left, bottom, right, so the width is 635 - 5 = 630 and the height 470
        // - 30 = 440.
        Rect bounds{30, 5, 470, 635};
        window_ = NewWindow(nullptr, &bounds, testsupport::P("Plot"), true, documentProc,
                            reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        MacSetPort(window_);
        EraseRect(&window_->portRect);
        root_ = new viewtest::WindowView;
        root_->IWindowView(window_);
        CView::ForceNextPrepare();
    }
    // Undoes SetUp in reverse: the view goes while its window and desktop still exist.
    void TearDown() override {
        root_->Dispose();
        CView::ForceNextPrepare();
        testsupport::StopHeadlessDesktop();
        PlotModel::TearDown();
    }

    // The pane type is a parameter so that a test can pass CountingPane and still get the usual
    // set-up. The root view serves as both enclosure and supervisor.
    template <class Pane = CPlotPane>
    Pane* MakePane(int16_t width, int16_t height, bool clone = false) {
        Pane* pane = new Pane;
        pane->IPlotPane(root_, root_, width, height, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, block_, plot_, nullptr, nullptr,
                        clone);
        return pane;
    }

    // A signal over block array `array` with `points` values from `values`, drawn in a
    // solid black pen.
    void Signal(int32_t n, int array, const std::vector<double>& values, double start = 0.0, double end = 1.0) {
        // The array gets its size before it is filled, and it is filled before the signal is
        // installed over it.
        GiveArray(array, static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i) Points(array)[i] = values[i];
        Install(n, array, static_cast<int32_t>(values.size()), start, end);
        PlotSignalRec* s = plot_->Signal(n);
        s->pattern = 0;
        // This is QuickDraw's blackColor, which Black and InkNear rely on to tell traces from grid
        // lines.
        s->color = 33;
        s->width = 1;
    }
    void Axes(double x0, double x1, double y0, double y1) {
        OGPSetXRealWorldBounds(x0, x1, &plot_->axes);
        OGPSetYRealWorldBounds(y0, y1, &plot_->axes);
    }

    static void Draw(CPlotPane* pane) {
        pane->Prepare();
        pane->Draw(nullptr);
    }
    // Drawing a pane can leave the port with a shifted origin and a narrow clip, so both are reset
    // before the whole window is cleared. The next drawing then has to prepare its view afresh.
    void Erase() {
        CView::ForceNextPrepare();
        MacSetPort(window_);
        SetOrigin(0, 0);
        ClipRect(&window_->portRect);
        EraseRect(&window_->portRect);
    }

    // Takes window coordinates and reads the screen's own pixels. With the content at top 30 and
    // left 5, the point (10, 20) is found in row 50, column 15. The top byte is masked off,
    // leaving the colour alone.
    uint32_t Pixel(int h, int v) const {
        const Rect content = (**reinterpret_cast<WindowPeek>(window_)->contRgn).rgnBBox;
        const int screenWidth = qd.screenBits.bounds.right - qd.screenBits.bounds.left;
        return ScreenPixels()[(content.top + v) * screenWidth + content.left + h] & 0xFFFFFF;
    }
    // Counts anything that isn't pure white, grey grid lines included.
    bool Ink(int h, int v) const { return Pixel(h, v) != 0xFFFFFF; }
    bool Black(int h, int v) const { return Pixel(h, v) == 0; }
    // Whether any pixel within `d` of (h, v) is black (traces are; grid lines are grey).
    bool InkNear(int h, int v, int d = 1) const {
        for (int y = v - d; y <= v + d; ++y)
            for (int x = h - d; x <= h + d; ++x)
                if (Black(x, y)) return true;
        return false;
    }
    // Counts the inked pixels; the right and bottom edges are not included, so adjoining areas
    // share no pixel.
    int InkIn(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += Ink(x, y);
        return n;
    }
    // Writes the window's content as a PNG for viewing, into the directory named by the
    // environment variable or else the test framework's temporary one.
    void Snapshot(const char* name) const {
        const char* dir = std::getenv("KORVAN_BUILD");
        const std::string path = (dir ? std::string(dir) + "/" : testing::TempDir()) + name;
        const Rect content = (**reinterpret_cast<WindowPeek>(window_)->contRgn).rgnBBox;
        EXPECT_EQ(WriteBitMapPNG(&qd.screenBits, &content, path.c_str()), noErr);
    }

    WindowPtr window_ = nullptr;
    viewtest::WindowView* root_ = nullptr;
};

}  // namespace panetest
