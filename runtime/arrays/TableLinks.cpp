// runtime/arrays/TableLinks.cpp
#include "runtime/arrays/TableLinks.h"

#include <algorithm>
#include <cstring>

#include "model/blocks/CBlock.h"
#include "model/worksheet/RecordFile.h"
#include "shell/PStringOps.h"
#include "toolbox/memory/Memory.h"

namespace runtime {

namespace {

constexpr int32_t kHeaderSize = 28, kEntrySize = 64;

int32_t Long(const unsigned char* p) {
    // Copied bytewise because a chunk may start at any offset: nothing rounds the lengths in the
    // list up to a multiple of 4.
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void PutLong(std::vector<uint8_t>& bytes, size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

}  // namespace

std::vector<TableLink> ReadTableLinks(CBlock* block) {
    std::vector<TableLink> links;
    auto* kept = static_cast<CKeptRecords*>(block->keptRecords);
    if (kept == nullptr || !kept->Has(kKeptDynTables)) return links;
    Handle h = kept->parts[kKeptDynTables];
    const auto* p = reinterpret_cast<const unsigned char*>(*h);
    const int32_t size = GetHandleSize(h);
    // Walk the chunks as they stand; a short or unknown chunk ends the list.
    int32_t at = 0;
    while (at + 8 <= size) {
        const int32_t tag = Long(p + at), length = Long(p + at + 4);
        // The sum is taken in 64 bits, since a damaged length near the 32-bit maximum would wrap
        // negative and pass the check.
        if (length < 0 || at + 8 + int64_t{length} > size) break;
        // The last field read is the byte at offset 52, so 53 bytes is the shortest usable entry.
        if (tag == '*DTI' && length >= 53) {
            const unsigned char* e = p + at + 8;
            TableLink link;
            std::memcpy(link.name, e, 32);
            // A stored length byte of 200 becomes 31, so that later readers of the name stay
            // inside its 32 bytes.
            link.name[0] = std::min<unsigned char>(link.name[0], 31);
            link.array = Long(e + 32);
            link.elementSize = Long(e + 36);
            link.rows = Long(e + 40);
            link.columns = Long(e + 44);
            link.linked = Long(e + 48);
            link.global = e[52];
            links.push_back(link);
        }
        // Chunks with another tag are stepped over too: the 28-byte '*DTL' header moves `at` by
        // 36, a 64-byte entry by 72.
        at += 8 + length;
    }
    return links;
}

void WriteTableLinks(CBlock* block, const std::vector<TableLink>& links) {
    CKeptRecords* kept = KeptRecordsOf(block->keptRecords);
    // The old list goes first; the chunks are appended, so its entries would otherwise be read
    // back along with the new ones.
    kept->Drop(kKeptDynTables);
    std::vector<uint8_t> header(kHeaderSize, 0);
    // ReadTableLinks does not use this count; it goes by the entry chunks themselves.
    PutLong(header, 0, static_cast<int32_t>(links.size()));
    kept->AppendChunk(kKeptDynTables, '*DTL', header);
    for (const TableLink& link : links) {
        std::vector<uint8_t> entry(kEntrySize, 0);
        std::memcpy(entry.data(), link.name, 32);
        PutLong(entry, 32, link.array);
        PutLong(entry, 36, link.elementSize);
        PutLong(entry, 40, link.rows);
        PutLong(entry, 44, link.columns);
        PutLong(entry, 48, link.linked);
        entry[52] = link.global;
        kept->AppendChunk(kKeptDynTables, '*DTI', entry);
    }
}

int32_t FindTableLink(const std::vector<TableLink>& links, ConstStr255Param name) {
    int32_t found = -1;
    for (size_t i = 0; i < links.size(); ++i)
        if (myCompare(links[i].name, name, 31, false)) found = static_cast<int32_t>(i);
    return found;
}

void DisposeDynamicDataTables(CBlock* block, int32_t arrayNumber) {
    if (block == nullptr) return;
    std::vector<TableLink> links = ReadTableLinks(block);
    bool unlinked = false;
    // `array` holds either kind of number, so the test of `global` keeps a link to global array 3
    // when dynamic array 3 goes.
    for (TableLink& link : links)
        if (link.global == 0 && link.array == arrayNumber && link.linked != 0) {
            link.linked = 0;
            unlinked = true;
        }
    // A block without a matching link keeps its records untouched.
    if (unlinked) WriteTableLinks(block, links);
}

}  // namespace runtime
