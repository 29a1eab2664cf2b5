// model/worksheet/KeptRecordReaders.cpp
#include "model/worksheet/KeptRecordReaders.h"

#include <vector>

#include "model/worksheet/RecordFile.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"

namespace {

// Copies draw objects and clone lists from a record file into one part of a CKeptRecords, after
// turning known numbers into this machine's byte order. Two marks inside a draw object tell
// whether a shape chunk and a style chunk follow it, so the object is decoded before the next tag
// can be interpreted. The kept order is that of the file: object, shape, style. Bad framing or a
// failed swap goes to FailDamagedRecord.
constexpr int32_t kDrawObjectSize = 44;
constexpr uint8_t kDrawKindPolygon = 8;
constexpr uint8_t kDrawKindPicture = 17;
constexpr uint8_t kDrawKindPlainText = 19;

// A 'BLKD' chunk that must follow a draw object.
std::vector<uint8_t> ReadDrawData(CKorvanFile* file) {
    if (ReadRecordTag(file) != 'BLKD')
        FailDamagedRecord();
    return ReadChunkBytes(file, ReadRecordLength(file));
}

}  // namespace

void ReadKeptDraws(CKorvanFile* file, CKeptRecords* kept, int16_t part) {
    const bool swap = RecordSwapping(file);
    // Fewer than four bytes cannot hold a tag, so the run ends there without an error.
    while (RemainingBytes(file) >= 4) {
        if (ReadRecordTag(file) != 'DRAW') {
            StepBackTag(file);
            return;
        }
        std::vector<uint8_t> object = ReadChunkBytes(file, ReadRecordLength(file));
        // With 44 bytes present, the fixed offsets below stay inside the record; the last one
        // swapped is the short at 42.
        if (object.size() < size_t(kDrawObjectSize))
            FailDamagedRecord();
        uint8_t* o = object.data();
        if (swap) {
            ByteSwapRect(o + 0);
            for (int32_t at : {8, 10, 12, 36, 40, 42}) ByteSwapShort(o + at);
            ByteSwapRect(o + 28);
            // The two data marks are only tested against zero, but kept in this
            // machine's order like every other number of the record.
            ByteSwapLong(o + 14);
            ByteSwapLong(o + 18);
        }
        const uint8_t kind = o[23];
        const bool hasShape = stored::Get32(o, 14) != 0;   // presence marks: order-free
        const bool hasStyle = stored::Get32(o, 18) != 0;
        // Appended before its data chunks are read, so a failure in one of those leaves the object
        // already in kept.
        kept->AppendChunk(part, 'DRAW', object);
        if (hasShape) {
            std::vector<uint8_t> shape = ReadDrawData(file);
            if (swap && kind == kDrawKindPicture) {
                // ByteSwapPict is given no length, so the size is tested here; the polygon swapper
                // gets the size and reports failure itself. Other kinds keep their shape bytes as
                // read.
                if (shape.size() < 10) FailDamagedRecord();
                ByteSwapPict(shape.data());
            } else if (swap && kind == kDrawKindPolygon) {
                if (!ByteSwapPoly(true, shape.data(), int32_t(shape.size()))) FailDamagedRecord();
            }
            kept->AppendChunk(part, 'BLKD', shape);
        }
        if (hasStyle) {
            std::vector<uint8_t> style = ReadDrawData(file);
            // For pictures and plain text the second chunk is kept as read, whatever the file's
            // byte order.
            if (swap && kind != kDrawKindPicture && kind != kDrawKindPlainText &&
                !ByteSwapStyle(true, style.data(), int32_t(style.size())))
                FailDamagedRecord();
            kept->AppendChunk(part, 'BLKD', style);
        }
    }
}

void ReadKeptClones(CKorvanFile* file, CKeptRecords* kept, int16_t part) {
    std::vector<uint8_t> clones = ReadChunkBytes(file, ReadRecordLength(file));
    // The swap comes before the append, so a damaged list adds nothing to kept.
    if (RecordSwapping(file) && !ByteSwapCloneClient(true, clones.data(), int32_t(clones.size())))
        FailDamagedRecord();
    kept->AppendChunk(part, 'CLPN', clones);
}
