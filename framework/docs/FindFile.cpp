// framework/docs/FindFile.cpp
#include "framework/docs/FindFile.h"

#include <cstring>

#include "framework/core/CSpinner.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "toolbox/files/Files.h"

int32_t FindFileInVol(ConstStr255Param name, int16_t vRefNum, int32_t dirID) {
    Str255 copy;
    std::memcpy(copy, name, name[0] + 1u);
    CInfoPBRec pb{};
    pb.hFileInfo.ioVRefNum = vRefNum;
    pb.hFileInfo.ioNamePtr = copy;
    pb.hFileInfo.ioDirID = dirID;
    pb.hFileInfo.ioFDirIndex = 0;
    if (PBGetCatInfoSync(&pb) == noErr && (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) == 0) return dirID;
    Str255 entry;
    for (int16_t index = 1;; ++index) {
        if (gSpinCursor != nullptr) gSpinCursor->Spin();
        if (AbortInQueueTCL()) Failure(kSilentCancel, 0);
        pb = CInfoPBRec{};
        entry[0] = 0;
        pb.hFileInfo.ioVRefNum = vRefNum;
        pb.hFileInfo.ioNamePtr = entry;
        pb.hFileInfo.ioDirID = dirID;
        pb.hFileInfo.ioFDirIndex = index;
        if (PBGetCatInfoSync(&pb) != noErr) return 0;
        if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask)
            if (int32_t found = FindFileInVol(name, vRefNum, pb.dirInfo.ioDrDirID)) return found;
    }
}
