// toolbox/files/OpenFiles.cpp
// Open files: each reference number stands for one descriptor with its own mark, so that
// several access paths to one file do not move each other's position.
#include "toolbox/files/OpenFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <set>

#include "toolbox/files/DirectoryTable.h"
#include "toolbox/files/FileErrors.h"
#include "toolbox/files/Files.h"
#include "toolbox/files/MacNames.h"
#include "toolbox/files/NameResolver.h"

namespace {

constexpr int64_t kMaxFileLength = 0x7FFFFFFF;   // marks and lengths are signed 32-bit

// ioFCBFlags bits.
constexpr int16_t kFCBWriteMask = 0x0100;
constexpr int16_t kFCBResourceMask = 0x0200;
constexpr int16_t kFCBSharedWriteMask = 0x1000;

// One access path. The device and inode tell which file it is, whatever name it was opened by; the
// path serves for names, folder flushing and reopening. The mark is kept here and not in the
// descriptor, whose own offset is not used.
struct OpenFile {
    bool used = false;
    int fd = -1;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    bool canWrite = false;
    bool sharedWrite = false;
    bool resourceFork = false;
    bool wrote = false;
    int64_t mark = 0;
};

// Slot i holds reference number i + 1. nextSlot is where the search for a free slot begins.
// unflushed can also hold folders, put there by NoteFolderChanged.
struct OpenFileTable {
    std::array<OpenFile, kMaxOpenFiles> files;
    size_t nextSlot = 0;
    // Files written and closed since the last FlushVol.
    std::set<std::string> unflushed;
};

OpenFileTable& OpenTable() {
    static OpenFileTable table;
    return table;
}

// Null for a number out of range or a closed file. The pointer leads into the table itself, so it
// must not be used as the old file once the slot is cleared.
OpenFile* Find(int16_t refNum) {
    if (refNum < 1 || refNum > kMaxOpenFiles) return nullptr;
    OpenFile& f = OpenTable().files[refNum - 1];
    return f.used ? &f : nullptr;
}

// Computed from the entry's position, so f must be an element of the table, not a copy of one.
int16_t RefNumOf(const OpenFile& f) {
    return static_cast<int16_t>(&f - OpenTable().files.data() + 1);
}

// An open access path that a new one asking for write access would clash with: an
// exclusive writer clashes with every writer, shared writers only with exclusive ones.
OpenFile* WriteConflict(dev_t device, ino_t inode, bool sharedWrite) {
    for (OpenFile& f : OpenTable().files)
        if (f.used && f.device == device && f.inode == inode && f.canWrite && (!sharedWrite || !f.sharedWrite))
            return &f;
    return nullptr;
}

// A failed fstat counts as length 0; GetEOF asks for itself, so that it can report the error.
int64_t LengthOf(const OpenFile& f) {
    struct stat st;
    if (fstat(f.fd, &st) != 0) return 0;
    return std::min<int64_t>(st.st_size, kMaxFileLength);
}

// Checks the item, settles whether writing is allowed, opens the host file, then takes a slot.
// resourceFork only marks the entry: both forks open the same host file, and a writer of one
// clashes with a writer of the other.
OSErr OpenItem(const CatalogItem& item, SInt8 permission, bool resourceFork, int16_t* refNum) {
    if (refNum == nullptr || permission < fsCurPerm || permission > fsRdWrShPerm) return paramErr;
    *refNum = 0;
    if (OSErr err = CheckParentFolder(item)) return err;
    struct stat st;
    // stat follows links, so a link to a regular file opens its target, and a link to a folder is
    // refused like the folder.
    if (stat(item.path.c_str(), &st) != 0) return MacErrorFromErrno(errno);
    if (S_ISDIR(st.st_mode)) return fnfErr;              // folders are not files to open
    if (!S_ISREG(st.st_mode)) return notAFileErr;        // a pipe, a device or a socket

    bool wantWrite = permission != fsRdPerm;
    const bool shared = permission == fsRdWrShPerm;
    // fsCurPerm does not count as shared, so any open writer of the file turns it into a read-only
    // path instead of an error.
    if (OpenFile* other = wantWrite ? WriteConflict(st.st_dev, st.st_ino, shared) : nullptr) {
        if (permission != fsCurPerm) {
            *refNum = RefNumOf(*other);                  // as the Toolbox: the path that has it
            return opWrErr;
        }
        wantWrite = false;                               // fsCurPerm takes what is allowed
    }
    // O_NONBLOCK: a file swapped for a FIFO since the stat must not hang the open.
    const int baseFlags = O_CLOEXEC | O_NONBLOCK;
    int fd = open(item.path.c_str(), (wantWrite ? O_RDWR : O_RDONLY) | baseFlags);
    // fsCurPerm falls back to reading when the file's permissions or a read-only file system
    // refuse writing. An explicit request for writing gets the error.
    if (fd < 0 && permission == fsCurPerm && wantWrite && (errno == EACCES || errno == EROFS)) {
        wantWrite = false;
        fd = open(item.path.c_str(), O_RDONLY | baseFlags);
    }
    if (fd < 0) return MacErrorFromErrno(errno);
    struct stat opened;
    // The name may lead to another file than it did at the stat, so the type is checked again on
    // the descriptor, and the device and inode recorded below come from it too.
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(fd);
        return notAFileErr;
    }
    // The flag was only for the open; with a regular file confirmed, reads and writes go on in the
    // ordinary blocking way.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    OpenFileTable& table = OpenTable();
    // With nextSlot 5 and slots 5 and 6 in use, slot 7 is taken and the next search starts at 8;
    // the remainder wraps the search round to slot 0.
    for (size_t tried = 0; tried < table.files.size(); ++tried) {
        // Slots are handed out in turn, so that a stale reference number rarely finds a
        // newer file in its place.
        const size_t slot = (table.nextSlot + tried) % table.files.size();
        OpenFile& f = table.files[slot];
        if (f.used) continue;
        f = OpenFile{};
        f.used = true;
        f.fd = fd;
        f.path = item.path;
        f.device = opened.st_dev;
        f.inode = opened.st_ino;
        f.canWrite = wantWrite;
        f.sharedWrite = wantWrite && shared;
        f.resourceFork = resourceFork;
        table.nextSlot = (slot + 1) % table.files.size();
        *refNum = RefNumOf(f);
        return noErr;
    }
    // The table is full: without this close the descriptor would stay open with no entry to reach
    // it.
    close(fd);
    return tmfoErr;
}

OSErr OpenByName(int16_t vRefNum, int32_t dirID, ConstStr255Param name, SInt8 permission, bool resourceFork,
                 int16_t* refNum) {
    if (refNum) *refNum = 0;
    // ResolveMacName takes an empty name for the folder itself, so it is refused before that.
    if (PStringView(name).empty()) return bdNamErr;
    CatalogItem item;
    if (OSErr err = ResolveMacName(vRefNum, dirID, name, &item)) return err;
    return OpenItem(item, permission, resourceFork, refNum);
}

OSErr OpenBySpec(const FSSpec* fsSpec, SInt8 permission, bool resourceFork, int16_t* refNum) {
    if (fsSpec == nullptr) return paramErr;
    return OpenByName(fsSpec->vRefNum, fsSpec->parID, fsSpec->name, permission, resourceFork, refNum);
}

// Opening for reading is enough for fsync and also works on folders, which FlushVol passes here as
// well. A path that no longer exists has nothing left to write and counts as success.
OSErr SyncPath(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? OSErr{noErr} : MacErrorFromErrno(errno);   // gone since
    const OSErr err = fsync(fd) == 0 ? noErr : ioErr;
    close(fd);
    return err;
}

}  // namespace

OSErr FSpOpenDF(const FSSpec* fsSpec, SInt8 permission, int16_t* refNum) {
    return OpenBySpec(fsSpec, permission, false, refNum);
}

OSErr FSpOpenRF(const FSSpec* fsSpec, SInt8 permission, int16_t* refNum) {
    return OpenBySpec(fsSpec, permission, true, refNum);
}

OSErr HOpen(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, SInt8 permission, int16_t* refNum) {
    return OpenByName(vRefNum, dirID, fileName, permission, false, refNum);
}

OSErr HOpenDF(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, SInt8 permission, int16_t* refNum) {
    return OpenByName(vRefNum, dirID, fileName, permission, false, refNum);
}

OSErr HOpenRF(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, SInt8 permission, int16_t* refNum) {
    return OpenByName(vRefNum, dirID, fileName, permission, true, refNum);
}

// dirID 0 leaves the choice of folder to vRefNum alone: a working directory, the root for the
// volume, or the current folder for 0. fsCurPerm opens for writing when possible and for reading
// otherwise.
OSErr FSOpen(ConstStr255Param fileName, int16_t vRefNum, int16_t* refNum) {
    return OpenByName(vRefNum, 0, fileName, fsCurPerm, false, refNum);
}

OSErr OpenDF(ConstStr255Param fileName, int16_t vRefNum, int16_t* refNum) {
    return OpenByName(vRefNum, 0, fileName, fsCurPerm, false, refNum);
}

OSErr FSClose(int16_t refNum) {
    OpenFile* f = Find(refNum);
    if (f == nullptr) return rfNumErr;
    // Must come before the entry is cleared, which loses the path. FlushVol can then still reach
    // the file by name after its descriptor is gone.
    if (f->wrote) OpenTable().unflushed.insert(f->path);
    const int fd = f->fd;
    *f = OpenFile{};
    // The slot is already free here, so the reference number is gone even when close reports an
    // error.
    return close(fd) == 0 ? noErr : ioErr;
}

// Reads until the count is met, since one pread may return less than asked. With the mark at 40 in
// a file of 100 bytes, a request for 100 stores 60 in count, moves the mark to 100 and returns
// eofErr. A request for 0 bytes succeeds even at the end.
OSErr FSRead(int16_t refNum, int32_t* count, void* buffPtr) {
    OpenFile* f = Find(refNum);
    if (f == nullptr) {
        if (count) *count = 0;
        return rfNumErr;
    }
    if (count == nullptr || *count < 0 || (buffPtr == nullptr && *count > 0)) return paramErr;
    const int32_t wanted = *count;
    int32_t done = 0;
    OSErr err = noErr;
    while (done < wanted) {
        const ssize_t n = pread(f->fd, static_cast<char*>(buffPtr) + done, static_cast<size_t>(wanted - done),
                                f->mark + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = ioErr;
            break;
        }
        if (n == 0) {
            err = eofErr;
            break;
        }
        done += static_cast<int32_t>(n);
    }
    // Bytes read before an error count too, so the mark and the count handed back agree.
    f->mark += done;
    *count = done;
    return err;
}

OSErr FSWrite(int16_t refNum, int32_t* count, const void* buffPtr) {
    OpenFile* f = Find(refNum);
    if (f == nullptr) {
        if (count) *count = 0;
        return rfNumErr;
    }
    if (count == nullptr || *count < 0 || (buffPtr == nullptr && *count > 0)) return paramErr;
    if (!f->canWrite) {
        *count = 0;
        return wrPermErr;
    }
    // A file cannot grow past what a signed 32-bit length can say.
    const int64_t room = kMaxFileLength - f->mark;
    // With the mark at 0x7FFFFFF0 there is room for 15 bytes: a request for 20 writes 15 and
    // returns dskFulErr, which err already holds before the loop starts.
    const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(*count, std::max<int64_t>(room, 0)));
    int32_t done = 0;
    OSErr err = wanted < *count ? dskFulErr : noErr;
    while (done < wanted) {
        const ssize_t n = pwrite(f->fd, static_cast<const char*>(buffPtr) + done, static_cast<size_t>(wanted - done),
                                 f->mark + done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes ends the loop as a full disk; going on could repeat it forever.
        if (n <= 0) {
            err = n < 0 ? MacErrorFromErrno(errno) : OSErr{dskFulErr};
            break;
        }
        done += static_cast<int32_t>(n);
    }
    f->mark += done;
    // Set once any byte is written, even if the call then fails, so that FSClose hands the path on
    // to FlushVol.
    f->wrote = f->wrote || done > 0;
    *count = done;
    return err;
}

OSErr GetFPos(int16_t refNum, int32_t* filePos) {
    const OpenFile* f = Find(refNum);
    if (f == nullptr) return rfNumErr;
    if (filePos == nullptr) return paramErr;
    *filePos = static_cast<int32_t>(f->mark);
    return noErr;
}

// Worked out in 64 bits, so adding an offset cannot overflow. In a file of 100 bytes, fsFromLEOF
// with -30 gives 70, while +10 gives 110, which sets the mark to 100 and returns eofErr. A
// position before the start leaves the mark alone.
OSErr SetFPos(int16_t refNum, int16_t posMode, int32_t posOff) {
    OpenFile* f = Find(refNum);
    if (f == nullptr) return rfNumErr;
    const int64_t length = LengthOf(*f);
    int64_t position = 0;
    switch (posMode) {
        // posOff is ignored, but the check against the length still applies: another access path
        // may have shortened the file below this mark.
        case fsAtMark: position = f->mark; break;
        case fsFromStart: position = posOff; break;
        case fsFromLEOF: position = length + posOff; break;
        case fsFromMark: position = f->mark + posOff; break;
        default: return paramErr;
    }
    if (position < 0) return posErr;
    if (position > length) {
        f->mark = length;
        return eofErr;
    }
    f->mark = position;
    return noErr;
}

OSErr GetEOF(int16_t refNum, int32_t* logEOF) {
    const OpenFile* f = Find(refNum);
    if (f == nullptr) return rfNumErr;
    if (logEOF == nullptr) return paramErr;
    struct stat st;
    if (fstat(f->fd, &st) != 0) return ioErr;
    *logEOF = static_cast<int32_t>(std::min<int64_t>(st.st_size, kMaxFileLength));
    return noErr;
}

OSErr SetEOF(int16_t refNum, int32_t logEOF) {
    OpenFile* f = Find(refNum);
    if (f == nullptr) return rfNumErr;
    if (!f->canWrite) return wrPermErr;
    if (logEOF < 0) return paramErr;
    if (ftruncate(f->fd, logEOF) != 0) return MacErrorFromErrno(errno);
    f->wrote = true;
    // Shortening pulls this mark back, from 80 to 50 for a new length of 50; lengthening leaves
    // it. Marks of other access paths to the file do not move.
    f->mark = std::min<int64_t>(f->mark, logEOF);
    return noErr;
}

OSErr Allocate(int16_t refNum, int32_t* count) {
    OpenFile* f = Find(refNum);
    if (f == nullptr) return rfNumErr;
    if (count == nullptr || *count < 0) return paramErr;
    if (!f->canWrite) {
        *count = 0;
        return wrPermErr;
    }
    // fallocate rejects a length of zero, so asking for nothing succeeds here.
    if (*count == 0) return noErr;
    // Space is reserved past the end without moving it, as the Toolbox's physical length;
    // file systems that cannot reserve simply grow on write.
    if (fallocate(f->fd, FALLOC_FL_KEEP_SIZE, LengthOf(*f), *count) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
        const OSErr err = MacErrorFromErrno(errno);
        *count = 0;
        return err;
    }
    return noErr;
}

// Syncs the files open for writing, then the paths noted since the last flush, then the folders of
// both. The first error from the files or noted paths is kept while the rest are still tried.
OSErr FlushVol(ConstStr63Param volName, int16_t vRefNum) {
    std::string folder;
    // Only checks the reference; the folder found is not used, and everything in the table is
    // flushed.
    if (OSErr err = FolderForVolume(vRefNum, 0, &folder)) return err;
    std::string_view name = PStringView(volName);
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    if (!name.empty() && name != kHostVolumeName) return nsvErr;

    OSErr result = noErr;
    // A set, so that a folder holding many of the files is synced once.
    std::set<std::string> folders;
    for (OpenFile& f : OpenTable().files) {
        if (!f.used || !f.canWrite) continue;
        if (fsync(f.fd) != 0 && result == noErr) result = ioErr;
        folders.insert(ParentPath(f.path));
    }
    for (const std::string& path : OpenTable().unflushed) {
        if (OSErr err = SyncPath(path); err != noErr && result == noErr) result = err;
        folders.insert(ParentPath(path));
    }
    // Emptied even after an error, so a failed path is not tried again unless it is noted anew.
    OpenTable().unflushed.clear();
    // New names reach the disk with their folders.
    for (const std::string& path : folders) SyncPath(path);
    return result;
}

// A positive ioFCBIndx walks the open files; otherwise ioRefNum picks one. Counting up from 1
// until fnOpnErr visits them all, provided none is opened or closed in between.
OSErr PBGetFCBInfoSync(FCBPBPtr pb) {
    if (pb == nullptr) return paramErr;
    OpenFile* f = nullptr;
    if (pb->ioFCBIndx > 0) {
        // The n-th open file (of the volume, or of all when ioVRefNum is 0).
        const bool ours = pb->ioVRefNum == 0 || pb->ioVRefNum == kHostVRefNum || pb->ioVRefNum > 0;
        int16_t seen = 0;
        // Counts used slots in table order, not in order of opening: with reference numbers 1 and
        // 4 open, index 2 gives 4.
        for (OpenFile& candidate : OpenTable().files)
            if (ours && candidate.used && ++seen == pb->ioFCBIndx) {
                f = &candidate;
                break;
            }
        if (f == nullptr) return pb->ioResult = fnOpnErr;
        pb->ioRefNum = RefNumOf(*f);
    } else {
        f = Find(pb->ioRefNum);
        if (f == nullptr) return pb->ioResult = rfNumErr;
    }
    std::string macName;
    // A disk name without a Mac form is reported as an empty name, and the call still succeeds.
    if (!MacNameFromHostName(LeafName(f->path), &macName)) macName.clear();
    SetPString(macName, pb->ioNamePtr);
    pb->ioVRefNum = kHostVRefNum;
    // Keeps the low 31 bits of the inode, so the number fits the field and is not negative.
    pb->ioFCBFlNm = static_cast<int32_t>(f->inode & 0x7FFFFFFF);
    pb->ioFCBFlags = static_cast<int16_t>((f->canWrite ? kFCBWriteMask : 0) | (f->resourceFork ? kFCBResourceMask : 0) |
                                          (f->sharedWrite ? kFCBSharedWriteMask : 0));
    pb->ioFCBStBlk = 0;
    pb->ioFCBEOF = static_cast<int32_t>(LengthOf(*f));
    pb->ioFCBPLen = pb->ioFCBEOF;
    pb->ioFCBCrPs = static_cast<int32_t>(f->mark);
    pb->ioFCBVRefNum = kHostVRefNum;
    pb->ioFCBClpSiz = 0;
    pb->ioFCBParID = DirIDForFolderPath(ParentPath(f->path));
    return pb->ioResult = noErr;
}

// Compares device and inode, not paths. If stat fails, none of the outputs is touched; if the file
// exists but is not open, the fork flags become false and refNum stays as it was. With several
// access paths, the lowest reference number is given.
bool FileIsOpen(const std::string& path, int16_t* refNum, bool* dataForkOpen, bool* resourceForkOpen) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    bool found = false;
    bool data = false;
    bool resource = false;
    for (const OpenFile& f : OpenTable().files) {
        if (!f.used || f.device != st.st_dev || f.inode != st.st_ino) continue;
        if (!found && refNum) *refNum = RefNumOf(f);
        found = true;
        (f.resourceFork ? resource : data) = true;
    }
    if (dataForkOpen) *dataForkOpen = data;
    if (resourceForkOpen) *resourceForkOpen = resource;
    return found;
}

// Swaps the leading part of each path: moving /a/b to /a/c turns /a/b/x into /a/c/x. Paths noted
// for FlushVol change too, or it would look for them under the old name and take them for gone.
void MoveOpenFilePaths(const std::string& oldPath, const std::string& newPath) {
    for (OpenFile& f : OpenTable().files)
        if (f.used && PathIsWithin(f.path, oldPath)) f.path = newPath + f.path.substr(oldPath.size());
    // The elements of a set cannot be changed in place, so a new set is built.
    std::set<std::string> moved;
    for (const std::string& path : OpenTable().unflushed)
        moved.insert(PathIsWithin(path, oldPath) ? newPath + path.substr(oldPath.size()) : path);
    OpenTable().unflushed = std::move(moved);
}

// An open descriptor stays with the old inode when its name is given to another file, so each
// matching entry is reopened by its path. The stored paths must therefore be up to date first. An
// entry that cannot be reopened keeps its old descriptor and the loop goes on.
OSErr FollowReplacedFile(dev_t device, ino_t inode) {
    OSErr result = noErr;
    for (OpenFile& f : OpenTable().files) {
        if (!f.used || f.device != device || f.inode != inode) continue;
        const int fd = open(f.path.c_str(), (f.canWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) {
            // errno is read before the close below, which could change it.
            if (result == noErr) result = MacErrorFromErrno(errno);
            if (fd >= 0) close(fd);
            continue;
        }
        close(f.fd);
        f.fd = fd;
        f.device = st.st_dev;
        f.inode = st.st_ino;
    }
    return result;
}

void NoteFolderChanged(const std::string& folderPath) { OpenTable().unflushed.insert(folderPath); }
