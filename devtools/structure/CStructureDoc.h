// devtools/structure/CStructureDoc.h
#pragma once
// The structure window of one block type: its Vorl source, its icon with its connectors,
// its help and the names its code may use, with working copies of the block type's
// resources that a save writes back into the library. A new block type is made here too.
//
//     CStructureDoc* doc = OpenStructureWindow(vocab, false);   // null when it did not open
#include "devtools/structure/BlockTypeHost.h"
#include "devtools/structure/HelpPaneHost.h"
#include "devtools/structure/StructureGlobals.h"
#include "devtools/structure/StructurePaneHost.h"
#include "draw/CDrawCon.h"
#include "framework/controls/CResizeBox.h"
#include "shell/printing/CDocHdFt.h"

#include <string>
#include <vector>

class CHelpPane;
class CConnectorPane;
class CDrawListPane;
class CDebugToolsGrid;
class CMessageListPane;
class CScriptPane;
class CLibrary;
class CPane;
class CScrollPane;
class CStructureDoc;
class CStructurePrinter;
class CView;
class CVocab;
namespace vorl {
struct CompileErrorReport;
}

// Resources of the window (string lists, alert, window template, template block type).
constexpr int16_t kStructureStrings = 500;       // 1 title prefix; 12, 13, 14 Save, Save As, Revert
constexpr int16_t kTitlePrefixItem = 1;
constexpr int16_t kSaveBlockItem = 12, kSaveBlockAsItem = 13, kRevertBlockItem = 14;
constexpr int16_t kNewBlockNameItem = 5;          // 'STR#' 128
constexpr int16_t kStructureCloseAlert = 136;     // 1 compile and save, 6 save, 3 cancel
constexpr int16_t kCloseCompileAndSave = 1, kCloseCancel = 3, kCloseSaveOnly = 6;
constexpr int16_t kStructureWindowID = 1005;
constexpr int16_t kNewBlockTemplateID = 950;
// Item numbers are 10 bits in the item table.
constexpr int16_t kMaxItemNumber = 1023;
constexpr int16_t kIconSize = 100, kCompactIconSize = 150;
constexpr int16_t kToolRowHeight = 24;
// Errors by number.
constexpr int16_t kErrNoSource = 61, kErrNoMemoryToOpen = 117, kErrNoMemoryToCompile = 49;
constexpr int16_t kErrNoRoomForLibrary = 60, kErrRenameInUse = 105;
constexpr int16_t kErrTooManyConnectors = 21;
constexpr int16_t kMaxConnectorNumber = 255;

// The window's commands.
enum : int32_t {
    kCmdCompileBlock = 1508, kCmdRenameBlock = 1509, kCmdRenameBlockToo = 2509, kCmdFindInSource = 1512,
    kCmdFindAgain = 1514, kCmdReplaceAll = 1517, kCmdGoToLine = 1523, kCmdDebugCode = 1524,
    kCmdBlockTypeDialog = 1535, kCmdNewBlockType = 1503, kCmdPrintStructure = 2050,
};

// What the structure window needs of the windows above it: the save-block dialog, the
// block type dialog, the blocks and debuggers of open models and the help window. The
// program's start-up sets the real one; without windows nothing is chosen or shown.
class StructureServices {
public:
    virtual ~StructureServices() = default;
    // The save-block dialog: true with a library and name chosen.
    virtual Boolean PickLibrary(CObject* doc, CLibrary** library, Str255 name, Boolean renaming) {
        (void)doc; (void)name; (void)renaming;
        *library = nullptr;
        return false;
    }
    virtual void OpenTypeDialog(BlockTypeHost* doc) { (void)doc; }
    virtual void UnloadMods() {}
    virtual void CheckChangedVocab(CVocab* vocab) { (void)vocab; }
    virtual void CloseDebuggerDocs(CVocab* vocab) { (void)vocab; }
    virtual void ResetAllBreakPoints() {}
    virtual void HelpTopicsChanged() {}
    // An open model uses the block type.
    virtual Boolean ModelsUse(CVocab* vocab) { (void)vocab; return false; }
    // The library's batch compile goes on at the next idle turn.
    virtual void ContinueLibraryCompile() {}
};
StructureServices& TheStructureServices();
void SetStructureServices(StructureServices& services);
void ResetStructureServices();

class CStructureDoc : public CDocHdFt,
                      public BlockTypeHost,
                      public HelpPaneHost,
                      public StructurePaneHost,
                      public StructureLayout,
                      public IconConnectorOwner {
    DECLARE_CLASS_INFO(CStructureDoc)
public:
    // For `vocab`, or a new block type when it is null. Fails (silently after its alert)
    // when the block type cannot be opened; the caller disposes of the document then.
    virtual void IStructureDoc(CVocab* vocab, Boolean compact, Boolean anOpenFlag);
    virtual void BuildWindow();
    virtual void SetHeadFootStrings();
    virtual Boolean DoSaveBlockAs(CLibrary* library, ConstStr255Param name);
    // The save-block dialog from `library` and `name`; `*library` null when cancelled.
    virtual void PickLibFileName(CLibrary** library, Str255 name);
    // Compiles the source; true when the compile failed or could not start.
    virtual Boolean MyCompiler();
    virtual void ChangeName();
    virtual Boolean TestAllNames(ConstStr255Param name, int16_t exceptItem);
    void SetDirty() override;
    // The dialog editor changes the working item list and item table through these. Its
    // item panes are the subviews of its dialog pane in item order, each carrying its item
    // number as view id and as first item number (SetIndexTypeDMItems).
    // Puts a new item where `itemPane`'s number says (past the end: appended) with its
    // item bytes and, when `recordData` is not empty, its item-table record before record
    // `recordIndex` (past the last: appended); later items move up one. The handles stay
    // the caller's.
    virtual void InsertDlgItem(CView* itemPane, Handle itemData, Handle recordData, int16_t recordIndex);
    // Takes `itemPane`'s item out into `itemData` and its record into `recordData` (emptied
    // when it has none), answering the record's former position in `recordFound` (0: none);
    // later items move down one and the pane goes to the end of the dialog pane's list.
    virtual void DeleteDlgItem(CView* itemPane, Handle itemData, Handle recordData, int16_t* recordFound);
    // The connector list changes through these.
    // A connector named `name` (empty: the first free "Con%dIn") at `index` (0 or past the
    // end: appended); answers its number.
    virtual int16_t AddNewConnector(int16_t index, ConstStr255Param name);
    // Removes connector `connectorNumber` (the number an icon's connector object carries);
    // any other number changes nothing.
    virtual void DeleteConnector(int16_t connectorNumber);
    // Whether connector `connectorNumber` (from 1, the number the icon's connector object
    // carries) may take connector type `type`: the connector object's kind, 13 value,
    // 14 item, 15 universal, 16 diamond, which is also the type code of the connector's
    // header record and of the nets joined to it. The icon's connector commands call it
    // after AddNewConnector for a new connector, and before they change the kind of a
    // selected one, which they leave as it was when the answer is false. A library
    // block's type always changes (true); a hierarchical block's refuses while the
    // connector is wired, inside or outside, and otherwise takes the type itself.
    virtual Boolean ChangeConnectorType(int16_t connectorNumber, int16_t type);
    // IconConnectorOwner: the connector list's row of an icon connector.
    void HiliteConnector(int16_t connectorNumber) override;
    void GetConnectorName(int16_t connectorNumber, Str255 name) override;
    // The icon editor, once the window is built.
    CDrawListPane* IconEditor();
    // The icon editor's objects become the working copies that a save writes: the
    // picture, the object list and each connector's record in the header.
    void TakeIconFromEditor();
    // Whether the icon has animation objects.
    Boolean IconHasAnimation();

    void Dispose() override;
    void Notify(CTask* task) override;
    void NotifyClean(CTask* task) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    Boolean Close(Boolean quitting) override;
    void Activate() override;
    void Deactivate() override;
    Boolean ConfirmClose(Boolean quitting) override;
    Boolean DoSave() override;
    void DoRevert() override;
    Boolean DoSaveFileAs() override;
    void GetName(Str255 theName) override;

    // Printing through the window's own printer (CStructurePrinter): the chosen sections
    // one after another, each page going on where the last one ended.
    void MakePrinter() override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void Paginate() override;
    void PrintRestOfPage(int16_t pageNum) override;
    void DonePrinting() override;
    // The connector list's rows from printCounter on at `y` of the page.
    virtual void printConnectors(int16_t pageHeight, int16_t y);
    // The dialog's tabs from printTab on, while they fit in `*remaining`.
    virtual void printDialog(int16_t usable, int16_t y, int16_t* remaining, Boolean* printed);
    // A hierarchical block's window prints its submodel as a model after its other
    // sections; a library block has none.
    virtual void PrintSubmodel(CStructurePrinter* printer) { (void)printer; }
    // The height of the printed list of dialog items.
    virtual int16_t sizeOfItems();
    // The list of dialog items from record printCounter + 1 on, at `y`; `total` is the height left.
    virtual void printItems(int16_t y, int16_t total);

    // The source pane's text, or the stored source before the window is built.
    Handle SourceText();
    // Brings the window forward with the caret on a compile error of its source.
    void ShowCompileError(const vorl::CompileErrorReport& report);
    // The connector names of the working connector list.
    int16_t ConnectorCount();
    // The working connector list taken again from the connector pane.
    void TakeConnectorList();

    // BlockTypeHost
    Boolean IsHierarchical() override;
    void GetTypeString(Str255 type) override;
    void SetTypeString(ConstStr255Param type) override;
    void GetTabTypeString(Str255 type) override;
    void SetTabTypeString(ConstStr255Param type) override;
    void MarkSourceChanged() override;
    void MarkHierarchicalChanged() override;
    void MarkTypeChanged() override;
    // HelpPaneHost
    CView* HelpWindow() override;
    CDocument* HelpDocument() override;
    StructureLayout* HelpLayout() override;
    Handle HelpText() override;
    Handle HelpStyle() override;
    int16_t PrintPageWidth() override;
    void MarkHelpChanged() override;
    // ScriptPaneHost, StructurePaneHost
    CView* ScriptWindow() override;
    CDocument* ScriptDocument() override;
    void MakeSourceDirty() override;
    Handle BlockSource() override;
    StructureLayout* PaneLayout() override;
    Handle DialogItems() override;
    Handle ConnectorList() override;
    Handle DebugInfo() override;
    CView* SourceView() override;
    Boolean NameTaken(ConstStr255Param name, int16_t exceptItem) override;
    void MarkConnectorsChanged() override;
    void SelectIconConnector(int16_t number) override;
    void SetIconConnectorDirection(int16_t number, Byte direction) override;
    int16_t NewConnector() override;
    void RemoveConnector(int16_t number) override;
    // StructureLayout
    CWindow* LayoutWindow() override;
    CScrollPane* IconScroll() override;
    CScrollPane* ConnectorScroll() override;
    CScrollPane* MessageScroll() override;
    CScrollPane* HelpScroll() override;
    CScrollPane* CodeScroll() override;

    CVocab* itsVocab;
    CObject* itsDlgEditor;        // the dialog editor, when one is open
    CObject* itsTabGrid;
    CPane* itsConNameEdit;
    CDebugToolsGrid* itsToolsGrid;
    CPane* itsIconPane;
    CConnectorPane* itsConnectorPane;
    CMessageListPane* itsMessagePane;
    CHelpPane* itsHelpPane;
    CScriptPane* itsScriptPane;
    Boolean savedOnce;
    Boolean codeValid;
    Boolean codeFresh;
    Boolean compactWindow;
    int32_t parmLong20;
    Boolean helpChanged, sourceChanged, iconChanged, connectorsChanged, tabsChanged, nameChanged;
    uint32_t modifiedTime;
    uint32_t compiledTime;
    uint8_t parmByte18, parmByte31, parmByte32, parmByte33;
    Boolean debugCode;
    Boolean rebuildLibMenu;
    uint16_t optionBits;
    int16_t numDataHandles;
    int16_t parmWord12;
    Handle parmCopy;
    Handle newCode;
    Handle drawCopy, conListCopy, ditlCopy, mstaCopy, msttCopy, debugCopy;
    Handle pictCopy;              // the icon's picture as stored, until an icon editor draws it
    Handle debugData;             // the last compile's debug information, until a save takes it
    Str255 titlePrefix;
    Str255 blockTypeString;
    Boolean openFlag;
    // Where a print got to: the section (0 icon, 1 connectors, 2 dialog tabs, 3 item list,
    // 4 source, 5 help, 6 done), the rows or pages of it already printed, the page of an
    // oversized dialog tab, the help's page, the tab in hand, and whether only text
    // sections were chosen.
    int16_t printPhase;
    int16_t printCounter;
    int16_t dialogPage;
    int16_t helpPage;
    int16_t printTab;
    Boolean textOnly;

private:
    // Lays out one page, drawing it unless `draw` is off; true once every chosen section is done.
    Boolean LayOutPage(int16_t pageNum, Boolean draw, Boolean* pageUsed);
    void ResetPrintState();
    int16_t pagesLaidOut_;
    Boolean countedOpen_;   // counted in gStructureWindowsOpen
    CScrollPane* iconScroll_;
    CScrollPane* connectorScroll_;
    CScrollPane* messageScroll_;
    CScrollPane* helpScroll_;
    CScrollPane* codeScroll_;

    Boolean MakeNewBlockType();
    int16_t AddToConnectorList(int16_t index, ConstStr255Param name);
    void SetConnectorNames(const std::vector<std::string>& names);
    void TakeWorkingCopies();
    void DisposeWorkingCopies();
    Boolean WriteBlockType(Boolean inLibrary, Boolean noCode, uint8_t platform);
    void ReplaceResource(Boolean inLibrary, int16_t which, Handle data);
    Boolean SaveFailed();
};

// The header's option bits as the window keeps them, and back.
uint16_t OptionBitsFromHeader(uint8_t byte34, uint8_t byte35);
void OptionBitsToHeader(uint16_t bits, uint8_t* byte34, uint8_t* byte35);
// The names of a connector list 'CLST'; false when it is damaged.
bool ConnectorNamesOf(Handle clst, std::vector<std::string>& names);

// Opens the structure window of `vocab` or brings its window forward; null when none
// opened. A null vocab makes a new block type.
CStructureDoc* OpenStructureWindow(CVocab* vocab, Boolean compact);
// The library window's compile of one block type: a compact structure window compiles it
// (with or without debugging code) and saves it. Answers the window, which the caller
// closes, or null when the block type did not compile: its window then stays open at the
// error.
CStructureDoc* CompileInCompactWindow(CVocab* vocab, Boolean debugging);
