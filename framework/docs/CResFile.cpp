// framework/docs/CResFile.cpp
#include "framework/docs/CResFile.h"

#include "framework/core/Failure.h"
#include "framework/docs/FileServices.h"
#include "toolbox/resources/Resources.h"

// Runs a CFile through the Resource Manager, with refNum as the shared state: Open sets it, Close
// returns it to 0, and MakeCurrent and Update pass it on, so they belong between the two.
DEFINE_CLASS_INFO(CResFile, CFile)

void CResFile::IResFile() {
    IFile();
    refNum = 0;
}

void CResFile::Open(SInt8 permission) {
    NoSharingError();
    Boolean wasLocked = Lock(true);
    refNum = HOpenResFile(volNum, dirID, name, permission);
    Lock(wasLocked);
    if (refNum == kResFileNotOpened) {
        refNum = 0;
        OSErr err = ResError();
        // A refused open is never taken for success, even when no error was recorded.
        Failure(err != noErr ? err : static_cast<OSErr>(resFNotFound), 0);
    }
}

void CResFile::Close() {
    if (refNum > 0) {
        CloseResFile(refNum);
        // Cleared before the flush, which can fail, so that a second Close does not close the same
        // number again.
        refNum = 0;
        FailOSErr(FlushVol(nullptr, volNum));
    }
}

void CResFile::CreateNew(OSType, OSType) {
    Boolean wasLocked = Lock(true);
    HCreateResFile(volNum, dirID, name);
    Lock(wasLocked);
    FailResError();
}

void CResFile::MakeCurrent() {
    UseResFile(refNum);
}

Boolean CResFile::IsOpen() {
    return refNum != 0;
}

Boolean CResFile::HasResFork() {
    HParamBlockRec pb = {};
    pb.fileParam.ioNamePtr = name;
    pb.fileParam.ioVRefNum = volNum;
    pb.fileParam.ioDirID = dirID;
    // Index 0 makes the call look the file up by ioNamePtr instead of by position in the folder.
    pb.fileParam.ioFDirIndex = 0;
    FailOSErr(PBHGetFInfoSync(&pb));
    return pb.fileParam.ioFlRLgLen != 0;
}

void CResFile::Update() {
    UpdateResFile(refNum);
    FailResError();
    FailOSErr(FlushVol(nullptr, volNum));
}
