// modelwindow/WorksheetClones.h
#pragma once
// What the worksheet pane asks of the clones of dialog items that sit on it: the drop of
// dragged item panes (command 21001) and the building of the panes of a clone list read
// with the model. The item panes belong to the block dialogs, which set the real one at
// start-up; without them a worksheet shows no clone and takes no drop.
#include "toolbox/MacTypes.h"
#include "toolbox/events/Events.h"

class CTask;
class CWorkSht;
class CWorkShtPane;

// The command a window's document gets when dialog items are dropped on it.
constexpr int32_t kCmdDropClones = 21001;

class WorksheetClones {
public:
    virtual ~WorksheetClones() = default;
    // Makes clones of the dragged items on `pane`, or moves them when they came from it;
    // the worksheet's clone list follows.
    virtual void DropOnPane(CWorkShtPane* pane, CWorkSht* worksheet) { (void)pane; (void)worksheet; }
    // Builds the panes of the records of the worksheet's clone list that have none;
    // records whose block is gone are removed.
    virtual void BuildPanes(CWorkShtPane* pane, CWorkSht* worksheet, Boolean select) {
        (void)pane; (void)worksheet; (void)select;
    }
    // With the clone tool: a click on a clone selects it and drags, moves or resizes the
    // selection, undoably (with the arrow of both it moves with the object mover); a click elsewhere lets the clones go. True when the click was
    // the clones'.
    virtual Boolean Click(CWorkShtPane* pane, EventRecord* event) { (void)pane; (void)event; return false; }
    // The outline of the clones selected with the arrow of both (a new region in the pane's
    // coordinates, or null for none), and their move by (dh, dv) unscaled as the object
    // mover drags them with the worksheet's selection.
    virtual RgnHandle SelectedRgn(CWorkShtPane* pane) { (void)pane; return nullptr; }
    virtual void MoveSelected(CWorkShtPane* pane, int32_t dh, int32_t dv) { (void)pane; (void)dh; (void)dv; }
    // Drawn over the worksheet: the clones at a zoom (parked panes are not drawn by the
    // framework), and with the clone tool their frames and the selection.
    virtual void DrawClones(CWorkShtPane* pane, Rect* area) { (void)pane; (void)area; }
    // Clones selected with the clone tool; deleting them is undoable.
    virtual Boolean AnyCloneSelected(CWorkShtPane* pane) { (void)pane; return false; }
    virtual void ClearClones(CWorkShtPane* pane) { (void)pane; }
    // Deletes the selected clones and answers the done task that undoes it (null for
    // none), for a deletion of worksheet objects to carry along.
    virtual CTask* DeleteClones(CWorkShtPane* pane) { (void)pane; return nullptr; }
    virtual void UnselectClones(CWorkShtPane* pane) { (void)pane; }
    // The window closes: the clones' texts go into their records, their blocks forget
    // them and the panes go, while the blocks are still there.
    virtual void ClosePanes(CWorkShtPane* pane, CWorkSht* worksheet) { (void)pane; (void)worksheet; }
};

WorksheetClones& TheWorksheetClones();
void SetWorksheetClones(WorksheetClones& clones);
void ResetWorksheetClones();

// Builds the clone panes of every worksheet that a read or paste noted, once it is
// complete; each worksheet's list keeps only the records that got a pane.
void FinishAllClientsToV4();
