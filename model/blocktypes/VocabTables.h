// model/blocktypes/VocabTables.h
#pragma once
// Readers of a block type's tables in their loaded (native) order: the dialog-item table
// 'MSTA', the static-variable table 'MSTT' and the dialog item list 'DITL'. Every walk
// stops at the handle's end: a record that would reach past it ends the table.
#include "toolbox/MacTypes.h"

// 'MSTA': frame (8), two 32-bit sizes, 16-bit count at 16, records from 18.
constexpr int32_t kMstaStaticSizeOffset = 8;    // laid out for machine type 1
constexpr int32_t kMstaDialogSizeOffset = 12;
constexpr int32_t kMstaCountOffset = 16;
constexpr int32_t kMstaFirstRecord = 18;
// An item record: kind, radio group, item number low byte, format, 16-bit rows or text
// length at 4, then (in memory) columns at 6 and flags at 7, the name at 8.
constexpr int32_t kMstaRowsOffset = 4;
constexpr int32_t kMstaColumnsOffset = 6;
constexpr int32_t kMstaFlagsOffset = 7;
constexpr int32_t kMstaNameOffset = 8;

// 'MSTT': two 32-bit sizes, 16-bit count at 8, reserved, records from 12.
constexpr int32_t kMsttStaticSizeOffset = 0;    // laid out for this machine
constexpr int32_t kMsttDialogSizeOffset = 4;
constexpr int32_t kMsttCountOffset = 8;
constexpr int32_t kMsttFirstRecord = 12;
// A variable record: type kind, the dynamic array's data-handle number (0: kept in data
// handle 0), 16-bit shape (elements per row; 0 a single value), 32-bit element count,
// the name at 8.
constexpr int32_t kMsttHandleNumberOffset = 1;
constexpr int32_t kMsttShapeOffset = 2;
constexpr int32_t kMsttElementCountOffset = 4;
constexpr int32_t kMsttNameOffset = 8;

// MstaKind values.
enum : uint8_t {
    kMstaButton = 1, kMstaCheckBox = 2, kMstaRadio = 3, kMstaMeter = 4, kMstaNumber = 5,
    kMstaSlider = 6, kMstaDataTable = 7, kMstaText = 8, kMstaStatic = 9, kMstaSwitch = 12,
    kMstaTextTable = 13, kMstaPopup = 16, kMstaEmbedded = 17,
};

// Length of a record: its name's length with bit 0 cleared, plus 10.
inline int32_t ItemRecordLength(const unsigned char* record) {
    return (record[kMstaNameOffset] & ~1) + 10;
}

// The one reading of an item record's sizes, for every walk over the table and every
// reader of a block's dialog values. Rows of a table, or a text field's stored length:
// unsigned, so 0xFFFF is 65,535 rows, never a negative count.
int32_t MstaRows(const unsigned char* record);
int32_t MstaColumns(const unsigned char* record);
// Bytes of block data an 'MSTA' record's item takes (at most 65,535 x 255 x 16).
int32_t MstaDataSize(const unsigned char* record);

// Bytes of one element of a static variable of type kind `kind` (2, 3, 6, 7, 8, 9); 0
// for any other kind, which has no data.
int32_t MsttElementSize(uint8_t kind);
// A variable record's element count. A negative count is a damaged table: it fails with
// the damaged-resource error (mapReadErr) rather than shifting every later variable.
int32_t MsttElementCount(const unsigned char* record);
// Bytes of data an 'MSTT' record's variable takes; a count whose bytes pass 2 GiB fails
// as damaged too.
int32_t MsttDataSize(const unsigned char* record);

int16_t GetMstaNumItems(Handle msta);
// Finds the record of dialog item `itemNumber`, or for a negative number the record at
// position -itemNumber. Answers its 1-based position (0 when absent, `record` then
// pointing past the last whole record); adds the earlier records' data sizes to
// `dataOffset` when given.
int16_t GetMstaItem(Handle msta, int16_t itemNumber, const unsigned char** record, int32_t* length,
                    int32_t* dataOffset);
// Finds the record named `name`; answers its kind, or -1.
int16_t GetMstaNameOffset(Handle msta, ConstStr255Param name, const unsigned char** record,
                          int32_t* dataOffset, int16_t* itemNumber, int16_t* position);
void GetMsttItem(Handle mstt, int16_t recordNumber, const unsigned char** record);
int16_t GetMsttNameOffset(Handle mstt, ConstStr255Param name, const unsigned char** record,
                          int32_t* dataOffset);
// Item `n` (from 1) of an item list and its length (fixed part, data, padding); past
// the last item the length is 0 and the pointer is the handle's end.
const unsigned char* GetDitl(Handle ditl, int16_t n, int32_t* length);

// The 10-bit dialog item number of an in-memory 'MSTA' record.
int16_t GetMstaDItem(const unsigned char* record);
void SetMstaDItem(unsigned char* record, int16_t item);
