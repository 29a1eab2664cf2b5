// runtime/dialogs/EquationStatics.cpp
#include "runtime/dialogs/EquationStatics.h"

#include "blockcall/NumberFormat.h"
#include "blockcall/RuntimeErrorHook.h"
#include "runtime/dialogs/DialogVariables.h"
#include "runtime/messages/BlockNumbers.h"
#include "runtime/strings/StringFunctions.h"

namespace {

// The name of the table item: "EquationStaticValues".
unsigned char kStaticsItem[] = "\x14" "EquationStaticValues";

// Both functions ask this first, so an index outside 0 to 99 raises the run-time error and touches
// no cell: the setter stores nothing and the getter answers 0.0.
bool IndexOK(int32_t index) {
    if (index >= 0 && index <= 99) return true;
    runtime::RaiseRuntimeError(kErrStaticIndex);
    return false;
}

}  // namespace

// The index serves as the column, so index 7 is row 0, column 7 of the running block's table.
// EquationGetStatic must use the same cell and turn the text back into a real.
void EquationSetStatic(int32_t index, double value) {
    if (!IndexOK(index)) return;
    Str255 text;
    RealToStr(text, value, 16);   // 16 digits: the real comes back as it went
    SetDialogVariable(myBlockNumber(), kStaticsItem, text, 0, index);
}

double EquationGetStatic(int32_t index) {
    if (!IndexOK(index)) return 0.0;
    Str255 text;
    GetDialogVariable(text, myBlockNumber(), kStaticsItem, 0, index);
    return runtime::strToReal(text);
}
