// devtools/structure/CBreakPointMargin.h
#pragma once
// The strip at the left edge of a source pane, between its scroll pane's edge and the
// code. It encloses the code pane, which it moves right by its width. In a structure or
// include window it is a plain gap of 4 pixels that draws nothing and passes a click on to
// the code's line beside it. In a debugger window it is 20 pixels wide and marks, line by
// line, the code lines (a dash), the breakpoints (a red disc, a red half disc for one
// with a condition or a time, an empty circle for a disabled one) and the step mark; a
// click on a code line's mark sets a breakpoint there or removes the one there.
#include "devtools/structure/CDebugToolsGrid.h"
#include "framework/fastedit/BClickMargin.h"

class CBlock;
class CFastEditUndo;

constexpr int16_t kSourceMarginWidth = 4;
constexpr int16_t kDebuggerMarginWidth = 20;
// The step mark: on the line of the stop, and on any other line being shown.
constexpr int16_t kStopLineIcon = 1182;
constexpr int16_t kShownLineIcon = 1188;
constexpr int16_t kDefaultMarginLineHeight = 12;

// What the margin reads of the debugger window it serves: the shown block type's debug
// information and include number (as the tool row does), the line at which the code
// stopped, and whether the window shows stops (a model's debugger window has a stack
// crawl; a block's own debugger window does not).
class MarginDocument : public ToolRowHost {
public:
    virtual int32_t StopLine() = 0;
    virtual Boolean HasStackCrawl() = 0;
    // The model's breakpoints changed through the margin.
    virtual void BreakpointsChanged() {}
};

class CBreakPointMargin : public BClickMargin {
    DECLARE_CLASS_INFO(CBreakPointMargin)
public:
    // `block` is the block whose code is shown (or none); `debugDoc` the debugger window
    // it serves (none in a structure or include window).
    virtual void IBreakPointMargin(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                   int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                   CObject* block, MarginDocument* debugDoc);
    // Moves the code pane right of the strip and makes it narrower by the strip's width.
    virtual void InstallMargin(CFastEditUndo* codePane, int16_t width);
    virtual void ChangeBlock(CObject* block);
    virtual void DeleteBreakPoints();
    // The line (1-based) holds a statement of the shown text that can stop.
    virtual Boolean LineIsCode(int32_t line);
    // Moves the step mark to `line` (0: none) and scrolls the line into view.
    virtual void ShowStep(int32_t line);
    // Sets a breakpoint on `line`, or removes the one there.
    virtual void AddBreakpoint(int32_t line);

    void DispatchClick(EventRecord* macEvent) override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;
    void Draw(Rect* area) override;

    // The rectangles of a visible line's mark and of its click target, in the margin's
    // frame; the mark's disc inside the mark rectangle.
    Rect MarkRect(int32_t line);
    Rect ClickRect(int32_t line);
    Rect DiscRect(int32_t line);

    CFastEditUndo* codePane;   // not owned: a subview
    CObject* itsBlock;         // not owned
    MarginDocument* itsDebugDoc;   // not owned; none outside the debugger
    int16_t marginWidth;       // the installed width minus 4: the drawn strip
    int16_t lineHeight;
    int32_t stepLine;

private:
    void RefreshLineHeight();
    // The 1-based lines the area (margin frame) covers.
    void CoveredLines(const Rect& area, int32_t* first, int32_t* last);
    // The pane (first subview) that a click or cursor left of the code goes to, when the
    // point lies within 3 pixels of it; none otherwise.
    CPane* NearbyCode(Point where, Point* pinned);
};
