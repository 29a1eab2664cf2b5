// modelwindow/DialogEmbeds.h
#pragma once
// A block's embed list: one record per embedded-object item of its dialog, with the
// storage bytes of the item's object. The block keeps the list as the model file's
// records ('*EBL', its '*EBI' records, each followed by its storage when it has one), in
// this machine's order, so an unchanged list is written back byte for byte; these
// operations read and replace those records.
#include <cstdint>
#include <vector>

class CBlock;

constexpr int32_t kEmbedListHeaderSize = 28;
constexpr int32_t kEmbedRecordSize = 52;
constexpr int32_t kEmbedRecordPosition = 0;    // 16-bit item position, from 1
constexpr int32_t kEmbedRecordStorage = 48;    // non-zero: storage bytes follow

struct EmbedRecord {
    std::vector<uint8_t> bytes;      // the stored record, 52 bytes or more
    bool hasStorage = false;
    std::vector<uint8_t> storage;
    int16_t Position() const;
};

struct EmbedList {
    std::vector<uint8_t> header;     // 28 bytes or more, as stored
    std::vector<EmbedRecord> records;
};

// The block's list; false when it has none.
bool ReadEmbedList(CBlock* block, EmbedList* list);
void WriteEmbedList(CBlock* block, const EmbedList& list);
// The index of the record for the item at `position`, -1 when none.
int32_t FindEmbed(CBlock* block, int32_t position);
// The record for `position` takes `storage` (made, with the list, when there is none);
// the answer is its index, -1 when the block's records cannot be taken apart.
int32_t EstablishEmbedIndex(CBlock* block, const std::vector<uint8_t>& storage, int32_t position);
// The storage of the record for `position`; false when there is no record or no storage.
bool EmbedStorage(CBlock* block, int32_t position, std::vector<uint8_t>* storage);
