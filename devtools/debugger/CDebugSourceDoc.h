// devtools/debugger/CDebugSourceDoc.h
#pragma once
// The debugger window: the source of one block type at a time (its own source or one of
// its include files), read-only, with the breakpoint margin at its left. A model's
// debugger window shows where the model's block code stopped, with the call stack, and
// resumes the code; a block's own debugger window only lets breakpoints be set.
//
//     CDebugSourceDoc* doc = new CDebugSourceDoc;
//     doc->IDebugSourceDoc(nullptr, worksheet);        // the model's window
//     doc->ShowStep(frame, block, line, include);      // the code then waits for a command
#include "devtools/structure/CBreakPointMargin.h"
#include "devtools/structure/StructurePaneHost.h"
#include "model/worksheet/DebuggerWindows.h"
#include "shell/printing/CDocHdFt.h"

class CBlock;
class CDebugToolsGrid;
class CList;
class CScriptPane;
class CScrollPane;
class CStackCrawlPane;
class CVariablesPane;
class CWorkSht;
class CVocab;

constexpr int16_t kDebuggerWindowID = 1008;
// Titles: string list 138 items 12 (no block) and 13 (before the block); 500 item 69.
constexpr int16_t kDebuggerStrings = 138;
constexpr int16_t kNoBlockTitleItem = 12, kBlockTitleItem = 13, kOwnWindowTitleItem = 18;
constexpr int16_t kDebuggerSaveItems = 500;   // items 9, 10, 11: Save, Save As, Revert
// The displayed include number before anything was shown: above every include number.
constexpr int16_t kNothingDisplayed = 201;

// The debugger's commands.
enum : int32_t {
    kCmdOpenNotebook1 = 1401, kCmdOpenNotebook2 = 1402, kCmdShowBreakpoints = 1403, kCmdShowDebugger = 1404,
    kCmdContinue = 1526, kCmdStep = 1527, kCmdStepInto = 1528, kCmdStepOut = 1529, kCmdStopRun = 30000,
};

class CDebugSourceDoc : public CDocHdFt, public ScriptPaneHost, public MarginDocument {
    DECLARE_CLASS_INFO(CDebugSourceDoc)
public:
    // `aWorksheet`: the model whose stops this window shows; none for a block's own window.
    virtual void IDebugSourceDoc(CBlock* aBlock, CWorkSht* aWorksheet);
    virtual void ChangeBlock(CBlock* aBlock);
    // Shows a stop: the block's source at the line with the step mark, and the stack. The
    // code then waits in the debugger's entry until a command of this window resumes it.
    virtual void ShowStep(int32_t framePointer, CBlock* aBlock, int32_t line, int32_t includeNumber);
    // The wait for a command ended: the resume commands no longer apply.
    virtual void StepLoopEnded();
    virtual void Select();
    virtual void SetName(ConstStr255Param name);
    virtual void BuildWindow();
    virtual void UpdateDisplay(CBlock* aBlock);
    // Shows the line of a breakpoint record; none does nothing.
    virtual void ShowBreakPoint(Handle record);

    void Dispose() override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    void Activate() override;
    // A click on the tool row of a window behind acts at once, as on the plot window's
    // buttons; elsewhere the click only brings the window forward.
    void ClickBroughtForward(Point windowPt) override;
    Boolean ConfirmClose(Boolean quitting) override { (void)quitting; return true; }
    Boolean DoSave() override { return true; }
    void NewFile() override;
    void OpenFile(SFReply* macSFReply) override { (void)macSFReply; }
    void GetName(Str255 theName) override;

    // ScriptPaneHost: the shown block type's source, read only.
    CView* ScriptWindow() override;
    CDocument* ScriptDocument() override { return this; }
    void MakeSourceDirty() override {}
    Handle BlockSource() override;
    int32_t BlockSourceChangeCount() override { return sourceCount; }
    MarginDocument* DebuggerDocument() override { return this; }
    // MarginDocument and the tool row.
    Handle DebugInfo() override { return dbugHandle; }
    Boolean IsDebuggerWindow() override { return true; }
    int16_t ShownInclude() override { return static_cast<int16_t>(shownInclude); }
    void ShowInclude(int16_t includeNumber) override;
    int32_t StopLine() override { return stopLine; }
    Boolean HasStackCrawl() override { return itsStackCrawl != nullptr; }
    void BreakpointsChanged() override;

    void ShowTitle();
    // The margin of the code pane.
    CBreakPointMargin* Margin();
    // Whether this is a model's debugger window.
    Boolean IsModelWindow() const { return itsWorkSht != nullptr; }

    CBlock* itsBlock;                 // not owned
    CWorkSht* itsWorkSht;             // not owned; none for a block's own window
    // The shown block type's code identity: its header's checksum and its resources.
    int32_t codeChecksum;
    Handle parmHandle, clstHandle, ditlHandle, mstaHandle, msttHandle, dbugHandle;
    int32_t dbugStatics, dbugFirstFunction, dbugInclude;
    // The stop.
    int32_t stopFrame, stopInclude, stopLine;
    CBlock* stopBlock;
    // What the panes show: the frame and text chosen (the stack crawl changes them), and
    // the include whose text the code pane holds.
    int32_t shownFrame, shownInclude;
    int32_t displayedInclude;
    Boolean inStepLoop;
    int32_t waits;                    // the stops waiting in this window
    CDebugToolsGrid* itsToolsGrid;    // the panes are the window's
    CStackCrawlPane* itsStackCrawl;   // none in a block's own window
    CVariablesPane* itsVariables;     // none in a block's own window
    CScriptPane* itsCodePane;
    CList* arrayViewers;              // owned, with the array viewers it holds
    int32_t sourceCount;
    Str255 docName;                   // the name NewFile gives
};

// The debugger entry's windows: the model's debugger window, made at the model's first
// stop, shows each stop. The program's start-up installs it.
DebuggerWindows& ProgramDebuggerWindows();

// Makes a model's debugger window for the worksheet's model (shown, not yet stopped).
CDebugSourceDoc* NewModelDebugger(CWorkSht* worksheet);
// Makes a block's own debugger window (for setting breakpoints before a run).
CDebugSourceDoc* NewBlockDebugger(CBlock* block);

// What activating any of the debugger's windows does before the director's activation: a
// showing tool-tip caption goes, the model of `worksheet` (none: no model) becomes the
// active model unless a run or block code is under way, and the Tools window leaves its
// drawing mode.
void ActivateDebuggedModel(CWorkSht* worksheet);

// The debugger's documents are titled as text windows are: the name in quotation marks
// after the title text, the same in the header, the name and a dash in the footer.
void TitleDebugDocument(CDocHdFt* doc, ConstStr255Param name);
// The name NewFile gives a debugger document: the next of the numbered new-text names.
void NewDebugDocumentName(Str255 name);
