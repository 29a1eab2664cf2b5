// model/blocks/HandlerTable.cpp
#include "model/blocks/HandlerTable.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "blockcall/EmitTemplates.h"
#include "toolbox/memory/Arena.h"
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

namespace {

// The table sizes of recently called code, by handle.
struct KnownTable {
    Handle code = nullptr;
    Ptr block = nullptr;
    size_t size = 0;
    uint32_t codeLoad = 0;
    int32_t entries = 0;
    // The handlers of the messages below 64 looked at so far, and which of those are empty.
    uint64_t looked = 0;
    uint64_t empty = 0;
};
constexpr size_t kKnownTables = 64;
KnownTable sKnown[kKnownTables];

// Whether `known` is the entry of loaded code `code`, in `block`, of `codeLoad`.
inline bool Holds(const KnownTable& known, Handle code, Ptr block, uint32_t codeLoad) {
    return known.code == code && known.block == block && known.size == arena::BlockSize(block) &&
           known.codeLoad == codeLoad;
}

// Works out the entry of loaded code `code` afresh.
[[gnu::noinline]] void Refill(KnownTable& known, Handle code, Ptr block, size_t size, uint32_t codeLoad) {
    known.code = code;
    known.block = block;
    known.size = size;
    known.codeLoad = codeLoad;
    known.entries = HandlerTableSize(reinterpret_cast<const unsigned char*>(block),
                                     static_cast<int32_t>(std::min<size_t>(size, INT32_MAX)));
    known.looked = known.empty = 0;
}

// The entry of loaded code `code`, worked out again where it does not hold.
inline KnownTable& Known(Handle code, uint32_t codeLoad) {
    // The block's own header gives its size without the handle lookup of GetHandleSize.
    const Ptr block = *code;
    KnownTable& known = sKnown[(reinterpret_cast<uintptr_t>(code) >> 3) % kKnownTables];
    if (!Holds(known, code, block, codeLoad)) [[unlikely]]
        Refill(known, code, block, arena::BlockSize(block), codeLoad);
    return known;
}

// ReachOf's way where the table's entry is not known for the load, or where the message
// has not been looked at for it (out of line: the common way keeps no registers).
[[gnu::noinline]] HandlerReach ReachFirst(Handle code, int32_t message, uint32_t codeLoad) {
    KnownTable& known = Known(code, codeLoad);
    if (known.entries <= message)
        return HandlerReach::kNone;
    const bool empty = HandlerIsEmpty(code, message);
    if (message < 64) {
        const uint64_t bit = uint64_t{1} << message;
        known.looked |= bit;
        if (empty)
            known.empty |= bit;
    }
    return empty ? HandlerReach::kEmpty : HandlerReach::kHandler;
}

}  // namespace

bool HandlerTableHolds(Handle code, int32_t message, uint32_t codeLoad) {
    if (code == nullptr || *code == nullptr || message < 0)
        return false;
    return Known(code, codeLoad).entries > message;
}

HandlerReach ReachOf(Handle code, int32_t message, uint32_t codeLoad) {
    if (code == nullptr || *code == nullptr || message < 0)
        return HandlerReach::kNone;
    const Ptr block = *code;
    const KnownTable& known = sKnown[(reinterpret_cast<uintptr_t>(code) >> 3) % kKnownTables];
    if (Holds(known, code, block, codeLoad)) [[likely]] {
        if (known.entries <= message)
            return HandlerReach::kNone;
        if (message < 64 && ((known.looked >> message) & 1) != 0)
            return ((known.empty >> message) & 1) != 0 ? HandlerReach::kEmpty : HandlerReach::kHandler;
    }
    return ReachFirst(code, message, codeLoad);
}

bool HandlerIsEmpty(Handle code, int32_t message) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(*code);
    const int64_t size = static_cast<int64_t>(arena::BlockSize(*code));
    int32_t value;
    std::memcpy(&value, bytes + kEntryStubLength + 4 * static_cast<int64_t>(message), 4);
    static const std::array<unsigned char, kLongestTemplate> empty = [] {
        std::array<unsigned char, kLongestTemplate> made{};
        emitWinMCOD(Tmpl::ReturnZero, made.data());
        return made;
    }();
    const int16_t length = TemplateLength(Tmpl::ReturnZero);
    const int64_t target = kEntryStubLength + static_cast<int64_t>(value);
    // A damaged table may lead anywhere: only bytes of the code are looked at.
    return target >= 0 && target + length <= size && std::memcmp(bytes + target, empty.data(), static_cast<size_t>(length)) == 0;
}
