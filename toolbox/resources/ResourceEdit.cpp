// toolbox/resources/ResourceEdit.cpp
// Resource information and attributes, adding, removing, changing and writing resources,
// and unique ids.
#include <algorithm>

#include "toolbox/memory/Memory.h"
#include "toolbox/resources/ResourceByteSwap.h"
#include "toolbox/resources/ResourceManager.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"

using namespace resmgr;

namespace {

// A null or empty name both leave the entry unnamed, with hasName false.
void SetName(ResEntry& entry, ConstStr255Param name) {
    entry.hasName = name != nullptr && name[0] > 0;
    entry.name = entry.hasName ? FromPascal(name) : std::string();
}

// With oneFile set and no current file there is nothing to search, so every id counts as free.
bool IdInUse(ResType type, int16_t id, bool oneFile) {
    std::vector<ResFile*> files;
    if (oneFile) {
        if (ResFile* f = CurrentFile()) files.push_back(f);
    } else {
        files = SearchOrder();
    }
    for (ResFile* f : files)
        if (f->Find(type, id)) return true;
    return false;
}

// Ids come from a fixed pseudo-random sequence over 1..32767, as callers may redraw
// until an id suits them (at least 128, or 1024).
int16_t UniqueOf(ResType type, bool oneFile) {
    State& s = S();
    for (int tries = 0; tries < 200000; ++tries) {
        // The seed lives in the shared state, so repeated calls move on to new ids even if the
        // last one was never added. From a seed of 1 the next is 1103527590, whose bits 16 to 30
        // give id 16838. The mask keeps ids positive; 0 is drawn again.
        s.uniqueSeed = s.uniqueSeed * 1103515245u + 12345u;
        const auto id = static_cast<int16_t>((s.uniqueSeed >> 16) & 0x7FFF);
        if (id > 0 && !IdInUse(type, id, oneFile)) {
            SetError(noErr);
            return id;
        }
    }
    // When the random draws find nothing, a plain scan settles it, so 0 with addResFailed means
    // all 32767 ids are taken. The int counter can pass INT16_MAX and end the loop.
    for (int id = 1; id <= INT16_MAX; ++id) {
        if (!IdInUse(type, static_cast<int16_t>(id), oneFile)) {
            SetError(noErr);
            return static_cast<int16_t>(id);
        }
    }
    SetError(addResFailed);
    return 0;
}

}  // namespace

void GetResInfo(Handle theResource, int16_t* theID, ResType* theType, StringPtr name) {
    Home home;
    if (!Locate(theResource, &home)) {
        SetError(resNotFound);
        return;
    }
    const ResEntry& e = *home.entry;
    if (theID) *theID = e.id;
    if (theType) *theType = e.type;
    if (name) {
        // The length must fit one byte, so longer names are cut to 255. The caller's buffer needs
        // room for the length byte as well.
        const size_t len = std::min<size_t>(e.name.size(), 255);
        name[0] = static_cast<unsigned char>(len);
        std::copy(e.name.begin(), e.name.begin() + len, name + 1);
    }
    SetError(noErr);
}

void SetResInfo(Handle theResource, int16_t theID, ConstStr255Param name) {
    Home home;
    if (!Locate(theResource, &home)) {
        SetError(resNotFound);
        return;
    }
    if ((home.entry->attrs & resProtected) || !CanChange(*home.file)) {
        SetError(resAttrErr);
        return;
    }
    home.entry->id = theID;
    // A null name keeps the old one, while an empty string removes it.
    if (name) SetName(*home.entry, name);
    home.file->attrs |= mapChanged;
    SetError(noErr);
}

// A result of 0 is either an error or a resource with no attributes set; ResError tells them
// apart.
int16_t GetResAttrs(Handle theResource) {
    Home home;
    if (!Locate(theResource, &home)) {
        SetError(resNotFound);
        return 0;
    }
    SetError(noErr);
    return home.entry->attrs;
}

// Replaces the whole attribute byte, even on a protected resource, so protection can be lifted
// here. Leaving out resChanged drops the mark WriteResource looks for; start from GetResAttrs to
// keep the other bits.
void SetResAttrs(Handle theResource, int16_t attrs) {
    Home home;
    if (!Locate(theResource, &home)) {
        SetError(resNotFound);
        return;
    }
    // As on the Macintosh this changes the map in memory only; ChangedResource (or a
    // changed map) gets it written.
    home.entry->attrs = static_cast<uint8_t>(attrs);
    SetError(noErr);
}

int32_t GetResourceSizeOnDisk(Handle theResource) {
    Home home;
    if (!Locate(theResource, &home)) {
        SetError(resNotFound);
        return -1;
    }
    const ResEntry& e = *home.entry;
    SetError(noErr);
    // Data stored by WriteResource supersedes what the disk holds, so its size is answered first.
    if (e.hasWritten) return static_cast<int32_t>(e.written.size());
    if (e.hasDiskData) {
        if (e.diskDamaged) {
            SetError(mapReadErr);
            return -1;
        }
        return static_cast<int32_t>(e.diskSize);
    }
    // Added and not written yet: the size it will have.
    return *theResource ? GetHandleSize(theResource) : 0;
}

int32_t GetMaxResourceSize(Handle theResource) {
    Home home;
    if (!Locate(theResource, &home)) {
        SetError(resNotFound);
        return -1;
    }
    // A loaded resource answers its size in memory, which may differ from the stored one; an empty
    // handle falls back to the stored size.
    if (*theResource != nullptr) {
        SetError(noErr);
        return GetHandleSize(theResource);
    }
    return GetResourceSizeOnDisk(theResource);
}

// Turns a plain handle into a resource of the current file. The handle must be valid and not
// already a resource. Ids are not checked for duplicates; Unique1ID finds one free in this file.
void AddResource(Handle theData, ResType theType, int16_t theID, ConstStr255Param name) {
    State& s = S();
    ResFile* file = CurrentFile();
    Home home;
    if (theData == nullptr || !IsValidHandle(theData) || Locate(theData, &home) || file == nullptr ||
        !CanChange(*file)) {
        SetError(addResFailed);
        return;
    }
    ResTypeList* list = file->FindType(theType);
    if (list == nullptr) {
        file->types.push_back(std::make_unique<ResTypeList>());
        list = file->types.back().get();
        list->type = theType;
    }
    // A list created just above is empty, so this refusal cannot leave a type without entries
    // behind.
    if (list->entries.size() >= 0x10000) {
        SetError(addResFailed);
        return;
    }
    auto entry = std::make_unique<ResEntry>();
    entry->type = theType;
    entry->id = theID;
    SetName(*entry, name);
    entry->attrs = resChanged;
    entry->handle = theData;
    entry->nativeInMemory = s.swapping;
    // The raw pointer is taken before the move below empties the unique_ptr. The entry itself
    // stays at the same address when the vector grows.
    s.homes[theData] = Home{file, entry.get()};
    list->entries.push_back(std::move(entry));
    HSetRBit(theData);
    file->attrs |= mapChanged;
    SetError(noErr);
}

void RemoveResource(Handle theResource) {
    Home home;
    if (!Locate(theResource, &home) || (home.entry->attrs & resProtected) || !CanChange(*home.file)) {
        SetError(rmvResFailed);
        return;
    }
    ResFile& file = *home.file;
    // Must precede the erase, which destroys the entry.
    Unhome(*home.entry);
    for (auto t = file.types.begin(); t != file.types.end(); ++t) {
        auto& entries = (*t)->entries;
        auto e = std::find_if(entries.begin(), entries.end(),
                              [&](const auto& p) { return p.get() == home.entry; });
        if (e == entries.end()) continue;
        entries.erase(e);
        // An emptied type is dropped so that the type counts no longer include it. Erasing
        // invalidates the iterator, hence the break straight after.
        if (entries.empty()) file.types.erase(t);
        break;
    }
    file.attrs |= mapChanged;
    SetError(noErr);
}

void ChangedResource(Handle theResource) {
    Home home;
    if (!Locate(theResource, &home)) {
        SetError(resNotFound);
        return;
    }
    if ((home.entry->attrs & resProtected) || !CanChange(*home.file)) {
        SetError(resAttrErr);
        return;
    }
    home.entry->attrs |= resChanged;
    home.file->attrs |= mapChanged;
    SetError(noErr);
}

// Stores the current data in the entry's written copy and clears resChanged, after which
// ReleaseResource and DetachResource accept the resource again.
void WriteResource(Handle theResource) {
    Home home;
    if (!Locate(theResource, &home)) {
        SetError(resNotFound);
        return;
    }
    ResEntry& e = *home.entry;
    SetError(noErr);
    // An unchanged, protected or unloaded resource is skipped quietly, with noErr.
    if (!(e.attrs & resChanged) || (e.attrs & resProtected) || *theResource == nullptr) return;
    if (!CanChange(*home.file)) {
        SetError(wrPermErr);
        return;
    }
    e.written = DataForWrite(*home.file, e);
    e.hasWritten = true;
    e.attrs &= ~resChanged;
    home.file->attrs |= mapChanged;
}

int16_t UniqueID(ResType theType) {
    return UniqueOf(theType, false);
}

// Checks the current file alone, so the id may already exist in another open file, which UniqueID
// would avoid.
int16_t Unique1ID(ResType theType) {
    return UniqueOf(theType, true);
}

// Reading the error does not clear it.
OSErr ResError() {
    return S().error;
}

// AddResource copies this setting into each new entry; entries already present are not touched
// here.
void SetResByteSwapping(Boolean enabled) {
    S().swapping = enabled != 0;
}

Boolean GetResByteSwapping() {
    return S().swapping ? kTrue : kFalse;
}
