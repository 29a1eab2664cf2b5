// devtools/debugger/CVariablesPane.h
#pragma once
// What the code of one block can see at one place of its code, in five groups under
// headings: the variables of one function, the block's statics, the predefined globals,
// the block's connectors and its dialog items. In a debugger window it shows names and the
// values of the frame chosen in the stack crawl (read anew at every drawing); embedded in
// the breakpoint-condition dialog it lists names only. The pane never changes a value.
#include <vector>

#include "framework/controls/CGridSelector.h"
#include "framework/core/CMouseTask.h"

class CBlock;
class CList;
class CScrollPane;
class CStackCrawlPane;

// Group codes (stored in breakpoint records by the condition dialog: fixed).
enum : int16_t {
    kVarBlank = 0, kVarStatic = 2, kVarConnector = 3, kVarGlobal = 4, kVarDialogItem = 5, kVarFunction = 7,
    kHeadFunction = 9, kHeadStatic = 10, kHeadGlobal = 11, kHeadConnector = 12, kHeadDialog = 13,
};

constexpr int16_t kVariablesCellHeight = 12;
constexpr int16_t kArrayTextItem = 7;    // string list 138: what an array shows as its value
constexpr int16_t kDividerCursor = 269;

class CVariablesPane : public CGridSelectorFix {
    DECLARE_CLASS_INFO(CVariablesPane)
public:
    // Without an enclosure: the debugger window's two-column pane in a scroll pane of that
    // place and size in the owner's window; with one: the condition dialog's list of
    // names filling it, whose clicks send -(commandBase x 65536 + item) to the owner.
    virtual void IVariablesPane(int16_t left, int16_t top, int16_t width, int16_t height, CBureaucrat* anOwner,
                                CView* anEnclosure, int16_t aCommandBase);
    // The group code of the item's row, its text, a kind code (the type code of a value;
    // 7 draws between quotes) and how to draw it.
    virtual int16_t GetStringFromItem(int16_t item, int16_t* kind, Str255 text, int16_t* font, int16_t* size,
                                      int16_t* face, RGBColor* colour);
    // The group code of a row, and its index in the group for rows of variables.
    virtual int16_t GetTopic(int16_t row, int16_t* index);
    // The first item of a variable row whose name equals `name` (case and marks aside).
    virtual int16_t GetItemFromName(ConstStr255Param name);
    // `breakpoint`: in the condition dialog, the breakpoint's record.
    virtual void UpdateDisplay(CBlock* aBlock, int32_t aFrame, CList* viewers, CStackCrawlPane* crawl,
                               Handle breakpoint);

    void Dispose() override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean becoming) override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Draw(Rect* area) override;
    int16_t FindItem(Point framePt) override;
    void DoDoubleClick() override;
    void DrawItem(int16_t item, Rect* box) override;
    void FindItemBox(int16_t item, Rect* box) override;

    // The variable record of a row of group 7 or 2 (a copy in this machine's order);
    // empty when there is none.
    std::vector<uint8_t> VariableRecord(int16_t row);
    // Moves the divider as a drag to `x` ends: held 30 pixels inside the pane.
    void SetDivider(int16_t x);
    Boolean NearDivider(int16_t h) const { return !embedded && h > divider - 2 && h < divider + 2; }
    // The frame whose locals the pane reads: 0 in a debugger window whose code does not
    // wait at a stop now.
    int32_t LiveFrame() const;

    CBureaucrat* owner;        // the debugger window or the condition dialog; not owned
    Boolean embedded;
    CScrollPane* itsScroll;
    CBlock* itsBlock;          // not owned
    Handle dbugHandle;
    int32_t framePointer;
    CList* arrayViewers;       // the debugger window's; not owned
    CStackCrawlPane* stackCrawl;
    Handle breakpoint;         // the condition dialog's record; not owned
    int32_t statPosition, functionPosition;
    int16_t numFunction, numStatic, numGlobal, numConnector, numDialog;
    int16_t divider;
    RgnHandle savedClip;

private:
    std::vector<std::vector<uint8_t>> functionVars, staticVars;
};

// Drags the divider of a variables pane or a column edge of the breakpoints window: a grey
// line follows the mouse; the result is its last x, 30 pixels inside the pane.
class CVariablesDrag : public CMouseTask {
    DECLARE_CLASS_INFO(CVariablesDrag)
public:
    virtual void IVariablesDrag(CPane* aPane);
    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;

    CPane* itsPane;
    int16_t paneWidth, paneHeight;
    int16_t result;

private:
    void DrawLine(int32_t x);
};
