// devtools/structure/StructureSave.cpp
// Saving a block type from its structure window into its library, saving it under another
// name or into another library, renaming it, and the test that keeps its dialog-item and
// connector names apart from each other and from the language's own names.
#include "devtools/structure/CStructureDoc.h"

#include <algorithm>
#include <cstring>

#include "blockcall/BlockMessages.h"
#include "blockcall/GlobalDefs.h"
#include "devtools/compiler/Prototypes.h"
#include "devtools/compiler/Tokens.h"
#include "devtools/driver/Compile.h"
#include "devtools/structure/CHelpPane.h"
#include "devtools/structure/DialogEditorWindows.h"
#include "framework/core/CSpinner.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "framework/app/CApplication.h"
#include "framework/windows/CWindow.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/BlockTypeNames.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/NameCompare.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryWindows.h"
#include "shell/ByteOrder.h"
#include "shell/ErrorAlert.h"
#include "shell/WindowUpdates.h"
#include "devtools/structure/CScriptPane.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

constexpr int32_t kRoomMargin = 50000;
constexpr uint32_t kUnknownFreeBytes = 1000000000;
constexpr uint8_t kStructureSaveMessagesInCode = 84;
constexpr int16_t kHiddenItemLeft = 8192;
constexpr int16_t kDialogMargin = 8;

bool IsResource(Handle h) { return h != nullptr && HomeResFile(h) != -1; }

Handle SaveCopyOf(Handle h) {
    if (h == nullptr || *h == nullptr) return nullptr;
    Handle copy = h;
    FailOSErr(HandToHand(&copy));
    return copy;
}

void Forget(Handle& h) {
    if (h != nullptr) DisposeHandle(h);
    h = nullptr;
}

// The current resource file and the gopher come back when the save ends, however it ends.
class SaveScope {
public:
    explicit SaveScope(CStructureDoc* doc) {
        gSaveGGopher = gGopher;
        gGopher = doc;
    }
    ~SaveScope() {
        gCurrentResFile = 0;
        UseResFile(LMGetCurApRefNum());
        TheStructureServices().HelpTopicsChanged();
        saveNoCompile = true;
        if (gSaveGGopher != nullptr) gGopher = static_cast<CBureaucrat*>(gSaveGGopher);
        gSaveGGopher = nullptr;
    }
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;
};

bool Equal(ConstStr255Param a, const std::string& b) {
    Str255 other;
    other[0] = static_cast<unsigned char>(std::min<size_t>(b.size(), 255));
    std::memcpy(other + 1, b.data(), other[0]);
    return EqualNamesNoMarks(a, other);
}

}  // namespace

int16_t gCurrentResFile = 0;

// --- Save -----------------------------------------------------------------------------------------

void CStructureDoc::ReplaceResource(Boolean inLibrary, int16_t which, Handle data) {
    Handle& held = itsVocab->res[which];
    chuckResource(inLibrary && IsResource(held), held);
    held = nullptr;
    if (data == nullptr) return;
    putResource(inLibrary, data, kVocabResTypes[which], itsVocab->vocabName);
    held = data;
}

Boolean CStructureDoc::SaveFailed() { return false; }

Boolean CStructureDoc::DoSave() {
    if (window == nullptr) return true;
    SaveScope scope(this);
    SetDirty();
    CLibrary* library = itsVocab->itsLibrary;
    const Boolean inLibrary = library != nullptr;
    SetHeadFootStrings();
    if (gSpinCursor != nullptr) gSpinCursor->Spin();
    TheStructureServices().UnloadMods();

    if (inLibrary) {
        if (lockedResFile(library) != 0) return SaveFailed();
        if (!library->CheckVersionPrompt()) return SaveFailed();
        int32_t length = 0;
        int16_t ref = 0;
        if (HOpenDF(library->vRefNum, library->dirID, library->fileName, fsRdPerm, &ref) == noErr) {
            GetEOF(ref, &length);
            FSClose(ref);
        }
        uint32_t freeBytes = 0, total = 0;
        int16_t volume = 0;
        if (HGetVInfo(library->vRefNum, nullptr, &volume, &freeBytes, &total) != noErr || freeBytes < 1)
            freeBytes = kUnknownFreeBytes;
        if (static_cast<int64_t>(freeBytes) < static_cast<int64_t>(length) + kRoomMargin) {
            error(kErrNoRoomForLibrary, nullptr, false);
            return SaveFailed();
        }
        UseResFile(library->refNum);
        gCurrentResFile = library->refNum;
    }

    const Boolean anyChange = helpChanged || sourceChanged || iconChanged || connectorsChanged || tabsChanged || nameChanged;
    const Boolean mustRecompile = inLibrary && (anyChange || saveNoCompile);
    const uint8_t storedPlatform = parmCopy != nullptr ? static_cast<uint8_t>((*parmCopy)[parm::kMachineFlags]) : 0;
    const uint8_t storedMessages = parmCopy != nullptr ? static_cast<uint8_t>((*parmCopy)[parm::kSysMsgCount]) : 0;
    uint8_t platform;
    // Code compiled since the window opened with nothing that it reads edited since (the
    // compile clears those flags) is the code to save: it is kept, not compiled again.
    const Boolean freshIsCurrent =
        codeFresh && newCode != nullptr && !sourceChanged && !connectorsChanged && !tabsChanged;
    if (mustRecompile || storedMessages < kStructureSaveMessagesInCode) {
        platform = 0;
        if (!freshIsCurrent) {
            Forget(newCode);
            // The stored code stays until new code is in hand: a compile that fails leaves
            // the block type as it is in its library.
            if (!saveNoCompile && MyCompiler()) return SaveFailed();
        }
        // Stored code no longer matches what is saved: it goes, replaced below by the fresh
        // code when there is some, or made by a compile later.
        if (newCode == nullptr) {
            Forget(msttCopy);
            Forget(debugData);
        }
        Forget(debugCopy);
        codeValid = false;
        if (itsVocab->loadCount > 0) itsVocab->MCODUnload(true);
        for (VocabRes r : {kVocabMCO2, kVocabMCOD, kVocabMSTT, kVocabDBUG}) {
            chuckResource(inLibrary && IsResource(itsVocab->res[r]), itsVocab->res[r]);
            itsVocab->res[r] = nullptr;
        }
    } else {
        platform = storedPlatform;
        if (!codeValid && !saveNoCompile && MyCompiler()) return SaveFailed();
    }

    DialogDeactivate();
    // The header says the block type holds no code when the code was dropped above and none
    // is written now.
    const Boolean noCode = mustRecompile && newCode == nullptr;
    if (codeFresh) {
        if (itsVocab->loadCount > 0) itsVocab->MCODUnload(true);
        const Boolean hasCode = newCode != nullptr;
        ReplaceResource(inLibrary, kVocabMCOD, newCode);
        chuckResource(inLibrary && IsResource(itsVocab->res[kVocabMCO2]), itsVocab->res[kVocabMCO2]);
        itsVocab->res[kVocabMCO2] = nullptr;
        platform = 0;
        // The fresh code is written, or was dropped with the edits after it: either way
        // nothing is pending any more.
        codeFresh = false;
        newCode = nullptr;   // the block type's now
        ReplaceResource(inLibrary, kVocabMSTT, hasCode ? SaveCopyOf(msttCopy) : nullptr);
        if (debugData != nullptr) {
            ReplaceResource(inLibrary, kVocabDBUG, SaveCopyOf(debugData));
            if (debugCopy != nullptr) DisposeHandle(debugCopy);
            debugCopy = debugData;
            debugData = nullptr;
        } else if (debugCopy != nullptr) {
            DisposeHandle(debugCopy);
            debugCopy = nullptr;
        }
        codeValid = hasCode;
    }
    if (dirty) {
        // Open dialogs of placed blocks show the saved items: they close before the item
        // list changes under them and open again once the blocks' data follows it.
        TheDialogEditorWindows().SaveBegins(this);
        WriteBlockType(inLibrary, noCode, platform);
    }

    if (inLibrary) {
        library->UpdateLibraryFile(true);
        TheLibraryWindows().Refresh(library);
    }
    UseResFile(LMGetCurApRefNum());
    helpChanged = sourceChanged = iconChanged = connectorsChanged = tabsChanged = nameChanged = false;
    dirty = false;
    savedOnce = true;
    TheStructureServices().CheckChangedVocab(itsVocab);
    TheDialogEditorWindows().SaveEnded(this);
    TheStructureServices().ResetAllBreakPoints();
    if (rebuildLibMenu && inLibrary) library->MakeHierMenu();
    rebuildLibMenu = false;
    return true;
}

Boolean CStructureDoc::WriteBlockType(Boolean inLibrary, Boolean noCode, uint8_t platform) {
    // 'PICT': the icon editor's picture.
    TakeIconFromEditor();
    // The block type's cached picture and outline go first: they may be drawn from the
    // picture replaced here.
    if (itsVocab->iconPicture != nullptr && itsVocab->iconPicture != itsVocab->res[kVocabPICT])
        DisposeHandle(itsVocab->iconPicture);
    itsVocab->iconPicture = nullptr;
    if (itsVocab->iconRegion != nullptr) DisposeRgn(reinterpret_cast<RgnHandle>(itsVocab->iconRegion));
    itsVocab->iconRegion = nullptr;
    ReplaceResource(inLibrary, kVocabPICT, SaveCopyOf(pictCopy));

    // 'PARM': the header, the connector records as the window holds them, then the
    // block-type string and the tab names.
    TakeConnectorList();
    const int16_t connectors = ConnectorCount();
    const int32_t recordsEnd = parm::kHeaderSize + parm::kConnectorSize * connectors;
    const int32_t oldSize = parmCopy != nullptr ? GetHandleSize(parmCopy) : 0;
    Handle header = NewHandleClear(recordsEnd);
    FailNIL(header);
    if (parmCopy != nullptr) std::memcpy(*header, *parmCopy, static_cast<size_t>(std::min(oldSize, recordsEnd)));
    uint8_t tabCount = itsVocab->GetNumTabs();
    // Tabs made, renamed or deleted in the dialog editor are the ones saved.
    std::vector<std::string> editedTabs;
    const bool edited = itsDlgEditor != nullptr && TheDialogEditorWindows().TabNames(itsDlgEditor, &editedTabs);
    if (edited) tabCount = static_cast<uint8_t>(editedTabs.size());
    std::vector<std::vector<unsigned char>> strings;
    if (tabCount > 0 || blockTypeString[0] != 0) {
        for (int16_t i = 0; i <= tabCount; ++i) {
            Str255 s;
            if (i == 0) {
                CopyPString(blockTypeString, s);
            } else if (edited) {
                const std::string& name = editedTabs[static_cast<size_t>(i - 1)];
                s[0] = static_cast<unsigned char>(std::min<size_t>(name.size(), 31));
                std::memcpy(s + 1, name.data(), s[0]);
            } else {
                itsVocab->GetTabString(i, s);
            }
            std::vector<unsigned char> bytes(s, s + s[0] + 1);
            if (bytes.size() % 2 != 0) bytes.push_back(0);
            strings.push_back(bytes);
        }
    }
    size_t total = 0;
    for (const auto& s : strings) total += s.size();
    SetHandleSize(header, static_cast<Size>(recordsEnd + total));
    FailMemError();
    {
        size_t at = static_cast<size_t>(recordsEnd);
        for (const auto& s : strings) {
            std::memcpy(*header + at, s.data(), s.size());
            at += s.size();
        }
    }
    auto* p = reinterpret_cast<uint8_t*>(*header);
    p[parm::kNumDataHandles] = static_cast<uint8_t>(numDataHandles);
    p[parm::kBlockKind] = 0;
    parm::Put16(p, parm::kVersion, parm::kCurrentVersion);
    if (modifiedTime != 0) parm::Put32(p, parm::kModifiedDate, static_cast<int32_t>(modifiedTime));
    // A block type left without code was not compiled as it stands: no compile date, as
    // for one never compiled (a copy would keep its original's, and the library window
    // would show a compile with no platform).
    parm::Put32(p, parm::kCompileDate, noCode ? 0 : static_cast<int32_t>(compiledTime));
    parm::Put16(p, parm::kConMsgBase, parmWord12);
    p[parm::kHasAnimation] = IconHasAnimation() ? 1 : 0;
    p[15] = 0;
    p[parm::kMachineFlags] = noCode ? 0 : static_cast<uint8_t>(platform | gMachineType);
    p[parm::kSysMsgCount] = kStructureSaveMessagesInCode;
    p[parm::kDebugMsgs] = parmByte18;
    p[parm::kNumTabs] = tabCount;
    parm::Put32(p, parm::kCodeCRC, parmLong20);
    p[parm::kDebugCode] = debugCode ? 1 : 0;
    p[parm::kHasDragCloneMsg] = parmByte31;
    p[32] = parmByte32;
    p[33] = parmByte33;
    OptionBitsToHeader(optionBits, &p[34], &p[35]);
    parm::Put16(p, parm::kNumConnectors, connectors);
    if (parmCopy != nullptr) DisposeHandle(parmCopy);
    parmCopy = header;
    ReplaceResource(inLibrary, kVocabPARM, SaveCopyOf(parmCopy));
    if (itsVocab->blockHeader != nullptr) DisposeHandle(itsVocab->blockHeader);
    itsVocab->blockHeader = SaveCopyOf(parmCopy);

    // 'MOBJ': the icon's objects, connectors included.
    ReplaceResource(inLibrary, kVocabMOBJ, SaveCopyOf(drawCopy));

    // 'DITL': the handle placeholders cleared; the visible items give the dialog's size.
    Rect dialog{0, 0, 0, 0};
    bool anyItem = false;
    if (ditlCopy != nullptr && GetHandleSize(ditlCopy) >= 2) {
        auto* d = reinterpret_cast<uint8_t*>(*ditlCopy);
        const Size size = GetHandleSize(ditlCopy);
        const int32_t count = parm::Get16(d, 0) + 1;
        Size at = 2;
        for (int32_t i = 0; i < count && at + 14 <= size; ++i) {
            parm::Put32(d, static_cast<int32_t>(at), 0);
            const Rect r{parm::Get16(d, static_cast<int32_t>(at + 4)), parm::Get16(d, static_cast<int32_t>(at + 6)),
                         parm::Get16(d, static_cast<int32_t>(at + 8)), parm::Get16(d, static_cast<int32_t>(at + 10))};
            if (r.left < kHiddenItemLeft) {
                if (!anyItem)
                    dialog = r;
                else
                    UnionRect(&dialog, &r, &dialog);
                anyItem = true;
            }
            const uint8_t length = d[at + 13];
            at += 14 + length + (length & 1);
        }
    }
    ReplaceResource(inLibrary, kVocabDITL, SaveCopyOf(ditlCopy));
    // 'MSTA': its first eight bytes are the dialog's size.
    if (mstaCopy != nullptr && GetHandleSize(mstaCopy) >= 8) {
        parm::Put16(*mstaCopy, 0, dialog.top);
        parm::Put16(*mstaCopy, 2, dialog.left);
        parm::Put16(*mstaCopy, 4, static_cast<int16_t>(dialog.bottom + kDialogMargin));
        parm::Put16(*mstaCopy, 6, static_cast<int16_t>(dialog.right + kDialogMargin));
    }
    ReplaceResource(inLibrary, kVocabMSTA, SaveCopyOf(mstaCopy));

    // 'VORL': the source as the pane holds it.
    Handle source = SourceText();
    Handle sourceCopy = nullptr;
    if (source != nullptr && *source != nullptr) {
        const int32_t length = itsScriptPane != nullptr ? itsScriptPane->GetLength() : GetHandleSize(source);
        sourceCopy = NewHandle(length);
        FailNIL(sourceCopy);
        std::memcpy(*sourceCopy, *source, static_cast<size_t>(length));
    }
    ReplaceResource(inLibrary, kVocabVORL, sourceCopy);

    // 'HELP' and 'styl' from the help pane, its selection left as it was.
    if (itsHelpPane != nullptr) {
        ReplaceResource(inLibrary, kVocabHELP, SaveCopyOf(itsHelpPane->GetTextHandle()));
        int32_t selStart = 0, selEnd = 0;
        itsHelpPane->GetSelection(&selStart, &selEnd);
        itsHelpPane->SetSelection(0, itsHelpPane->GetLength(), false);
        Handle styles = reinterpret_cast<Handle>(itsHelpPane->GetTheStyleScrap());
        itsHelpPane->SetSelection(selStart, selEnd, false);
        ReplaceResource(inLibrary, kVocabStyl, styles);
    }

    // 'CLST': the connector list as the window holds it.
    ReplaceResource(inLibrary, kVocabCLST, SaveCopyOf(conListCopy));

    Str255 type;
    Boolean star = false;
    itsVocab->GetBlockTypeString(type, &star);
    AddBlockTypeString(type);
    return true;
}

// --- Save As, rename ----------------------------------------------------------------------------

void CStructureDoc::PickLibFileName(CLibrary** library, Str255 name) {
    if (!TheStructureServices().PickLibrary(this, library, name, false)) *library = nullptr;
}

Boolean CStructureDoc::DoSaveFileAs() {
    CLibrary* library = itsVocab->itsLibrary;
    Str255 name;
    CopyPString(itsVocab->vocabName, name);
    PickLibFileName(&library, name);
    if (library == nullptr) return false;
    if (gWatchCursor != nullptr) SetCursor(*gWatchCursor);
    return DoSaveBlockAs(library, name);
}

Boolean CStructureDoc::DoSaveBlockAs(CLibrary* library, ConstStr255Param name) {
    if (lockedResFile(library) != 0) return false;
    CVocab* made = CopyVocabToLib(itsVocab, name, library);
    if (made == nullptr) return false;
    TRY {
        library->UpdateLibraryFile(true);
    } CATCH {
        UseResFile(LMGetCurApRefNum());
    } ENDTRY
    library->MakeHierMenu();
    CVocab* old = itsVocab;
    itsVocab = made;
    saveNoCompile = true;
    const Boolean saved = DoSave();
    TheStructureServices().HelpTopicsChanged();
    if (old->itsStructureDoc == this) old->itsStructureDoc = nullptr;
    made->itsStructureDoc = this;
    SetHeadFootStrings();
    return saved;
}

void CStructureDoc::ChangeName() {
    if (TheStructureServices().ModelsUse(itsVocab)) {
        error(kErrRenameInUse, nullptr, false);
        return;
    }
    CLibrary* library = itsVocab->itsLibrary;
    Str255 name;
    CopyPString(itsVocab->vocabName, name);
    if (!TheStructureServices().PickLibrary(this, &library, name, true) || library == nullptr) return;
    itsVocab->RenameVocab(name);
    if (library != nullptr) {
        library->ReenterVocab(itsVocab);
        TRY {
            library->UpdateLibraryFile(true);
        } CATCH {
            UseResFile(LMGetCurApRefNum());
        } ENDTRY
        library->MakeHierMenu();
        library->UpdateItsDoc();
    }
    SetHeadFootStrings();
    nameChanged = true;
    SetDirty();
}

Boolean CStructureDoc::TestAllNames(ConstStr255Param name, int16_t exceptItem) {
    for (const vorl::DialogItemDescription& item : vorl::ItemsFromMsta(mstaCopy))
        if (item.itemNumber != exceptItem && !item.messageName.empty() && Equal(name, item.messageName)) return true;
    std::vector<std::string> connectors;
    ConnectorNamesOf(conListCopy, connectors);
    for (const std::string& c : connectors)
        if (Equal(name, c)) return true;
    for (const vorl::KeywordEntry& k : vorl::kKeywords)
        if (Equal(name, k.text)) return true;
    for (int i = 0; i < kPredefinedGlobalCount; ++i)
        if (globalDefs[i].name != nullptr && Equal(name, globalDefs[i].name)) return true;
    if (Equal(name, "CREATEMODULE")) return true;
    for (const char* message : sysStrs)
        if (message != nullptr && Equal(name, message)) return true;
    // The run-time library's functions, as the loaded prototype table names them.
    Handle table = vorl::gPrototypeTable;
    if (table != nullptr && *table != nullptr) {
        const auto* data = reinterpret_cast<const uint8_t*>(*table);
        const Size size = GetHandleSize(table);
        const int32_t records = size >= 2 ? parm::Get16(data, 0) : 0;
        Size pos = 2;
        for (int32_t i = 0; i < records && pos < size; ++i) {
            const uint8_t n = data[pos];
            if (pos + 1 + n > size) break;
            if (Equal(name, std::string(reinterpret_cast<const char*>(data + pos + 1), n))) return true;
            const Size fields = pos + ((n + 2) & ~1);
            if (fields + 6 > size) break;
            const int16_t parms = parm::Get16(data, static_cast<int32_t>(fields + 4));
            if (parms < 0) break;
            pos = fields + 6 + 4 * Size{parms};
        }
    }
    return false;
}
