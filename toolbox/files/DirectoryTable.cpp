// toolbox/files/DirectoryTable.cpp
#include "toolbox/files/DirectoryTable.h"

#include <unistd.h>

#include <map>
#include <unordered_map>
#include <vector>

#include "toolbox/files/Files.h"

namespace {

// HFS hands out catalog ids from 16; below that they are reserved.
constexpr int32_t kFirstFolderID = 16;

// The two maps mirror each other, so a change to one must be made in the other. Ids only count up,
// and one that was dropped is not handed out again.
struct DirectoryTable {
    std::unordered_map<std::string, int32_t> idOfPath;
    std::map<int32_t, std::string> pathOfID;
    int32_t nextID = kFirstFolderID;

    DirectoryTable() {
        idOfPath["/"] = fsRtDirID;
        pathOfID[fsRtDirID] = "/";
        // One-way entry: the id of the root's parent is known and yields an empty path, but no
        // path leads back to it.
        pathOfID[fsRtParID] = "";
    }
};

DirectoryTable& Table() {
    static DirectoryTable table;
    return table;
}

}  // namespace

// Paths are compared as text, so they must be clean: "/a" and "/a/" would get two ids. The disk is
// not consulted.
int32_t DirIDForFolderPath(const std::string& cleanPath) {
    DirectoryTable& t = Table();
    auto found = t.idOfPath.find(cleanPath);
    if (found != t.idOfPath.end()) return found->second;
    const int32_t id = t.nextID++;
    t.idOfPath[cleanPath] = id;
    t.pathOfID[id] = cleanPath;
    return id;
}

// Knowing an id does not mean the folder still exists, so callers check that themselves. On false,
// cleanPath is unchanged.
bool FolderPathForDirID(int32_t dirID, std::string* cleanPath) {
    const DirectoryTable& t = Table();
    auto found = t.pathOfID.find(dirID);
    if (found == t.pathOfID.end()) return false;
    *cleanPath = found->second;
    return true;
}

// Keeps the ids of a folder and all known folders below it across a move. From "/a" to "/b",
// "/a/c" becomes "/b" + "/c", while "/ab" is not touched.
void MoveFolderPaths(const std::string& oldPath, const std::string& newPath) {
    if (oldPath == "/") return;
    DirectoryTable& t = Table();
    // Collected first, since erasing inside the range loop would invalidate its iterator. They
    // also leave the map before the new place is cleared, so that step cannot drop the ids being
    // moved.
    std::vector<std::pair<std::string, int32_t>> moved;
    for (const auto& [path, id] : t.idOfPath)
        if (PathIsWithin(path, oldPath)) moved.emplace_back(path, id);
    for (const auto& [path, id] : moved) t.idOfPath.erase(path);
    // A folder that was seen earlier at the new place loses its old id there.
    for (auto it = t.idOfPath.begin(); it != t.idOfPath.end();) {
        if (PathIsWithin(it->first, newPath)) {
            t.pathOfID.erase(it->second);
            it = t.idOfPath.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [path, id] : moved) {
        const std::string renamed = newPath + path.substr(oldPath.size());
        t.idOfPath[renamed] = id;
        t.pathOfID[id] = renamed;
    }
}

// The id stops resolving, and a folder made later at the same path gets a new one.
void ForgetFolderPath(const std::string& cleanPath) {
    if (cleanPath == "/") return;
    DirectoryTable& t = Table();
    auto found = t.idOfPath.find(cleanPath);
    if (found == t.idOfPath.end()) return;
    t.pathOfID.erase(found->second);
    t.idOfPath.erase(found);
}

std::string CurrentFolderPath() {
    std::vector<char> buffer(4096);
    // ERANGE means the buffer was too small, so it doubles and tries again; other failures settle
    // for the root.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Works on the text alone and does not resolve links: "/a/./b//../c" becomes "/a/c". A relative
// path starts from the current folder.
std::string CleanPath(const std::string& path) {
    const std::string absolute = (!path.empty() && path[0] == '/') ? path : CurrentFolderPath() + "/" + path;
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= absolute.size()) {
        size_t j = absolute.find('/', i);
        if (j == std::string::npos) j = absolute.size();
        const std::string part = absolute.substr(i, j - i);
        if (part == "..") {
            // At the root there is nothing to drop, so "/.." stays "/".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string clean;
    for (const std::string& part : parts) clean += "/" + part;
    return clean.empty() ? "/" : clean;
}

// "/a/b" gives "/a"; both "/a" and "/" give "/", so a loop climbing upwards must stop at the root
// itself.
std::string ParentPath(const std::string& cleanPath) {
    const size_t slash = cleanPath.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return cleanPath.substr(0, slash);
}

std::string LeafName(const std::string& cleanPath) {
    if (cleanPath == "/") return {};
    return cleanPath.substr(cleanPath.rfind('/') + 1);
}

std::string JoinPath(const std::string& folder, const std::string& hostName) {
    // The root already ends in a slash; without this case its children would start with two and
    // miss their table entries.
    return folder == "/" ? "/" + hostName : folder + "/" + hostName;
}

bool PathIsWithin(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    // A folder counts as within itself. The character after the prefix must be a slash, or "/ab"
    // would pass as lying in "/a".
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}
