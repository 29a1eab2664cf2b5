// framework/docs/CFile.cpp
#include "framework/docs/CFile.h"

#include <cstring>

#include "framework/core/Failure.h"
#include "framework/docs/FileServices.h"

// Keeps a file's volume, directory and name and hands the three to the File Manager for each
// operation on disk. SpecifyHFS, and through it SFSpecify, ends in SpecifyFSSpec, which stores the
// fields, while Specify fills them itself. Errors from those calls go to FailOSErr, except in
// ExistsOnDisk, which answers false for them.
DEFINE_CLASS_INFO(CFile, CObject)

namespace {

void FileCopyPString(Str255 dst, ConstStr255Param src) {
    // Byte 0 of a Pascal string is its length, so a 5-character name moves 6 bytes.
    std::memmove(dst, src, size_t(src[0]) + 1);
}

}  // namespace

void CFile::IFile() {
    name[0] = 0;
    volNum = 0;
    dirID = 0;
}

void CFile::Specify(ConstStr255Param aName, int16_t aVolNum) {
    FileCopyPString(name, aName);
    volNum = aVolNum;
    dirID = 0;
}

void CFile::SpecifyHFS(ConstStr255Param aName, int16_t aVolNum, int32_t aDirID) {
    FSSpec fsSpec;
    fsSpec.vRefNum = aVolNum;
    fsSpec.parID = aDirID;
    FileCopyPString(fsSpec.name, aName);
    SpecifyFSSpec(fsSpec);
}

void CFile::SFSpecify(const SFReply& reply) {
    int16_t vol = 0;
    int32_t dir = 0;
    int32_t procID = 0;
    // The reply names its folder by a working-directory number; this splits it into the volume and
    // directory id that the fields hold.
    FailOSErr(GetWDInfo(reply.vRefNum, &vol, &dir, &procID));
    SpecifyHFS(reply.fName, vol, dir);
}

void CFile::SpecifyFSSpec(const FSSpec& fsSpec) {
    volNum = fsSpec.vRefNum;
    dirID = fsSpec.parID;
    FileCopyPString(name, fsSpec.name);
}

void CFile::ResolveFileAlias() {
    if ((gSystem.flags1 & kSystemHasAliasManager) == 0)
        return;
    FSSpec fsSpec;
    FailOSErr(FSMakeFSSpec(volNum, dirID, name, &fsSpec));
    Boolean targetIsFolder = false;
    Boolean wasAliased = false;
    FailOSErr(ResolveAliasFile(&fsSpec, true, &targetIsFolder, &wasAliased));
    // Checked before the fields change, so that a refused alias leaves the file named as
    // it was rather than naming a folder.
    if (targetIsFolder)
        Failure(paramErr, 0);
    if (wasAliased) {
        FileCopyPString(name, fsSpec.name);
        dirID = fsSpec.parID;
        volNum = fsSpec.vRefNum;
    }
}

void CFile::Open(SInt8) {}

void CFile::Close() {}

Boolean CFile::ExistsOnDisk() {
    Str255 copy;
    FileCopyPString(copy, name);
    FInfo info;
    // Every error counts as absence, not only a missing file.
    return HGetFInfo(volNum, dirID, copy, &info) == noErr;
}

void CFile::GetName(Str255 aName) {
    FileCopyPString(aName, name);
}

void CFile::GetMacFileInfo(FInfo* info) {
    Str255 copy;
    FileCopyPString(copy, name);
    FailOSErr(HGetFInfo(volNum, dirID, copy, info));
}

void CFile::SetMacFileInfo(const FInfo* info) {
    Str255 copy;
    FileCopyPString(copy, name);
    FailOSErr(HSetFInfo(volNum, dirID, copy, info));
}

void CFile::GetFSSpec(FSSpec* fsSpec) {
    GetName(fsSpec->name);
    fsSpec->parID = dirID;
    fsSpec->vRefNum = volNum;
}

void CFile::CreateNew(OSType creator, OSType fileType) {
    // The host may put up its own boxes while the file is made; the flag lets the
    // program's windows repaint under them.
    gl_InWinDialog = 1;
    OSErr err = HCreate(volNum, dirID, name, creator, fileType);
    gl_InWinDialog = 0;
    // Raised only once the flag is back to 0, because a failure leaves the method at this point.
    FailOSErr(err);
}

void CFile::ThrowOut() {
    Close();
    Boolean wasLocked = Lock(true);
    OSErr err = HDelete(volNum, dirID, name);
    // The earlier lock state returns before a failed delete can leave the method.
    Lock(wasLocked);
    FailOSErr(err);
}

void CFile::ChangeName(ConstStr255Param newName) {
    FailOSErr(HRename(volNum, dirID, name, newName));
    FileCopyPString(name, newName);
}

void CFile::Dispose() {
    // Close is virtual, so a subclass closes its fork here while the object still exists.
    Close();
    CObject::Dispose();
}
