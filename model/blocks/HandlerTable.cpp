// model/blocks/HandlerTable.cpp
#include "model/blocks/HandlerTable.h"

#include <cstring>
#include <unordered_map>

#include "devtools/emit/EmitTemplates.h"
#include "toolbox/memory/Memory.h"

int32_t HandlerTableSize(const unsigned char* code, int32_t size) {
    if (code == nullptr || size < kEntryStubLength)
        return 0;
    int64_t nearest = size;   // the lowest handler offset named so far
    int32_t count = 0;
    for (;;) {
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

namespace {
struct Known {
    Ptr contents;
    Size size;
    int32_t count;
};
std::unordered_map<Handle, Known>& KnownTables() {
    static std::unordered_map<Handle, Known> known;
    return known;
}
}  // namespace

int32_t HandlerTableSize(Handle code) {
    if (code == nullptr || *code == nullptr)
        return 0;
    const Size size = GetHandleSize(code);
    auto& known = KnownTables();
    auto it = known.find(code);
    if (it != known.end() && it->second.contents == *code && it->second.size == size)
        return it->second.count;
    int32_t count = HandlerTableSize(reinterpret_cast<const unsigned char*>(*code), size);
    known[code] = Known{*code, size, count};
    return count;
}
