// model/files/GlobalArrayDatabase.cpp
#include "model/files/GlobalArrayDatabase.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/CSpinner.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "model/files/ModelFileRecords.h"
#include "blockcall/RuntimeErrorHook.h"
#include "model/globalarrays/KvDB.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "toolbox/memory/Memory.h"

namespace {

constexpr int32_t kExtendedBytes = 10;    // a real in a file of machine kind 1
constexpr int32_t kTaggedHeader = 8;      // tag and length
constexpr int kNameLimit = 15;

[[noreturn]] void Damaged() { Failure(kModelFileError, ModelFileMessage(kMsgDamagedFile)); }

int64_t Remaining(CKorvanFile* file) { return static_cast<int64_t>(file->GetLength()) - file->GetMark(); }

// A record's tag and length in this machine's order; its fields follow.
void WriteTagged(CKorvanFile* file, int32_t tag, int32_t length) {
    file->WriteLong(&tag);
    file->WriteLong(&length);
}

bool Saved(const KvDBArray& a) { return a.inUse != 0 && a.nonSaving == 0; }

// Data follows a descriptor when the array has storage holding at least one row.
bool DataFollows(const KvDBArray& a) { return a.storage != nullptr && a.rows >= 1; }

// '*DBS': 28 bytes after the tag and the length.
void WriteDBS(CKorvanFile* file, const KvDB& database, int32_t saved) {
    const int32_t tableReference = 0;   // readers ignore it
    file->WriteLong(&saved);                                       //  0 arrays that follow
    file->WriteSome(database.reserved, sizeof database.reserved);  //  4
    file->WriteLong(&tableReference);                              // 24
}

void ReadDBS(CKorvanFile* file, KvDB& header) {
    int32_t tableReference = 0;
    file->ReadLong(&header.count);                                 //  0
    file->ReadSome(header.reserved, sizeof header.reserved);      //  4
    file->ReadSome(&tableReference, 4);                            // 24, ignored
}

// '*DBA': 56 bytes after the tag and the length.
void WriteDBA(CKorvanFile* file, const KvDBArray& a) {
    const uint8_t flags[4] = {1, 0, a.initMode, a.keepAcrossRuns};
    const int32_t marker = DataFollows(a) ? 1 : 0;
    file->WriteLong(&a.type);                                      //  0
    file->WriteLong(&a.rows);                                      //  4
    file->WriteLong(&a.columns);                                   //  8
    file->WriteSome(flags, 4);                                     // 12 in use, non-saving, mode, keep
    file->WriteSome(a.reserved, sizeof a.reserved);                // 16
    file->WriteSome(&a.initValue, 8);                              // 28 as bits: NaN codes stay
    file->WriteSome(a.name, sizeof a.name);                        // 36
    file->WriteLong(&marker);                                      // 52
}

// Answers the data marker. A big-endian writer's type, rows, columns and initial value
// come in reversed; the flags, reserved bytes and name are bytes.
int32_t ReadDBA(CKorvanFile* file, KvDBArray& a) {
    uint8_t flags[4];
    int32_t marker = 0;
    file->ReadLong(&a.type);                                       //  0
    file->ReadLong(&a.rows);                                       //  4
    file->ReadLong(&a.columns);                                    //  8
    file->ReadSome(flags, 4);                                      // 12
    file->ReadSome(a.reserved, sizeof a.reserved);                 // 16
    file->ReadSome(&a.initValue, 8);                               // 28
    file->ReadSome(a.name, sizeof a.name);                         // 36
    file->ReadSome(&marker, 4);                                    // 52, only tested for 0
    a.inUse = flags[0];
    a.nonSaving = flags[1];
    a.initMode = flags[2];
    a.keepAcrossRuns = flags[3];
    if (byteSwapNecessary(file->hostMachine, file->fileMachine)) ByteSwap8(&a.initValue);
    if (a.name[0] > kNameLimit) a.name[0] = kNameLimit;
    a.storage = nullptr;
    return marker;
}

// The cells of an array as they are in memory, exactly rows x columns x size bytes.
void WriteCells(CKorvanFile* file, const KvDBArray& a) {
    const int64_t bytes = KvDBArrayBytes(a);
    const int64_t held = std::min<int64_t>(bytes, GetHandleSize(a.storage));
    const SignedByte state = HGetState(a.storage);
    HLock(a.storage);
    if (held > 0) file->WriteSome(*a.storage, static_cast<int32_t>(held));
    HSetState(a.storage, state);
    if (held < bytes) {
        const std::vector<uint8_t> zeros(static_cast<size_t>(bytes - held), 0);
        file->WriteSome(zeros.data(), static_cast<int32_t>(zeros.size()));
    }
}

// Reads the cells of a described array into new storage, converting from the writer.
// Every size is checked against the bytes left in the file before anything is allocated.
void ReadCells(CKorvanFile* file, KvDBArray& a) {
    const int64_t cells = static_cast<int64_t>(a.rows) * a.columns;
    const int64_t bytes = cells * mySizeOfType(a.type);
    const bool extended = a.type == kGAReal && file->hostMachine == kMachineIntel && file->fileMachine == kMachine68K;
    const int64_t stored = extended ? cells * kExtendedBytes : bytes;
    if (stored > Remaining(file) || bytes > INT32_MAX) Damaged();
    Handle h = NewHandleCanFail(static_cast<Size>(bytes));
    FailNIL(h);
    TRY {
        HLock(h);
        unsigned char* p = reinterpret_cast<unsigned char*>(*h);
        if (a.type == kGAReal) {
            for (int64_t i = 0; i < cells; ++i) {
                double v;
                file->ReadEXTENDED(&v);
                std::memcpy(p + 8 * i, &v, 8);
            }
        } else if (a.type == kGALong) {
            file->ReadLongArray(p, static_cast<int32_t>(bytes));
        } else {
            file->ReadSome(p, static_cast<int32_t>(bytes));
        }
        HUnlock(h);
    } CATCH {
        DisposeHandle(h);
    } ENDTRY
    a.storage = h;
}

}  // namespace

void WriteKorvanDB(CKorvanFile* file, const KvDB* database) {
    if (database == nullptr || database->table == nullptr) return;
    int32_t saved = 0;
    for (int32_t i = 0; i < database->count; ++i)
        if (Saved(database->table[i])) ++saved;
    WriteTagged(file, kDBSTag, kDBSLength);
    WriteDBS(file, *database, saved);
    for (int32_t i = 0; i < database->count; ++i) {
        const KvDBArray& a = database->table[i];
        if (!Saved(a)) continue;
        WriteTagged(file, kDBATag, kDBALength);
        WriteDBA(file, a);
        if (DataFollows(a)) WriteCells(file, a);
    }
}

KvDB* ReadKorvanDB(CKorvanFile* file, int16_t readVersion) {
    if (Remaining(file) < 4) return nullptr;
    int32_t tag = 0, length = 0;
    file->ReadLong(&tag);
    if (tag != kDBSTag) {
        file->SetMark(-4, fsFromMark);
        return nullptr;
    }
    file->ReadLong(&length);
    if (length != kDBSLength) Damaged();
    KvDB header = {};
    ReadDBS(file, header);
    // Each array takes at least a tagged descriptor: a count beyond the file is damage.
    if (header.count < 0 || header.count * int64_t{kTaggedHeader + kDBALength} > Remaining(file)) Damaged();
    KvDB* database = NewKvDB(header.count);
    FailNIL(database);
    std::memcpy(database->reserved, header.reserved, sizeof header.reserved);
    bool missing = false;
    TRY {
        for (int32_t i = 0; i < database->count; ++i) {
            if (gSpinCursor != nullptr) gSpinCursor->Spin();
            file->ReadLong(&tag);
            if (tag != kDBATag) {
                file->SetMark(-4, fsFromMark);
                missing = true;
                break;
            }
            file->ReadLong(&length);
            if (length != kDBALength) Damaged();
            KvDBArray& a = database->table[i];
            const int32_t marker = ReadDBA(file, a);
            if (!a.inUse) continue;
            if (a.rows < 0 || a.columns < 0 || mySizeOfType(a.type) == 0) Damaged();
            if (a.rows >= 1 && marker != 0) ReadCells(file, a);
            // Rows without cells would point past storage that is not there.
            if (a.storage == nullptr) a.rows = 0;
        }
    } CATCH {
        DisposeKvDB(database);
    } ENDTRY
    if (!missing) return database;
    DisposeKvDB(database);
    if (readVersion >= kDBAMissingReportedFrom) runtime::RaiseRuntimeError(kErrDBAMissing);
    return nullptr;
}
