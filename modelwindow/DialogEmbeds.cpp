// modelwindow/DialogEmbeds.cpp
#include "modelwindow/DialogEmbeds.h"

#include <cstring>

#include "model/blocks/CBlock.h"
#include "model/worksheet/RecordFile.h"
#include "toolbox/memory/Memory.h"

namespace {

// Copies the bytes because p need not be aligned: storage of odd length shifts everything after
// it. No swapping is done, so the value is read in this machine's order.
int32_t Le32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The kept bytes as records; false when they do not hold a whole list (the reader keeps
// only whole ones, so this is a list never read).
bool Parse(const uint8_t* b, size_t size, EmbedList* list) {
    size_t at = 0;
    // Takes one chunk at `at`: a 4-byte tag, a 4-byte length, then the payload. `at` moves only on
    // success, so a 52-byte record advances it by 60. A negative length fails against `least`,
    // which is 4 or more here, before it is used as a size.
    auto chunk = [&](int32_t tag, std::vector<uint8_t>* out, size_t least) {
        if (size - at < 8 || Le32(b + at) != tag) return false;
        const int32_t length = Le32(b + at + 4);
        if (length < static_cast<int32_t>(least) || size - at - 8 < static_cast<size_t>(length)) return false;
        out->assign(b + at + 8, b + at + 8 + length);
        at += 8 + static_cast<size_t>(length);
        return true;
    };
    *list = EmbedList{};
    // The payload must hold at least the count in its first four bytes. On a later failure the
    // list may keep the records read so far, so callers go by the result.
    if (!chunk('*EBL', &list->header, 4)) return false;
    const int32_t count = Le32(list->header.data());
    for (int32_t i = 0; i < count; ++i) {
        EmbedRecord r;
        if (!chunk('*EBI', &r.bytes, kEmbedRecordSize)) return false;
        r.hasStorage = Le32(r.bytes.data() + kEmbedRecordStorage) != 0;
        if (r.hasStorage) {
            if (size - at < 4) return false;
            // Storage has a bare length and no tag, so 10 bytes of it take 14. Length zero is
            // accepted and leaves hasStorage set with no bytes.
            const int32_t length = Le32(b + at);
            if (length < 0 || size - at - 4 < static_cast<size_t>(length)) return false;
            r.storage.assign(b + at + 4, b + at + 4 + length);
            at += 4 + static_cast<size_t>(length);
        }
        list->records.push_back(std::move(r));
    }
    return true;
}

}  // namespace

int16_t EmbedRecord::Position() const {
    int16_t v;
    std::memcpy(&v, bytes.data() + kEmbedRecordPosition, 2);
    return v;
}

bool ReadEmbedList(CBlock* block, EmbedList* list) {
    if (block == nullptr || block->keptRecords == nullptr) return false;
    auto* kept = static_cast<CKeptRecords*>(block->keptRecords);
    Handle h = kept->parts[kKeptEmbeds];
    if (h == nullptr) return false;
    // The list receives copies of the bytes, so WriteEmbedList can drop the kept part while the
    // caller still holds the list.
    return Parse(reinterpret_cast<const uint8_t*>(*h), static_cast<size_t>(GetHandleSize(h)), list);
}

void WriteEmbedList(CBlock* block, const EmbedList& list) {
    CKeptRecords* kept = KeptRecordsOf(block->keptRecords);
    kept->Drop(kKeptEmbeds);
    std::vector<uint8_t> header = list.header;
    const int32_t count = static_cast<int32_t>(list.records.size());
    // The count comes from the records, not the old header, so Parse will find as many as are
    // written; the remaining header bytes pass through unchanged.
    std::memcpy(header.data(), &count, 4);
    kept->AppendChunk(kKeptEmbeds, '*EBL', header);
    for (const EmbedRecord& r : list.records) {
        std::vector<uint8_t> bytes = r.bytes;
        const int32_t mark = r.hasStorage ? 1 : 0;
        // A mark already set is kept as stored: only its being zero or not is read.
        if ((Le32(bytes.data() + kEmbedRecordStorage) != 0) != r.hasStorage)
            std::memcpy(bytes.data() + kEmbedRecordStorage, &mark, 4);
        kept->AppendChunk(kKeptEmbeds, '*EBI', bytes);
        if (r.hasStorage) {
            const int32_t size = static_cast<int32_t>(r.storage.size());
            // The length is written even when it is zero, because Parse expects it after each
            // record whose mark is non-zero.
            kept->Append(kKeptEmbeds, &size, 4);
            if (size > 0) kept->Append(kKeptEmbeds, r.storage.data(), size);
        }
    }
}

// The index counts from 0, unlike the item position, and the first matching record wins.
int32_t FindEmbed(CBlock* block, int32_t position) {
    EmbedList list;
    if (!ReadEmbedList(block, &list)) return -1;
    for (size_t i = 0; i < list.records.size(); ++i)
        if (list.records[i].Position() == position) return static_cast<int32_t>(i);
    return -1;
}

int32_t EstablishEmbedIndex(CBlock* block, const std::vector<uint8_t>& storage, int32_t position) {
    EmbedList list;
    if (!ReadEmbedList(block, &list)) {
        // Records that cannot be taken apart are left as they are, never replaced.
        if (block->keptRecords != nullptr && static_cast<CKeptRecords*>(block->keptRecords)->Has(kKeptEmbeds))
            return -1;
        // The zeroed header needs no count here, since WriteEmbedList fills it in.
        list.header.assign(kEmbedListHeaderSize, 0);
    }
    int32_t index = -1;
    for (size_t i = 0; i < list.records.size() && index < 0; ++i)
        if (list.records[i].Position() == position) index = static_cast<int32_t>(i);
    if (index < 0) {
        EmbedRecord r;
        // The storage mark starts at zero; WriteEmbedList sets it from hasStorage.
        r.bytes.assign(kEmbedRecordSize, 0);
        const int16_t p = static_cast<int16_t>(position);
        std::memcpy(r.bytes.data() + kEmbedRecordPosition, &p, 2);
        list.records.push_back(std::move(r));
        index = static_cast<int32_t>(list.records.size()) - 1;
    }
    EmbedRecord& r = list.records[static_cast<size_t>(index)];
    // Empty storage keeps the record but clears its mark, so EmbedStorage then answers false for
    // it while FindEmbed still finds it.
    r.hasStorage = !storage.empty();
    r.storage = storage;
    WriteEmbedList(block, list);
    return index;
}

bool EmbedStorage(CBlock* block, int32_t position, std::vector<uint8_t>* storage) {
    EmbedList list;
    if (!ReadEmbedList(block, &list)) return false;
    // A matching record without storage does not end the search, and `storage` is left untouched
    // when the answer is false.
    for (const EmbedRecord& r : list.records)
        if (r.Position() == position && r.hasStorage) {
            *storage = r.storage;
            return true;
        }
    return false;
}
