// toolbox/printing/PrintRecordGeometry.h
#pragma once
// The page setup a print record describes, read from and written into its fields.
#include "toolbox/printing/PrintDialogs.h"

namespace printing {

struct PrintSetup {
    PaperSize paper = PaperSize::letter;
    bool landscape = false;
};

// Paper sizes the printer does not know read as Letter.
PrintSetup SetupOf(const TPrint& r);
void ApplySetup(TPrint& r, const PrintSetup& s);

}  // namespace printing
