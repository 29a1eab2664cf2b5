// toolbox/resources/ResourceAccess.cpp
// Finding, counting, loading and releasing resources through the chain of open files.
#include <algorithm>

#include "toolbox/memory/Memory.h"
#include "toolbox/resources/ResourceManager.h"
#include "toolbox/resources/Resources.h"

using namespace resmgr;

namespace {

// Picks the files every lookup here walks: the whole search order, or just the current file.
// Callers take the first match, so this order decides which file wins when several hold the same
// id. With no current file the list is empty, and the callers' loops fall through to resNotFound
// or a zero count.
std::vector<ResFile*> FilesFor(bool oneFile) {
    if (!oneFile) return SearchOrder();
    if (ResFile* f = CurrentFile()) return {f};
    return {};
}

// Loads (or hands out) an entry found by a Get call.
Handle Found(ResFile& file, ResEntry& entry) {
    // Cleared first so that a null result carries only an error LoadEntry itself set, not one left
    // by an earlier call.
    SetError(noErr);
    Handle h = LoadEntry(file, entry, S().resLoad);
    if (h != nullptr) SetError(noErr);
    return h;
}

// The first file holding the id ends the search, even when loading it then fails; later files are
// not tried as a substitute.
Handle GetById(ResType type, int16_t id, bool oneFile) {
    for (ResFile* f : FilesFor(oneFile))
        if (ResEntry* e = f->Find(type, id)) return Found(*f, *e);
    SetError(resNotFound);
    return nullptr;
}

// Only a to z change, so Mac Roman accented letters such as 0x8E still compare by exact byte.
unsigned char FoldCase(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Resource names compare ignoring the case of ASCII letters, as the Toolbox's do.
bool SameName(const ResEntry& e, ConstStr255Param name) {
    // Matching the lengths first keeps the loop inside both strings. name[0] is the length, so
    // character i of the entry pairs with name[i + 1].
    if (!e.hasName || name == nullptr || e.name.size() != name[0]) return false;
    for (size_t i = 0; i < e.name.size(); ++i)
        if (FoldCase(static_cast<unsigned char>(e.name[i])) != FoldCase(name[i + 1])) return false;
    return true;
}

Handle GetByName(ResType type, ConstStr255Param name, bool oneFile) {
    for (ResFile* f : FilesFor(oneFile))
        if (ResTypeList* t = f->FindType(type))
            for (const auto& e : t->entries)
                if (SameName(*e, name)) return Found(*f, *e);
    SetError(resNotFound);
    return nullptr;
}

// A resource present in two files counts twice, which matches how GetByIndex numbers them.
int16_t CountOf(ResType type, bool oneFile) {
    size_t count = 0;
    for (ResFile* f : FilesFor(oneFile))
        if (ResTypeList* t = f->FindType(type)) count += t->entries.size();
    SetError(noErr);
    // Capped at 32767, since a larger count would turn negative in the 16-bit result.
    return static_cast<int16_t>(std::min<size_t>(count, INT16_MAX));
}

// The index is 1-based and runs on across files. With 3 entries in the first file and 2 in the
// second, index 4 leaves remaining at 1 and picks the second file's first entry.
Handle GetByIndex(ResType type, int16_t index, bool oneFile) {
    if (index >= 1) {
        size_t remaining = static_cast<size_t>(index);
        for (ResFile* f : FilesFor(oneFile)) {
            ResTypeList* t = f->FindType(type);
            if (t == nullptr) continue;
            if (remaining <= t->entries.size()) return Found(*f, *t->entries[remaining - 1]);
            remaining -= t->entries.size();
        }
    }
    SetError(resNotFound);
    return nullptr;
}

// The distinct types of the files searched, in the order first met.
std::vector<ResType> TypesOf(bool oneFile) {
    std::vector<ResType> types;
    for (ResFile* f : FilesFor(oneFile))
        for (const auto& t : f->types)
            if (std::find(types.begin(), types.end(), t->type) == types.end()) types.push_back(t->type);
    return types;
}

// An index outside 1 to the number of distinct types stores type 0 and sets resNotFound.
void GetTypeByIndex(ResType* theType, int16_t index, bool oneFile) {
    const std::vector<ResType> types = TypesOf(oneFile);
    if (index < 1 || static_cast<size_t>(index) > types.size()) {
        if (theType) *theType = 0;
        SetError(resNotFound);
        return;
    }
    if (theType) *theType = types[static_cast<size_t>(index) - 1];
    SetError(noErr);
}

}  // namespace

Handle GetResource(ResType theType, int16_t theID) {
    return GetById(theType, theID, false);
}

Handle Get1Resource(ResType theType, int16_t theID) {
    return GetById(theType, theID, true);
}

Handle GetNamedResource(ResType theType, ConstStr255Param name) {
    return GetByName(theType, name, false);
}

Handle Get1NamedResource(ResType theType, ConstStr255Param name) {
    return GetByName(theType, name, true);
}

int16_t CountResources(ResType theType) {
    return CountOf(theType, false);
}

int16_t Count1Resources(ResType theType) {
    return CountOf(theType, true);
}

Handle GetIndResource(ResType theType, int16_t index) {
    return GetByIndex(theType, index, false);
}

Handle Get1IndResource(ResType theType, int16_t index) {
    return GetByIndex(theType, index, true);
}

int16_t CountTypes() {
    SetError(noErr);
    return static_cast<int16_t>(std::min<size_t>(TypesOf(false).size(), INT16_MAX));
}

int16_t Count1Types() {
    SetError(noErr);
    return static_cast<int16_t>(std::min<size_t>(TypesOf(true).size(), INT16_MAX));
}

void GetIndType(ResType* theType, int16_t index) {
    GetTypeByIndex(theType, index, false);
}

void Get1IndType(ResType* theType, int16_t index) {
    GetTypeByIndex(theType, index, true);
}

// Found passes this setting to LoadEntry for the Get calls; LoadResource ignores it and passes
// true.
void SetResLoad(Boolean load) {
    S().resLoad = load != 0;
}

void LoadResource(Handle theResource) {
    Home home;
    if (!Locate(theResource, &home)) {
        SetError(resNotFound);
        return;
    }
    SetError(noErr);
    if (LoadEntry(*home.file, *home.entry, true) != nullptr) SetError(noErr);
}

void ReleaseResource(Handle theResource) {
    Home home;
    if (!Locate(theResource, &home)) {
        SetError(resNotFound);
        return;
    }
    // Releasing would lose changes not yet written.
    if (home.entry->attrs & resChanged) {
        SetError(resAttrErr);
        return;
    }
    // Both links to the handle go before it is disposed, so neither Locate nor a later Get call
    // can meet a dead handle.
    S().homes.erase(theResource);
    home.entry->handle = nullptr;
    if (IsValidHandle(theResource)) DisposeHandle(theResource);
    SetError(noErr);
}

// Unlike ReleaseResource, this does not call DisposeHandle. A resource with unwritten changes is
// refused in the same way.
void DetachResource(Handle theResource) {
    Home home;
    if (!Locate(theResource, &home)) {
        SetError(resNotFound);
        return;
    }
    if (home.entry->attrs & resChanged) {
        SetError(resAttrErr);
        return;
    }
    Unhome(*home.entry);
    SetError(noErr);
}
