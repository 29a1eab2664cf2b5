// shell/host/HostPaths.cpp
#include "shell/host/HostPaths.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "toolbox/files/Files.h"

// Keeps the program's folder as a length-prefixed path and turns folder ids, names and paths into
// one another. Text is handled as std::string inside, and a full path handed back is cut at 255
// characters, the most one length byte can count. GetPathName works through WinGetPathToDir; the
// two file tests at the end ask the host directly.
Str255 gAppPath = {0};

namespace {

// The owner code of the program's working directories.
constexpr int32_t kWorkingDirectoryOwner = 'Korv';

}  // namespace

void SetAppPath(const std::string& folder) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    // The slash counts too: a 254-character folder without one just fits, a 255-character one
    // leaves gAppPath empty.
    if (folder.empty() || path.size() > 255) {
        gAppPath[0] = 0;
        return;
    }
    gAppPath[0] = static_cast<unsigned char>(path.size());
    std::memcpy(gAppPath + 1, path.data(), path.size());
}

std::string AppFolder() {
    std::string path(reinterpret_cast<const char*>(gAppPath + 1), gAppPath[0]);
    // The root folder keeps its only slash.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

int16_t GetWindowsVersion() { return kVersionWindowsNT4; }

int16_t WinGetPathToDir(int16_t vRefNum, int32_t dirID, ConstStr255Param name, char* dest) {
    const std::string leaf(reinterpret_cast<const char*>(name + 1), name[0]);
    std::string full;
    if (!leaf.empty() && leaf[0] == '/') {
        full = leaf;
    } else {
        full = PathForDirID(vRefNum, dirID);
        if (!full.empty() && full.back() != '/') full += '/';
        full += leaf;
    }
    // Leaves the 256th byte of dest for the NUL.
    const size_t n = full.size() < 255 ? full.size() : 255;
    std::memcpy(dest, full.data(), n);
    dest[n] = 0;
    return 0;
}

void GetPathName(int16_t vRefNum, int32_t dirID, Str255 name) {
    char full[256];
    WinGetPathToDir(vRefNum, dirID, name, full);
    const size_t n = std::strlen(full);
    name[0] = static_cast<unsigned char>(n);
    std::memcpy(name + 1, full, n);
}

int16_t WdFromPathName(ConstStr255Param path) {
    std::string folder(reinterpret_cast<const char*>(path + 1), path[0]);
    struct stat st{};
    if (stat(folder.c_str(), &st) != 0) return fnfErr;
    // A file is replaced by its parent: /a/b gives /a, and /b gives / because the slash at
    // position 0 is kept.
    if (!S_ISDIR(st.st_mode)) folder = folder.substr(0, folder.rfind('/') == 0 ? 1 : folder.rfind('/'));
    FSSpec fileSpec;
    int32_t dirID = 0;
    OSErr err = PathToFSSpec(folder, &fileSpec);
    if (err == noErr) err = DirIDForPath(folder, &dirID);
    if (err != noErr) return err;
    int16_t wd = 0;
    err = OpenWD(fileSpec.vRefNum, dirID, kWorkingDirectoryOwner, &wd);
    return err != noErr ? err : wd;
}

Boolean WinFindDirOrFile(ConstStr255Param path) {
    const std::string pattern(reinterpret_cast<const char*>(path + 1), path[0]);
    if (pattern.empty()) return false;
    glob_t found{};
    // Only whether something matches counts, so the sorting is left out.
    const int result = glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found);
    const bool any = result == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}

Boolean WinFileIsOpen(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Another holder's exclusive or shared lock refuses ours.
    const bool inUse = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);   // closing drops a lock we may have taken
    return inUse;
}
