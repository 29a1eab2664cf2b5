// host/display/OutsideDrag.cpp
#include "host/display/OutsideDrag.h"

namespace host {

namespace {
// Keeps the one registered drag handler without owning it; null until one is set.
OutsideDrags* sOutsideDrags = nullptr;
}  // namespace

OutsideDrags* TheOutsideDrags() { return sOutsideDrags; }
void SetOutsideDrags(OutsideDrags* drags) { sOutsideDrags = drags; }

}  // namespace host
