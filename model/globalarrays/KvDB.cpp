// model/globalarrays/KvDB.cpp
#include "model/globalarrays/KvDB.h"

#include <bit>
#include <climits>
#include <cstring>

#include "shell/PStringOps.h"
#include "toolbox/memory/Memory.h"

namespace {

// Null until a model document installs its source; ActiveModelDatabase then answers null and the
// slot functions find no database.
ActiveModelDatabaseSource sActiveModelDatabase = nullptr;

// Both the longest length byte findIt accepts and its compare limit; with the length byte a name
// fills the 16 bytes of KvDBArray::name.
constexpr int16_t kKvDBNameLimit = 15;

}  // namespace

// String sizes include the length byte, so 15 characters take 16 bytes. The 0 for an unknown type
// serves callers as the test for a valid one.
int32_t mySizeOfType(int32_t type) {
    switch (type) {
    case kGAReal: return 8;
    case kGALong: return 4;
    case kGAString: return 256;
    case kGAString15: return 16;
    case kGAString31: return 32;
    default: return 0;
    }
}

int16_t getMathType(int32_t type) {
    switch (type) {
    case kGAReal: return 6;
    case kGALong: return 3;
    case kGAString: return 7;
    case kGAString15: return 8;
    case kGAString31: return 9;
    default: return 0;
    }
}

int32_t TruncateToLong(double v) {
    // Written as a negated range so that a NaN, which fails both comparisons, takes this branch.
    // The bounds are exclusive: -2147483648.5 still truncates into range. The cast below is
    // undefined outside it.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Clearing matters: inUse 0 marks each slot free, and a null storage lets DisposeKvDB run on a
// database filled only in part.
KvDB* NewKvDB(int32_t slots) {
    if (slots < 0) return nullptr;
    KvDB* database = reinterpret_cast<KvDB*>(NewPtrClear(sizeof(KvDB)));
    if (database == nullptr) return nullptr;
    const int64_t bytes = static_cast<int64_t>(slots) * static_cast<int64_t>(sizeof(KvDBArray));
    // One byte at least, so that an empty database still has its table.
    database->table = bytes <= INT32_MAX ? reinterpret_cast<KvDBArray*>(NewPtrClear(static_cast<Size>(bytes > 0 ? bytes : 1)))
                                         : nullptr;
    if (database->table == nullptr) {
        // The record must not outlive a failed table, or it would leak.
        DisposePtr(reinterpret_cast<Ptr>(database));
        return nullptr;
    }
    database->count = slots;
    return database;
}

void DisposeKvDB(KvDB* database) {
    if (database == nullptr) return;
    if (database->table != nullptr) {
        // Goes by storage and not by inUse, so cells attached to a slot not marked in use are
        // freed too.
        for (int32_t i = 0; i < database->count; ++i) {
            if (Handle h = database->table[i].storage) {
                HUnlock(h);
                DisposeHandle(h);
            }
        }
        DisposePtr(reinterpret_cast<Ptr>(database->table));
    }
    DisposePtr(reinterpret_cast<Ptr>(database));
}

namespace {

// The first byte is the length, 9, for the nine characters of "_Disposed".
const unsigned char kDisposedName[] = "\x09_Disposed";

// Grows the table by one cleared slot: a new table with the old one copied in.
bool AddSlot(KvDB* database) {
    const int64_t bytes = (static_cast<int64_t>(database->count) + 1) * static_cast<int64_t>(sizeof(KvDBArray));
    if (bytes > INT32_MAX) return false;
    KvDBArray* table = reinterpret_cast<KvDBArray*>(NewPtrClear(static_cast<Size>(bytes)));
    if (table == nullptr) return false;
    // The descriptors are copied with their handles, so the cells stay where they are and only the
    // table moves. The old block is freed without disposing of any storage.
    if (database->count > 0) std::memcpy(table, database->table, sizeof(KvDBArray) * static_cast<size_t>(database->count));
    DisposePtr(reinterpret_cast<Ptr>(database->table));
    // From here on, descriptor pointers taken from the old table are stale.
    database->table = table;
    database->count += 1;
    return true;
}

}  // namespace

// The slot is not marked as taken: until the caller sets inUse, the next call answers the same
// index. A reused slot keeps its old type, columns and other settings.
int32_t KvDBFreeSlot(KvDB** modelDB) {
    if (*modelDB == nullptr) {
        *modelDB = NewKvDB(1);
        return *modelDB != nullptr ? 0 : -1;
    }
    KvDB* database = *modelDB;
    int32_t index = 0;
    while (index < database->count && database->table[index].inUse) ++index;
    // With three slots all in use, index stops at 3, AddSlot raises the count to 4, and 3 is the
    // new slot.
    if (index == database->count && !AddSlot(database)) return -1;
    return index;
}

void KvDBDisposeArray(KvDBArray& array) {
    // Ten bytes, without the terminating zero; the tail of a longer old name stays behind them.
    std::memcpy(array.name, kDisposedName, sizeof kDisposedName - 1);
    if (array.storage != nullptr) {
        HUnlock(array.storage);
        DisposeHandle(array.storage);
    }
    array.storage = nullptr;
    array.inUse = 0;
    array.rows = 0;
}

KvDBArray* KvDBSlot(KvDB* database, int32_t index) {
    // Negative results of findIt can be passed straight in and give null.
    if (database == nullptr || database->table == nullptr || index < 0 || index >= database->count) return nullptr;
    return &database->table[index];
}

int64_t KvDBArrayBytes(const KvDBArray& array) {
    // The first factor is widened so that the product is 64-bit: 70000 rows of 40000 columns are
    // already 2.8 billion cells.
    return static_cast<int64_t>(array.rows) * array.columns * mySizeOfType(array.type);
}

// Answers the previous source so that the caller can put it back.
ActiveModelDatabaseSource SetActiveModelDatabaseSource(ActiveModelDatabaseSource source) {
    ActiveModelDatabaseSource old = sActiveModelDatabase;
    sActiveModelDatabase = source;
    return old;
}

// A reference to the model's pointer, not the database, so that KvDBFreeSlot can store a first
// database through it.
KvDB** ActiveModelDatabase() { return sActiveModelDatabase != nullptr ? sActiveModelDatabase() : nullptr; }

KvDB* ActiveKvDB() {
    KvDB** ref = ActiveModelDatabase();
    return ref != nullptr ? *ref : nullptr;
}

int32_t findIt(KvDB* database, ConstStr255Param name) {
    if (database == nullptr) return -1;
    for (int32_t i = 0; i < database->count && database->table != nullptr; ++i) {
        // inUse is tested first, so a search for "_Disposed" does not find slots given up.
        const KvDBArray& a = database->table[i];
        // A stored name is at most 15 characters; a longer length byte (a damaged
        // record) is compared within the 16 bytes only.
        if (a.inUse && a.name[0] <= kKvDBNameLimit && myCompare(a.name, name, kKvDBNameLimit, false)) return i;
    }
    return -2;
}

double NAN1() { return std::bit_cast<double>(kNan1Bits); }
double NAN3() { return std::bit_cast<double>(kNan3Bits); }
// Tests for an exponent of all ones and ignores the sign, so infinities count as well as NAN1 and
// NAN3.
bool IsCellNaN(double v) { return ((std::bit_cast<uint64_t>(v) >> 52) & 0x7FF) == 0x7FF; }
