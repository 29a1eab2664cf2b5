// model/blocks/HandlerTable.cpp
#include "model/blocks/HandlerTable.h"

#include <climits>
#include <cstring>

#include "blockcall/EmitTemplates.h"
#include "toolbox/memory/Memory.h"

int32_t HandlerTableSize(const unsigned char* code, int32_t size, int32_t enough) {
    if (code == nullptr || size < kEntryStubLength)
        return 0;
    int64_t nearest = size;   // the lowest handler offset named so far
    int32_t count = 0;
    while (count < enough) {
        const int64_t at = kEntryStubLength + 4 * static_cast<int64_t>(count);
        if (at + 4 > nearest)
            break;
        int32_t value;
        std::memcpy(&value, code + at, 4);
        const int64_t target = kEntryStubLength + static_cast<int64_t>(value);
        // An entry that leads back into the stub or the table, or out of the code, is
        // not an entry: the table ends before it.
        if (target < at + 4 || target >= size)
            break;
        if (target < nearest)
            nearest = target;
        ++count;
    }
    return count;
}

int32_t HandlerTableSize(const unsigned char* code, int32_t size) {
    return HandlerTableSize(code, size, INT32_MAX);
}

bool HandlerTableHolds(Handle code, int32_t message) {
    if (code == nullptr || *code == nullptr || message < 0)
        return false;
    // Looked at afresh on every call (a handle may be refilled with other code of the
    // same size), and only as far as the message: a handful of entries for SIMULATE.
    return HandlerTableSize(reinterpret_cast<const unsigned char*>(*code), GetHandleSize(code), message + 1) >
           message;
}
