// dialogs/DialogRecords.h
#pragma once
// What the block dialog reads of a block type's item list ('DITL') and item records
// ('MSTA') before it builds a pane: the tables are checked whole against each other and
// against the block's data block 0, so that no damaged record makes a pane write outside
// the block's data. Also the item texts and the stored strings of text fields, each kept
// inside its own storage.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CBlock;

// A damaged dialog table fails with this error and a message of list kDamagedDialogList.
constexpr int16_t kDamagedDialogError = -199;   // mapReadErr
constexpr int16_t kDamagedDialogList = 1060;    // 'STR#' 1060; its failure list is 36
enum DamagedDialog : int16_t {
    kDamagedItemList = 1,     // the item list's count passes its end
    kDamagedRecordCount,      // the records' count passes the table's end, or is negative
    kDamagedRecordName,       // a message name longer than 31 characters
    kDamagedRecordItem,       // a record names an item the list does not have
    kDamagedTableShape,       // a table with no rows or no columns
    kDamagedValueOffset,      // a value past the end of the block's dialog data
};
// The failure message of `reason` (list × 65536 + index).
int32_t DamagedDialogMessage(DamagedDialog reason);

// Fails (kDamagedDialogError) when the item list or the item records are damaged, or when
// an item's value would lie outside the dialog values of `block`'s data block 0. A null
// block checks the tables alone.
void CheckDialogRecords(Handle ditl, Handle msta, CBlock* block);

// The number of items of a loaded item list (0 for none).
int16_t DitlCount(Handle ditl);

// A list item's fields: its rectangle, its type byte and its text (at most 255
// characters, never past the item's own length).
struct DitlEntry {
    Rect box{};
    uint8_t type = 0;
    Str255 text{};
};
// False when the list has no item `n`.
bool ReadDitlEntry(Handle ditl, int16_t n, DitlEntry* entry);

// The value of a text field that keeps `storage` bytes at `at`: a length-prefixed string
// whose length is cut to storage - 1, so it never reads past its own storage.
void ReadStoredText(const unsigned char* at, int32_t storage, Str255 text);
// Stores `text` as a length-prefixed string cut to storage - 1 characters.
void WriteStoredText(unsigned char* at, int32_t storage, ConstStr255Param text);

// The value offset of the record of item `item` from the start of the dialog values,
// or -1 when the item has no record. `record` receives the record.
int32_t ItemValueOffset(Handle msta, int16_t item, const unsigned char** record);
// The start of the dialog values in data handle 0 (the header's first word).
int32_t DialogValuesStart(CBlock* block);
// The block type's loaded item list and records; null when it has none.
Handle BlockDitl(CBlock* block);
Handle BlockMsta(CBlock* block);
