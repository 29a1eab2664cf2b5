// framework/docs/CDataFile.cpp
#include "framework/docs/CDataFile.h"

#include <cstring>

#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "toolbox/memory/Memory.h"

DEFINE_CLASS_INFO(CDataFile, CFile)

void CDataFile::IDataFile() {
    IFile();
    refNum = 0;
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
    if (refNum > 0) {
        // Cleared first, so that a failing close leaves no stale number behind.
        int16_t ref = refNum;
        refNum = 0;
        FailOSErr(FSClose(ref));
    }
}

void CDataFile::SetLength(int32_t length) {
    FailOSErr(SetEOF(refNum, length));
}

int32_t CDataFile::GetLength() {
    int32_t length = 0;
    FailOSErr(GetEOF(refNum, &length));
    return length;
}

void CDataFile::SetMark(int32_t offset, int16_t positionMode) {
    FailOSErr(SetFPos(refNum, positionMode, offset));
}

int32_t CDataFile::GetMark() {
    int32_t position = 0;
    FailOSErr(GetFPos(refNum, &position));
    return position;
}

Handle CDataFile::ReadAll() {
    Handle data = nullptr;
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
    int32_t read = count;
    FailOSErr(FSRead(refNum, &read, buffer));
}

// ioFCBFlags bit 8: the access path may write.
static constexpr int16_t kFCBWritePermission = 0x0100;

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
    int32_t written = count;
    FailOSErr(FSWrite(refNum, &written, buffer));
}
