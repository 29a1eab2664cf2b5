// runtime/compilerslots/EquationDialog.cpp
#include "runtime/compilerslots/EquationDialog.h"

namespace {
// Keeps a current dialog that is never null, so callers can use it unchecked.
EquationDialog gHeadless;
EquationDialog* gDialog = &gHeadless;
}  // namespace

EquationDialog& TheEquationDialog() { return *gDialog; }

// The dialog is not owned: it must outlive its use here.
void SetEquationDialog(EquationDialog* dialog) { gDialog = dialog != nullptr ? dialog : &gHeadless; }
