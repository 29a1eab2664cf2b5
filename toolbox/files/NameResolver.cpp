// toolbox/files/NameResolver.cpp
#include "toolbox/files/NameResolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "toolbox/files/DirectoryTable.h"
#include "toolbox/files/Files.h"
#include "toolbox/files/MacNames.h"
#include "toolbox/files/WorkingDirs.h"

// A non-zero dirID wins over the working directory's own folder, but a positive vRefNum must still
// be open even then. With dirID 0, a working directory gives its folder, the volume gives the
// root, and vRefNum 0 gives the current folder.
OSErr FolderForVolume(int16_t vRefNum, int32_t dirID, std::string* folder) {
    int32_t wdDirID = 0;
    if (vRefNum > 0) {
        if (!WorkingDirDirID(vRefNum, &wdDirID)) return nsvErr;
    } else if (vRefNum != 0 && vRefNum != kHostVRefNum) {
        return nsvErr;
    }
    if (dirID == 0) {
        if (vRefNum > 0) dirID = wdDirID;
        else if (vRefNum == kHostVRefNum) dirID = fsRtDirID;
        else {
            *folder = CleanPath(CurrentFolderPath());
            return noErr;
        }
    }
    if (dirID == fsRtParID || !FolderPathForDirID(dirID, folder)) return dirNFErr;
    return noErr;
}

std::string MatchComponent(const std::string& folder, const std::string& hostName) {
    struct stat st;
    const std::string exact = JoinPath(folder, hostName);
    // lstat, so a link whose target is gone still counts as present. After an error other than
    // ENOENT the name goes back as given, and the caller's own file call meets the error.
    if (lstat(exact.c_str(), &st) == 0 || errno != ENOENT) return hostName;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return hostName;
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        // Keeping the smallest match makes the answer independent of readdir's order: for "readme"
        // in a folder with "ReadMe" and "README", "README" wins, as 'E' sorts before 'e'.
        if (EqualIgnoringAsciiCase(name, hostName) && (best.empty() || LessIgnoringAsciiCase(name, best)))
            best = name;
    }
    closedir(dir);
    // Without a match the name stays as given, so that an item still to be created can be named.
    return best.empty() ? hostName : best;
}

CatalogItem CatalogItemForPath(const std::string& cleanPath) {
    CatalogItem item;
    item.path = cleanPath;
    if (cleanPath != "/") {
        item.parentPath = ParentPath(cleanPath);
        item.hostName = LeafName(cleanPath);
    }
    return item;
}

// A full path starts at the root and ignores vRefNum and dirID. Otherwise the steps start at the
// folder FolderForVolume finds: ":docs:memo" from /home gives /home/docs/memo.
OSErr ResolveMacName(int16_t vRefNum, int32_t dirID, ConstStr255Param name, CatalogItem* item) {
    const std::string_view macName = PStringView(name);
    // The root is named by the volume's name inside the root's parent, as FSMakeFSSpec
    // answers for it.
    if (dirID == fsRtParID && (macName == kHostVolumeName || macName == std::string(kHostVolumeName) + ":")) {
        *item = CatalogItemForPath("/");
        return noErr;
    }
    MacPath macPath;
    if (OSErr err = ParseMacName(macName, &macPath)) return err;
    std::string path = "/";
    if (!macPath.full)
        if (OSErr err = FolderForVolume(vRefNum, dirID, &path)) return err;
    for (const MacPathStep& step : macPath.steps) {
        if (step.up) {
            if (path == "/") return dirNFErr;            // nothing above the root
            path = ParentPath(path);
        } else {
            // Matched against the path built so far, so each component is looked up in the real
            // spelling of the folders before it.
            path = JoinPath(path, MatchComponent(path, step.hostName));
        }
    }
    *item = CatalogItemForPath(path);
    return noErr;
}

OSErr CheckParentFolder(const CatalogItem& item) {
    if (item.path == "/") return noErr;
    struct stat st;
    // stat follows links, so a parent reached through a link to a folder passes.
    if (stat(item.parentPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dirNFErr;
    return noErr;
}

OSErr MacNameOfItem(const CatalogItem& item, std::string* macName) {
    if (item.path == "/") {
        *macName = kHostVolumeName;
        return noErr;
    }
    return MacNameFromHostName(item.hostName, macName) ? noErr : bdNamErr;
}

int32_t ParentDirID(const CatalogItem& item) {
    if (item.path == "/") return fsRtParID;
    return DirIDForFolderPath(item.parentPath);
}
