// shell/Grid.h
#pragma once
// Snapping to the 4-pixel grid: each coordinate c becomes (c / 4, truncated) * 4 + 2.
#include "framework/core/LongCoords.h"
#include "toolbox/MacTypes.h"

// Snapping happens only while the Option key is up and the front window is a block
// structure window or the dialog editor, or else an active model document's grid is on.
// The window layer answers that question; the default is the program without those
// windows, where nothing snaps.
class GridWindows {
public:
    virtual ~GridWindows() = default;
    virtual Boolean SnapWanted() { return false; }
};

GridWindows& TheGridWindows();
void SetGridWindows(GridWindows& windows);
void ResetGridWindows();

void MyLongGrid(LongPt* p);
void MyGrid(Point* p);
