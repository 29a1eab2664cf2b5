// model/worksheet/WorksheetView.cpp
#include "model/worksheet/WorksheetView.h"

namespace {

WorksheetView sNoWindow;
WorksheetView* sWorksheetViewView = &sNoWindow;

}  // namespace

WorksheetView& TheWorksheetView() { return *sWorksheetViewView; }
// Holds the address only, so the installed view must outlive its use or be replaced by
// ResetWorksheetView first.
void SetWorksheetView(WorksheetView& view) { sWorksheetViewView = &view; }
void ResetWorksheetView() { sWorksheetViewView = &sNoWindow; }
