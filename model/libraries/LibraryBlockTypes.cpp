// model/libraries/LibraryBlockTypes.cpp
#include "model/libraries/LibraryBlockTypes.h"

#include <cstring>
#include <string>

#include "framework/core/CList.h"
#include "framework/core/PStrings.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "shell/ErrorAlert.h"
#include "shell/TaskProgress.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/IntlUtilities.h"

// Carries out the commands on a library's selected block types: choosing those to compile,
// duplicating, deleting, taking them from another library and renaming, and builds the version,
// status and date texts shown for them. The selection lives in each block type's selectedFlag, and
// the commands gather it by walking the library's block list. Before they rely on usedFlag, they
// have gLibsHandler mark what the open models use. Changes to a library's resources are made with
// its file current, and a guard object then restores the program's own. After a change the
// library's menu and document are brought up to date.
CObject* gSourceLibDoc = nullptr;
Boolean gMovedVocabs = false;
Boolean gPlacingBlocks = false;
CObject* gContinueCompile = nullptr;
int16_t gDebugStatusCompile = 0;
Boolean gStopAllCompiles = false;

namespace {

constexpr int16_t kMessageParts = 500;
constexpr int16_t kVersionLabel = 3, kNoDateText = 20, kUnknownVersion = 26;
constexpr int16_t kModifiedLabel = 104, kCompiledLabel = 105;
// 1 February 1980, in seconds since 1904: dates before it were never set.
constexpr uint32_t kFirstRealDate = 2401056000u;
constexpr uint8_t kWindowsMachine = 2, kPowerPCMachine = 4, k68kMachine = 1;
constexpr int16_t kVersionsWithTabs = 2199, kCurrentLibraryVersions = 2599;

void Add(Str255 text, const char* more) {
    Str255 p;
    CtoP(p, more);
    ConcatPStrings(text, p);
}

void AddString(Str255 text, int16_t index) {
    Str255 part;
    GetIndString(part, kMessageParts, index);
    ConcatPStrings(text, part);
}

void AddDate(Str255 text, uint32_t when) {
    Str255 part;
    IUDateString(when, shortDate, part);
    ConcatPStrings(text, part);
    Add(text, " ");
    // The false leaves the seconds out of the time.
    IUTimeString(when, false, part);
    ConcatPStrings(text, part);
}

// A missing or too short header gives 0, which lies before kFirstRealDate and so reads as a date
// never set.
uint32_t HeaderDate(CVocab* vocab, int32_t offset) {
    if (vocab->blockHeader == nullptr || GetHandleSize(vocab->blockHeader) < offset + 4) return 0;
    return static_cast<uint32_t>(parm::Get32(*vocab->blockHeader, offset));
}

// Gives 0 when the header does not reach this byte, which callers read as no debug code or no
// machine flags.
uint8_t HeaderByte(CVocab* vocab, int32_t offset) {
    if (vocab->blockHeader == nullptr || GetHandleSize(vocab->blockHeader) <= offset) return 0;
    return static_cast<uint8_t>((*vocab->blockHeader)[offset]);
}

// Puts the program's own resource file back whatever way the work ends.
struct BlockTypesProgramResFile {
    ~BlockTypesProgramResFile() { UseResFile(LMGetCurApRefNum()); }
};

}  // namespace

// --- Selection --------------------------------------------------------------------------

CVocab* NthVocab(CLibrary* library, int32_t n) {
    // Items count from 1. The loops in this file end at the first null, so a null library or one
    // without a block list simply yields no block types.
    if (library == nullptr || library->blockList == nullptr) return nullptr;
    return static_cast<CVocab*>(library->blockList->NthItem(n));
}

// The caller must dispose of the list. It only refers to the library's own block types, which
// outlive it.
CList* MakeSelectedList(CLibrary* library) {
    CList* list = new CList;
    list->IList();
    for (int32_t i = 1; CVocab* v = NthVocab(library, i); ++i)
        if (v->selectedFlag != 0) list->Append(v);
    return list;
}

void UnselectAllVocabs(CLibrary* library) {
    for (int32_t i = 1; CVocab* v = NthVocab(library, i); ++i) v->selectedFlag = 0;
}

// Hierarchical blocks and those without a 'VORL' resource are passed over. The two debug modes
// take only block types whose state would change: compiling without debug code picks those that
// have it, and the other way round.
Boolean CompileTakes(CVocab* vocab, int16_t mode) {
    if (vocab->selectedFlag == 0 || vocab->BlockKind() == parm::kHierarchical || vocab->Res(kVocabVORL) == nullptr)
        return false;
    const Boolean debug = HeaderByte(vocab, parm::kDebugCode) != 0;
    switch (mode) {
    case kCompileWithoutDebug: return debug;
    case kCompileWithDebug: return !debug;
    default: return true;
    }
}

// --- Duplicating ------------------------------------------------------------------------

Boolean DuplicateName(ConstStr255Param name, CLibrary* library, Str255 copyName, Boolean* shortened) {
    // Tries up to ten names: "Tank" gives "Tank Copy", then "Tank Copy1" to "Tank Copy9", each
    // digit replacing the one before. When a 30-character name is over the limit, its 19th to 24th
    // characters go, leaving 24, or 30 with " Copy" and a digit. On false, `copyName` holds the
    // last name tried, which is taken.
    std::string base(reinterpret_cast<const char*>(name + 1), name[0]);
    *shortened = base.size() > static_cast<size_t>(kLongestNameToCopy);
    if (*shortened) base.erase(base.size() - 12, 6);   // the six before the last six
    base += " Copy";
    for (int attempt = 0; attempt <= 9; ++attempt) {
        if (attempt > 0) {
            if (base.back() >= '0' && base.back() <= '9')
                base.back() = static_cast<char>('0' + attempt);
            else
                base += static_cast<char>('0' + attempt);
        }
        CtoP(copyName, base.c_str());
        CVocab* existing = nullptr;
        if (!library->FindModName(copyName, &existing, -1)) return true;
    }
    return false;
}

int32_t DuplicateVocabs(CLibrary* library) {
    // A null library counts as locked, so this test also guards the uses below.
    if (lockedResFile(library) != 0) return 0;
    CList* selected = MakeSelectedList(library);
    // The list was taken first, so the originals can be unselected here; each copy is selected as
    // it is made, and the copies end up as the new selection.
    UnselectAllVocabs(library);
    BlockTypesProgramResFile restore;
    UseResFile(library->refNum);
    int32_t made = 0;
    // A true answer from UpdateLibraryFile stops the work, here before the first copy and in the
    // loop after the one just made.
    if (!library->UpdateLibraryFile(true)) {
        OpenTaskProgress(kDuplicateProgressMessage, nullptr, selected->GetNumItems(), true);
        for (int32_t i = 1; i <= selected->GetNumItems(); ++i) {
            CVocab* original = static_cast<CVocab*>(selected->NthItem(i));
            Str255 name;
            Boolean shortened = false;
            const Boolean free = DuplicateName(original->vocabName, library, name, &shortened);
            if (shortened) error(kErrCopyNameShortened, original->vocabName, false);
            // Ten taken copy names: a copy under one of them would replace a block type.
            if (!free) break;
            CVocab* copy = static_cast<CVocab*>(original->Copy());
            CVocab* added = CopyVocabToLib(copy, name, library);
            // CopyVocabToLib enters a block type of its own in the library, so the working copy is
            // disposed of either way, before the result is tested.
            copy->Dispose();
            if (added == nullptr) break;
            added->selectedFlag = 1;
            ++made;
            // When the user stops the work, the copy just finished stays in the library and is
            // counted.
            if (UpdateTaskProgress(0, nullptr, i)) break;
            if (library->UpdateLibraryFile(true)) break;
        }
        CloseTaskProgress();
    }
    selected->Dispose();
    library->MakeHierMenu();
    library->UpdateItsDoc();
    return made;
}

// --- Deleting ---------------------------------------------------------------------------

int32_t DeleteVocabs(CLibrary* library) {
    if (library == nullptr || lockedResFile(library) != 0) return 0;
    CList* selected = MakeSelectedList(library);
    const int32_t count = selected->GetNumItems();
    // The list served only to count the selection; the loop below walks the library's own list,
    // since it removes items from it.
    selected->Dispose();
    if (count == 0) return 0;
    if (CautionAlert(kDeleteBlocksAlert, nullptr) == 2) return 0;
    // Done after the user has agreed, so the marks are fresh when the loop reads them. The null
    // worksheet covers every open model, and the last argument counts open structures too.
    if (gLibsHandler != nullptr) gLibsHandler->GetUsedLibsList(nullptr, false, nullptr, false, true);
    BlockTypesProgramResFile restore;
    int32_t deleted = 0;
    // The index moves on only past a block type that stays. After removing the second of three,
    // the third becomes the second, so the same index must be looked at again or it would be
    // skipped.
    for (int32_t i = 1; CVocab* v = NthVocab(library, i);) {
        if (v->selectedFlag == 0) {
            ++i;
            continue;
        }
        if (v->usedFlag != 0) {
            error(kErrBlockInUseNotDeleted, v->vocabName, false);
            ++i;
            continue;
        }
        UseResFile(library->refNum);
        // The resources go first, while the object still exists and the library's file is current;
        // then it leaves the list, and only then is it disposed of, so the list never holds a dead
        // pointer.
        v->RemoveResources();
        library->blockList->Remove(v);
        v->Dispose();
        ++deleted;
    }
    if (deleted > 0) {
        UseResFile(library->refNum);
        library->UpdateLibraryFile(false);
        library->MakeHierMenu();
        library->UpdateItsDoc();
    }
    return deleted;
}

// --- Taking a drop ----------------------------------------------------------------------

Boolean TakeVocabs(CLibrary* from, CLibrary* into) {
    if (from == nullptr || into == nullptr || from == into) return false;
    if (lockedResFile(into) != 0) return false;
    CList* vocabs = MakeSelectedList(from);
    // Disposes of the list at each of the returns below, but not of the block types, which still
    // belong to the source library.
    struct ListGuard {
        CList* list;
        ~ListGuard() { list->Dispose(); }
    } guard{vocabs};
    if (vocabs->GetNumItems() == 0) return false;
    // One question covers all the names already present; button 2 drops the whole transfer.
    if (into->FindModNames(vocabs, -1) && CautionAlert(kReplaceBlocksAlert, nullptr) == 2) return false;
    if (gLibsHandler == nullptr) return false;
    gLibsHandler->GetUsedLibsList(nullptr, false, nullptr, false, true);
    // Each name is checked before anything is copied, so a single namesake in use refuses the
    // whole drop and leaves the target library as it was.
    for (int32_t i = 1; i <= vocabs->GetNumItems(); ++i) {
        CVocab* namesake = nullptr;
        if (into->FindModName(static_cast<CVocab*>(vocabs->NthItem(i))->vocabName, &namesake, -1) &&
            namesake->usedFlag != 0) {
            error(kErrBlockInUseNotReplaced, nullptr, false);
            return false;
        }
    }
    gLibsHandler->CopyVocabs(vocabs, into);
    into->MakeHierMenu();
    into->UpdateItsDoc();
    gMovedVocabs = true;
    return true;
}

// --- Renaming ---------------------------------------------------------------------------

CVocab* VocabToRename(CLibrary* library) {
    if (library == nullptr || lockedResFile(library) != 0) return nullptr;
    // Unlike deleting and taking a drop, renaming does not count open structures as use.
    if (gLibsHandler != nullptr) gLibsHandler->GetUsedLibsList(nullptr, false, nullptr, false, false);
    CVocab* vocab = nullptr;
    // Only the first selected block type in list order is renamed, however many are selected.
    for (int32_t i = 1; CVocab* v = NthVocab(library, i); ++i)
        if (v->selectedFlag != 0) {
            vocab = v;
            break;
        }
    if (vocab == nullptr) return nullptr;
    if (vocab->usedFlag != 0) {
        error(kErrBlockInUseNotRenamed, nullptr, false);
        return nullptr;
    }
    return vocab;
}

void RenameBlockType(CVocab* vocab, ConstStr255Param newName) {
    // Checks neither the lock nor whether the block type is in use: VocabToRename does that and
    // must come first. A block type that belongs to no library is just renamed, with no file or
    // menu to update.
    CLibrary* library = vocab->itsLibrary;
    BlockTypesProgramResFile restore;
    if (library != nullptr) UseResFile(library->refNum);
    vocab->RenameVocab(newName);
    if (library != nullptr) {
        library->UpdateLibraryFile(true);
        library->MakeHierMenu();
        library->UpdateItsDoc();
    }
}

// --- Texts ------------------------------------------------------------------------------

void LibraryVersionText(CLibrary* library, Str255 text) {
    text[0] = 0;
    {
        BlockTypesProgramResFile restore;
        UseResFile(library->refNum);
        // Get1Resource looks only in the current file, so a library without a version resource
        // does not pick up the program's.
        Handle vers = Get1Resource('vers', 1);
        // 'vers': 6 bytes of numbers, then the short version string.
        if (vers != nullptr && GetHandleSize(vers) > 6) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(*vers) + 6;
            // Seven bytes are the numbers and the length byte. A 12-byte resource leaves room for
            // 5 characters, enough for "5.0.4"; a length byte claiming 9 is cut to 5, so the copy
            // never reads past the handle.
            const int32_t room = static_cast<int32_t>(GetHandleSize(vers)) - 7;
            text[0] = static_cast<unsigned char>(p[0] > room ? room : p[0]);
            std::memcpy(text + 1, p + 1, text[0]);
            ReleaseResource(vers);
            return;
        }
    }
    // Without a usable version resource the file type decides. The record starts zeroed, so a file
    // that cannot be read ends at the unknown-version text.
    FInfo info{};
    HGetFInfo(library->vRefNum, library->dirID, library->fileName, &info);
    if (info.fdType == kOldLibraryType) {
        CtoP(text, "1");
    } else if (info.fdType == kLibraryType || info.fdType == 'KVSL') {
        if (library->blockList == nullptr || library->blockList->GetNumItems() == 0) {
            CopyPString(gProgramShortVersion, text);
            return;
        }
        // The first block type with a header version above 2199 settles it: 2300 gives "3" and
        // 2600 the program's own version. If none is above, as with 2199 itself, the answer is
        // "2".
        for (int32_t i = 1; CVocab* v = NthVocab(library, i); ++i)
            if (v->HeaderVersion() > kVersionsWithTabs) {
                if (v->HeaderVersion() > kCurrentLibraryVersions)
                    CopyPString(gProgramShortVersion, text);
                else
                    CtoP(text, "3");
                return;
            }
        CtoP(text, "2");
    } else {
        GetIndString(text, kMessageParts, kUnknownVersion);
    }
}

void LibraryStatusLine(CLibrary* library, Str255 line) {
    GetIndString(line, kMessageParts, kVersionLabel);
    Str255 version;
    LibraryVersionText(library, version);
    ConcatPStrings(line, version);
    CInfoPBRec pb = {};
    Str255 name;
    CopyPString(library->fileName, name);
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = library->vRefNum;
    pb.hFileInfo.ioDirID = library->dirID;
    PBGetCatInfoSync(&pb);
    // The division rounds down, so 10,000 bytes show as "9k".
    Add(line, ("    " + std::to_string(pb.hFileInfo.ioFlLgLen / 1024) + "k    ").c_str());
    AddDate(line, pb.hFileInfo.ioFlMdDat);
}

// The table fixes the order whatever the flags: 3 gives " Win, 68k" and 7 gives " Win, PPC, 68k".
// Each name brings its own leading space, which also separates it from the arrow in BlockDateLine.
// No flags give an empty text.
void MachineNames(uint8_t machineFlags, Str255 text) {
    struct Machine {
        uint8_t flag;
        const char* name;
    };
    static constexpr Machine kMachines[] = {
        {kWindowsMachine, " Win"}, {kPowerPCMachine, " PPC"}, {k68kMachine, " 68k"}};
    text[0] = 0;
    Boolean first = true;
    for (const Machine& m : kMachines) {
        if ((machineFlags & m.flag) == 0) continue;
        if (!first) Add(text, ",");
        Add(text, m.name);
        first = false;
    }
}

void BlockDateLine(CVocab* vocab, Str255 line) {
    line[0] = 0;
    const uint32_t modified = HeaderDate(vocab, parm::kModifiedDate);
    if (modified < kFirstRealDate) {
        AddString(line, kNoDateText);
    } else {
        AddString(line, kModifiedLabel);
        AddDate(line, modified);
    }
    const uint32_t compiled = HeaderDate(vocab, parm::kCompileDate);
    // A hierarchical block or one never compiled ends here, with only the modified part in the
    // line.
    if (vocab->BlockKind() == parm::kHierarchical || compiled < kFirstRealDate) return;
    Add(line, ", ");
    AddString(line, kCompiledLabel);
    AddDate(line, compiled);
    Add(line, " ->");
    Str255 machines;
    MachineNames(HeaderByte(vocab, parm::kMachineFlags), machines);
    ConcatPStrings(line, machines);
}
