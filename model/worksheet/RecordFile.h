// model/worksheet/RecordFile.h
#pragma once
// What the readers and writers of worksheet, object and block records share: the tag and
// length primitives over the typed file (every length bounded by what remains of the
// file), the damaged-file failure, field access inside stored images, the state of one
// model read, and the holder of records whose owners this program keeps only as bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/core/CObject.h"

class CKorvanFile;

// Message 85 of the program's error strings: the file is damaged or ends inside a record.
constexpr int32_t kMsgRecordDamaged = 300 * 65536 + 85;
// Message 37 of the same list: the file could not be read.
constexpr int32_t kMsgRecordUnreadable = 300 * 65536 + 37;
// Ends the read with error 1 and message 85.
[[noreturn]] void FailDamagedRecord();

// The state of one model read: the file's version (2000 added to versions below 2000),
// and the flags the model document checks afterwards.
extern int16_t gReadVersionNum;
extern Boolean gBadLink;      // a block named a block type that was not found
extern Boolean gDisconnErr;   // a wire named an object that was not read

int32_t RemainingBytes(CKorvanFile* file);
int32_t ReadRecordTag(CKorvanFile* file);
// Moves back over a tag just read that belongs to the next reader.
void StepBackTag(CKorvanFile* file);
// A 32-bit length, failing with message 85 when it is negative or reaches past the end.
int32_t ReadRecordLength(CKorvanFile* file);
// A count of records that each take at least `minimumSize` bytes: a negative count or one
// that the rest of the file cannot hold fails with message 85.
int32_t BoundRecordCount(CKorvanFile* file, int32_t count, int32_t minimumSize);
void SkipRecordBytes(CKorvanFile* file, int32_t count);
// The next `length` bytes (a length already bounded by ReadRecordLength).
std::vector<uint8_t> ReadChunkBytes(CKorvanFile* file, int32_t length);
void WriteRecordTag(CKorvanFile* file, int32_t tag);
// Whether the file comes from a machine of the other byte order.
bool RecordSwapping(CKorvanFile* file);

// Fields inside a stored image in this machine's order.
namespace stored {
inline int16_t Get16(const uint8_t* p, int32_t at) { int16_t v; std::memcpy(&v, p + at, 2); return v; }
inline int32_t Get32(const uint8_t* p, int32_t at) { int32_t v; std::memcpy(&v, p + at, 4); return v; }
inline void Put16(uint8_t* p, int32_t at, int16_t v) { std::memcpy(p + at, &v, 2); }
inline void Put32(uint8_t* p, int32_t at, int32_t v) { std::memcpy(p + at, &v, 4); }
inline Rect GetRect(const uint8_t* p, int32_t at) {
    return Rect{Get16(p, at), Get16(p, at + 2), Get16(p, at + 4), Get16(p, at + 6)};
}
inline void PutRect(uint8_t* p, int32_t at, const Rect& r) {
    Put16(p, at, r.top); Put16(p, at + 2, r.left); Put16(p, at + 4, r.bottom); Put16(p, at + 6, r.right);
}
// A pointer field is stored as a presence mark: readers only test it against zero, and a
// host address would make two saves of the same model differ.
inline int32_t Mark(const void* p) { return p != nullptr ? 1 : 0; }
}  // namespace stored

// Records of owners that are kept as their bytes, in this machine's byte order, and
// written back where they were read. Each part is a run of whole records.
enum KeptRecordPart : int16_t {
    kKeptClones,        // worksheet or notebook: 'CLPN'
    kKeptDraws,         // worksheet, notebook or block: 'DRAW' records
    kKeptPlotter0,      // block: 'BLKP' with its 'PLTR' and 'PLPT' chunks, slots 0 to 3
    kKeptPlotter3 = kKeptPlotter0 + 3,
    kKeptDynTables,     // block: '*DTL' and its '*DTI' chunks
    kKeptAdvise,        // block: '*ADL' and its '*ADI' chunks
    kKeptEmbeds,        // block: '*EBL', its '*EBI' chunks and their storage
    kKeptSections,      // block: its publish-and-subscribe 'SECS' chunks
    kKeptPartCount
};

class CKeptRecords : public CObject {
    DECLARE_CLASS_INFO(CKeptRecords)
public:
    void IKeptRecords();
    void Dispose() override;

    bool Has(int16_t part) const { return parts[part] != nullptr; }
    void Append(int16_t part, const void* bytes, int32_t count);
    void AppendTag(int16_t part, int32_t tag) { Append(part, &tag, 4); }
    // A chunk: the tag, the 32-bit length, the bytes.
    void AppendChunk(int16_t part, int32_t tag, const std::vector<uint8_t>& bytes);
    void Drop(int16_t part);
    // Writes the part's bytes as they stand; nothing when it is empty.
    void WriteTo(CKorvanFile* file, int16_t part) const;
    // The bytes of the part's chunks, in order (each without its tag and length).
    std::vector<std::vector<uint8_t>> Chunks(int16_t part) const;
    // Appends the part's bytes to the private scrap as they stand (kept records whose
    // framing the scrap shares); nothing when it is empty.
    void PutInScrapAsIs(int16_t part) const;

    Handle parts[kKeptPartCount];
};

// The holder an owner keeps in `slot`, made on first use.
CKeptRecords* KeptRecordsOf(CObject*& slot);
// The private scrap's bytes from `start` to its offset, kept in `part` of `slot`.
void KeepScrapBytes(CObject*& slot, int16_t part, int32_t start);
