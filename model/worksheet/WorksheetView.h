// model/worksheet/WorksheetView.h
#pragma once
// What the worksheet asks of the window that shows it and of the drawing tools: the
// model window and the Tools window. The default is the program without them: no pane
// can be prepared or refreshed, connections are not drawn by kind, and every colour
// index draws black. The start-up installs the real one once those windows exist.
#include "toolbox/quickdraw/QDTypes.h"

class CBlock;
class CDocument;
class CKorvanFile;
class CObject;
class CView;
class CTextBlock;
class CWorkSht;
class CWorkShtObj;
class CWorkShtDoc;
class CWorkShtPane;

// The model document's options for the texts drawn around blocks.
struct WorksheetShowOptions {
    bool labels = true;
    bool indexes = false;
    bool simOrder = false;
    bool reportMarks = false;
    bool traceMarks = false;
};

class WorksheetView {
public:
    virtual ~WorksheetView() = default;
    // Makes the pane the current port; false when it cannot be drawn in.
    virtual Boolean PreparePane(CWorkShtPane* pane) { (void)pane; return false; }
    virtual void RefreshRect(CWorkShtPane* pane, const Rect* r) { (void)pane; (void)r; }
    // The pane's frame in worksheet units; false when there is no frame to show.
    virtual Boolean GetFrame(CWorkShtPane* pane, Rect* frame) { (void)pane; (void)frame; return false; }
    // Draws the area at once.
    virtual void DrawArea(CWorkShtPane* pane, const Rect* area) { (void)pane; (void)area; }
    virtual void ScrollToSelection(CWorkShtPane* pane) { (void)pane; }
    // The pane's part at the end of an in-place edit of `text`, which is back in the
    // worksheet's lists: true when the pane has made the text's joins itself, false when
    // the text is to join the texts of its name as usual.
    virtual Boolean EditedTextBack(CWorkShtPane* pane, CTextBlock* text) { (void)pane; (void)text; return false; }
    // Activates the window and brings it to the front.
    virtual void ActivateWindow(CWorkShtDoc* windowDoc) { (void)windowDoc; }
    virtual Boolean DrawsConnectionsByKind(CWorkShtDoc* modelDoc) { (void)modelDoc; return false; }
    // gRGBColors.
    virtual RGBColor GetColor(int32_t colorIndex) { (void)colorIndex; return RGBColor{0, 0, 0}; }
    // The Tools window's colour, and the index of it that new connections take (-1 without
    // a Tools window).
    virtual void SelectColor(const RGBColor* color) { (void)color; }
    virtual int32_t ToolsColorIndex() { return -1; }
    // gColorQuickdraw. The default is the program's: every screen here is a colour
    // screen, as the program's gColorQuickdraw says.
    virtual Boolean ColorScreen() { return true; }

    virtual WorksheetShowOptions ShowOptions(CWorkShtDoc* modelDoc) { (void)modelDoc; return {}; }
    // The model lays its connections out at right angles (its connection attributes).
    virtual Boolean RightAngleConnections(CWorkShtDoc* modelDoc) { (void)modelDoc; return false; }
    virtual Boolean IsPrinting(CWorkShtPane* pane) { (void)pane; return false; }
    // The pane's place point for new blocks; false without one.
    virtual Boolean GetPlacePoint(CWorkShtPane* pane, Point* where) { (void)pane; (void)where; return false; }
    virtual void SetPlacePoint(CWorkShtPane* pane, Point where) { (void)pane; (void)where; }
    // Converts a global point to the pane's coordinates.
    virtual void GlobalToPane(CWorkShtPane* pane, Point* where) { (void)pane; (void)where; }
    // The mouse in the pane's coordinates.
    virtual void GetMouse(CWorkShtPane* pane, Point* where) { (void)pane; *where = Point{-1000, -1000}; }
    // The pane as a view, the enclosure of the text box that edits a text object in
    // place; and the window document, owner of the box's undo tasks. Null without them.
    virtual CView* PaneView(CWorkShtPane* pane) { (void)pane; return nullptr; }
    virtual CDocument* WindowDocument(CWorkShtDoc* windowDoc) { (void)windowDoc; return nullptr; }
    // The window document drops its last undoable task.
    virtual void NotifyClean(CWorkShtDoc* windowDoc) { (void)windowDoc; }
    // The window document's changed flag.
    virtual void MarkChanged(CWorkShtDoc* windowDoc) { (void)windowDoc; }
    // The model document's simulation order setting.
    virtual int16_t SimOrderSetting(CWorkShtDoc* modelDoc) { (void)modelDoc; return 0; }
    // Marks the whole pane for redrawing.
    virtual void RefreshAll(CWorkShtPane* pane) { (void)pane; }
    // Joins into `r` the frames of the pane's selected clones whose top and left are not
    // negative.
    virtual void JoinSelectedClones(CWorkShtPane* pane, Rect* r) { (void)pane; (void)r; }
    // The model window's other windows. A new breakpoint window for the model, and
    // bringing a window to the front. Without the model window there are none. (The
    // debugger window is DebuggerWindows.h's.)
    virtual CObject* NewBreakPointWindow(CWorkSht* top) { (void)top; return nullptr; }
    virtual void SelectWindow(CObject* document) { (void)document; }
    // An object's Get Info window: a new one shown (null without the model window), one
    // brought to the front, and one brought up to date with the object.
    virtual CObject* NewGetInfoWindow(CWorkShtObj* obj) { (void)obj; return nullptr; }
    virtual void FrontGetInfoWindow(CObject* getInfo) { (void)getInfo; }
    virtual void UpdateGetInfoWindow(CObject* getInfo) { (void)getInfo; }
    // The Tools window's current tool.
    virtual void SelectTool(int16_t tool) { (void)tool; }
    // The Tools window offers no drawing tools while the active model is locked, and its
    // worksheet tools otherwise.
    virtual void SetToolsLocked(Boolean locked) { (void)locked; }

    // A block's animation list: the area it covers (empty when nothing is drawn), and
    // drawing it offset by a corner.
    virtual void DrawListSizeRect(CObject* drawList, Rect* r, Boolean selectedOnly, Boolean unscaled) {
        (void)drawList; (void)selectedOnly; (void)unscaled; *r = Rect{0, 0, 0, 0};
    }
    // An animation list for `owner` from the objects of a 'MOBJ' resource, each moved by
    // minus `iconCorner`, its saved rectangle set and its animation state cleared (null
    // when empty); its object count; the rectangles of `fresh` taken by the objects of
    // `old` whose saved rectangles differ; disposing one.
    virtual CObject* MakeAnimationList(CWorkShtObj* owner, Handle objects, const Point* iconCorner) {
        (void)owner; (void)objects; (void)iconCorner; return nullptr;
    }
    virtual int32_t DrawListCount(CObject* drawList) { (void)drawList; return 0; }
    virtual void TakeChangedRects(CObject* old, CObject* fresh) { (void)old; (void)fresh; }
    virtual void DisposeDrawList(CObject* drawList) { (void)drawList; }
    virtual void DrawDrawList(CObject* drawList, CWorkShtPane* pane, const Rect* clip, Point corner) {
        (void)drawList; (void)pane; (void)clip; (void)corner;
    }
    // A block's animation list saved with the block and read back; without a reader the
    // block keeps the stored records as they are (null).
    virtual void WriteDrawList(CObject* drawList, CKorvanFile* file) { (void)drawList; (void)file; }
    virtual CObject* ReadAnimationList(CWorkShtObj* owner, CKorvanFile* file) { (void)owner; (void)file; return nullptr; }
};

// The current tool of the Tools window (draw/DrawTools.h): 1 the arrow, 2 drawing, 3
// both, 4 text, 5 to 11 the drawing tools, 17 clones.
extern int16_t gDrawTool;

WorksheetView& TheWorksheetView();
void SetWorksheetView(WorksheetView& view);
void ResetWorksheetView();
