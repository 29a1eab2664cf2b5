// toolbox/resources/ResourceFiles.cpp
// Opening, creating, writing and closing resource files on host paths, and the chain.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "toolbox/memory/Memory.h"
#include "toolbox/resources/ResourceManager.h"
#include "toolbox/resources/Resources.h"

using namespace resmgr;

namespace {

// 0 takes whatever access the host grants, so OpenResFileAtPath gives a writable file if it can
// and a read-only one otherwise. 1 never gives a writable file, and 2 to 4 fail with permErr when
// the host denies writing.
constexpr SInt8 kPermCurrent = 0;
constexpr SInt8 kPermRead = 1;
constexpr int16_t kFirstRefNum = 1024;   // apart from the File Manager's numbers

// A host error without a case of its own becomes ioErr, so a failed call can't come out as noErr.
OSErr ErrnoToOSErr(int e) {
    switch (e) {
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EISDIR: return fnfErr;
    case EACCES:
    case EPERM: return permErr;
    case EROFS: return vLckdErr;
    case ENOSPC:
    case EDQUOT: return dskFulErr;
    case ENAMETOOLONG: return bdNamErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    default: return ioErr;
    }
}

// Answers the bytes and the stat of one descriptor, so the device and inode that the caller
// compares belong to the file that was read. After an error out may hold only part of the file.
OSErr ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, struct stat* st) {
    // O_NONBLOCK: a pipe in the file's place must not hang the open; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return ErrnoToOSErr(errno);
    // The caller passes a zeroed st, so a failed fstat finds no directory bit there and ends in
    // notAFileErr.
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        const OSErr err = S_ISDIR(st->st_mode) ? fnfErr : notAFileErr;
        ::close(fd);
        return err;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out->clear();
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is translated before close, which may overwrite it.
            const OSErr err = ErrnoToOSErr(errno);
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        out->insert(out->end(), buffer, buffer + n);
    }
    ::close(fd);
    return noErr;
}

// write may take fewer bytes than it is given, so done moves on by what was taken: of 100000
// bytes, after a write of 65536, the next starts at 65536 with 34464 left.
OSErr WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrnoToOSErr(errno);
        }
        done += static_cast<size_t>(n);
    }
    return noErr;
}

// Gives the new file the old one's extended attributes (the File Manager keeps a file's
// type and creator there). Where the file system has none, there is nothing to copy.
void CopyExtendedAttributes(const std::string& from, int toFd) {
    const ssize_t listSize = ::listxattr(from.c_str(), nullptr, 0);
    if (listSize <= 0) return;
    std::vector<char> names(static_cast<size_t>(listSize));
    // The list may change between the two calls, so the walk is bounded by got and not by
    // listSize.
    const ssize_t got = ::listxattr(from.c_str(), names.data(), names.size());
    if (got <= 0) return;
    for (size_t at = 0; at < static_cast<size_t>(got);) {
        const char* name = names.data() + at;
        // The names lie end to end, each with its closing zero: for "ab" and "c" the list is 5
        // bytes long and at goes 0, 3, 5.
        at += std::strlen(name) + 1;
        const ssize_t valueSize = ::getxattr(from.c_str(), name, nullptr, 0);
        // An attribute that can't be read is skipped and the rest are still copied; one with an
        // empty value is copied too.
        if (valueSize < 0) continue;
        std::vector<char> value(static_cast<size_t>(valueSize));
        const ssize_t read = ::getxattr(from.c_str(), name, value.data(), value.size());
        if (read >= 0) ::fsetxattr(toFd, name, value.data(), static_cast<size_t>(read), 0);
    }
}

// Replaces the file's bytes: written to a new file beside it and renamed over it, so a
// full disk or a failed write leaves the old file whole. The new file keeps the old
// one's permissions and extended attributes.
OSErr ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string target = path;
    // Symbolic links are resolved first, as rename would otherwise replace the link itself and
    // leave the file it points to unchanged.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    struct stat st{};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // The new file must be in the target's directory because rename can't cross file systems.
    // mkstemp writes the chosen letters into temp itself, so temp is the real name afterwards.
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return ErrnoToOSErr(errno);
    OSErr err = WriteAll(fd, bytes);
    // mkstemp makes a file that only its owner can use, so the old mode has to be set explicitly.
    if (err == noErr && exists) {
        ::fchmod(fd, st.st_mode & 07777);
        CopyExtendedAttributes(target, fd);
    }
    // The bytes must reach the disk before the rename, or a crash could leave the file's name on
    // incomplete data.
    if (err == noErr && ::fsync(fd) != 0) err = ErrnoToOSErr(errno);
    // The descriptor is closed whatever happened before, but an earlier error is the one reported.
    if (::close(fd) != 0 && err == noErr) err = ErrnoToOSErr(errno);
    if (err == noErr && ::rename(temp.c_str(), target.c_str()) != 0) err = ErrnoToOSErr(errno);
    if (err != noErr) ::unlink(temp.c_str());
    return err;
}

// Hands out numbers from 1024 to 32767 in turn and then wraps, so a closed file's number isn't
// given out again until the rest have had their turn. The 32768 tries cover the whole range; 0
// means that none is free.
int16_t NewRefNum() {
    State& s = S();
    for (int tries = 0; tries < 0x8000; ++tries) {
        if (s.nextRefNum < kFirstRefNum) s.nextRefNum = kFirstRefNum;
        const int16_t candidate = s.nextRefNum;
        s.nextRefNum = candidate == INT16_MAX ? kFirstRefNum : static_cast<int16_t>(candidate + 1);
        if (FileOf(candidate) == nullptr) return candidate;
    }
    return 0;
}

// A resource that fails to load here is passed over; LoadEntry may set an error, which
// OpenResFileAtPath clears afterwards.
void PreloadResources(ResFile& file) {
    if (!S().resLoad) return;
    for (const auto& t : file.types)
        for (const auto& e : t->entries)
            if (e->attrs & resPreload) LoadEntry(file, *e, true);
}

// Rebuilds the whole file in memory, replaces the one on disk, then parses the built image to
// learn where each resource now lies. Until ReplaceFile succeeds nothing in file is altered, so
// after a failed build or write the changes are still marked and a later update tries again.
OSErr UpdateFile(ResFile& file) {
    // A read-only map is never written, as on the Macintosh.
    if (!(file.attrs & mapChanged) || (file.attrs & mapReadOnly)) return noErr;
    if (!file.writable) return wrPermErr;
    // The data is gathered type by type and entry by entry, the order in which BuildResourceFile
    // matches it to the map.
    std::vector<std::vector<uint8_t>> data;
    for (const auto& t : file.types)
        for (const auto& e : t->entries) data.push_back(DataForWrite(file, *e));
    std::vector<uint8_t> image;
    if (OSErr err = resmap::BuildResourceFile(file, data, &image); err != noErr) return err;
    if (OSErr err = ReplaceFile(file.path, image); err != noErr) return err;
    // The rename gave the path a new inode. Without this, opening the file again would find no
    // match in the chain and open it a second time.
    struct stat st{};
    if (::stat(file.path.c_str(), &st) == 0) {
        file.device = static_cast<uint64_t>(st.st_dev);
        file.inode = static_cast<uint64_t>(st.st_ino);
    }

    // The file now holds what was built: point every entry at its new stored data.
    ResFile written;
    if (resmap::ParseResourceFile(image, written) != noErr) return ioErr;
    std::vector<ResEntry*> fresh;
    for (const auto& t : written.types)
        for (const auto& e : t->entries) fresh.push_back(e.get());
    // k pairs the entries by position. A type without entries is left out of the image but adds
    // nothing to k either: with 2, 0 and 3 entries the numbers still run from 0 to 4.
    size_t k = 0;
    for (const auto& t : file.types) {
        for (const auto& e : t->entries) {
            if (k >= fresh.size()) return ioErr;
            e->hasDiskData = true;
            e->diskDamaged = false;
            e->diskOffset = fresh[k]->diskOffset;
            e->diskSize = fresh[k]->diskSize;
            // StoredData prefers the written bytes to the image, so they must go now that the
            // image holds them.
            e->hasWritten = false;
            e->written.clear();
            e->written.shrink_to_fit();
            e->attrs &= ~resChanged;
            ++k;
        }
    }
    // The image has to change together with the offsets set above, which would point at the wrong
    // bytes in the old one.
    file.image = std::move(written.image);
    file.attrs &= ~(mapChanged | mapCompact);
    return noErr;
}

}  // namespace

// Reads and checks everything before it touches the chain, so a failed open leaves the open files
// and the current file as they were. A newly opened file goes to the top of the chain and becomes
// current.
int16_t OpenResFileAtPath(const std::string& utf8Path, SInt8 permission) {
    State& s = S();
    if (permission < kPermCurrent || permission > 4) {
        SetError(paramErr);
        return kResFileNotOpened;
    }
    std::vector<uint8_t> image;
    struct stat st{};
    if (OSErr err = ReadWholeFile(utf8Path, &image, &st); err != noErr) {
        SetError(err);
        return kResFileNotOpened;
    }
    const bool mayWrite = ::access(utf8Path.c_str(), W_OK) == 0;
    // With 0 a file that the host protects still opens, just not writable; with 3 the same file is
    // refused.
    const bool wantsWrite = permission != kPermCurrent && permission != kPermRead;
    if (wantsWrite && !mayWrite) {
        SetError(permErr);
        return kResFileNotOpened;
    }
    // Files are compared by device and inode, so another path or a link to an open file finds it
    // too. The current file stays the same in that case, and the image just read is dropped.
    for (const auto& f : s.chain) {
        if (f->device == static_cast<uint64_t>(st.st_dev) && f->inode == static_cast<uint64_t>(st.st_ino)) {
            // Already open: its number again; asking to write what is open for writing
            // is reported, as the File Manager does.
            SetError(wantsWrite && f->writable ? opWrErr : noErr);
            return f->refNum;
        }
    }
    auto file = std::make_unique<ResFile>();
    if (OSErr err = resmap::ParseResourceFile(std::move(image), *file); err != noErr) {
        SetError(err);
        return kResFileNotOpened;
    }
    const int16_t refNum = NewRefNum();
    if (refNum == 0) {
        SetError(tmfoErr);
        return kResFileNotOpened;
    }
    file->refNum = refNum;
    file->path = utf8Path;
    file->writable = permission != kPermRead && mayWrite;
    file->device = static_cast<uint64_t>(st.st_dev);
    file->inode = static_cast<uint64_t>(st.st_ino);
    // The reference is to the ResFile itself, which stays in place when its unique_ptr moves into
    // the chain; file is null after that.
    ResFile& opened = *file;
    s.chain.push_back(std::move(file));
    s.current = refNum;
    PreloadResources(opened);
    // Clears what a failed preload may have set, as the open itself succeeded.
    SetError(noErr);
    return refNum;
}

// Answers 0 both for a path that doesn't exist and for a file that isn't open, and leaves the last
// error alone.
int16_t ResFileAtPath(const std::string& utf8Path) {
    struct stat st{};
    if (::stat(utf8Path.c_str(), &st) != 0) return 0;
    for (const auto& f : S().chain)
        if (f->device == static_cast<uint64_t>(st.st_dev) && f->inode == static_cast<uint64_t>(st.st_ino)) return f->refNum;
    return 0;
}

OSErr CreateResFileAtPath(const std::string& utf8Path) {
    // There is no O_TRUNC, because an existing file must keep its bytes until its size has been
    // looked at.
    const int fd = ::open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return SetError(ErrnoToOSErr(errno));
    struct stat st{};
    OSErr err = noErr;
    if (::fstat(fd, &st) != 0)
        err = ErrnoToOSErr(errno);
    else if (st.st_size != 0)
        err = dupFNErr;     // the file already holds something: it is left alone
    else
        err = WriteAll(fd, resmap::EmptyResourceFile());
    if (::close(fd) != 0 && err == noErr) err = ErrnoToOSErr(errno);
    return SetError(err);
}

// The order matters: UpdateFile reads changed data from the handles, so they are disposed of only
// after it, and the ResFile goes last because its entries lead to the handles.
void CloseResFile(int16_t refNum) {
    State& s = S();
    ResFile* file = FileOf(refNum);
    if (file == nullptr) {
        SetError(resFNotFound);
        return;
    }
    // The file is closed even when writing it failed; the error stays for ResError.
    const OSErr err = UpdateFile(*file);
    for (const auto& t : file->types) {
        for (const auto& e : t->entries) {
            // An entry that Unhome has cleared is skipped, so that handle outlives the file.
            if (e->handle == nullptr) continue;
            Handle h = e->handle;
            s.homes.erase(h);
            e->handle = nullptr;
            // A handle the caller has already disposed of must not be disposed of twice.
            if (StillOurs(h)) DisposeHandle(h);
        }
    }
    // Erasing the chain's element destroys the ResFile, so its number is copied first.
    const int16_t closed = file->refNum;
    for (auto it = s.chain.begin(); it != s.chain.end(); ++it) {
        if (it->get() == file) {
            s.chain.erase(it);
            break;
        }
    }
    // Only closing the current file changes it, to the last opened of those left: with 1024, 1025
    // and 1026 open, closing a current 1025 makes 1026 current.
    if (s.current == closed) s.current = s.chain.empty() ? 0 : s.chain.back()->refNum;
    SetError(err);
}

// The file stays open and its handles stay valid; only the stored copy is renewed.
void UpdateResFile(int16_t refNum) {
    ResFile* file = FileOf(refNum);
    if (file == nullptr) {
        SetError(resFNotFound);
        return;
    }
    SetError(UpdateFile(*file));
}

int16_t CurResFile() {
    SetError(noErr);
    return S().current;
}

void UseResFile(int16_t refNum) {
    State& s = S();
    // 0 named the system file, at the bottom of the chain, where the program's own
    // resource file now stands.
    ResFile* file = refNum == 0 ? (s.chain.empty() ? nullptr : s.chain.front().get()) : FileOf(refNum);
    if (file == nullptr) {
        SetError(resFNotFound);
        return;
    }
    // The number comes from the file found, as a refNum of 0 must not be stored: it would mean no
    // current file.
    s.current = file->refNum;
    SetError(noErr);
}

// This is the bottom file of the chain, so once that one is closed the next opened takes its
// place. The last error isn't touched.
int16_t LMGetCurApRefNum() {
    const State& s = S();
    return s.chain.empty() ? 0 : s.chain.front()->refNum;
}

int16_t HomeResFile(Handle theResource) {
    Home home;
    if (!Locate(theResource, &home)) {
        SetError(resNotFound);
        return -1;
    }
    SetError(noErr);
    return home.file->refNum;
}

int16_t GetResFileAttrs(int16_t refNum) {
    ResFile* file = FileOf(refNum);
    if (file == nullptr) {
        SetError(resFNotFound);
        return 0;
    }
    SetError(noErr);
    return static_cast<int16_t>(file->attrs);
}

// Replaces the whole word, mapChanged included: setting that bit makes the next update write the
// file, and clearing it makes the update pass over pending changes.
void SetResFileAttrs(int16_t refNum, int16_t attrs) {
    ResFile* file = FileOf(refNum);
    if (file == nullptr) {
        SetError(resFNotFound);
        return;
    }
    file->attrs = static_cast<uint16_t>(attrs);
    SetError(noErr);
}
