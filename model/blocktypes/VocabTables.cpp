// model/blocktypes/VocabTables.cpp
#include "model/blocktypes/VocabTables.h"

#include <cstdint>
#include <cstring>

#include "framework/core/Failure.h"
#include "model/blocktypes/NameCompare.h"
#include "toolbox/memory/Memory.h"

namespace {

// Reads the packed, variable-length records of a block type's tables. TableWalk is the cursor
// shared by the 'MSTA' and 'MSTT' lookups, which pull records until one matches and add up the
// data sizes of those passed, so the sum is the match's offset within the block's data. Item lists
// have a different layout and are walked by GetDitl alone. Record pointers handed out point into
// the handle's block, so they hold only until that block moves or changes size. Numbers are copied
// out bytewise because a field need not be aligned.
int16_t Read16(const unsigned char* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
int32_t Read32(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The records of an item table, each checked to lie inside the handle.
class TableWalk {
public:
    // A null handle, or one too short for its count, leaves the count at 0, so the first Next
    // already answers null.
    TableWalk(Handle h, int32_t countOffset, int32_t first) {
        if (h == nullptr || *h == nullptr)
            return;
        base_ = reinterpret_cast<const unsigned char*>(*h);
        size_ = GetHandleSize(h);
        if (countOffset + 2 > size_)
            return;
        count_ = Read16(base_ + countOffset);
        pos_ = first;
    }
    // The next whole record, or null at the end of the table or of the handle.
    const unsigned char* Next() {
        // The name's length byte must lie inside the handle before the record's length can be
        // worked out from it.
        if (base_ == nullptr || index_ >= count_ || pos_ + kMstaNameOffset + 1 > size_)
            return nullptr;
        const unsigned char* record = base_ + pos_;
        // A 5-character name gives 4 + 10 = 14 bytes, exactly the 8 fixed bytes, the length byte
        // and the characters. A 4-character name also gives 14, with one byte spare.
        int32_t length = ItemRecordLength(record);
        if (pos_ + length > size_ || pos_ + kMstaNameOffset + 1 + record[kMstaNameOffset] > size_)
            return nullptr;
        pos_ += length;
        ++index_;
        return record;
    }
    int16_t index() const { return index_; }   // position of the record last given
    const unsigned char* end() const { return base_ != nullptr ? base_ + pos_ : nullptr; }

private:
    const unsigned char* base_ = nullptr;
    int32_t size_ = 0;
    int16_t count_ = 0;
    int16_t index_ = 0;
    int32_t pos_ = 0;
};


}  // namespace

int32_t MstaRows(const unsigned char* record) {
    return static_cast<uint16_t>(Read16(record + kMstaRowsOffset));
}

int32_t MstaColumns(const unsigned char* record) { return record[kMstaColumnsOffset]; }

// The lookups sum these sizes into data offsets, so changing one shifts every item after it. A
// data table of 10 rows and 3 columns takes 240 bytes; kinds not listed take none.
int32_t MstaDataSize(const unsigned char* record) {
    const int32_t rows = MstaRows(record);
    const int32_t columns = MstaColumns(record);
    switch (record[0]) {
    case kMstaCheckBox: case kMstaRadio: case kMstaSwitch: case kMstaPopup: case kMstaEmbedded:
        return 2;
    case kMstaMeter: case kMstaSlider:
        return 24;
    case kMstaNumber:
        return 8;
    case kMstaDataTable:
        return rows * columns * 8;
    case kMstaText:
        return rows;
    case kMstaTextTable:
        return rows * columns * 16;
    default:
        return 0;
    }
}

int32_t MsttElementSize(uint8_t kind) {
    switch (kind) {
    case 2: return 2;     // 16-bit integer
    case 3: return 4;     // 32-bit integer
    case 6: return 8;     // real
    case 7: return 256;   // Str255
    case 8: return 16;    // Str15
    case 9: return 32;    // Str31
    default: return 0;
    }
}

int32_t MsttElementCount(const unsigned char* record) {
    const int32_t count = Read32(record + kMsttElementCountOffset);
    if (count < 0)
        Failure(mapReadErr, 0);
    return count;
}

int32_t MsttDataSize(const unsigned char* record) {
    // Multiplied in 64 bits so the limit can be tested before narrowing: 10,000,000 elements of
    // 256 bytes are 2,560,000,000, more than an int32_t holds.
    const int64_t bytes = int64_t{MsttElementCount(record)} * MsttElementSize(record[0]);
    if (bytes > INT32_MAX)
        Failure(mapReadErr, 0);
    return static_cast<int32_t>(bytes);
}

// Gives the count as stored, without checking that so many records are present.
int16_t GetMstaNumItems(Handle msta) {
    if (msta == nullptr || *msta == nullptr || GetHandleSize(msta) < kMstaCountOffset + 2)
        return 0;
    return Read16(reinterpret_cast<const unsigned char*>(*msta) + kMstaCountOffset);
}

int16_t GetMstaItem(Handle msta, int16_t itemNumber, const unsigned char** record, int32_t* length,
                    int32_t* dataOffset) {
    TableWalk walk(msta, kMstaCountOffset, kMstaFirstRecord);
    int32_t sum = 0;
    while (const unsigned char* r = walk.Next()) {
        // -3 matches the third record whatever its item number; 0 and above compare with the
        // number kept in the record.
        bool match = itemNumber < 0 ? walk.index() == -itemNumber : GetMstaDItem(r) == itemNumber;
        if (match) {
            if (record != nullptr) *record = r;
            if (length != nullptr) *length = ItemRecordLength(r);
            // Added to what the caller passed in, so the variable must be set beforehand. It is
            // left alone when nothing matches.
            if (dataOffset != nullptr) *dataOffset += sum;
            return walk.index();
        }
        sum += MstaDataSize(r);
    }
    if (record != nullptr) *record = walk.end();
    if (length != nullptr) *length = 0;
    return 0;
}

// With duplicate names the first record wins. When none matches, no output is written.
int16_t GetMstaNameOffset(Handle msta, ConstStr255Param name, const unsigned char** record,
                          int32_t* dataOffset, int16_t* itemNumber, int16_t* position) {
    TableWalk walk(msta, kMstaCountOffset, kMstaFirstRecord);
    int32_t sum = 0;
    while (const unsigned char* r = walk.Next()) {
        if (EqualNamesNoMarks(r + kMstaNameOffset, name)) {
            if (dataOffset != nullptr) *dataOffset += sum;
            if (itemNumber != nullptr) *itemNumber = GetMstaDItem(r);
            if (record != nullptr) *record = r;
            if (position != nullptr) *position = walk.index();
            return r[0];
        }
        sum += MstaDataSize(r);
    }
    return -1;
}

// A number below 1 gives the first record, one past the end the last; an empty table gives null.
void GetMsttItem(Handle mstt, int16_t recordNumber, const unsigned char** record) {
    TableWalk walk(mstt, kMsttCountOffset, kMsttFirstRecord);
    const unsigned char* found = walk.Next();
    while (found != nullptr && walk.index() < recordNumber) {
        const unsigned char* next = walk.Next();
        if (next == nullptr)
            break;   // the last record stands
        found = next;
    }
    *record = found;
}

// Sizing a passed record can raise the damaged-table failure before the name is reached.
int16_t GetMsttNameOffset(Handle mstt, ConstStr255Param name, const unsigned char** record,
                          int32_t* dataOffset) {
    TableWalk walk(mstt, kMsttCountOffset, kMsttFirstRecord);
    int32_t sum = 0;
    while (const unsigned char* r = walk.Next()) {
        if (EqualNamesNoMarks(r + kMsttNameOffset, name)) {
            if (dataOffset != nullptr) *dataOffset += sum;
            if (record != nullptr) *record = r;
            return r[0];
        }
        sum += MsttDataSize(r);
    }
    return -1;
}

const unsigned char* GetDitl(Handle ditl, int16_t n, int32_t* length) {
    *length = 0;
    if (ditl == nullptr || *ditl == nullptr)
        return nullptr;
    const unsigned char* base = reinterpret_cast<const unsigned char*>(*ditl);
    int32_t size = GetHandleSize(ditl);
    const unsigned char* end = base + size;
    if (size < 2)
        return end;
    int32_t count = Read16(base) + 1;   // stored as the count minus one
    if (n < 1 || n > count)
        return end;
    int32_t pos = 2;
    for (int16_t i = 1;; ++i) {
        // The fixed 14 bytes end with the data length at 13, which is read next.
        if (pos + 14 > size)
            return end;
        int32_t itemLength = 14 + base[pos + 13];
        // Items are padded to even length: 5 data bytes make 19, stored as 20.
        itemLength += itemLength & 1;
        if (pos + itemLength > size)
            return end;
        if (i == n) {
            *length = itemLength;
            return base + pos;
        }
        pos += itemLength;
    }
}

// The top two flag bits are bits 8 and 9 of the number: low byte 44 with flags 0x40 is item 300.
int16_t GetMstaDItem(const unsigned char* record) {
    return static_cast<int16_t>(record[2] + 256 * (record[kMstaFlagsOffset] >> 6));
}

// Keeps the six lower flag bits. Numbers above 1023 lose their higher bits.
void SetMstaDItem(unsigned char* record, int16_t item) {
    record[2] = static_cast<unsigned char>(item & 0xFF);
    record[kMstaFlagsOffset] =
        static_cast<unsigned char>((record[kMstaFlagsOffset] & 0x3F) | (((item >> 8) & 3) << 6));
}
