// modelwindow/CWorkShtPane.h
#pragma once
// The scrolling canvas of a model window: shows one worksheet (drawing objects under the
// placed objects, unselected under selected, then the connections) at the worksheet's
// zoom, and keeps the scrollable bounds 40 pixels past the contents. The document owns
// the worksheet; the window owns the pane.
#include "framework/views/CPanorama.h"
#include "modelwindow/CObjectMover.h"

class CDrawObj;
class CHBlock;
class CTextBlock;
class CWkDelTask;
struct NetRec2;
class CWorkSht;
class CWorkShtDoc;

// The pane is always this large; its bounds grow with the contents up to the limit.
constexpr int16_t kWorkShtPaneSize = 2000;
constexpr int32_t kWorkShtBoundsLimit = 31000;
constexpr int16_t kBoundsMargin = 40;
constexpr int16_t kTooWideError = 178;
constexpr int16_t kTooLongError = 179;
// Zoom: percentages produced by the commands, and the band stored as normal size.
constexpr int16_t kMaxScale = 400;
constexpr int16_t kNormalBandLow = 80;    // exclusive
constexpr int16_t kNormalBandHigh = 120;  // exclusive
// The undo name of a zoom change.
constexpr int16_t kUndoZoom = 30;
// Printed pages keep this much of their height free for the header and footer.
constexpr int16_t kPageReserve = 32;

class CWorkShtObj;
class CList;

// The text settings new text objects take, as one text command leaves them.
struct TextSettingValues {
    int16_t font, fontItem, size, sizeItem;
    uint8_t style;
    int16_t just, border;
    uint8_t transparent;
};

class CWorkShtPane : public CPanorama, public SelectionMoving {
    DECLARE_CLASS_INFO(CWorkShtPane)
public:
    void IWorkShtPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                      int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                      CWorkSht* aWorkSht);
    void Dispose() override;
    void Draw(Rect* area) override;
    void DrawAll(Rect* area) override;
    // The clones lie over the worksheet, which a full redraw draws first. What is drawn
    // alone (a block, an animation frame, a selection) is kept off them: the current clip
    // loses every shown clone with its border. True when it lost any.
    Boolean ClipOutClones();
    Boolean BecomeGopher(Boolean fBecoming) override;
    // With the clone tool a click on a clone is the clones' (selection, drag, resize);
    // otherwise a clone works as its dialog item does.
    void DispatchClick(EventRecord* macEvent) override;
    // Idle time: the rubber-band line of a polygon being drawn.
    void Dawdle(int32_t* maxSleep) override;

    // The zoom: 100 is stored as 0 (normal size).
    virtual void SetScale(int16_t scale);
    // The stored scale, 0 for normal size and for a pane without a worksheet.
    int32_t GetScale();
    virtual void Reduce();
    // With `normal`, back to normal size; else twice the scale (at most 400), at the
    // rectangle the user places (see PlaceZoomRect).
    virtual void Expand(Boolean normal);
    // Shows the rectangle of the window's shape that scale `fresh` fills the window
    // with, centred, waits for the mouse button and lets the user drag it; answers its
    // top-left at the present scale (WorkShtClicks.cpp).
    LongPt PlaceZoomRect(int16_t fresh, int16_t old);
    virtual void ReduceToFit();
    // One zoom step of the reduce and enlarge commands, around the point under the pointer
    // and without placing a rectangle; nothing past the steps' ends.
    Boolean WheelZoom(int16_t direction) override;
    virtual void CalculateWorksheetBounds();
    // The contents' size rectangle at the scale in effect.
    virtual void GetWorkShtSize(Rect* r);

    // Clicks (WorkShtClicks.cpp): by the current tool and what lies under the mouse.
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    // Two clicks count as a double click only when they land within 5 pixels (the sum of the
    // two distances) of each other: quick clicks at polygon corners are single clicks.
    Boolean HitSamePart(Point pointA, Point pointB) override;
    // A click that only brought the model window forward still says where new blocks go.
    void NoteActivatingClick(Point windowPt);
    // A click on empty worksheet (and the text tool's on an object): a new text or a
    // rubber band.
    void ClickOnNothing(Point hitPt, int16_t modifierKeys, int32_t when);
    // A click on a draw object (part 'DRAW' of the hit test).
    void ClickOnDrawing(CDrawObj* drawObj, Point hitPt, int16_t modifierKeys, int32_t when);
    // The cursor, and the tip of the block or connector under the mouse (WorkShtCursor.cpp).
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    // The tip of what `part` names on `obj` (a block that is not a control block), empty
    // for anything else, and the key that tells it from the tips of other objects.
    static void WorksheetTip(int32_t part, CWorkShtObj* obj, uint8_t con, Str255 tip, int32_t* key);
    void DoCommand(int32_t theCommand) override;
    // The outline of the selection (the caller disposes it), and moving the selection by
    // to - from, both in pane coordinates.
    RgnHandle GetSelectedRgn(Point start) override;
    void MoveSelectedObjs(Point from, Point to) override;
    // Selects the placed objects that lie wholly inside `r` (pane coordinates).
    virtual void SelectBlocksInRect(const Rect* r);

    // Commands, menus and keys (WorkShtPaneCommands.cpp).
    void UpdateMenus() override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    virtual void SelectAll();
    // Settings and text (WorkShtPaneSettings.cpp): the commands that flip a setting of the
    // model or mark blocks for the report and trace, and the text commands (only while
    // the pane is the gopher), each true when the command was one of them; their menu
    // rules. A text change is undoable.
    virtual Boolean DoSettingCommand(int32_t theCommand);
    // Centres the selection when it lies outside the frame less a margin of 30.
    void ScrollToSelection() override;
    // The end of an in-place text edit, the text back in the worksheet's lists: false,
    // the text joins the texts of its name as usual.
    virtual Boolean EditedTextBack(CTextBlock* text) { (void)text; return false; }
    // The find-block dialog and the search it asks for; Find Again with its options.
    virtual void FindBlocks();
    virtual void FindBlocksAgain();
    // Items of menus without command numbers: library menus and the Tools window's tools.
    virtual Boolean DoMenuItemCommand(int32_t theCommand);
    // Command 5000 on the selected rectangles, ovals and polygons: each toggles its
    // border; false when none is selected.
    Boolean ToggleDrawingBorders();
    virtual Boolean DoTextCommand(int32_t theCommand);
    virtual void ChangeTextSetting(int16_t kind, const TextSettingValues& v);
    virtual void UpdateSettingMenus();
    virtual void UpdateTextMenus();
    // Places the block types selected in the library window being dragged from at the
    // mouse, each 10 pixels below the one before.
    virtual void PlaceDroppedVocabs();
    // Clipboard (WorkShtPaneClipboard.cpp). Copy puts the selection on the clipboard as
    // 'KV3B' with a picture of it; paste reads 'KV2B' (else 'KV3B') at `where` (unscaled
    // worksheet units; null: in place), leaves the pasted objects selected and, with
    // `sendPaste`, sends each PASTEBLOCK, removing those that refuse. Clear sends each
    // selected block DELETEBLOCK (with `sendDelete`) and moves the selection into `task`;
    // it answers false when a block refused and nothing was deleted.
    virtual void CopyCmd();
    virtual void PasteCmd(Point* where, Rect* area, Boolean sendPaste, Boolean keepIndexes);
    virtual Boolean ClearCmd(Boolean sendDelete, CWkDelTask* task);
    // Making a hierarchical block (MakeHBlock.cpp): the selection (objects, the wires
    // among them) into a new block named `name` (a length-prefixed string; null or empty
    // for the default name) placed where it was; null when nothing was made. Not
    // undoable. AddNewHCon makes the label "Con<n>In" or "Con<n>Out" of connector n on
    // `side` (0 top, 1 left, 2 bottom, 3 right) of `frame`, for a wire ending at `at`.
    virtual CHBlock* MakeIntoHBlock(const unsigned char* name);
    // Model files (WorkShtPaneFiles.cpp): a chosen model file merged into the worksheet
    // at its place point, undoably; the selection written as a model file of its own.
    virtual void InsertModel();
    virtual void SaveSelection();
    virtual CTextBlock* AddNewHCon(int32_t n, NetRec2* wire, Boolean unused, Boolean isOutput, int16_t side,
                                   const Rect* frame, Point at);

    // Pages (CWorkShtPanePages.cpp): the printer's page grid drawn over the worksheet with
    // the page numbers, the worksheet's size at 100 % as printed, and the print hooks that
    // show the worksheet unscaled and unscrolled while its pages print.
    virtual void DrawPageBreaks();
    virtual void GetPaneSize(int32_t* width, int32_t* height);
    virtual void InvalCorners();
    void RefreshLongRect(const LongRect* area) override;
    void Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;
    void DonePrinting() override;
    // True when the page, drawn as it would print, leaves every point of it white: the
    // worksheet's page grid reaches as far as the edges of what lies on it, and an edge
    // may be blank.
    virtual Boolean PrintsNothingOn(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer);

    CWorkSht* worksheet;      // not owned
    CList* cloneSelection = nullptr;   // the clone panes selected with the clone tool; owned, the panes not
    int16_t lastArrowTool;   // the selection tool a drawing tool returns to
    Point lastClick;         // the last click, in unscaled worksheet coordinates; (0, 0) before one
    Boolean showPageNumbers = true;
    // 0 before printing, 1 once a page printed, 2 once the contents' last page printed.
    int16_t printProgress = 0;
    int16_t printScale = 0;              // the scale the pane had when printing began
    LongPt printSavedPosition = {0, 0};
    int32_t printSavedH = 0, printSavedV = 0;   // the pane's place in its window

private:
    // The screen size of one printed page (0 when there is no printer or page).
    Boolean ScreenPageSize(int32_t* width, int32_t* height);
};

// The scale that halving or doubling `stored` (0 read as 100) gives, before the normal
// band is applied; and that band: values strictly between 80 and 120 are stored as 0.
int16_t ReducedScale(int16_t stored);
int16_t ExpandedScale(int16_t stored);
int16_t StoredScale(int16_t scale);
