// modelwindow/WorksheetClones.h
#pragma once
// What the worksheet pane asks of the clones of dialog items that sit on it: the drop of
// dragged item panes (command 21001) and the building of the panes of a clone list read
// with the model. The item panes belong to the block dialogs, which set the real one at
// start-up; without them a worksheet shows no clone and takes no drop.
#include "toolbox/MacTypes.h"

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
    virtual void BuildPanes(CWorkShtPane* pane, CWorkSht* worksheet) { (void)pane; (void)worksheet; }
};

WorksheetClones& TheWorksheetClones();
void SetWorksheetClones(WorksheetClones& clones);
