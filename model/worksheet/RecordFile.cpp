// model/worksheet/RecordFile.cpp
#include "model/worksheet/RecordFile.h"

#include <vector>

#include "framework/core/Failure.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/ScrapItems.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"

// Reads and writes the tags, lengths and counts that frame records, and holds records kept as raw
// bytes. Sizes are checked against what remains of the file before anything is allocated or
// skipped. CKeptRecords grows one handle per part, with null meaning that nothing is kept; chunks
// appended there can be written out whole or split again by their lengths.
DEFINE_CLASS_INFO(CKeptRecords, CObject)

int16_t gReadVersionNum = 2805;
Boolean gBadLink = false;
Boolean gDisconnErr = false;

void FailDamagedRecord() { Failure(kSilentCancel, kMsgRecordDamaged); }

int32_t RemainingBytes(CKorvanFile* file) { return file->GetLength() - file->GetMark(); }

int32_t ReadRecordTag(CKorvanFile* file) {
    int32_t tag;
    file->ReadLong(&tag);
    return tag;
}

// A tag is 4 bytes, so this is right only straight after ReadRecordTag.
void StepBackTag(CKorvanFile* file) { file->SetMark(-4, fsFromMark); }

int32_t ReadRecordLength(CKorvanFile* file) {
    int32_t length;
    file->ReadLong(&length);
    // The mark is already past the length, so the remainder counts only the bytes that can follow
    // it.
    if (length < 0 || length > RemainingBytes(file))
        FailDamagedRecord();
    return length;
}

int32_t BoundRecordCount(CKorvanFile* file, int32_t count, int32_t minimumSize) {
    // Dividing avoids an overflow that count * minimumSize could cause. With 100 bytes left and a
    // minimum of 16, 6 records pass and 7 fail.
    if (count < 0 || (minimumSize > 0 && count > RemainingBytes(file) / minimumSize))
        FailDamagedRecord();
    return count;
}

void SkipRecordBytes(CKorvanFile* file, int32_t count) {
    if (count < 0 || count > RemainingBytes(file))
        FailOSErr(eofErr);
    file->SetMark(count, fsFromMark);
}

void WriteRecordTag(CKorvanFile* file, int32_t tag) { file->WriteLong(&tag); }

bool RecordSwapping(CKorvanFile* file) { return byteSwapNecessary(file->hostMachine, file->fileMachine); }

// Must run before any other use: Append, Has and Dispose all rely on null for an empty part.
void CKeptRecords::IKeptRecords() {
    for (Handle& h : parts) h = nullptr;
}

void CKeptRecords::Dispose() {
    for (Handle& h : parts) __ForgetHandle(h);
    CObject::Dispose();
}

void CKeptRecords::Append(int16_t part, const void* bytes, int32_t count) {
    Handle& h = parts[part];
    if (h == nullptr) {
        h = NewHandle(count);
        FailNIL(h);
        std::memcpy(*h, bytes, size_t(count));
        return;
    }
    int32_t size = GetHandleSize(h);
    SetHandleSize(h, size + count);
    FailMemError();
    // The handle is dereferenced again because resizing may have moved its block; `bytes` must
    // therefore not point into this part.
    std::memcpy(*h + size, bytes, size_t(count));
}

void CKeptRecords::Drop(int16_t part) { __ForgetHandle(parts[part]); }

void CKeptRecords::WriteTo(CKorvanFile* file, int16_t part) const {
    Handle h = parts[part];
    if (h == nullptr)
        return;
    SInt8 state = HGetState(h);
    HLock(h);
    file->WriteSome(*h, GetHandleSize(h));
    HSetState(h, state);
}

std::vector<std::vector<uint8_t>> CKeptRecords::Chunks(int16_t part) const {
    std::vector<std::vector<uint8_t>> chunks;
    Handle h = parts[part];
    if (h == nullptr)
        return chunks;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    const int32_t size = GetHandleSize(h);
    // Each step passes the 8-byte header and the data: a chunk of length 12 at 0 puts the next at
    // 20. A length that does not fit ends the walk, keeping the chunks already found.
    for (int32_t at = 0; at + 8 <= size;) {
        const int32_t length = stored::Get32(bytes, at + 4);
        if (length < 0 || length > size - at - 8)
            break;
        chunks.emplace_back(bytes + at + 8, bytes + at + 8 + length);
        at += 8 + length;
    }
    return chunks;
}

void CKeptRecords::PutInScrapAsIs(int16_t part) const {
    Handle h = parts[part];
    if (h == nullptr || GetHandleSize(h) == 0)
        return;
    SInt8 state = HGetState(h);
    HLock(h);
    PutInScrap(0, GetHandleSize(h), *h, false);
    HSetState(h, state);
}

// The cast is unchecked, so `slot` must be null or hold a CKeptRecords.
CKeptRecords* KeptRecordsOf(CObject*& slot) {
    if (slot == nullptr) {
        CKeptRecords* kept = new CKeptRecords;
        kept->IKeptRecords();
        slot = kept;
    }
    return static_cast<CKeptRecords*>(slot);
}

void KeepScrapBytes(CObject*& slot, int16_t part, int32_t start) {
    // Copied out first, since Append allocates and could move the scrap's block.
    std::vector<uint8_t> bytes(*gScrapHandle + start, *gScrapHandle + gScrapOffset);
    KeptRecordsOf(slot)->Append(part, bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::vector<uint8_t> ReadChunkBytes(CKorvanFile* file, int32_t length) {
    std::vector<uint8_t> bytes(static_cast<size_t>(length > 0 ? length : 0), 0);
    if (length > 0)
        file->ReadSome(bytes.data(), length);
    return bytes;
}

// Empty data still leaves an 8-byte header, which Chunks returns as an empty entry.
void CKeptRecords::AppendChunk(int16_t part, int32_t tag, const std::vector<uint8_t>& bytes) {
    AppendTag(part, tag);
    const int32_t length = static_cast<int32_t>(bytes.size());
    Append(part, &length, 4);
    if (length > 0)
        Append(part, bytes.data(), length);
}
