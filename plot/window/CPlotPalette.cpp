// plot/window/CPlotPalette.cpp
#include "plot/window/CPlotPalette.h"

#include <cstring>

#include "framework/core/Failure.h"
#include "framework/views/ShellForViews.h"
#include "framework/windows/CWindow.h"
#include "plot/model/CGrafData.h"
#include "plot/pane/CPlotPane.h"
#include "shell/host/FrameWindow.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/windows/Windows.h"

// Lays out a grid of picture cells from a resource and turns a click on one into a command for the
// enclosing graph pane. IPlotPalette reads the grid first, since CellAt and CellBox, and through
// them drawing, clicks and captions, rest on those numbers. A cell's command is commandBase + 1 +
// cell; ShownCommand swaps it for drawing only, while DoClick sends the plain one. While the
// enclosing graph shows a page other than 1, the palette neither draws nor takes clicks.
DEFINE_CLASS_INFO(CPlotPalette, CPane)

namespace {

constexpr int32_t kCmdKey = 3005, kCmdDraw = 3011, kCmdPush = 3012;
constexpr int32_t kCmdKeyHidden = 3013, kCmdNoDrawing = 3014, kCmdNoPush = 3016;
constexpr int32_t kPictureOffset = 999;   // a command's picture is command + 999
// The cells that open a popup carry a triangle under them.
constexpr int32_t kPopupCommands[] = {3002, 3004, 3011};
constexpr int16_t kTriangleWidth = 11, kTriangleHeight = 6, kTriangleIndent = 3;
constexpr int16_t kHighlightTicks = 6;
// The palette's help resource, and its cells' captions, one per cell.
constexpr int16_t kPaletteHelpID = 300;
constexpr int16_t kPaletteCaptions = 139;

// Copies the two bytes instead of casting the pointer, so the offset needs no alignment. The bytes
// are taken in the machine's own order.
int16_t Word(const unsigned char* p, int offset) {
    int16_t w;
    std::memcpy(&w, p + offset, 2);
    return w;
}

CPlotPane* PaneOf(CView* v) { return v != nullptr && member(v, CPlotPane) ? static_cast<CPlotPane*>(v) : nullptr; }

// Draws a picture of the program's resource file at its own size into `box`, centred
// and one pixel higher; nothing when the picture is missing.
void DrawCentredPicture(int16_t id, const Rect& box) {
    PicHandle picture = GetPicture(id);
    if (picture == nullptr) return;
    const Rect frame = (**picture).picFrame;
    const int16_t w = static_cast<int16_t>(frame.right - frame.left), h = static_cast<int16_t>(frame.bottom - frame.top);
    // Half of the spare room goes on each side: a picture 16 wide in a box 24 wide starts 4 pixels
    // in. A picture larger than the box gets a negative offset and sticks out on both sides.
    const int16_t left = static_cast<int16_t>(box.left + (box.right - box.left - w) / 2);
    const int16_t top = static_cast<int16_t>(box.top + (box.bottom - box.top - h) / 2 - 1);
    Rect to{top, left, static_cast<int16_t>(top + h), static_cast<int16_t>(left + w)};
    DrawPicture(picture, &to);
}

}  // namespace

void CPlotPalette::IPlotPalette(CView* anEnclosure, CBureaucrat* aSupervisor, CGrafData* aPlot) {
    Handle grid = GetResource('ChGd', kPaletteGridID);
    FailNILRes(grid);
    // The size is checked before the first Word call, because the reads below go up to the last
    // word of the grid.
    if (GetHandleSize(grid) < kChGdSize) Failure(resNotFound, 0);
    const auto* p = reinterpret_cast<const unsigned char*>(*grid);
    rows = Word(p, kChGdRows);
    columns = Word(p, kChGdColumns);
    cellWidth = Word(p, kChGdCellWidth);
    cellHeight = Word(p, kChGdCellHeight);
    commandBase = Word(p, kChGdCommandBase);
    // CellAt divides by the cell sizes and CellBox by the column count, so a zero must not get
    // past this point.
    if (rows < 1 || columns < 1 || cellWidth < 1 || cellHeight < 1) Failure(resNotFound, 0);
    // Cells are spaced by the full cell size, but the last grid line is left out of the pane: 12
    // cells of 20 pixels make a width of 239. Draw puts that last line on the frame just outside.
    IPane(anEnclosure, aSupervisor, static_cast<int16_t>(cellWidth * columns - 1),
          static_cast<int16_t>(cellHeight * rows - 1), Word(p, kChGdHEncl), Word(p, kChGdVEncl),
          static_cast<SizingOption>(Word(p, kChGdHSizing) & 0xFF), static_cast<SizingOption>(Word(p, kChGdVSizing) & 0xFF));
    SetWantsClicks(true);
    plot = aPlot;
    lastCell = clickedCell = -1;
}

// The bounds are tested before dividing, because a small negative coordinate would divide to 0 and
// pass for the first row or column. With 12 columns of 20 pixels, h = 45 in the first row gives
// cell 2. A pixel on a grid line counts for the cell to its left or above it.
int16_t CPlotPalette::CellAt(Point pt) const {
    if (pt.v < 0 || pt.v >= height || pt.h < 0 || pt.h >= width) return -1;
    const int16_t cell = static_cast<int16_t>((pt.v / cellHeight) * columns + pt.h / cellWidth);
    return cell < CellCount() ? cell : -1;
}

// The reverse of CellAt. The box is one pixel smaller than the spacing both ways, which leaves the
// right and bottom edge free for the grid line.
Rect CPlotPalette::CellBox(int16_t cell) const {
    const int16_t left = static_cast<int16_t>((cell % columns) * cellWidth);
    const int16_t top = static_cast<int16_t>((cell / columns) * cellHeight);
    return Rect{top, left, static_cast<int16_t>(top + cellHeight - 1), static_cast<int16_t>(left + cellWidth - 1)};
}

int32_t CPlotPalette::ShownCommand(int16_t cell) const {
    const int32_t command = commandBase + 1 + cell;
    if (command == kCmdKey && !plot->showKey) return kCmdKeyHidden;
    if (command == kCmdDraw && plot->plotType != kTimeLine) return kCmdNoDrawing;
    if (command == kCmdPush && plot->plotWindow == nullptr) return kCmdNoPush;
    return command;
}

void CPlotPalette::DrawItem(int16_t cell) {
    const Rect box = CellBox(cell);
    DrawCentredPicture(static_cast<int16_t>(ShownCommand(cell) + kPictureOffset), box);
}

void CPlotPalette::Draw(Rect*) {
    if (printing) return;
    CPlotPane* pane = PaneOf(enclosure);
    if (pane != nullptr && pane->page != 1) return;
    // The frame and the triangles lie just outside the cells.
    Rect around{-1, -1, static_cast<int16_t>(height + 1 + kTriangleHeight + 1), static_cast<int16_t>(width + 1)};
    ClipRect(&around);
    for (int16_t i = 0; i < CellCount(); ++i) {
        const Rect box = CellBox(i);
        EraseRect(&box);
        DrawItem(i);
        // The grid line at each cell's right and bottom edge.
        MoveTo(box.right, box.top);
        LineTo(box.right, box.bottom);
        LineTo(box.left, box.bottom);
    }
    Rect frame{-1, -1, static_cast<int16_t>(height + 1), static_cast<int16_t>(width + 1)};
    FrameRect(&frame);
    DrawTriangles();
}

void CPlotPalette::DrawTriangles() {
    // The clip is set here as well as in Draw, because AdjustCursor calls this method on its own.
    Rect around{-1, -1, static_cast<int16_t>(height + 1 + kTriangleHeight + 1), static_cast<int16_t>(width + 1)};
    ClipRect(&around);
    for (int32_t command : kPopupCommands) {
        // Turns the command back into its cell: with a base of 3000, command 3002 is cell 1. A
        // grid without that command gives a number out of range, and the triangle is left out.
        const int16_t cell = static_cast<int16_t>(command - commandBase - 1);
        if (cell < 0 || cell >= CellCount()) continue;
        const Rect box = CellBox(cell);
        const int16_t left = static_cast<int16_t>(box.left + kTriangleIndent);
        const int16_t top = static_cast<int16_t>(box.bottom + 1 + 1);   // below the grid line
        const Rect where{top, left, static_cast<int16_t>(top + kTriangleHeight), static_cast<int16_t>(left + kTriangleWidth)};
        PicHandle triangle = GetPicture(kPaletteTrianglePict);
        if (triangle == nullptr) continue;
        Rect to = where;
        DrawPicture(triangle, &to);
    }
}

void CPlotPalette::DoClick(Point hitPt, int16_t, int32_t) {
    CPlotPane* pane = PaneOf(enclosure);
    if (pane == nullptr || pane->page != 1) return;
    if (pane->editing) {
        SysBeep(1);
        return;
    }
    // The click comes in the palette's own coordinates.
    const int16_t cell = CellAt(hitPt);
    if (cell < 0) return;
    const int32_t command = commandBase + 1 + cell;
    // Pushing without a plot window stops before the flash. Drawing on a plot that is no time line
    // is stopped later, after the flash and after clickedCell is set.
    if (command == kCmdPush && plot->plotWindow == nullptr) return;
    Prepare();
    Rect r = CellBox(cell);
    // Inverting twice brings back the same pixels, so the cell needs no redraw after the flash.
    InvertRect(&r);
    uint32_t ticks = 0;
    Delay(kHighlightTicks, &ticks);
    InvertRect(&r);
    // Set before the command goes out, so that code run by the command can already read which cell
    // was clicked.
    clickedCell = cell;
    if (command == kCmdDraw && plot->plotType != kTimeLine) return;
    pane->DoCommand(command);
}

void CPlotPalette::AdjustCursor(Point where, RgnHandle) {
    // The point comes in window coordinates here, unlike the one DoClick gets, so it is converted
    // before CellAt.
    LongPt framed;
    WindToFrame(where, &framed);
    const int16_t cell = CellAt(Point{static_cast<int16_t>(framed.v), static_cast<int16_t>(framed.h)});
    if (cell != lastCell) cCurrHelpView = nullptr;
    lastCell = cell;
    if (CWindow* window = CWindow::FromMacWindow(reinterpret_cast<WindowPtr>(GetMacPort())); window != nullptr) window->SetHelpResID(kPaletteHelpID);
    // Cells count from 0 here and from 1 in the caption list.
    if (cell >= 0 && OurWindowOnTop()) AskForToolTip(kPaletteCaptions, static_cast<int16_t>(cell + 1), cell + 1, nullptr);
    // The flag is cleared after the redraw, so one erased caption costs one drawing of the
    // triangles and not one at each cursor move.
    if (gCaptionErased) {
        Prepare();   // the cursor's round leaves whatever port it last used current
        DrawTriangles();
        gCaptionErased = false;
    }
    InitCursor();
}
