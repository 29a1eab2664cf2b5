// runtime/globalarrays/GlobalArrays.cpp
#include "runtime/globalarrays/GlobalArrays.h"

#include <cmath>
#include <cstring>

#include "framework/core/CanFail.h"
#include "blockcall/GlobalsRecord.h"
#include "model/globalarrays/GAError.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Creates, finds, resizes, describes and disposes the global arrays kept in the slots of a
// database table. Name forms test the name's length, turn it into an index and go on in the index
// forms, where GAArrayInUse refuses an unusable index. An array is created without rows or
// storage, and GAResizeDoc then gives it cells. The slot functions take the active model's
// database afresh on each call.
constexpr int kNameLimit = 15;
constexpr int kRandomNameLength = 10;

// The length test of the functions that take a name: 0 or above 15 characters reports 188.
bool NameOK(ConstStr255Param name, const char* function) {
    // A null name fails like an empty one, so callers can go on to read the length byte.
    if (name != nullptr && name[0] >= 1 && name[0] <= kNameLimit) return true;
    GAError(kErrGABadName, function, nullptr, -1);
    return false;
}

// The index of a valid name in the active model: -1 without a database, -2 when no
// array has it (which the index forms refuse in their range test).
int32_t Lookup(ConstStr255Param name) { return findIt(ActiveKvDB(), name); }

// Writes at most 16 bytes, the length byte and 15 characters; bytes of dest beyond the copied name
// keep their old contents.
void CopyName(unsigned char* dest, ConstStr255Param name) {
    const int n = name[0] <= kNameLimit ? name[0] : kNameLimit;
    dest[0] = static_cast<unsigned char>(n);
    std::memcpy(dest + 1, name + 1, static_cast<size_t>(n));
}

// Fields of an array by index, for the three size getters.
enum class Field { rows, columns, type };

int32_t GetByIndex(int32_t index, Field field, const char* function) {
    KvDB* database = ActiveKvDB();
    if (database == nullptr) return -1;
    KvDBArray* a = GAArrayInUse(database, index, function, false);
    if (a == nullptr) return -2;
    switch (field) {
    case Field::rows: return a->rows;
    case Field::columns: return a->columns;
    case Field::type: return a->type;
    }
    return -2;
}

// A well-formed name that no array has travels on as index -2, so its error carries indexFunction,
// not nameFunction.
int32_t GetByName(unsigned char* name, Field field, const char* nameFunction, const char* indexFunction) {
    if (!NameOK(name, nameFunction)) return -5;
    return GetByIndex(Lookup(name), field, indexFunction);
}

// The flag setters: nothing (and 0) without a database, -2 after error 181.
template <typename Set>
int32_t SetFlag(int32_t index, const char* function, Set set) {
    KvDB* database = ActiveKvDB();
    if (database == nullptr) return 0;
    KvDBArray* a = GAArrayInUse(database, index, function, true);
    if (a == nullptr) return -2;
    set(*a);
    return 0;
}

}  // namespace

// The slot is taken only after the type, name, column and duplicate checks have passed, so a
// refusal by one of them leaves the table as it was.
int32_t GACreateX(KvDB** modelDB, ConstStr255Param name, int32_t type, int32_t columns, bool skipNameTest) {
    constexpr const char* kFunction = "GACreate";
    if (modelDB == nullptr) return -1;
    if (type < kGAReal || type > kGAString31) {
        GAError(kErrGABadType, kFunction, nullptr, -1);
        return -4;
    }
    if (name == nullptr || name[0] == 0 || name[0] > kNameLimit) {
        GAError(kErrGABadName, kFunction, nullptr, -1);
        return -4;
    }
    if (columns < 1) return -3;
    if (!skipNameTest && findIt(*modelDB, name) >= 0) return -2;
    // The reference may hold a null database, as before a model's first array; the slot search can
    // then set it. That is why the pointer is read from modelDB only afterwards.
    const int32_t index = KvDBFreeSlot(modelDB);
    if (index < 0) {
        GAError(kErrGAMemory, kFunction, name, -1);
        return -20;
    }
    KvDB* database = *modelDB;
    // A reused slot keeps its reserved bytes; a new one has them cleared.
    KvDBArray& a = database->table[index];
    CopyName(a.name, name);
    // No rows together with null storage is the state in which GAResizeDoc allocates a new handle
    // instead of resizing one.
    a.rows = 0;
    a.columns = columns;
    a.type = type;
    a.storage = nullptr;
    a.inUse = 1;
    a.nonSaving = 0;
    a.initMode = 0;
    a.keepAcrossRuns = 0;
    a.initValue = 0.0;
    return index;
}

int32_t GACreate(unsigned char* name, int32_t type, int32_t columns) {
    return GACreateX(ActiveModelDatabase(), name, type, columns, false);
}

// Skips the search for an existing name, so two arrays can end up sharing one name.
int32_t GACreateQuick(unsigned char* name, int32_t type, int32_t columns) {
    return GACreateX(ActiveModelDatabase(), name, type, columns, true);
}

// Ten letters fit the 15-character limit. A clash with an existing name is not looked for.
int32_t GACreateRandom(int32_t type, int32_t columns) {
    Str255 name;
    RandomString(name, kRandomNameLength);
    return GACreateX(ActiveModelDatabase(), name, type, columns, true);
}

// The buffer must have room for n + 1 bytes, as the length byte comes first.
unsigned char* RandomString(unsigned char* buffer, int32_t n) {
    if (buffer == nullptr) return buffer;
    // A count outside a string's length is held to 0 or 255.
    n = n < 0 ? 0 : (n > 255 ? 255 : n);
    // Waits one tick so that two calls in a row seed differently; the next check then
    // polls for user abort at once, as after any wait of block code.
    uint32_t finalTicks = 0;
    Delay(1, &finalTicks);
    globals.abortCountdown = -1;
    // This seeds the generator that other callers of Random share, so their sequence changes too.
    qd.randSeed = static_cast<int32_t>(TickCount());
    buffer[0] = static_cast<unsigned char>(n);
    for (int32_t i = 1; i <= n; ++i) {
        // The cast reads the signed result as 0 to 65535, and the scaling then gives 0 to 25:
        // 32768 becomes 13, the letter N, and 65535 becomes 25, the letter Z.
        const uint32_t r = static_cast<uint16_t>(Random());
        buffer[i] = static_cast<unsigned char>(65 + ((26 * r) >> 16));
    }
    return buffer;
}

// No model answers -2, the same as an unknown name, while a model without a database gets -1 from
// Lookup.
int32_t GAGetIndex(unsigned char* name) {
    if (!NameOK(name, "GAGetIndex")) return -5;
    if (ActiveModelDatabase() == nullptr) return -2;
    return Lookup(name);
}

unsigned char* GAGetName(unsigned char* buffer, int32_t index) {
    if (buffer == nullptr) return buffer;
    // Emptied first, so that an index without a slot gives an empty string and not the buffer's
    // old text.
    buffer[0] = 0;
    if (const KvDBArray* a = KvDBSlot(ActiveKvDB(), index)) CopyName(buffer, a->name);
    return buffer;
}

// The row count changes only once the heap has supplied the bytes, so rows and storage agree on
// each return.
int32_t GAResizeDoc(KvDB* database, int32_t index, int32_t rows, const char* function) {
    if (database == nullptr) return -1;
    KvDBArray* a = GAArrayInUse(database, index, function, false);
    if (a == nullptr) return -2;
    // In 64 bits, so that no row count wraps to a small size; the heap holds below 2 GiB.
    const int64_t bytes = static_cast<int64_t>(mySizeOfType(a->type)) * rows * a->columns;
    // One column of 8-byte reals with 268435456 rows needs 2147483648 bytes, one more than
    // INT32_MAX, and is refused.
    if (rows < 0 || bytes < 0 || bytes > INT32_MAX) {
        GAError(kErrGAMemory, function, a->name, -1);
        return -20;
    }
    if (a->storage == nullptr) {
        Handle h = NewHandleCanFail(static_cast<Size>(bytes));
        if (h == nullptr) {
            GAError(kErrGAMemory, function, a->name, -1);
            return -20;
        }
        a->storage = h;
        a->rows = rows;
        return 0;
    }
    // Taken before the resize, because the fill below starts where the old cells end: two real
    // columns growing from 2 to 3 rows clear bytes 32 to 47.
    const int64_t old = GetHandleSize(a->storage);
    ResizeHandleCanFail(a->storage, static_cast<Size>(bytes));
    if (MemError() != noErr || GetHandleSize(a->storage) != bytes) {
        GAError(kErrGAMemory, function, a->name, -1);
        return -20;
    }
    // Cells lie row after row, so a new row count adds or drops rows at the end and the remaining
    // ones keep their places.
    a->rows = rows;
    // New cells read as 0 or the empty string.
    if (bytes > old) std::memset(*a->storage + old, 0, static_cast<size_t>(bytes - old));
    return 0;
}

int32_t GAResizeByIndex(int32_t index, int32_t rows) {
    return GAResizeDoc(ActiveKvDB(), index, rows, "GAResize or GAResizeByIndex");
}

// Answers 0 once the name's length is accepted, even if the resize is refused; GAResizeByIndex is
// the form that returns the outcome.
int32_t GAResize(unsigned char* name, int32_t rows) {
    if (!NameOK(name, "GAResize")) return -5;
    GAResizeByIndex(Lookup(name), rows);
    return 0;
}

int32_t GAGetRowsByIndex(int32_t index) { return GetByIndex(index, Field::rows, "GAGetRows or GAGetRowsByIndex"); }
int32_t GAGetColumnsByIndex(int32_t index) {
    return GetByIndex(index, Field::columns, "GAGetColumns or GAGetColumnsByIndex");
}
int32_t GAGetTypeByIndex(int32_t index) { return GetByIndex(index, Field::type, "GAGetType"); }

int32_t GAGetRows(unsigned char* name) {
    return GetByName(name, Field::rows, "GAGetRows", "GAGetRows or GAGetRowsByIndex");
}
int32_t GAGetColumns(unsigned char* name) {
    return GetByName(name, Field::columns, "GAGetColumns", "GAGetColumns or GAGetColumnsByIndex");
}
int32_t GAGetType(unsigned char* name) { return GetByName(name, Field::type, "GAGetType", "GAGetType"); }

// Works on this slot alone and moves no other, so the indexes block code holds for other arrays
// stay valid.
int32_t GADisposeDoc(KvDB* database, int32_t index) {
    if (database == nullptr) return -1;
    KvDBArray* a = GAArrayInUse(database, index, "GADisposeByIndex or GADispose", false);
    if (a == nullptr) return -2;
    KvDBDisposeArray(*a);
    return 0;
}

int32_t GADisposeByIndex(int32_t index) { return GADisposeDoc(ActiveKvDB(), index); }

int32_t GADispose(unsigned char* name) {
    if (!NameOK(name, "GADispose")) return -5;
    KvDB* database = ActiveKvDB();
    // Unlike GADisposeByIndex, which answers -1 silently here, the name form reports error 181
    // with the name and answers -2.
    if (database == nullptr) {
        GAError(kErrGABadIndex, "GADispose", name, -1);
        return -2;
    }
    return GADisposeDoc(database, findIt(database, name));
}

// The flag is kept in one byte, which GAGetInfo hands back: 1 returns as 1, but 256 as 0 and -1 as
// 255.
int32_t GANonSaving(int32_t index, int32_t flag) {
    return SetFlag(index, "GANonSaving", [&](KvDBArray& a) { a.nonSaving = static_cast<uint8_t>(flag); });
}

int32_t GAInitializing(int32_t index, int32_t mode) {
    return SetFlag(index, "GAInitializing", [&](KvDBArray& a) { a.initMode = static_cast<uint8_t>(mode); });
}

int32_t GAMultisim(int32_t index, int32_t flag) {
    return SetFlag(index, "GAMultisim", [&](KvDBArray& a) { a.keepAcrossRuns = static_cast<uint8_t>(flag); });
}

int32_t GAInitValue(int32_t index, double value) {
    // Copied as bits: a NoValue payload stays as it was given.
    return SetFlag(index, "GAInitValue", [&](KvDBArray& a) { std::memcpy(&a.initValue, &value, 8); });
}

// A refused index answers 0, which looks like a cleared flag; -1 means no database or a value of
// which outside 0 to 2.
int32_t GAGetInfo(int32_t index, int32_t which) {
    KvDB* database = ActiveKvDB();
    if (database == nullptr) return -1;
    KvDBArray* a = GAArrayInUse(database, index, "GAGetInfo", true);
    if (a == nullptr) return 0;
    switch (which) {
    case 0: return a->nonSaving;
    case 1: return a->initMode;
    case 2: return a->keepAcrossRuns;
    default: return -1;
    }
}

// The failure answers -10000.0 and -2.0 are ordinary reals that GAInitValue can also store, so the
// result alone does not prove a failure.
double GAGetInitValue(int32_t index) {
    KvDB* database = ActiveKvDB();
    if (database == nullptr) return -10000.0;
    KvDBArray* a = GAArrayInUse(database, index, "GAGetInitValue", true);
    if (a == nullptr) return -2.0;
    return a->initValue;
}
