// framework/docs/CDataFile.cpp
#include "framework/docs/CDataFile.h"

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

void CDataFile::WriteAll(Handle data) {
    int32_t length = GetHandleSize(data);
    FailOSErr(SetFPos(refNum, fsFromStart, 0));
    SignedByte state = HGetState(data);
    HLock(data);
    int32_t count = length;
    OSErr err = FSWrite(refNum, &count, *data);
    HSetState(data, state);
    FailOSErr(err);
    FailOSErr(SetEOF(refNum, length));
    FailOSErr(FlushVol(nullptr, volNum));
}

void CDataFile::WriteSome(const void* buffer, int32_t count) {
    int32_t written = count;
    FailOSErr(FSWrite(refNum, &written, buffer));
}
