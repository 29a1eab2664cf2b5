// plot/window/CPlotPalette.cpp
#include "plot/window/CPlotPalette.h"

#include <cstdio>

#include "plot/model/CGrafData.h"
#include "plot/pane/CPlotPane.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

DEFINE_CLASS_INFO(CPlotPalette, CPane)

namespace {

constexpr int32_t kCmdKey = 3005, kCmdDraw = 3011, kCmdPush = 3012;
// Short labels drawn in the buttons: the pictures of the commands.
constexpr const char* kLabels[] = {"T", "L", "D", "G", "K", "X", "Y", "A", "+", "-", "H", "P", "k", "h", "", "p"};

CPlotPane* PaneOf(CView* v) { return v != nullptr && member(v, CPlotPane) ? static_cast<CPlotPane*>(v) : nullptr; }

}  // namespace

void CPlotPalette::IPlotPalette(CView* anEnclosure, CBureaucrat* aSupervisor, CGrafData* aPlot) {
    IPane(anEnclosure, aSupervisor, kPaletteCells * kPaletteCellWidth, kPaletteCellHeight, kPaletteLeft, kPaletteTop,
          sizFIXEDLEFT, sizFIXEDTOP);
    SetWantsClicks(true);
    plot = aPlot;
    lastCell = clickedCell = -1;
}

int16_t CPlotPalette::CellAt(Point pt) const {
    if (pt.v < 0 || pt.v >= height || pt.h < 0 || pt.h >= width) return -1;
    return static_cast<int16_t>(pt.h / kPaletteCellWidth);
}

int32_t CPlotPalette::ShownCommand(int16_t cell) const {
    const int32_t command = kPaletteFirstCommand + cell;
    if (command == kCmdKey && !plot->showKey) return 3013;
    if (command == kCmdDraw && plot->plotType != kTimeLine) return 3014;
    if (command == kCmdPush && plot->plotWindow == nullptr) return 3016;
    return command;
}

void CPlotPalette::DrawItem(int16_t cell) {
    Rect r{0, static_cast<int16_t>(cell * kPaletteCellWidth), kPaletteCellHeight,
           static_cast<int16_t>((cell + 1) * kPaletteCellWidth)};
    EraseRect(&r);
    FrameRect(&r);
    const char* label = kLabels[ShownCommand(cell) - kPaletteFirstCommand];
    TextFont(0);
    TextSize(9);
    MoveTo(static_cast<int16_t>(r.left + 7), static_cast<int16_t>(r.bottom - 3));
    unsigned char text[4] = {static_cast<unsigned char>(label[0] ? 1 : 0), static_cast<unsigned char>(label[0])};
    DrawString(text);
}

void CPlotPalette::Draw(Rect*) {
    if (printing) return;
    CPlotPane* pane = PaneOf(enclosure);
    if (pane != nullptr && pane->page != 1) return;
    for (int16_t i = 0; i < kPaletteCells; ++i) DrawItem(i);
    DrawTriangles();
}

void CPlotPalette::DrawTriangles() {
    for (int32_t command : {3002, 3004, 3011}) {
        const int16_t left = static_cast<int16_t>((command - kPaletteFirstCommand) * kPaletteCellWidth + 3);
        // Drawn inside the bottom of the cell: the strip has no room below it.
        PolyHandle poly = OpenPoly();
        MoveTo(left, static_cast<int16_t>(height - 4));
        LineTo(static_cast<int16_t>(left + 6), static_cast<int16_t>(height - 4));
        LineTo(static_cast<int16_t>(left + 3), static_cast<int16_t>(height - 1));
        LineTo(left, static_cast<int16_t>(height - 4));
        ClosePoly();
        PaintPoly(poly);
        KillPoly(poly);
    }
}

void CPlotPalette::DoClick(Point hitPt, int16_t, int32_t) {
    CPlotPane* pane = PaneOf(enclosure);
    if (pane == nullptr || pane->page != 1) return;
    if (pane->editing) {
        SysBeep(1);
        return;
    }
    LongPt framed;
    WindToFrame(hitPt, &framed);
    const int16_t cell = CellAt(Point{static_cast<int16_t>(framed.v), static_cast<int16_t>(framed.h)});
    if (cell < 0) return;
    const int32_t command = kPaletteFirstCommand + cell;
    if (command == kCmdPush && plot->plotWindow == nullptr) return;
    Prepare();
    Rect r{0, static_cast<int16_t>(cell * kPaletteCellWidth), kPaletteCellHeight,
           static_cast<int16_t>((cell + 1) * kPaletteCellWidth)};
    InvertRect(&r);
    uint32_t ticks = 0;
    Delay(6, &ticks);
    InvertRect(&r);
    clickedCell = cell;
    if (command == kCmdDraw && plot->plotType != kTimeLine) return;
    pane->DoCommand(command);
}

void CPlotPalette::AdjustCursor(Point where, RgnHandle) {
    LongPt framed;
    WindToFrame(where, &framed);
    const int16_t cell = CellAt(Point{static_cast<int16_t>(framed.v), static_cast<int16_t>(framed.h)});
    if (cell != lastCell) cCurrHelpView = nullptr;
    lastCell = cell;
    InitCursor();
}
