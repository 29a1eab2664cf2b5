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

// The fork's bytes and position while the file is held in memory.
struct CDataFile::MemoryImage {
    std::vector<uint8_t> bytes;
    int64_t mark = 0;
    bool canWrite = false;
    bool changed = false;
};

namespace {
constexpr int64_t kMaxForkLength = 0x7FFFFFFF;   // marks and lengths are signed 32-bit
// Writes held in memory that would make the image longer than this go to the fork instead:
// a file with huge arrays (a damaged one can claim gigabytes) is never copied whole into
// memory, while a model of 100,000 blocks (about 35 MB) still reaches the disk in one write.
constexpr int64_t kMostHeldForWriting = int64_t{64} << 20;
// ioFCBFlags bit 8: the access path may write.
constexpr int16_t kFCBWritePermission = 0x0100;

// Memory for the fork's bytes, or the failure a full memory raises.
void Resize(std::vector<uint8_t>& bytes, size_t size) {
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
}
void Append(std::vector<uint8_t>& bytes, const uint8_t* from, const uint8_t* to) {
    try {
        bytes.insert(bytes.end(), from, to);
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
    Resize(image->bytes, static_cast<size_t>(length));
    if (length > 0) {
        FailOSErr(SetFPos(refNum, fsFromStart, 0));
        int32_t count = length;
        const OSErr err = FSRead(refNum, &count, image->bytes.data());
        SetFPos(refNum, fsFromStart, mark);
        FailOSErr(err);
    }
    image->mark = mark;
    image->canWrite = (fcb.ioFCBFlags & kFCBWritePermission) != 0;
    memory = image.release();
}

OSErr CDataFile::WriteMemoryBack() {
    const int32_t length = static_cast<int32_t>(memory->bytes.size());
    if (memory->changed) {
        if (OSErr err = SetEOF(refNum, length)) return err;
        if (OSErr err = SetFPos(refNum, fsFromStart, 0)) return err;
        int32_t count = length;
        if (OSErr err = FSWrite(refNum, &count, memory->bytes.data())) return err;
        memory->changed = false;
    }
    return SetFPos(refNum, fsFromStart, static_cast<int32_t>(memory->mark));
}

void CDataFile::ReleaseMemory() {
    if (memory == nullptr) return;
    const OSErr err = WriteMemoryBack();
    delete memory;
    memory = nullptr;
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
        delete memory;
        memory = nullptr;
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
    if (memory != nullptr && memory->canWrite && length > kMostHeldForWriting &&
        length > static_cast<int64_t>(memory->bytes.size()))
        ReleaseMemory();
    if (memory != nullptr) {
        if (!memory->canWrite) Failure(wrPermErr, 0);
        if (length < 0) Failure(paramErr, 0);
        Resize(memory->bytes, static_cast<size_t>(length));
        memory->mark = std::min<int64_t>(memory->mark, length);
        memory->changed = true;
        return;
    }
    FailOSErr(SetEOF(refNum, length));
}

int32_t CDataFile::GetLength() {
    if (memory != nullptr) return static_cast<int32_t>(memory->bytes.size());
    int32_t length = 0;
    FailOSErr(GetEOF(refNum, &length));
    return length;
}

void CDataFile::SetMark(int32_t offset, int16_t positionMode) {
    if (memory != nullptr) {
        const int64_t length = static_cast<int64_t>(memory->bytes.size());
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
        const int32_t length = static_cast<int32_t>(memory->bytes.size());
        data = NewHandleCanFail(length);
        FailNIL(data);
        if (length > 0) std::memcpy(*data, memory->bytes.data(), static_cast<size_t>(length));
        memory->mark = length;
        return data;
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
        const int64_t available = static_cast<int64_t>(memory->bytes.size()) - memory->mark;
        const int64_t done = std::min<int64_t>(count, std::max<int64_t>(available, 0));
        if (done > 0) std::memcpy(buffer, memory->bytes.data() + memory->mark, static_cast<size_t>(done));
        memory->mark += done;
        if (done < count) Failure(eofErr, 0);
        return;
    }
    int32_t read = count;
    FailOSErr(FSRead(refNum, &read, buffer));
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
    delete memory;
    memory = nullptr;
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
    if (memory != nullptr && memory->canWrite && count > 0 && memory->mark + count > kMostHeldForWriting &&
        memory->mark + count > static_cast<int64_t>(memory->bytes.size()))
        ReleaseMemory();   // what memory holds goes first, the rest straight to the fork
    if (memory != nullptr) {
        if (count < 0 || (buffer == nullptr && count > 0)) Failure(paramErr, 0);
        if (!memory->canWrite) Failure(wrPermErr, 0);
        // A fork cannot grow past what a signed 32-bit length can say.
        const int64_t done = std::min<int64_t>(count, std::max<int64_t>(kMaxForkLength - memory->mark, 0));
        // Over what is there, then past the end: appended bytes are never zeroed first.
        const auto* from = static_cast<const uint8_t*>(buffer);
        const size_t at = static_cast<size_t>(memory->mark);
        const size_t over = std::min(static_cast<size_t>(done), memory->bytes.size() - at);
        if (over > 0) std::memcpy(memory->bytes.data() + at, from, over);
        Append(memory->bytes, from + over, from + done);
        memory->mark += done;
        memory->changed = memory->changed || done > 0;
        if (done < count) Failure(dskFulErr, 0);
        return;
    }
    int32_t written = count;
    FailOSErr(FSWrite(refNum, &written, buffer));
}
