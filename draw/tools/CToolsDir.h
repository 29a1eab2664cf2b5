// draw/tools/CToolsDir.h
#pragma once
// The Tools window: one strip under the menu bar with the file, edit and run buttons and
// the tool grid, and its director, which owns the current tool, colour and pattern, the
// colour and pattern palettes and the tool modes that each kind of window sets when it
// becomes active. It never becomes the gopher: its commands go on to the gopher.
#include "draw/tools/CToolsGrid.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"

class CBoringPane;
class CFileToolsGrid;
class CEditToolsGrid;
class CRunToolsGrid;
class CPatsGrid;
class CPatternsDir;
class CColorDir;

constexpr int16_t kToolsWindowID = 300;
constexpr int16_t kToolGridID = 102;
// The palettes' drop-down menus (and their menu definitions).
constexpr int16_t kPatternPaletteMenu = 73;
constexpr int16_t kColorPaletteMenu = 74;

// Never brought in front of the documents nor activated as they are; only the frame
// activates it, the first time and for clicks on the open and save buttons.
class CToolsWindow : public CWindow {
    DECLARE_CLASS_INFO(CToolsWindow)
public:
    void Activate() override;     // only marks it active
    void Deactivate() override;   // nothing
    void Select() override;       // only shows it
};

class CToolsDir : public CDirector {
    DECLARE_CLASS_INFO(CToolsDir)
public:
    // Its palettes are directors of its own, disposed with it.
    void IToolsDir(CDirectorOwner* anApplication);
    void Dispose() override;

    virtual void SelectTool(int16_t tool);
    virtual void SelectPatternID(int16_t number);
    virtual void SelectColor(const RGBColor& color);
    virtual void GetCurrentColor(RGBColor* color);
    virtual void GetCmdColor(int32_t command, RGBColor* color);

    // The modes, set when a kind of window becomes active.
    virtual void DlgEditMode();
    virtual void DlgBoxMode();
    virtual void NotebookMode();
    virtual void WorkshtMode();
    virtual void HStructureMode();
    virtual void StructureMode();
    virtual void NoDrawMode();

    static Boolean IsConnectorTool(int16_t tool) { return tool >= 13 && tool <= 16; }
    static Boolean IsDrawTool(int16_t tool) { return tool >= 4 && tool <= 11; }
    // The mouse is over the file row's open or save button.
    virtual Boolean OverFileTools();
    // Across the top of the work area, under the menu bar, as wide as the desktop; shown.
    virtual void AdjustWindow();

    // The palettes, shown at the right of the work area and brought to the front.
    virtual void ShowColorPalette();
    virtual void ShowPatternPalette();
    // A press on the colour or pattern cell (tool 18 or 19): held, the cell's palette drops
    // down as a menu, where letting go on a cell picks it and dragging well away tears the
    // palette off; a click (let go on the cell itself) shows the palette window.
    virtual void DropPalette(int16_t tool);
    // Where a cell's palette drops down: the global point just below the cell's left corner.
    virtual Point PaletteMenuCorner(int16_t tool);
    // The item of a palette picked as its grid's click picks it.
    virtual void PickFromPalette(int16_t tool, int16_t item);
    // The colour grid's selected item: the index new connections take.
    virtual int16_t CurrentColorIndex();

    // Actions for commands of its own panes, then every command goes on to the gopher.
    void DoCommand(int32_t theCommand) override;
    Boolean BecomeGopher(Boolean becoming) override { return !becoming; }
    void Suspend() override;
    void Resume() override;
    Boolean Close(Boolean quitting) override;

    ToolSwitches switches;
    CBoringPane* background;
    CFileToolsGrid* fileTools;
    CEditToolsGrid* editTools;
    CRunToolsGrid* runTools;
    CToolsGrid* toolsGrid;
    CPatsGrid* patsGrid;
    CPatternsDir* patternsDir;
    CColorDir* colorDir;   // null without colour

private:
    // A mode: its switches, and whether it then picks tool 1 (keeping 17 when asked).
    void SetMode(const ToolSwitches& s, Boolean picksArrow, Boolean keepsOperating, Boolean alwaysRedraws);
    void RedrawCell(int16_t tool);
    void PassToGopher(int32_t theCommand);
};

// The one Tools director; null before start-up made it and after it is disposed.
extern CToolsDir* gToolsDir;
