// dialogs/CDialogDrag.h
#pragma once
// The undoable mouse task that moves the selected items of a dialog canvas on a grid, or
// resizes one item by a corner. In the dialog editor undo and redo also move the items'
// list rectangles; elsewhere (a block dialog, worksheet or notebook canvas) only panes.
#include "framework/core/CMouseTask.h"
#include "toolbox/MacTypes.h"

class CList;
class CPane;
class CStructureDoc;

constexpr int16_t kUndoItemMove = 18;
// Edges that follow the mouse; all of them move the selection.
enum : uint16_t { kDragTop = 1, kDragLeft = 2, kDragBottom = 4, kDragRight = 8, kDragMove = 0x1F };
constexpr int16_t kDragGrid = 4;
constexpr int16_t kCornerReach = 6;      // a press this near a corner resizes
constexpr int16_t kSmallestItem = 10;

class CDialogDrag : public CMouseTask {
    DECLARE_CLASS_INFO(CDialogDrag)
public:
    // `doc` is the structure document when the drag belongs to the dialog editor.
    virtual void IDialogDrag(int16_t aNameIndex, CPane* clicked, CList* selected, CStructureDoc* doc);
    // Tracks the mouse from `where` (the clicked item's coordinates) until release; true
    // when it ended elsewhere than it started.
    virtual Boolean TrackPaneInEncl(Point where);
    virtual void TrackingHilite(const LongRect& r);
    virtual void SetGridSize(Point grid);
    virtual RgnHandle MakeSelectedRgn(Boolean global, Point where);
    virtual CPane* GetOneSelected();

    void Dispose() override;
    void Undo() override;
    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;

    // The delta applied to the selection (several items) or the clicked item, and, in the
    // editor, to their list rectangles.
    void ApplyDelta(const LongRect& delta, Boolean toItemList);
    // The rectangle of `pane` in its enclosure, a hidden item of the editor at its
    // visible place.
    LongRect VisibleRect(CPane* pane);

    CStructureDoc* itsStructDoc;   // not owned; null outside the dialog editor
    CList* itsSelection;           // owned copy; the panes are not
    int32_t selCount;
    Boolean singleItem;
    CPane* itsPane;
    LongRect origRect;
    LongRect curRect;
    LongRect dragDelta;
    uint16_t dragEdges;
    Point gridSize;
    RgnHandle selRgn;              // owned
    LongRect pinRect;
    Boolean hiddenItem;
    Boolean gridOn;                // cleared while the Option key is held
};

// Offsets the list rectangle of item `item` in `ditl` by each edge of `delta`.
void OffsetDitlRect(Handle ditl, int16_t item, const LongRect& delta);
// Sets the list rectangle of item `item`; false when the list has no such item.
bool SetDitlRect(Handle ditl, int16_t item, const Rect& r);
bool GetDitlRect(Handle ditl, int16_t item, Rect* r);
