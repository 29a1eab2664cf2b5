// modelwindow/WorksheetClones.cpp
#include "modelwindow/WorksheetClones.h"

namespace {
WorksheetClones sHeadless;
WorksheetClones* sClones = &sHeadless;
}  // namespace

WorksheetClones& TheWorksheetClones() { return *sClones; }
void SetWorksheetClones(WorksheetClones& clones) { sClones = &clones; }
