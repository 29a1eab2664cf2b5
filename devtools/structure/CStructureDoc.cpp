// devtools/structure/CStructureDoc.cpp
#include "devtools/structure/CStructureDoc.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "draw/CDrawList.h"
#include "draw/TabProcs.h"
#include "draw/tools/CToolsDir.h"
#include "devtools/driver/Compile.h"
#include "devtools/structure/CDrawListPane.h"
#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/CDebugToolsGrid.h"
#include "devtools/structure/CHelpPane.h"
#include "devtools/structure/CMessageListPane.h"
#include "devtools/structure/CompileLinesDialog.h"
#include "devtools/structure/CScriptPane.h"
#include "devtools/structure/CStructurePrinter.h"
#include "devtools/structure/DialogEditorWindows.h"
#include "devtools/structure/IncludeWindows.h"
#include "framework/app/CApplication.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CList.h"
#include "framework/core/CTask.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "framework/fastedit/CFastTask.h"
#include "framework/fastedit/CScrptScrollP.h"
#include "framework/menus/CBartender.h"
#include "framework/printing/CPrinter.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/run/RunLoop.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/libraries/LibraryWindows.h"
#include "model/libraries/OpenLibraries.h"
#include "framework/core/ToolboxUtils.h"
#include "shell/ByteOrder.h"
#include "shell/ErrorAlert.h"
#include "shell/PreferenceGlobals.h"
#include "shell/WindowUpdates.h"
#include "shell/host/HostServices.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/DateTime.h"

// Keeps a block type open for editing on copies of its resources, so that the library's own data
// stays as it is while the panes work. IStructureDoc takes the copies, then builds the window and
// its panes, then sets the titles, and each step needs the one before. Edits raise the change
// flags, from which SetDirty works out whether there is something to save. MyCompiler turns the
// source pane's text and the connector list into new code, which the window holds as fresh.
// Dispose frees the copies and cuts the link from the block type, after which it can be opened
// again.
DEFINE_CLASS_INFO(CStructureDoc, CDocHdFt)

int32_t gStructureWindowsOpen = 0;
// False asks a save to compile as well. Opening a window sets it to true; CompileInCompactWindow
// and the compile and save answer of ConfirmClose set it to false just before DoSave.
Boolean saveNoCompile = true;
CObject* gSaveGGopher = nullptr;
CStructureDoc* gCompilingStructureDoc = nullptr;

namespace {

StructureServices sDefaultServices;
StructureServices* sServices = &sDefaultServices;
DialogEditorWindows sDefaultEditors;
DialogEditorWindows* sEditors = &sDefaultEditors;

constexpr uint8_t kConnectorNameEnd = 255;
constexpr int16_t kCompactSide = 150;
constexpr int32_t kCompileReserve = 100000;
constexpr uint8_t kMessagesInCode = 84;

uint32_t Now() {
    uint32_t secs = 0;
    GetDateTime(&secs);
    return secs;
}

// Gives a separate handle that the caller owns. A purged resource is loaded first, and null comes
// back when there is no handle or its data cannot be loaded. HandToHand puts the new handle in
// place of the one it was given, which is why it works on a local variable.
Handle CopyOf(Handle h) {
    if (h == nullptr) return nullptr;
    if (*h == nullptr) LoadResource(h);
    if (*h == nullptr) return nullptr;
    Handle copy = h;
    FailOSErr(HandToHand(&copy));
    return copy;
}

// The variable is cleared too, so forgetting the same handle twice does nothing the second time.
void Forget(Handle& h) {
    if (h != nullptr) DisposeHandle(h);
    h = nullptr;
}

// The compile runs with this window named as the one compiling, and its errors shown
// in its source, however the compile ends.
class CompilingWindow {
public:
    // The previous window and error procedure are saved here and put back by the destructor, so a
    // compile that leaves through a failure restores them too.
    explicit CompilingWindow(CStructureDoc* doc) : savedDoc_(gCompilingStructureDoc), savedPlace_(vorl::gShowCompileErrorPlace) {
        gCompilingStructureDoc = doc;
        sPlaceBefore = savedPlace_;
        vorl::gShowCompileErrorPlace = ShowPlace;
    }
    ~CompilingWindow() {
        gCompilingStructureDoc = savedDoc_;
        vorl::gShowCompileErrorPlace = savedPlace_;
    }
    CompilingWindow(const CompilingWindow&) = delete;
    CompilingWindow& operator=(const CompilingWindow&) = delete;

private:
    // The compiler calls this as a plain function without an object. It therefore finds the window
    // through gCompilingStructureDoc and the earlier procedure through the static sPlaceBefore.
    // Level 0 is the block's own source.
    static void ShowPlace(const vorl::CompileErrorReport& report) {
        // Errors inside include files are shown by their include windows, as before.
        if (report.level == 0 && gCompilingStructureDoc != nullptr)
            gCompilingStructureDoc->ShowCompileError(report);
        else if (sPlaceBefore != nullptr)
            sPlaceBefore(report);
    }
    CStructureDoc* savedDoc_;
    vorl::CompileErrorPlaceProc savedPlace_;

public:
    static inline vorl::CompileErrorPlaceProc sPlaceBefore = nullptr;
};

void AppendText(Str255 to, const unsigned char* bytes, size_t length) {
    // Appends only what a Pascal string still has room for: with 250 characters there already, 5
    // of 10 new ones are added and the rest is dropped.
    const size_t n = std::min<size_t>(length, 255u - to[0]);
    std::memcpy(to + 1 + to[0], bytes, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}

void EnableAll(std::initializer_list<int32_t> commands) {
    for (int32_t c : commands) gBartender->EnableCmd(c);
}

}  // namespace

StructureServices& TheStructureServices() { return *sServices; }
// Only the address is kept, so the object passed in must live until it is replaced or reset.
void SetStructureServices(StructureServices& services) { sServices = &services; }
void ResetStructureServices() { sServices = &sDefaultServices; }
DialogEditorWindows& TheDialogEditorWindows() { return *sEditors; }
void SetDialogEditorWindows(DialogEditorWindows& windows) { sEditors = &windows; }
void ResetDialogEditorWindows() { sEditors = &sDefaultEditors; }

// The option bits in the window's order: byte 34 bits 7, 6, 5, 4, byte 35 bit 5, byte 34
// bits 3, 2, 1, 0, byte 35 bits 7 and 6.
namespace {
struct OptionBit {
    int8_t byte;   // 0: byte 34, 1: byte 35
    int8_t bit;
};
// An entry's index is the bit number in the window's option word; the entry tells where that bit
// lies in the header. Both conversions below walk this one table, so they stay each other's
// reverse as long as no place appears twice.
constexpr OptionBit kOptionBits[] = {{0, 7}, {0, 6}, {0, 5}, {0, 4}, {1, 5}, {0, 3},
                                     {0, 2}, {0, 1}, {0, 0}, {1, 7}, {1, 6}};
}  // namespace

// For example, byte 34 = 0x80 and byte 35 = 0x20 match entries 0 and 4, which gives 0x11.
uint16_t OptionBitsFromHeader(uint8_t byte34, uint8_t byte35) {
    uint16_t bits = 0;
    for (size_t i = 0; i < std::size(kOptionBits); ++i) {
        const uint8_t b = kOptionBits[i].byte == 0 ? byte34 : byte35;
        if (b & (1u << kOptionBits[i].bit)) bits = static_cast<uint16_t>(bits | (1u << i));
    }
    return bits;
}

void OptionBitsToHeader(uint16_t bits, uint8_t* byte34, uint8_t* byte35) {
    for (size_t i = 0; i < std::size(kOptionBits); ++i) {
        uint8_t* b = kOptionBits[i].byte == 0 ? byte34 : byte35;
        const uint8_t mask = static_cast<uint8_t>(1u << kOptionBits[i].bit);
        // Changes only the bits named in the table. Byte 35 keeps its low five bits: the option
        // word 0x11 turns an old 0x1F there into 0x3F and makes byte 34 0x80.
        if (bits & (1u << i))
            *b = static_cast<uint8_t>(*b | mask);
        else
            *b = static_cast<uint8_t>(*b & ~mask);
    }
}

// Reads entries made of a length byte, the name and an end byte of 255; a length of 0 closes the
// list. The bytes 2, i, n, 255, 0 give the one name "in". No handle counts as an empty list. False
// means an entry runs past the data, lacks its end byte, or the closing 0 is absent; the names
// read up to there stay in the vector.
bool ConnectorNamesOf(Handle clst, std::vector<std::string>& names) {
    names.clear();
    if (clst == nullptr || *clst == nullptr) return true;
    const auto* p = reinterpret_cast<const uint8_t*>(*clst);
    const Size size = GetHandleSize(clst);
    Size at = 0;
    while (at < size) {
        const uint8_t length = p[at];
        if (length == 0) return true;
        if (at + 1 + length + 1 > size || p[at + 1 + length] != kConnectorNameEnd) return false;
        names.emplace_back(reinterpret_cast<const char*>(p + at + 1), length);
        at += 2 + length;
    }
    return false;
}

// --- Opening ------------------------------------------------------------------------------------

CStructureDoc* OpenStructureWindow(CVocab* vocab, Boolean compact) {
    // A block type has one structure window at a time, found through itsStructureDoc. If it is
    // already open it comes to the front, and the compact argument has no effect.
    if (vocab != nullptr && vocab->itsStructureDoc != nullptr && member(vocab->itsStructureDoc, CStructureDoc)) {
        auto* open = static_cast<CStructureDoc*>(vocab->itsStructureDoc);
        if (open->window != nullptr) open->window->Select();
        return open;
    }
    // Null comes back when the user cancelled or no window was made, and the half-built document
    // is disposed in both cases. A silent cancel ends here, while other failures go on to the
    // caller after the clean-up.
    CStructureDoc* doc = new CStructureDoc;
    Boolean opened = false;
    TRY {
        doc->IStructureDoc(vocab, compact, false);
        opened = doc->window != nullptr;
    } CATCH {
        doc->Dispose();
        doc = nullptr;
        if (gLastError == kSilentCancel) NO_PROPAGATE;
    } ENDTRY
    if (doc != nullptr && !opened) {
        doc->Dispose();
        doc = nullptr;
    }
    return doc;
}

CStructureDoc* CompileInCompactWindow(CVocab* vocab, Boolean debugging) {
    CStructureDoc* doc = OpenStructureWindow(vocab, true);
    if (doc == nullptr) return nullptr;
    // Set after the window is open, because IStructureDoc sets it to true.
    saveNoCompile = false;
    // Code marked as not valid makes the document dirty even when nothing was edited.
    doc->codeValid = false;
    if (doc->debugCode != debugging) {
        doc->debugCode = debugging;
        // Existing code was made with the other debugging setting, so the source counts as
        // changed.
        doc->sourceChanged = true;
    }
    return doc->DoSave() ? doc : nullptr;
}

void CStructureDoc::IStructureDoc(CVocab* vocab, Boolean compact, Boolean anOpenFlag) {
    if (gWatchCursor != nullptr) SetCursor(*gWatchCursor);
    if (vocab != nullptr) TheStructureServices().CloseDebuggerDocs(vocab);
    // The list counts from 1. In a structure window, NotifyClean with no task makes the source
    // pane forget its typing task.
    if (gApplication != nullptr && gApplication->directors != nullptr)
        for (int32_t i = 1; i <= gApplication->directors->GetNumItems(); ++i)
            static_cast<CDirector*>(gApplication->directors->NthItem(i))->NotifyClean(nullptr);

    IDocHdFt(gApplication, true);   // with a printer of its own
    compactWindow = compact;
    openFlag = anOpenFlag;
    GetIndString(titlePrefix, kStructureStrings, kTitlePrefixItem);
    saveNoCompile = true;

    if (vocab != nullptr) {
        // A block type of kind 0 must have source to show. The failure is a silent cancel because
        // the user has already seen the alert. itsVocab is still unset at this point, so Dispose
        // leaves the block type alone.
        if (vocab->BlockKind() == 0 && vocab->Res(kVocabVORL) == nullptr) {
            error(kErrNoSource, nullptr, false);
            Failure(kSilentCancel, 1);
        }
        // The check asks for twice the block type's size, as the working copies come on top of the
        // resources themselves.
        if (memCheck(2 * vocab->SizeOfVocab())) {
            error(kErrNoMemoryToOpen, nullptr, false);
            Failure(kSilentCancel, 1);
        }
        itsVocab = vocab;
    } else if (!MakeNewBlockType()) {
        return;   // no library chosen: no window
    }
    itsVocab->itsStructureDoc = this;
    TakeWorkingCopies();

    // The dialog editor comes with its own window, in front unless the preference puts
    // the structure window there; a compact window only compiles and saves.
    if (!gStructWind && !compactWindow) {
        BuildWindow();
        window->Select();
        window->Show();
        DialogDeactivate();
        if (mstaCopy != nullptr) itsDlgEditor = TheDialogEditorWindows().OpenEditor(this, true);
    } else {
        if (mstaCopy != nullptr && !compactWindow) itsDlgEditor = TheDialogEditorWindows().OpenEditor(this, false);
        BuildWindow();
        if (compactWindow) window->ChangeSize(kCompactSide, kCompactSide);
        window->Select();
        window->Show();
        DialogDeactivate();
    }

    SetHeadFootStrings();
    // Code made for other machines counts as missing: flags of 1 and a machine type of 2 share no
    // bit, so the document becomes dirty and asks for a compile.
    if (parmCopy != nullptr && ((*parmCopy)[parm::kMachineFlags] & gMachineType) == 0) codeValid = false;
    itsVocab->GetTabString(0, blockTypeString);
    if (parmCopy != nullptr && GetHandleSize(parmCopy) >= parm::kHeaderSize) {
        const auto* p = reinterpret_cast<const uint8_t*>(*parmCopy);
        parmByte32 = p[32];
        parmByte33 = p[33];
        optionBits = OptionBitsFromHeader(p[34], p[35]);
    }
    ++gStructureWindowsOpen;
    // Noted only once the window is counted, so that Dispose after a failed opening does not lower
    // the count for a window that never raised it.
    countedOpen_ = true;
    gStructWindows = true;
}

Boolean CStructureDoc::MakeNewBlockType() {
    Str255 name;
    GetIndString(name, kDocumentStrings, kNewBlockNameItem);
    // The first open library is proposed, if there is one. The dialog can change both library and
    // name, and a null library afterwards means that none was chosen.
    CLibrary* library = gLibs != nullptr && gLibs->GetNumItems() > 0 ? static_cast<CLibrary*>(gLibs->NthItem(1)) : nullptr;
    PickLibFileName(&library, name);
    if (library == nullptr) return false;

    // The template block type of the program's resources, copied into the library.
    const int16_t saved = CurResFile();
    // Get1Resource searches only the current resource file, so the program's own file is made
    // current for the loop and the earlier one is put back after it.
    UseResFile(LMGetCurApRefNum());
    CVocab* made = new CVocab;
    CopyPString(name, made->vocabName);
    static const VocabRes kTemplate[] = {kVocabVORL, kVocabPICT, kVocabDITL, kVocabMSTA,
                                         kVocabMOBJ, kVocabHELP, kVocabStyl, kVocabPARM};
    for (VocabRes r : kTemplate) {
        Handle h = Get1Resource(kVocabResTypes[r], kNewBlockTemplateID);
        if (h == nullptr) continue;
        // Detaching makes the handle an ordinary one that belongs to the new block type. Without
        // it, disposing the block type would free a handle the resource file still lists.
        DetachResource(h);
        HNoPurge(h);
        made->res[r] = h;
    }
    UseResFile(saved);
    Handle header = made->res[kVocabPARM];
    CVocab* inLibrary = nullptr;
    // The header is written only when it has its full length. If the template lacks it, nothing is
    // copied into the library and the method ends in the silent cancel below.
    if (header != nullptr && GetHandleSize(header) >= parm::kHeaderSize) {
        auto* p = reinterpret_cast<uint8_t*>(*header);
        const uint32_t now = Now();
        p[15] = 0;
        p[parm::kMachineFlags] = static_cast<uint8_t>(gMachineType);
        p[parm::kSysMsgCount] = kMessagesInCode;
        parm::Put16(p, parm::kVersion, parm::kCurrentVersion);
        parm::Put32(p, 4, static_cast<int32_t>(now));
        parm::Put32(p, parm::kModifiedDate, static_cast<int32_t>(now));
        parm::Put32(p, parm::kCompileDate, 0);
        made->blockHeader = CopyOf(header);
        // The copy is made only for a library whose file is not locked and whose version check
        // agrees.
        if (lockedResFile(library) == 0 && library->CheckVersionPrompt()) {
            inLibrary = CopyVocabToLib(made, name, library);
            if (inLibrary != nullptr) {
                // A failed write disposes the temporary block type and then goes on to the caller,
                // since the handler does not stop it.
                TRY {
                    library->UpdateLibraryFile(true);
                } CATCH {
                    made->Dispose();
                } ENDTRY
                library->MakeHierMenu();
                TheLibraryWindows().Refresh(library);
                TheStructureServices().HelpTopicsChanged();
            }
        }
    }
    made->Dispose();   // the template handles go with it
    UseResFile(LMGetCurApRefNum());
    // Raised after the temporary block type is gone. OpenStructureWindow catches it, disposes the
    // document and returns null.
    if (inLibrary == nullptr) Failure(kSilentCancel, 1);
    itsVocab = inLibrary;
    return true;
}

void CStructureDoc::TakeWorkingCopies() {
    CVocab* v = itsVocab;
    codeValid = v->Res(kVocabMCOD) != nullptr;
    // The PARM resource is preferred to the header held in memory. The second attempt below covers
    // a resource whose data could not be loaded, for which CopyOf returns null.
    Handle header = v->Res(kVocabPARM) != nullptr ? v->Res(kVocabPARM) : v->blockHeader;
    parmCopy = CopyOf(header);
    if (parmCopy == nullptr) parmCopy = CopyOf(v->blockHeader);
    drawCopy = CopyOf(v->Res(kVocabMOBJ));
    conListCopy = CopyOf(v->Res(kVocabCLST));
    ditlCopy = CopyOf(v->Res(kVocabDITL));
    mstaCopy = CopyOf(v->Res(kVocabMSTA));
    msttCopy = CopyOf(v->Res(kVocabMSTT));
    debugCopy = CopyOf(v->Res(kVocabDBUG));
    pictCopy = CopyOf(v->Res(kVocabPICT));
    // The fields are read only from a header of full length; with a shorter one they keep the
    // values they had.
    if (parmCopy != nullptr && GetHandleSize(parmCopy) >= parm::kHeaderSize) {
        const auto* p = reinterpret_cast<const uint8_t*>(*parmCopy);
        numDataHandles = p[parm::kNumDataHandles];
        parmWord12 = parm::Get16(p, parm::kConMsgBase);
        debugCode = p[parm::kDebugCode] != 0;
        parmLong20 = parm::Get32(p, parm::kCodeCRC);
        parmByte18 = p[parm::kDebugMsgs];
        parmByte31 = p[parm::kHasDragCloneMsg];
        compiledTime = static_cast<uint32_t>(parm::Get32(p, parm::kCompileDate));
    }
}

void CStructureDoc::DisposeWorkingCopies() {
    for (Handle* h : {&parmCopy, &newCode, &drawCopy, &conListCopy, &ditlCopy, &mstaCopy, &msttCopy, &debugCopy,
                      &pictCopy, &debugData})
        Forget(*h);
}

void CStructureDoc::BuildWindow() {
    window = new CWindow;
    window->IWindow(kStructureWindowID, false, gDesktop, this);
    if (gDecorator != nullptr) gDecorator->PlaceNewWindow(window);
    window->SetActClick(false);
    reinterpret_cast<WindowPeek>(window->GetMacPort())->windowKind = kStructureWindowKind;
    // Help and script text show their tabs; transparent text erases nothing.
    static QDProcs structureProcs = [] {
        QDProcs procs;
        SetTabProcs(&procs);
        return procs;
    }();
    window->GetMacPort()->grafProcs = &structureProcs;

    const Rect interior = window->GetMacPort()->portRect;
    // The button row across the top; the panes start at its bottom.
    itsToolsGrid = new CDebugToolsGrid;
    itsToolsGrid->IDebugToolsGrid(kToolRowGrid, window, this, this, false);
    LongRect row{};
    itsToolsGrid->GetFrame(&row);
    // Neighbouring panes overlap by one pixel so that they share a border line. The icon starts at
    // -1 and is s wide, thus ends at s - 1, and the help pane starts at s - 2. In the same way the
    // connector pane ends at t + s + 99 and the message pane starts at t + s + 98.
    const int16_t t = static_cast<int16_t>(row.bottom - 1);
    const int16_t s = compactWindow ? kCompactIconSize : kIconSize;
    // The width reaches one pixel past the window's right edge, which hides the outer border. With
    // an interior of 600 and s = 100 it is 600 - 98 + 1 = 503, and from a left of 98 the pane ends
    // at 601.
    const int16_t right = static_cast<int16_t>(interior.right - (s - 2) + 1);

    auto* icon = new CDrawListPane;
    icon->IDrawListPane(-1, t, s, s, this);
    iconScroll_ = icon->itsScroll;
    itsIconPane = icon;

    itsConnectorPane = new CConnectorPane;
    itsConnectorPane->IConnectorPane(-1, static_cast<int16_t>(t + s - 1), s, 100, this);
    connectorScroll_ = itsConnectorPane->itsScroll;
    const int16_t messagesTop = static_cast<int16_t>(t + s + 98);
    itsMessagePane = new CMessageListPane;
    itsMessagePane->IMessageListPane(-1, messagesTop, s, static_cast<int16_t>(interior.bottom - messagesTop + 1), this);
    messageScroll_ = itsMessagePane->itsScroll;

    itsHelpPane = new CHelpPane;
    itsHelpPane->IHelpPane(static_cast<int16_t>(s - 2), t, right, 100, this);
    // The help pane sits in a click margin inside its scroll pane.
    helpScroll_ = static_cast<CScrollPane*>(itsHelpPane->enclosure->enclosure);

    const int16_t codeTop = static_cast<int16_t>(t + 99);
    itsScriptPane = new CScriptPane;
    itsScriptPane->IScriptPane(static_cast<int16_t>(s - 2), codeTop, right,
                               static_cast<int16_t>(interior.bottom - codeTop + 1), this, itsVocab, nullptr);
    codeScroll_ = itsScriptPane->itsScroll;

    MakeHeaderAndFooter(window);
    itsHelpPane->UpdateDisplay();
    itsConnectorPane->UpdateDisplay();
    itsMessagePane->UpdateDisplay();
    icon->UpdateDisplay();
    itsScriptPane->SelectStart();
    // The source pane is what the document treats as its main pane, and it has the keyboard when
    // the window first becomes active.
    mainPane = itsScriptPane;
    gopher = itsScriptPane;
}

// Builds the title from the prefix, the block's name and the library's file name in brackets, for
// instance the prefix followed by Gain (Audio). It uses the current names, so it has to run again
// after either one changes. Text beyond 255 characters is cut by AppendText.
void CStructureDoc::SetHeadFootStrings() {
    Str255 title;
    CopyPString(titlePrefix, title);
    AppendText(title, itsVocab->vocabName + 1, itsVocab->vocabName[0]);
    if (itsVocab->itsLibrary != nullptr) {
        static const unsigned char kOpen[] = {' ', '('};
        AppendText(title, kOpen, 2);
        const unsigned char* lib = itsVocab->itsLibrary->fileName;
        AppendText(title, lib + 1, lib[0]);
        static const unsigned char kClose[] = {')'};
        AppendText(title, kClose, 1);
    }
    if (window != nullptr) window->SetTitle(title);
    if (itsHeader != nullptr) itsHeader->SetTextPtr(title + 1, title[0]);
    if (itsDlgEditor != nullptr) TheDialogEditorWindows().TitleChanged(itsDlgEditor);
    CopyPString(itsVocab->vocabName, footerText);
    AppendText(footerText, kFooterSeparator + 1, kFooterSeparator[0]);
    updateFooter();
}

void CStructureDoc::GetName(Str255 theName) {
    if (itsVocab != nullptr)
        CopyPString(itsVocab->vocabName, theName);
    else
        theName[0] = 0;
}

// --- State ---------------------------------------------------------------------------------------

void CStructureDoc::SetDirty() {
    // Works out dirty afresh from the flags, so callers set their flag first and call this
    // afterwards. Fresh code that is not yet saved and code that is not valid both count as
    // something to save. Only a real edit moves the modification time, so a compile alone leaves
    // it as it was.
    const Boolean anyChange = helpChanged || sourceChanged || iconChanged || connectorsChanged || tabsChanged || nameChanged;
    dirty = anyChange || !codeValid || codeFresh;
    if (anyChange) modifiedTime = Now();
}


Handle CStructureDoc::SourceText() {
    // The text on screen comes first, because it holds edits the library does not have yet. The
    // handle belongs to the pane or the block type, not to the caller.
    if (itsScriptPane != nullptr) return itsScriptPane->GetTextHandle();
    return itsVocab != nullptr ? itsVocab->Res(kVocabVORL) : nullptr;
}

void CStructureDoc::ShowCompileError(const vorl::CompileErrorReport& report) {
    if (window != nullptr) window->Select();
    if (itsScriptPane == nullptr) return;
    itsScriptPane->ShowCompileError(report);
    // The pane is noted as the one to get the keyboard, but takes it at once only when this window
    // is in front; otherwise that waits until the window is activated.
    gopher = itsScriptPane;
    if (window != nullptr && gDesktop->GetTopTCLWindow() == window) itsScriptPane->BecomeGopher(true);
}

void CStructureDoc::TakeConnectorList() {
    if (itsConnectorPane == nullptr) return;
    Handle made = itsConnectorPane->MakeCLST();
    // When the pane yields no list, the previous copy stays in use. Otherwise the window owns the
    // new handle and frees the old one.
    if (made == nullptr) return;
    Forget(conListCopy);
    conListCopy = made;
}

int16_t CStructureDoc::ConnectorCount() {
    std::vector<std::string> names;
    ConnectorNamesOf(conListCopy, names);
    return static_cast<int16_t>(names.size());
}

// --- Compiling -----------------------------------------------------------------------------------

Boolean CStructureDoc::MyCompiler() {
    // This comes before anything is thrown away: with too little memory, the results of the last
    // compile stay.
    if (memCheck(kCompileReserve)) {
        error(kErrNoMemoryToCompile, nullptr, false);
        return true;
    }
    TheIncludeWindows().BeforeCompile();
    // Start of a compile: the previous results are gone whatever happens.
    Forget(newCode);
    Forget(msttCopy);
    Forget(debugData);
    codeFresh = false;
    parmByte31 = 0;
    SetDirty();
    // The undo tasks are dropped together with the old results, and the source pane forgets its
    // typing task.
    NotifyClean(nullptr);
    if (itsScriptPane != nullptr) itsScriptPane->ForgetCompiled();

    Handle text = SourceText();
    std::string source;
    if (text != nullptr && *text != nullptr) {
        // The handle can be larger than the text in it, so the length comes from the pane when
        // there is one, limited to what the handle holds.
        const int32_t length = itsScriptPane != nullptr ? itsScriptPane->GetLength() : GetHandleSize(text);
        source.assign(*text, static_cast<size_t>(std::min<int32_t>(length, GetHandleSize(text))));
    }
    vorl::BlockSource src;
    // The compiler reads straight from the local string, so that string must stay unchanged until
    // the compile has returned.
    src.text = reinterpret_cast<const unsigned char*>(source.data());
    src.size = static_cast<int32_t>(source.size());
    // The list is taken from the pane again, so the compile sees the connector names as they are
    // now.
    TakeConnectorList();
    std::vector<std::string> connectors;
    ConnectorNamesOf(conListCopy, connectors);
    src.connectors = connectors;
    src.debugging = debugCode;
    src.fromStructureWindow = true;
    // The compile writes the data sizes into the item table: into a copy that replaces
    // the window's only when it succeeds.
    Handle msta = mstaCopy != nullptr ? CopyOf(mstaCopy) : nullptr;
    src.msta = msta;
    vorl::CompiledBlock block;
    int16_t errors = 0;
    {
        // The inner block ends the error redirection and the progress dialog before the results
        // are looked at.
        CompilingWindow compiling(this);
        // A long compile can be watched, and stopped with Ctrl+period.
        CompileLinesDialog lines(itsVocab->vocabName);
        src.progress = &CompileLinesDialog::Progress;
        TRY {
            errors = vorl::Compile(src, block);
        } CATCH {
            if (msta != nullptr) DisposeHandle(msta);
            msta = nullptr;
            SetDirty();
            if (gLastError == kSilentCancel) NO_PROPAGATE;
        } ENDTRY
    }
    // A cancelled compile also arrives here: its error count is still 0, but there is no code.
    // Everything made along the way is freed, and the window's own item table remains untouched.
    if (errors != 0 || block.code == nullptr) {
        if (msta != nullptr) DisposeHandle(msta);
        block.Dispose();
        SetDirty();
        return true;
    }
    if (msta != nullptr) {
        Forget(mstaCopy);
        mstaCopy = msta;
    }
    newCode = block.code;
    msttCopy = block.mstt;
    debugData = block.dbug;
    // The window owns the three handles from here on, so the block must no longer point to them.
    block.code = block.mstt = block.dbug = nullptr;
    parmWord12 = block.firstConnectorMsg;
    parmLong20 = block.sourceChecksum;
    numDataHandles = block.numDataHandles;
    parmByte31 = block.dragClone ? 1 : 0;
    parmByte18 = block.debugMsgs ? 1 : 0;
    codeFresh = true;
    // Only the changes that went into the code are cleared. Edits to the icon, the help or the
    // name still wait for a save, and codeFresh keeps the document dirty on its own.
    sourceChanged = connectorsChanged = tabsChanged = false;
    compiledTime = Now();
    SetDirty();
    if (itsScriptPane != nullptr) itsScriptPane->ShowCompiled();
    return false;
}

// --- Commands ------------------------------------------------------------------------------------

void CStructureDoc::DoCommand(int32_t theCommand) {
    SetDirty();
    switch (theCommand) {
    case cmdPageSetup:
        if (printer != nullptr) printer->DoPageSetup();
        return;
    case cmdPrint:
    case kCmdPrintStructure:
        // Both print commands need the structure printer; with another kind of printer they do
        // nothing.
        if (member(printer, CStructurePrinter)) {
            auto* own = static_cast<CStructurePrinter*>(printer);
            if (IsHierarchical()) own->DoPrintH();
            else own->DoPrint();
        }
        return;
    case kCmdCompileBlock: MyCompiler(); return;
    case kCmdRenameBlock:
    case kCmdRenameBlockToo: ChangeName(); return;
    case kCmdFindInSource:
    case kCmdFindAgain:
    case kCmdReplaceAll:
    case kCmdGoToLine:
        // The source pane answers these itself when it has the keyboard. This handles only the
        // case that another pane has it: the keyboard moves over first, then the command is passed
        // on. When the pane already has it, the command is not sent back to it.
        if (itsScriptPane != nullptr && gGopher != itsScriptPane) {
            itsScriptPane->BecomeGopher(true);
            gopher = itsScriptPane;
            itsScriptPane->ScrollToSelection();
            itsScriptPane->DoCommand(theCommand);
        }
        return;
    case kCmdDebugCode:
        debugCode = !debugCode;
        gBartender->CheckMarkCmd(kCmdDebugCode, debugCode);
        // Code compiled with the other setting no longer fits, so switching counts as a change of
        // the source.
        sourceChanged = true;
        SetDirty();
        return;
    case kCmdBlockTypeDialog: TheStructureServices().OpenTypeDialog(this); return;
    default: CDocHdFt::DoCommand(theCommand);
    }
}

void CStructureDoc::UpdateMenus() {
    // The flags are worked out first, since Save and Revert below are enabled by dirty.
    SetDirty();
    CDocHdFt::UpdateMenus();
    if (dirty) {
        gBartender->EnableCmd(cmdSave);
        gBartender->EnableCmd(cmdRevert);
    } else {
        gBartender->DisableCmd(cmdSave);
        gBartender->DisableCmd(cmdRevert);
    }
    EnableAll({cmdSaveAs, kCmdCompileBlock, kCmdDebugCode, kCmdRenameBlock, kCmdRenameBlockToo, kCmdBlockTypeDialog,
               1520, 1521, 1522, kCmdNewBlockType});
    // Find and go to line belong to the source pane, which answers them as the gopher.
    if (itsScriptPane != nullptr && gGopher != itsScriptPane)
        EnableAll({kCmdFindInSource, kCmdFindAgain, kCmdReplaceAll, kCmdGoToLine});
    gBartender->CheckMarkCmd(kCmdDebugCode, debugCode);
    for (auto [command, item] : {std::pair{cmdSave, kSaveBlockItem}, std::pair{cmdSaveAs, kSaveBlockAsItem},
                                 std::pair{cmdRevert, kRevertBlockItem}}) {
        Str255 text;
        GetIndString(text, kStructureStrings, item);
        // An empty string leaves the menu item with the text it already has.
        if (text[0] != 0) gBartender->SetCmdText(command, text);
    }
    for (int32_t run : {6000, 6001, 6002}) gBartender->DisableCmd(run);
    if (printer == nullptr)
        for (int32_t print : {int32_t{cmdPageSetup}, int32_t{cmdPrint}, int32_t{kCmdPrintStructure}}) gBartender->DisableCmd(print);
}

void CStructureDoc::Activate() {
    // The Tools window offers what the icon editor (and a hierarchical block's worksheet) draws with.
    if (gToolsDir != nullptr) {
        if (IsHierarchical())
            gToolsDir->HStructureMode();
        else
            gToolsDir->StructureMode();
    }
    CDocHdFt::Activate();
    // The menu of includes is built anew each time the window comes to the front.
    if (itsToolsGrid != nullptr) itsToolsGrid->BuildIncludesMenu();
}

void CStructureDoc::Deactivate() { CDocHdFt::Deactivate(); }

// Another kind of task replaces the source pane's typing task, which the document then
// disposes: the pane forgets it.
void CStructureDoc::Notify(CTask* task) {
    if (itsScriptPane != nullptr && (task == nullptr || !member(task, CFastTask))) itsScriptPane->typingTask = nullptr;
    CDocHdFt::Notify(task);
}

void CStructureDoc::NotifyClean(CTask* task) {
    if (itsScriptPane != nullptr && (task == nullptr || !member(task, CFastTask))) itsScriptPane->typingTask = nullptr;
    CDocHdFt::NotifyClean(task);
}

// --- Closing -------------------------------------------------------------------------------------

Boolean CStructureDoc::ConfirmClose(Boolean quitting) {
    // A connector name being typed must be one the block can take first.
    if (itsConnectorPane != nullptr && itsConnectorPane->IsEditing() && !itsConnectorPane->EndEditCon()) return false;
    // Asked after the connector name is finished, because ending that edit can itself change the
    // block.
    SetDirty();
    if (!dirty) return true;
    if (window != nullptr) window->Update();
    Str255 name, quoted, reason;
    GetName(name);
    quoted[0] = 0;
    static const unsigned char kQuote[] = {'"'};
    AppendText(quoted, kQuote, 1);
    AppendText(quoted, name + 1, name[0]);
    AppendText(quoted, kQuote, 1);
    GetIndString(reason, kDocumentStrings, quitting ? kQuittingReason : kClosingReason);
    ParamText(quoted, reason, nullptr, nullptr);
    PositionDialog('ALRT', kStructureCloseAlert);
    InitCursor();
    switch (Alert(kStructureCloseAlert, nullptr)) {
    case kCloseCompileAndSave:
        if (gWatchCursor != nullptr) SetCursor(*gWatchCursor);
        saveNoCompile = false;
        // A save that fails returns false, which keeps the window open with its changes.
        return DoSave();
    case kCloseSaveOnly:
        if (gWatchCursor != nullptr) SetCursor(*gWatchCursor);
        return DoSave();
    case kCloseCancel: return false;
    // The remaining answer closes the window and drops the changes.
    default: return true;
    }
}

Boolean CStructureDoc::Close(Boolean quitting) {
    // This and the block type are read before the inherited Close, since the document may be gone
    // when it returns.
    const Boolean pendingCompile = gContinueCompile != nullptr;
    CVocab* vocab = itsVocab;
    if (!CDocHdFt::Close(quitting)) return false;
    // While a library compile is waiting, a block type that still has no code after its window
    // closed lets that compile continue.
    if (pendingCompile && (vocab == nullptr || vocab->Res(kVocabMCOD) == nullptr))
        TheStructureServices().ContinueLibraryCompile();
    return true;
}

void CStructureDoc::Dispose() {
    if (gSaveGGopher == this) gSaveGGopher = nullptr;
    gSaveGGopher = nullptr;
    // Without this the block type would keep pointing to a window that is gone, and
    // OpenStructureWindow would try to select it. The test leaves the link alone if it belongs to
    // another document.
    if (itsVocab != nullptr && itsVocab->itsStructureDoc == this) itsVocab->itsStructureDoc = nullptr;
    DisposeWorkingCopies();
    if (itsDlgEditor != nullptr) {
        itsDlgEditor->Dispose();
        itsDlgEditor = nullptr;
    }
    if (countedOpen_ && gStructureWindowsOpen > 0) --gStructureWindowsOpen;
    countedOpen_ = false;
    gStructWindows = gStructureWindowsOpen > 0;
    // The pane pointers are cleared before the inherited Dispose, so that a Notify or NotifyClean
    // during it finds no source pane to touch.
    itsScriptPane = nullptr;
    itsHelpPane = nullptr;
    itsConnectorPane = nullptr;
    itsMessagePane = nullptr;
    itsToolsGrid = nullptr;
    CDocHdFt::Dispose();
}

void CStructureDoc::DoRevert() {
    // The window goes without saving and opens again on what the library holds.
    CVocab* vocab = itsVocab;
    // The block type is held in a local variable because this object must not be used after
    // Dispose. Dispose also clears the link to this window, so the next line builds a new one
    // rather than selecting the old.
    Dispose();
    OpenStructureWindow(vocab, false);
}

// --- What the panes and dialogs ask of the window ---------------------------------------------------------

Boolean CStructureDoc::IsHierarchical() { return false; }

void CStructureDoc::GetTypeString(Str255 type) { CopyPString(blockTypeString, type); }

void CStructureDoc::SetTypeString(ConstStr255Param type) { CopyPString(type, blockTypeString); }

void CStructureDoc::GetTabTypeString(Str255 type) { CopyPString(blockTypeString, type); }

// Writes the same string as SetTypeString, but also counts as an icon change and so makes the
// block need saving.
void CStructureDoc::SetTabTypeString(ConstStr255Param type) {
    CopyPString(type, blockTypeString);
    iconChanged = true;
}

void CStructureDoc::MarkSourceChanged() { sourceChanged = true; }
void CStructureDoc::MarkHierarchicalChanged() { sourceChanged = true; }
// Notes only that the library's menu must be rebuilt; none of the flags SetDirty looks at is
// touched.
void CStructureDoc::MarkTypeChanged() { rebuildLibMenu = true; }

CView* CStructureDoc::HelpWindow() { return window; }
CDocument* CStructureDoc::HelpDocument() { return this; }
StructureLayout* CStructureDoc::HelpLayout() { return this; }
Handle CStructureDoc::HelpText() { return itsVocab != nullptr ? itsVocab->Res(kVocabHELP) : nullptr; }
Handle CStructureDoc::HelpStyle() { return itsVocab != nullptr ? itsVocab->Res(kVocabStyl) : nullptr; }
int16_t CStructureDoc::PrintPageWidth() { return pageWidth; }
void CStructureDoc::MarkHelpChanged() { helpChanged = true; }

CWindow* CStructureDoc::LayoutWindow() { return window; }
CScrollPane* CStructureDoc::IconScroll() { return iconScroll_; }
CScrollPane* CStructureDoc::ConnectorScroll() { return connectorScroll_; }
CScrollPane* CStructureDoc::MessageScroll() { return messageScroll_; }
CScrollPane* CStructureDoc::HelpScroll() { return helpScroll_; }
CScrollPane* CStructureDoc::CodeScroll() { return codeScroll_; }

CView* CStructureDoc::ScriptWindow() { return window; }
CDocument* CStructureDoc::ScriptDocument() { return this; }

void CStructureDoc::MakeSourceDirty() {
    sourceChanged = true;
    SetDirty();
}

Handle CStructureDoc::BlockSource() {
    // This is the source the library holds, while SourceText gives the text being edited. Null
    // comes back when there is none or it cannot be loaded.
    Handle source = itsVocab != nullptr ? itsVocab->Res(kVocabVORL) : nullptr;
    if (source != nullptr && *source == nullptr) LoadResource(source);
    return source != nullptr && *source != nullptr ? source : nullptr;
}

StructureLayout* CStructureDoc::PaneLayout() { return this; }
// This and the connector list are the window's own working copies. A successful compile replaces
// the item table and TakeConnectorList replaces the list, disposing the old handle each time, so a
// caller should ask again rather than keep one.
Handle CStructureDoc::DialogItems() { return mstaCopy; }
Handle CStructureDoc::ConnectorList() { return conListCopy; }
Handle CStructureDoc::DebugInfo() { return debugCopy; }
CView* CStructureDoc::SourceView() { return itsScriptPane; }
Boolean CStructureDoc::NameTaken(ConstStr255Param name, int16_t exceptItem) { return TestAllNames(name, exceptItem); }

void CStructureDoc::MarkConnectorsChanged() {
    // The list is refreshed before the flags, so conListCopy already agrees with the pane when
    // others look at it.
    TakeConnectorList();
    connectorsChanged = true;
    SetDirty();
}

void CStructureDoc::SelectIconConnector(int16_t number) {
    if (CDrawListPane* editor = IconEditor()) editor->SelectConnector(number);
}

void CStructureDoc::SetIconConnectorDirection(int16_t number, Byte direction) {
    if (parmCopy == nullptr || number < 1) return;
    // Connector records follow the header and are numbered from 1, so number 3 starts two records
    // behind it. The direction is the record's first byte. A number whose record does not lie
    // wholly within the handle changes nothing.
    const int32_t at = parm::kHeaderSize + parm::kConnectorSize * (number - 1);
    if (GetHandleSize(parmCopy) < at + parm::kConnectorSize) return;
    (*parmCopy)[at] = static_cast<char>(direction);
    if (CDrawListPane* editor = IconEditor())
        if (CDrawObj* con = editor->GetConnectorObj(number)) {
            // The drawn connector knows only two forms, so any direction other than 0 becomes
            // variant 1, while the header keeps the exact value.
            con->variant = direction != 0 ? 1 : 0;
            con->RefreshBounds(2);
        }
    iconChanged = true;
    SetDirty();
    if (itsIconPane != nullptr) itsIconPane->Refresh();
}
