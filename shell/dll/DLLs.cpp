// shell/dll/DLLs.cpp
#include "shell/dll/DLLs.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <vector>

#include "shell/ErrorAlert.h"
#include "shell/PStringOps.h"
#include "shell/dll/ExportBridge.h"
#include "shell/host/HostPaths.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"

// Keeps the table of shared libraries and turns a library or export name from block code into a
// loaded module or a function. GetExtensions scans the Extensions folder once to fill the name and
// picture tables; modules are loaded later, when a search or a direct request first reaches their
// entry. SearchExport serves the lookups by export name, and LoadEntry does the loading for both
// it and myLoadLibraryEntry. DLLs and DLLInstances run in parallel: one index means the same
// library in both. myFreeLibs also drops the function pointers taken from the modules, because
// they dangle once a module is unloaded.
char DLLs[kMaxDLLs][33];
void* DLLInstances[kMaxDLLs];
int32_t DLLCount = 0;
unsigned char PictureNames[kMaxPictureNames][256];
int32_t pictureCount = 0;
int16_t gExtensionFiles = 0;
int32_t extensionsFolderDirID = 0;
void* XP = nullptr;
void (*launchProofFunc)() = nullptr;

namespace {

constexpr int16_t kFolderNames = 132;
constexpr int16_t kExtensionsFolderItem = 8;
constexpr int16_t kLoadFailed = 181;
constexpr int16_t kNeededLibraryMissing = 190;
constexpr int16_t kFreeFailed = 236;
constexpr int16_t kPictureNameTooLong = 261;
constexpr ResType kPictType = 'PICT';
// With a point and three letters taken off, 19 characters leave 15, which is exactly
// kPictureNameLength.
constexpr size_t kLongestPictureFile = 19;   // names of 20 or more are refused

std::string Text(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// Text beyond 255 bytes is cut, since the length has to fit the first byte of the result.
void ToPascal(const std::string& text, Str255 out) {
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

// Message `item` of the error list, the library's name and a point, in the error alert.
void ShowLibraryError(int16_t item, const char* name) {
    Str255 message;
    GetIndString(message, kErrorMessageList, item);
    Str255 text;
    ToPascal(Text(message) + name + ".", text);
    error(0, text, false);
}

// A name that stays inside the Extensions folder: no separators, not "." or "..".
bool PlainFileName(const char* name) {
    return name[0] != 0 && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

// Loads the library of the entry from the Extensions folder by its full path. The
// loader searches nowhere else for it (its own dependencies come from the system).
void* LoadEntry(int16_t entry, int16_t failureItem, bool distinguishMissing) {
    // The result is null on failure, after one alert; the caller has to store the module in
    // DLLInstances, or the next search would open it again.
    const char* name = DLLs[entry];
    const std::string folder = ExtensionsFolder();
    if (folder.empty() || !PlainFileName(name)) {
        ShowLibraryError(failureItem, name);
        return nullptr;
    }
    const std::string path = folder + "/" + name;
    // Clears any older loader error, so that the text read after a failure belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes an unresolved function fail here, where it can be reported, rather than in
    // the middle of a call. RTLD_LOCAL keeps the library's exports out of the lookups of libraries
    // loaded later, so two libraries may export the same name.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // The file is there but the loader could not find a library it needs.
        struct stat st{};
        const char* why = dlerror();
        // The loader uses the same words for an absent library and for an absent dependency. Only
        // when stat finds the library itself can the words mean a dependency.
        const bool needs = distinguishMissing && stat(path.c_str(), &st) == 0 && why != nullptr &&
                           std::strstr(why, "cannot open shared object file") != nullptr;
        ShowLibraryError(needs ? kNeededLibraryMissing : failureItem, name);
    }
    return module;
}

// The export of that exact name defined by the module itself, not by a library it uses.
void* OwnExport(void* module, const char* name) {
    // dlsym on a module also looks through the libraries it depends on. The file that holds the
    // symbol is therefore compared with the module's own file: "malloc" is found by way of the C
    // library, but its file differs, so the result is null.
    void* symbol = dlsym(module, name);
    if (symbol == nullptr) return nullptr;
    link_map* map = nullptr;
    Dl_info info{};
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || dladdr(symbol, &info) == 0) return nullptr;
    return info.dli_fname != nullptr && std::strcmp(info.dli_fname, map->l_name) == 0 ? symbol : nullptr;
}

// The search of every registered library in order, loading as needed.
void* SearchExport(const char* name, int16_t failureItem, bool distinguishMissing, void** module = nullptr) {
    // Ends at the first free entry, so registered names have to stay without gaps. With first.so
    // and second.so registered, an export found in first.so returns before second.so is ever
    // loaded. *module is written only when an export is found.
    for (int16_t i = 0; i < kMaxDLLs && DLLs[i][0] != 0; ++i) {
        if (DLLInstances[i] == nullptr) DLLInstances[i] = LoadEntry(i, failureItem, distinguishMissing);
        if (DLLInstances[i] == nullptr) continue;   // tried again by the next search
        if (void* found = OwnExport(DLLInstances[i], name)) {
            if (module != nullptr) *module = DLLInstances[i];
            return found;
        }
    }
    return nullptr;
}

// Compares without regard to case and needs no point before the suffix, so "DLL" matches both
// "tools.dll" and "MYDLL".
bool EndsWith(const std::string& name, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (name.size() < n) return false;
    for (size_t k = 0; k < n; ++k)
        if (std::toupper(static_cast<unsigned char>(name[name.size() - n + k])) !=
            std::toupper(static_cast<unsigned char>(suffix[k])))
            return false;
    return true;
}

void AddPictureName(const unsigned char* name) {
    if (pictureCount >= kMaxPictureNames) return;
    // Copies the length byte and the characters it counts; names beyond the 200th are dropped
    // without a message.
    std::memcpy(PictureNames[pictureCount], name, name[0] + 1u);
    ++pictureCount;
}

// The names of the current resource file's 'PICT' resources, cut to 15 characters;
// empty names and names beginning with "-" are left out.
void addPictures() {
    if (pictureCount > kMaxPictureNames) return;
    const int16_t n = Count1Resources(kPictType);
    // With loading off, the handles serve to read names without bringing the picture data into
    // memory. The setting is global, so it has to be turned on again below, or later resource
    // reads elsewhere would get empty handles.
    SetResLoad(false);
    for (int16_t i = 1; i <= n; ++i) {
        Handle h = Get1IndResource(kPictType, i);
        if (h == nullptr) continue;
        int16_t id;
        ResType type;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        // The cut comes before duplicates are removed, so two names that agree in their first 15
        // characters end up as one picture.
        if (name[0] > kPictureNameLength) name[0] = kPictureNameLength;
        if (name[0] == 0 || name[1] == '-') continue;
        AddPictureName(name);
    }
    SetResLoad(true);
}

// Case and diacritical marks aside, as the platform orders text; empty names last.
int ComparePictureNames(const unsigned char* a, const unsigned char* b) {
    // Two empty names compare equal and a single empty one comes last. GetExtensions relies on
    // this to gather cleared names at the end of the table.
    if (a[0] == 0 || b[0] == 0) return (a[0] == 0) - (b[0] == 0);
    const int n = std::min(a[0], b[0]);
    for (int k = 1; k <= n; ++k) {
        const int ca = std::toupper(a[k]), cb = std::toupper(b[k]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one name is the start of the other, the shorter comes first: "tank" before "tank2".
    return a[0] == b[0] ? 0 : (a[0] < b[0] ? -1 : 1);
}

// Sorts copies made of the length byte and the characters in use, then writes them back; equal
// names keep their relative order.
void sortPictures() {
    std::vector<std::vector<unsigned char>> names;
    for (int32_t i = 0; i < pictureCount; ++i)
        names.emplace_back(PictureNames[i], PictureNames[i] + PictureNames[i][0] + 1);
    std::stable_sort(names.begin(), names.end(),
                     [](const auto& a, const auto& b) { return ComparePictureNames(a.data(), b.data()) < 0; });
    for (int32_t i = 0; i < pictureCount; ++i) std::memcpy(PictureNames[i], names[i].data(), names[i].size());
}

// Decides by the name's ending alone; only a file with none of the known endings is opened, as a
// possible resource file.
void ClassifyExtension(const std::string& folder, const std::string& name) {
    Str255 pname;
    ToPascal(name, pname);
    if (EndsWith(name, "DLL") || EndsWith(name, ".so")) {
        mySaveLibName(pname);
    } else if (EndsWith(name, "TXT") || EndsWith(name, "EXE") || EndsWith(name, "MOV") || EndsWith(name, ".h")) {
        // documents and programs beside the libraries, not for block code
    } else if (EndsWith(name, "WMF") || EndsWith(name, "BMP")) {
        if (name.size() > kLongestPictureFile) {
            error(kPictureNameTooLong, pname, true);
            return;
        }
        // Takes off the point and three letters: "arrow.wmf" has length 9 with the point at
        // position 6, so the length becomes 5 and "arrow" is left.
        if (pname[0] >= 4 && pname[pname[0] - 3] == '.') pname[0] -= 4;
        AddPictureName(pname);
    } else {
        const std::string path = folder + "/" + name;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return;
        const int16_t ref = OpenResFileAtPath(path, 1 /* read only */);
        if (ref == -1) return;
        gExtensionFiles = ref;   // stays open: block code draws its pictures
        addPictures();
    }
}

}  // namespace

// An empty result means that the folder is not known. LoadEntry then reports a failed load and
// GetExtensions returns fnfErr.
std::string ExtensionsFolder() {
    const std::string app = AppFolder();
    if (app.empty()) return "";
    Str255 folder;
    GetIndString(folder, kFolderNames, kExtensionsFolderItem);
    if (folder[0] == 0) return "";
    return app + "/" + Text(folder);
}

void GetExtensionsDirID(int16_t* vRefNum, int32_t* dirID) {
    *vRefNum = 0;
    *dirID = 0;
    const std::string folder = ExtensionsFolder();
    if (folder.empty()) return;
    std::error_code ec;
    // Makes the folder before its directory ID is asked for; the error code form keeps a failure
    // from throwing.
    std::filesystem::create_directories(folder, ec);
    FSSpec fileSpec;
    int32_t id = 0;
    if (PathToFSSpec(folder, &fileSpec) != noErr || DirIDForPath(folder, &id) != noErr) return;
    *vRefNum = fileSpec.vRefNum;
    *dirID = id;
    // Set only on success, so a failed call leaves the earlier ID in place while both results are
    // 0.
    extensionsFolderDirID = id;
}

int16_t GetExtensions() {
    int16_t vRefNum;
    int32_t dirID;
    GetExtensionsDirID(&vRefNum, &dirID);
    const std::string folder = ExtensionsFolder();
    if (folder.empty()) return fnfErr;
    // Opening a resource file makes it the current one, so the file that was current is remembered
    // here and put back after the scan.
    const int16_t appFile = CurResFile();
    // The catalogue's order: by name.
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory iteration has no fixed order. Sorting makes the order of registration repeatable,
    // and with it the choice between libraries that share an export. The order is by byte value,
    // so "Z.so" comes before "a.so".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) ClassifyExtension(folder, name);

    sortPictures();
    int32_t cleared = 0;
    // Duplicates are neighbours after the sort, and the earlier of a pair is emptied. From Arrow,
    // arrow, tank the first is cleared, the second sort moves it to the end, and the count drops
    // from 3 to 2, leaving arrow and tank.
    for (int32_t i = 0; i + 1 < pictureCount; ++i) {
        if (PictureNames[i][0] != 0 && myCompare(PictureNames[i], PictureNames[i + 1], 31, false)) {
            PictureNames[i][0] = 0;
            ++cleared;
        }
    }
    sortPictures();
    pictureCount -= cleared;
    if (appFile != 0) UseResFile(appFile);
    // A folder that does not exist counts as an empty one and gives 0; another failure of the
    // iteration gives ioErr, though the names read before it have been registered.
    return ec && ec != std::errc::no_such_file_or_directory ? static_cast<int16_t>(ioErr) : 0;
}

// Makes no check for a name that is already there; myLoadLibraryEntry looks first and calls this
// only for a new one.
void mySaveLibName(ConstStr255Param name) {
    if (DLLCount >= kMaxDLLs) {
        SysBeep(1);
        return;
    }
    const int n = std::min<int>(name[0], kDLLNameLength);
    std::memcpy(DLLs[DLLCount], name + 1, static_cast<size_t>(n));
    DLLs[DLLCount][n] = 0;
    ++DLLCount;
}

int16_t myLoadLibraryEntry(ConstStr255Param name) {
    // Names are kept cut to 30 characters, so a longer name is found again by its cut
    // form rather than registered anew at every call.
    Str255 cut;
    ToPascal(Text(name).substr(0, kDLLNameLength), cut);
    int16_t entry = -1;
    for (int16_t i = 0; i < DLLCount && DLLs[i][0] != 0 && entry < 0; ++i) {
        Str255 known;
        ToPascal(DLLs[i], known);
        if (myCompare(known, cut, 31, false)) entry = i;
    }
    if (entry < 0) {
        if (DLLCount >= kMaxDLLs) {
            SysBeep(1);
            return -1;
        }
        mySaveLibName(name);
        // The name just saved took the last entry, and the full table was ruled out above.
        entry = static_cast<int16_t>(DLLCount - 1);
    }
    // A name whose load fails keeps its entry, so the next request tries the load again without
    // using up another one.
    if (DLLInstances[entry] == nullptr) DLLInstances[entry] = LoadEntry(entry, kLoadFailed, true);
    return DLLInstances[entry] != nullptr ? entry : -1;
}

void* myLoadLibrary(ConstStr255Param name) {
    const int16_t entry = myLoadLibraryEntry(name);
    return entry < 0 ? nullptr : DLLInstances[entry];
}

void* myProcAddress(ConstStr255Param name) { return SearchExport(Text(name).c_str(), kLoadFailed, true); }

// A native 64-bit pointer does not fit the 32-bit address that block code calls. The module goes
// along with the export because the bridge looks for the argument description in that module's
// table.
uint32_t myBlockCallAddress(ConstStr255Param name) {
    void* module = nullptr;
    const std::string exportName = Text(name);
    void* found = SearchExport(exportName.c_str(), kLoadFailed, true, &module);
    return found == nullptr ? 0 : BlockCallAddress(module, exportName.c_str(), found);
}

Boolean myCallLibrary(ConstStr255Param name) {
    void* found = SearchExport(Text(name).c_str(), kLoadFailed, false);
    if (found == nullptr) return false;
    // The export gets the value XP has at this moment as its only argument, so XP has to be set
    // before the call.
    reinterpret_cast<void (*)(void*)>(found)(XP);
    return true;
}

void DLLXCMDReturnValue(Handle handle, Str255 result) {
    result[0] = 0;
    if (handle == nullptr) return;
    HLock(handle);
    if (*handle != nullptr) {
        const Size size = GetHandleSize(handle);
        const char* text = reinterpret_cast<const char*>(*handle);
        // Bounded by the handle's size as well as by 255, so text without a closing NUL is not
        // read past its block. A 300-byte handle with 299 characters gives 255.
        const size_t n = strnlen(text, static_cast<size_t>(std::min<Size>(size, 255)));
        std::memcpy(result + 1, text, n);
        result[0] = static_cast<unsigned char>(n);
    }
    HUnlock(handle);
    DisposeHandle(handle);
}

// The pointer is kept after the first success; after a failure each call searches again and may
// show load errors again.
Boolean LoadProof() {
    if (launchProofFunc == nullptr)
        launchProofFunc = reinterpret_cast<void (*)()>(SearchExport("ProofResume_", kLoadFailed, false));
    if (launchProofFunc == nullptr) return false;
    launchProofFunc();
    return true;
}

void myFreeLibs() {
    for (int16_t i = 0; i < kMaxDLLs; ++i) {
        if (DLLInstances[i] == nullptr) continue;
        // The module is forgotten only when dlclose reports success, so a later call can try the
        // others again.
        if (dlclose(DLLInstances[i]) == 0) DLLInstances[i] = nullptr;
        else ShowLibraryError(kFreeFailed, DLLs[i]);
    }
    ForgetExportBridges();
    launchProofFunc = nullptr;
}

void ResetDLLs() {
    // Has to come before the tables are cleared, since the handles needed for dlclose are kept
    // only there.
    myFreeLibs();
    std::memset(DLLs, 0, sizeof DLLs);
    std::memset(DLLInstances, 0, sizeof DLLInstances);
    DLLCount = 0;
    std::memset(PictureNames, 0, sizeof PictureNames);
    pictureCount = 0;
    gExtensionFiles = 0;
}
