// devtools/debugger/CDebugSourceDoc.cpp
#include "devtools/debugger/CDebugSourceDoc.h"

#include <cstring>
#include <string>

#include "blockcall/Trampoline.h"
#include "devtools/debugger/CBreakPointDoc.h"
#include "devtools/debugger/CDebugArrayDoc.h"
#include "devtools/debugger/CStackCrawlPane.h"
#include "devtools/debugger/CVariablesPane.h"
#include "devtools/structure/CDebugToolsGrid.h"
#include "devtools/structure/CScriptPane.h"
#include "devtools/structure/CStructureDoc.h"
#include "model/blocks/ErrorReporter.h"
#include "devtools/structure/StructureGlobals.h"
#include "framework/app/CApplication.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/PStrings.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CEditText.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/DebugInfo.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/ModelDocuments.h"
#include "model/worksheet/CWorkSht.h"
#include "shell/ErrorState.h"
#include "shell/documents/CTextDoc.h"
#include "shell/tips/CCpChore.h"
#include "draw/tools/CToolsDir.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/windows/Windows.h"

// Shows block source in a debugger window and turns the user's commands into answers for block
// code that has stopped. A stop reaches ShowStep, which records it and calls UpdateDisplay; that
// runs ChangeBlock, then refreshes the stack crawl, the variables and the code pane in turn. The
// panes share shownFrame and shownInclude, while displayedInclude tells which text the code pane
// already holds. DoCommand resumes the waiting code, and StepLoopEnded must follow each ShowStep
// so that the count of waits comes back to zero. The class at the end connects these windows to
// the debugger's entry.
DEFINE_CLASS_INFO(CDebugSourceDoc, CDocHdFt)

namespace {

constexpr int32_t kDebugSourceDocUndo = 16;
constexpr int32_t kDebugSourceDocFindInSource = 1512, kDebugSourceDocFindAgain = 1514, kDebugSourceDocGoToLine = 1523, kDebugSourceDocNewTextFile = 1601;
constexpr int32_t kParmChecksum = 20;

// Appends to a Pascal string, whose byte 0 holds the length, and cuts off what does not fit. With
// 250 characters present and 10 to add, n becomes 255 - 250 = 5 and the length ends at 255, so the
// length byte cannot wrap and the copy stays inside the Str255.
void SourceAppend(Str255 to, const unsigned char* bytes, size_t n) {
    n = std::min<size_t>(n, 255u - to[0]);
    std::memcpy(to + 1 + to[0], bytes, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}
void SourceAppendP(Str255 to, ConstStr255Param s) { SourceAppend(to, s + 1, s[0]); }
void SourceAppendC(Str255 to, const char* s) { SourceAppend(to, reinterpret_cast<const unsigned char*>(s), std::strlen(s)); }

// A purgeable resource may have lost its data while its handle remains, with a null master
// pointer. LoadResource reads it back into the same handle; if that fails the result is null, so
// callers test only for null before they dereference.
Handle Loaded(Handle h) {
    if (h != nullptr && *h == nullptr) LoadResource(h);
    return h != nullptr && *h != nullptr ? h : nullptr;
}

// The model document as the framework's document (it derives from it alone).
CDocument* SourceModelDocumentOf(CBlock* block) {
    // Null comes back for no block, a block outside any worksheet, or a worksheet with no model
    // document, and callers test for it. The cast adjusts no pointer, so it holds only while
    // CDocument is the sole base at the start of the model document's class.
    if (block == nullptr || block->itsWorkSht == nullptr) return nullptr;
    return reinterpret_cast<CDocument*>(block->itsWorkSht->modelDoc);
}

}  // namespace

// The order matters. The handles and checksum are cleared first because ChangeBlock compares
// against them. itsWorkSht must be set before BuildWindow, since it decides whether the window
// gets a stack crawl and variables pane, and arrayViewers must exist because BuildWindow's
// UpdateDisplay hands it to the variables pane.
void CDebugSourceDoc::IDebugSourceDoc(CBlock* aBlock, CWorkSht* aWorksheet) {
    IDocHdFt(gApplication, true);
    itsBlock = stopBlock = nullptr;
    itsWorkSht = aWorksheet;
    codeChecksum = 0;
    parmHandle = clstHandle = ditlHandle = mstaHandle = msttHandle = dbugHandle = nullptr;
    dbugStatics = dbugFirstFunction = dbugInclude = 0;
    stopFrame = stopInclude = stopLine = 0;
    shownFrame = shownInclude = 0;
    displayedInclude = kNothingDisplayed;
    inStepLoop = false;
    waits = 0;
    itsToolsGrid = nullptr;
    itsStackCrawl = nullptr;
    itsVariables = nullptr;
    itsCodePane = nullptr;
    // Starts above the 0 that BuildWindow puts in the code pane's sourceChangeCount, so the two
    // counts differ at the first update.
    sourceCount = 2;
    arrayViewers = new CList;
    arrayViewers->IList();
    ChangeBlock(aBlock);
    BuildWindow();
}

// Takes over a block together with the identity of its compiled code. Besides the block pointer it
// compares the checksum and six resource handles, so a block type compiled again while on show
// counts as changed even though the block is the same object.
void CDebugSourceDoc::ChangeBlock(CBlock* aBlock) {
    if (aBlock == nullptr) {
        itsBlock = nullptr;
        codeChecksum = 0;
        parmHandle = clstHandle = ditlHandle = mstaHandle = msttHandle = dbugHandle = nullptr;
        dbugStatics = dbugFirstFunction = dbugInclude = 0;
        displayedInclude = kNothingDisplayed;
        return;
    }
    CVocab* vocab = aBlock->itsVocab;
    Handle parm = vocab != nullptr ? Loaded(vocab->Res(kVocabPARM)) : nullptr;
    int32_t checksum = 0;
    // The four checksum bytes sit at offset 20, so the resource must hold at least 24 bytes; a
    // shorter or absent one leaves the checksum 0. memcpy avoids relying on the alignment of the
    // data.
    if (parm != nullptr && GetHandleSize(parm) >= kParmChecksum + 4) std::memcpy(&checksum, *parm + kParmChecksum, 4);
    const bool same = aBlock == itsBlock && vocab != nullptr && checksum == codeChecksum &&
                      parmHandle == vocab->Res(kVocabPARM) && clstHandle == vocab->Res(kVocabCLST) &&
                      ditlHandle == vocab->Res(kVocabDITL) && mstaHandle == vocab->Res(kVocabMSTA) &&
                      msttHandle == vocab->Res(kVocabMSTT) && dbugHandle == vocab->Res(kVocabDBUG);
    // Leaving here keeps displayedInclude as it was, so an update for the same code does not load
    // the text again. A block without a vocab never counts as the same.
    if (same) return;
    itsBlock = aBlock;
    codeChecksum = checksum;
    parmHandle = vocab != nullptr ? vocab->Res(kVocabPARM) : nullptr;
    clstHandle = vocab != nullptr ? vocab->Res(kVocabCLST) : nullptr;
    ditlHandle = vocab != nullptr ? vocab->Res(kVocabDITL) : nullptr;
    mstaHandle = vocab != nullptr ? vocab->Res(kVocabMSTA) : nullptr;
    msttHandle = vocab != nullptr ? vocab->Res(kVocabMSTT) : nullptr;
    dbugHandle = vocab != nullptr ? vocab->Res(kVocabDBUG) : nullptr;
    // No include has this number, so the next comparison in UpdateDisplay must find a difference
    // and load the text, even if the include number is the same as for the previous block.
    displayedInclude = kNothingDisplayed;
    ++sourceCount;   // the code pane takes the source anew
    CalcDBUGOffsets(dbugHandle, &dbugStatics, &dbugFirstFunction, &dbugInclude);
}

// --- The window --------------------------------------------------------------------------------------------------

void CDebugSourceDoc::BuildWindow() {
    window = new CWindow;
    window->IWindow(kDebuggerWindowID, false, gDesktop, this);
    // The model's debugger has its place; a block's own window is placed as new windows are.
    if (gDecorator != nullptr) {
        if (IsModelWindow()) gDecorator->PlaceDebuggerWindow(window);
        else gDecorator->PlaceNewWindow(window);
    }
    window->SetActClick(false);
    reinterpret_cast<WindowPeek>(window->GetMacPort())->windowKind = kStructureWindowKind;
    window->Show();

    // The size is read after the window has been placed, so the panes are laid out for the size it
    // has by then.
    const Rect interior = window->GetMacPort()->portRect;
    const int16_t b = static_cast<int16_t>(interior.bottom - interior.top);
    const int16_t r = static_cast<int16_t>(interior.right - interior.left);
    // Example for a model's window with b = 400, r = 600 and a tool row ending at 30: h = 200, w2
    // = 300, t = 29. The stack crawl runs from -1 to 300 and the variables from 300 to 601. The
    // code pane starts at 29 + 200 - 1 = 228 and is 401 - 228 = 173 high, ending at 401. The outer
    // edges thus fall one pixel outside the window, and the code pane overlaps the upper panes by
    // one.
    const int16_t h = static_cast<int16_t>(b / 2), w2 = static_cast<int16_t>(r / 2);

    itsToolsGrid = new CDebugToolsGrid;
    itsToolsGrid->IDebugToolsGrid(kToolRowGrid, window, this, this, IsModelWindow());
    LongRect row{};
    itsToolsGrid->GetFrame(&row);
    int16_t t = static_cast<int16_t>(row.bottom - 1);

    if (IsModelWindow()) {
        itsStackCrawl = new CStackCrawlPane;
        itsStackCrawl->IStackCrawlPane(-1, t, static_cast<int16_t>(w2 + 1), h, this);
        itsVariables = new CVariablesPane;
        itsVariables->IVariablesPane(w2, t, static_cast<int16_t>(r - w2 + 1), h, this, nullptr, 0);
        t = static_cast<int16_t>(t + h - 1);
    }

    itsCodePane = new CScriptPane;
    itsCodePane->IScriptPane(0, t, static_cast<int16_t>(r + 1), static_cast<int16_t>(b + 1 - t), this,
                             itsBlock != nullptr ? itsBlock->itsVocab : nullptr, itsBlock);
    itsCodePane->editable = false;
    itsCodePane->sourceChangeCount = 0;   // the first update loads the source
    gopher = itsCodePane;
    mainPane = itsCodePane;

    UpdateDisplay(itsBlock);
    MakeHeaderAndFooter(window);

    // UpdateDisplay sets the title only when the block changes, and here it was given the block
    // already held, so the first title has to be set explicitly.
    ShowTitle();
}

// The title names the block shown, as the window was built for it.
void CDebugSourceDoc::ShowTitle() {
    if (window == nullptr) return;
    Str255 title;
    if (itsBlock == nullptr) {
        GetIndString(title, kDebuggerStrings, kNoBlockTitleItem);
    } else {
        // A block's own window and the model's window may show the same block: their
        // titles, and so the Windows menu, tell them apart.
        GetIndString(title, kDebuggerStrings, IsModelWindow() ? kBlockTitleItem : kOwnWindowTitleItem);
        Str255 part;
        itsBlock->GetIndexString(part);
        SourceAppendP(title, part);
        SourceAppendC(title, "   ");
        itsBlock->GetName(part);
        SourceAppendP(title, part);
    }
    window->SetTitle(title);
}

CView* CDebugSourceDoc::ScriptWindow() { return window; }

Handle CDebugSourceDoc::BlockSource() {
    if (itsBlock == nullptr || itsBlock->itsVocab == nullptr) return nullptr;
    return Loaded(itsBlock->itsVocab->Res(kVocabVORL));
}

CBreakPointMargin* CDebugSourceDoc::Margin() { return itsCodePane != nullptr ? itsCodePane->itsMargin : nullptr; }

// Brings every pane into line with the block, shownFrame and shownInclude. The stack crawl goes
// first because its update may change the chosen frame and include, which the variables and code
// panes then read. Callers that want a particular include set shownInclude beforehand.
void CDebugSourceDoc::UpdateDisplay(CBlock* aBlock) {
    CBlock* shown = itsBlock;
    ChangeBlock(aBlock);
    if (itsBlock != shown) ShowTitle();
    if (itsStackCrawl != nullptr) itsStackCrawl->UpdateDisplay();
    if (itsVariables != nullptr) itsVariables->UpdateDisplay(itsBlock, shownFrame, arrayViewers, itsStackCrawl, nullptr);
    if (itsCodePane == nullptr) return;
    if (itsBlock == nullptr) {
        if (itsToolsGrid != nullptr) itsToolsGrid->BuildIncludesMenu();
        // With no block the code pane is given a text of length zero in place of the old source.
        // ChangeBlock(nullptr) has already reset displayedInclude, so the next block shown loads
        // its text again.
        Handle empty = NewHandle(0);
        itsCodePane->SetTextHandle(empty);
        DisposeHandle(empty);
        itsCodePane->ChangeBlock(nullptr);
        itsCodePane->Refresh();
    } else {
        itsCodePane->itsVocab = itsBlock->itsVocab;
        itsCodePane->ChangeBlock(itsBlock);
        // Include 0 is the block's own source; other numbers are looked up in the debug resource
        // for a file name. Going from 0 to 3 loads file 3, and asking for 3 again loads nothing,
        // which spares the pane a reload at each step within one file.
        if (shownInclude != displayedInclude) {
            if (itsToolsGrid != nullptr) itsToolsGrid->BuildIncludesMenu();
            if (shownInclude == 0) {
                // The block's own source is fetched through BlockSource, and the pane judges by
                // this count whether it is new. Coming back from an include file the source itself
                // has not changed, so the count is raised to have it loaded.
                ++sourceCount;
                itsCodePane->UpdateDisplay(nullptr);
            } else {
                Str255 name;
                GetIncludeFileName(dbugHandle, shownInclude, name);
                if (name[0] != 0) itsCodePane->UpdateDisplay(name);
            }
            displayedInclude = shownInclude;
            if (CBreakPointMargin* margin = Margin()) margin->Refresh();
        }
    }
    if (itsToolsGrid != nullptr) itsToolsGrid->Refresh();
}

// The model's breakpoints window lists the breakpoints anew, and the block's other debugger
// window shows the mark the click changed.
void CDebugSourceDoc::BreakpointsChanged() {
    // The block's own worksheet comes first, because a block's own debugger window has no
    // itsWorkSht to fall back on.
    ListBreakpointsAnew(itsBlock != nullptr && itsBlock->itsWorkSht != nullptr ? itsBlock->itsWorkSht : itsWorkSht);
    RefreshBreakpointMarks(itsBlock);
}

void CDebugSourceDoc::ShowInclude(int16_t includeNumber) {
    shownInclude = includeNumber;
    // The stack crawl, busy, leaves the text chosen: else its update goes back to the stop's.
    if (itsStackCrawl != nullptr) itsStackCrawl->busy = true;
    UpdateDisplay(itsBlock);
    if (itsStackCrawl != nullptr) itsStackCrawl->busy = false;
}

void CDebugSourceDoc::Select() {
    if (window == nullptr) return;
    window->Show();
    window->Select();
}

// Records the stop before any drawing, since the panes read these fields while they update. The
// step mark is set last, when the right text is in the code pane.
void CDebugSourceDoc::ShowStep(int32_t framePointer, CBlock* aBlock, int32_t line, int32_t includeNumber) {
    // The code waits in the debugger's entry from here on, serving events, until a command:
    // whatever the window draws now reads the stopped frame.
    ++waits;
    inStepLoop = true;
    stopFrame = framePointer;
    stopInclude = includeNumber;
    stopLine = line;
    stopBlock = aBlock;
    shownFrame = framePointer;
    shownInclude = includeNumber;
    UpdateDisplay(aBlock);
    // The stack crawl names the stop's include and frame; the stop itself is what is shown.
    shownFrame = framePointer;
    shownInclude = includeNumber;
    // If the first update let the stack crawl choose another include, the code pane now holds the
    // wrong text for this stop; a second update loads the right one.
    if (displayedInclude != shownInclude) UpdateDisplay(aBlock);
    Select();
    if (CBreakPointMargin* margin = Margin()) margin->ShowStep(line);
}

// Stops nest when code run by an event served during a stop stops here again.
void CDebugSourceDoc::StepLoopEnded() {
    // Two nested stops make waits 2; when the inner one ends it drops to 1 and inStepLoop stays
    // true, so the resume commands still serve the outer stop. The test keeps an unmatched call
    // from taking the count below zero.
    if (waits > 0) --waits;
    inStepLoop = waits > 0;
    // The resumed code's locals are gone from view.
    if (!inStepLoop && itsVariables != nullptr) itsVariables->Refresh();
}

void CDebugSourceDoc::ShowBreakPoint(Handle recordHandle) {
    // The three fields are read straight from the record's bytes, so a null, purged or too short
    // record is turned away first.
    if (recordHandle == nullptr || *recordHandle == nullptr || GetHandleSize(recordHandle) < breakpoint::kMinimumSize)
        return;
    const auto* record = reinterpret_cast<const uint8_t*>(*recordHandle);
    int32_t index, line, include;
    std::memcpy(&index, record + breakpoint::kBlock, 4);
    std::memcpy(&line, record + breakpoint::kLine, 4);
    std::memcpy(&include, record + breakpoint::kFile, 4);
    // Set before UpdateDisplay, which loads the text by this number.
    shownInclude = include;
    CBlock* block = nullptr;
    if (gActiveModelWorkSht != nullptr) {
        CKorvanArray* blocks = gActiveModelWorkSht->TopWorkSht()->globalBlocks;
        // The record holds a position counted from 1 in the top worksheet's list of blocks. A
        // position outside the list, or an item that is not a block, leaves block null, and the
        // window then shows the no-block state.
        if (blocks != nullptr && index >= 1 && index <= blocks->GetNumItems())
            if (CObject* o = static_cast<CObject*>(blocks->NthItem(index)); o != nullptr && member(o, CBlock))
                block = static_cast<CBlock*>(o);
    }
    UpdateDisplay(block);
    if (CBreakPointMargin* margin = Margin()) margin->ShowStep(line);
}

// The window and header are each optional and are skipped when absent, but the footer text is
// always rewritten. updateFooter comes last so that it works from the finished text.
void TitleDebugDocument(CDocHdFt* doc, ConstStr255Param name) {
    Str255 title;
    GetIndString(title, kTextTitleList, kTextTitleItem);
    SourceAppendC(title, "\"");
    SourceAppendP(title, name);
    SourceAppendC(title, "\"");
    if (doc->window != nullptr) doc->window->SetTitle(title);
    if (doc->itsHeader != nullptr) doc->itsHeader->SetTextPtr(title + 1, title[0]);
    CopyPString(name, doc->footerText);
    SourceAppend(doc->footerText, kFooterSeparator + 1, kFooterSeparator[0]);
    doc->updateFooter();
}

void NewDebugDocumentName(Str255 name) {
    GetIndString(name, kNewNameList, kNewTextNameItem);
    // The counter is raised before use: with gDocCount at 3 the name ends in "-4.txt" and the
    // counter stays at 4, so the next document gets another number.
    SourceAppendC(name, ("-" + std::to_string(++gDocCount) + ".txt").c_str());
}

void CDebugSourceDoc::SetName(ConstStr255Param name) {
    CopyPString(name, docName);
    TitleDebugDocument(this, name);
}

void CDebugSourceDoc::NewFile() {
    // The window has to exist before SetName, because TitleDebugDocument passes over a missing
    // window or header. The title BuildWindow gave is then replaced by the document's name.
    BuildWindow();
    Str255 name;
    NewDebugDocumentName(name);
    SetName(name);
}

void CDebugSourceDoc::GetName(Str255 theName) { CopyPString(docName, theName); }

// --- Commands ----------------------------------------------------------------------------------------------------

void CDebugSourceDoc::DoCommand(int32_t theCommand) {
    // The first switch deals with commands that are passed on and stops resume commands when no
    // code is waiting; the second carries out what is left. The check is made here as well as in
    // UpdateMenus because the tool row's buttons can send these commands whatever the menus show.
    switch (theCommand) {
    case cmdSave:
    case cmdSaveAs:
    case cmdRevert:
        // Nothing is saved from this window: the shown block's model is.
        if (CDocument* model = SourceModelDocumentOf(itsBlock)) model->DoCommand(theCommand);
        return;
    case kCmdOpenNotebook1:
    case kCmdOpenNotebook2: {
        CWorkSht* ws = itsBlock != nullptr ? itsBlock->itsWorkSht : itsWorkSht;
        if (ws != nullptr) ws->OpenNotebook(theCommand, false);
        return;
    }
    case kCmdContinue:
    case kCmdStep:
    case kCmdStepInto:
    case kCmdStepOut:
        // The buttons are there while nothing waits too: then they have nothing to resume.
        if (!inStepLoop || DebuggerWaitDepth() == 0) {
            SysBeep(1);
            return;
        }
        break;
    default:
        break;
    }
    switch (theCommand) {
    case kCmdContinue:
        if (CBreakPointMargin* margin = Margin()) margin->ShowStep(0);
        ResumeDebugger(kDebugContinue);
        return;
    case kCmdStep:
        ResumeDebugger(kDebugStep);
        return;
    case kCmdStepInto:
        ResumeDebugger(kDebugStepInto);
        return;
    case kCmdStepOut:
        ResumeDebugger(kDebugStepOut);
        return;
    case kCmdStopRun:
        // The tool row's Stop ends the run the code waits in; otherwise it is the program's.
        if (inStepLoop && DebuggerWaitDepth() > 0) {
            StopDebuggedRun();
            return;
        }
        CDocHdFt::DoCommand(theCommand);
        return;
    default:
        CDocHdFt::DoCommand(theCommand);
    }
}

void CDebugSourceDoc::UpdateMenus() {
    // The base class sets its menu state first, so that the choices below for Save, Revert, Undo
    // and the debugger's commands have the last word.
    CDocHdFt::UpdateMenus();
    if (gBartender == nullptr) return;
    for (int32_t command : {int32_t{kCmdOpenNotebook1}, int32_t{kCmdOpenNotebook2}, kDebugSourceDocFindInSource, kDebugSourceDocFindAgain, kDebugSourceDocGoToLine, kDebugSourceDocNewTextFile})
        gBartender->EnableCmd(command);
    const Boolean waiting = gInBlock && inStepLoop;
    for (int32_t command : {kCmdContinue, kCmdStep, kCmdStepInto, kCmdStepOut}) {
        if (waiting) gBartender->EnableCmd(command);
        else gBartender->DisableCmd(command);
    }
    // Save and Revert depend on the shown block's model having unsaved changes, while Save As
    // needs only a model. This matches DoCommand, which forwards all three to that document.
    CDocument* model = SourceModelDocumentOf(itsBlock);
    if (model != nullptr && model->dirty) {
        gBartender->EnableCmd(cmdSave);
        gBartender->EnableCmd(cmdRevert);
    } else {
        gBartender->DisableCmd(cmdSave);
        gBartender->DisableCmd(cmdRevert);
    }
    if (model != nullptr) gBartender->EnableCmd(cmdSaveAs);
    else gBartender->DisableCmd(cmdSaveAs);
    gBartender->DisableCmd(kDebugSourceDocUndo);
    constexpr std::pair<int32_t, int16_t> kTexts[] = {{cmdSave, 9}, {cmdSaveAs, 10}, {cmdRevert, 11}};
    for (const auto& [command, item] : kTexts) {
        Str255 text;
        GetIndString(text, kDebuggerSaveItems, item);
        // A missing string comes back empty, and the menu item then keeps the text it has.
        if (text[0] > 0) gBartender->SetCmdText(command, text);
    }
}

void ActivateDebuggedModel(CWorkSht* worksheet) {
    CancelToolTip();
    // A running model keeps its settings in the globals until it ends.
    if (worksheet != nullptr && !gSimulation && !gInBlock) TheModelDocuments().MakeActiveModel(worksheet);
    if (gToolsDir != nullptr) gToolsDir->NoDrawMode();
}

void CDebugSourceDoc::Activate() {
    // Only a shown block ties the window to a model.
    ActivateDebuggedModel(itsBlock != nullptr ? itsBlock->itsWorkSht : nullptr);
    if (itsToolsGrid != nullptr) itsToolsGrid->BuildIncludesMenu();
    CDocHdFt::Activate();
}

void CDebugSourceDoc::ClickBroughtForward(Point windowPt) {
    if (window == nullptr || itsToolsGrid == nullptr || !itsToolsGrid->Contains(windowPt)) return;
    window->Activate();
    EventRecord click{};
    click.what = mouseDown;
    click.when = TickCount();
    click.where = windowPt;
    // The window takes the point back into its own coordinates.
    MacSetPort(window->GetMacPort());
    SetOrigin(0, 0);
    LocalToGlobal(&click.where);
    CView::ForceNextPrepare();
    window->DispatchClick(&click);
}

// Closes what depends on this document, then removes the pointers others hold to it, and only then
// lets the base class dispose of the window.
void CDebugSourceDoc::Dispose() {
    if (arrayViewers != nullptr) {
        // Each viewer leaves the list as it closes.
        while (CObject* viewer = arrayViewers->LastItem()) {
            const int32_t before = arrayViewers->GetNumItems();
            static_cast<CDebugArrayDoc*>(viewer)->Close(false);
            // If closing did not shorten the list, the viewer is taken out by hand; otherwise
            // LastItem would return it again and the loop would not end.
            if (arrayViewers->GetNumItems() == before) arrayViewers->Remove(viewer);
        }
        __ForgetObject(arrayViewers);
    }
    if (itsWorkSht == nullptr) {
        // The block may refer to a different debugger document by now, so the pointer is cleared
        // only if it is this one. The worksheet's debuggerWindow gets the same test below.
        if (itsBlock != nullptr && itsBlock->debugDoc == this) itsBlock->debugDoc = nullptr;
    } else {
        // Code stopped here goes on to the end of its current call.
        gDebugState = kDebugRunToReturn;
        CWorkSht* top = itsWorkSht->TopWorkSht();
        if (top->debuggerWindow == this) top->debuggerWindow = nullptr;
    }
    itsBlock = nullptr;
    CDocHdFt::Dispose();
}

// --- Making the windows ----------------------------------------------------------------------------------------

CDebugSourceDoc* NewModelDebugger(CWorkSht* worksheet) {
    auto* doc = new CDebugSourceDoc;
    doc->IDebugSourceDoc(nullptr, worksheet->TopWorkSht());
    return doc;
}

CDebugSourceDoc* NewBlockDebugger(CBlock* block) {
    auto* doc = new CDebugSourceDoc;
    // Passing no worksheet is what makes this a block's own window: IsModelWindow is then false,
    // and BuildWindow leaves out the stack crawl and variables pane.
    doc->IDebugSourceDoc(block, nullptr);
    return doc;
}

namespace {

// The debugger's entry knows its windows only as CObject, so each call that receives one checks
// for null and for the class before casting; anything else is ignored.
class ModelDebuggerWindows : public DebuggerWindows {
public:
    // A run without the application's windows (no display) gets none: its stops are
    // reported instead.
    CObject* NewDebuggerWindow(CWorkSht* ws) override {
        if (gApplication == nullptr || gDesktop == nullptr || ws == nullptr) return nullptr;
        return NewModelDebugger(ws);
    }
    void ShowStep(CObject* debugger, const DebugStop& stop) override {
        if (debugger != nullptr && member(debugger, CDebugSourceDoc))
            static_cast<CDebugSourceDoc*>(debugger)->ShowStep(stop.frame, stop.block, stop.line, stop.include);
    }
    CObject* NewBlockDebuggerWindow(CBlock* block) override {
        if (gApplication == nullptr || gDesktop == nullptr || block == nullptr || block->itsVocab == nullptr)
            return nullptr;
        // Breakpoints need code compiled with debugging information, so a block without it is
        // compiled first. If that fails, no window is made and the caller gets null.
        if (!CompiledForDebugging(block)) {
            CStructureDoc* compiled = CompileInCompactWindow(block->itsVocab, true);
            if (compiled == nullptr) return nullptr;   // the save said why
            // Cleared before Close so that the temporary structure document does not count as
            // having unsaved changes.
            compiled->dirty = false;
            compiled->Close(false);
        }
        return NewBlockDebugger(block);
    }
    void StepLoopEnded(CObject* debugger) override {
        if (debugger != nullptr && member(debugger, CDebugSourceDoc))
            static_cast<CDebugSourceDoc*>(debugger)->StepLoopEnded();
    }
};

}  // namespace

DebuggerWindows& ProgramDebuggerWindows() {
    // Built at the first call and kept until the program ends, so the returned reference can be
    // held; every caller gets the same object.
    static ModelDebuggerWindows windows;
    return windows;
}
