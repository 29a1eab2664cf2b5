// runtime/globalarrays/GlobalArraySort.cpp
#include "runtime/globalarrays/GlobalArraySort.h"

#include <cstdlib>

#include "runtime/arrays/Sorting.h"
#include "model/globalarrays/GAError.h"
#include "model/globalarrays/KvDB.h"
#include "toolbox/memory/Memory.h"

// Sorts the leading rows of a global array in place by giving its storage to qsort with one whole
// row as the element. The comparison takes no context argument, so the key column, cell type,
// string mode and direction travel in shared variables of runtime, set before the call. Those
// variables stay changed even when a later check refuses the sort.
int32_t GASort(int32_t index, int32_t n, int32_t key, int32_t ascending, int32_t stringsAsNumbers) {
    constexpr const char* kFunction = "GASort";
    if (n < 1) return 0;
    KvDB* database = ActiveKvDB();
    if (database == nullptr) return 0;
    KvDBArray* a = KvDBSlot(database, index);
    if (a == nullptr) {
        GAError(kErrGABadIndex, kFunction, nullptr, index);
        return -2;
    }
    runtime::sortKey = key;
    runtime::sortMathType = getMathType(a->type);
    runtime::sortStringAs = stringsAsNumbers;
    runtime::sortIncreasing = ascending;
    if (!a->inUse) {
        GAError(kErrGABadIndex, kFunction, a->name, -1);
        return -2;
    }
    if (n > a->rows || key < 0 || key >= a->columns) {
        GAError(kErrGABadCell, kFunction, a->name, -1);
        return -3;
    }
    if (a->storage == nullptr) {
        GAError(kErrGANoStorage, kFunction, a->name, -1);
        return -12;
    }
    // Two columns of 8-byte reals make a row of 16 bytes, so n = 3 needs 48 bytes of storage.
    const int64_t rowBytes = static_cast<int64_t>(mySizeOfType(a->type)) * a->columns;
    // Never past the cells the storage holds.
    if (rowBytes <= 0 || n * rowBytes > GetHandleSize(a->storage)) {
        GAError(kErrGABadCell, kFunction, a->name, -1);
        return -3;
    }
    // qsort works through a raw pointer into the block, which must not move meanwhile. Restoring
    // the saved state keeps a lock the handle already had.
    const SignedByte state = HGetState(a->storage);
    HLock(a->storage);
    std::qsort(*a->storage, static_cast<size_t>(n), static_cast<size_t>(rowBytes), &runtime::sortCompare2);
    HSetState(a->storage, state);
    return 0;
}
