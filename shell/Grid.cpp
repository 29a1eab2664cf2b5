// shell/Grid.cpp
#include "shell/Grid.h"

namespace {

Boolean (*gSnapWanted)() = nullptr;

int32_t Snap(int32_t c) { return c / 4 * 4 + 2; }

bool Snaps() { return gSnapWanted != nullptr && gSnapWanted(); }

}  // namespace

void SetGridSnapCheck(Boolean (*wanted)()) { gSnapWanted = wanted; }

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
