// devtools/compiler/Prototypes.cpp
#include "devtools/compiler/Prototypes.h"

#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Declarations.h"
#include "devtools/compiler/Symbol.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

#include <cstring>
#include <new>

namespace vorl {

// Merges the prototype resources into one handle, then walks it record by record to enter a
// function symbol for each system function. A record is a length-prefixed name padded to an even
// size, three 16-bit values (return type, slot, parameter count) and four bytes per parameter.
// Both phases depend on the leading 16-bit count, which loading adds up and the walk takes as its
// limit.
Handle gPrototypeTable = nullptr;
RememberedEntries gRemembered;

namespace {

constexpr int16_t kPrototypesErrNoMemory = 40;
constexpr uint8_t kDataParm = 3;

// Fields as loaded: 16-bit values in this machine's order.
int16_t Get16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void Set16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }

// SlotEntry turns a slot number into a byte offset: slot 35 gives 288 + 6 * 35 = 498.
// EnterPrototypes zeroes gRemembered first and skips this call when there is no table.
void Remember() {
    gRemembered.makeArrayVal = SlotEntry(35);
    gRemembered.disposeArrayVal = SlotEntry(37);
    gRemembered.getPassedArrayVal = SlotEntry(89);
    for (int i = 0; i < 4; ++i) {
        gRemembered.dllC[i] = SlotEntry(1197 + i);
        gRemembered.dllPascal[i] = SlotEntry(1201 + i);
        gRemembered.dllStdcall[i] = SlotEntry(1225 + i);
    }
}

}  // namespace

Handle LoadPrototypeTable() {
    Handle first = GetResource(kPrototypeType, kFirstPrototypeID);
    if (!first || GetHandleSize(first) < 2) return nullptr;
    Handle table = first;
    HandToHand(&table);   // the table is the program's own copy
    if (MemError() != noErr || !table) return nullptr;
    for (int16_t id = kFirstPrototypeID + 1;; ++id) {
        Handle more = GetResource(kPrototypeType, id);
        if (!more) break;
        const Size size = GetHandleSize(more);
        if (size < 2) continue;
        const Size old = GetHandleSize(table);
        // The incoming count is dropped, hence 2 bytes less. Resizing may move the block, so
        // *table is read again afterwards. If it fails, the table keeps the records merged so far.
        SetHandleSize(table, old + size - 2);
        if (MemError() != noErr) break;
        std::memcpy(*table + old, *more + 2, size - 2);
        uint8_t* t = reinterpret_cast<uint8_t*>(*table);
        Set16(t, static_cast<int16_t>(Get16(t) + Get16(reinterpret_cast<uint8_t*>(*more))));
    }
    return table;
}

void EnterPrototypes(Handle table) {
    gRemembered = RememberedEntries{};
    if (!table || !*table) return;
    Remember();
    const SignedByte state = HGetState(table);
    HLock(table);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(*table);
    const Size size = GetHandleSize(table);
    const int32_t count = size >= 2 ? Get16(data) : 0;
    Size pos = 2;
    for (int32_t i = 0; i < count; ++i) {
        if (pos + 1 > size) break;
        const uint8_t n = data[pos];
        // Length byte and name are rounded up to even: 4 letters take 5 bytes, 5 letters take 6,
        // and both put the fields 6 bytes on.
        const Size fields = pos + ((n + 2) & ~1);
        if (fields + 6 > size) break;
        const int16_t returnType = Get16(data + fields);
        const int16_t slot = Get16(data + fields + 2);
        const int16_t parms = Get16(data + fields + 4);
        if (parms < 0 || fields + 6 + 4 * Size{parms} > size) break;
        char name[kNameSize];
        const int len = n < kSignificantChars ? n : kSignificantChars;
        std::memcpy(name, data + pos + 1, len);
        name[len] = 0;

        // An existing symbol of the same name comes back here, so a repeated prototype overwrites
        // the earlier one; its old parms are deleted below.
        Symbol* s = makesym(name, symFunction, 0);
        s->kind = symFunction;
        s->level = 0;
        s->storage = stGlobals;
        s->address = SlotEntry(slot);
        // A nonzero bodyOffset counts as defined; with 0, clearsym(0) would report error 85.
        s->bodyOffset = SlotEntry(slot);
        s->mathType = static_cast<uint8_t>(returnType);
        s->returnsString = returnType > mtReal;
        s->parmCount = parms;
        delete s->parms;
        s->parms = new (std::nothrow) std::vector<ParmDesc>();
        if (!s->parms) {
            HSetState(table, state);
            errorStr(kPrototypesErrNoMemory, nullptr, nullptr);
        }
        s->parms->reserve(static_cast<size_t>(parms));   // one allocation, not one per doubling
        // A string result costs 4 bytes more. A string function with one data array and one
        // non-data parameter gets 8 + 4 + 20 + 8 = 40.
        int32_t argSize = 8 + (s->returnsString ? 4 : 0);
        for (int16_t k = 0; k < parms; ++k) {
            const uint8_t* p = data + fields + 6 + 4 * k;
            ParmDesc d{};
            d.mathType = p[0];
            d.kind = p[1];
            d.byRef = p[2];
            d.dimCount = p[3];
            s->parms->push_back(d);
            if (d.kind != kDataParm) argSize += 8;
            else if (d.dimCount > 0) argSize += 20;
            else argSize += ParmFrameSize(d.kind, d.mathType, 0);
        }
        s->argSize = argSize;
        pos = fields + 6 + 4 * Size{parms};
    }
    HSetState(table, state);
}

}  // namespace vorl
