// model/libraries/LibraryCopy.cpp
// Changing libraries: the guard every change asks first, and copying block types in.
#include <cstring>

#include "framework/core/CList.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "shell/ErrorAlert.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"

namespace {

constexpr int16_t kErrLocked = 76, kErrNoRoom = 177, kErrNoMemory = 119, kErrShared = 206;
// putResource gives added resources IDs from here up.
constexpr int16_t kFirstAddedID = 1024;
constexpr int16_t kPurgeableAttr = 0x20;
// Bytes that must stay free beyond the library file's length and the size of what is copied, in
// both space checks below.
constexpr int32_t kSpaceMargin = 10000;
constexpr unsigned char kRegistryName[] = {12, 'l', 'i', 'b', 's', 'h', 'a', 'r', 'e', '.', 'd', 'a', 't'};

// The order in which a block type's resources are copied.
constexpr VocabRes kCopyOrder[] = {
    kVocabPARM, kVocabPICT, kVocabMCOD, kVocabMCO2, kVocabMSTA, kVocabMSTT, kVocabMOBJ,
    kVocabHELP, kVocabStyl, kVocabVORL, kVocabCLST, kVocabDITL, kVocabWKST, kVocabDBUG,
};

int32_t FileLength(CLibrary* library) {
    int16_t ref = 0;
    int32_t length = 0;
    FailOSErr(HOpenDF(library->vRefNum, library->dirID, library->fileName, 1, &ref));
    GetEOF(ref, &length);
    FSClose(ref);
    return length;
}

// A volume that reports no free bytes counts as having 1000000000, since `free` starts at 0 and
// anything below 1 is replaced.
uint32_t FreeSpace(int16_t vRefNum) {
    Str255 volName;
    uint32_t free = 0, total = 0;
    int16_t v = 0;
    volName[0] = 0;
    HGetVInfo(vRefNum, volName, &v, &free, &total);
    return free < 1 ? 1000000000u : free;
}

// ResError tells only of the latest Resource Manager call, so this has to follow each call
// directly. It beeps and lets the work go on.
void BeepOnError() {
    if (ResError() != noErr)
        SysBeep(1);
}

}  // namespace

// Answers 0 when the library may be changed and 1 when not. The user has then been told why,
// except for a null library, which is refused silently.
int16_t lockedResFile(CLibrary* library) {
    if (library == nullptr)
        return 1;
    // The zeroed block leaves the directory index at 0, which makes the catalog call look the file
    // up by name and directory ID.
    CInfoPBRec pb = {};
    Str255 name;
    std::memcpy(name, library->fileName, library->fileName[0] + 1u);
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = library->vRefNum;
    pb.hFileInfo.ioDirID = library->dirID;
    const OSErr err = PBGetCatInfoSync(&pb);
    FInfo registry;
    // The registry file must lie in the library's own folder; without it the library counts as
    // locked, just like a set lock bit or a failed lookup.
    const bool hasRegistry = HGetFInfo(library->vRefNum, library->dirID, kRegistryName, &registry) == noErr;
    if (err != noErr || (pb.hFileInfo.ioFlAttrib & kioFlAttribLockedMask) != 0 || !hasRegistry) {
        error(kErrLocked, nullptr, true);
        return 1;
    }
    if (gLibsHandler != nullptr && gLibsHandler->IsLibraryShared(library)) {
        error(kErrShared, gLibsHandler->sharedNote[0] != 0 ? gLibsHandler->sharedNote : nullptr, true);
        return 1;
    }
    return 0;
}

// RemoveResource takes the handle out of the resource map but does not free it, so the memory is
// still disposed of here.
void chuckResource(Boolean remove, Handle h) {
    if (h == nullptr)
        return;
    if (remove)
        RemoveResource(h);
    DisposeHandle(h);
}

// Adds `h` to the current resource file and answers its new ID, or 0 when nothing was added. Once
// added, the handle belongs to that file and the caller must not dispose of it; after a 0 it is
// still the caller's.
int32_t putResource(Boolean doIt, Handle h, ResType type, ConstStr255Param name) {
    if (!doIt || h == nullptr || *h == nullptr || GetHandleSize(h) == 0)
        return 0;
    int16_t id;
    // Unique1ID may offer an ID below 1024, so it is asked again until one is high enough.
    do {
        id = Unique1ID(type);
    } while (id < kFirstAddedID);
    AddResource(h, type, id, name);
    BeepOnError();
    const int16_t attrs = GetResAttrs(h);
    BeepOnError();
    SetResAttrs(h, static_cast<int16_t>(attrs | kPurgeableAttr));
    BeepOnError();
    // WriteResource writes only resources marked as changed, so the mark comes first. HPurge waits
    // until after the write, because a purged handle would have nothing left to write.
    ChangedResource(h);
    BeepOnError();
    WriteResource(h);
    BeepOnError();
    HPurge(h);
    return id;
}

// Makes the current resource file's `type` resource called `name` match `source`. A null source
// still removes the old namesake, so a replaced block type keeps no leftovers from its
// predecessor.
void copyRes(ResType type, Handle source, ConstStr255Param name) {
    Handle existing = Get1NamedResource(type, name);
    // The source is itself the resource to be replaced; going on would delete it before it was
    // copied.
    if (existing != nullptr && existing == source)
        return;
    if (existing != nullptr)
        chuckResource(true, existing);
    if (source == nullptr)
        return;
    LoadResource(source);
    if (*source == nullptr)
        return;
    // Bit 0x40 of the handle state means purgeable. HandToHand allocates memory, which could purge
    // the source in the middle of the copy, so it is held until then.
    const bool purgeable = (HGetState(source) & 0x40) != 0;
    if (purgeable)
        HNoPurge(source);
    Handle copy = source;
    SetCriticalOperation(true);
    const OSErr err = HandToHand(&copy);
    SetCriticalOperation(false);
    if (purgeable)
        HPurge(source);
    // Raised only now, after the critical flag and the source's purge state have been put back.
    FailOSErr(err);
    if (GetHandleSize(copy) == 0) {
        DisposeHandle(copy);   // an empty resource is not added
        return;
    }
    putResource(true, copy, type, name);
}

CVocab* CopyVocabToLib(CVocab* vocab, ConstStr255Param name, CLibrary* library) {
    const int32_t length = FileLength(library);
    const int32_t size = vocab->SizeOfVocab();
    // With a file of 200000 bytes and a block type of 50000, at least 260000 bytes must be free.
    if (FreeSpace(library->vRefNum) < static_cast<uint32_t>(length + size + kSpaceMargin)) {
        error(kErrNoRoom, nullptr, true);
        UseResFile(LMGetCurApRefNum());
        return nullptr;
    }
    // A trial allocation of the block type's full size, freed at once: a memory shortage shows up
    // here, before any resource of the library has been replaced.
    Handle probe = NewHandle(size);
    if (probe == nullptr) {
        error(kErrNoMemory, nullptr, false);
        UseResFile(LMGetCurApRefNum());
        return nullptr;
    }
    DisposeHandle(probe);
    // copyRes and putResource work on the current resource file, so the library's must be selected
    // before the loop.
    UseResFile(library->refNum);
    for (VocabRes r : kCopyOrder)
        copyRes(kVocabResTypes[r], vocab->Res(r), name);

    Str255 copyName;
    std::memcpy(copyName, name, name[0] + 1u);
    int16_t bad = 0, recompile = 0;
    CVocab* made = new CVocab;
    Boolean ok = false;
    TRY {
        ok = made->IVocab(copyName, library, &bad, &recompile);
    } CATCH {
        made->Dispose();
        UseResFile(LMGetCurApRefNum());
    } ENDTRY
    if (!ok) {
        made->Dispose();
        UseResFile(LMGetCurApRefNum());
        return nullptr;
    }
    // A block type of the same name leaves the list (the caller still holds it).
    library->AddToModList(made);
    UseResFile(LMGetCurApRefNum());
    return made;
}

// Answers true when the copying was refused before the first block type, and false once the loop
// has run, even if it ended early. Block types copied before an early end stay in the library.
Boolean CLibsHandler::CopyVocabs(CList* vocabs, CLibrary* library) {
    if (lockedResFile(library) != 0)
        return true;
    if (!library->CheckVersionPrompt())
        return true;
    const int32_t length = FileLength(library);
    // Checks the room for the whole list up front; CopyVocabToLib checks again for each block type
    // against the file's length at that moment.
    if (FreeSpace(library->vRefNum) < static_cast<uint32_t>(length + SizeOfVocabList(vocabs) + kSpaceMargin)) {
        error(kErrNoRoom, nullptr, true);
        return true;
    }
    UseResFile(library->refNum);
    if (library->UpdateLibraryFile(true))
        return true;
    for (int32_t i = 1; i <= vocabs->GetNumItems(); ++i) {
        CVocab* v = static_cast<CVocab*>(vocabs->NthItem(i));
        if (CopyVocabToLib(v, v->vocabName, library) == nullptr)
            break;
        if (library->UpdateLibraryFile(true))
            break;
    }
    UseResFile(LMGetCurApRefNum());
    return false;
}
