// framework/docs/FindFile.cpp
#include "framework/docs/FindFile.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "framework/core/CSpinner.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "toolbox/files/DirectoryTable.h"
#include "toolbox/files/Files.h"
#include "toolbox/files/FolderListing.h"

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
    // The folder is listed once: its subfolders are searched from that one listing.
    std::vector<FolderEntry> entries;
    const std::string folder = PathForDirID(vRefNum, dirID);
    if (folder.empty() || !ListFolder(folder, &entries)) return 0;
    for (const FolderEntry& entry : entries) {
        if (gSpinCursor != nullptr) gSpinCursor->Spin();
        if (AbortInQueueTCL()) Failure(kSilentCancel, 0);
        // Only real folders are entered: a symbolic link to a folder lists as an alias
        // file, never as a folder, so links are not followed.
        if (!entry.isFolder) continue;
        int32_t subfolder = 0;
        if (DirIDForPath(JoinPath(folder, entry.hostName), &subfolder) != noErr) continue;
        if (int32_t found = SearchFolder(name, vRefNum, subfolder, depth + 1, seen)) return found;
    }
    return 0;
}

}  // namespace

int32_t FindFileInVol(ConstStr255Param name, int16_t vRefNum, int32_t dirID) {
    std::set<int32_t> seen;
    return SearchFolder(name, vRefNum, dirID, 0, seen);
}
