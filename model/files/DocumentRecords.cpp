// model/files/DocumentRecords.cpp
#include "model/files/DocumentRecords.h"

#include <algorithm>
#include <cstring>

#include "model/worksheet/RecordFile.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/TextToNumber.h"

using namespace stored;

namespace {

// Moves a model file past one '*ADL' record and the records counted in it; with any other tag
// next, the file is left where it was.
std::vector<uint8_t> ReadBytes(CKorvanFile* file, int32_t n) {
    std::vector<uint8_t> bytes(static_cast<size_t>(n), 0);
    if (n > 0)
        file->ReadSome(bytes.data(), n);
    return bytes;
}

}  // namespace

void SkipKorvanAdvise(CKorvanFile* file) {
    if (ReadRecordTag(file) != '*ADL') {
        StepBackTag(file);
        return;
    }
    std::vector<uint8_t> header = ReadBytes(file, ReadRecordLength(file));
    if (header.size() < 4)
        FailDamagedRecord();
    if (RecordSwapping(file))
        ByteSwapLong(header.data());
    // The count is put in this machine's order first, then bounded at 8 bytes a record, the least
    // that a tag and a length take.
    int32_t count = BoundRecordCount(file, Get32(header.data(), 0), 8);
    for (int32_t i = 0; i < count; ++i) {
        ReadRecordTag(file);
        SkipRecordBytes(file, ReadRecordLength(file));
    }
}
