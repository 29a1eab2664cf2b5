// dialogs/libraries/CVocabListDoc.cpp
#include "dialogs/libraries/CVocabListDoc.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "draw/tools/CToolsDir.h"
#include "devtools/structure/CStructureDoc.h"
#include "dialogs/libraries/CCompilerChore.h"
#include "dialogs/libraries/CSaveBlkDialog.h"
#include "dialogs/libraries/LibraryCompiles.h"
#include "dialogs/libraries/StructureWindows.h"
#include "dialogs/libraries/CVersionDialog.h"
#include "dialogs/libraries/CVocabSelector.h"
#include "framework/app/CApplication.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CList.h"
#include "framework/core/CSpinner.h"
#include "framework/core/ErrorAlert.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/core/PStrings.h"
#include "framework/menus/CBartender.h"
#include "framework/printing/CPrinter.h"
#include "framework/text/CStaticText.h"
#include "framework/views/CBorder.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/RunFlags.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/libraries/LibraryWindows.h"
#include "shell/FrameBridges.h"
#include "shell/Drawing.h"
#include "shell/ErrorAlert.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"

// Builds and runs a library's window, turning its commands into changes to the block types and
// redrawing the list afterwards. ExpandLibrary creates the document on first use and keeps it in
// the library's itsDoc; Close and Dispose clear that pointer, so a later call builds a fresh
// window. The commands work on the block types flagged as selected in the library itself, not on a
// copy held here. InstallLibraryWindows hands out two static objects through which library changes
// and the wheel reach the windows. A compile that stops on an error leaves its document in
// gContinueCompile, to be resumed by the compiler chore.
DEFINE_CLASS_INFO(CVocabListDoc, CDocHdFt)

namespace {

// The status line never wraps: in a narrow window its end is cut at the edge instead of
// going to a second line that the list covers.
constexpr int16_t kStatusLineWidth = 2000;
constexpr unsigned char kBackspace = 8;
constexpr Byte kForwardDeleteKey = 0x75;
constexpr int16_t kLibraryMenuBar = 71;
constexpr int32_t kCmdCompileAll = 1530, kCmdCompileAllNoDebug = 1532, kCmdCompileAllDebug = 1533;
constexpr int32_t kCmdCompileSelected = 1531;

// The library windows refresh their lists when their libraries change.
class WindowsOfLibraries : public LibraryWindows {
public:
    void Refresh(CLibrary* library) override {
        // The class is tested before the cast. A null library, or one without a window, has
        // nothing to redraw.
        if (library != nullptr && library->itsDoc != nullptr && member(library->itsDoc, CVocabListDoc))
            static_cast<CVocabListDoc*>(library->itsDoc)->UpdateVocabListDoc();
    }
};
WindowsOfLibraries sWindows;

// The wheel over a library window scrolls its block list.
class LibraryListWheel : public WheelListScroller {
public:
    // Answers true only when a block list was told to scroll; with false the caller knows that the
    // wheel was not used here.
    bool ScrollGopherList(CBureaucrat* gopher, int16_t part) override {
        if (!member(gopher, CVocabListDoc)) return false;
        CScrollPane* list = static_cast<CVocabListDoc*>(gopher)->itsScrollPane;
        if (list == nullptr) return false;
        list->DoVertScroll(part);
        return true;
    }
};
LibraryListWheel sWheel;
WheelListScroller sNoWheel;

Rect FrameOf(CWindow* window) {
    Rect r = window->GetMacPort()->portRect;
    return r;
}

}  // namespace

void InstallLibraryWindows() {
    SetLibraryWindows(sWindows);
    SetWheelListScroller(sWheel);
    InstallStructureWindows();
}
// A plain WheelListScroller takes the place of the library one, so the wheel code still has an
// object to call after the removal.
void RemoveLibraryWindows() {
    ResetLibraryWindows();
    SetWheelListScroller(sNoWheel);
    RemoveStructureWindows();
}

// A library that is not selected is passed over, so a caller may run this over several libraries.
// The document is stored in itsDoc only after its set-up, and the next call finds it there instead
// of opening a second window. The list is brought up to date on every call, not just the first.
void ExpandLibrary(CLibrary* library) {
    if (library == nullptr || !library->selected) return;
    if (library->itsDoc == nullptr) {
        CVocabListDoc* doc = new CVocabListDoc;
        doc->IVocabListDoc(library, gApplication);
        library->itsDoc = doc;
    }
    CVocabListDoc* doc = static_cast<CVocabListDoc*>(library->itsDoc);
    if (doc->window != nullptr) doc->window->Select();
    doc->UpdateVocabListDoc();
}

void CVocabListDoc::IVocabListDoc(CLibrary* aLibrary, CDirectorOwner* aSupervisor) {
    IDocHdFt(aSupervisor, true);
    itsLibrary = aLibrary;
    compileFlag = false;
    window = new CWindow;
    window->IWindow(kLibraryWindowID, false, gDesktop, this);
    // The left field of the size limits holds the smallest width to which the window can be
    // dragged.
    window->sizeRect.left = kLibraryWindowMinWidth;
    window->SetTitle(aLibrary->fileName);
    // A press on a row of the window behind starts a drag at once, as on the host's other
    // windows, instead of only bringing the window forward.
    window->SetActClick(true);

    const Rect content = window->GetMacPort()->portRect;
    const int16_t width = static_cast<int16_t>(content.right - content.left);
    const int16_t height = static_cast<int16_t>(content.bottom - content.top);
    itsBorder = new CBorder;
    itsBorder->IBorder(window, this, width, height, 0, 0, sizELASTIC, sizELASTIC);
    itsStatusText = new CStaticText;
    itsStatusText->IStaticText(window, this, width, kStatusLineHeight, 0, 0, sizELASTIC, sizFIXEDTOP, kStatusLineWidth);
    itsStatusText->SetFontNumber(1);
    itsStatusText->SetFontSize(9);
    itsStatusText->SetFontStyle(normal);
    // The list gets the height that the status line leaves: in a content area 200 pixels high the
    // scroll pane starts at 15 and is 185 high.
    itsScrollPane = new CScrollPane;
    itsScrollPane->IScrollPane(window, this, width, static_cast<int16_t>(height - kStatusLineHeight), 0,
                               kStatusLineHeight, sizELASTIC, sizELASTIC, false, true, true);
    // The selector lives inside the scroll pane, so the pane must be set up first. InstallPanorama
    // then ties the two together, so that DoVertScroll on the pane moves the rows.
    itsSelector = new CVocabSelector;
    itsSelector->IVocabSelector(itsScrollPane, this, aLibrary, true);
    itsSelector->FitToEnclosure(true, true);
    itsScrollPane->InstallPanorama(itsSelector);
    mainPane = itsSelector;
    gopher = itsSelector;

    SetPrintHeader();

    if (gDecorator != nullptr) gDecorator->PlaceVocWindow(window);
    const Rect empty{0, 0, 0, 0};
    const Rect frame = FrameOf(window);
    ZoomRect(&empty, &frame, true);
    window->Select();
    window->Show();
    UpdateVocabListDoc();
}

// Both pointers are cleared before the object goes, or the chore and the library would keep a dead
// document. Each is tested against this window first, so that a compile pending for another
// library stays pending.
void CVocabListDoc::Dispose() {
    if (gContinueCompile == this) gContinueCompile = nullptr;
    if (itsLibrary != nullptr && itsLibrary->itsDoc == this) itsLibrary->itsDoc = nullptr;
    CDocHdFt::Dispose();
}

void CVocabListDoc::SetCompileFlag(Boolean flag) { compileFlag = flag; }

void CVocabListDoc::UpdateVocabListDoc() {
    // One test covers both panes: IVocabListDoc creates the status text before the selector, so
    // where there is a selector there is also a text to set.
    if (itsSelector == nullptr) return;
    itsSelector->Refresh();
    Str255 status;
    LibraryStatusLine(itsLibrary, status);
    itsStatusText->SetTextString(status);
    itsStatusText->Refresh();
}

namespace {

// The selector takes no clicks while its library compiles, however the compile ends.
class ClicksOff {
public:
    // The former setting is kept and put back, rather than plain true, so a selector that had its
    // clicks off before the compile has them off after it.
    explicit ClicksOff(CVocabSelector* selector) : selector_(selector), saved_(selector->clicksEnabled) {
        selector_->clicksEnabled = false;
    }
    ~ClicksOff() { selector_->clicksEnabled = saved_; }
    ClicksOff(const ClicksOff&) = delete;
    ClicksOff& operator=(const ClicksOff&) = delete;

private:
    CVocabSelector* selector_;
    Boolean saved_;
};

// The size is compared first because a header too short to reach the debug byte must count as
// having no debugging code, not be read past its end.
Boolean CarriesDebugCode(CVocab* vocab) {
    Handle header = vocab->blockHeader;
    return header != nullptr && GetHandleSize(header) > parm::kDebugCode && (*header)[parm::kDebugCode] != 0;
}

void ProcessTwoEvents() {
    if (gApplication == nullptr) return;
    gApplication->Process1Event();
    gApplication->Process1Event();
}

}  // namespace

// A user abort or a locked file gives false, like a complete run; only an error gives true and
// leaves the compile pending. After an abort the block types not yet reached are still selected.
Boolean CVocabListDoc::CompileLibrary(Boolean ask, int32_t mode) {
    // A resumed run finds gContinueCompile set and skips the question. The pointer is cleared
    // straight after, so it is set again only if this run also stops.
    if (ask && gContinueCompile == nullptr) {
        PositionDialog('ALRT', kCompileSelectedAlert);
        if (NoteAlert(kCompileSelectedAlert, nullptr) != 1) return false;
    }
    gContinueCompile = nullptr;
    Boolean stopped = false;
    int32_t compiled = 0;
    {
        // Stands outside the TRY, in a block of its own: the clicks come back after a failure as
        // well, and before the window is updated below.
        ClicksOff clicksOff(itsSelector);
        TRY {
            if (lockedResFile(itsLibrary) == 0) {
                TheLibraryCompileApplication().UnloadMods(true);
                for (int32_t i = 1; CVocab* vocab = NthVocab(itsLibrary, i); ++i) {
                    if (gSpinCursor != nullptr) gSpinCursor->Spin();
                    if (AbortInQueueTCL()) break;
                    // A block type that this mode does not take is skipped before its flag is
                    // touched, so it stays selected.
                    if (!CompileTakes(vocab, static_cast<int16_t>(mode))) continue;
                    itsSelector->ShowRow(i);
                    // Cleared before the compile, not after: the block type that stops the run is
                    // then not tried again when the chore goes on.
                    vocab->selectedFlag = 0;
                    // Mode 0 repeats what the present code has, so a block type with debugging
                    // code gets it again. In the other modes the mode alone decides, whatever the
                    // header says.
                    const Boolean debugging = mode == kCompileAsTheyAre ? CarriesDebugCode(vocab)
                                                                        : mode == kCompileWithDebug;
                    // Compiled and saved by its structure window; one whose source does not
                    // compile keeps its window open at the error.
                    CStructureDoc* window = CompileInCompactWindow(vocab, debugging);
                    if (window == nullptr) {
                        stopped = true;
                        break;
                    }
                    ++compiled;
                    ProcessTwoEvents();
                    window->Close(false);
                }
                // What compiled is written even when a later block type stopped the run.
                if (compiled > 0) itsLibrary->UpdateLibraryFile(true);
            }
        } CATCH {
            ReportFailure(gLastError, gLastMessage);
            stopped = true;
            NO_PROPAGATE;
        } ENDTRY
    }
    UpdateVocabListDoc();
    if (!stopped) return false;
    // The mode is kept along with the window, since the chore starts the run again later and needs
    // both. The return value only tells the caller that this has happened.
    gContinueCompile = this;
    gDebugStatusCompile = static_cast<int16_t>(mode);
    ScheduleCompilerChore();
    return true;
}

CList* CVocabListDoc::MakeSelectedList(CLibrary* library) { return ::MakeSelectedList(library); }

void CVocabListDoc::DeleteSelectedVocabs() {
    DeleteVocabs(itsLibrary);
    UpdateVocabListDoc();
}

void CVocabListDoc::DuplicateSelectedVocabs() {
    DuplicateVocabs(itsLibrary);
    UpdateVocabListDoc();
}

void CVocabListDoc::GetInfo() {
    CVocab* vocab = VocabToRename(itsLibrary);
    if (vocab == nullptr) return;
    // The dialog gets the address of a local copy, so whatever it writes there leaves the window's
    // own library alone. The name is a copy too, and the block type changes only when the dialog
    // is accepted.
    CLibrary* library = itsLibrary;
    Str255 name;
    CopyPString(vocab->vocabName, name);
    CSaveBlkDialog* dialog = new CSaveBlkDialog;
    if (!dialog->ISaveBlkDialog(nullptr, &library, name, true)) return;
    RenameBlockType(vocab, name);
    UpdateVocabListDoc();
}

void CVocabListDoc::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // Forward delete is known by its key code, backspace by its character. Both go through
    // DoCommand, so they do the same as the menu's Delete.
    if (theChar == kBackspace || keyCode == kForwardDeleteKey) {
        DoCommand(kCmdLibDelete);
        return;
    }
    CDocHdFt::DoKeyDown(theChar, keyCode, macEvent);
}

void CVocabListDoc::DoCommand(int32_t theCommand) {
    // The list's own clicks come as selector commands: the selection is already kept.
    if (theCommand < 0 && (-theCommand) >> 16 == 0) return;
    // Negative commands from -1 to -65535 have been dropped above: for -5, 5 >> 16 is 0. One such
    // as -65541 gives 1 and falls through to the base class.
    switch (theCommand) {
    case kCmdLibPageSetup:
        if (printer != nullptr) printer->DoPageSetup();
        return;
    case kCmdLibPrint:
        if (printer != nullptr) printer->DoPrint();
        return;
    case kCmdLibDelete: DeleteSelectedVocabs(); return;
    case kCmdLibSelectAll: itsSelector->SelectAll(); return;
    case kCmdCompileSelected: CompileLibrary(true, kCompileAsTheyAre); return;
    case kCmdLibRename:
    case kCmdLibRenameToo: GetInfo(); return;
    case kCmdLibDuplicate: DuplicateSelectedVocabs(); return;
    case kCmdLibOpen:
    case kCmdLibOpenToo: itsSelector->DoDoubleClick(); return;
    case kCmdLibVersion:
        (new CVersionDialog)->IVersionDialog(itsLibrary);
        UpdateVocabListDoc();
        return;
    case kCmdLibTakeDrop:
        // Reached from DropAt in the selector, which sets gSourceLibDoc for the length of this
        // command. A drop on the window it came from takes nothing; gMovedVocabs then stays false
        // as DropAt left it, and the drag ends with the flashing outline.
        if (gSourceLibDoc != nullptr && gSourceLibDoc != this && member(gSourceLibDoc, CVocabListDoc))
            TakeVocabs(static_cast<CVocabListDoc*>(gSourceLibDoc)->itsLibrary, itsLibrary);
        UpdateVocabListDoc();
        return;
    default: CDocHdFt::DoCommand(theCommand);
    }
}

void CVocabListDoc::UpdateMenus() {
    // The order matters: the base class sets its items first, then the library menu and the save
    // commands are turned off, and only then are single commands enabled. Disabling later would
    // undo those.
    CDocHdFt::UpdateMenus();
    UpdatePrintItem();
    gBartender->DisableMenu(kLibraryMenuBar);
    gBartender->DisableCmd(cmdSave);
    gBartender->DisableCmd(cmdSaveAs);
    gBartender->DisableCmd(cmdRevert);
    gBartender->EnableCmd(kCmdNewBlockType);   // the application's: a new structure window
    gBartender->EnableCmd(kCmdLibSelectAll);
    // Compiling replaces block code that a running model uses.
    if (!gSimulation) {
        gBartender->EnableCmd(kCmdCompileAll);
        gBartender->EnableCmd(kCmdCompileAllNoDebug);
        gBartender->EnableCmd(kCmdCompileAllDebug);
    }
    gBartender->EnableCmd(kCmdLibVersion);
    // These commands need a selection to work on. Opening and compiling also wait until no
    // simulation runs, while renaming, duplicating and deleting stay available.
    if (itsSelector->AnySelected()) {
        if (!gSimulation) gBartender->EnableCmd(kCmdCompileSelected);
        gBartender->EnableCmd(kCmdLibRename);
        gBartender->EnableCmd(kCmdLibRenameToo);
        gBartender->EnableCmd(kCmdLibDuplicate);
        gBartender->EnableCmd(kCmdLibDelete);
        if (!gSimulation) {
            gBartender->EnableCmd(kCmdLibOpen);
            gBartender->EnableCmd(kCmdLibOpenToo);
        }
    }
}

Boolean CVocabListDoc::Close(Boolean quitting) {
    // False means that the window stays open. Both refusals come before anything is changed, so a
    // refused close leaves the selection and the library's pointer as they were.
    if (compileFlag) {
        error(kErrClosingWhileCompiling, nullptr, false);
        return false;
    }
    if (gPlacingBlocks) return false;
    // The flags belong to the block types and would outlive the window, so a window opened later
    // would show the old selection.
    UnselectAllVocabs(itsLibrary);
    // The frame is copied now because the closing zoom is drawn after Dispose, when the window is
    // gone. Nothing below Dispose may touch a member of this object.
    const Rect frame = window != nullptr ? FrameOf(window) : Rect{0, 0, 0, 0};
    CLibrary* library = itsLibrary;
    if (library != nullptr && library->itsDoc == this) library->itsDoc = nullptr;
    Dispose();
    const Rect empty{0, 0, 0, 0};
    ZoomRect(&frame, &empty, false);
    (void)quitting;
    return true;
}

void CVocabListDoc::Activate() {
    if (gToolsDir != nullptr) gToolsDir->NoDrawMode();
    CDocHdFt::Activate();
}
void CVocabListDoc::Deactivate() { CDocHdFt::Deactivate(); }
