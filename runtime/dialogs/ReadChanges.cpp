// runtime/dialogs/ReadChanges.cpp
#include "runtime/dialogs/ReadChanges.h"

#include <algorithm>
#include <cstdint>

#include "model/blocks/BlockDataConversion.h"

int32_t ResizeDTDuringRead(unsigned char* name, int32_t oldRows, int32_t oldColumns) {
    // A negative size stands for no stored cells; the count a 32-bit record can hold is
    // the most there can have been.
    const int64_t cells = int64_t{std::max(oldRows, 0)} * std::max(oldColumns, 0);
    RegisterDataTableChange(name, static_cast<int32_t>(std::min<int64_t>(cells, INT32_MAX)));
    return 0;
}

void StringToStaticDuringRead(unsigned char* name) { RegisterDataTableChange(name, 0); }
