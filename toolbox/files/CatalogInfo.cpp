// toolbox/files/CatalogInfo.cpp
// Catalog and Finder information: PBGetCatInfo, PBHGetFInfo/PBHSetFInfo and the FInfo calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "toolbox/files/DirectoryTable.h"
#include "toolbox/files/FileErrors.h"
#include "toolbox/files/Files.h"
#include "toolbox/files/FinderInfo.h"
#include "toolbox/files/FolderListing.h"
#include "toolbox/files/MacNames.h"
#include "toolbox/files/NameResolver.h"
#include "toolbox/files/OpenFiles.h"

namespace {

// Seconds from 1904-01-01 to 1970-01-01.
constexpr int64_t kMacEpochOffset = 2082844800;
// The catalog's length fields are signed 32-bit, so Length and PhysicalLength cap here: a file of
// 3 GB reports 2147483647 instead of a negative number.
constexpr int64_t kMaxLength = 0x7FFFFFFF;
constexpr OSType kFolderAliasCreator = 'MACS';

// Seconds east of UTC at the moment t, so daylight saving is that of the date itself and not of
// today. Should localtime_r fail, the zeroed struct gives an offset of 0.
int64_t LocalOffset(time_t t) {
    struct tm local {};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

// The Toolbox counts local time, unsigned, from 1904; times outside its range are clamped.
uint32_t MacSecondsFromUnix(time_t t) {
    // The sum is done in 64 bits so that it cannot wrap before the clamp. With local time one hour
    // ahead of UTC, t = 0 gives 2082844800 + 3600 = 2082848400; a moment before 1904 gives 0.
    const int64_t mac = int64_t{t} + kMacEpochOffset + LocalOffset(t);
    return static_cast<uint32_t>(std::clamp<int64_t>(mac, 0, 0xFFFFFFFF));
}

// Inverse of MacSecondsFromUnix. The true instant is not known yet, so the offset is looked up at
// the local reading taken as UTC: one hour ahead of UTC, 2082848400 gives a guess of 3600 and then
// 0.
time_t UnixFromMacSeconds(uint32_t mac) {
    const time_t utcGuess = static_cast<time_t>(int64_t{mac} - kMacEpochOffset);
    return static_cast<time_t>(utcGuess - LocalOffset(utcGuess));
}

// What a catalog entry shows: the item itself, or for a link the item it leads to.
struct ItemState {
    struct stat link;         // lstat
    struct stat target;       // stat, equal to link when no link or the link is dangling
    bool isAlias;
    bool isFolder;            // a real folder, never a link
    time_t created;
};

// Only a failing lstat is an error. A dangling link still succeeds, so it can be listed and
// described like other items.
OSErr StatItem(const std::string& path, ItemState* state) {
    if (lstat(path.c_str(), &state->link) != 0) return MacErrorFromErrno(errno);
    state->isAlias = S_ISLNK(state->link.st_mode);
    // Copied before the stat below, so that a link whose target is gone keeps the link's own data
    // here.
    state->target = state->link;
    if (state->isAlias) stat(path.c_str(), &state->target);
    state->isFolder = S_ISDIR(state->link.st_mode);
    // The modification time stands in where the file system reports no birth time.
    state->created = state->target.st_mtim.tv_sec;
    struct statx sx;
    // Flags of 0 make statx follow a link, so the date is the target's, like the rest of
    // state->target. The mask needs its own check, because statx can succeed without supplying a
    // birth time.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        state->created = static_cast<time_t>(sx.stx_btime.tv_sec);
    return noErr;
}

// Picks the first that applies: a fixed type and creator for a link to a folder, the stored
// information, or a guess from the leaf name. It therefore has an answer for each item and reports
// no error.
FInfo FinderInfoOf(const std::string& path, const ItemState& state) {
    FInfo info{};
    if (state.isAlias && S_ISDIR(state.target.st_mode)) {
        info.fdType = kContainerFolderAliasType;
        info.fdCreator = kFolderAliasCreator;
    } else if (ReadFinderInfo(path, &info) != noErr) {
        info = DerivedFinderInfo(LeafName(path));
    }
    // Added on each reading and stripped again by SetFileInfoByName, so the flag follows what is
    // on the disk now.
    if (state.isAlias) info.fdFlags |= kIsAlias;
    return info;
}

int32_t Length(const struct stat& st) { return static_cast<int32_t>(std::min<int64_t>(st.st_size, kMaxLength)); }
// st_blocks counts units of 512 bytes whatever the file system's own block size: 8 blocks give
// 4096, even for a file of one byte.
int32_t PhysicalLength(const struct stat& st) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{st.st_blocks} * 512, kMaxLength));
}

// openRefNum must not be null: it is set to 0 first and filled only when a file is open on the
// path.
SInt8 Attributes(const std::string& path, const ItemState& state, int16_t* openRefNum) {
    int attributes = 0;
    if (state.isFolder) attributes |= kioFlAttribDirMask;
    // Only a refusal of permission counts as locked. Other failures, such as ENOENT for a dangling
    // link, leave the bit clear.
    if (!state.isFolder && access(path.c_str(), W_OK) != 0 && errno == EACCES) attributes |= kioFlAttribLockedMask;
    bool dataOpen = false;
    bool resourceOpen = false;
    *openRefNum = 0;
    if (!state.isFolder && FileIsOpen(path, openRefNum, &dataOpen, &resourceOpen)) {
        // Going through unsigned char keeps a mask with its top bit set from being sign-extended
        // into the higher bits of the int.
        attributes |= static_cast<unsigned char>(kioFlAttribFileOpenMask);
        if (dataOpen) attributes |= kioFlAttribDataOpenMask;
        if (resourceOpen) attributes |= kioFlAttribResOpenMask;
    }
    return static_cast<SInt8>(attributes);
}

void FillFolderInfo(const CatalogItem& item, const ItemState& state, DirInfo* pb) {
    int16_t refNum = 0;
    pb->ioFlAttrib = Attributes(item.path, state, &refNum);
    pb->ioFRefNum = 0;
    pb->ioACUser = 0;
    std::memset(&pb->ioDrUsrWds, 0, sizeof pb->ioDrUsrWds);
    // Asking gives the folder an id if it had none, so the caller can pass this number back as a
    // directory ID later.
    pb->ioDrDirID = DirIDForFolderPath(item.path);
    std::vector<FolderEntry> entries;
    ListFolder(item.path, &entries);
    // Capped because the field has 16 bits: 70000 entries would otherwise show as 4464.
    pb->ioDrNmFls = static_cast<uint16_t>(std::min<size_t>(entries.size(), 0xFFFF));
    pb->ioDrCrDat = MacSecondsFromUnix(state.created);
    pb->ioDrMdDat = MacSecondsFromUnix(state.link.st_mtim.tv_sec);
    pb->ioDrBkDat = 0;
    std::memset(&pb->ioDrFndrInfo, 0, sizeof pb->ioDrFndrInfo);
    pb->ioDrParID = ParentDirID(item);
}

// Lengths and dates come from the target, so a link shows the size and age of the file it leads
// to, while the parent is that of the link.
void FillFileInfo(const CatalogItem& item, const ItemState& state, HFileInfo* pb) {
    pb->ioFlAttrib = Attributes(item.path, state, &pb->ioFRefNum);
    pb->ioACUser = 0;
    pb->ioFlFndrInfo = FinderInfoOf(item.path, state);
    // This overwrites the folder ID the caller passed in the same field, so a caller stepping
    // through a folder by index must set it again before each call. The mask keeps the number from
    // being negative.
    pb->ioDirID = static_cast<int32_t>(state.target.st_ino & 0x7FFFFFFF);   // the file number
    pb->ioFlStBlk = 0;
    pb->ioFlLgLen = Length(state.target);
    pb->ioFlPyLen = PhysicalLength(state.target);
    // The resource file is the whole file.
    pb->ioFlRStBlk = 0;
    pb->ioFlRLgLen = pb->ioFlLgLen;
    pb->ioFlRPyLen = pb->ioFlPyLen;
    pb->ioFlCrDat = MacSecondsFromUnix(state.created);
    pb->ioFlMdDat = MacSecondsFromUnix(state.target.st_mtim.tv_sec);
    pb->ioFlBkDat = 0;
    std::memset(&pb->ioFlXFndrInfo, 0, sizeof pb->ioFlXFndrInfo);
    pb->ioFlParID = ParentDirID(item);
    pb->ioFlClpSiz = 0;
}

// The folder that an indexed or folder-itself call names; it must exist.
OSErr ExistingFolder(int16_t vRefNum, int32_t dirID, std::string* folder) {
    if (OSErr err = FolderForVolume(vRefNum, dirID, folder)) return err;
    struct stat st;
    // stat rather than lstat, so a link to a folder is accepted as that folder.
    if (stat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dirNFErr;
    return noErr;
}

// The index picks the way to the item: above 0 the nth entry of the folder, below 0 the folder
// itself, and 0 the item named in ioNamePtr. The inputs must be read before the fill at the end,
// which reuses the same block for its results.
OSErr GetCatInfo(CInfoPBRec* pb) {
    HFileInfo& file = pb->hFileInfo;
    CatalogItem item;
    if (file.ioFDirIndex > 0) {
        std::string folder;
        if (OSErr err = ExistingFolder(file.ioVRefNum, file.ioDirID, &folder)) return err;
        std::vector<FolderEntry> entries;
        if (!ListFolder(folder, &entries)) return dirNFErr;
        // Indexes start at 1 and files and folders both count. The first index past the end gives
        // fnfErr, which tells a caller counting upwards to stop.
        if (static_cast<size_t>(file.ioFDirIndex) > entries.size()) return fnfErr;
        const FolderEntry& entry = entries[file.ioFDirIndex - 1];
        item = CatalogItemForPath(JoinPath(folder, entry.hostName));
        SetPString(entry.macName, file.ioNamePtr);
    } else if (file.ioFDirIndex < 0) {
        std::string folder;
        if (OSErr err = ExistingFolder(file.ioVRefNum, file.ioDirID, &folder)) return err;
        item = CatalogItemForPath(folder);
        if (file.ioNamePtr) {
            std::string macName;
            if (OSErr err = MacNameOfItem(item, &macName)) return err;
            SetPString(macName, file.ioNamePtr);
        }
    } else {
        if (OSErr err = ResolveMacName(file.ioVRefNum, file.ioDirID, file.ioNamePtr, &item)) return err;
        if (OSErr err = CheckParentFolder(item)) return err;
    }
    ItemState state;
    if (OSErr err = StatItem(item.path, &state)) return err;
    // A link to a folder has isFolder false and so takes the file form, with the alias flag in its
    // Finder information.
    if (state.isFolder) FillFolderInfo(item, state, &pb->dirInfo);
    else FillFileInfo(item, state, &file);
    return noErr;
}

// The file a by-name or by-index file call names; folders are not files here.
OSErr FindFile(int16_t vRefNum, int32_t dirID, int16_t index, StringPtr name, CatalogItem* item, ItemState* state) {
    // Here the index counts files only. In a folder listing a subfolder, then two files, index 2
    // gives the second file, where GetCatInfo would give the first.
    if (index > 0) {
        std::string folder;
        if (OSErr err = ExistingFolder(vRefNum, dirID, &folder)) return err;
        std::vector<FolderEntry> entries;
        if (!ListFolder(folder, &entries)) return dirNFErr;
        int16_t seen = 0;
        for (const FolderEntry& entry : entries) {
            // The order of the test matters: for a folder the left side is true and seen is not
            // raised.
            if (entry.isFolder || ++seen != index) continue;
            *item = CatalogItemForPath(JoinPath(folder, entry.hostName));
            SetPString(entry.macName, name);
            return StatItem(item->path, state);
        }
        return fnfErr;
    }
    // Zero and negative indexes both arrive here and need a name; there is no form for the folder
    // itself.
    if (PStringView(name).empty()) return bdNamErr;
    if (OSErr err = ResolveMacName(vRefNum, dirID, name, item)) return err;
    if (OSErr err = CheckParentFolder(*item)) return err;
    if (OSErr err = StatItem(item->path, state)) return err;
    return state->isFolder ? fnfErr : noErr;
}

OSErr SetModificationDate(const std::string& path, uint32_t macSeconds) {
    struct timespec times[2];
    // Leaves the access time as it is; tv_sec is ignored with this value.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = UnixFromMacSeconds(macSeconds);
    times[1].tv_nsec = 0;
    // Flags of 0 follow a link, so the date lands on the target, which is where the file calls
    // read it from.
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return MacErrorFromErrno(errno);
    return noErr;
}

OSErr SetFileInfoByName(int16_t vRefNum, int32_t dirID, ConstStr255Param name, const FInfo* info) {
    if (info == nullptr) return paramErr;
    CatalogItem item;
    ItemState state;
    // The const_cast holds only because the index is 0: FindFile writes through the name just for
    // an index above 0.
    if (OSErr err = FindFile(vRefNum, dirID, 0, const_cast<StringPtr>(name), &item, &state)) return err;
    FInfo stored = *info;
    stored.fdFlags &= static_cast<uint16_t>(~kIsAlias);   // the link itself says that
    return WriteFinderInfo(item.path, stored);
}

}  // namespace

OSErr PBGetCatInfoSync(CInfoPBPtr pb) {
    if (pb == nullptr) return paramErr;
    pb->hFileInfo.ioResult = GetCatInfo(pb);
    return pb->hFileInfo.ioResult;
}

OSErr PBGetCatInfo(CInfoPBPtr pb, Boolean /*async: always synchronous*/) {
    const OSErr err = PBGetCatInfoSync(pb);
    // Runs after ioResult is set. The result is kept in a local, so what the routine does to the
    // block cannot change the value returned.
    if (pb != nullptr && pb->hFileInfo.ioCompletion != nullptr) pb->hFileInfo.ioCompletion(pb);
    return err;
}

OSErr PBHGetFInfoSync(HParmBlkPtr pb) {
    if (pb == nullptr) return paramErr;
    HFileParam& p = pb->fileParam;
    CatalogItem item;
    ItemState state;
    OSErr err = FindFile(p.ioVRefNum, p.ioDirID, p.ioFDirIndex, p.ioNamePtr, &item, &state);
    if (err == noErr) {
        // Unlike PBGetCatInfo, this leaves ioDirID alone, so a loop over the index can keep it. If
        // the lookup failed, the fields filled here stay untouched and ioResult carries the error.
        p.ioFlAttrib = Attributes(item.path, state, &p.ioFRefNum);
        p.ioFlVersNum = 0;
        p.ioFlFndrInfo = FinderInfoOf(item.path, state);
        p.ioFlStBlk = 0;
        p.ioFlLgLen = Length(state.target);
        p.ioFlPyLen = PhysicalLength(state.target);
        p.ioFlRStBlk = 0;
        p.ioFlRLgLen = p.ioFlLgLen;                      // the resource file is the whole file
        p.ioFlRPyLen = p.ioFlPyLen;
        p.ioFlCrDat = MacSecondsFromUnix(state.created);
        p.ioFlMdDat = MacSecondsFromUnix(state.target.st_mtim.tv_sec);
    }
    return p.ioResult = err;
}

OSErr PBHSetFInfoSync(HParmBlkPtr pb) {
    if (pb == nullptr) return paramErr;
    HFileParam& p = pb->fileParam;
    CatalogItem item;
    ItemState state;
    // This lookup supplies the path for the date; SetFileInfoByName does its own from the same
    // name. The steps stop at the first error, so the date is left alone when the Finder
    // information could not be written.
    OSErr err = FindFile(p.ioVRefNum, p.ioDirID, 0, p.ioNamePtr, &item, &state);
    if (err == noErr) err = SetFileInfoByName(p.ioVRefNum, p.ioDirID, p.ioNamePtr, &p.ioFlFndrInfo);
    // The creation date cannot be set on the host; a modification date of 0 means unknown.
    if (err == noErr && p.ioFlMdDat != 0) err = SetModificationDate(item.path, p.ioFlMdDat);
    return p.ioResult = err;
}

OSErr HGetFInfo(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, FInfo* fndrInfo) {
    if (fndrInfo == nullptr) return paramErr;
    CatalogItem item;
    ItemState state;
    if (OSErr err = FindFile(vRefNum, dirID, 0, const_cast<StringPtr>(fileName), &item, &state)) return err;
    *fndrInfo = FinderInfoOf(item.path, state);
    return noErr;
}

OSErr HSetFInfo(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, const FInfo* fndrInfo) {
    return SetFileInfoByName(vRefNum, dirID, fileName, fndrInfo);
}

OSErr FSpGetFInfo(const FSSpec* fsSpec, FInfo* fndrInfo) {
    if (fsSpec == nullptr) return paramErr;
    return HGetFInfo(fsSpec->vRefNum, fsSpec->parID, fsSpec->name, fndrInfo);
}

OSErr FSpSetFInfo(const FSSpec* fsSpec, const FInfo* fndrInfo) {
    if (fsSpec == nullptr) return paramErr;
    return HSetFInfo(fsSpec->vRefNum, fsSpec->parID, fsSpec->name, fndrInfo);
}

OSErr GetFInfo(ConstStr255Param fileName, int16_t vRefNum, FInfo* fndrInfo) {
    return HGetFInfo(vRefNum, 0, fileName, fndrInfo);
}

OSErr SetFInfo(ConstStr255Param fileName, int16_t vRefNum, const FInfo* fndrInfo) {
    return HSetFInfo(vRefNum, 0, fileName, fndrInfo);
}
