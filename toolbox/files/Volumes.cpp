// toolbox/files/Volumes.cpp
// The one volume, the default directory (the process's current folder) and the working
// directories that stand for folders.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "toolbox/files/DirectoryTable.h"
#include "toolbox/files/FileErrors.h"
#include "toolbox/files/Files.h"
#include "toolbox/files/MacNames.h"
#include "toolbox/files/NameResolver.h"
#include "toolbox/files/WorkingDirs.h"

namespace {

// GetVol hands out a working directory for the default folder under this owner.
constexpr int32_t kDefaultWDProcID = 0;

// Stands for a folder by its dirID rather than its path; FolderForVolume looks the path up at each
// use. procID tells owners apart when OpenWD searches for an entry to share.
struct WorkingDir {
    bool used = false;
    int32_t dirID = 0;
    int32_t procID = 0;
};

std::array<WorkingDir, kMaxWorkingDirs>& VolumesWorkingDirs() {
    static std::array<WorkingDir, kMaxWorkingDirs> table;
    return table;
}

// Reference number n is entry n - 1, so 0 and negative numbers are never working directories. Null
// also for one that is closed.
WorkingDir* FindWorkingDir(int16_t wdRefNum) {
    if (wdRefNum < 1 || wdRefNum > kMaxWorkingDirs) return nullptr;
    WorkingDir& wd = VolumesWorkingDirs()[wdRefNum - 1];
    return wd.used ? &wd : nullptr;
}

// Asks for the current folder on each call and keeps no copy, so a chdir in HSetVol shows at once.
int32_t DefaultDirID() { return DirIDForFolderPath(CleanPath(CurrentFolderPath())); }

// A volume name passed to the volume calls must be ours ("/" or "/:"), when given at all.
bool IsOurVolumeName(ConstStr255Param volName) {
    std::string_view name = PStringView(volName);
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    return PStringView(volName).empty() || name == kHostVolumeName;
}

// The figures belong to the file system that holds the chosen folder, so different references may
// give different sizes although the Toolbox side sees one volume.
OSErr FolderStats(int16_t vRefNum, struct statvfs* stats) {
    std::string folder;
    if (OSErr err = FolderForVolume(vRefNum, 0, &folder)) return err;
    if (statvfs(folder.c_str(), stats) != 0) return MacErrorFromErrno(errno, nsvErr);
    return noErr;
}

uint64_t CapTo(uint64_t bytes, uint64_t most) { return std::min(bytes, most); }

}  // namespace

bool WorkingDirDirID(int16_t wdRefNum, int32_t* dirID) {
    const WorkingDir* wd = FindWorkingDir(wdRefNum);
    if (wd == nullptr) return false;
    *dirID = wd->dirID;
    return true;
}

// Resolves the folder and checks that it exists before touching the table. No count of openers is
// kept: when two callers share an entry, one CloseWD ends it for both.
OSErr OpenWD(int16_t vRefNum, int32_t dirID, int32_t procID, int16_t* wdRefNum) {
    if (wdRefNum == nullptr) return paramErr;
    std::string folder;
    if (OSErr err = FolderForVolume(vRefNum, dirID, &folder)) return err;
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dirNFErr;
    const int32_t folderID = DirIDForFolderPath(folder);
    auto& table = VolumesWorkingDirs();
    // One folder opened twice by the same owner shares its working directory.
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].used && table[i].dirID == folderID && table[i].procID == procID) {
            *wdRefNum = static_cast<int16_t>(i + 1);
            return noErr;
        }
    }
    // Reached only when no entry matches, and takes the first free one, so the number of a closed
    // working directory may soon stand for another folder.
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i].used) {
            table[i] = {true, folderID, procID};
            *wdRefNum = static_cast<int16_t>(i + 1);
            return noErr;
        }
    }
    return tmwdoErr;
}

OSErr CloseWD(int16_t wdRefNum) {
    // GetVol can hand out the volume's own number, so a caller may close whatever it was given
    // without checking.
    if (wdRefNum == 0 || wdRefNum == kHostVRefNum) return noErr;    // not a working directory
    WorkingDir* wd = FindWorkingDir(wdRefNum);
    if (wd == nullptr) return nsvErr;
    *wd = WorkingDir{};
    return noErr;
}

// The volume and the default have no entry in the table and report owner 0; the volume stands for
// the root and 0 for the current folder.
OSErr GetWDInfo(int16_t wdRefNum, int16_t* vRefNum, int32_t* dirID, int32_t* procID) {
    int32_t folderID = 0;
    int32_t owner = 0;
    if (wdRefNum == kHostVRefNum) {
        folderID = fsRtDirID;
    } else if (wdRefNum == 0) {
        folderID = DefaultDirID();
    } else if (const WorkingDir* wd = FindWorkingDir(wdRefNum)) {
        folderID = wd->dirID;
        owner = wd->procID;
    } else {
        return nsvErr;
    }
    if (vRefNum) *vRefNum = kHostVRefNum;
    if (dirID) *dirID = folderID;
    if (procID) *procID = owner;
    return noErr;
}

OSErr HGetVol(StringPtr volName, int16_t* vRefNum, int32_t* dirID) {
    SetPString(kHostVolumeName, volName);
    if (vRefNum) *vRefNum = kHostVRefNum;
    if (dirID) *dirID = DefaultDirID();
    return noErr;
}

// chdir changes the folder of the whole process, and with it the base of relative host paths
// everywhere and what vRefNum 0 means in FolderForVolume.
OSErr HSetVol(ConstStr255Param volName, int16_t vRefNum, int32_t dirID) {
    if (!IsOurVolumeName(volName)) return nsvErr;
    std::string folder;
    if (OSErr err = FolderForVolume(vRefNum, dirID, &folder)) return err;
    if (chdir(folder.c_str()) != 0) return MacErrorFromErrno(errno, dirNFErr);
    return noErr;
}

// The root needs no working directory, as the volume's number says it already. Any other folder
// gets one, shared by repeated calls; each new default folder takes a further entry, and a full
// table gives tmwdoErr.
OSErr GetVol(StringPtr volName, int16_t* vRefNum) {
    SetPString(kHostVolumeName, volName);
    if (vRefNum == nullptr) return noErr;
    const int32_t folderID = DefaultDirID();
    if (folderID == fsRtDirID) {
        *vRefNum = kHostVRefNum;
        return noErr;
    }
    return OpenWD(kHostVRefNum, folderID, kDefaultWDProcID, vRefNum);
}

OSErr SetVol(ConstStr255Param volName, int16_t vRefNum) { return HSetVol(volName, vRefNum, 0); }

OSErr PBHGetVolSync(WDPBPtr pb) {
    if (pb == nullptr) return paramErr;
    int16_t defaultRef = 0;
    OSErr err = GetVol(pb->ioNamePtr, &defaultRef);
    // On failure only the name and ioResult have been written; the other fields keep the caller's
    // values.
    if (err == noErr) {
        pb->ioVRefNum = defaultRef;
        pb->ioWDVRefNum = kHostVRefNum;
        pb->ioWDDirID = DefaultDirID();
        pb->ioWDProcID = kDefaultWDProcID;
    }
    pb->ioResult = err;
    return err;
}

OSErr PBHSetVolSync(WDPBPtr pb) {
    if (pb == nullptr) return paramErr;
    pb->ioResult = HSetVol(pb->ioNamePtr, pb->ioVRefNum, pb->ioWDDirID);
    return pb->ioResult;
}

OSErr GetVInfo(int16_t /*drvNum: one volume*/, StringPtr volName, int16_t* vRefNum, int32_t* freeBytes) {
    struct statvfs stats;
    if (OSErr err = FolderStats(0, &stats)) return err;
    SetPString(kHostVolumeName, volName);
    if (vRefNum) *vRefNum = kHostVRefNum;
    // Multiplied in 64 bits, then capped to the signed field: 10,000,000 blocks of 4,096 bytes are
    // 40,960,000,000 and are reported as 2,147,483,647. A plain cast could come out negative.
    if (freeBytes) *freeBytes = static_cast<int32_t>(CapTo(uint64_t{stats.f_bavail} * stats.f_frsize, 0x7FFFFFFF));
    return noErr;
}

// Like GetVInfo, but for the folder that volReference stands for, and with unsigned fields that
// reach 4,294,967,295.
OSErr HGetVInfo(int16_t volReference, StringPtr volName, int16_t* vRefNum, uint32_t* freeBytes,
                uint32_t* totalBytes) {
    struct statvfs stats;
    if (OSErr err = FolderStats(volReference, &stats)) return err;
    SetPString(kHostVolumeName, volName);
    if (vRefNum) *vRefNum = kHostVRefNum;
    if (freeBytes) *freeBytes = static_cast<uint32_t>(CapTo(uint64_t{stats.f_bavail} * stats.f_frsize, 0xFFFFFFFF));
    if (totalBytes) *totalBytes = static_cast<uint32_t>(CapTo(uint64_t{stats.f_blocks} * stats.f_frsize, 0xFFFFFFFF));
    return noErr;
}
