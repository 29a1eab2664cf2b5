// devtools/structure/CScriptPane.h
#pragma once
// The code editor in which a block author writes Vorl: the source pane of a structure
// window, the pane of an include file window and the debugger's source pane. The undoable
// fast editor, in a scroll pane with a margin on its left and the caret's line shown in
// the bottom-left corner, with find and replace, go to line, automatic indentation, the
// Windows editing keys, scrolling that centres the selection and page-wise printing.
#include "devtools/structure/StructurePaneHost.h"
#include "framework/fastedit/CFastEditUndo.h"

namespace vorl {
struct CompileErrorReport;
}
class CBreakPointMargin;
class CScrptScrollP;
class CVocab;

constexpr int16_t kScriptScrollStep = 5;
// The source is shown to read only when an include file cannot be read.
constexpr int16_t kIncludeUnreadableAlert = 86;

class CScriptPane : public CFastEditUndo, public FastEditOwner {
    DECLARE_CLASS_INFO(CScriptPane)
public:
    // Builds the scroll pane, its margin and the editor in the host's window; with a block
    // type the host's block source is loaded.
    virtual void IScriptPane(int16_t hEncl, int16_t vEncl, int16_t aWidth, int16_t aHeight, ScriptPaneHost* aHost,
                             CVocab* aBlockType, CObject* aBlock);
    virtual void ChangeBlock(CObject* aBlock);
    virtual void MakeDirty();
    // Without a name: reloads the block type's source when it changed since it was shown.
    // With an include file's name: shows that file of the Extensions folder.
    virtual void UpdateDisplay(ConstStr255Param includeName);
    virtual void ScrollToSelectionCenter();
    // Puts the caret on a compile error of this pane's text and brings it to the middle.
    virtual void ShowCompileError(const vorl::CompileErrorReport& report);
    // Says in the line box that the source compiled, until the caret moves to another line.
    void ShowCompiled();
    // The line box shows the caret's line again instead of the compile's note.
    void ForgetCompiled();

    void Dispose() override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    // A found text or a line gone to comes to the middle of the view.
    void ShowFound() override;
    Boolean BecomeGopher(Boolean becoming) override;
    void Activate() override;
    void Deactivate() override;
    // The source is shown on white, whatever background the window's other panes left.
    void Prepare() override;
    void Draw(Rect* area) override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;
    // Page `pageNum` of the source with its first line `top` pixels below the page's top
    // (0: where the pane lies).
    virtual void PrintPageAt(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, int16_t top);
    // Whole lines on a printed page of `pageHeight`, below its header and above its footer.
    int32_t LinesPerPage(int16_t pageHeight);
    void DonePrinting() override;
    OSErr UnwrapDragStuff(DragReference theDrag, ItemReference theItem) override;
    void ClearDragSource(Boolean copy) override;
    void Scroll(int32_t hDelta, int32_t vDelta, Boolean redraw) override;
    void ScrollToSelection() override;
    void DoCaret() override;
    // FastEditOwner: every edit of the editor marks the document.
    void SetDirty() override { MakeDirty(); }

    ScriptPaneHost* itsDoc;          // not owned
    CBreakPointMargin* itsMargin;    // a subview of the scroll pane
    CScrptScrollP* itsScroll;        // the pane's enclosure's enclosure
    CVocab* itsVocab;                // not owned; none for an include file
    CObject* itsBlock;               // not owned
    int32_t sourceChangeCount;
    LongPt printSavedPosition;
    int32_t printOffset;
    int16_t printState;              // 0 idle, 1 more pages follow, 2 last page
    int32_t lineShown;               // the line number in the line box, -1 before any

protected:
    // Draws the line box of the scroll pane with the caret's line.
    void DrawLineBox();
    int32_t CaretLineNumber();
    // Puts the view so that `line` (and the column of `offset`) is in its middle.
    void CentreOn(int32_t line, int32_t offset);
    void HorizontalTo(int32_t offset, bool onlyWhenOutside);
};
