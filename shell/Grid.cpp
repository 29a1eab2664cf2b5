// shell/Grid.cpp
#include "shell/Grid.h"

namespace {

// Moves points to the middle of 4-pixel cells whenever the installed GridWindows object asks for
// it.
GridWindows sNoWindows;
GridWindows* sWindows = &sNoWindows;

// Truncation is toward zero: 7 becomes 6, -3 becomes 2 and -5 becomes -2.
int32_t Snap(int32_t c) { return c / 4 * 4 + 2; }

bool Snaps() { return sWindows->SnapWanted(); }

}  // namespace

GridWindows& TheGridWindows() { return *sWindows; }
// Only the address is kept, so the object must outlive its use here.
void SetGridWindows(GridWindows& windows) { sWindows = &windows; }
void ResetGridWindows() { sWindows = &sNoWindows; }

void MyLongGrid(LongPt* p) {
    if (!Snaps()) return;
    p->h = Snap(p->h);
    p->v = Snap(p->v);
}

void MyGrid(Point* p) {
    if (!Snaps()) return;
    p->h = static_cast<int16_t>(Snap(p->h));
    p->v = static_cast<int16_t>(Snap(p->v));
}
