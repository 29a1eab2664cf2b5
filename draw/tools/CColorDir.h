// draw/tools/CColorDir.h
#pragma once
// The colour palette: the 256 colours of colour table 1001 in a grid of 32 rows by 8
// columns with a hue, saturation and value readout below, in a floating window that
// tears off the Tools window and drops down from menu 74. Its picks go to the Tools
// director.
#include "framework/controls/CGridSelector.h"
#include "framework/controls/CTearOffMenu.h"

class CPopSelectorMDEF;

constexpr int16_t kColorGridBase = 3100;
constexpr int16_t kColorItems = 256;
// Entry 0 black; entry n the colour of grid item n. Filled when the palette is made.
extern RGBColor gRGBColors[kColorItems + 1];

// Item n (1 to 256) of the grid shows palette entry ((n - 1) mod 8) x 32 + (n - 1) div 8;
// the inverse gives the item of an entry.
int16_t PaletteEntryOfItem(int16_t item);
int16_t ItemOfPaletteEntry(int16_t entry);
// The entry nearest a colour: the smallest sum of the absolute differences of red, green
// and blue; the lowest entry on a tie.
int16_t NearestEntry(const RGBColor* entries, int16_t count, const RGBColor& color);

class CColorGrid : public CGridSelector {
    DECLARE_CLASS_INFO(CColorGrid)
public:
    // Fails, having disposed what it made, without colour table 1001.
    void IColorGrid(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aCommandBase);
    void Dispose() override;

    virtual Handle GetPaletteHandle();
    virtual void DrawAnimationColors();
    // Item 0 gives black; without a palette the colour is left as it was.
    virtual void GetColorSelection(int16_t item, RGBColor* color);
    virtual void ChangeColorPick(const RGBColor& color);

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Draw(Rect* area) override;
    void ChangeSelection(int16_t item) override;
    void HiliteItem(int16_t item, int16_t state) override;
    void DrawItem(int16_t item, Rect* box) override;

    int16_t framedItem;   // the item whose frame shows
    Handle palette;       // RGBColor entries of the table; owned
};

class CColorDir : public CTearOffMenu {
    DECLARE_CLASS_INFO(CColorDir)
public:
    void IColorDir(CDirectorOwner* anApplication, const RGBColor& color);
    void Dispose() override;

    virtual void SelectColor(const RGBColor& color);
    virtual void GetCurrentColor(RGBColor* color);
    // The colour of the item that a palette command names: (-command) mod 65536.
    virtual void GetCmdColor(int32_t command, RGBColor* color);

    // The grid's picks go to the Tools director.
    void DoCommand(int32_t theCommand) override;
    // Closing only hides the palette.
    void CloseWind(CWindow* theWindow) override;

    CColorGrid* grid;
    CPopSelectorMDEF* menuDef;   // menu 74 drops the palette down; owned
};
