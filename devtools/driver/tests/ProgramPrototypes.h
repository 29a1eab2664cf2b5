// devtools/driver/tests/ProgramPrototypes.h
#pragma once
// The program's resource file open and its system-function prototypes loaded as the
// program loads them, for tests that compile Vorl against the real table. Close gives
// back the table that was there before.
#include "devtools/compiler/Prototypes.h"
#include "shell/ResourceSwap.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace vorl::test {

class ProgramPrototypes {
public:
    // False when the resource file or its prototypes cannot be read.
    bool Open() {
        InstallResourceSwap();
        program_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        if (program_ <= 0) return false;
        saved_ = gPrototypeTable;
        gPrototypeTable = LoadPrototypeTable();
        opened_ = true;
        return gPrototypeTable != nullptr;
    }
    void Close() {
        if (opened_) {
            if (gPrototypeTable) DisposeHandle(gPrototypeTable);
            gPrototypeTable = saved_;
            opened_ = false;
        }
        if (program_ > 0) CloseResFile(program_);
        program_ = -1;
    }

private:
    int16_t program_ = -1;
    Handle saved_ = nullptr;
    bool opened_ = false;
};

}  // namespace vorl::test
