// modelwindow/DiskStamp.h
#pragma once
// What the disk showed of a model's file when the model last read or wrote it. A save
// that finds the file otherwise knows that something else (another program, another
// window) changed it meanwhile, and asks before writing over it.
#include <sys/stat.h>

#include <cstdint>
#include <string>

struct DiskStamp {
    std::string path;             // empty: nothing known
    dev_t device = 0;
    ino_t inode = 0;
    int64_t modified = 0;         // nanoseconds
    int64_t size = -1;

    static DiskStamp Of(const std::string& filePath) {
        DiskStamp s;
        struct stat st{};
        if (filePath.empty() || stat(filePath.c_str(), &st) != 0) return s;
        s.path = filePath;
        s.device = st.st_dev;
        s.inode = st.st_ino;
        s.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.size = st.st_size;
        return s;
    }
    // True when `filePath` is the file this stamp was taken of and the disk now shows it
    // replaced, rewritten or gone.
    bool ChangedOnDisk(const std::string& filePath) const {
        if (path.empty() || filePath != path) return false;
        const DiskStamp now = Of(filePath);
        return now.path.empty() || now.device != device || now.inode != inode || now.modified != modified ||
               now.size != size;
    }
};
