// toolbox/files/FileSpecs.cpp
// FSSpec records: FSMakeFSSpec, aliases (symbolic links here), and the host edge that
// turns FSSpecs and folder ids into UTF-8 paths and back.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "toolbox/files/DirectoryTable.h"
#include "toolbox/files/FileErrors.h"
#include "toolbox/files/Files.h"
#include "toolbox/files/MacNames.h"
#include "toolbox/files/NameResolver.h"

namespace {

// Fills the FSSpec when the item's folder exists; answers fnfErr (fsSpec filled) when
// only the item is missing. A dangling link still exists: it is an alias whose target is gone.
OSErr FillSpec(const CatalogItem& item, FSSpec* fsSpec) {
    // An error here or from the name conversion returns before fsSpec is touched. Past those two
    // checks the record is filled completely, so a caller that gets fnfErr can still use it, for
    // instance to create the file.
    if (OSErr err = CheckParentFolder(item)) return err;
    std::string macName;
    if (OSErr err = MacNameOfItem(item, &macName)) return err;
    fsSpec->vRefNum = kHostVRefNum;
    fsSpec->parID = ParentDirID(item);
    SetPString(macName, fsSpec->name);
    struct stat st;
    // lstat looks at the link itself. ENOENT becomes fnfErr through the default notFound, which
    // fits because the folder was checked above.
    if (lstat(item.path.c_str(), &st) != 0) return MacErrorFromErrno(errno);
    return noErr;
}

// stat follows links, so a link to a folder counts as a folder, while a dangling link or a failing
// stat gives false.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The link's target, one step or to its end.
OSErr FollowLink(const std::string& linkPath, bool wholeChain, std::string* target) {
    if (wholeChain) {
        // realpath needs the end of the chain to exist, so a broken chain comes back as fnfErr and
        // a loop of links (ELOOP) as dirNFErr. Given a null buffer it allocates the result, which
        // must be freed here.
        char* real = realpath(linkPath.c_str(), nullptr);
        if (real == nullptr) return MacErrorFromErrno(errno);
        *target = real;
        free(real);
        return noErr;
    }
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = readlink(linkPath.c_str(), buffer.data(), buffer.size() - 1);
    if (n < 0) return MacErrorFromErrno(errno);
    // readlink writes no terminating zero, so the length comes from n. A relative target counts
    // from the link's own folder: the text "c" in the link "/a/b/l" means "/a/b/c".
    const std::string text(buffer.data(), static_cast<size_t>(n));
    *target = CleanPath(text[0] == '/' ? text : JoinPath(ParentPath(linkPath), text));
    struct stat st;
    // After one step the target may itself be a link, even a dangling one; just its own absence is
    // an error.
    if (lstat(target->c_str(), &st) != 0) return MacErrorFromErrno(errno);
    return noErr;
}

}  // namespace

OSErr FSMakeFSSpec(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, FSSpec* fsSpec) {
    if (fsSpec == nullptr) return paramErr;
    CatalogItem item;
    if (OSErr err = ResolveMacName(vRefNum, dirID, fileName, &item)) return err;
    return FillSpec(item, fsSpec);
}

// Turns the FSSpec into a path, follows it if it is a link, and turns the target back into an
// FSSpec. An item that is no link leaves fileSpec as it was and answers noErr. Both out flags may
// be null.
OSErr ResolveAliasFile(FSSpec* fileSpec, Boolean resolveAliasChains, Boolean* targetIsFolder,
                       Boolean* wasAliased) {
    if (fileSpec == nullptr) return paramErr;
    std::string path;
    if (OSErr err = FSSpecToPath(fileSpec, &path)) return err;
    struct stat st;
    // FSSpecToPath accepts a missing item, so this is where one is noticed. It must be lstat: stat
    // would report the target and the link would go unseen.
    if (lstat(path.c_str(), &st) != 0) return MacErrorFromErrno(errno);
    if (wasAliased) *wasAliased = kFalse;
    if (!S_ISLNK(st.st_mode)) {
        if (targetIsFolder) *targetIsFolder = S_ISDIR(st.st_mode) ? kTrue : kFalse;
        return noErr;
    }
    std::string target;
    if (OSErr err = FollowLink(path, resolveAliasChains, &target)) return err;
    // A separate record is filled because PathToFSSpec can fail after writing to it; fileSpec
    // keeps naming the alias unless the whole resolution succeeds.
    FSSpec resolved;
    if (OSErr err = PathToFSSpec(target, &resolved)) return err;
    *fileSpec = resolved;
    if (wasAliased) *wasAliased = kTrue;
    // When one step ends at another link, this reports what that link finally leads to.
    if (targetIsFolder) *targetIsFolder = IsFolder(target) ? kTrue : kFalse;
    return noErr;
}

OSErr FSSpecToPath(const FSSpec* fsSpec, std::string* utf8Path) {
    if (fsSpec == nullptr || utf8Path == nullptr) return paramErr;
    return MacNameToPath(fsSpec->vRefNum, fsSpec->parID, fsSpec->name, utf8Path);
}

OSErr MacNameToPath(int16_t vRefNum, int32_t dirID, ConstStr255Param name, std::string* utf8Path) {
    if (utf8Path == nullptr) return paramErr;
    CatalogItem item;
    if (OSErr err = ResolveMacName(vRefNum, dirID, name, &item)) return err;
    // Just the folder is checked, so the path of a file still to be created can be had. utf8Path
    // is written on success alone.
    if (OSErr err = CheckParentFolder(item)) return err;
    *utf8Path = item.path;
    return noErr;
}

OSErr PathToFSSpec(const std::string& utf8Path, FSSpec* fsSpec) {
    if (fsSpec == nullptr || utf8Path.empty()) return paramErr;
    return FillSpec(CatalogItemForPath(CleanPath(utf8Path)), fsSpec);
}

// Every failure becomes the empty string, so the caller can't learn the reason from here.
std::string PathForDirID(int16_t vRefNum, int32_t dirID) {
    std::string folder;
    if (FolderForVolume(vRefNum, dirID, &folder) != noErr) return {};
    return folder;
}

OSErr DirIDForPath(const std::string& utf8Path, int32_t* dirID) {
    if (dirID == nullptr || utf8Path.empty()) return paramErr;
    const std::string clean = CleanPath(utf8Path);
    // Checked before the table is asked, so that a missing path or a plain file takes up no id. A
    // link to a folder passes and gets the id of the link's own path, since cleaning is lexical
    // and resolves no links.
    if (!IsFolder(clean)) return dirNFErr;
    *dirID = DirIDForFolderPath(clean);
    return noErr;
}
