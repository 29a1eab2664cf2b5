// toolbox/files/CatalogChanges.cpp
// Creating, deleting, renaming and moving files and folders.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "toolbox/files/DirectoryTable.h"
#include "toolbox/files/FileErrors.h"
#include "toolbox/files/Files.h"
#include "toolbox/files/FinderInfo.h"
#include "toolbox/files/MacNames.h"
#include "toolbox/files/NameResolver.h"
#include "toolbox/files/OpenFiles.h"

namespace {

// An item that must exist, named by the Toolbox's triple.
OSErr ExistingItem(int16_t vRefNum, int32_t dirID, ConstStr255Param name, CatalogItem* item, struct stat* st) {
    if (OSErr err = ResolveMacName(vRefNum, dirID, name, item)) return err;
    if (OSErr err = CheckParentFolder(*item)) return err;
    if (lstat(item->path.c_str(), st) != 0) return MacErrorFromErrno(errno);
    return noErr;
}

// A new item's place: its name must be given, and its folder must exist.
OSErr NewItem(int16_t vRefNum, int32_t dirID, ConstStr255Param name, CatalogItem* item) {
    if (PStringView(name).empty()) return bdNamErr;
    if (OSErr err = ResolveMacName(vRefNum, dirID, name, item)) return err;
    if (item->path == "/") return dupFNErr;
    return CheckParentFolder(*item);
}

// The disk form of a new name for an item that stays in its folder: one component,
// optionally marked as a folder by one trailing colon.
OSErr SimpleHostName(ConstStr255Param name, std::string* hostName) {
    std::string_view mac = PStringView(name);
    if (!mac.empty() && mac.back() == ':') mac.remove_suffix(1);
    if (mac.empty() || mac.find(':') != std::string_view::npos) return bdNamErr;
    MacPath path;
    if (OSErr err = ParseMacName(mac, &path)) return err;
    *hostName = path.steps.front().hostName;
    return noErr;
}

// True when a folder with only our side file in it could be removed once that is gone.
bool HoldsOnlySideFile(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool onlySide = true;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && name != kFinderInfoSideFile) onlySide = false;
    }
    closedir(dir);
    return onlySide;
}

// Renames without replacing anything. itemStat is the item's lstat, to recognise a target
// that is the item itself under another case.
OSErr MoveItem(const CatalogItem& item, const struct stat& itemStat, const std::string& newFolder,
               const std::string& newHostName) {
    const std::string newPath = JoinPath(newFolder, newHostName);
    if (newPath == item.path) return noErr;
    struct stat existing;
    const std::string clash = JoinPath(newFolder, MatchComponent(newFolder, newHostName));
    if (lstat(clash.c_str(), &existing) == 0 &&
        !(existing.st_dev == itemStat.st_dev && existing.st_ino == itemStat.st_ino))
        return dupFNErr;
    if (renameat2(AT_FDCWD, item.path.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) != 0) {
        // File systems without the no-replace form: the clash was looked for above.
        if ((errno != EINVAL && errno != ENOSYS) || rename(item.path.c_str(), newPath.c_str()) != 0)
            return MacErrorFromErrno(errno, dirNFErr);
    }
    if (S_ISDIR(itemStat.st_mode)) MoveFolderPaths(item.path, newPath);
    else MoveFinderInfo(item.path, newPath);
    MoveOpenFilePaths(item.path, newPath);
    NoteFolderChanged(item.parentPath);
    NoteFolderChanged(newFolder);
    return noErr;
}

// Gives the file at `path` a second name: a hard link where the file system has them,
// else a copy of its bytes, on the disk before this answers.
OSErr SecondName(const std::string& path, const struct stat& st, const std::string& second) {
    unlink(second.c_str());   // one left by an exchange that was stopped
    if (link(path.c_str(), second.c_str()) == 0) return noErr;
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return MacErrorFromErrno(errno, fnfErr);
    const int out = open(second.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const OSErr err = MacErrorFromErrno(errno, ioErr);
        close(in);
        return err;
    }
    int failed = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) failed = errno;
            break;
        }
        for (ssize_t done = 0; done < n && failed == 0;) {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno != EINTR) failed = errno;
            if (w > 0) done += w;
        }
        if (failed != 0) break;
    }
    if (failed == 0 && fsync(out) != 0) failed = errno;
    if (close(out) != 0 && failed == 0) failed = errno;
    close(in);
    if (failed != 0) {
        unlink(second.c_str());
        return MacErrorFromErrno(failed, ioErr);
    }
    return noErr;
}

}  // namespace

OSErr HCreate(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, OSType creator, OSType fileType) {
    CatalogItem item;
    if (OSErr err = NewItem(vRefNum, dirID, fileName, &item)) return err;
    const int fd = open(item.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return MacErrorFromErrno(errno, dirNFErr);
    close(fd);
    FInfo info{};
    info.fdType = fileType;
    info.fdCreator = creator;
    if (OSErr err = WriteFinderInfo(item.path, info)) {
        unlink(item.path.c_str());                        // a file is made whole or not at all
        return err;
    }
    return noErr;
}

OSErr FSpCreate(const FSSpec* fsSpec, OSType creator, OSType fileType, int16_t /*scriptTag*/) {
    if (fsSpec == nullptr) return paramErr;
    return HCreate(fsSpec->vRefNum, fsSpec->parID, fsSpec->name, creator, fileType);
}

OSErr Create(ConstStr255Param fileName, int16_t vRefNum, OSType creator, OSType fileType) {
    return HCreate(vRefNum, 0, fileName, creator, fileType);
}

OSErr DirCreate(int16_t vRefNum, int32_t parentDirID, ConstStr255Param directoryName, int32_t* createdDirID) {
    CatalogItem item;
    if (OSErr err = NewItem(vRefNum, parentDirID, directoryName, &item)) return err;
    if (mkdir(item.path.c_str(), 0777) != 0) return MacErrorFromErrno(errno, dirNFErr);
    const int32_t id = DirIDForFolderPath(item.path);
    if (createdDirID) *createdDirID = id;
    return noErr;
}

OSErr FSpDirCreate(const FSSpec* fsSpec, int16_t /*scriptTag*/, int32_t* createdDirID) {
    if (fsSpec == nullptr) return paramErr;
    return DirCreate(fsSpec->vRefNum, fsSpec->parID, fsSpec->name, createdDirID);
}

OSErr HDelete(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName) {
    CatalogItem item;
    struct stat st;
    if (OSErr err = ExistingItem(vRefNum, dirID, fileName, &item, &st)) return err;
    if (S_ISDIR(st.st_mode)) {
        if (rmdir(item.path.c_str()) != 0) {
            if ((errno != ENOTEMPTY && errno != EEXIST) || !HoldsOnlySideFile(item.path)) return MacErrorFromErrno(errno);
            unlink(JoinPath(item.path, kFinderInfoSideFile).c_str());
            if (rmdir(item.path.c_str()) != 0) return MacErrorFromErrno(errno);
        }
        ForgetFolderPath(item.path);
        return noErr;
    }
    if (FileIsOpen(item.path, nullptr, nullptr, nullptr) && !S_ISLNK(st.st_mode)) return fBsyErr;
    if (unlink(item.path.c_str()) != 0) return MacErrorFromErrno(errno);
    ForgetFinderInfo(item.path);
    return noErr;
}

OSErr FSpDelete(const FSSpec* fsSpec) {
    if (fsSpec == nullptr) return paramErr;
    return HDelete(fsSpec->vRefNum, fsSpec->parID, fsSpec->name);
}

OSErr FSDelete(ConstStr255Param fileName, int16_t vRefNum) { return HDelete(vRefNum, 0, fileName); }

OSErr HRename(int16_t vRefNum, int32_t dirID, ConstStr255Param oldName, ConstStr255Param newName) {
    std::string newHostName;
    if (OSErr err = SimpleHostName(newName, &newHostName)) return err;
    CatalogItem item;
    struct stat st;
    if (OSErr err = ExistingItem(vRefNum, dirID, oldName, &item, &st)) return err;
    if (item.path == "/") return bdNamErr;                // the volume keeps its name
    return MoveItem(item, st, item.parentPath, newHostName);
}

OSErr FSpRename(const FSSpec* fsSpec, ConstStr255Param newName) {
    if (fsSpec == nullptr) return paramErr;
    return HRename(fsSpec->vRefNum, fsSpec->parID, fsSpec->name, newName);
}

OSErr Rename(ConstStr255Param oldName, int16_t vRefNum, ConstStr255Param newName) {
    return HRename(vRefNum, 0, oldName, newName);
}

OSErr FSpReplaceFile(const FSSpec* source, const FSSpec* target) {
    if (source == nullptr || target == nullptr) return paramErr;
    CatalogItem from, to;
    struct stat fromStat, toStat;
    if (OSErr err = ExistingItem(source->vRefNum, source->parID, source->name, &from, &fromStat)) return err;
    if (OSErr err = ExistingItem(target->vRefNum, target->parID, target->name, &to, &toStat)) return err;
    // A target that is a link is replaced where its file lies, and the link kept.
    const auto realPath = [](const std::string& path) {
        char* resolved = realpath(path.c_str(), nullptr);
        const std::string answer = resolved != nullptr ? resolved : "";
        free(resolved);
        return answer;
    };
    std::string real = to.path;
    std::string sourceFolder = from.parentPath;
    if (S_ISLNK(toStat.st_mode)) {
        real = realPath(to.path);
        sourceFolder = realPath(from.parentPath);
        if (real.empty() || stat(real.c_str(), &toStat) != 0) return MacErrorFromErrno(errno);
    }
    if (!S_ISREG(fromStat.st_mode) || !S_ISREG(toStat.st_mode)) return fnfErr;   // folders are not replaced
    if (sourceFolder != ParentPath(real)) return badMovErr;
    if (from.path == real) return noErr;
    FInfo info{};
    if (OSErr err = ReadFinderInfo(real, &info)) return err;
    if (OSErr err = WriteFinderInfo(from.path, info)) return err;
    if (chmod(from.path.c_str(), toStat.st_mode & 07777) != 0) return MacErrorFromErrno(errno);
    if (rename(from.path.c_str(), real.c_str()) != 0) return MacErrorFromErrno(errno);
    MoveFinderInfo(from.path, real);
    return FollowReplacedFile(toStat.st_dev, toStat.st_ino);
}

OSErr CatMove(int16_t vRefNum, int32_t dirID, ConstStr255Param oldName, int32_t newDirID, ConstStr255Param newName) {
    CatalogItem item;
    struct stat st;
    if (OSErr err = ExistingItem(vRefNum, dirID, oldName, &item, &st)) return err;
    if (item.path == "/") return badMovErr;
    CatalogItem destination;
    struct stat destinationStat;
    if (OSErr err = ExistingItem(vRefNum, newDirID, newName, &destination, &destinationStat))
        return err == fnfErr ? OSErr{dirNFErr} : err;
    if (!S_ISDIR(destinationStat.st_mode)) return dirNFErr;
    // A folder cannot go into itself or one of its own folders.
    if (S_ISDIR(st.st_mode) && PathIsWithin(destination.path, item.path)) return badMovErr;
    return MoveItem(item, st, destination.path, item.hostName);
}

OSErr FSpCatMove(const FSSpec* source, const FSSpec* dest) {
    if (source == nullptr || dest == nullptr) return paramErr;
    return CatMove(source->vRefNum, source->parID, source->name, dest->parID, dest->name);
}

OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* dest) {
    if (source == nullptr || dest == nullptr) return paramErr;
    CatalogItem a, b;
    struct stat aStat, bStat;
    if (OSErr err = ExistingItem(source->vRefNum, source->parID, source->name, &a, &aStat)) return err;
    if (OSErr err = ExistingItem(dest->vRefNum, dest->parID, dest->name, &b, &bStat)) return err;
    if (S_ISDIR(aStat.st_mode) || S_ISDIR(bStat.st_mode)) return notAFileErr;
    if (aStat.st_dev != bStat.st_dev) return diffVolErr;
    if (aStat.st_ino == bStat.st_ino) return noErr;
    // The Finder information stays with the names, wherever it is kept.
    FInfo aInfo{}, bInfo{};
    const bool aHasInfo = ReadFinderInfo(a.path, &aInfo) == noErr;
    const bool bHasInfo = ReadFinderInfo(b.path, &bInfo) == noErr;
    if (renameat2(AT_FDCWD, a.path.c_str(), AT_FDCWD, b.path.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return MacErrorFromErrno(errno, fnfErr);
        // File systems without the exchange: dest's content first takes a second name of
        // our own, then source replaces dest in one rename, then the second name becomes
        // source's. Stopped anywhere (a kill, a power cut), dest's name holds one whole
        // content, the old or the new, and each content keeps a name.
        const std::string aside = a.path + ".exchange";
        if (OSErr err = SecondName(b.path, bStat, aside)) return err;
        if (rename(a.path.c_str(), b.path.c_str()) != 0) {
            const OSErr err = MacErrorFromErrno(errno, fnfErr);
            unlink(aside.c_str());
            return err;
        }
        if (rename(aside.c_str(), a.path.c_str()) != 0) return MacErrorFromErrno(errno, fnfErr);
    }
    if (aHasInfo) WriteFinderInfo(a.path, aInfo);
    if (bHasInfo) WriteFinderInfo(b.path, bInfo);
    // Files open on either go on reading the contents they had open.
    const std::string aside = a.path + "\n(exchanging)";
    MoveOpenFilePaths(a.path, aside);
    MoveOpenFilePaths(b.path, a.path);
    MoveOpenFilePaths(aside, b.path);
    NoteFolderChanged(a.parentPath);
    NoteFolderChanged(b.parentPath);
    return noErr;
}
