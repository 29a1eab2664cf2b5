// model/worksheet/WorksheetView.cpp
#include "model/worksheet/WorksheetView.h"

namespace {

WorksheetView sNoWindow;
WorksheetView* sView = &sNoWindow;

}  // namespace

WorksheetView& TheWorksheetView() { return *sView; }
void SetWorksheetView(WorksheetView& view) { sView = &view; }
void ResetWorksheetView() { sView = &sNoWindow; }
