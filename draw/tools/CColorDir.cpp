// draw/tools/CColorDir.cpp
#include "draw/tools/CColorDir.h"

#include <cstdlib>
#include <cstring>

#include "draw/tools/CToolsDir.h"
#include "framework/controls/CSelectorMDEF.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/windows/CWindow.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/NumberStrings.h"

// Shows a 256-colour palette as a grid with a hue, saturation and value readout, and hosts that
// grid in a tear-off window that also drops down as a menu. The grid copies the colour table into
// its own handle of RGBColor entries, and item numbers are mapped to palette entries whenever a
// colour is read or matched. A new selection refreshes the readout, and a pick travels as a
// negative command from the grid to its director, which hands it to the Tools director. The
// director must be initialised before a colour is selected or read, since those calls go straight
// to the grid.
DEFINE_CLASS_INFO(CColorGrid, CGridSelector)
DEFINE_CLASS_INFO(CColorDir, CTearOffMenu)

RGBColor gRGBColors[kColorItems + 1];

namespace {

constexpr int16_t kColorTable = 1001;
constexpr int16_t kColorWindow = 1010;
constexpr int16_t kColorMenuDef = 74;
constexpr int16_t kRows = 32, kColumns = 8, kCell = 8;
constexpr int16_t kReadoutHeight = 36;
constexpr int16_t kReadoutStrip = 35;
constexpr uint32_t kTrackTicks = 2;

// Builds a Pascal string: the length goes in byte 0 and the characters follow without a
// terminator. "H:" becomes 2, 'H', ':'. The length has to fit in one byte.
void Label(const char* text, Str255 s) {
    s[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(s + 1, text, s[0]);
}

}  // namespace

// The palette runs down the columns while items run along the rows. Item 10 has (10 - 1) mod 8 = 1
// and (10 - 1) div 8 = 1, so it shows entry 1 x 32 + 1 = 33. Items 1 to 256 map one to one onto
// entries 0 to 255.
int16_t PaletteEntryOfItem(int16_t item) {
    return static_cast<int16_t>(((item - 1) % kColumns) * kRows + (item - 1) / kColumns);
}

// Undoes PaletteEntryOfItem: entry 33 gives 33 mod 32 = 1 and 33 div 32 = 1, so 1 x 8 + 1 + 1 =
// item 10.
int16_t ItemOfPaletteEntry(int16_t entry) {
    return static_cast<int16_t>((entry % kRows) * kColumns + entry / kRows + 1);
}

int16_t NearestEntry(const RGBColor* entries, int16_t count, const RGBColor& color) {
    int16_t best = 0;
    // A negative sum means no entry has been compared yet, so the first one is taken whatever its
    // distance. With a count of 0 the result is still 0.
    long bestSum = -1;
    for (int16_t i = 0; i < count; ++i) {
        // The components are widened to long before subtracting; three differences of up to 65535
        // add up to 196605, which a 16-bit value could not hold.
        const long sum = std::labs(long{entries[i].red} - color.red) + std::labs(long{entries[i].green} - color.green) +
                         std::labs(long{entries[i].blue} - color.blue);
        // The strict comparison is what keeps the lowest entry when two are equally near.
        if (bestSum < 0 || sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return best;
}

// --- The grid ---------------------------------------------------------------------------------------------------

void CColorGrid::IColorGrid(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aCommandBase) {
    IGridSelector(anEnclosure, aSupervisor, 1, 1, sizFIXEDLEFT, sizFIXEDTOP, 1, aCommandBase, kRows, kColumns, kCell,
                  kCell);
    // Only the bottom edge moves, by 36 pixels, which makes room for the readout under the 32 rows
    // of cells.
    Rect grow{0, 0, kReadoutHeight, 0};
    ResizeFrame(&grow);
    SetGridOn(false);
    framedItem = 0;
    // Cleared before the first call that can fail, because the failure branch tests it to decide
    // whether there is a handle to dispose.
    palette = nullptr;
    // The table's size is tested twice: first that its header is there, so ctSize can be read,
    // then that the entries it promises are there. ctSize is the number of entries less one, so
    // 255 stands for 256; a table with fewer than 256 is refused, and a larger one is copied whole
    // although the grid shows the first 256.
    TRY {
        Handle table = GetResource('clut', kColorTable);
        FailNILRes(table);
        const auto* ct = reinterpret_cast<const ColorTable*>(*table);
        const size_t have = static_cast<size_t>(GetHandleSize(table));
        if (have < offsetof(ColorTable, ctTable)) Failure(resNotFound, 0);
        const int32_t entries = ct->ctSize + 1;
        if (entries < kColorItems || have < offsetof(ColorTable, ctTable) + sizeof(ColorSpec) * entries)
            Failure(resNotFound, 0);
        palette = NewHandleCanFail(static_cast<Size>(sizeof(RGBColor) * entries));
        FailNIL(palette);
        auto* out = reinterpret_cast<RGBColor*>(*palette);
        for (int32_t i = 0; i < entries; ++i) {
            const auto& c = ct->ctTable[i].rgb;
            out[i] = RGBColor{c.red, c.green, c.blue};
        }
    } CATCH {
        if (palette != nullptr) DisposeHandle(palette);
        palette = nullptr;
    } ENDTRY
    for (int16_t item = 0; item <= kColorItems; ++item) GetColorSelection(item, &gRGBColors[item]);
}

// The palette handle belongs to the grid, so it is released here before the base class goes;
// clearing it makes later colour requests leave their result alone.
void CColorGrid::Dispose() {
    if (palette != nullptr) DisposeHandle(palette);
    palette = nullptr;
    CGridSelector::Dispose();
}

Handle CColorGrid::GetPaletteHandle() { return palette; }

// Any item outside 0 to 256 leaves the caller's colour unchanged, so callers here that need a
// defined result set black first. The range test also keeps the palette index within 0 to 255.
void CColorGrid::GetColorSelection(int16_t item, RGBColor* color) {
    if (item == 0) {
        *color = RGBColor{0, 0, 0};
        return;
    }
    if (palette == nullptr || item < 1 || item > kColorItems) return;
    *color = reinterpret_cast<const RGBColor*>(*palette)[PaletteEntryOfItem(item)];
}

// Matches against the first 256 entries only, since later ones have no cell, then turns the entry
// back into an item. The selected cell may therefore differ somewhat from the colour asked for.
void CColorGrid::ChangeColorPick(const RGBColor& color) {
    if (palette == nullptr) return;
    const int16_t entry = NearestEntry(reinterpret_cast<const RGBColor*>(*palette), kColorItems, color);
    ChangeSelection(ItemOfPaletteEntry(entry));
}

void CColorGrid::DrawItem(int16_t item, Rect* box) {
    RGBColor c{0, 0, 0};
    GetColorSelection(item, &c);
    // Works on a copy one pixel short at the right and bottom, leaving the caller's box as it was
    // and a gap between neighbouring cells.
    Rect r = *box;
    r.right = static_cast<int16_t>(r.right - 1);
    r.bottom = static_cast<int16_t>(r.bottom - 1);
    RGBForeColor(&c);
    PaintRect(&r);
    ForeColor(blackColor);
}

void CColorGrid::Draw(Rect* area) {
    CGridSelector::Draw(area);
    DrawAnimationColors();
}

// The base class goes first because the readout is drawn from the selection it sets. Prepare is
// needed because this can be called outside a Draw, when another port or origin may be current.
void CColorGrid::ChangeSelection(int16_t item) {
    CGridSelector::ChangeSelection(item);
    if (IsVisible()) {
        Prepare();
        DrawAnimationColors();
    }
}

// Erases the bottom 35 pixels and writes three lines there, labels at the left and numbers ending
// 10 pixels from the right edge. Erasing first stops a shorter number from leaving digits of a
// longer one behind.
void CColorGrid::DrawAnimationColors() {
    int16_t w = 0, h = 0;
    GetLengths(&w, &h);
    TextFont(applFont);
    TextFace(normal);
    TextSize(9);
    TextMode(srcCopy);
    ForeColor(blackColor);
    BackColor(whiteColor);
    Rect strip{static_cast<int16_t>(h - kReadoutStrip), 0, h, w};
    EraseRect(&strip);
    RGBColor c{0, 0, 0};
    GetColorSelection(selection, &c);
    HSVColor hsv{};
    RGB2HSV(&c, &hsv);
    const struct {
        const char* label;
        uint16_t value;
        int16_t above;
    } lines[] = {{"H:", hsv.hue, 26}, {"S:", hsv.saturation, 14}, {"V:", hsv.value, 2}};
    for (const auto& line : lines) {
        const int16_t baseline = static_cast<int16_t>(h - line.above);
        MoveTo(11, baseline);
        Str255 label;
        Label(line.label, label);
        DrawString(label);
        Str255 number;
        NumToString(line.value, number);
        // The number's width is measured in the font set above, so the text settings have to come
        // before this: in a grid 70 wide, a number 30 wide starts at 70 - 10 - 30 = 30.
        MoveTo(static_cast<int16_t>(w - 10 - StringWidth(number)), baseline);
        DrawString(number);
    }
}

// Lets the selection follow the mouse while the button is held. The base class handles the first
// click; then every 2 ticks the mouse is converted from port to frame coordinates and handed on as
// a further click. Positions off the cells, the readout included, are skipped, so the last cell
// touched stays selected.
void CColorGrid::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    CGridSelector::DoClick(hitPt, modifierKeys, when);
    while (StillDown()) {
        uint32_t finalTicks = 0;
        Delay(kTrackTicks, &finalTicks);
        Point mouse;
        GetMouse(&mouse);
        LongPt frame;
        QDToFrame(mouse, &frame);
        const Point at{static_cast<int16_t>(frame.v), static_cast<int16_t>(frame.h)};
        if (FindItem(at) != 0) CGridSelector::DoClick(at, modifierKeys, when);
    }
}

void CColorGrid::HiliteItem(int16_t item, int16_t state) {
    if (item == 0 || !IsVisible()) return;
    Rect box;
    FindItemBox(item, &box);
    // Shifting the top and left out by one puts the frame in the gap round the cell rather than
    // over its colour.
    box.top = static_cast<int16_t>(box.top - 1);
    box.left = static_cast<int16_t>(box.left - 1);
    PenNormal();
    if (state != kHiliteFlash) {
        // In exclusive-or mode a second identical frame cancels the first, so the same drawing
        // serves to put the frame on and take it off.
        PenMode(patXor);
        FrameRect(&box);
        PenNormal();
        if (state == kHiliteOn) framedItem = item;
        return;
    }
    // While flashing, the old frame is painted over in white and the new one drawn in black, with
    // framedItem remembering which cell to wipe. Repeating the same item draws nothing.
    if (item != framedItem) {
        if (framedItem != 0) {
            Rect old;
            FindItemBox(framedItem, &old);
            old.top = static_cast<int16_t>(old.top - 1);
            old.left = static_cast<int16_t>(old.left - 1);
            ForeColor(whiteColor);
            FrameRect(&old);
        }
        ForeColor(blackColor);
        FrameRect(&box);
    }
    framedItem = item;
}

// --- The director -----------------------------------------------------------------------------------------------

void CColorDir::IColorDir(CDirectorOwner* anApplication, const RGBColor& color) {
    // Both pointers are cleared before anything is built, as Dispose tests menuDef.
    grid = nullptr;
    menuDef = nullptr;
    ITearOffMenu(anApplication, kColorWindow);
    window->SetActClick(true);
    grid = new CColorGrid;
    grid->IColorGrid(window, this, kColorGridBase);
    menuPane = grid;
    int16_t w = 0, h = 0;
    grid->GetLengths(&w, &h);
    // Top and left hold the smallest height and width, bottom and right the largest, so the window
    // can't become smaller than the grid.
    const Rect limits{h, w, 1000, 1000};
    window->SetSizeRect(&limits);
    window->ChangeSize(static_cast<int16_t>(w + 2), static_cast<int16_t>(h + 2));
    const Rect m{1, 10, 1, 1};
    SetMargins(&m);
    menuDef = new CPopSelectorMDEF;
    menuDef->IPopSelectorMDEF(kColorMenuDef, grid, this);
    window->SetTitle(reinterpret_cast<ConstStr255Param>("\0"));
    // Comes last because it needs the grid and its palette.
    SelectColor(color);
}

void CColorDir::Dispose() {
    if (menuDef != nullptr) menuDef->Dispose();
    menuDef = nullptr;
    CTearOffMenu::Dispose();
}

void CColorDir::SelectColor(const RGBColor& color) { grid->ChangeColorPick(color); }

void CColorDir::GetCurrentColor(RGBColor* color) { grid->GetColorSelection(grid->GetSelection(), color); }

void CColorDir::GetCmdColor(int32_t command, RGBColor* color) {
    // Takes the item from the low part of the negated command: -(3100 x 65536 + 10) gives item 10.
    grid->GetColorSelection(static_cast<int16_t>((-command) % 65536), color);
}

void CColorDir::DoCommand(int32_t theCommand) {
    // Only commands with this grid's base are passed to the Tools director; they are dropped while
    // gToolsDir is null. Others go to the base class.
    if (theCommand < 0 && (-theCommand) / 65536 == kColorGridBase) {
        if (gToolsDir != nullptr) gToolsDir->DoCommand(theCommand);
        return;
    }
    CTearOffMenu::DoCommand(theCommand);
}

// The Tools director keeps its pointer to this palette and shows the same window again later, so
// closing must not dispose it.
void CColorDir::CloseWind(CWindow* theWindow) { theWindow->HideFloat(); }
