// runtime/arrays/DynamicArrays.cpp
#include "runtime/arrays/DynamicArrays.h"
#include "runtime/arrays/DynamicTables.h"
#include "runtime/arrays/TableLinks.h"

#include <cmath>
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "blockcall/Trampoline.h"
#include "framework/core/CKorvanArray.h"
#include "machine/KeptInPlace.h"
#include "model/blocks/BlockCallState.h"
#include "model/worksheet/CWorkSht.h"
#include "framework/core/CanFail.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocktypes/VocabTables.h"
#include "blockcall/ErrorContext.h"
#include "model/blocks/ErrorReporter.h"
#include "blockcall/GlobalsRecord.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"

namespace runtime {
namespace {

uint32_t* HandleTable(CBlock* b) {
    return b != nullptr && b->dataHandles != nullptr ? reinterpret_cast<uint32_t*>(*b->dataHandles) : nullptr;
}

Handle StorageOf(CBlock* b, int16_t n) { return b != nullptr ? b->DataHandle(n) : nullptr; }

void SetStorage(CBlock* b, int16_t n, Handle h) {
    if (uint32_t* table = HandleTable(b); table != nullptr && n > 0 && n < b->numVars)
        table[n] = arena::AddressOf(h);
}

// The {address, size} pair of array n in the block context.
void SetPair(CBlock* b, int16_t n, const void* data, int32_t size) {
    Ptr context = b != nullptr ? b->BlockContext() : nullptr;
    if (context == nullptr || n <= 0 || n >= b->numVars) return;
    const int32_t address = static_cast<int32_t>(arena::AddressOf(data));
    std::memcpy(context + 12 + 8 * n, &address, 4);
    std::memcpy(context + 16 + 8 * n, &size, 4);
}

// Arrays that a block took over from another block with getPassedArray. The receiver's
// pair points into the source's storage, so it is cleared whenever that storage moves or
// goes away.
struct Alias {
    CBlock* receiver;
    int16_t receiverArray;
    CBlock* source;
    int16_t sourceArray;
};
std::vector<Alias> gAliases;

void ForgetAliasOf(CBlock* receiver, int16_t m) {
    std::erase_if(gAliases, [&](const Alias& a) { return a.receiver == receiver && a.receiverArray == m; });
}

// Clears the pairs of every array taken over from array n of `source`.
void ClearAliasesTo(CBlock* source, int16_t n) {
    std::erase_if(gAliases, [&](const Alias& a) {
        if (a.source != source || a.sourceArray != n) return false;
        SetPair(a.receiver, a.receiverArray, nullptr, 0);
        return true;
    });
}

// Item `messageIndex` of the run-time messages, then " (Dynamic array <what>)".
void ReportAllocation(int16_t messageIndex, const std::string& what) {
    Str255 item = {0};
    if (messageIndex > 0) GetIndString(item, kRuntimeErrorList, messageIndex);
    std::string text(reinterpret_cast<const char*>(item + 1), item[0]);
    text += " (Dynamic array " + what + ")";
    Str255 message;
    message[0] = static_cast<unsigned char>(std::min<size_t>(text.size(), 255));
    std::memcpy(message + 1, text.data(), message[0]);
    postErrorJmp(0, message);
}

// The name of the first variable of the block type kept in handle n; n in decimal when
// the type has no variable table, empty when no variable matches.
std::string ArrayName(CBlock* b, int16_t n) {
    Handle mstt = b->itsVocab != nullptr ? b->itsVocab->Res(kVocabMSTT) : nullptr;
    if (mstt == nullptr) return std::to_string(n);
    const unsigned char* previous = nullptr;
    for (int16_t i = 1; i < INT16_MAX; ++i) {
        const unsigned char* record = nullptr;
        GetMsttItem(mstt, i, &record);
        if (record == nullptr || record == previous) break;   // past the last record
        if (record[1] == static_cast<uint8_t>(n)) {
            const unsigned char* name = record + kMsttNameOffset;
            return FromPascal(name);
        }
        previous = record;
    }
    return "";
}

// Sizes the storage of array n of b, its pair following; a failure names array `named` of
// block `user`, the array the running code asked for.
Handle SizeStorage(CBlock* b, int16_t n, int64_t bytes, int16_t messageIndex, CBlock* user, int16_t named) {
    Handle h = StorageOf(b, n);
    if (h == nullptr) {
        const Boolean old = SetAllocation(true);
        h = NewHandleClear(static_cast<Size>(bytes));
        SetAllocation(old);
        if (h == nullptr) {
            SetPair(b, n, nullptr, 0);
            ReportAllocation(messageIndex, std::to_string(n));
            return nullptr;
        }
        SetStorage(b, n, h);
    } else {
        HUnlock(h);
        const Size oldSize = GetHandleSize(h);
        const Boolean old = SetAllocation(true);
        SetHandleSize(h, static_cast<Size>(bytes));
        const OSErr err = MemError();
        SetAllocation(old);
        if (err != noErr) {
            ReportAllocation(messageIndex, ArrayName(user, named));
            return nullptr;
        }
        if (bytes > oldSize) std::memset(*h + oldSize, 0, static_cast<size_t>(bytes - oldSize));
    }
    MoveHHi(h);
    HLock(h);
    SetPair(b, n, *h, static_cast<int32_t>(bytes));
    return h;
}

Handle Resize(CBlock* b, int16_t n, int64_t bytes, int16_t messageIndex) {
    if (b == nullptr || n <= 0 || n >= b->numVars) return nullptr;
    if (bytes < 0 || bytes > INT32_MAX) {   // no handle can hold it
        ReportAllocation(messageIndex, StorageOf(b, n) != nullptr ? ArrayName(b, n) : std::to_string(n));
        return nullptr;
    }
    ForgetAliasOf(b, n);       // fresh storage of its own from here on
    ClearAliasesTo(b, n);      // the storage is about to move
    return SizeStorage(b, n, bytes, messageIndex, b, n);
}

// The array whose handle holds the storage that array n of b uses: b's own, or, when b
// took it over from another block, the source's. The variable area a block passed as
// array 0 never counts: it is not an array's storage to move.
struct Owner {
    CBlock* block;
    int16_t array;
};
Owner OwnerOf(CBlock* b, int16_t n) {
    if (b == nullptr || n <= 0 || n >= b->numVars) return {nullptr, 0};
    if (StorageOf(b, n) != nullptr) return {b, n};
    for (const Alias& a : gAliases)
        if (a.receiver == b && a.receiverArray == n && a.sourceArray > 0 && StorageOf(a.source, a.sourceArray) != nullptr)
            return {a.source, a.sourceArray};
    return {nullptr, 0};
}

}  // namespace

DynArrayStorage FindDynArrayStorage(int16_t number) {
    Handle h = number != 0 ? StorageOf(CurrentBlock(), number) : nullptr;
    if (h != nullptr) return {reinterpret_cast<unsigned char*>(*h), static_cast<uint32_t>(GetHandleSize(h))};
    return {nullptr, 0};
}

DynArrayStorage FindDynArrayStorage(int16_t number, const void* data) {
    if (const DynArrayStorage own = FindDynArrayStorage(number); own.data != nullptr || data == nullptr) return own;
    const Owner o = OwnerOf(CurrentBlock(), number);
    Handle h = o.block != nullptr ? StorageOf(o.block, o.array) : nullptr;
    if (h == nullptr) return {nullptr, 0};
    const auto* p = static_cast<const unsigned char*>(data);
    const auto* start = reinterpret_cast<const unsigned char*>(*h);
    const Size size = GetHandleSize(h);
    if (p < start || p >= start + size) return {nullptr, 0};   // the pair no longer points at it
    return {reinterpret_cast<unsigned char*>(*h), static_cast<uint32_t>(size)};
}

DynArrayStorage ResizeSharedDynArrayStorage(int16_t number, uint32_t bytes, int32_t messageIndex) {
    CBlock* b = CurrentBlock();
    const Owner o = OwnerOf(b, number);
    if (o.block == nullptr) return ResizeDynArrayStorage(number, bytes, messageIndex);
    const auto index = static_cast<int16_t>(messageIndex);
    if (bytes > INT32_MAX) {   // no handle can hold it
        ReportAllocation(index, ArrayName(b, number));
        return {nullptr, 0};
    }
    Handle h = SizeStorage(o.block, o.array, bytes, index, b, number);
    if (h == nullptr) return {nullptr, 0};
    // Every block that took the storage over follows it to its new place and size.
    for (const Alias& a : gAliases)
        if (a.source == o.block && a.sourceArray == o.array)
            SetPair(a.receiver, a.receiverArray, *h, static_cast<int32_t>(bytes));
    return {reinterpret_cast<unsigned char*>(*h), static_cast<uint32_t>(GetHandleSize(h))};
}

DynArrayStorage ResizeDynArrayStorage(int16_t number, uint32_t bytes, int32_t messageIndex) {
    Handle h = Resize(CurrentBlock(), number, bytes, static_cast<int16_t>(messageIndex));
    if (h == nullptr) return {nullptr, 0};
    return {reinterpret_cast<unsigned char*>(*h), static_cast<uint32_t>(GetHandleSize(h))};
}

Handle ResizeDynArray(CBlock* block, int16_t number, int64_t bytes, int16_t messageIndex) {
    return Resize(block, number, bytes, messageIndex);
}

Handle ResizeDynArray(int16_t number, int32_t bytes, int16_t messageIndex) {
    return Resize(CurrentBlock(), number, bytes, messageIndex);
}

bool IsDynArray(CBlock* block, int16_t number) {
    return block != nullptr && number > 0 && number < block->numVars;
}

void ReplaceDynArrayStorage(CBlock* block, int16_t number, Handle h) {
    if (!IsDynArray(block, number)) return;
    ClearAliasesTo(block, number);
    ForgetAliasOf(block, number);
    if (Handle old = StorageOf(block, number); old != nullptr && old != h) {
        HUnlock(old);
        DisposeHandle(old);
    }
    SetStorage(block, number, h);
    if (h == nullptr) {
        SetPair(block, number, nullptr, 0);
        return;
    }
    MoveHHi(h);
    HLock(h);
    SetPair(block, number, *h, static_cast<int32_t>(GetHandleSize(h)));
}

int32_t makeArray(KORVAN_ARRAY_PARAMS(a), int32_t rows) {
    (void)aType; (void)aBytes; (void)aData;
    if (aNumber == 0) {
        RaiseRuntimeError(31);
        return 0;
    }
    // Computed in 64 bits so that a large row count cannot wrap to a small size.
    const int64_t bytes = static_cast<int64_t>(aRowBytes) * rows;
    if (bytes < 0) {
        RaiseRuntimeError(32);
        return 0;
    }
    Resize(CurrentBlock(), aNumber, bytes, 34);
    return 0;
}

int32_t getDimension(KORVAN_ARRAY_PARAMS(a)) {
    (void)aType; (void)aData;
    Handle h = aNumber != 0 ? StorageOf(CurrentBlock(), aNumber) : nullptr;
    if (h == nullptr && aRowBytes != 0) return aBytes / aRowBytes;
    if (h == nullptr || aRowBytes == 0) return 0;
    return static_cast<int32_t>(GetHandleSize(h) / aRowBytes);
}

void disposeArray(KORVAN_ARRAY_PARAMS(a)) {
    (void)aType; (void)aRowBytes; (void)aBytes; (void)aData;
    if (aNumber == 0) {
        RaiseRuntimeError(35);
        return;
    }
    CBlock* b = CurrentBlock();
    // An array that a plotter of the block shows stays.
    if (b != nullptr && b->ShowsArrayInPlot(aNumber)) return;
    DisposeDynamicDataTables(b, aNumber);
    TheDynamicTables().DisposeDynamicDataTables(b, aNumber);
    ClearAliasesTo(b, aNumber);
    ForgetAliasOf(b, aNumber);
    if (Handle h = StorageOf(b, aNumber)) {
        HUnlock(h);
        DisposeHandle(h);
    }
    SetStorage(b, aNumber, nullptr);
    SetPair(b, aNumber, nullptr, 0);
}

double passArray(KORVAN_ARRAY_PARAMS(a)) {
    (void)aType; (void)aRowBytes; (void)aBytes; (void)aData;
    if (aNumber == 0) {
        RaiseRuntimeError(54);
        return 0.0;
    }
    CBlock* b = CurrentBlock();
    if (StorageOf(b, aNumber) == nullptr) {
        RaiseRuntimeError(55);
        return 0.0;
    }
    const uint32_t internal = static_cast<uint32_t>(b->globalIndex);   // global block number + 1
    const uint64_t bits = (kPassedArrayTag << 48) | (static_cast<uint64_t>(static_cast<uint16_t>(aNumber)) << 32) | internal;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

int32_t getPassedArray(double passed, KORVAN_ARRAY_PARAMS(a)) {
    (void)aType; (void)aRowBytes; (void)aBytes; (void)aData;
    uint64_t bits;
    std::memcpy(&bits, &passed, 8);
    if ((bits >> 48) != kPassedArrayTag) return 0;
    const int16_t n = static_cast<int16_t>(static_cast<uint16_t>(bits >> 32));
    const uint32_t internal = static_cast<uint32_t>(bits);
    CWorkSht* ws = gActiveModelWorkSht;
    if (ws == nullptr || ws->globalBlocks == nullptr || internal < 1 ||
        internal > static_cast<uint32_t>(ws->globalBlocks->GetNumItems()))
        return 0;
    CObject* obj = ws->globalBlocks->NthItem(static_cast<int32_t>(internal));
    CWorkShtObj* wo = dynamic_cast<CWorkShtObj*>(obj);
    if (wo == nullptr || wo->objKind != kObjLibraryBlock) return 0;
    CBlock* source = dynamic_cast<CBlock*>(wo);
    if (source == nullptr || n < 0 || n >= source->numVars) return 0;
    Handle h = StorageOf(source, n);
    if (h == nullptr) return 0;
    if (aNumber == 0) {
        RaiseRuntimeError(57);
        return 0;
    }
    CBlock* b = CurrentBlock();
    if (b == nullptr || aNumber < 0 || aNumber >= b->numVars) return 0;
    Handle own = StorageOf(b, aNumber);
    if (own != nullptr && own != h) {
        ClearAliasesTo(b, aNumber);
        HUnlock(own);
        DisposeHandle(own);
        SetStorage(b, aNumber, nullptr);
    }
    if (!gSimulation && !(HGetState(h) & kHandleLockedBit)) {
        MoveHHi(h);
        HLock(h);
    }
    SetPair(b, aNumber, *h, static_cast<int32_t>(GetHandleSize(h)));
    ForgetAliasOf(b, aNumber);
    if (own != h) gAliases.push_back({b, aNumber, source, n});
    // Array 0 is the source's variable area: its address now sits in the receiver's data,
    // which nothing would set anew if the area moved.
    if (n == 0) machine::KeepInPlace(arena::AddressOf(*h));
    return 1;
}

void ForgetBlockArrays(CBlock* block) {
    std::erase_if(gAliases, [&](const Alias& a) {
        if (a.receiver == block) return true;
        if (a.source != block) return false;
        SetPair(a.receiver, a.receiverArray, nullptr, 0);
        return true;
    });
}

void delayInit(KORVAN_ARRAY_PARAMS(a), double delayTime) {
    (void)aType; (void)aRowBytes; (void)aBytes; (void)aData;
    if (aNumber == 0) {
        RaiseRuntimeError(67);
        return;
    }
    const double steps = delayTime / globals.DELTATIME + 1.5;
    if (std::isnan(steps) || steps < 1.0 || steps > 0x0FFFFFFF) {
        RaiseRuntimeError(68);
        return;
    }
    const int64_t k = static_cast<int64_t>(steps);
    Handle h = Resize(CurrentBlock(), aNumber, 8 * k, 0);
    if (h == nullptr) return;
    unsigned char* p = reinterpret_cast<unsigned char*>(*h);
    const int32_t marker = kDelayMarker, index = 0;
    std::memcpy(p, &marker, 4);
    std::memcpy(p + 4, &index, 4);
    std::memset(p + 8, 0, static_cast<size_t>(8 * (k - 1)));   // +0.0 in every ring element
}

double delay(KORVAN_ARRAY_PARAMS(a), double value) {
    (void)aType; (void)aRowBytes; (void)aBytes; (void)aData;
    Handle h = aNumber != 0 ? StorageOf(CurrentBlock(), aNumber) : nullptr;
    int32_t marker = 0;
    if (h != nullptr && GetHandleSize(h) >= 8) std::memcpy(&marker, *h, 4);
    if (marker != kDelayMarker) {
        RaiseRuntimeError(70);
        return value;
    }
    const int32_t ring = static_cast<int32_t>(GetHandleSize(h) / 8) - 1;
    if (ring < 1) return value;
    unsigned char* p = reinterpret_cast<unsigned char*>(*h);
    int32_t index;
    std::memcpy(&index, p + 4, 4);
    // A damaged index (negative or past the ring) starts over rather than reading outside.
    index = index >= 0 && index < ring ? (index + 1) % ring : 0;
    std::memcpy(p + 4, &index, 4);
    double old;
    std::memcpy(&old, p + 8 * (1 + index), 8);
    std::memcpy(p + 8 * (1 + index), &value, 8);
    return old;
}

namespace {

// A disposed block takes the aliases of its arrays along.
class TakenOverArrays : public BlockArrays {
public:
    void BlockDisposed(CBlock* block) override { ForgetBlockArrays(block); }
};

TakenOverArrays sTakenOver;

}  // namespace

void InstallBlockArrays() { SetBlockArrays(sTakenOver); }

}  // namespace runtime
