// model/globalarrays/GlobalArrayScrap.cpp
#include "model/globalarrays/GlobalArrayScrap.h"

#include <cstring>

#include "framework/core/Failure.h"
#include "model/globalarrays/KvDB.h"
#include "shell/ScrapReader.h"
#include "toolbox/memory/Memory.h"

Boolean gGAPasteUndoable = false;

namespace {

constexpr int32_t kDBSTag = '*DBS';
constexpr int32_t kDBATag = '*DBA';
constexpr int32_t kDBSLength = 28;
constexpr int32_t kDBALength = 56;
constexpr int kNameLimit = 15;

[[noreturn]] void Damaged() { Failure(kSilentCancel, kScrapDamagedMessage); }

// '*DBS': the array count, 20 reserved bytes, and a table reference that is not used.
void ReadDBS(KvDB& header) {
    header.count = ScrapLong();                               //  0
    ScrapBytes(header.reserved, sizeof header.reserved);      //  4
    ScrapSkip(4);                                             // 24
}

// '*DBA': the 56-byte descriptor; its data marker (52) is not used here.
void ReadDBA(KvDBArray& a) {
    uint8_t flags[4];
    a.type = ScrapLong();                                     //  0
    a.rows = ScrapLong();                                     //  4
    a.columns = ScrapLong();                                  //  8
    ScrapBytes(flags, 4);                                     // 12 in use, non-saving, mode, keep
    ScrapBytes(a.reserved, sizeof a.reserved);                // 16
    ScrapBytes(&a.initValue, 8);                              // 28 as bits: NaN codes stay
    ScrapBytes(a.name, sizeof a.name);                        // 36
    ScrapSkip(4);                                             // 52
    a.inUse = flags[0];
    a.nonSaving = flags[1];
    a.initMode = flags[2];
    a.keepAcrossRuns = flags[3];
    a.storage = nullptr;
}

// The cells of an array in use with rows, checked against what the scrap holds before
// anything is allocated.
void ReadCells(KvDBArray& a) {
    if (a.name[0] == 0 || a.name[0] > kNameLimit || mySizeOfType(a.type) == 0 || a.columns < 1 || a.rows < 0)
        Damaged();
    if (a.rows < 1) return;
    const int64_t bytes = KvDBArrayBytes(a);
    if (bytes > ScrapLeft()) Damaged();
    a.storage = NewHandle(static_cast<Size>(bytes));
    FailNIL(a.storage);
    HLock(a.storage);
    ScrapBytes(*a.storage, static_cast<int32_t>(bytes));
    HUnlock(a.storage);
}

}  // namespace

KvDB* GAFromScrap() {
    if (ScrapLong() != kDBSTag || ScrapLong() != kDBSLength) Damaged();
    gGAPasteUndoable = true;
    KvDB header = {};
    ReadDBS(header);
    // Each array takes at least a tagged descriptor: a count beyond the data is damage.
    if (header.count < 0 || header.count * int64_t{8 + kDBALength} > ScrapLeft()) Damaged();
    KvDB* database = NewKvDB(header.count);
    FailNIL(database);
    std::memcpy(database->reserved, header.reserved, sizeof header.reserved);
    TRY {
        for (int32_t i = 0; i < database->count; ++i) {
            if (ScrapLong() != kDBATag || ScrapLong() != kDBALength) Damaged();
            KvDBArray& a = database->table[i];
            ReadDBA(a);
            if (a.inUse) ReadCells(a);
        }
    } CATCH {
        DisposeKvDB(database);
    } ENDTRY
    return database;
}

void MergeGAWithModel(KvDB* pasted) {
    KvDB** modelDB = ActiveModelDatabase();
    if (modelDB == nullptr || pasted == nullptr) return;
    for (int32_t i = 0; i < pasted->count; ++i) {
        KvDBArray& from = pasted->table[i];
        if (!from.inUse) continue;   // a slot not in use brings no array
        if (KvDBArray* same = KvDBSlot(*modelDB, findIt(*modelDB, from.name))) KvDBDisposeArray(*same);
        const int32_t index = KvDBFreeSlot(modelDB);
        if (index < 0) Failure(memFullErr, 0);
        KvDBArray& to = (*modelDB)->table[index];
        std::memcpy(to.name, from.name, static_cast<size_t>(from.name[0]) + 1);
        to.type = from.type;
        to.columns = from.columns;
        to.rows = from.rows;
        to.storage = from.storage;
        from.storage = nullptr;
        to.inUse = from.inUse;
        to.nonSaving = from.nonSaving;
        to.initMode = from.initMode;
        to.keepAcrossRuns = 0;
        to.initValue = 0.0;
    }
}
