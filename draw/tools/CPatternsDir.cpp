// draw/tools/CPatternsDir.cpp
#include "draw/tools/CPatternsDir.h"

#include <cstring>

#include "draw/DrawTools.h"
#include "draw/tools/CPictGrid.h"
#include "draw/tools/CToolsDir.h"
#include "framework/controls/CSelectorMDEF.h"
#include "framework/views/CPaneBorder.h"
#include "framework/windows/CWindow.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Runs two pattern selectors: a tear-off palette of patterns and a small quick grid in the Tools
// window. Both find a cell's pattern through a list of pattern numbers held by the grid, which the
// functions at the top read, change and search. A pick first stores its number in gPatternID and
// then sends a negative command on to the Tools director, which brings the two grids into step.
// The quick grid gives two of its cells special meanings, so it draws, highlights and clicks them
// itself.
DEFINE_CLASS_INFO(CPatternsDir, CTearOffMenu)
DEFINE_CLASS_INFO(CPatsGrid, CPatternGrid)

namespace {

constexpr int16_t kPatternWindow = 1011;
constexpr int16_t kPatternMenuDef = 73;
constexpr int16_t kPaletteCell = 8, kNoneCell = 7, kPickedCell = 4;
constexpr int16_t kSmallIcons = 301;
constexpr int16_t kSmallIconBytes = 32;

// Small icon `index` (from 1) of an 'SICN' list, black where its bits are set.
void PlotSmallIcon(int16_t listID, int16_t index, int16_t left, int16_t top) {
    // Makes the program's file current for the lookup and puts the previous one back on every
    // return from here.
    const ProgramResFile file;
    Handle icons = GetResource('SICN', listID);
    // Each icon takes 16 rows of 2 bytes, so icon 1 needs a list of at least 32 bytes and icon 2
    // at least 64; a shorter list draws nothing.
    if (icons == nullptr || GetHandleSize(icons) < index * kSmallIconBytes) return;
    const auto* bits = reinterpret_cast<const unsigned char*>(*icons) + (index - 1) * kSmallIconBytes;
    PenNormal();
    for (int16_t row = 0; row < 16; ++row) {
        // The high byte comes first, so bit 0x8000 is the leftmost pixel of the row whatever the
        // machine's own byte order.
        const unsigned word = unsigned{bits[2 * row]} << 8 | bits[2 * row + 1];
        for (int16_t col = 0; col < 16; ++col)
            if (word & (0x8000u >> col)) {
                MoveTo(static_cast<int16_t>(left + col), static_cast<int16_t>(top + row));
                // A line of no length paints a single pixel, given the 1 x 1 pen that PenNormal
                // set.
                Line(0, 0);
            }
    }
}

}  // namespace

// The list holds one 2-byte number for each item, counted from 1: item 4 is at byte 6. Items
// outside the list give 0, which also stands for no pattern.
int16_t PatternNumberOf(CPatternGrid* grid, int16_t item) {
    if (grid == nullptr || item < 1 || item > grid->patternCount || grid->patternIndexes == nullptr) return 0;
    int16_t v;
    std::memcpy(&v, *grid->patternIndexes + 2 * (item - 1), 2);
    return v;
}

// Changes only the stored number; the cell has to be redrawn for it to show. An item outside the
// list is ignored.
void SetPatternNumberOf(CPatternGrid* grid, int16_t item, int16_t number) {
    if (grid == nullptr || item < 1 || item > grid->patternCount || grid->patternIndexes == nullptr) return;
    std::memcpy(*grid->patternIndexes + 2 * (item - 1), &number, 2);
}

int16_t ItemOfPatternNumber(CPatternGrid* grid, int16_t number) {
    if (grid == nullptr) return 0;
    // Stopping short of the last item keeps the quick grid's palette button from being found as a
    // pattern. When two cells hold the same number, the lower item wins.
    for (int16_t item = 1; item < grid->numItems && item <= grid->patternCount; ++item)
        if (PatternNumberOf(grid, item) == number) return item;
    return 0;
}

// --- The palette ------------------------------------------------------------------------------------------------

void CPatternsDir::IPatternsDir(CDirectorOwner* anApplication) {
    grid = nullptr;
    menuDef = nullptr;
    ITearOffMenu(anApplication, kPatternWindow);
    window->SetActClick(true);
    grid = new CPatternGrid;
    grid->IPatternGrid(kPatternGridID, window, this);
    // Set directly rather than through ChangeSelection, so nothing is drawn while the window is
    // still being put together.
    grid->selection = 1;
    menuPane = grid;
    int16_t w = 0, h = 0;
    grid->GetLengths(&w, &h);
    // The grid sits one pixel in from the window's top left; a pixel of frame shows round it.
    const int16_t ww = static_cast<int16_t>(w + 2), wh = static_cast<int16_t>(h + 2);
    // The smallest and largest sizes are the same, which fixes the window at the grid's size plus
    // 2 each way.
    const Rect limits{wh, ww, wh, ww};
    window->SetSizeRect(&limits);
    window->ChangeSize(ww, wh);
    const Rect m{1, 10, 1, 1};
    SetMargins(&m);
    menuDef = new CPopSelectorMDEF;
    menuDef->IPopSelectorMDEF(kPatternMenuDef, grid, this);
    window->SetTitle(reinterpret_cast<ConstStr255Param>("\0"));
}

void CPatternsDir::Dispose() {
    // The menu definition was set up with the grid, so it is released before the base class takes
    // the rest down.
    if (menuDef != nullptr) menuDef->Dispose();
    menuDef = nullptr;
    CTearOffMenu::Dispose();
}

void CPatternsDir::SelectPattern(int16_t item) { grid->ChangeSelection(item); }

void CPatternsDir::GetPattern(Pattern* pattern) { grid->GetPattern(pattern); }

void CPatternsDir::DoCommand(int32_t theCommand) {
    if (theCommand < 0 && (-theCommand) / 65536 == kPatternGridID) {
        // Command -(73 x 65536 + 5) is item 5. Both globals are set before the command is
        // forwarded, since whoever receives it reads them. GetPattern is given no item and goes by
        // the grid's own state, so the item has to be selected before this command is sent.
        const int16_t item = static_cast<int16_t>((-theCommand) % 65536);
        gPatternID = PatternNumberOf(grid, item);
        grid->GetPattern(&gPattern);
        if (gToolsDir != nullptr) gToolsDir->DoCommand(theCommand);
        return;
    }
    CTearOffMenu::DoCommand(theCommand);
}

void CPatternsDir::CloseWind(CWindow* theWindow) { theWindow->HideFloat(); }

// --- The quick patterns -----------------------------------------------------------------------------------------

void CPatsGrid::IPatsGrid(int16_t resID, CView* anEnclosure, CBureaucrat* aSupervisor) {
    // The base class has to build the number list first; until it exists, the two changes below
    // would do nothing.
    IPatternGrid(resID, anEnclosure, aSupervisor);
    auto* border = new CPaneBorder;
    border->IPaneBorder(kBorderFrame, this);
    SetBorder(border);
    SetPatternNumberOf(this, kPickedCell, 1);
    SetPatternNumberOf(this, kNoneCell, 0);
}

// Draws the letter N, the palette icon or a pattern. The first two cells are caught before the
// pattern lookup because they stand for no pattern in the list.
void CPatsGrid::DrawItem(int16_t item, Rect* box) {
    ForeColor(blackColor);
    BackColor(whiteColor);
    if (item == kNoneCell) {
        EraseRect(box);
        TextFont(applFont);
        TextSize(9);
        TextFace(normal);
        MoveTo(static_cast<int16_t>(box->left + 3), static_cast<int16_t>(box->top + 9));
        DrawChar('N');
    } else if (item == kPaletteCell) {
        FillRect(box, &qd.white);
        PlotSmallIcon(kSmallIcons, 1, static_cast<int16_t>(box->left + 1), static_cast<int16_t>(box->top + 3));
    } else {
        Pattern p{};
        GetIndPattern(&p, patternListID, PatternNumberOf(this, item));
        FillRect(box, &p);
    }
    // On a colour screen the grey background is put back, so later erasing in this window doesn't
    // come out white.
    if (TheDrawHost().ColorScreen()) RGBBackColor(&gToolBarColor);
}

void CPatsGrid::HiliteItem(int16_t item, int16_t state) {
    if (item == 0) return;
    Rect box;
    FindItemBox(item, &box);
    // Switching off redraws the whole cell, which restores the pattern pixels the frames covered.
    // Switching on draws white outside black, so the mark shows against both dark and light
    // patterns.
    if (state == kHiliteOff) {
        DrawItem(item, &box);
    } else if (state == kHiliteOn) {
        PenNormal();
        ForeColor(whiteColor);
        FrameRect(&box);
        InsetRect(&box, 1, 1);
        ForeColor(blackColor);
        FrameRect(&box);
    } else {
        InvertOrFlashBox(&box, state);
    }
}

// Redraws the old cell while selection still names it; after the base call that number is gone. No
// port is set here, so the Tools director calls Prepare beforehand.
void CPatsGrid::ChangeSelection(int16_t item) {
    if (selection != 0 && IsVisible()) {
        Rect box;
        FindItemBox(selection, &box);
        DrawItem(selection, &box);
    }
    CPatternGrid::ChangeSelection(item);
}

void CPatsGrid::DoClick(Point hitPt, int16_t, int32_t) {
    const int16_t item = FindItem(hitPt);
    if (item == 0) return;
    // The palette button opens the palette without becoming the selection, and the current pattern
    // number stays as it was.
    if (item == kPaletteCell) {
        if (gToolsDir != nullptr) gToolsDir->ShowPatternPalette();
        return;
    }
    // Set before the command goes out, because the Tools director answers a quick pick by
    // selecting whatever gPatternID holds. Clicking the selected cell again sends no command.
    gPatternID = PatternNumberOf(this, item);
    GetPattern(&gPattern);
    if (item != selection) {
        ChangeSelection(item);
        if (supervisor != nullptr) supervisor->DoCommand(SelectorCommand(commandBase, item));
    }
}
