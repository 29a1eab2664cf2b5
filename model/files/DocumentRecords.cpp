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

constexpr int32_t kBreakpointSize = 244;
constexpr int16_t kFieldBreakpointVersion = 2802;

void Append(std::vector<uint8_t>& out, const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}
void AppendLong(std::vector<uint8_t>& out, int32_t v) { Append(out, &v, 4); }

std::vector<uint8_t> ReadBytes(CKorvanFile* file, int32_t n) {
    std::vector<uint8_t> bytes(static_cast<size_t>(n), 0);
    if (n > 0)
        file->ReadSome(bytes.data(), n);
    return bytes;
}

}  // namespace

std::vector<uint8_t> ReadBreakpointRecords(CKorvanFile* file) {
    std::vector<uint8_t> out;
    if (ReadRecordTag(file) != 'BRKP') {
        StepBackTag(file);
        return out;
    }
    const bool swap = RecordSwapping(file);
    int32_t length = ReadRecordLength(file);
    if (length < 4)
        FailDamagedRecord();
    int32_t count;
    file->ReadLong(&count);
    SkipRecordBytes(file, length - 4);
    count = BoundRecordCount(file, count, 4);
    AppendLong(out, 'BRKP');
    AppendLong(out, 4);
    AppendLong(out, count);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t r[kBreakpointSize] = {};
        int32_t stored = ReadRecordLength(file);
        if (gReadVersionNum < kFieldBreakpointVersion) {
            file->ReadSome(r, std::min(stored, kBreakpointSize));
            SkipRecordBytes(file, stored - std::min(stored, kBreakpointSize));
            if (swap)
                for (int32_t at : {0, 4, 8, 12}) ByteSwapLong(r + at);
            const double noValue = DOUBLENANU;
            std::memcpy(r + 236, &noValue, 8);
        } else {
            for (int32_t at : {0, 4, 8, 12}) {
                int32_t v;
                file->ReadLong(&v);
                Put32(r, at, v);
            }
            file->ReadSome(r + 16, 4 + 3 * 64);   // four bytes, three names
            SkipRecordBytes(file, 8);             // the cached locations mean nothing
            file->ReadSome(r + 220, 16);
            double threshold;
            file->ReadEXTENDED(&threshold);
            std::memcpy(r + 236, &threshold, 8);
        }
        Put32(r, 212, 0);
        Put32(r, 216, 0);
        AppendLong(out, kBreakpointSize);
        Append(out, r, kBreakpointSize);
    }
    return out;
}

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
    int32_t count = BoundRecordCount(file, Get32(header.data(), 0), 8);
    for (int32_t i = 0; i < count; ++i) {
        ReadRecordTag(file);
        SkipRecordBytes(file, ReadRecordLength(file));
    }
}
