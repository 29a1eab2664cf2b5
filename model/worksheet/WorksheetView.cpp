// model/worksheet/WorksheetView.cpp
#include "model/worksheet/WorksheetView.h"

int16_t gDrawTool = 1;

namespace {

WorksheetView sNoWindow;
WorksheetView* sView = &sNoWindow;

}  // namespace

WorksheetView& TheWorksheetView() { return *sView; }
void SetWorksheetView(WorksheetView& view) { sView = &view; }
void ResetWorksheetView() { sView = &sNoWindow; }
