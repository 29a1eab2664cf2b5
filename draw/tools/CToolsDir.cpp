// draw/tools/CToolsDir.cpp
#include "draw/tools/CToolsDir.h"

#include "draw/DrawTools.h"
#include "draw/tools/CButtonToolsGrid.h"
#include "draw/tools/CColorDir.h"
#include "draw/tools/CPatternsDir.h"
#include "framework/core/CBureaucrat.h"
#include "framework/views/CBoringPane.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/ShellForWindows.h"
#include "shell/DrawColor.h"
#include "shell/ShellGlue.h"
#include "draw/tools/CPictGrid.h"
#include "toolbox/events/Events.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

// Runs the Tools window across the top of the desktop: its tool grids, the quick patterns and the
// floating colour and pattern palettes. Picks arrive as negative commands whose high part names
// the grid and whose low part names the item; the director brings the current pattern, the
// selections and the affected cells up to date and passes the command to the gopher. Other code
// uses the same director to set the tool, colour, pattern or mode. The drawing state is global and
// is shared with the grids, and gToolsDir is published only once everything is built.
DEFINE_CLASS_INFO(CToolsWindow, CWindow)
DEFINE_CLASS_INFO(CToolsDir, CDirector)

CToolsDir* gToolsDir = nullptr;

namespace {

constexpr int16_t kRowGap = 8;
constexpr int16_t kQuickPatternsLeft = 2000;
constexpr int16_t kPaletteRightGap = 5;
constexpr int16_t kColorPaletteTop = 95;
constexpr int16_t kPatternPaletteTop = 115;
constexpr int16_t kPatternPaletteBottomGap = 15;
constexpr int16_t kFileOpenItem = 2, kFileSaveItem = 3;

int16_t WidthOf(CPane* pane) {
    int16_t w = 0, h = 0;
    pane->GetLengths(&w, &h);
    // Neighbouring grids are placed from this width, so the extra pixel keeps the gap between them
    // at a full 8.
    return static_cast<int16_t>(w + 1);   // the pane is a cell's grid line short of its cells
}

int16_t HeightOf(CPane* pane) {
    int16_t w = 0, h = 0;
    pane->GetLengths(&w, &h);
    return h;
}

// Falls back to 640 x 480 while there is no desktop object.
Rect DesktopBounds() {
    Rect r{0, 0, 480, 640};
    if (gDesktop != nullptr) gDesktop->GetBounds(&r);
    return r;
}

// The window's structure (content and frame) height.
int16_t StructureHeight(CWindow* w) {
    // Measured from the structure region, so the title bar and frame count as well; a window
    // without a port counts as 0.
    WindowPtr mac = w->GetMacPort();
    if (mac == nullptr) return 0;
    Rect r{};
    r = (**reinterpret_cast<WindowPeek>(mac)->strucRgn).rgnBBox;
    return static_cast<int16_t>(r.bottom - r.top);
}

}  // namespace

// --- The window -------------------------------------------------------------------------------------------------

void CToolsWindow::Activate() {
    // A second activation is ignored. The call goes to CView directly, passing over CWindow's own
    // handling.
    if (active) return;
    CView::Activate();
}

// Does nothing, so the window stays active when another window takes over.
void CToolsWindow::Deactivate() {}

// Selecting the window amounts to showing it; no other window is asked to step back.
void CToolsWindow::Select() { Show(); }

namespace {

// The frame's activation rule asks the Tools director where the mouse is.
class ToolsDirForFrame : public ToolsForFrame {
public:
    bool OverFileTools() override { return gToolsDir != nullptr && gToolsDir->OverFileTools(); }
};
// Static, so the pointer given to the frame stays good until Dispose takes it back.
ToolsDirForFrame sToolsForFrame;

}  // namespace

// --- The director -----------------------------------------------------------------------------------------------

void CToolsDir::IToolsDir(CDirectorOwner* anApplication) {
    // The order matters throughout: the window comes before its panes, the drawing tool and colour
    // before the grid and palette that start from them, and both pattern grids before the first
    // SelectPatternID, which uses the two together.
    IDirector(anApplication);
    auto* w = new CToolsWindow;
    window = w;
    w->IWindow(kToolsWindowID, true, gDesktop, this);
    w->SetHelpResID(kToolsWindowID);
    w->SetActClick(true);
    SetToolsHWND(w->GetMacPort());
    switches = ToolSwitches{};
    // The Tools window starts with the arrow tool and black, whatever a window of an
    // earlier start left them.
    gDrawTool = 1;
    gDrawColor = RGBColor{0, 0, 0};

    background = new CBoringPane;
    background->IBoringPane(window, this, gToolBarColor);
    fileTools = new CFileToolsGrid;
    fileTools->IFileToolsGrid(window, this);
    const int16_t fileWidth = WidthOf(fileTools);
    editTools = new CEditToolsGrid;
    editTools->IEditToolsGrid(window, this);
    // Each group starts where the one before it ends, plus 8. With a file group 70 wide and an
    // edit group 47 wide, the edit tools start at 78 and the run tools at 70 + 47 + 16 = 133.
    editTools->Place(fileWidth + kRowGap, 0, false);
    const int16_t editWidth = WidthOf(editTools);
    runTools = new CRunToolsGrid;
    runTools->IRunToolsGrid(window, this);
    runTools->Place(fileWidth + editWidth + 2 * kRowGap, 0, false);
    const int16_t runWidth = WidthOf(runTools);
    toolsGrid = new CToolsGrid;
    toolsGrid->IToolsGrid(kToolGridID, window, this, gDrawTool);
    toolsGrid->Place(fileWidth + editWidth + runWidth + 3 * kRowGap, 0, false);
    // The tools grid sets the height of the whole window; the size limits and AdjustWindow both
    // use this value.
    gToolsDirHeight = HeightOf(toolsGrid);

    // Stays null on a screen without colour, and the methods that use the colour palette test for
    // that.
    colorDir = nullptr;
    if (TheDrawHost().ColorScreen()) {
        colorDir = new CColorDir;
        colorDir->IColorDir(this, gDrawColor);   // the palettes go with the Tools window
    }
    patsGrid = new CPatsGrid;
    patsGrid->IPatsGrid(kQuickPatternsID, window, this);
    // At 2000 across, the quick patterns lie beyond the right edge of a window on a narrower
    // desktop, yet the grid still holds numbers and a selection that SelectPatternID works with.
    patsGrid->Place(kQuickPatternsLeft, patsGrid->frame.top, false);
    patternsDir = new CPatternsDir;
    patternsDir->IPatternsDir(this);
    {
        // The palettes' drop-downs: known to the Menu Manager, never in the bar.
        const ProgramResFile file;
        // A menu already in the list is not inserted again. DropPalette later finds these menus by
        // id, which works only once they have been inserted.
        for (int16_t id : {kPatternPaletteMenu, kColorPaletteMenu})
            if (MenuHandle menu = GetMenu(id); menu != nullptr && GetMenuHandle(id) == nullptr) InsertMenu(menu, hierMenu);
    }

    gPatternID = 1;
    if (const Pattern* first = PaletteEntry(1)) gPattern = *first;
    // Selects pattern 1 in both grids, so that they agree with the globals set just above.
    SelectPatternID(1);

    const Rect desk = DesktopBounds();
    const Rect limits{10, 10, static_cast<int16_t>(gToolsDirHeight + 10), static_cast<int16_t>(desk.right - desk.left)};
    window->SetSizeRect(&limits);
    // Published only now, so a command sent by a palette during its making finds no Tools director
    // and is dropped.
    gToolsDir = this;
    SetToolsForFrame(&sToolsForFrame);
    // Needs gToolsDirHeight and the size limits, both set above.
    AdjustWindow();
    // The frame's first activation of the window as it is made, which the frame lets through.
    if (TheShellForWindows().PassesActivation(window)) gDesktop->SelectWind(window);
}

void CToolsDir::Dispose() {
    // The globals are cleared only if they still belong to this director. Doing it first means
    // commands sent while the palettes are taken down go nowhere.
    if (gToolsDir == this) {
        gToolsDir = nullptr;
        SetToolsForFrame(nullptr);
        SetToolsHWND(nullptr);
    }
    // Takes out the two drop-down menus that were inserted at the start.
    DeleteMenu(kPatternPaletteMenu);
    DeleteMenu(kColorPaletteMenu);
    colorDir = nullptr;      // disposed as directors of this one
    patternsDir = nullptr;
    CDirector::Dispose();
}

Boolean CToolsDir::Close(Boolean quitting) {
    // The Tools window lives as long as the program.
    if (!quitting) return false;
    return CDirector::Close(quitting);
}

// Stretches the window over the desktop's width just below the menu bar: a bar 20 high and a
// LargeFonts value of 0 put the top at 21. Calling it again fits the window to a changed desktop.
void CToolsDir::AdjustWindow() {
    const Rect desk = DesktopBounds();
    window->Move(static_cast<int16_t>(desk.left), static_cast<int16_t>(GetMBarHeight() + 1 + TheShellForWindows().LargeFonts()));
    window->ChangeSize(static_cast<int16_t>(desk.right - desk.left), gToolsDirHeight);
    window->Show();
}

void CToolsDir::Suspend() {
    // HideSuspend here is paired with ShowResume in Resume. Both methods then call
    // CDirectorOwner's version directly.
    window->HideSuspend();
    CDirectorOwner::Suspend();
}

void CToolsDir::Resume() {
    window->ShowResume();
    CDirectorOwner::Resume();
}

// --- Tools, colours and patterns --------------------------------------------------------------------------------

void CToolsDir::SelectTool(int16_t tool) {
    gDrawTool = tool;
    toolsGrid->Prepare();
    toolsGrid->ChangeSelection(tool);
}

// Redraws one cell in place without waiting for an update; a hidden grid is left alone.
void CToolsDir::RedrawCell(int16_t tool) {
    if (!toolsGrid->IsVisible()) return;
    toolsGrid->Prepare();
    Rect box;
    toolsGrid->FindItemBox(tool, &box);
    toolsGrid->DrawItem(tool, &box);
}

// Brings both grids to one pattern number. A number in neither grid leaves the quick grid with no
// selection and gPatternID at 0, while gPattern keeps its old bits. A number found only in the
// palette sets gPatternID to 0 first and then to that number, so the palette lookup has to come
// second.
void CToolsDir::SelectPatternID(int16_t number) {
    const int16_t quick = ItemOfPatternNumber(patsGrid, number);
    patsGrid->Prepare();
    patsGrid->ChangeSelection(quick);
    if (quick == 0) gPatternID = 0;
    if (patternsDir == nullptr) return;
    if (const int16_t item = ItemOfPatternNumber(patternsDir->grid, number); item != 0) {
        gPatternID = number;
        patternsDir->grid->Prepare();
        patternsDir->SelectPattern(item);
        patternsDir->GetPattern(&gPattern);
        RedrawCell(kToolPatternCell);
    }
}

// Moves the palette's selection to the nearest colour and redraws the colour cell. gDrawColor is
// not set here.
void CToolsDir::SelectColor(const RGBColor& color) {
    if (colorDir == nullptr) return;
    colorDir->grid->Prepare();
    colorDir->SelectColor(color);
    RedrawCell(kToolColorCell);
}

// Without a colour palette the caller's colour is left untouched, so it should hold a sensible
// value beforehand.
void CToolsDir::GetCurrentColor(RGBColor* color) {
    if (colorDir != nullptr) colorDir->GetCurrentColor(color);
}

void CToolsDir::GetCmdColor(int32_t command, RGBColor* color) {
    if (colorDir != nullptr) colorDir->GetCmdColor(command, color);
}

// The selected grid item, or 0 without a colour palette.
int16_t CToolsDir::CurrentColorIndex() { return colorDir != nullptr ? colorDir->grid->GetSelection() : 0; }

void CToolsDir::ShowColorPalette() {
    if (colorDir == nullptr) return;
    const Rect desk = DesktopBounds();
    Rect r{};
    r = (**reinterpret_cast<WindowPeek>(colorDir->window->GetMacPort())->strucRgn).rgnBBox;
    const int16_t width = static_cast<int16_t>(r.right - r.left);
    // The position is set before the window is shown. It leaves 5 pixels at the right: on a
    // desktop ending at 640, a palette 80 wide starts at 640 - 5 - 80 = 555.
    colorDir->window->SetShowFloatLoc(Point{static_cast<int16_t>(desk.top + kColorPaletteTop),
                                            static_cast<int16_t>(desk.right - kPaletteRightGap - width)});
    colorDir->window->ShowFloat();
    colorDir->window->Select();
}

void CToolsDir::ShowPatternPalette() {
    if (patternsDir == nullptr) return;
    const Rect desk = DesktopBounds();
    Rect r{};
    r = (**reinterpret_cast<WindowPeek>(patternsDir->window->GetMacPort())->strucRgn).rgnBBox;
    const int16_t width = static_cast<int16_t>(r.right - r.left), height = static_cast<int16_t>(r.bottom - r.top);
    // Starts below the place of the colour palette and moves up if it would come too near the
    // bottom. On a desktop from 0 to 480 with a colour palette 300 high, the top would be 115 +
    // 300 = 415; a pattern palette 100 high would end at 515, past 465, so it starts at 480 - 15 -
    // 100 = 365.
    int16_t top = static_cast<int16_t>(desk.top + kPatternPaletteTop +
                                       (colorDir != nullptr ? StructureHeight(colorDir->window) : 0));
    if (top + height > desk.bottom - kPatternPaletteBottomGap)
        top = static_cast<int16_t>(desk.bottom - kPatternPaletteBottomGap - height);
    patternsDir->window->SetShowFloatLoc(Point{top, static_cast<int16_t>(desk.right - kPaletteRightGap - width)});
    patternsDir->window->ShowFloat();
    patternsDir->window->Select();
}

Point CToolsDir::PaletteMenuCorner(int16_t tool) {
    // Sets the tools grid's port, which LocalToGlobal below depends on.
    toolsGrid->Prepare();
    Rect box;
    toolsGrid->FindItemBox(tool, &box);
    Point corner{box.bottom, box.left};
    LocalToGlobal(&corner);
    // Kept on the screen as the Menu Manager keeps every menu: moved left from the right edge.
    CPane* palette = tool == kToolColorCell && colorDir != nullptr ? static_cast<CPane*>(colorDir->grid)
                                                                   : static_cast<CPane*>(patternsDir->grid);
    const int16_t right = static_cast<int16_t>(corner.h + palette->frame.right);
    const int16_t screenRight = static_cast<int16_t>(qd.screenBits.bounds.right - 2);
    // A cell at 600 with a palette 80 wide would reach 680; on a screen 640 wide the limit is 638,
    // so the corner moves left by 42 to 558.
    if (right > screenRight) corner.h = static_cast<int16_t>(corner.h - (right - screenRight));
    return corner;
}

// Holding the button on a palette cell drops the palette down as a menu. If the button is already
// up, or the menu is not in the list, the floating window opens at once instead.
void CToolsDir::DropPalette(int16_t tool) {
    const bool colour = tool == kToolColorCell;
    if (colour && colorDir == nullptr) return;
    MenuHandle menu = GetMenuHandle(colour ? kColorPaletteMenu : kPatternPaletteMenu);
    if (menu != nullptr && Button()) {
        const Point corner = PaletteMenuCorner(tool);
        // The vertical position comes before the horizontal one. The result carries the chosen
        // item in its low 16 bits and is 0 when nothing was chosen.
        const int32_t chosen = PopUpMenuSelect(menu, corner.v, corner.h, 1);
        if (chosen != 0) {
            PickFromPalette(tool, static_cast<int16_t>(chosen & 0xFFFF));
            return;
        }
        // Let go anywhere but on the cell: nothing picked, or the palette torn off.
        Point mouse;
        // The menu may have left another port current, and GetMouse answers in the current port's
        // coordinates.
        toolsGrid->Prepare();
        GetMouse(&mouse);
        LongPt frame;
        toolsGrid->QDToFrame(mouse, &frame);
        // Letting go over the cell itself counts as a plain click and goes on to open the palette
        // window.
        if (toolsGrid->FindItem(Point{static_cast<int16_t>(frame.v), static_cast<int16_t>(frame.h)}) != tool) return;
    }
    if (colour) ShowColorPalette();
    else ShowPatternPalette();
}

// Does for a menu choice what a click in the palette does: it selects the item, then sends the
// grid's command through the palette's director, which comes back to DoCommand here. The selection
// goes first because the pattern is fetched from the grid, not from the command.
void CToolsDir::PickFromPalette(int16_t tool, int16_t item) {
    if (tool == kToolColorCell && colorDir != nullptr) {
        colorDir->grid->Prepare();
        colorDir->grid->ChangeSelection(item);
        colorDir->DoCommand(SelectorCommand(kColorGridBase, item));
    } else if (tool == kToolPatternCell && patternsDir != nullptr) {
        patternsDir->grid->Prepare();
        patternsDir->SelectPattern(item);
        patternsDir->DoCommand(SelectorCommand(kPatternGridID, item));
    }
}

// --- Modes ------------------------------------------------------------------------------------------------------

void CToolsDir::SetMode(const ToolSwitches& s, Boolean picksArrow, Boolean keepsOperating, Boolean alwaysRedraws) {
    // Compared before the new switches are stored; afterwards there would be no difference to
    // find.
    const bool changed = s.arrow2 != switches.arrow2 || s.operating != switches.operating ||
                         s.drawing != switches.drawing || s.connectors != switches.connectors || s.mover != switches.mover;
    switches = s;
    // Goes back to tool 1, except that a mode with keepsOperating lets the operating tool stay.
    // The switches are already stored, so anything drawn by this works from the new mode.
    if (picksArrow && !(keepsOperating && gDrawTool == kToolOperating)) SelectTool(1);
    // The whole grid is redrawn, since a switch may affect several cells; an unchanged mode skips
    // this unless alwaysRedraws is set.
    if ((changed || alwaysRedraws) && toolsGrid->IsVisible()) {
        toolsGrid->Prepare();
        Rect all;
        LongToQDRect(&toolsGrid->frame, &all);
        toolsGrid->Draw(&all);
    }
}

void CToolsDir::WorkshtMode() {
    // While the active model is locked, this and the five mode methods after it leave the switches
    // and the tool alone.
    if (TheDrawHost().ActiveModelLocked()) return;
    SetMode({true, true, true, false, true}, false, false, false);
}

void CToolsDir::HStructureMode() {
    if (TheDrawHost().ActiveModelLocked()) return;
    SetMode({true, true, true, true, true}, false, false, false);
}

void CToolsDir::NotebookMode() {
    if (TheDrawHost().ActiveModelLocked()) return;
    // Returns to the arrow unless the operating tool is in use, as does DlgBoxMode.
    SetMode({false, true, true, false, true}, true, true, false);
}

void CToolsDir::DlgBoxMode() {
    if (TheDrawHost().ActiveModelLocked()) return;
    SetMode({false, true, false, false, false}, true, true, false);
}

void CToolsDir::DlgEditMode() {
    if (TheDrawHost().ActiveModelLocked()) return;
    // Has the same switches as NoDrawMode but redraws the grid even when none of them changed.
    SetMode({false, false, false, false, false}, true, false, true);
}

void CToolsDir::StructureMode() {
    if (TheDrawHost().ActiveModelLocked()) return;
    SetMode({false, false, true, true, false}, true, false, false);
}

// Takes effect even while the active model is locked, unlike the other modes.
void CToolsDir::NoDrawMode() { SetMode({false, false, false, false, false}, true, false, false); }

// Reads the mouse afresh and answers true only over items 2 and 3 of the file tools. Prepare comes
// first so that the position is in that grid's coordinates.
Boolean CToolsDir::OverFileTools() {
    Point mouse;
    fileTools->Prepare();
    GetMouse(&mouse);
    LongPt frame;
    fileTools->QDToFrame(mouse, &frame);
    const int16_t item = fileTools->FindItem(Point{static_cast<int16_t>(frame.v), static_cast<int16_t>(frame.h)});
    return item == kFileOpenItem || item == kFileSaveItem;
}

// --- Commands ---------------------------------------------------------------------------------------------------

void CToolsDir::DoCommand(int32_t theCommand) {
    if (theCommand < 0) {
        // Splits the negated command: 4784133 is 73 x 65536 + 5, so base 73 and item 5.
        const int32_t base = (-theCommand) / 65536;
        if (base == kPatternGridID && patternsDir != nullptr) {
            const int16_t item = static_cast<int16_t>((-theCommand) % 65536);
            gPatternID = PatternNumberOf(patternsDir->grid, item);
            patternsDir->GetPattern(&gPattern);
            // Quick cell 4 takes on the picked pattern. The closing SelectPatternID then selects
            // the first quick cell with that number, so if cell 2 already shows the pattern the
            // selection moves there, and otherwise it stays on 4.
            SetPatternNumberOf(patsGrid, 4, gPatternID);
            patsGrid->Prepare();
            patsGrid->ChangeSelection(4);
            RedrawCell(kToolPatternCell);
            SelectPatternID(gPatternID);
        } else if (base == kQuickPatternsID) {
            // The quick grid has stored its pick in gPatternID before sending the command, so only
            // the palette has to catch up.
            SelectPatternID(gPatternID);
        } else if (base == kColorGridBase) {
            // The gopher takes the colour as the drawing colour first, so the cells show it.
            PassToGopher(theCommand);
            RedrawCell(kToolColorCell);
            RedrawCell(kToolPatternCell);
            // Returns here because the gopher already has the command; falling through would
            // deliver it twice.
            return;
        }
    }
    PassToGopher(theCommand);
}

void CToolsDir::PassToGopher(int32_t theCommand) {
    // Floating palettes never take the gopher; were one to, its commands would come back here.
    if (gGopher == nullptr || gGopher == this || gGopher == colorDir || gGopher == patternsDir) return;
    // The three directors ruled out above would send the command round in a circle: a palette
    // forwards its picks to this director, which would pass them back again.
    gGopher->DoCommand(theCommand);
}
