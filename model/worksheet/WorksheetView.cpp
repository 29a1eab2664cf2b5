// model/worksheet/WorksheetView.cpp
#include "model/worksheet/WorksheetView.h"

namespace {
WorksheetViewHooks& Hooks() {
    static WorksheetViewHooks hooks;
    return hooks;
}
}  // namespace

void SetWorksheetViewHooks(const WorksheetViewHooks& hooks) { Hooks() = hooks; }
const WorksheetViewHooks& ViewHooks() { return Hooks(); }
