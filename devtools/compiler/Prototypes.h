// devtools/compiler/Prototypes.h
#pragma once
// System-function prototypes: the table built from the program's 'PRTO' resources at
// start-up, and the function symbols made from it for each compile.
#include "toolbox/MacTypes.h"

#include <cstdint>

namespace vorl {

constexpr ResType kPrototypeType = 'PRTO';
constexpr int16_t kFirstPrototypeID = 256;

// The offset in the globals record of a slot's jump-table entry.
constexpr int32_t SlotEntry(int32_t slot) { return 288 + 6 * slot; }

// The prototype table (null when the program has none).
extern Handle gPrototypeTable;

// Entries of special callees, remembered when the table exists (0 otherwise).
struct RememberedEntries {
    int32_t makeArrayVal, disposeArrayVal, getPassedArrayVal;
    int32_t dllC[4], dllPascal[4], dllStdcall[4];   // Long, Double, Bool, Void
};
extern RememberedEntries gRemembered;

// Builds the table: resource 256 whole, then 257, 258 ... as long as they exist, each
// appended after its leading count with its count added to the first. Null without 256.
Handle LoadPrototypeTable();

// Makes a function symbol (storage class 6, its slot's entry) for every prototype of the
// table. A record that runs past the table's end ends the walk.
void EnterPrototypes(Handle table);

}  // namespace vorl
