// toolbox/files/FolderListing.cpp
#include "toolbox/files/FolderListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <string_view>

#include "toolbox/files/DirectoryTable.h"
#include "toolbox/files/FinderInfo.h"
#include "toolbox/files/MacNames.h"

namespace {

// Listing by index asks for the same folder once per entry: the last listing is kept while
// the folder is unchanged.
struct ListingCache {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    std::vector<FolderEntry> entries;
};

ListingCache& Cache() {
    static ListingCache cache;
    return cache;
}

bool IsBookkeeping(std::string_view name) {
    return name == "." || name == ".." || name == kFinderInfoSideFile ||
           name == std::string(kFinderInfoSideFile) + ".new";
}

}  // namespace

bool ListFolder(const std::string& folderPath, std::vector<FolderEntry>* entries) {
    struct stat st;
    if (stat(folderPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    ListingCache& cache = Cache();
    if (cache.path == folderPath && cache.device == st.st_dev && cache.inode == st.st_ino &&
        cache.modified.tv_sec == st.st_mtim.tv_sec && cache.modified.tv_nsec == st.st_mtim.tv_nsec) {
        *entries = cache.entries;
        return true;
    }
    DIR* dir = opendir(folderPath.c_str());
    if (dir == nullptr) return false;
    std::vector<FolderEntry> found;
    while (const dirent* entry = readdir(dir)) {
        const std::string hostName = entry->d_name;
        if (IsBookkeeping(hostName)) continue;
        FolderEntry e{hostName, {}, entry->d_type == DT_DIR};
        if (!MacNameFromHostName(hostName, &e.macName)) continue;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat es;
            e.isFolder = lstat(JoinPath(folderPath, hostName).c_str(), &es) == 0 && S_ISDIR(es.st_mode);
        }
        found.push_back(std::move(e));
    }
    closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return LessIgnoringAsciiCase(a.hostName, b.hostName); });
    // Folder times move in clock ticks of a few milliseconds: a folder changed within the
    // last second could change again under the same time, so its listing is not kept.
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec - st.st_mtim.tv_sec < 2) {
        cache.path.clear();
        *entries = std::move(found);
        return true;
    }
    cache.path = folderPath;
    cache.device = st.st_dev;
    cache.inode = st.st_ino;
    cache.modified = st.st_mtim;
    cache.entries = found;
    *entries = std::move(found);
    return true;
}
