// model/blocks/BlockDataConversion.cpp
// Data handles stored in another layout than the bound block type's current one (written
// on another machine kind, or before the block type's dialog, variables or table sizes
// changed) are rebuilt item by item: values the file holds are read and converted,
// values it lacks get their defaults, stored values that no longer fit are passed over.
// Every read stays inside the handle's stored chunk.
#include "model/blocks/BlockDataConversion.h"

#include <algorithm>
#include <cstring>

#include "framework/core/Failure.h"
#include "model/blocks/CBlock.h"
#include "model/libraries/CLibrary.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/ErrorAlert.h"
#include "shell/NameChecks.h"
#include "shell/PStringOps.h"
#include "shell/TextToNumber.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

// Number of slots in use in both TableNames and oldSizes, which are read in parallel: slot i of
// one belongs to slot i of the other. Lookups stop at this count, so whatever lies in later slots
// is ignored.
int16_t gHowManyDataTables = 0;
Str31 TableNames[kMaxDataTableChanges];
// Cell counts, not bytes: StaticDTChange compares an entry with rows times columns, and the
// converters multiply it by the stored cell size.
int32_t oldSizes[kMaxDataTableChanges];
// Radio groups that already have a button switched on, indexed by the item's group byte.
// ConvertDataHandle clears it before walking the dialog; converted and defaulted items then share
// it.
Boolean gUsedGroup[256];

namespace {

constexpr int16_t kMsgNoStaticList = 159;
constexpr int32_t kMstaGroup = 1;
constexpr int32_t kTextCell = 16;

// Static-variable kinds.
enum : uint8_t { kVarLong = 3, kVarReal = 6, kVarText256 = 7, kVarText16 = 8, kVarText32 = 9 };

int64_t VarTextSize(uint8_t kind) { return kind == kVarText256 ? 256 : kind == kVarText16 ? 16 : 32; }

// Records of an 'MSTA' or 'MSTT' table, each wholly inside the handle.
template <class Visit>
void WalkTable(Handle table, int32_t countAt, int32_t firstAt, Visit visit) {
    // The visitor gets raw pointers into the table, so the handle must stay locked and keep its
    // size during the walk. ConvertDataHandle locks both tables first.
    const int32_t size = GetHandleSize(table);
    if (size < countAt + 2)
        return;
    int16_t count;
    std::memcpy(&count, *table + countAt, 2);
    int32_t at = firstAt;
    // At least ten bytes must remain before ItemRecordLength looks at a record, whatever the count
    // in the table claims.
    for (int32_t i = 0; i < count && at + 10 <= size; ++i) {
        const unsigned char* record = reinterpret_cast<const unsigned char*>(*table) + at;
        int32_t length = ItemRecordLength(record);
        // A record running past the end stops the walk; those before it have already been visited.
        if (at + length > size)
            return;
        visit(record);
        at += length;
    }
}

// One conversion of one data handle: the file inside the stored chunk, the new handle's
// bytes and both offsets.
struct Conversion {
    CKorvanFile* file;
    int32_t end;            // file position after the stored chunk
    int32_t realSize;       // 10 from a 68K file, else 8
    // Stays null, with destSize 0, while an array other than handle 0 is converted, as
    // ConvertDynamicArray makes its own handle.
    uint8_t* dest;          // from the end of the header
    int64_t destSize;
    // Advances by an item's full size in the new layout even when fewer bytes, or none, were
    // stored, so that later items land in their own places.
    int64_t newOff = 0;
    // Position in the stored layout. ConvertDataHandle compares it with the stored sizes to decide
    // whether the file holds a value for the next item.
    int64_t oldOff = 0;

    int32_t Left() const { return end - file->GetMark(); }
    bool Room(int64_t n) const { return newOff >= 0 && newOff + n <= destSize; }
    // A value that does not fit is dropped whole, and newOff is left to the caller. With destSize
    // 10 and newOff 8, a short is stored but a real is not, since 8 + 8 exceeds 10.
    void Store(const void* p, int64_t n) {
        if (Room(n)) std::memcpy(dest + newOff, p, size_t(n));
    }
    void StoreShort(int16_t v) { Store(&v, 2); }
    void StoreReal(double v) { Store(&v, 8); }
    // On false neither the value nor the file mark has changed, so the caller can supply a
    // default.
    bool ReadShort(int16_t* v) {
        if (Left() < 2) return false;
        file->ReadShort(v);
        return true;
    }
    bool ReadReal(double* v) {
        if (Left() < realSize) return false;
        file->ReadEXTENDED(v);
        return true;
    }
    // Up to n stored bytes as they stand into the new layout at newOff.
    void CopyBytes(int64_t n) {
        // Clipped to what the chunk still holds; the part of the item not covered keeps the zeros
        // of the cleared handle. The caller moves both offsets.
        int64_t take = std::min<int64_t>(n, Left());
        if (take <= 0) return;
        if (Room(take)) {
            file->ReadSome(dest + newOff, int32_t(take));
        } else {
            // Without room the bytes are still passed over, or the next item would be read from
            // the wrong place.
            file->SetMark(int32_t(take), fsFromMark);
        }
    }
    void Skip(int64_t n) { file->SetMark(int32_t(std::min<int64_t>(n, Left())), fsFromMark); }
    // Reals stored one after another, as many as the chunk still holds, into `cells`
    // 8-byte cells; cells past the stored ones keep 0.
    void ReadReals(int64_t cells) {
        // Only whole reals count. With 25 bytes left in a 68K file and 4 cells wanted, 2 reals are
        // read: oldOff grows by 20, while newOff grows by 16 here and by 16 more after the loop.
        int64_t stored = Left() / realSize;
        int64_t k = 0;
        for (; k < cells && k < stored; ++k) {
            double v;
            file->ReadEXTENDED(&v);
            StoreReal(v);
            newOff += 8;
            oldOff += realSize;
        }
        newOff += 8 * (cells - k);
    }
};

// A dialog item the file holds no value for gets its default.
void FakeNextMSTAItem(Conversion& c, const unsigned char* item) {
    const int64_t count = MstaRows(item);
    const int64_t columns = MstaColumns(item);
    switch (item[0]) {
    case kMstaCheckBox:
    case kMstaSwitch:
        c.StoreShort(0);
        c.newOff += 2;
        break;
    case kMstaRadio: {
        uint8_t group = item[kMstaGroup];
        // The first defaulted button of a group is switched on unless the group already has one.
        // Three new buttons in an unused group get 1, 0, 0; if a stored button of that group was
        // on, they get 0, 0, 0.
        c.StoreShort(gUsedGroup[group] ? 0 : 1);
        gUsedGroup[group] = true;
        c.newOff += 2;
        break;
    }
    case kMstaPopup:
    case kMstaEmbedded:
        c.StoreShort(1);
        c.newOff += 2;
        break;
    case kMstaMeter:
    case kMstaSlider:
        for (double v : {0.0, 1.0, 0.0}) {
            c.StoreReal(v);
            c.newOff += 8;
        }
        break;
    case kMstaNumber:
        c.StoreReal(DOUBLENANU);
        c.newOff += 8;
        break;
    case kMstaDataTable:
        // The room test also ends the loop early when the item's row and column counts exceed the
        // new handle.
        for (int64_t k = 0; k < count * columns && c.Room(8); ++k) {
            c.StoreReal(DOUBLENANU);
            c.newOff += 8;
        }
        break;
    case kMstaText:
        // Text needs no store: the new handle was cleared, so moving past the field leaves it
        // zero.
        c.newOff += count;
        break;
    case kMstaTextTable:
        c.newOff += count * columns * kTextCell;
        break;
    default:
        break;
    }
}

// A dialog item converted from the file.
void BlockDataConversionConvertNextMSTAItem(CBlock* block, Conversion& c, const unsigned char* item) {
    const int64_t count = MstaRows(item);
    const int64_t columns = MstaColumns(item);
    switch (item[0]) {
    case kMstaCheckBox:
    case kMstaRadio:
    case kMstaSwitch:
    case kMstaPopup:
    case kMstaEmbedded: {
        int16_t v;
        if (c.ReadShort(&v)) {
            c.StoreShort(v);
            // Remembered so that a button of this group missing from the file does not default to
            // on as well.
            if (item[0] == kMstaRadio && v != 0)
                gUsedGroup[item[kMstaGroup]] = true;
            c.newOff += 2;
        } else {
            // FakeNextMSTAItem moves newOff itself, which is why only the other branch adds 2.
            FakeNextMSTAItem(c, item);
        }
        c.oldOff += 2;
        break;
    }
    case kMstaMeter:
    case kMstaSlider: {
        const double defaults[3] = {0.0, 1.0, 0.0};
        // Each of the three reals falls back separately, so a chunk ending after the first keeps
        // that one and defaults the others.
        for (double fallback : defaults) {
            double v;
            c.StoreReal(c.ReadReal(&v) ? v : fallback);
            c.newOff += 8;
        }
        c.oldOff += 3 * c.realSize;
        break;
    }
    case kMstaNumber: {
        double v;
        c.StoreReal(c.ReadReal(&v) ? v : DOUBLENANU);
        c.newOff += 8;
        c.oldOff += c.realSize;
        break;
    }
    case kMstaDataTable:
        // A table whose cell count changed is not carried over: its old cells are skipped and the
        // new ones stay zero. Going from 12 cells to 5 by 4 in a 68K file skips 120 stored bytes
        // and moves newOff by 160.
        if (int32_t old = block->StaticDTChange(item)) {
            c.Skip(int64_t(old) * c.realSize);
            c.oldOff += int64_t(old) * c.realSize;
            c.newOff += count * columns * 8;
        } else {
            // ReadReals advances both offsets, unlike CopyBytes in the text cases.
            c.ReadReals(count * columns);
        }
        break;
    case kMstaText:
        c.CopyBytes(count);
        c.newOff += count;
        c.oldOff += count;
        break;
    case kMstaStatic:
        // Such an item takes no room in the new layout. If its name is registered, 256 stored
        // bytes stand at this point and must be passed over to keep later items aligned.
        if (block->DialogStringDelete(item)) {
            c.Skip(256);
            c.oldOff += 256;
        }
        break;
    case kMstaTextTable:
        if (int32_t old = block->StaticDTChange(item)) {
            c.Skip(int64_t(old) * kTextCell);
            c.oldOff += int64_t(old) * kTextCell;
        } else {
            c.CopyBytes(count * columns * kTextCell);
            c.oldOff += count * columns * kTextCell;
        }
        c.newOff += count * columns * kTextCell;
        break;
    default:
        break;
    }
}

// A static variable of data handle 0 converted from the file.
void BlockDataConversionConvertNextMSTTItem(Conversion& c, const unsigned char* var) {
    const int32_t n = MsttElementCount(var);
    switch (var[0]) {
    case kVarLong: {
        // Whole longs only. For 10 elements with 26 bytes left, 6 are read: oldOff moves by 24,
        // newOff by 40, and the last 4 elements stay zero.
        int64_t take = std::min<int64_t>(n, c.Left() / 4);
        if (take > 0) {
            if (c.Room(4 * take)) {
                c.file->ReadLongArray(c.dest + c.newOff, int32_t(4 * take));
            } else {
                c.Skip(4 * take);
            }
        }
        c.oldOff += 4 * take;
        c.newOff += 4 * int64_t(n);
        break;
    }
    case kVarReal:
        c.ReadReals(n);
        break;
    case kVarText256:
    case kVarText16:
    case kVarText32: {
        int64_t size = VarTextSize(var[0]) * n;
        c.CopyBytes(size);
        c.newOff += size;
        c.oldOff += size;
        break;
    }
    default:
        break;
    }
}

}  // namespace

// Once the table is full, further changes are ignored without an error. Names are cut to 31
// characters to fit an entry.
void RegisterDataTableChange(ConstStr255Param name, int32_t oldCount) {
    if (gHowManyDataTables >= kMaxDataTableChanges)
        return;
    Str31& entry = TableNames[gHowManyDataTables];
    entry[0] = std::min<uint8_t>(name[0], 31);
    std::memcpy(entry + 1, name + 1, entry[0]);
    oldSizes[gHowManyDataTables] = oldCount;
    ++gHowManyDataTables;
}

// Returns the old cell count when the table's name is registered with a different one, else 0 for
// no change. A table now 10 by 3 and registered with 20 gives 20; registered with 30 it gives 0.
int32_t CBlock::StaticDTChange(const unsigned char* item) {
    if (item[0] != kMstaDataTable && item[0] != kMstaTextTable)
        return 0;
    const int32_t cells = MstaRows(item) * MstaColumns(item);
    for (int32_t i = 0; i < gHowManyDataTables; ++i)
        if (myCompare(TableNames[i], item + kMstaNameOffset, 31, false) && oldSizes[i] != cells)
            return oldSizes[i];
    return 0;
}

// Uses the same list of names as StaticDTChange but ignores the registered size: for a static item
// the name alone decides.
Boolean CBlock::DialogStringDelete(const unsigned char* item) {
    if (item[0] != kMstaStatic)
        return false;
    for (int32_t i = 0; i < gHowManyDataTables; ++i)
        if (myCompare(TableNames[i], item + kMstaNameOffset, 31, false))
            return true;
    return false;
}

// Expects the file mark at the start of the stored chunk and leaves it at the chunk's end, however
// much was read. The caller receives an unlocked handle, or null when no variable owns the index
// or its array is not carried over. For index 0 the block's staticSize and dialogSize are updated
// too.
Handle CBlock::ConvertDataHandle(int32_t index, int32_t length, int32_t headerSize, CKorvanFile* file) {
    Handle mstt = itsVocab != nullptr ? itsVocab->Res(kVocabMSTT) : nullptr;
    if (mstt != nullptr)
        LoadResource(mstt);
    // A table too short to hold its own count is treated like a missing one. Failure does not
    // return, so itsVocab and mstt can be used freely below.
    if (mstt == nullptr || *mstt == nullptr || GetHandleSize(mstt) < kMsttCountOffset + 2) {
        Str255 library = {};
        if (itsVocab != nullptr && itsVocab->itsLibrary != nullptr)
            std::memcpy(library, itsVocab->itsLibrary->fileName, itsVocab->itsLibrary->fileName[0] + 1u);
        error(kMsgNoStaticList, library, false);
        Failure(kSilentCancel, 0);
    }
    Handle msta = itsVocab->Res(kVocabMSTA);
    if (msta != nullptr)
        LoadResource(msta);
    // Both tables are locked because the walks hold raw pointers into them while the file is read;
    // their earlier states are put back on success and on failure.
    const SInt8 msttState = HGetState(mstt);
    HLock(mstt);
    SInt8 mstaState = 0;
    if (msta != nullptr && *msta != nullptr) {
        mstaState = HGetState(msta);
        HLock(msta);
    }
    const int32_t chunkStart = file->GetMark();
    Conversion c{file, chunkStart + length, file->fileMachine == kMachine68K ? 10 : 8, nullptr, 0};
    Handle result = nullptr;

    TRY {
        if (index == 0) {
            int32_t statics, dialog;
            std::memcpy(&statics, *mstt + kMsttStaticSizeOffset, 4);
            std::memcpy(&dialog, *mstt + kMsttDialogSizeOffset, 4);
            // Summed in 64 bits so that two large sizes cannot wrap past the limit of 0x1000000
            // bytes.
            if (statics < 0 || dialog < 0 || int64_t(statics) + dialog > 0x1000000)
                FailDamagedRecord();
            // Must be cleared: items that are skipped or only partly stored rely on the zeros
            // already there.
            result = NewHandleClear(statics + dialog + headerSize);
            FailNIL(result);
            HLock(result);
            c.dest = reinterpret_cast<uint8_t*>(*result) + headerSize;
            c.destSize = int64_t(statics) + dialog;
            std::memset(gUsedGroup, 0, sizeof gUsedGroup);

            // Taken now because dialogSize still describes the stored layout; it is overwritten
            // with the new size below.
            const int64_t storedDialog = dialogSize;
            if (msta != nullptr && *msta != nullptr)
                WalkTable(msta, kMstaCountOffset, kMstaFirstRecord, [&](const unsigned char* item) {
                    // Position decides, not name: with 20 stored dialog bytes, an item reached at
                    // offset 18 is read, while one reached at 20 gets its default.
                    if (c.oldOff < storedDialog)
                        BlockDataConversionConvertNextMSTAItem(this, c, item);
                    else
                        FakeNextMSTAItem(c, item);
                });
            // The static variables start where the stored dialog values ended.
            int64_t target = std::clamp<int64_t>(storedDialog, 0, length);
            // Set from the stored size rather than from where the dialog walk stopped, so a
            // mismatch there does not shift the variables. The clamp keeps the mark inside the
            // chunk.
            file->SetMark(chunkStart + int32_t(target), fsFromStart);
            c.oldOff = storedDialog;
            c.newOff = dialog;
            WalkTable(mstt, kMsttCountOffset, kMsttFirstRecord, [&](const unsigned char* var) {
                // Variables with another handle number live in data handles of their own and take
                // no room in this one.
                if (var[kMsttHandleNumberOffset] != 0)
                    return;
                if (c.oldOff < length)
                    BlockDataConversionConvertNextMSTTItem(c, var);
                else
                    c.newOff += MsttDataSize(var);   // room, left zero
            });
            // Changed only after both walks, so a failure during them leaves the block's stored
            // sizes as they were.
            staticSize = statics;
            dialogSize = dialog;
        } else {
            const unsigned char* owner = nullptr;
            // The walk cannot be stopped from inside, so the null test keeps the first match.
            WalkTable(mstt, kMsttCountOffset, kMsttFirstRecord, [&](const unsigned char* var) {
                if (owner == nullptr && var[kMsttHandleNumberOffset] == index)
                    owner = var;
            });
            if (owner != nullptr)
                result = ConvertDynamicArray(owner[0], length, file);
        }
        file->SetMark(chunkStart + length, fsFromStart);
    } CATCH {
        __ForgetHandle(result);
        HSetState(mstt, msttState);
        if (msta != nullptr && *msta != nullptr) HSetState(msta, mstaState);
    } ENDTRY
    if (result != nullptr)
        HUnlock(result);
    HSetState(mstt, msttState);
    if (msta != nullptr && *msta != nullptr)
        HSetState(msta, mstaState);
    return result;
}

Handle CBlock::ConvertDynamicArray(uint8_t kind, int32_t length, CKorvanFile* file) {
    const int32_t realSize = file->fileMachine == kMachine68K ? 10 : 8;
    Handle h = nullptr;
    switch (kind) {
    case kVarLong: {
        h = NewHandle(length);
        FailNIL(h);
        HLock(h);
        file->ReadSome(*h, length);
        uint32_t first = 0;
        if (length >= 4)
            std::memcpy(&first, *h, 4);
        // Tested on the bytes as stored, before any swapping. Under four bytes there is no first
        // long to test.
        if (length >= 4 && EquationHandle(length, &first, reinterpret_cast<const unsigned char*>(*h) + 4) >= 1) {
            DisposeHandle(h);   // compiled equation code is made again, not converted
            return nullptr;
        }
        if (RecordSwapping(file))
            ByteSwapLongArray(*h, length);
        HUnlock(h);
        return h;
    }
    case kVarReal: {
        // A trailing part of a real is dropped: 104 bytes from a 68K file give 10 reals, an
        // 80-byte handle and 4 bytes passed over after the loop.
        const int32_t n = length / realSize;
        h = NewHandle(8 * n);
        FailNIL(h);
        // The handle is not locked here, so it is dereferenced afresh after each read, in case it
        // has moved.
        for (int32_t k = 0; k < n; ++k) {
            double v;
            file->ReadEXTENDED(&v);
            std::memcpy(*h + 8 * k, &v, 8);
        }
        file->SetMark(length - n * realSize, fsFromMark);
        return h;
    }
    case kVarText256:
    case kVarText16:
    case kVarText32:
        h = NewHandle(length);
        FailNIL(h);
        HLock(h);
        file->ReadSome(*h, length);
        HUnlock(h);
        return h;
    default:
        // No conversion rule: the stored bytes are passed over and the array left empty.
        file->SetMark(length, fsFromMark);
        return nullptr;
    }
}
