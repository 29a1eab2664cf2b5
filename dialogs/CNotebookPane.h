// dialogs/CNotebookPane.h
#pragma once
// The page of a model's notebook window: a dialog canvas that knows the printed page,
// holding the notebook's clones of dialog items as its sub-panes. The Tools window's
// tool decides what a click works on: 17 the clones, 1 the drawing objects, 3 both.
// Its scroll bounds follow its contents, and it prints without a title line.
#include <functional>

#include "dialogs/CBreakDlgPane.h"

class CDrawList;
class CDrawObj;
class CNotebook;

// The notebook's own messages (list 300): the page would grow past what can scroll.
constexpr int16_t kNotebookTooLongMessage = 179;
constexpr int32_t kNotebookBoundsLimit = 31000;

class CNotebookPane : public CBreakDlgPane {
    DECLARE_CLASS_INFO(CNotebookPane)
public:
    virtual void INotebookPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                               int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                               CNotebook* aNotebook);

    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoCommand(int32_t theCommand) override;
    void Dawdle(int32_t* maxSleep) override;
    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean becoming) override;
    // A click while a run goes on or while the model is locked does nothing, not even
    // select; otherwise the canvas takes it (clone selection, rubber band, moving and
    // resizing) and the tool goes back to the arrow.
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    // A right click goes to the item under it or to the page's menus, in any tool.
    void DispatchClick(EventRecord* macEvent) override;
    Boolean HitSamePart(Point pointA, Point pointB) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Draw(Rect* area) override;
    // The bounds reach the contents' height plus a frame less 40, and at least a frame
    // and 40; past 31000 they grow by no more than 40 at a time (error 179 otherwise).
    void RefreshLongRect(const LongRect* area) override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void DonePrinting() override;
    // The clones' region for tools 17 and 3 (a new region; the caller disposes it).
    RgnHandle GetSelectedRgn(Point where) override;
    // Moves the selection by (to - from), unscaled.
    void MoveSelectedObjs(Point from, Point to) override;
    Handle* ClientList() override;
    Boolean OtherObjectsSelected() override;
    void SelectAllObjectsInRect(const Rect* r, int16_t modifiers) override;
    void UnselectAll() override;
    void GetPaneSize(int32_t* width, int32_t* height) override;
    // The width and height that the notebook's contents reach.
    virtual void GetNotebookSize(int32_t* width, int32_t* height);

    CNotebook* itsNotebook;   // not owned

private:
    // The worksheet's model marked changed.
    void MarkChanged();
    // Deletes the selected clones and drawing objects as one undoable task.
    void ClearSelection(int16_t nameIndex);
    // The selected clones and drawings on the clipboard as one picture.
    void CopyPicture();
    // Font, size, style, justification, border and transparency of the model document's
    // text, undoably; true for a text command (done or not).
    Boolean DoTextCommand(int32_t theCommand);
    void UpdateTextMenus();
    // The right-click menus: a drawing object's (edit commands, back and front) and the
    // page's (paste, select all, back to the arrow).
    int16_t ShowMenu(int16_t entries);
    void DrawingMenu(CDrawObj* hit);
    void BackgroundMenu();
    // The notebook's drawing objects; null without a notebook.
    CDrawList* Draws();
    Boolean AnyDrawingSelected();
    Point PastePoint();
    // The selected drawing objects on the clipboard; deleted or pasted, undoably.
    void CopyDrawings();
    void ClearDrawings(int16_t nameIndex);
    void PasteDrawings(int16_t nameIndex);
    void Guarded(int16_t message, const std::function<void()>& command);
};
