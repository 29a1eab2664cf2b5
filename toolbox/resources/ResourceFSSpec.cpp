// toolbox/resources/ResourceFSSpec.cpp
// The Toolbox's ways of naming a resource file (name in the default folder, volume and
// directory, FSSpec), turned into host paths by the File Manager.
#include <sys/stat.h>

#include "toolbox/files/Files.h"
#include "toolbox/resources/ResourceManager.h"
#include "toolbox/resources/Resources.h"

int16_t OpenResFile(ConstStr255Param fileName) {
    return HOpenResFile(0, 0, fileName, fsCurPerm);
}

int16_t HOpenResFile(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, SInt8 permission) {
    std::string path;
    if (OSErr err = MacNameToPath(vRefNum, dirID, fileName, &path); err != noErr) {
        resmgr::SetError(err);
        return kResFileNotOpened;
    }
    return OpenResFileAtPath(path, permission);
}

int16_t FSpOpenResFile(const FSSpec* fsSpec, SInt8 permission) {
    std::string path;
    if (OSErr err = FSSpecToPath(fsSpec, &path); err != noErr) {
        resmgr::SetError(err);
        return kResFileNotOpened;
    }
    return OpenResFileAtPath(path, permission);
}

void CreateResFile(ConstStr255Param fileName) {
    HCreateResFile(0, 0, fileName);
}

void HCreateResFile(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName) {
    std::string path;
    if (OSErr err = MacNameToPath(vRefNum, dirID, fileName, &path); err != noErr) {
        resmgr::SetError(err);
        return;
    }
    CreateResFileAtPath(path);
}

void FSpCreateResFile(const FSSpec* fsSpec, OSType creator, OSType fileType, int16_t scriptTag) {
    std::string path;
    if (OSErr err = FSSpecToPath(fsSpec, &path); err != noErr) {
        resmgr::SetError(err);
        return;
    }
    // A new file gets its type and creator from the File Manager; an existing empty one
    // keeps what it has, as only its resource map is new.
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        if (OSErr err = FSpCreate(fsSpec, creator, fileType, scriptTag); err != noErr) {
            resmgr::SetError(err);
            return;
        }
    }
    CreateResFileAtPath(path);
}
