// modelwindow/CHStructureDoc.cpp
#include "modelwindow/CHStructureDoc.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "blockcall/BlockMessages.h"
#include "blockcall/GlobalsRecord.h"
#include "devtools/structure/CDrawListPane.h"
#include "draw/CDrawList.h"
#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/CHelpPane.h"
#include "devtools/structure/CStructurePrinter.h"
#include "draw/CDrawList.h"
#include "framework/app/CApplication.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/CTask.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "framework/dialogs/CDialog.h"
#include "framework/text/CAbstractText.h"
#include "framework/text/CEditText.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/SwapWKST.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/BlockTypeNames.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/NameCompare.h"
#include "model/blocktypes/RunFlags.h"
#include "model/hblocks/CHBlock.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryWindows.h"
#include "model/libraries/OpenLibraries.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "modelwindow/CHNameBlk.h"
#include "modelwindow/CHWorkShtPane.h"
#include "modelwindow/CWkDelTask.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/ByteOrder.h"
#include "shell/ErrorAlert.h"
#include "shell/NameChecks.h"
#include "shell/printing/CDocHdFt.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/DateTime.h"

// Runs the structure window of a hierarchical block, where the block's inner worksheet is edited
// beside its icon, connectors and help. The worksheet belongs to the block and is lent to the
// window, while a stored image taken at opening lets the user discard changes. Edits raise flags
// that SetDirty sums up; DoSave writes them to the block's own type or to the library's type of
// the same name, as gHSaveModelOnly says. Connector names are held in the inner connector texts,
// the connector list and the header records, and the methods keep these in step.
DEFINE_CLASS_INFO(CHStructureDoc, CStructureDoc)
DEFINE_CLASS_INFO(CHStructSaveDialog, CDLOGDirector)

Boolean gHSaveModelOnly = true;

namespace {

constexpr int16_t kPaneSide = 100;
constexpr int16_t kWorkShtScrollStep = 40;
constexpr uint8_t kConnectorNameEnd = 255;
constexpr uint8_t kMessagesInCode = 84;
constexpr int32_t kRoomMargin = 50000;
constexpr uint32_t kUnknownFreeBytes = 1000000000;
constexpr int16_t kHSaveItem = 12, kHSaveAsItem = 13, kHRevertItem = 14;
constexpr int16_t kLibraryMenu = 1000;
constexpr int16_t kFirstLibraryItem = 6;
constexpr int32_t kCmdWorkShtPaneCommands[] = {1502, 21000, 21001};
constexpr int32_t kHelpButtonCmd = 1540;

uint32_t HStructureDocNow() {
    uint32_t secs = 0;
    GetDateTime(&secs);
    return secs;
}

// Gives a second, independent handle with the same bytes: HandToHand replaces the handle in its
// argument by the copy, so the original stays with its owner. Null or purged gives null; lack of
// memory raises a failure.
Handle CopyOf(Handle h) {
    if (h == nullptr || *h == nullptr) return nullptr;
    Handle copy = h;
    FailOSErr(HandToHand(&copy));
    return copy;
}

// Takes the handle by reference and leaves it null, so a second call does nothing.
void Forget(Handle& h) {
    if (h != nullptr) DisposeHandle(h);
    h = nullptr;
}

// HomeResFile answers -1 for a handle that no resource file owns.
bool IsResource(Handle h) { return h != nullptr && HomeResFile(h) != -1; }

void Quoted(ConstStr255Param name, Str255 quoted) {
    quoted[0] = 0;
    const unsigned char quote[] = "\x01\"";
    ConcatPStrings(quoted, quote);
    ConcatPStrings(quoted, name);
    ConcatPStrings(quoted, quote);
}

// A block chosen from a library's block menu: menus 20 to 49, any item but the first.
bool IsLibraryMenuBlock(int32_t command) {
    // A menu choice comes as a negative number with menu and item packed into it. Menu 20, item 3
    // is -(20 * 65536 + 3) = -1310723; turned positive, the high word gives 20 and the low word 3.
    if (command >= 0) return false;
    const int32_t menu = (-command) >> 16, item = (-command) & 0xFFFF;
    return menu >= kFirstLibraryMenu && menu <= kLastLibraryMenu && item != 1;
}

// Writes `data` as the block type's resource `which`, replacing what it had.
void Replace(CVocab* vocab, Boolean inLibrary, int16_t which, Handle data) {
    // Held refers to the slot itself, so clearing and filling it changes the vocab. The old handle
    // is released as a resource just when the type is in a library and a file owns the handle. The
    // slot keeps data from here on, so callers pass a copy of whatever they go on using.
    Handle& held = vocab->res[which];
    chuckResource(inLibrary && IsResource(held), held);
    held = nullptr;
    if (data == nullptr) return;
    putResource(inLibrary, data, kVocabResTypes[which], vocab->vocabName);
    held = data;
}

// Cuts blanks at both ends, in place. In " Tank " of length 6, first stops at 2 and last at 5, so
// 4 characters move to the front. A name of blanks alone ends with first past last and becomes
// empty.
void TrimSpaces(Str255 name) {
    int first = 1, last = name[0];
    while (first <= last && name[first] == ' ') ++first;
    while (last >= first && name[last] == ' ') --last;
    const int length = last >= first ? last - first + 1 : 0;
    std::memmove(name + 1, name + first, static_cast<size_t>(length));
    name[0] = static_cast<unsigned char>(length);
}

}  // namespace

// --- Opening -------------------------------------------------------------------------------------

void CHStructureDoc::IHStructureDoc(CVocab* vocab, CHBlock* hblock) {
    workShtChanged = nameChanged = everChanged = false;
    savedImage = nullptr;
    itsWorkShtPane = nullptr;
    itsHBlock = hblock;
    itsInnerWorkSht = hblock->Inner();
    // Stays null when the type has no library or the library holds no hierarchical type of this
    // name; saving to the library is then ruled out.
    libVocab = nullptr;
    if (vocab->itsLibrary != nullptr) {
        CVocab* found = nullptr;
        if (vocab->itsLibrary->FindModName(vocab->vocabName, &found, parm::kHierarchical)) libVocab = found;
    }
    // The image is taken before the window opens, so it shows the contents before any edit made
    // there. A failure here is reported but does not stop the opening; the closing dialog then
    // cannot offer to discard the changes.
    TRY {
        savedImage = itsInnerWorkSht != nullptr ? itsInnerWorkSht->GetWorkShtHandle() : nullptr;
    } CATCH {
        savedImage = nullptr;
        error(kErrNoImageAtOpening, nullptr, false);
        NO_PROPAGATE;
    } ENDTRY
    IStructureDoc(vocab, false, false);
}

void CHStructureDoc::TakeNamesFromConTexts() {
    std::vector<std::string> names;
    if (itsInnerWorkSht != nullptr && itsInnerWorkSht->objects != nullptr)
        for (int32_t i = 1; i <= itsInnerWorkSht->objects->GetNumItems(); ++i) {
            auto* o = static_cast<CWorkShtObj*>(itsInnerWorkSht->objects->NthItem(i));
            // A number below 1 means the object is no connector text. The cast to CTextBlock
            // further down rests on this test.
            const int16_t n = o != nullptr ? o->GetHCon() : 0;
            if (n < 1) continue;
            // Objects come in worksheet order, not by number, so the list grows as needed. A
            // number that no text carries leaves an empty name, which keeps the later names at
            // their places.
            if (names.size() < size_t(n)) names.resize(size_t(n));
            auto* text = static_cast<CTextBlock*>(o);
            if (text->text != nullptr)
                names[size_t(n - 1)].assign(*text->text, static_cast<size_t>(std::min<Size>(GetHandleSize(text->text), 31)));
        }
    std::vector<unsigned char> clst;
    for (const std::string& name : names) {
        clst.push_back(static_cast<unsigned char>(name.size()));
        clst.insert(clst.end(), name.begin(), name.end());
        clst.push_back(kConnectorNameEnd);
    }
    clst.push_back(0);
    Forget(conListCopy);
    conListCopy = NewHandle(static_cast<Size>(clst.size()));
    FailNIL(conListCopy);
    std::memcpy(*conListCopy, clst.data(), clst.size());
}

// Builds the four panes round a fixed strip: icon at the top left, connectors below it, help to
// its right and the worksheet in the remaining area. The worksheet pane can be linked to the
// contents only after it exists, and it becomes the document's main pane and takes the keyboard.
void CHStructureDoc::BuildWindow() {
    window = new CWindow;
    window->IWindow(kStructureWindowID, false, gDesktop, this);
    if (gDecorator != nullptr) gDecorator->PlaceNewWindow(window);
    window->SetActClick(false);
    reinterpret_cast<WindowPeek>(window->GetMacPort())->windowKind = kStructureWindowKind;
    const Rect interior = window->GetMacPort()->portRect;
    const int16_t W = interior.right, H = interior.bottom;
    // The strip is 100 wide and the next pane starts at 98, so neighbours overlap by a little. In
    // a window 500 wide the worksheet area starts at 98 with a width of 403 and ends at 501, one
    // past the edge.
    const int16_t s = kPaneSide, rest = static_cast<int16_t>(s - 2);

    auto* icon = new CDrawListPane;
    icon->IDrawListPane(-1, -1, s, s, this);
    iconScroll_ = icon->itsScroll;
    itsIconPane = icon;

    TakeNamesFromConTexts();
    itsConnectorPane = new CConnectorPane;
    itsConnectorPane->IConnectorPane(-1, rest, s, static_cast<int16_t>(H - 97), this);
    connectorScroll_ = itsConnectorPane->itsScroll;

    itsHelpPane = new CHelpPane;
    itsHelpPane->IHelpPane(rest, -1, static_cast<int16_t>(W - 97), s, this);
    helpScroll_ = static_cast<CScrollPane*>(itsHelpPane->enclosure->enclosure);

    workShtScroll_ = new CScrollPane;
    workShtScroll_->IScrollPane(window, this, static_cast<int16_t>(W - 97), static_cast<int16_t>(H - 97), rest, rest,
                                sizELASTIC, sizELASTIC, true, true, true);
    workShtScroll_->SetSteps(kWorkShtScrollStep, kWorkShtScrollStep);
    itsWorkShtPane = new CHWorkShtPane;
    itsWorkShtPane->IHWorkShtPane(workShtScroll_, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, itsInnerWorkSht);
    itsWorkShtPane->FitToEnclosure(true, true);
    workShtScroll_->InstallPanorama(itsWorkShtPane);
    RelinkInnerWorkSht();

    MakeHeaderAndFooter(window);
    itsHelpPane->UpdateDisplay();
    itsConnectorPane->UpdateDisplay();
    icon->UpdateDisplay();
    mainPane = itsWorkShtPane;
    gopher = itsWorkShtPane;
    itsWorkShtPane->BecomeGopher(true);
}

// The contents show in this window: their pane and their drawings' document are its.
void CHStructureDoc::RelinkInnerWorkSht() {
    // Used at opening and again after changes are discarded, when the block may hold another inner
    // worksheet. The pane must point at the present one before the bounds are worked out.
    if (itsInnerWorkSht == nullptr || itsWorkShtPane == nullptr) return;
    itsWorkShtPane->worksheet = itsInnerWorkSht;
    itsInnerWorkSht->DoDocOpening(nullptr, itsWorkShtPane);
    if (itsInnerWorkSht->drawList != nullptr) {
        itsInnerWorkSht->drawList->itsDocument = this;
        itsInnerWorkSht->drawList->itsPane = itsWorkShtPane;
    }
    itsWorkShtPane->CalculateWorksheetBounds();
}

void CHStructureDoc::Activate() {
    CancelToolTip();
    CStructureDoc::Activate();
    // Runs and the block menus act on the model that holds the block.
    if (itsHBlock != nullptr && itsHBlock->itsWorkSht != nullptr) {
        CWorkSht* ws = itsHBlock->itsWorkSht;
        // A worksheet without a model document leaves the active model as it was.
        if (CWorkShtDoc* model = ws->modelDoc) {
            gActiveModelDoc = model;
            gActiveModelWorkSht = model->worksheet;
        }
    }
}

// --- Printing ------------------------------------------------------------------------------------

namespace {

// The model document a submodel prints through: the structure window's worksheet pane as
// its page content, under a header with the window's title, on the window's printer.
// It borrows all three and gives them back before it goes.
class CSubmodelPrintDoc : public CDocHdFt {
public:
    void ISubmodelPrintDoc(CWindow* aWindow, CPane* aPane, CPrinter* aPrinter) {
        IDocHdFt(gApplication, false);
        window = aWindow;
        mainPane = aPane;
        printer = aPrinter;
        // The printer is only lent by the structure window, so this document must not dispose it.
        ownsPrinter = false;
        MakeHeaderAndFooter(aWindow);
    }
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override {
        CDocHdFt::AboutToPrint(firstPage, lastPage);
        Str255 title;
        title[0] = 0;
        if (window != nullptr) window->GetTitle(title);
        // Replaces the header text after the base class has prepared it, so the order of these
        // calls matters.
        if (itsHeader != nullptr) itsHeader->SetTextPtr(title + 1, title[0]);
    }
    // The borrowed pointers are cleared before the base class disposes, so it finds no window,
    // pane or printer of the structure window to act on.
    void Dispose() override {
        window = nullptr;
        mainPane = nullptr;
        printer = nullptr;
        CDocHdFt::Dispose();
    }
};

}  // namespace

void CHStructureDoc::PrintSubmodel(CStructurePrinter* structurePrinter) {
    if (structurePrinter == nullptr || itsWorkShtPane == nullptr || window == nullptr) return;
    auto* submodel = new CSubmodelPrintDoc;
    // A failure goes on to the caller from ENDTRY, so the catch part has to dispose the document
    // itself; the lines after ENDTRY serve the run that succeeded.
    TRY {
        submodel->ISubmodelPrintDoc(window, itsWorkShtPane, structurePrinter);
        structurePrinter->PrintPartOfJob(submodel);
    } CATCH {
        submodel->Dispose();
        itsWorkShtPane->Refresh();
    } ENDTRY
    submodel->Dispose();
    itsWorkShtPane->Refresh();
}

// --- State -----------------------------------------------------------------------------------------

void CHStructureDoc::SetDirty() {
    // Asks the inner worksheet afresh at each call, since edits there set its own flag and not
    // this document's. Dirty is thus recomputed and can fall again, while everChanged stays raised
    // even after DoSave.
    workShtChanged = itsInnerWorkSht != nullptr && itsInnerWorkSht->dirty != 0;
    dirty = helpChanged || workShtChanged || iconChanged || connectorsChanged || tabsChanged || nameChanged;
    if (dirty) {
        everChanged = true;
        modifiedTime = HStructureDocNow();
    }
}

void CHStructureDoc::Notify(CTask* task) {
    // A change without an undo task makes the kept Clear undo out of date, so that is dropped
    // first.
    if (task == nullptr) ForgetClearUndo();
    CStructureDoc::Notify(task);
    // Marking the worksheet is what makes the next SetDirty see the change; NotifyClean leaves
    // this step out.
    if (itsInnerWorkSht != nullptr) itsInnerWorkSht->dirty = 1;
}

void CHStructureDoc::NotifyClean(CTask* task) {
    if (task == nullptr) ForgetClearUndo();
    CStructureDoc::NotifyClean(task);
}

void CHStructureDoc::Dawdle(int32_t* maxSleep) {
    if (itsWorkShtPane != nullptr)
        itsWorkShtPane->Dawdle(maxSleep);
    else
        CStructureDoc::Dawdle(maxSleep);
}

// --- Commands ------------------------------------------------------------------------------------

void CHStructureDoc::DoCommand(int32_t theCommand) {
    // Brings the dirty flag up to date first, so the handlers below and in the base class see the
    // present state.
    SetDirty();
    if (IsLibraryMenuBlock(theCommand)) {
        // Blocks picked from a library menu go into the inner worksheet and are not passed to the
        // base class.
        if (itsWorkShtPane != nullptr) itsWorkShtPane->DoCommand(theCommand);
        return;
    }
    if (theCommand == cmdSave) {
        if (libVocab == nullptr) return;
        InitCursor();
        // Answer 1 of the alert also writes the library; another answer saves to the model alone.
        // The flag is a global that DoSave reads, so it is put back to true afterwards.
        gHSaveModelOnly = Alert(kHSaveLibraryAlert, nullptr) != 1;
        DoSave();
        gHSaveModelOnly = true;
        return;
    }
    if (theCommand == cmdPrint || theCommand == kCmdPrintStructure) {
        // Without a printer both print commands end here and do nothing.
        if (printer != nullptr) CStructureDoc::DoCommand(theCommand);
        return;
    }
    for (int32_t c : kCmdWorkShtPaneCommands)
        if (theCommand == c) {
            if (itsWorkShtPane != nullptr) itsWorkShtPane->DoCommand(theCommand);
            return;
        }
    CStructureDoc::DoCommand(theCommand);
}

// A connector text renamed in place inside renames the connector in the list.
void CHStructureDoc::SyncConnectorNames() {
    // While a name is being edited in the connector pane the list is left alone, so it is not
    // rebuilt under the edit.
    if (itsConnectorPane == nullptr || itsConnectorPane->IsEditing()) return;
    // The old list is taken out of the member first, because TakeNamesFromConTexts disposes
    // whatever conListCopy holds and the comparison still needs it.
    Handle before = conListCopy;
    conListCopy = nullptr;
    TakeNamesFromConTexts();
    // Compares size and bytes, so the pane is redrawn just when a name, the count or the order
    // differs. This keeps the frequent call from UpdateMenus cheap.
    const bool same = before != nullptr && GetHandleSize(before) == GetHandleSize(conListCopy) &&
                      std::memcmp(*before, *conListCopy, static_cast<size_t>(GetHandleSize(before))) == 0;
    if (before != nullptr) DisposeHandle(before);
    if (!same) itsConnectorPane->UpdateDisplay();
}

void CHStructureDoc::ConnectorTextRenamed() { SyncConnectorNames(); }

void CHStructureDoc::SelectIconConnector(int16_t number) {
    CStructureDoc::SelectIconConnector(number);
    if (itsWorkShtPane != nullptr) itsWorkShtPane->SelectConText(number);
}

// After the base class has changed the icon, carries the result over to the connector text inside.
// The base may have renamed the connector in the pane's list, and that listed name is what the
// inner text receives.
void CHStructureDoc::SetIconConnectorDirection(int16_t number, Byte direction) {
    CStructureDoc::SetIconConnectorDirection(number, direction);
    if (itsWorkShtPane == nullptr || itsConnectorPane == nullptr || number < 1 || number > itsConnectorPane->count)
        return;
    auto* text = static_cast<CTextBlock*>(itsWorkShtPane->FindConText(number));
    if (text == nullptr) return;
    Str255 old;
    old[0] = 0;
    if (text->text != nullptr) {
        // Cut to 255 characters, the most a Pascal string can count.
        old[0] = static_cast<unsigned char>(std::min<Size>(GetHandleSize(text->text), 255));
        std::memcpy(old + 1, *text->text, old[0]);
    }
    const unsigned char* listed = itsConnectorPane->names[number];
    // An inner text that already matches needs no change, and the block keeps its outer
    // connections.
    if (old[0] == listed[0] && std::memcmp(old + 1, listed + 1, old[0]) == 0) return;
    Boolean wasOutput = false;
    // Called for its second result, whether the old name stands for an output; the verdict on the
    // name is not used.
    ConNameBad(old, &wasOutput);
    // Direction 1 is an output. If the old name was an input and direction is now 1, the two sides
    // differ and the block is disconnected before the text changes; with the same kind on both
    // sides the connections stay.
    if ((wasOutput != 0) != (direction == 1) && itsHBlock != nullptr && number <= itsHBlock->numCons)
        itsHBlock->Disconnect(nullptr);
    itsWorkShtPane->ChangeConText(number, listed);
}

void CHStructureDoc::UpdateMenus() {
    // Names come first, so the list is current when the menus are set up.
    SyncConnectorNames();
    SetDirty();
    CStructureDoc::UpdateMenus();
    const int32_t libraries = gLibs != nullptr ? gLibs->GetNumItems() : 0;
    // Library items start at 6, so with 3 libraries items 6, 7 and 8 are enabled. The command
    // packs menu and item as a negative number: item 6 of menu 1000 is -65536006.
    for (int32_t item = kFirstLibraryItem; item <= 5 + libraries; ++item)
        gBartender->EnableCmd(-(kLibraryMenu * 65536 + item));
    for (int16_t menu = kFirstLibraryMenu; menu <= kLastLibraryMenu; ++menu) gBartender->EnableMenu(menu);
    // Save writes the library's copy: without one there is nothing for it to do.
    if (dirty && libVocab != nullptr)
        gBartender->EnableCmd(cmdSave);
    else
        gBartender->DisableCmd(cmdSave);
    gBartender->EnableCmd(cmdSaveAs);
    gBartender->DisableCmd(cmdRevert);
    for (int32_t c : {int32_t{kCmdRenameBlock}, int32_t{kCmdRenameBlockToo}, 1502, 1535, 1503}) gBartender->EnableCmd(c);
    // Nothing to compile, find or debug here.
    for (int32_t c : {int32_t{kCmdCompileBlock}, int32_t{kCmdDebugCode}, int32_t{kCmdFindInSource}, int32_t{kCmdFindAgain},
                      int32_t{kCmdReplaceAll}, int32_t{kCmdGoToLine}, 1520, 1521, 1522})
        gBartender->DisableCmd(c);
    for (auto [command, item] : {std::pair{cmdSave, kHSaveItem}, std::pair{cmdSaveAs, kHSaveAsItem},
                                 std::pair{cmdRevert, kHRevertItem}}) {
        Str255 text;
        GetIndString(text, kStructureStrings, item);
        // An absent or empty string leaves the menu's present wording.
        if (text[0] != 0) gBartender->SetCmdText(command, text);
    }
    for (int32_t run : {6000, 6001, 6002}) gBartender->DisableCmd(run);
}

// --- Saving --------------------------------------------------------------------------------------

Boolean CHStructureDoc::SaveRefused() {
    // The common way out of a refused save: the application's resource file becomes current again,
    // and the false result is handed straight on by DoSave. The change flags stay as they are, so
    // nothing counts as saved.
    gCurrentResFile = 0;
    UseResFile(LMGetCurApRefNum());
    if (helpChanged) TheStructureServices().HelpTopicsChanged();
    return false;
}

// Writes the type to the model's own copy or to the library's. The library is checked for
// uncompiled blocks, a lock and disk room before anything is written, so a refusal leaves it
// unchanged. After writing, the block is updated from the written type and the change flags are
// cleared.
Boolean CHStructureDoc::DoSave() {
    // Counts as success, so a caller that closes on the result is not held up.
    if (window == nullptr) return true;
    SetDirty();
    const Boolean toLibrary = !gHSaveModelOnly && libVocab != nullptr;
    CVocab* written = itsVocab;
    CLibrary* library = nullptr;
    if (toLibrary) {
        if (itsInnerWorkSht != nullptr && AnyUncompiledBlocks(itsInnerWorkSht)) {
            error(kErrUncompiledInside, nullptr, false);
            return SaveRefused();
        }
        library = libVocab->itsLibrary;
        if (library == nullptr || lockedResFile(library) != 0) return SaveRefused();
        // Stays 0 if the file cannot be opened, and the room check then asks for the margin alone.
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
        // The check asks for room for the whole file again plus the margin: a library of 300000
        // bytes needs 350000 free. Both sides are widened to 64 bits, so a large file cannot
        // overflow the sum.
        if (static_cast<int64_t>(freeBytes) < static_cast<int64_t>(length) + kRoomMargin) {
            error(kErrNoRoomForLibrary, nullptr, false);
            return SaveRefused();
        }
        // Resources are added to the current resource file, so the library's must be current
        // before WriteHBlockType runs.
        UseResFile(library->refNum);
        gCurrentResFile = library->refNum;
        written = libVocab;
    }
    // On failure the resource file is put back and the failure goes on to the caller, so the flags
    // below are not cleared and the changes still count as unsaved.
    TRY {
        if (dirty) WriteHBlockType(written, toLibrary);
        if (toLibrary) {
            library->UpdateLibraryFile(true);
            TheLibraryWindows().Refresh(library);
        }
    } CATCH {
        gCurrentResFile = 0;
        UseResFile(LMGetCurApRefNum());
    } ENDTRY
    UseResFile(LMGetCurApRefNum());
    TheStructureServices().HelpTopicsChanged();
    if (itsHBlock != nullptr) {
        itsHBlock->UpdateFromVocab(written, itsHBlock);
        // The link is set after the update and through the block's own pointer, so it lands on the
        // type the block holds then.
        if (itsHBlock->itsVocab != nullptr) itsHBlock->itsVocab->itsStructureDoc = this;
    }
    gHSaveModelOnly = true;
    helpChanged = sourceChanged = iconChanged = connectorsChanged = tabsChanged = workShtChanged = nameChanged = false;
    // SetDirty reads this flag, so leaving it raised would make the document dirty again at the
    // next call.
    if (itsInnerWorkSht != nullptr) itsInnerWorkSht->dirty = 0;
    dirty = false;
    savedOnce = true;
    if (itsVocab->itsLibrary != nullptr) itsVocab->itsLibrary->MakeHierMenu();
    SetHeadFootStrings();
    gCurrentResFile = 0;
    return true;
}

// Writes the parts one after another into the vocab's slots: picture, header, drawing, help with
// its styles and, for a library, the worksheet. The window keeps its own handles and gives copies
// away, since Replace hands ownership to the slot.
void CHStructureDoc::WriteHBlockType(CVocab* vocab, Boolean toLibrary) {
    // Done before the picture, the drawing and the animation flag are used below.
    TakeIconFromEditor();
    // 'PICT': the block type's cached picture and outline go with the picture they were made from.
    if (vocab->iconPicture != nullptr && vocab->iconPicture != vocab->res[kVocabPICT]) DisposeHandle(vocab->iconPicture);
    // The cached picture may be the very handle in the PICT slot. It is then not disposed here,
    // because Replace releases it below and a second release would corrupt the heap.
    vocab->iconPicture = nullptr;
    if (vocab->iconRegion != nullptr) DisposeRgn(reinterpret_cast<RgnHandle>(vocab->iconRegion));
    vocab->iconRegion = nullptr;
    Replace(vocab, toLibrary, kVocabPICT, CopyOf(pictCopy));

    // 'PARM': the header and its connector records, then the block-type string alone.
    // The window's header copy holds one record per connector as edited here.
    const int16_t count = parmCopy != nullptr && GetHandleSize(parmCopy) >= parm::kHeaderSize
                              ? std::max<int16_t>(0, parm::Get16(*parmCopy, parm::kNumConnectors))
                              : 0;
    // The type string follows directly on the last connector record, so its place depends on the
    // count: with 3 connectors it starts three record sizes after the header.
    const int32_t recordsEnd = parm::kHeaderSize + parm::kConnectorSize * count;
    // Holds the length byte and the characters, padded to an even size: Tank takes 5 bytes and
    // gets a zero to make 6, Tanks takes 6 and needs none.
    std::vector<unsigned char> typeString(blockTypeString, blockTypeString + blockTypeString[0] + 1);
    if (typeString.size() % 2 != 0) typeString.push_back(0);
    // The block starts out zeroed, so if parmCopy is shorter than the header and records, the part
    // not copied reads as zero.
    Handle header = NewHandleClear(recordsEnd + static_cast<Size>(typeString.size()));
    FailNIL(header);
    if (parmCopy != nullptr)
        std::memcpy(*header, *parmCopy, static_cast<size_t>(std::min<Size>(GetHandleSize(parmCopy), recordsEnd)));
    std::memcpy(*header + recordsEnd, typeString.data(), typeString.size());
    auto* p = reinterpret_cast<uint8_t*>(*header);
    // One reading of the clock serves both the modification and the compile time, so the two
    // agree. Header fields not set below keep the values copied from parmCopy.
    const uint32_t now = HStructureDocNow();
    p[0] = 0;
    p[parm::kBlockKind] = parm::kHierarchical;
    parm::Put16(p, parm::kVersion, parm::kCurrentVersion);
    parm::Put32(p, parm::kModifiedDate, static_cast<int32_t>(now));
    parm::Put16(p, parm::kConMsgBase, parmWord12);
    p[parm::kHasAnimation] = IconHasAnimation() ? 1 : 0;
    p[15] = 0;
    p[parm::kMachineFlags] = static_cast<uint8_t>(gMachineType);
    p[parm::kSysMsgCount] = kMessagesInCode;
    parm::Put32(p, parm::kCompileDate, static_cast<int32_t>(now));
    p[32] = parmByte32;
    p[33] = parmByte33;
    OptionBitsToHeader(optionBits, &p[34], &p[35]);
    parm::Put16(p, parm::kNumConnectors, count);
    Forget(parmCopy);
    parmCopy = header;
    // Three separate handles result: the window's parmCopy, the one in the slot and blockHeader.
    // Sharing one would let the release of one owner leave the others with a dead handle.
    Replace(vocab, toLibrary, kVocabPARM, CopyOf(parmCopy));
    if (vocab->blockHeader != nullptr) DisposeHandle(vocab->blockHeader);
    vocab->blockHeader = CopyOf(parmCopy);

    Replace(vocab, toLibrary, kVocabMOBJ, CopyOf(drawCopy));

    if (itsHelpPane != nullptr) {
        Replace(vocab, toLibrary, kVocabHELP, CopyOf(itsHelpPane->GetTextHandle()));
        int32_t selStart = 0, selEnd = 0;
        itsHelpPane->GetSelection(&selStart, &selEnd);
        // The style scrap covers the selected text, so the whole help text is selected for a
        // moment and the user's selection is put back afterwards.
        itsHelpPane->SetSelection(0, itsHelpPane->GetLength(), false);
        Handle styles = reinterpret_cast<Handle>(itsHelpPane->GetTheStyleScrap());
        itsHelpPane->SetSelection(selStart, selEnd, false);
        Replace(vocab, toLibrary, kVocabStyl, styles);
    }

    if (toLibrary) {
        // The library keeps the image in the file's byte order.
        Handle image = nullptr;
        // The bytes are swapped in place, which is allowed because the image was made for this
        // write. Once Replace has given it to the slot the local is cleared, or the catch part
        // would dispose it a second time. On failure the slot is emptied, so no half-written
        // worksheet stays in it.
        TRY {
            image = itsInnerWorkSht->GetWorkShtHandle();
            swapWKST(kToMacForm, image);
            Replace(vocab, true, kVocabWKST, image);
            image = nullptr;
        } CATCH {
            if (image != nullptr) DisposeHandle(image);
            chuckResource(IsResource(vocab->res[kVocabWKST]), vocab->res[kVocabWKST]);
            vocab->res[kVocabWKST] = nullptr;
            error(kErrWKSTNotWritten, nullptr, false);
        } ENDTRY
    }
    if (blockTypeString[0] != 0) AddBlockTypeString(blockTypeString);
}

// --- Connectors ----------------------------------------------------------------------------------

int16_t CHStructureDoc::AddNewConnector(int16_t index, ConstStr255Param name) {
    // The pane's count is preferred; the header's count serves while there is no pane.
    const int16_t count = itsConnectorPane != nullptr ? itsConnectorPane->count : ConnectorCount();
    // 0 or past the end: after the others.
    if (index < 1 || index > count) index = static_cast<int16_t>(count + 1);
    // The base class decides the final number and may list the connector under another name than
    // the one given. The name is therefore read back from the pane, so the inner text matches the
    // list.
    const int16_t number = CStructureDoc::AddNewConnector(index, name);
    Str255 given;
    if (number >= 1 && number <= itsConnectorPane->count)
        CopyPString(itsConnectorPane->names[number], given);
    else
        CopyPString(name, given);
    if (itsWorkShtPane != nullptr) itsWorkShtPane->AddNewHConnector(number, given);
    // The block's own list of connector texts is rebuilt now that the new text is in the
    // worksheet.
    if (itsHBlock != nullptr) itsHBlock->MakeConTextList();
    connectorsChanged = true;
    SetDirty();
    if (itsConnectorPane != nullptr) {
        itsConnectorPane->UpdateDisplay();
        itsConnectorPane->ChangeSelection(number);
        itsConnectorPane->Refresh();
    }
    return number;
}

// The undo of a Clear inside holds objects by their old connector numbers.
void CHStructureDoc::ForgetClearUndo() {
    // Touches the last task just when it is a Clear in the worksheet; an undo of another kind is
    // kept.
    if (lastTask != nullptr && member(lastTask, CWkDelTask)) __ForgetObject(lastTask);
}

// Removes connector number from the block, the inner worksheet and the header, then rebuilds the
// lists from what remains. The connections outside are cut first, while the numbers still match
// those of the block.
void CHStructureDoc::DeleteConnector(int16_t number) {
    ForgetClearUndo();
    if (itsHBlock != nullptr && number >= 1 && number <= itsHBlock->numCons) itsHBlock->Disconnect(nullptr);
    if (itsWorkShtPane != nullptr) itsWorkShtPane->DeleteConnector(number);
    // The connector's record leaves the header; the icon keeps the others in order.
    if (parmCopy != nullptr && GetHandleSize(parmCopy) >= parm::kHeaderSize) {
        const int16_t count = parm::Get16(*parmCopy, parm::kNumConnectors);
        // Numbers start at 1 and records at 0: connector 2 begins one record size after the
        // header.
        const int32_t at = parm::kHeaderSize + parm::kConnectorSize * (number - 1);
        if (number >= 1 && number <= count && GetHandleSize(parmCopy) >= at + parm::kConnectorSize) {
            const Size size = GetHandleSize(parmCopy);
            // Moves the entire rest of the handle down by one record, so the later records and the
            // type string behind them close up. Memmove is needed because the two ranges overlap.
            // The handle is shortened only after the move, or the last bytes would be lost.
            std::memmove(*parmCopy + at, *parmCopy + at + parm::kConnectorSize,
                         static_cast<size_t>(size - at - parm::kConnectorSize));
            SetHandleSize(parmCopy, size - parm::kConnectorSize);
            parm::Put16(*parmCopy, parm::kNumConnectors, static_cast<int16_t>(count - 1));
        }
    }
    if (itsHBlock != nullptr) itsHBlock->MakeConTextList();
    // Must follow the removal of the inner text, since the names are gathered from the texts still
    // present.
    TakeNamesFromConTexts();
    connectorsChanged = true;
    SetDirty();
    if (itsConnectorPane != nullptr) {
        itsConnectorPane->UpdateDisplay();
        itsConnectorPane->ChangeSelection(0);
        itsConnectorPane->Refresh();
    }
}

// Changes a connector's type on both sides of the block's border, or refuses when a wire is
// attached on either side. With no inner text for this number there is nothing to change, and the
// answer is true.
Boolean CHStructureDoc::ChangeConnectorType(int16_t number, int16_t type) {
    CWorkShtObj* inner = itsWorkShtPane != nullptr ? itsWorkShtPane->FindConText(number) : nullptr;
    if (inner == nullptr) return true;
    CNetList* innerNet = inner->GetNetList(0);
    // The block counts its nets from 0, so connector 3 uses net 2. A number beyond numCons has no
    // net outside.
    CNetList* outerNet = itsHBlock != nullptr && number <= itsHBlock->numCons
                             ? itsHBlock->GetNetList(static_cast<uint8_t>(number - 1))
                             : nullptr;
    if ((innerNet != nullptr && innerNet->GetNumItems() > 0) || (outerNet != nullptr && outerNet->GetNumItems() > 0)) {
        error(kErrConnectorWired, nullptr, false);
        return false;
    }
    // Inner text, inner net and outer net take the type together, so the two sides cannot
    // disagree.
    inner->SetConType(0, type);
    if (innerNet != nullptr) innerNet->SetNodeConType(type);
    if (outerNet != nullptr) outerNet->SetNodeConType(type);
    return true;
}

// --- Names ---------------------------------------------------------------------------------------

void CHStructureDoc::ChangeName() {
    // Renames the block in the model. A type with a library copy is named through the library
    // picker, others through the plain name dialog in its rename mode. Cancelling either leaves
    // everything as it was.
    Str255 name;
    CopyPString(itsVocab->vocabName, name);
    Boolean named = false;
    if (libVocab != nullptr) {
        CLibrary* library = itsVocab->itsLibrary;
        named = TheStructureServices().PickLibrary(this, &library, name, true) && library != nullptr;
    } else {
        named = AskHBlockName(name, -1);
    }
    if (!named) return;
    // Trimmed before the comparison, so added blanks alone do not count as another name.
    TrimSpaces(name);
    if (libVocab != nullptr && !EqualNamesNoMarks(name, itsVocab->vocabName)) {
        // Another name: the library's type is no longer this block's.
        itsVocab->itsLibrary = nullptr;
        libVocab = nullptr;
        if (itsHBlock != nullptr) itsHBlock->libraryType = nullptr;
    }
    // The label is set from the name before the cut, the type name after it: of a name with 35
    // characters SetLabel receives all 35, and the type keeps the first 31.
    if (itsHBlock != nullptr) itsHBlock->SetLabel(name);
    if (name[0] > 31) name[0] = 31;
    CopyPString(name, itsVocab->vocabName);
    SetHeadFootStrings();
    nameChanged = true;
    SetDirty();
}

// Copies the type with its contents into the library under a new name, ties this block to the copy
// and then saves through DoSave. Refusals before the copy return false.
Boolean CHStructureDoc::DoSaveBlockAs(CLibrary* library, ConstStr255Param name) {
    // Marked as changed, so dirty holds when DoSave runs at the end and the type is written even
    // without an edit.
    if (itsInnerWorkSht != nullptr) itsInnerWorkSht->dirty = 1;
    SetDirty();
    if (itsInnerWorkSht != nullptr && AnyUncompiledBlocks(itsInnerWorkSht)) {
        error(kErrUncompiledInside, nullptr, false);
        return false;
    }
    if (library == nullptr || lockedResFile(library) != 0) return false;
    Str255 oldName;
    CopyPString(itsVocab->vocabName, oldName);
    Str255 newName;
    CopyPString(name, newName);
    if (newName[0] > 31) newName[0] = 31;
    // The new name goes in before the check, because HBlockInParent is given the vocab itself and
    // not a name. A refusal puts the old name back.
    CopyPString(newName, itsVocab->vocabName);
    CWorkSht* outer = itsHBlock != nullptr ? itsHBlock->itsWorkSht : nullptr;
    if (outer != nullptr && outer->HBlockInParent(itsVocab)) {
        error(kErrNameOfEnclosing, nullptr, false);
        CopyPString(oldName, itsVocab->vocabName);
        return false;
    }
    // The library's copy carries the contents as its stored worksheet.
    Handle image = itsInnerWorkSht != nullptr ? itsInnerWorkSht->GetWorkShtHandle() : nullptr;
    if (image != nullptr) swapWKST(kToMacForm, image);
    // The slot borrows the image just for the copying. It is emptied again on both ways out before
    // the image is disposed, so the model's type is not left holding a dead handle.
    itsVocab->res[kVocabWKST] = image;
    CVocab* made = nullptr;
    TRY {
        made = CopyVocabToLib(itsVocab, newName, library);
    } CATCH {
        itsVocab->res[kVocabWKST] = nullptr;
        if (image != nullptr) DisposeHandle(image);
    } ENDTRY
    itsVocab->res[kVocabWKST] = nullptr;
    if (image != nullptr) DisposeHandle(image);
    // Set before DoSave, which takes the library path only when libVocab is not null.
    libVocab = made;
    if (made == nullptr) return false;
    itsVocab->itsLibrary = library;
    if (itsHBlock != nullptr) itsHBlock->libraryType = made;
    TRY {
        library->UpdateLibraryFile(true);
    } CATCH {
        UseResFile(LMGetCurApRefNum());
    } ENDTRY
    library->MakeHierMenu();
    // Makes DoSave write to the library; it is set back so that later saves return to the model
    // alone.
    gHSaveModelOnly = false;
    const Boolean saved = DoSave();
    gHSaveModelOnly = true;
    TheStructureServices().HelpTopicsChanged();
    if (itsHBlock != nullptr && itsHBlock->itsVocab != nullptr) itsHBlock->itsVocab->itsStructureDoc = this;
    return saved;
}

void CHStructureDoc::DoRevert() {
    // Both are copied to locals because Dispose clears the members and ends this object; nothing
    // after it may touch a member. The window is opened again only if the block still has the same
    // type.
    CVocab* vocab = itsVocab;
    CHBlock* block = itsHBlock;
    Dispose();
    if (gHBlockWindows.openStructure != nullptr && block != nullptr && block->itsVocab == vocab)
        gHBlockWindows.openStructure(block);
}

// --- Closing -------------------------------------------------------------------------------------

Boolean CHStructureDoc::ConfirmClose(Boolean quitting) {
    // A connector name still being edited has to be accepted first; if it is refused, the window
    // stays open.
    if (itsConnectorPane != nullptr && itsConnectorPane->IsEditing() && !itsConnectorPane->EndEditCon()) return false;
    if (CDrawListPane* editor = IconEditor()) editor->itsDrawList->UnselectAll();
    if (itsInnerWorkSht != nullptr) itsInnerWorkSht->UnselectAll();
    SetDirty();
    Boolean goAhead = true;
    // Tests everChanged and not dirty, so the question is also put after the changes have been
    // saved, when discarding them is still possible.
    if (everChanged) {
        // Raises a flag so that dirty holds, as DoSave skips WriteHBlockType when it does not.
        tabsChanged = true;
        SetDirty();
        if (window != nullptr) window->Update();
        // Windows opened from the contents are closed first, since discarding may replace those
        // contents.
        if (itsInnerWorkSht != nullptr) itsInnerWorkSht->CloseAllDocs(nullptr);
        Str255 name, quoted, reason;
        GetName(name);
        Quoted(name, quoted);
        GetIndString(reason, kDocumentStrings, quitting ? kQuittingReason : kClosingReason);
        const int16_t button = AskHStructSave(quoted, reason, libVocab != nullptr, savedImage != nullptr);
        goAhead = CloseWithChoice(button);
    }
    // The block hears of the close only when the window really goes and the program is not
    // quitting.
    if (goAhead && !quitting && itsHBlock != nullptr) {
        // The two globals are set for the duration of the call and then get back their earlier
        // values, whatever those were.
        const Boolean inAbort = gInAbort, autoScroll = gAutoScrollToBlock;
        gResetCmdAbortPeriod = kInitialAbortPeriod;
        globals.abortCountdown = gResetCmdAbort;
        gInAbort = true;
        gAutoScrollToBlock = false;
        itsHBlock->CallMod(HBLOCKCLOSE, false, true);
        gAutoScrollToBlock = autoScroll;
        gInAbort = inAbort;
    }
    return goAhead;
}

Boolean CHStructureDoc::CloseWithChoice(int16_t button) {
    if (gWatchCursor != nullptr) SetCursor(*gWatchCursor);
    switch (button) {
    case kHSaveModelCopy:
        // The changes are kept from here on, so the image for undoing them is given up.
        Forget(savedImage);
        NotifyClean(nullptr);
        gHSaveModelOnly = true;
        return DoSave();
    case kHSaveWithLibrary:
    case kHSaveAndUpdateModels: {
        Forget(savedImage);
        NotifyClean(nullptr);
        gHSaveModelOnly = false;
        const Boolean saved = DoSave();
        gHSaveModelOnly = true;
        // The other blocks of this type are updated only after a successful save, so they do not
        // take over a type that was not written. This block is passed as the one that started it.
        if (saved && button == kHSaveAndUpdateModels && libVocab != nullptr) UpdateAllHBlocks(libVocab, itsHBlock);
        return saved;
    }
    case kHDiscardChanges:
        NotifyClean(nullptr);
        // Without an image the contents stay as edited and the window still closes.
        if (itsHBlock != nullptr && savedImage != nullptr) {
            // The old contents let go of the window before the block rebuilds them from the image.
            // The inner worksheet is then fetched anew, as the old pointer may no longer be valid,
            // and linked to the pane.
            if (itsInnerWorkSht != nullptr) itsInnerWorkSht->DoDocClosing();
            itsHBlock->UpdateFromWKST(savedImage);
            itsInnerWorkSht = itsHBlock->Inner();
            RelinkInnerWorkSht();
        }
        Forget(savedImage);
        return true;
    default: return false;   // 101: the window stays
    }
}

void CHStructureDoc::Dispose() {
    // The undo task goes first, while the worksheet and pane it may refer to are still in place.
    __ForgetObject(lastTask);
    Forget(savedImage);
    if (itsInnerWorkSht != nullptr) {
        // The contents are the block's: this window only lets go of them.
        itsInnerWorkSht->DoDocClosing();
        itsInnerWorkSht->pane = nullptr;
        itsInnerWorkSht = nullptr;
    }
    // Cleared only if the type still points at this window, so a link to another window is not
    // broken.
    if (itsHBlock != nullptr && itsHBlock->itsVocab != nullptr && itsHBlock->itsVocab->itsStructureDoc == this)
        itsHBlock->itsVocab->itsStructureDoc = nullptr;
    itsHBlock = nullptr;
    itsWorkShtPane = nullptr;
    CStructureDoc::Dispose();
}

// --- The closing dialog --------------------------------------------------------------------------

void CHStructSaveDialog::IHStructSaveDialog(ConstStr255Param quotedName, ConstStr255Param closing,
                                            Boolean withLibrary, Boolean withSavedImage) {
    IDLOGDirector(kHStructSaveDLOG, gApplication);
    auto* dialog = static_cast<CDialog*>(window);
    if (CView* view = window->FindViewByID(kHStructSaveText); view != nullptr && member(view, CAbstractText)) {
        // The format's two "%s" places take the name and the closing word.
        auto* text = static_cast<CAbstractText*>(view);
        // The handle belongs to the text item and is only read; the finished text is built apart
        // and set once the scan is over.
        Handle format = text->GetTextHandle();
        std::string filled;
        const std::string quoted(reinterpret_cast<const char*>(quotedName + 1), quotedName[0]);
        const std::string word(reinterpret_cast<const char*>(closing + 1), closing[0]);
        const std::string places[] = {quoted, word};
        const Size n = format != nullptr ? GetHandleSize(format) : 0;
        int used = 0;
        for (Size i = 0; i < n; ++i) {
            const char c = (*format)[i];
            // A format such as Save %s before %s? takes the quoted name first and the closing word
            // second. The scan covers the format alone, so a %s inside a block's name is not
            // filled in, and a third %s is copied as it stands.
            if (c == '%' && i + 1 < n && (*format)[i + 1] == 's' && used < 2) {
                filled += places[used++];
                ++i;
                continue;
            }
            filled += c;
        }
        text->SetTextPtr(filled.data(), static_cast<int32_t>(filled.size()));
    }
    if (!withLibrary) {
        // Both choices write the library's type, so they are closed off when there is none.
        dialog->SetCmdEnable(kHSaveWithLibrary, false);
        dialog->SetCmdEnable(kHSaveAndUpdateModels, false);
    }
    if (!withSavedImage) dialog->SetCmdEnable(kHDiscardChanges, false);
    dialog->SetDefaultCmd(withLibrary ? kHSaveWithLibrary : kHSaveModelCopy);
}

void CHStructSaveDialog::DoCommand(int32_t theCommand) {
    // The answers must be numbered in one run from kHSaveModelCopy to kHSaveAndUpdateModels;
    // kHDiscardChanges has to lie inside it to end the dialog here and reach CloseWithChoice.
    if (theCommand >= kHSaveModelCopy && theCommand <= kHSaveAndUpdateModels) {
        EndDialog(theCommand, false);
        return;
    }
    CDLOGDirector::DoCommand(theCommand);
}

// Runs the closing question and returns the chosen command. A failure disposes the dialog in the
// catch part and goes on to the caller, so the second Dispose belongs to the normal way out.
int16_t AskHStructSave(ConstStr255Param quotedName, ConstStr255Param closing, Boolean withLibrary,
                       Boolean withSavedImage) {
    auto* dialog = new CHStructSaveDialog;
    int32_t chosen = kHCloseCancel;
    TRY {
        dialog->IHStructSaveDialog(quotedName, closing, withLibrary, withSavedImage);
        dialog->BeginDialog();
        InitCursor();
        chosen = dialog->DoModalDialog(withLibrary ? kHSaveWithLibrary : kHSaveModelCopy);
    } CATCH {
        dialog->Dispose();
    } ENDTRY
    dialog->Dispose();
    // The close box answers as Cancel does.
    return chosen >= kHSaveModelCopy && chosen <= kHSaveAndUpdateModels ? static_cast<int16_t>(chosen) : static_cast<int16_t>(kHCloseCancel);
}

// --- The program's hooks -------------------------------------------------------------------------

void UpdateAllHBlocks(CVocab* vocab, CWorkShtObj* initiator) {
    // The open top-level worksheets are gathered first and updated afterwards, so the list is not
    // walked while updates run. Worksheets inside a block have a parentBlock and are left out.
    std::vector<CWorkSht*> models;
    if (CList* sheets = TheModelDocuments().OpenWorksheets())
        for (int32_t i = 1; i <= sheets->GetNumItems(); ++i)
            if (auto* ws = static_cast<CWorkSht*>(sheets->NthItem(i)); ws != nullptr && ws->parentBlock == nullptr)
                models.push_back(ws);
    for (CWorkSht* ws : models) ws->UpdateAllHBlocks(vocab, initiator);
}

void InstallHStructureWindows() {
    // Fills the hooks through which the block code opens, closes and shows structure windows
    // without knowing this class.
    gHBlockWindows.openStructure = [](CHBlock* block) -> CObject* {
        auto* doc = new CHStructureDoc;
        // If opening fails, the type's link to the half-built window is cut before that window is
        // disposed, and the failure goes on to the caller.
        TRY {
            doc->IHStructureDoc(block->itsVocab, block);
        } CATCH {
            if (block->itsVocab != nullptr && block->itsVocab->itsStructureDoc == doc) block->itsVocab->itsStructureDoc = nullptr;
            doc->Dispose();
        } ENDTRY
        return doc;
    };
    gHBlockWindows.closeStructure = [](CObject* doc) { static_cast<CHStructureDoc*>(doc)->Dispose(); };
    gHBlockWindows.showStructure = [](CObject* object) {
        auto* doc = static_cast<CHStructureDoc*>(object);
        if (doc->window != nullptr) doc->window->Select();
        if (doc->itsWorkShtPane != nullptr) {
            // Selecting the window does not settle where typing goes, so the worksheet pane is
            // given the keyboard; its menus and bounds are then brought up to date.
            doc->itsWorkShtPane->BecomeGopher(true);
            doc->itsWorkShtPane->UpdateMenus();
            doc->itsWorkShtPane->CalculateWorksheetBounds();
        }
    };
}
