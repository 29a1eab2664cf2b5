// framework/docs/FindFile.cpp
#include "framework/docs/FindFile.h"

#include <cstring>
#include <set>

#include "framework/core/CSpinner.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "toolbox/files/Files.h"

namespace {

// A tree deeper than this is not searched further.
constexpr int kMaxDepth = 64;

int32_t SearchFolder(ConstStr255Param name, int16_t vRefNum, int32_t dirID, int depth, std::set<int32_t>& seen) {
    // A folder reached twice (through a mount inside itself) is searched once.
    if (!seen.insert(dirID).second) return 0;
    Str255 copy;
    std::memcpy(copy, name, name[0] + 1u);
    CInfoPBRec pb{};
    pb.hFileInfo.ioVRefNum = vRefNum;
    pb.hFileInfo.ioNamePtr = copy;
    pb.hFileInfo.ioDirID = dirID;
    pb.hFileInfo.ioFDirIndex = 0;
    if (PBGetCatInfoSync(&pb) == noErr && (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) == 0) return dirID;
    if (depth >= kMaxDepth) return 0;
    Str255 entry;
    for (int16_t index = 1; index > 0; ++index) {
        if (gSpinCursor != nullptr) gSpinCursor->Spin();
        if (AbortInQueueTCL()) Failure(kSilentCancel, 0);
        pb = CInfoPBRec{};
        entry[0] = 0;
        pb.hFileInfo.ioVRefNum = vRefNum;
        pb.hFileInfo.ioNamePtr = entry;
        pb.hFileInfo.ioDirID = dirID;
        pb.hFileInfo.ioFDirIndex = index;
        if (PBGetCatInfoSync(&pb) != noErr) return 0;
        // Only real folders are entered: a symbolic link to a folder lists as an alias
        // file, never as a folder, so links are not followed.
        if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask)
            if (int32_t found = SearchFolder(name, vRefNum, pb.dirInfo.ioDrDirID, depth + 1, seen)) return found;
    }
    return 0;
}

}  // namespace

int32_t FindFileInVol(ConstStr255Param name, int16_t vRefNum, int32_t dirID) {
    std::set<int32_t> seen;
    return SearchFolder(name, vRefNum, dirID, 0, seen);
}
