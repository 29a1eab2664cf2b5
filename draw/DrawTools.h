// draw/DrawTools.h
#pragma once
// What the draw objects and lists read of the Tools window (the current tool, colour and
// pattern, the pattern palette) and ask of the windows that show them. The windows above
// own the answers; DrawHost is their seam, with the program without windows as default.
#include "toolbox/quickdraw/QDTypes.h"

class CDrawObj;
class CObject;
class CPane;

// The current tool: 1 block arrow, 2 drawing arrow, 3 both, 4 text, 5 rectangle, 6
// rounded rectangle, 7 oval, 8 polygon, 9 line, 10 straight line, 11 reorder, 12
// animation, 13 to 16 connectors, 17 clone arrow.
extern int16_t gDrawTool;
// The current pattern: its palette number (0 none) and its pattern.
extern int16_t gPatternID;
extern Pattern gPattern;

// Entries of the pattern palette ('PAT#' 128, 38 patterns), loaded on first use.
constexpr int16_t kPatternPalette = 128;
constexpr int16_t kPaletteSize = 38;
// Entry n (1 to 38) of the palette; null outside it.
const Pattern* PaletteEntry(int16_t n);

// Tools by number.
enum DrawTool : int16_t {
    kToolBlockArrow = 1, kToolDrawArrow = 2, kToolBothArrow = 3, kToolText = 4, kToolRect = 5,
    kToolRndRect = 6, kToolOval = 7, kToolPoly = 8, kToolLine = 9, kToolStraightLine = 10,
    kToolShuffle = 11, kToolAnimation = 12, kToolFirstConnector = 13, kToolLastConnector = 16,
};

// Text defaults of new text objects: the model document's text settings or the
// application's current ones.
struct DrawTextDefaults {
    int16_t font = 1;
    int16_t size = 9;
    int16_t style = 0;
    int16_t just = 0;
    Boolean border = false;
    Boolean transparent = false;
};

// The text settings that the text commands change: the model document's or the program's.
struct DrawTextSettings {
    int16_t font = 1, fontItem = 0, size = 9, sizeItem = 0;
    uint8_t style = 0;
    int16_t just = 0, border = 0;
    uint8_t transparent = 0;
    RGBColor drawColor = {0, 0, 0}, customTextColor = {0, 0, 0};
};

class CBureaucrat;

class DrawHost {
public:
    virtual ~DrawHost() = default;
    // The zoom of a worksheet pane in percent (0 none); whether a pane shows its draw
    // objects on white (worksheet and icon-editing panes) rather than the window face; the
    // zoom of a block's worksheet.
    virtual int16_t PaneScale(CPane* pane) { (void)pane; return 0; }
    virtual Boolean DrawsOnWhite(CPane* pane) { (void)pane; return false; }
    virtual int16_t BlockScale(CObject* block) { (void)block; return 0; }
    // The storage of a block's dynamic array (pixel grids keep their cells there); null
    // when the block has no such array.
    virtual Handle BlockArray(CObject* block, int16_t number) { (void)block; (void)number; return nullptr; }
    // The document that was active when a list was made (gActiveModelDoc), its text
    // defaults, and its remembered drawing colour.
    virtual CObject* ActiveModelDoc() { return nullptr; }
    virtual DrawTextDefaults TextDefaults(CObject* modelDoc) { (void)modelDoc; return {}; }
    virtual void SetDocDrawColor(CObject* modelDoc, const RGBColor& color) { (void)modelDoc; (void)color; }
    // gColorQuickdraw.
    virtual Boolean ColorScreen() { return true; }
    // gSimulation: a run is going on.
    virtual Boolean Simulating() { return false; }
    // The active model's editing lock is on.
    virtual Boolean ActiveModelLocked() { return false; }
    // The Tools window: its shown tool, pattern and colour, and the colour of a command
    // of the colour palette.
    virtual void SelectTool(int16_t tool) { gDrawTool = tool; }
    virtual void SelectPatternID(int16_t id) { (void)id; }
    virtual void SelectColor(const RGBColor& color) { (void)color; }
    virtual RGBColor GetCmdColor(int32_t command) { (void)command; return RGBColor{0, 0, 0}; }
    // Item n of the colour palette (gRGBColors); black without one.
    virtual RGBColor PaletteColor(int16_t item) { (void)item; return RGBColor{0, 0, 0}; }
    // The text settings of a model document (null: the program's), and a change of them
    // by a text command of kind `kind` (the undo name), handed as an undoable step to
    // `supervisor` where the model windows keep such steps.
    virtual DrawTextSettings TextSettings(CObject* modelDoc);
    virtual void ChangeTextSettings(CObject* modelDoc, int16_t kind, const DrawTextSettings& settings,
                                    CBureaucrat* supervisor);
    // Alerts shown by number (note alert 453: text cannot be edited while zoomed).
    virtual void NoteAlert(int16_t alertID) { (void)alertID; }
};

DrawHost& TheDrawHost();
void SetDrawHost(DrawHost& host);
void ResetDrawHost();
