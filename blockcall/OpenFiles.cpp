// blockcall/OpenFiles.cpp
#include "blockcall/OpenFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

OpenFileEntry gOpenFiles[kOpenFileEntries];
Boolean gForceFileNewDlg = false;

OpenFileEntry* OpenFileByRef(int32_t refNum) {
    const int32_t i = refNum - kFirstOpenFileRef;
    if (i < 0 || i >= kOpenFileEntries || gOpenFiles[i].refNum != refNum) return nullptr;
    return &gOpenFiles[i];
}

OpenFileEntry* OpenFileByPath(const std::string& path) {
    for (OpenFileEntry& e : gOpenFiles)
        if (e.refNum != 0 && e.path == path) return &e;
    // The same file by another name ("./a.txt" and "a.txt", a link): the same device and
    // file number.
    struct stat wanted{};
    if (stat(path.c_str(), &wanted) != 0) return nullptr;
    for (OpenFileEntry& e : gOpenFiles) {
        struct stat st{};
        if (e.refNum != 0 && e.fd >= 0 && fstat(e.fd, &st) == 0 && st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino)
            return &e;
    }
    return nullptr;
}

OpenFileEntry* NewOpenFileEntry() {
    for (int i = 0; i < kOpenFileEntries; ++i) {
        OpenFileEntry& e = gOpenFiles[i];
        if (e.refNum != 0) continue;
        e = OpenFileEntry{};
        e.refNum = static_cast<int16_t>(i + kFirstOpenFileRef);
        return &e;
    }
    return nullptr;
}

bool CloseOpenFile(OpenFileEntry& entry) {
    bool ok = true;
    if (entry.fd >= 0) {
        // The data reaches the disk before the file counts as closed, as a flushed volume.
        // (A device or a pipe has nothing to flush.)
        ok = fsync(entry.fd) == 0 || errno == EINVAL || errno == EROFS;
        ok = close(entry.fd) == 0 && ok;
    }
    entry = OpenFileEntry{};
    return ok;
}

int16_t FindOpenFile(ConstStr255Param path) {
    // The file name: after the last separator, of the host's or a stored path.
    int start = path[0];
    while (start >= 1 && path[start] != '/' && path[start] != '\\') --start;
    const int length = path[0] - start;
    if (length == 0) return 0;
    for (const OpenFileEntry& e : gOpenFiles) {
        if (e.refNum == 0) continue;
        // The name's own file name: a name may have been given as a path.
        int from = e.name[0];
        while (from >= 1 && e.name[from] != '/' && e.name[from] != '\\') --from;
        if (e.name[0] - from != length) continue;
        if (std::memcmp(e.name + from + 1, path + start + 1, static_cast<size_t>(length)) == 0) return e.refNum;
    }
    return 0;
}
