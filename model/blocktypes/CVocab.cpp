// model/blocktypes/CVocab.cpp
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/CodeLoads.h"

#include <cstring>
#include <string>

#include "framework/core/CList.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/libraries/CLibrary.h"
#include "shell/ErrorAlert.h"
#include "model/blocktypes/NameCompare.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocktypes/VocabTables.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

// Holds one block type: its resources as handles in `res`, and in `blockHeader` a private copy of
// the 'PARM' header brought to the current layout. IVocab fetches 'PARM' first, has
// CreatePARMHandle convert it and MakeHeaderSound bound its counts, and only then fetches the
// rest, since the block kind decides which are required. Those are fetched with loading off, so
// code that needs their data calls LoadResource first. MCODLoad and MCODUnload count the users of
// the code and keep it locked while there are some. A handle in `res` may be a resource or plain
// memory, and the two are released differently.
DEFINE_CLASS_INFO(CVocab, CObject)

const ResType kVocabResTypes[kVocabResCount] = {
    'PICT', 'MCOD', 'MOBJ', 'HELP', 'styl', 'VORL', 'CLST',
    'DITL', 'MSTA', 'PARM', 'WKST', 'MSTT', 'MCO2', 'DBUG',
};

namespace {

constexpr int16_t kDebugNoticeList = 138;
constexpr int16_t kLibraryReadMessage = 82;
constexpr int16_t kVersionTooNew = 97;
constexpr int16_t kVersionTooOld = 207;
constexpr int32_t kMaxNameLength = 31;

// The resources fetched after 'PARM', in fetch order.
constexpr VocabRes kFetchOrder[] = {
    kVocabPICT, kVocabHELP, kVocabStyl, kVocabMCOD, kVocabMCO2, kVocabMSTA, kVocabMSTT,
    kVocabVORL, kVocabCLST, kVocabMOBJ, kVocabDITL, kVocabWKST, kVocabDBUG,
};

void Append(Str255 text, ConstStr255Param more) {
    ConcatPStrings(text, more);
}
void Append(Str255 text, const char* more) {
    Str255 p;
    CtoP(p, more);
    ConcatPStrings(text, p);
}

// HomeResFile answers -1 for a handle that is not a resource.
bool IsResource(Handle h) {
    if (h == nullptr)
        return false;
    return HomeResFile(h) != -1;
}

// The library's file name, or empty without a library.
const unsigned char* LibraryName(CLibrary* library) {
    static const unsigned char kNone[1] = {0};
    return library != nullptr ? library->fileName : kNone;
}

}  // namespace

uint32_t gCodeLoads = 0;   // the last `codeLoad` handed out

// Must directly follow the resource call it checks, because it reads ResError. An optional
// resource that is merely absent gives null silently, but any other error is reported even for an
// optional one.
Handle libResCheck(Handle resource, ConstStr255Param libraryName, ConstStr255Param blockName,
                   Boolean optional, int16_t* badFlag, Boolean loadingWasOff) {
    OSErr err = ResError();
    if (err == noErr && resource != nullptr)
        return resource;
    // The Resource Manager can return a null handle without an error; that counts as not found.
    if (err == noErr)
        err = resNotFound;
    if (err == resNotFound && optional)
        return nullptr;
    // The flag doubles as a guard: only the first problem of a block shows an alert.
    if (*badFlag == 0) {
        // The alert text is itself a resource, so loading must be on while it is fetched.
        SetResLoad(true);
        Str255 text;
        GetIndString(text, kErrorMessageList, kLibraryReadMessage);
        Append(text, libraryName);
        Append(text, ", reading block ");
        Append(text, blockName);
        Append(text, ", error ");
        Append(text, std::to_string(err).c_str());
        error(0, text, false);
        if (loadingWasOff)
            SetResLoad(false);
    }
    *badFlag = 1;
    return nullptr;
}

// The counterpart of libResCheck for data that was read but is malformed. It leaves the loading
// state alone, so call it while loading is on.
void libResDamaged(ConstStr255Param libraryName, ConstStr255Param blockName, int16_t* badFlag) {
    if (*badFlag == 0) {
        Str255 text;
        GetIndString(text, kErrorMessageList, kLibraryReadMessage);
        Append(text, libraryName);
        Append(text, ", reading block ");
        Append(text, blockName);
        Append(text, ", error ");
        Append(text, std::to_string(inputOutOfBounds).c_str());
        error(0, text, false);
    }
    *badFlag = 1;
}

// Returns false only if the 'PARM' resource cannot be had; other damage sets `badFlag` and still
// returns true. A header that cannot be copied or has a refused version leaves through Failure
// instead. `name` is also an output: it is cut to 31 characters and may come back marked as bad.
Boolean CVocab::IVocab(StringPtr name, CLibrary* library, int16_t* badFlag, int16_t* recompileFlag) {
    // The handles and pointers are cleared before anything can fail, so the caller can Dispose a
    // half-built object.
    itsLibrary = nullptr;
    selectedFlag = usedFlag = 0;
    loadCount = 0;
    itsStructureDoc = nullptr;
    iconPicture = iconRegion = nullptr;
    for (Handle& h : res) h = nullptr;
    blockHeader = nullptr;
    if (name[0] > kMaxNameLength)
        name[0] = kMaxNameLength;
    CopyPString(name, vocabName);

    // Without a library the block type starts empty, with a name but no header or resources.
    if (library == nullptr)
        return true;

    const unsigned char* libName = LibraryName(library);
    Handle parmRes = Get1NamedResource('PARM', name);
    res[kVocabPARM] = libResCheck(parmRes, libName, name, false, badFlag, false);
    if (res[kVocabPARM] == nullptr)
        return false;
    // BlockKind below reads the converted header, so this has to come before the other fetches.
    CreatePARMHandle();
    itsLibrary = library;
    if (!MakeHeaderSound())
        libResDamaged(libName, name, badFlag);

    bool hierarchical = BlockKind() == parm::kHierarchical;
    SetResLoad(false);
    for (VocabRes which : kFetchOrder) {
        // Only 'MSTA' and 'DITL' are ever required, and only for a block that is not hierarchical.
        bool optional = !((which == kVocabMSTA || which == kVocabDITL) && !hierarchical);
        Handle h = Get1NamedResource(kVocabResTypes[which], name);
        res[which] = libResCheck(h, libName, name, optional, badFlag, true);
    }
    SetResLoad(true);

    // The flag on the library limits this notice to one per library, however many blocks have the
    // byte set.
    if ((*blockHeader)[parm::kDebugMsgs] != 0 && !library->debugNoticeShown) {
        Str255 text, part;
        GetIndString(text, kDebugNoticeList, 1);
        Append(text, libName);
        GetIndString(part, kDebugNoticeList, 2);
        Append(text, part);
        Append(text, name);
        GetIndString(part, kDebugNoticeList, 3);
        Append(text, part);
        error(0, text, false);
        library->debugNoticeShown = true;
    }

    if (*badFlag != 0) {
        // The caller's buffer holds at most 31 characters, like every block-type name.
        Str255 bad;
        // The mark takes 6 characters, so a 31-character name keeps its first 25. The resources
        // were already fetched under the unmarked name.
        CtoP(bad, "*BAD* ");
        Append(bad, name);
        if (bad[0] > kMaxNameLength)
            bad[0] = kMaxNameLength;
        CopyPString(bad, name);
    }

    // Code of this version is discarded and the caller told to recompile. RemoveResource comes
    // first because it detaches the handle from the resource map; only then may DisposeHandle free
    // it.
    if (HeaderVersion() == 2601) {
        for (VocabRes which : {kVocabMCOD, kVocabMCO2}) {
            if (res[which] != nullptr) {
                RemoveResource(res[which]);
                DisposeHandle(res[which]);
                res[which] = nullptr;
            }
        }
        if (recompileFlag != nullptr)
            *recompileFlag = 1;
    }

    if (name[0] > kMaxNameLength)
        name[0] = kMaxNameLength;
    // Stored a second time because `name` may have gained the mark since.
    CopyPString(name, vocabName);
    return true;
}

// Works on a copy, so the conversion never alters the resource. The version field keeps the file's
// value after converting, which is why IVocab can still test for 2601.
void CVocab::CreatePARMHandle() {
    Handle resource = res[kVocabPARM];
    LoadResource(resource);
    if (*resource == nullptr)
        { OSErr err = ResError(); FailOSErr(err != noErr ? err : OSErr(memFullErr)); }
    SignedByte state = HGetState(resource);
    // The allocation below can move or purge unlocked blocks, so the source is locked meanwhile
    // and its former state restored on both paths.
    HLock(resource);
    Size size = GetHandleSize(resource);
    Handle copy = NewHandleClear(size);
    if (copy == nullptr) {
        HSetState(resource, state);
        FailMemError();
    }
    std::memcpy(*copy, *resource, static_cast<size_t>(size));
    HSetState(resource, state);
    __ForgetHandle(blockHeader);
    blockHeader = copy;

    if (size < parm::kVersion + 2)
        return;   // too short to hold a version: MakeHeaderSound reports it
    int16_t version = parm::Get16(*blockHeader, parm::kVersion);
    if (version >= parm::kRefusedVersion || version > parm::kCurrentVersion) {
        // 2801 to 2899 cannot be converted between byte orders: refused like 2900.
        __ForgetHandle(blockHeader);
        error(kVersionTooNew, nullptr, false);
        Failure(kSilentCancel, 0);
    }
    if (version < parm::kOldestVersion) {
        __ForgetHandle(blockHeader);
        error(kVersionTooOld, nullptr, false);
        Failure(kSilentCancel, 0);
    }
    if (version < parm::kCurrentVersion) {
        // Too short to have anything at the insertion point; MakeHeaderSound extends it later.
        if (size < parm::kOldInsertAt)
            return;
        // Opens a gap of 16 zero bytes at 30: the connector count moves from 30 to 46 and the
        // records from 32 to 48. The pointer is taken after resizing, since that can move the
        // block.
        SetHandleSize(blockHeader, size + parm::kOldInsertSize);
        FailMemError();
        char* p = *blockHeader;
        std::memmove(p + parm::kOldInsertAt + parm::kOldInsertSize, p + parm::kOldInsertAt,
                     static_cast<size_t>(size - parm::kOldInsertAt));
        std::memset(p + parm::kOldInsertAt, 0, parm::kOldInsertSize);
        size += parm::kOldInsertSize;
    }
    // The conversions below write up to byte 23, so a shorter header is left to MakeHeaderSound.
    if (size < parm::kCodeCRC + 4)
        return;
    unsigned char* p = reinterpret_cast<unsigned char*>(*blockHeader);
    // The steps build on each other and must stay in this order: a 2090 header gets machine flags
    // 0 here, which the table in the next step turns into 1.
    if (version < 2100) {
        p[15] = p[16] = p[18] = p[19] = 0;
        p[17] = 16;
        parm::Put32(p, parm::kCodeCRC, 0);
    }
    if (version < 2502) {
        p[19] = 0;
        parm::Put32(p, parm::kCodeCRC, 0);
        static constexpr uint8_t kOldMachine[] = {1, 2, 4};
        // Old values 0, 1 and 2 become the single bits 1, 2 and 4; larger values stay as they are.
        if (p[parm::kMachineFlags] <= 2)
            p[parm::kMachineFlags] = kOldMachine[p[parm::kMachineFlags]];
    }
    if (version < 2302)
        p[parm::kSysMsgCount] = 16;
    if (version < 2402)
        p[parm::kDebugMsgs] = 0;
}

// A header copy that its readers can trust: at least 48 bytes and no more connector
// records or tabs counted than it holds. Answers false when it had to be mended.
bool CVocab::MakeHeaderSound() {
    bool sound = true;
    Size size = blockHeader != nullptr ? GetHandleSize(blockHeader) : 0;
    // A missing or short header is copied into 48 zeroed bytes and labelled 2800 with no
    // connectors.
    if (blockHeader == nullptr || size < parm::kHeaderSize) {
        Handle fixed = NewHandleClear(parm::kHeaderSize);
        FailNIL(fixed);
        if (blockHeader != nullptr)
            std::memcpy(*fixed, *blockHeader, static_cast<size_t>(size));
        __ForgetHandle(blockHeader);
        blockHeader = fixed;
        parm::Put16(*blockHeader, parm::kVersion, parm::kCurrentVersion);
        parm::Put16(*blockHeader, parm::kNumConnectors, 0);
        size = parm::kHeaderSize;
        sound = false;
    }
    int16_t count = parm::Get16(*blockHeader, parm::kNumConnectors);
    // Whole records that fit after the fixed part: 75 bytes hold (75 - 48) / 10 = 2, so a stored
    // count of 5 is cut to 2.
    int32_t fits = (size - parm::kHeaderSize) / parm::kConnectorSize;
    if (count < 0 || count > fits) {
        parm::Put16(*blockHeader, parm::kNumConnectors, static_cast<int16_t>(count < 0 ? 0 : fits));
        sound = false;
    }
    if ((*blockHeader)[parm::kNumTabs] > 16) {
        (*blockHeader)[parm::kNumTabs] = 0;
        sound = false;
    }
    return sound;
}

// Without a header this answers 0, the code kind.
uint8_t CVocab::BlockKind() const {
    return blockHeader != nullptr ? static_cast<uint8_t>((*blockHeader)[parm::kBlockKind]) : 0;
}
int16_t CVocab::HeaderVersion() const {
    return blockHeader != nullptr ? parm::Get16(*blockHeader, parm::kVersion) : 0;
}
// Limits the count by the handle's present size on every call, so it never exceeds the records
// really there.
int16_t CVocab::NumConnectors() const {
    if (blockHeader == nullptr || GetHandleSize(blockHeader) < parm::kHeaderSize)
        return 0;
    int16_t count = parm::Get16(*blockHeader, parm::kNumConnectors);
    int32_t fits = (GetHandleSize(blockHeader) - parm::kHeaderSize) / parm::kConnectorSize;
    return static_cast<int16_t>(count < 0 ? 0 : (count > fits ? fits : count));
}
// The cast keeps counts above 127 from turning negative. The result is the number of the first
// message after the system ones, 16 without a header.
int16_t CVocab::MessageBase() const {
    return blockHeader != nullptr ? static_cast<uint8_t>((*blockHeader)[parm::kSysMsgCount]) : 16;
}
int16_t CVocab::ConMsgBase() const {
    return blockHeader != nullptr ? parm::Get16(*blockHeader, parm::kConMsgBase) : 0;
}

void CVocab::Dispose() {
    __ForgetHandle(iconRegion);
    __ForgetHandle(iconPicture);
    __ForgetHandle(blockHeader);
    for (Handle& h : res) {
        // Resource handles belong to the Resource Manager and are only forgotten here; disposing
        // one would leave the resource map pointing at freed memory.
        if (h != nullptr && *h != nullptr && !IsResource(h))
            DisposeHandle(h);
        h = nullptr;
    }
    CObject::Dispose();
}

CObject* CVocab::Copy() {
    CVocab* copy = static_cast<CVocab*>(CObject::Copy());
    // Cleared before the duplication can fail, because disposing the copy would otherwise free
    // handles that the original still uses.
    copy->iconPicture = nullptr;
    copy->iconRegion = nullptr;
    copy->blockHeader = nullptr;
    if (blockHeader != nullptr) {
        // HandToHand replaces the handle it is given, so it gets a local variable and the
        // original's field stays untouched.
        Handle h = blockHeader;
        OSErr err = HandToHand(&h);
        if (err != noErr) {
            copy->Dispose();
            FailOSErr(err);
        }
        copy->blockHeader = h;
    }
    return copy;
}

void CVocab::CloseDocs() {
    __ForgetObject(itsStructureDoc);
}

int32_t CVocab::SizeOfVocab() {
    int32_t total = 0;
    for (Handle h : res) {
        if (h == nullptr)
            continue;
        // The size on disk is available without loading the resource; plain handles count with
        // their size in memory.
        total += IsResource(h) ? GetResourceSizeOnDisk(h) : GetHandleSize(h);
    }
    return total;
}

int32_t SizeOfVocabList(CList* vocabs) {
    int32_t total = 0;
    if (vocabs == nullptr)
        return 0;
    for (int32_t i = 1; i <= vocabs->GetNumItems(); ++i)
        if (CVocab* v = static_cast<CVocab*>(vocabs->NthItem(i)))
            total += v->SizeOfVocab();
    return total;
}

// Unlike Dispose, this takes the resources out of their file's map. After RemoveResource the
// handle is ordinary memory, so DisposeHandle suits both sorts. The header copy stays.
void CVocab::RemoveResources() {
    for (Handle& h : res) {
        if (h == nullptr)
            continue;
        if (IsResource(h))
            RemoveResource(h);
        DisposeHandle(h);
        h = nullptr;
    }
}

// IVocab finds all parts of a block by one shared name, so each resource has to be renamed along
// with `vocabName`.
void CVocab::RenameVocab(ConstStr255Param newName) {
    Str255 name;
    CopyPString(newName, name);
    if (name[0] > kMaxNameLength)
        name[0] = kMaxNameLength;
    CopyPString(name, vocabName);
    for (Handle h : res) {
        if (h == nullptr || !IsResource(h))
            continue;
        int16_t id;
        ResType type;
        Str255 old;
        // SetResInfo writes the ID as well as the name, so the present ID is read first and passed
        // back.
        GetResInfo(h, &id, &type, old);
        SetResInfo(h, id, name);
    }
    // Must follow the change of `vocabName`, so that the list receives the entry under its new
    // name.
    if (itsLibrary != nullptr)
        itsLibrary->ReenterVocab(this);
}

// Returns 0 if all is well, 1 for a code block that has no 'MCOD', and 2 if the code could not be
// read. Further calls while loaded only raise the count, and each needs its own MCODUnload.
int16_t CVocab::MCODLoad(int32_t /*unused*/) {
    if (++loadCount > 1)
        return 0;
    loadCount = 1;
    codeLoad = NextCodeLoad();
    Handle code = res[kVocabMCOD];
    if (code == nullptr)
        return BlockKind() == 0 ? 1 : 0;
    Boolean previous = SetAllocation(true);
    LoadResource(code);
    SetAllocation(previous);
    if (*code == nullptr)
        return 2;
    // The order matters: the code must not be purged while MoveHHi shifts memory, and MoveHHi
    // cannot move a block that is already locked.
    HNoPurge(code);
    if (gSimulation)
        MoveHHi(code);   // locked code must not split the heap during a run
    HLock(code);
    return 0;
}

// Lowers the count and releases the code when it reaches 0: from 2 to 1 nothing else happens, from
// 1 to 0 the code is unlocked. `force` releases it at once, whatever the count.
void CVocab::MCODUnload(Boolean force) {
    // Taken before the decrement, to tell a repeated unload from the one that really lets go.
    const bool unloaded = loadCount <= 0;
    if (--loadCount < 1 || force) {
        loadCount = 0;
        Handle code = res[kVocabMCOD];
        // Let go already (a forced unload of each block of a large model after the first, of
        // one type): unlocked and purgeable, it stays so whatever its attributes say.
        if (unloaded && code != nullptr &&
            (HGetState(code) & (kHandleLockedBit | kHandlePurgeableBit)) == kHandlePurgeableBit)
            return;
        codeLoad = NextCodeLoad();
        if (code != nullptr) {
            HUnlock(code);
            // Only code the library file holds as it is may go: code compiled since the
            // save (or never in a file) would come back as the code before, or not at all.
            const int16_t attrs = GetResAttrs(code);
            if (ResError() == noErr && (attrs & resChanged) == 0) HPurge(code);
        }
    }
}

uint8_t CVocab::GetNumTabs() {
    return blockHeader != nullptr ? static_cast<uint8_t>((*blockHeader)[parm::kNumTabs]) : 0;
}

// The strings follow the last connector record: with 3 connectors they start at 48 + 30 = 78.
// Gives -1 if the header ends there.
int32_t CVocab::StringsStart() const {
    if (blockHeader == nullptr)
        return -1;
    int32_t start = parm::kHeaderSize + parm::kConnectorSize * NumConnectors();
    return start < GetHandleSize(blockHeader) ? start : -1;
}

// String 0 is the block type and strings 1 up to the tab count are the tabs. An index outside that
// range, or strings that end early, leaves `text` empty.
void CVocab::GetTabString(int16_t index, Str255 text) {
    text[0] = 0;
    if (index < 0 || index > GetNumTabs())
        return;
    int32_t pos = StringsStart();
    if (pos < 0)
        return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*blockHeader);
    int32_t size = GetHandleSize(blockHeader);
    for (int16_t i = 0;; ++i) {
        if (pos >= size || pos + 1 + p[pos] > size)
            return;   // the strings end before the one asked for
        if (i == index) {
            std::memcpy(text, p + pos, static_cast<size_t>(p[pos]) + 1);
            return;
        }
        // Each string with its length byte fills an even number of bytes: lengths 4 and 5 both
        // advance by 6.
        pos += (p[pos] & ~1) + 2;
    }
}

// A leading star is a marker and not part of the name: "*Math" comes back as "Math" with `star`
// set.
void CVocab::GetBlockTypeString(Str255 text, Boolean* star) {
    GetTabString(0, text);
    *star = false;
    if (text[0] > 0 && text[1] == '*') {
        *star = true;
        std::memmove(text + 1, text + 2, static_cast<size_t>(text[0] - 1));
        --text[0];
    }
}

// Numbers start at 1 because string 0 is the block type, which leaves 0 free to mean not found.
int16_t CVocab::GetTabNumFromTabName(ConstStr255Param tabName) {
    for (int16_t i = 1; i <= GetNumTabs(); ++i) {
        Str255 tab;
        GetTabString(i, tab);
        if (EqualNamesNoMarks(tab, tabName))
            return i;
    }
    return 0;
}

void CVocab::VariableNameToTabName(ConstStr255Param messageName, Str255 tabName) {
    tabName[0] = 0;
    Handle msta = res[kVocabMSTA];
    if (msta == nullptr)
        return;
    // IVocab fetched the handle with loading off, so its data may not be in memory yet.
    LoadResource(msta);
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t item = 0;
    if (GetMstaNameOffset(msta, messageName, &record, &offset, &item, nullptr) < 0)
        return;
    // The low four bits of the flags byte hold the tab number, so it ranges from 0 to 15.
    GetTabString(static_cast<int16_t>(record[kMstaFlagsOffset] & 0x0F), tabName);
}

// The result is a plain handle, independent of the resource file, that the caller must dispose.
// Null means there was no resource or its data could not be loaded; running out of memory for the
// copy raises a failure.
Handle CopyResToHandle(Handle resource) {
    if (resource == nullptr)
        return nullptr;
    LoadResource(resource);
    if (*resource == nullptr)
        return nullptr;
    // HandToHand allocates memory, which could otherwise purge the very data being copied.
    HNoPurge(resource);
    Boolean previous = SetAllocation(true);
    Handle copy = resource;
    OSErr err = HandToHand(&copy);
    SetAllocation(previous);
    // Done before the error check, so the resource becomes purgeable on either path, even if it
    // was not before.
    HPurge(resource);
    if (err != noErr)
        FailOSErr(err);
    return copy;
}
