// model/globalarrays/KvDB.h
#pragma once
// A model's global arrays: the database that a model document holds (null until the
// model has its first array) and its table of array descriptors. An array's index is its
// slot in the table; slots are never removed, so indexes never shift.
#include <cstdint>

#include "model/blocks/TableBinding.h"
#include "toolbox/MacTypes.h"

// Element types of a global array.
enum : int32_t {
    kGAReal = 1,        // 64-bit double
    kGALong = 2,        // signed 32-bit integer
    kGAString = 3,      // length-prefixed, up to 255 characters
    kGAString15 = 4,    // up to 15
    kGAString31 = 5,    // up to 31
};

// One array descriptor. Its stored form is the 56-byte '*DBA' record; the storage
// reference is pointer-sized here and a 4-byte data marker there.
struct KvDBArray {
    int32_t type;              // kGAReal .. kGAString31
    int32_t rows;              // 0 after creation
    int32_t columns;           // at least 1, fixed at creation
    uint8_t inUse;             // 1 while the slot holds an array
    uint8_t nonSaving;         // non-zero: not saved with the model
    uint8_t initMode;          // what the reset at run start does; 0 nothing
    uint8_t keepAcrossRuns;    // non-zero: reset only before run 0
    uint8_t reserved[12];
    double initValue;          // for initialising mode 3
    unsigned char name[16];    // length byte and 1 to 15 characters
    Handle storage;            // rows x columns x element size bytes, row-major; null until sized
};

// The database: its stored form is the 28-byte '*DBS' record.
struct KvDB {
    int32_t count;             // slots in the table, in use or not
    uint8_t reserved[20];
    KvDBArray* table;          // `count` descriptors, one fixed block
};

// Bytes per cell of an element type, and its element type code in array arguments
// (6 real, 3 integer, 7, 8, 9 strings); both 0 for any other type.
int32_t mySizeOfType(int32_t type);
int16_t getMathType(int32_t type);

// The data tables' special cell values: a cell that does not exist (NAN1), and a cleared
// cell (NAN3, the blank written when cells are cleared).
constexpr uint64_t kNan1Bits = 0xFFFF000000000065ull;
constexpr uint64_t kNan3Bits = 0xFFFF000000000067ull;
double NAN1();
double NAN3();
bool IsCellNaN(double v);

// A real as compiled code converts it to an integer: truncated toward zero, with NaNs and
// values outside the 32-bit range as -2147483648.
int32_t TruncateToLong(double v);

// A new, empty database with `slots` cleared descriptors (0 slots allowed); null when
// memory is short.
KvDB* NewKvDB(int32_t slots);
// Frees every array's storage, the table and the record. Null is allowed.
void DisposeKvDB(KvDB* database);

// The slot a new array takes in the database at `modelDB`: the lowest one not in use,
// else a cleared one added at the end; a database is made when there is none. -1 when
// memory is short.
int32_t KvDBFreeSlot(KvDB** modelDB);
// Gives up an array: its storage is freed, its slot is no longer in use and is renamed
// "_Disposed" (the slot stays, so no other index shifts).
void KvDBDisposeArray(KvDBArray& array);

// The descriptor of slot `index`, or null outside the table.
KvDBArray* KvDBSlot(KvDB* database, int32_t index);
// Bytes of an array's cells as its descriptor gives them (64-bit: rows x columns x size).
int64_t KvDBArrayBytes(const KvDBArray& array);

// The active model document's database reference (gActiveModelDoc's), or null when no
// model is active. The model document installs the source; without one no model is
// active.
using ActiveModelDatabaseSource = KvDB** (*)();
ActiveModelDatabaseSource SetActiveModelDatabaseSource(ActiveModelDatabaseSource source);
KvDB** ActiveModelDatabase();
// The active model's database; null without a model or database.
KvDB* ActiveKvDB();

// Name → index: the first slot in use whose name equals `name` (length and characters,
// without regard to case, up to 15); -1 without a database, -2 when none has the name.
int32_t findIt(KvDB* database, ConstStr255Param name);
