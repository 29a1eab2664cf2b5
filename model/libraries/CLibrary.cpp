// model/libraries/CLibrary.cpp
#include "model/libraries/CLibrary.h"
#include "model/libraries/LibraryWindows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "framework/core/AppHooks.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/BlockTypeNames.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryMenus.h"
#include "shell/ErrorAlert.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/TextUtils.h"
#include "toolbox/utilities/IntlUtilities.h"
#include "toolbox/windows/Windows.h"

// Holds one open library file and the block types read from its 'PARM' resources. ILibrary records
// where the file is and starts an empty list; ReadLibrary then fills that list from the open file,
// sorted by name, and UpdateLibraryFile writes changed resources back. The list is shared state:
// adding, replacing and finding a type, and the version and debugging checks, work on what it
// holds at that moment. Work on resources makes the library's file the current one first, and
// ReadLibrary hands that place back to the program's own file when it returns. Dispose closes the
// file, so no resource work may follow it.
DEFINE_CLASS_INFO(CLibrary, CObject)

namespace {
constexpr int16_t kNeedsRecompile = 192;
constexpr int16_t kNearSizeLimit = 198;
constexpr int16_t kOldLibraryAlert = 511;
constexpr int16_t kCompactMap = 0x40;
constexpr int32_t kSizeMargin = 50000;
constexpr int16_t kCurrentDefinitionVersion = 2601;

int16_t ProgramResFile() { return LMGetCurApRefNum(); }

// Names compare as the user reads them: case and diacritical marks ignored.
int16_t CompareNames(ConstStr255Param a, ConstStr255Param b) { return RelString(a, b, false, false); }

// Lists count from 1, and the cast is unchecked, so the list passed must hold nothing but CVocab
// objects.
CVocab* VocabAt(CList* list, int32_t i) { return static_cast<CVocab*>(list->NthItem(i)); }

// The small status window (dialog 130) saying that the library file is being updated, for
// as long as this object lives: centred, its bottom 200 pixels above the desktop's.
class UpdateStatus {
public:
    UpdateStatus() {
        // Without a window manager, or without the dialog, the file is written unannounced.
        if (GetGrayRgn() == nullptr) return;
        // The -1 asks for the dialog in front of all other windows.
        dialog_ = GetNewDialog(kStatusDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
        if (dialog_ == nullptr) return;
        const Rect desktop = (**GetGrayRgn()).rgnBBox;
        const int16_t width = static_cast<int16_t>(dialog_->portRect.right - dialog_->portRect.left);
        const int16_t height = static_cast<int16_t>(dialog_->portRect.bottom - dialog_->portRect.top);
        // On a desktop 1024 wide and 768 high, a dialog of 300 by 100 goes to left 362 and top
        // 468, which puts its bottom at 568.
        MoveWindow(dialog_, static_cast<int16_t>((desktop.left + desktop.right - width) / 2),
                   static_cast<int16_t>(desktop.bottom - kRise - height), false);
        DialogItemType type;
        Handle item;
        Rect box;
        GetDialogItem(dialog_, kTextItem, &type, &item, &box);
        Str255 text;
        GetIndString(text, kMessages, kUpdatingText);
        if (item != nullptr) SetDialogItemText(item, text);
        // In the background the dialog is not brought forward over another program's windows; it
        // still exists, and the destructor disposes of it.
        if (gInBackground) return;
        ShowWindow(dialog_);
        SelectWindow(dialog_);
        // Drawn at once, since no event loop runs during the write to answer an update event.
        DrawDialog(dialog_);
    }
    ~UpdateStatus() {
        if (dialog_ != nullptr) DisposeDialog(dialog_);
    }
    // A copy would dispose of the same dialog twice.
    UpdateStatus(const UpdateStatus&) = delete;
    UpdateStatus& operator=(const UpdateStatus&) = delete;

private:
    static constexpr int16_t kStatusDialog = 130;
    static constexpr int16_t kTextItem = 1;
    static constexpr int16_t kRise = 200;
    static constexpr int16_t kMessages = 500;
    static constexpr int16_t kUpdatingText = 93;
    DialogPtr dialog_ = nullptr;
};
}  // namespace

// Changes only the letters a to z, so accented characters stay as they are. Index 0 is the length
// byte, which is why the loop starts at 1.
void UpperCaseName(Str255 name) {
    for (int i = 1; i <= name[0]; ++i)
        if (name[i] >= 'a' && name[i] <= 'z')
            name[i] = static_cast<unsigned char>(name[i] - 32);
}

void CLibrary::ILibrary(ConstStr255Param name, int16_t volume, int32_t directory, ConstStr255Param volumeName,
                        int16_t fileRef, int16_t menuID, const void*) {
    std::memcpy(fileName, name, name[0] + 1u);
    UpperCaseName(fileName);
    vRefNum = volume;
    dirID = directory;
    if (volumeName != nullptr)
        std::memcpy(volName, volumeName, volumeName[0] + 1u);
    else
        volName[0] = 0;
    refNum = fileRef;
    menuNumber = menuID;
    selected = false;
    itsDoc = nullptr;
    inUse = 0;
    menuItem = 0;
    // The library menus 20 to 49 are the menu bar's from the start.
    menu = gBartender != nullptr && menuID != 0 ? reinterpret_cast<Handle>(gBartender->FindMacMenu(menuID)) : nullptr;
    debugNoticeShown = false;
    blockList = new CList;
    blockList->IList();
}

// Without a menu number the library gets no menu, and Dispose then leaves the menu bar alone.
void CLibrary::ILibrary(ConstStr255Param name, int16_t fileRef) {
    ILibrary(name, 0, 0, nullptr, fileRef, 0, nullptr);
}

void CLibrary::Dispose() {
    __ForgetObject(itsDoc);
    // Its menus only while the menu bar that holds them is there.
    if (gBartender != nullptr && menu != nullptr &&
        reinterpret_cast<Handle>(gBartender->FindMacMenu(menuNumber)) == menu)
        RemoveFromLibraryMenu(this);
    // The list owns its types: the items go first, because afterwards nothing here would still
    // point to them.
    if (blockList != nullptr) {
        blockList->DisposeItems();
        __ForgetObject(blockList);
    }
    // A reference of zero or below means no file to close. The volume is flushed after the close
    // so that what the close wrote reaches the disk.
    if (refNum > 0) {
        CloseResFile(refNum);
        refNum = 0;
        FlushVol(nullptr, vRefNum);
    }
    if (gLibsHandler != nullptr)
        gLibsHandler->RemoveSharedLibrary(this);
    CObject::Dispose();
}

void CLibrary::UpdateItsDoc() {
    if (itsDoc != nullptr) TheLibraryWindows().Refresh(this);
}

Boolean CLibrary::ReadLibrary() {
    // Count1Resources and Get1IndResource look only in the current resource file.
    UseResFile(refNum);
    blockList->DisposeItems();

    const int16_t n = Count1Resources('PARM');
    std::vector<std::array<unsigned char, 32>> names;
    std::vector<int16_t> order;
    try {
        names.resize(n > 0 ? n : 0);
        order.resize(n > 0 ? n : 0);
    } catch (...) {
        UseResFile(ProgramResFile());
        return false;
    }
    // With loading off, the loop gets names without reading each resource's data. The setting is
    // global, so every way out from here on has to turn it on again.
    SetResLoad(false);
    for (int16_t i = 1; i <= n; ++i) {
        Handle h = Get1IndResource('PARM', i);
        if (h == nullptr) {
            SetResLoad(true);
            UseResFile(ProgramResFile());
            return false;
        }
        int16_t id;
        ResType type;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        // 31 characters and the length byte fill the 32 bytes kept for each name; a longer name is
        // cut.
        if (name[0] > 31)
            name[0] = 31;
        std::memcpy(names[i - 1].data(), name, name[0] + 1u);
        order[i - 1] = static_cast<int16_t>(i - 1);
    }
    SetResLoad(true);
    // Sorts the indexes and leaves the names in place: for Sum, Add, Gain the order becomes 1, 2,
    // 0.
    std::sort(order.begin(), order.end(),
              [&](int16_t a, int16_t b) { return CompareNames(names[a].data(), names[b].data()) < 0; });

    bool anyRecompile = false;
    for (int16_t k : order) {
        Str255 name;
        std::memcpy(name, names[k].data(), names[k][0] + 1u);
        if (name[0] == 0)
            continue;
        int16_t bad = 0, recompile = 0;
        CVocab* vocab = new CVocab;
        Boolean made = false;
        // Set again on each pass, so that IVocab starts with this library's file whatever the pass
        // before left current.
        UseResFile(refNum);
        TRY {
            made = vocab->IVocab(name, this, &bad, &recompile);
        } CATCH {
            vocab->Dispose();
            UseResFile(ProgramResFile());
        } ENDTRY
        if (made) {
            // Appending is enough to keep the list sorted, because the names already come in
            // order.
            blockList->Append(vocab);
            Str255 type;
            Boolean ungrouped = false;
            vocab->GetBlockTypeString(type, &ungrouped);
            AddBlockTypeString(type);
        } else
            vocab->Dispose();
        anyRecompile = anyRecompile || recompile != 0;
    }
    // One alert for the whole library, however many types ask for it.
    if (anyRecompile)
        error(kNeedsRecompile, fileName, false);
    UseResFile(ProgramResFile());
    return true;
}

Boolean CLibrary::UpdateLibraryFile(Boolean warn) {
    UpdateStatus status;   // gone also when a failure passes through
    Boolean nearLimit = false;
    int32_t length = 0;
    int16_t ref = 0;
    // Opened for reading only, to learn the size before this write. If it can't be opened the
    // length stays 0.
    if (HOpenDF(vRefNum, dirID, fileName, 1, &ref) == noErr) {
        GetEOF(ref, &length);
        FSClose(ref);
    }
    // Exactly 50000 bytes of room is still enough; one byte less counts as near the limit. The
    // file is written either way, and the caller learns of it from the result.
    if (length + kSizeMargin > kLibrarySizeLimit) {
        if (warn)
            error(kNearSizeLimit, nullptr, false);
        nearLimit = true;
    }
    // The Resource Manager writes the whole file beside the old one and renames it over
    // it, so a write that fails leaves the library as it was.
    SetResFileAttrs(refNum, static_cast<int16_t>(GetResFileAttrs(refNum) | kCompactMap));
    UpdateResFile(refNum);
    // Reads the error the Resource Manager left, so no other resource call may come between this
    // and the update.
    FailResError();
    FailOSErr(FlushVol(nullptr, vRefNum));
    return nearLimit;
}

// Answers 3 for an empty library or one with at least one definition of version 2601 or later,
// otherwise 2 when the file has the library type and 0 when it doesn't. Only 0 makes
// CheckVersionPrompt ask the user.
uint8_t CLibrary::CheckVersion() {
    FInfo info = {};
    OSErr err = HGetFInfo(vRefNum, dirID, fileName, &info);
    FailOSErr(err);
    if (blockList->GetNumItems() == 0)
        return 3;
    for (int32_t i = 1; i <= blockList->GetNumItems(); ++i)
        if (VocabAt(blockList, i)->HeaderVersion() >= kCurrentDefinitionVersion)
            return 3;
    return info.fdType == kLibraryType ? 2 : 0;
}

Boolean CLibrary::CheckVersionPrompt() {
    if (CheckVersion() != 0)
        return true;
    // Button 2 is the refusal; any other answer goes on.
    return CautionAlert(kOldLibraryAlert, nullptr) != 2;
}

// Takes the type off the list without disposing of it, so the caller has to look after it from
// then on.
void CLibrary::RemoveFromModList(CVocab* vocab) {
    if (vocab != nullptr)
        blockList->Remove(vocab);
}

// Keeps the list sorted with one type per name. With Add, Gain and Sum in it, "gain" takes the
// place of Gain at 2, since case is ignored, while Delay goes in before Gain.
void CLibrary::AddToModList(CVocab* vocab) {
    if (vocab == nullptr)
        return;
    for (int32_t i = 1; i <= blockList->GetNumItems(); ++i) {
        CVocab* v = VocabAt(blockList, i);
        const int16_t c = CompareNames(vocab->vocabName, v->vocabName);
        if (c == 0) {
            // The replaced type is not disposed of here. Removing it first lets the new one take
            // the same position.
            blockList->Remove(v);
            blockList->InsertAt(vocab, i);
            return;
        }
    }
    for (int32_t i = 1; i <= blockList->GetNumItems(); ++i)
        if (CompareNames(VocabAt(blockList, i)->vocabName, vocab->vocabName) > 0) {
            blockList->InsertAt(vocab, i);
            return;
        }
    // Reached when the list is empty or no name in it sorts after the new one.
    blockList->Append(vocab);
}

void CLibrary::ReenterVocab(CVocab* vocab) {
    // Removed first, because AddToModList would otherwise meet the type itself as an equal name
    // and put it back at its old position.
    blockList->Remove(vocab);
    AddToModList(vocab);
}

// A negative kind accepts every kind. The first match in list order wins, and without one the
// caller's pointer is set to null.
Boolean CLibrary::FindModName(ConstStr255Param name, CVocab** vocab, int16_t kind) {
    for (int32_t i = 1; i <= blockList->GetNumItems(); ++i) {
        CVocab* v = VocabAt(blockList, i);
        if (v != nullptr && IUEqualString(v->vocabName, name) == 0 && (kind < 0 || v->BlockKind() == kind)) {
            *vocab = v;
            return true;
        }
    }
    *vocab = nullptr;
    return false;
}

// True as soon as one of the given types has a namesake of that kind here; which one it was is not
// reported.
Boolean CLibrary::FindModNames(CList* vocabs, int16_t kind) {
    if (vocabs == nullptr)
        return false;
    for (int32_t i = 1; i <= vocabs->GetNumItems(); ++i) {
        CVocab* found = nullptr;
        if (CVocab* v = VocabAt(vocabs, i); v != nullptr && FindModName(v->vocabName, &found, kind))
            return true;
    }
    return false;
}

Boolean CLibrary::HasDebuggingBlocks() {
    for (int32_t i = 1; i <= blockList->GetNumItems(); ++i) {
        CVocab* v = VocabAt(blockList, i);
        // The size is checked before the byte is read, so a header too short to hold it counts as
        // having no debugging code.
        if (v->blockHeader != nullptr && GetHandleSize(v->blockHeader) > parm::kDebugCode &&
            (*v->blockHeader)[parm::kDebugCode] != 0)
            return true;
    }
    return false;
}
