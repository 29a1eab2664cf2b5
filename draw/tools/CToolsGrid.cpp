// draw/tools/CToolsGrid.cpp
#include "draw/tools/CToolsGrid.h"

#include "draw/DrawTools.h"
#include "draw/tools/CToolsDir.h"
#include "framework/views/CView.h"
#include "shell/DrawColor.h"
#include "shell/host/FrameWindow.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Draws the row of tools and turns clicks on it into the current tool. The inherited grid counts
// cells while the code here works in tool numbers, so FindItem and FindItemBox translate between
// the two. Drawing, clicks and tips consult the director's switches, so IToolsGrid has to set the
// director before any of them runs. A click either drops a palette through the director or changes
// gDrawTool and the selection and sends a command.
DEFINE_CLASS_INFO(CToolsGrid, CPictGrid)

namespace {

constexpr int16_t kToolTips = 1102;
constexpr int16_t kChosenBase = 202, kToolsGridOneBitBase = 302;
constexpr int16_t kStripePattern = 26;
const RGBColor kStripeColors[3] = {{0xFFFF, 0, 0}, {0xFFFF, 0xFFFF, 0}, {0, 0, 0xFFFF}};

}  // namespace

// From cell 7 on, the tool is the cell less 3: cell 14 gives tool 11. Cells outside 1 to 19 give
// 0, which callers treat as no tool.
int16_t ToolOfCell(int16_t cell) {
    switch (cell) {
    case 3: return kToolOperating;
    case 4: return 3;
    case 5: return kToolColorCell;
    case 6: return kToolPatternCell;
    default: break;
    }
    if (cell >= 7 && cell <= kToolCount) return static_cast<int16_t>(cell - 3);
    return cell == 1 || cell == 2 ? cell : 0;
}

// Has to stay the exact inverse of ToolOfCell, or a tool would be drawn in one cell and answer
// clicks in another.
int16_t CellOfTool(int16_t tool) {
    switch (tool) {
    case kToolOperating: return 3;
    case kToolColorCell: return 5;
    case kToolPatternCell: return 6;
    case 3: return 4;
    default: break;
    }
    if (tool >= 4 && tool <= 16) return static_cast<int16_t>(tool + 3);
    return tool == 1 || tool == 2 ? tool : 0;
}

Boolean ToolAvailable(const ToolSwitches& s, int16_t tool, Boolean simulating) {
    if (tool < 1 || tool > kToolCount) return false;
    // A run overrides the switches: tool 17 is available here even with s.operating false.
    if (simulating) return tool == 1 || tool == kToolOperating;
    if (tool == 2 && !s.arrow2) return false;
    if (tool == 3 && !s.mover) return false;
    if (tool == kToolOperating && !s.operating) return false;
    if (tool >= 4 && tool <= 11 && !s.drawing) return false;
    if (tool >= 12 && tool <= 16 && !s.connectors) return false;
    // Tools 1, 18 and 19 have no switch, so outside a run they stay available.
    return true;
}

void CToolsGrid::IToolsGrid(int16_t resID, CView* anEnclosure, CToolsDir* aDirector, int16_t firstTool) {
    IPictGrid(resID, anEnclosure, aDirector);
    director = aDirector;
    oneBit = !TheDrawHost().ColorScreen();
    // Assigned directly, so the starting tool sends no command.
    selection = firstTool;
    SetGridOn(false);
}

Boolean CToolsGrid::IsToolAvailable(int16_t tool) {
    return ToolAvailable(director->switches, tool, TheDrawHost().Simulating());
}

int16_t CToolsGrid::FindItem(Point framePt) { return ToolOfCell(CGridSelector::FindItem(framePt)); }

void CToolsGrid::FindItemBox(int16_t tool, Rect* box) { CGridSelector::FindItemBox(CellOfTool(tool), box); }

void CToolsGrid::DrawItem(int16_t tool, Rect* box) { DrawTool(tool, box, tool == selection); }

void CToolsGrid::DrawTool(int16_t tool, const Rect* box, Boolean chosen) {
    const bool color = TheDrawHost().ColorScreen();
    // EraseRect fills with the background colour, so it is white while the cell is drawn and goes
    // back to the bar's colour at the end.
    if (color) BackColor(whiteColor);
    Rect cell = *box;
    EraseRect(&cell);
    const bool drawing = director->switches.drawing;
    // These two cells follow the drawing switch, not IsToolAvailable, so they still show during a
    // run although clicks on them are refused.
    if (tool == kToolColorCell || tool == kToolPatternCell) {
        if (drawing) {
            PenNormal();
            PenSize(1, 4);
            const int16_t top = static_cast<int16_t>(cell.top + 1);
            int16_t h = static_cast<int16_t>(cell.left + 2);
            if (tool == kToolColorCell) {
                // The pen is 1 wide, so Line(4, 0) covers 5 pixels; dashes starting at left + 2, 7
                // and 12 join into a 15-pixel stripe, as wide as the pattern cell's Line(14, 0).
                for (const RGBColor& c : kStripeColors) {
                    RGBForeColor(&c);
                    MoveTo(h, top);
                    Line(4, 0);
                    h = static_cast<int16_t>(h + 5);
                }
            } else if (const Pattern* stripe = PaletteEntry(kStripePattern)) {
                PenPat(stripe);
                MoveTo(h, top);
                Line(14, 0);
            }
            PenNormal();
            // The stripe fills rows top + 1 to top + 4; the shifted well starts at top + 6,
            // leaving one white row between them.
            Rect well = cell;
            InsetRect(&well, 2, 4);
            OffsetRect(&well, 0, 2);
            if (tool == kToolColorCell) {
                RGBForeColor(&gDrawColor);
                PaintRect(&well);
            } else {
                ForeColor(blackColor);
                FillRect(&well, &gPattern);
            }
            ForeColor(blackColor);
            FrameRect(&well);
        }
    } else if (IsToolAvailable(tool)) {
        // One-bit screens use one picture for both states and invert it when chosen; otherwise a
        // chosen tool has its own picture.
        const int16_t base = oneBit ? kToolsGridOneBitBase : chosen ? kChosenBase : commandBase;
        const ProgramResFile file;
        ForeColor(blackColor);
        DrawCentredPicture(GridPictureID(tool, base), &cell);
        if (chosen && oneBit) InvertRect(&cell);
    }
    if (color) RGBBackColor(&gToolBarColor);
}

void CToolsGrid::HiliteItem(int16_t tool, int16_t state) {
    if (tool == 0) return;
    Rect box;
    FindItemBox(tool, &box);
    if (state == kHiliteFlash) InvertOrFlashBox(&box, state);
    else DrawTool(tool, &box, state == kHiliteOn);
}

void CToolsGrid::DoClick(Point hitPt, int16_t, int32_t) {
    CancelToolTip();
    const int16_t tool = FindItem(hitPt);
    if (!IsToolAvailable(tool)) return;
    // Handled before the selection changes, so a palette cell never becomes the current tool.
    if (tool == kToolColorCell || tool == kToolPatternCell) {
        director->DropPalette(tool);
        return;
    }
    if (tool == selection) {
        if (gClicks == 2) DoDoubleClick();
        return;
    }
    // Set before the command goes out, so its handlers already see the new tool. Tool 5 under base
    // 102 sends -(102 * 65536 + 5).
    gDrawTool = tool;
    ChangeSelection(tool);
    director->DoCommand(SelectorCommand(commandBase, tool));
}

void CToolsGrid::AdjustCursor(Point where, RgnHandle mouseRgn) {
    if (gCpChore != nullptr && OurWindowOnTop()) {
        LongPt frame;
        WindToFrame(where, &frame);
        // FindItem expects frame coordinates, and the tip is numbered by tool, not by cell.
        const int16_t tool = FindItem(Point{static_cast<int16_t>(frame.v), static_cast<int16_t>(frame.h)});
        if (tool != 0 && IsToolAvailable(tool)) AskForToolTip(kToolTips, tool, 0, nullptr);
    }
    CPictGrid::AdjustCursor(where, mouseRgn);
}
