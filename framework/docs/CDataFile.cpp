// framework/docs/CDataFile.cpp
#include "framework/docs/CDataFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "toolbox/memory/Memory.h"

DEFINE_CLASS_INFO(CDataFile, CFile)

// While the fork is held, reads are served from a stretch of it read ahead in one go, and
// writes gather in one buffer that reaches the fork in one write when it is full, when the
// writing moves elsewhere or something must see the fork as written, and at the release.
// Both buffers are bounded, so a file of any size costs a few system calls per megabyte
// and no more memory than they hold.
struct CDataFile::MemoryImage {
    int64_t length = 0;              // the fork's, with the gathered writes
    int64_t mark = 0;
    bool canWrite = false;
    std::vector<uint8_t> ahead;      // the fork's bytes from aheadAt, as read
    int64_t aheadAt = 0;
    std::vector<uint8_t> gathered;   // bytes to go to the fork at gatheredAt
    int64_t gatheredAt = 0;
};

namespace {
constexpr int64_t kMaxForkLength = 0x7FFFFFFF;   // marks and lengths are signed 32-bit
// ioFCBFlags bit 8: the access path may write.
constexpr int16_t kFCBWritePermission = 0x0100;
// The most either buffer holds; a read or write at least this long goes to the fork as it is.
constexpr size_t kBufferBytes = size_t{1} << 20;

// The buffers of the last file released, kept for the next: memory that has been used
// costs far less to fill again than memory taken new.
std::vector<uint8_t> gSpareBuffers[2];

std::vector<uint8_t> TakeSpare(int which) {
    std::vector<uint8_t> buffer = std::move(gSpareBuffers[which]);
    buffer.clear();
    return buffer;
}

void Reserve(std::vector<uint8_t>& bytes) {
    try {
        bytes.reserve(kBufferBytes);
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
}
}  // namespace

void CDataFile::IDataFile() {
    IFile();
    refNum = 0;
    memory = nullptr;
}

void CDataFile::HoldInMemory() {
    if (memory != nullptr) return;
    FCBPBRec fcb{};
    fcb.ioRefNum = refNum;
    FailOSErr(PBGetFCBInfoSync(&fcb));
    int32_t length = 0, mark = 0;
    FailOSErr(GetEOF(refNum, &length));
    FailOSErr(GetFPos(refNum, &mark));
    auto image = std::make_unique<MemoryImage>();
    image->ahead = TakeSpare(0);
    image->gathered = TakeSpare(1);
    image->length = length;
    image->mark = mark;
    image->canWrite = (fcb.ioFCBFlags & kFCBWritePermission) != 0;
    memory = image.release();
}

OSErr CDataFile::WriteGathered() {
    std::vector<uint8_t>& gathered = memory->gathered;
    if (gathered.empty()) return noErr;
    // What was read ahead may hold the bytes these replace.
    memory->ahead.clear();
    if (OSErr err = SetFPos(refNum, fsFromStart, static_cast<int32_t>(memory->gatheredAt))) return err;
    int32_t count = static_cast<int32_t>(gathered.size());
    if (OSErr err = FSWrite(refNum, &count, gathered.data())) return err;
    gathered.clear();
    return noErr;
}

OSErr CDataFile::WriteMemoryBack() {
    if (OSErr err = WriteGathered()) return err;
    return SetFPos(refNum, fsFromStart, static_cast<int32_t>(memory->mark));
}

void CDataFile::ForgetMemory() {
    for (int which : {0, 1}) {
        std::vector<uint8_t>& buffer = which == 0 ? memory->ahead : memory->gathered;
        if (buffer.capacity() <= kBufferBytes && buffer.capacity() > gSpareBuffers[which].capacity())
            gSpareBuffers[which] = std::move(buffer);
    }
    delete memory;
    memory = nullptr;
}

void CDataFile::ReleaseMemory() {
    if (memory == nullptr) return;
    const OSErr err = WriteMemoryBack();
    ForgetMemory();
    FailOSErr(err);
}

void CDataFile::Open(SInt8 permission) {
    Boolean wasLocked = Lock(true);
    int16_t ref = 0;
    OSErr err = HOpen(volNum, dirID, name, permission, &ref);
    Lock(wasLocked);
    FailOSErr(err);
    refNum = ref;
}

void CDataFile::Close() {
    OSErr written = noErr;
    if (memory != nullptr) {
        written = refNum > 0 ? WriteMemoryBack() : OSErr{noErr};
        ForgetMemory();
    }
    if (refNum > 0) {
        // Cleared first, so that a failing close leaves no stale number behind.
        int16_t ref = refNum;
        refNum = 0;
        FailOSErr(FSClose(ref));
    }
    FailOSErr(written);
}

void CDataFile::SetLength(int32_t length) {
    if (memory != nullptr) {
        if (!memory->canWrite) Failure(wrPermErr, 0);
        if (length < 0) Failure(paramErr, 0);
        FailOSErr(WriteGathered());
        FailOSErr(SetEOF(refNum, length));
        memory->ahead.clear();
        memory->length = length;
        memory->mark = std::min<int64_t>(memory->mark, length);
        return;
    }
    FailOSErr(SetEOF(refNum, length));
}

int32_t CDataFile::GetLength() {
    if (memory != nullptr) return static_cast<int32_t>(memory->length);
    int32_t length = 0;
    FailOSErr(GetEOF(refNum, &length));
    return length;
}

void CDataFile::SetMark(int32_t offset, int16_t positionMode) {
    if (memory != nullptr) {
        const int64_t length = memory->length;
        int64_t position = 0;
        switch (positionMode) {
            case fsAtMark: position = memory->mark; break;
            case fsFromStart: position = offset; break;
            case fsFromLEOF: position = length + offset; break;
            case fsFromMark: position = memory->mark + offset; break;
            default: Failure(paramErr, 0);
        }
        if (position < 0) Failure(posErr, 0);
        if (position > length) {
            memory->mark = length;
            Failure(eofErr, 0);
        }
        memory->mark = position;
        return;
    }
    FailOSErr(SetFPos(refNum, positionMode, offset));
}

int32_t CDataFile::GetMark() {
    if (memory != nullptr) return static_cast<int32_t>(memory->mark);
    int32_t position = 0;
    FailOSErr(GetFPos(refNum, &position));
    return position;
}

Handle CDataFile::ReadAll() {
    Handle data = nullptr;
    if (memory != nullptr) {
        // The fork as written so far, read whole; the mark then stands at its end.
        FailOSErr(WriteGathered());
        memory->mark = memory->length;
    }
    TRY {
        int32_t length = 0;
        FailOSErr(GetEOF(refNum, &length));
        data = NewHandleCanFail(length);
        FailNIL(data);
        FailOSErr(SetFPos(refNum, fsFromStart, 0));
        if (length > 0) {
            SignedByte state = HGetState(data);
            HLock(data);
            int32_t count = length;
            OSErr err = FSRead(refNum, &count, *data);
            HSetState(data, state);
            FailOSErr(err);
        }
    } CATCH {
        __ForgetHandle(data);
    } ENDTRY
    return data;
}

void CDataFile::ReadSome(void* buffer, int32_t count) {
    if (memory != nullptr) {
        if (count < 0 || (buffer == nullptr && count > 0)) Failure(paramErr, 0);
        const int64_t available = memory->length - memory->mark;
        const int64_t done = std::min<int64_t>(count, std::max<int64_t>(available, 0));
        if (done > 0) ReadHeld(static_cast<uint8_t*>(buffer), done);
        if (done < count) Failure(eofErr, 0);
        return;
    }
    int32_t read = count;
    FailOSErr(FSRead(refNum, &read, buffer));
}

// `count` bytes at the mark, all inside the fork as written: from what was read ahead, read
// ahead again where it ends, or straight from the fork when they are many.
void CDataFile::ReadHeld(uint8_t* to, int64_t count) {
    const int64_t from = memory->mark;
    // Bytes still gathered reach the fork before it is read.
    if (!memory->gathered.empty()) FailOSErr(WriteGathered());
    std::vector<uint8_t>& ahead = memory->ahead;
    int64_t copied = 0;
    while (copied < count) {
        const int64_t at = from + copied;
        const int64_t wanted = count - copied;
        if (at >= memory->aheadAt && at < memory->aheadAt + static_cast<int64_t>(ahead.size())) {
            const int64_t n = std::min<int64_t>(wanted, memory->aheadAt + static_cast<int64_t>(ahead.size()) - at);
            std::memcpy(to + copied, ahead.data() + (at - memory->aheadAt), static_cast<size_t>(n));
            copied += n;
            memory->mark += n;
            continue;
        }
        FailOSErr(SetFPos(refNum, fsFromStart, static_cast<int32_t>(at)));
        if (wanted >= static_cast<int64_t>(kBufferBytes)) {
            int32_t n = static_cast<int32_t>(wanted);
            const OSErr err = FSRead(refNum, &n, to + copied);
            memory->mark += n;
            FailOSErr(err);
            copied += n;
            continue;
        }
        if (ahead.capacity() < kBufferBytes) Reserve(ahead);
        ahead.clear();
        int32_t n = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(kBufferBytes), memory->length - at));
        ahead.resize(static_cast<size_t>(n));   // within the room reserved: nothing moves
        memory->aheadAt = at;
        const OSErr err = FSRead(refNum, &n, ahead.data());
        ahead.resize(static_cast<size_t>(n));
        if (err != noErr && n == 0) FailOSErr(err);
    }
}

// A scratch name beside the file: its own name with a mark and a digit (0 to 9, the next
// when a file of that name is there already), cut to the longest name allowed.
static void ScratchName(ConstStr255Param name, int attempt, Str255 scratch) {
    static constexpr unsigned char kMark[] = "~saving";
    constexpr int kMarkLength = sizeof kMark - 1;
    int keep = name[0];
    if (keep + kMarkLength + 1 > 255) keep = 255 - kMarkLength - 1;
    scratch[0] = static_cast<unsigned char>(keep + kMarkLength + 1);
    std::memcpy(scratch + 1, name + 1, static_cast<size_t>(keep));
    std::memcpy(scratch + 1 + keep, kMark, kMarkLength);
    scratch[scratch[0]] = static_cast<unsigned char>('0' + attempt);
}

// The new content is written whole to a scratch file in the same folder, flushed, and
// renamed over the file: a failed write (a full disk, a folder that may not be written)
// leaves the old file as it was, and the failure carries the error that stopped it.
void CDataFile::WriteAll(Handle data) {
    // The whole fork is replaced: what memory held goes.
    if (memory != nullptr) ForgetMemory();
    FCBPBRec fcb{};
    fcb.ioRefNum = refNum;
    FailOSErr(PBGetFCBInfoSync(&fcb));
    if ((fcb.ioFCBFlags & kFCBWritePermission) == 0) Failure(wrPermErr, 0);
    FInfo info{};
    FailOSErr(HGetFInfo(volNum, dirID, name, &info));
    // The scratch file goes beside the file itself, also when this one names it by a link.
    FSSpec target{};
    target.vRefNum = volNum;
    target.parID = dirID;
    std::memcpy(target.name, name, size_t(name[0]) + 1);
    Boolean isFolder = false, wasAliased = false;
    FailOSErr(ResolveAliasFile(&target, true, &isFolder, &wasAliased));
    const int16_t vol = target.vRefNum;
    const int32_t dir = target.parID;

    // A file of the scratch name (another's, or one a cut-short save left) is never touched.
    Str255 scratch;
    OSErr err = dupFNErr;
    for (int attempt = 0; attempt < 10 && err == dupFNErr; ++attempt) {
        ScratchName(target.name, attempt, scratch);
        err = HCreate(vol, dir, scratch, info.fdCreator, info.fdType);
    }
    FailOSErr(err);

    const int32_t length = GetHandleSize(data);
    int16_t scratchRef = 0;
    TRY {
        FailOSErr(HOpen(vol, dir, scratch, fsWrPerm, &scratchRef));
        SignedByte state = HGetState(data);
        HLock(data);
        int32_t count = length;
        OSErr writeErr = FSWrite(scratchRef, &count, *data);
        HSetState(data, state);
        FailOSErr(writeErr);
        FailOSErr(FlushVol(nullptr, vol));
        const int16_t closing = scratchRef;
        scratchRef = 0;
        FailOSErr(FSClose(closing));
        FSSpec from{};
        from.vRefNum = vol;
        from.parID = dir;
        std::memcpy(from.name, scratch, size_t(scratch[0]) + 1);
        FailOSErr(FSpReplaceFile(&from, &target));
    } CATCH {
        if (scratchRef != 0) FSClose(scratchRef);
        HDelete(vol, dir, scratch);
    } ENDTRY
    // The mark after the data, as after writing it in place; the rename reaches the disk.
    FailOSErr(SetFPos(refNum, fsFromStart, length));
    FailOSErr(FlushVol(nullptr, volNum));
}

void CDataFile::WriteSome(const void* buffer, int32_t count) {
    if (memory != nullptr) {
        if (count < 0 || (buffer == nullptr && count > 0)) Failure(paramErr, 0);
        if (!memory->canWrite) Failure(wrPermErr, 0);
        // A fork cannot grow past what a signed 32-bit length can say.
        const int64_t done = std::min<int64_t>(count, std::max<int64_t>(kMaxForkLength - memory->mark, 0));
        if (done > 0) WriteHeld(static_cast<const uint8_t*>(buffer), done);
        if (done < count) Failure(dskFulErr, 0);
        return;
    }
    int32_t written = count;
    FailOSErr(FSWrite(refNum, &written, buffer));
}

// `count` bytes at the mark: gathered after the bytes before them, or straight to the fork
// when they are many.
void CDataFile::WriteHeld(const uint8_t* from, int64_t count) {
    std::vector<uint8_t>& gathered = memory->gathered;
    const int64_t at = memory->mark;
    const bool follows = !gathered.empty() && at == memory->gatheredAt + static_cast<int64_t>(gathered.size());
    if (!gathered.empty() && (!follows || gathered.size() + static_cast<size_t>(count) > kBufferBytes))
        FailOSErr(WriteGathered());
    // What was read ahead over these bytes no longer holds.
    if (at < memory->aheadAt + static_cast<int64_t>(memory->ahead.size()) && memory->aheadAt < at + count)
        memory->ahead.clear();
    if (count >= static_cast<int64_t>(kBufferBytes)) {
        FailOSErr(SetFPos(refNum, fsFromStart, static_cast<int32_t>(at)));
        int32_t n = static_cast<int32_t>(count);
        const OSErr err = FSWrite(refNum, &n, from);
        memory->mark += n;
        memory->length = std::max(memory->length, memory->mark);
        FailOSErr(err);
        return;
    }
    if (gathered.empty()) {
        if (gathered.capacity() < kBufferBytes) Reserve(gathered);
        memory->gatheredAt = at;
    }
    gathered.insert(gathered.end(), from, from + count);   // within the room reserved
    memory->mark += count;
    memory->length = std::max(memory->length, memory->mark);
}
