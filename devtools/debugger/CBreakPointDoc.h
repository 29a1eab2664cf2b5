// devtools/debugger/CBreakPointDoc.h
#pragma once
// The breakpoints window of a model: one row per breakpoint of the model's list, in list
// order, with an enable mark, the location (function, line, block) and the condition. In
// it breakpoints are turned on and off, deleted, and shown at their line in the block's
// debugger window. One per model; the model's top worksheet links to it.
#include "framework/controls/CGridSelector.h"
#include "shell/printing/CDocHdFt.h"

class CBlock;
class CBreakPointList;
class CBreakPointPane;
class CScrollPane;
class CWorkSht;

constexpr int16_t kBreakPointWindowID = 1007;
constexpr int16_t kBreakPointWindowKind = 1001;
constexpr int16_t kBreakpointsTitleItem = 117;   // string list 500
constexpr int16_t kNoConditionItem = 17;         // string list 138

class CBreakPointDoc : public CDocHdFt {
    DECLARE_CLASS_INFO(CBreakPointDoc)
public:
    // `top`: the model's top-level worksheet.
    virtual void IBreakPointDoc(CWorkSht* top);
    virtual void Select();
    virtual void SetName(ConstStr255Param name);
    virtual void BuildWindow();
    virtual void UpdateDisplay();

    void Dispose() override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    Boolean ConfirmClose(Boolean quitting) override { (void)quitting; return true; }
    Boolean DoSave() override { return true; }
    void NewFile() override {}
    void OpenFile(SFReply* macSFReply) override { (void)macSFReply; }
    void GetName(Str255 theName) override;
    void Activate() override;

    // The model's list; null when it has none.
    CBreakPointList* List();
    // The ordinary block of a record, in this window's model; null when there is none.
    CBlock* RecordBlock(Handle record);

    CWorkSht* itsWorkSht;         // the model's top worksheet; not owned
    CBreakPointPane* itsPane;
    Str255 docName;
};

class CBreakPointPane : public CGridSelectorFix {
    DECLARE_CLASS_INFO(CBreakPointPane)
public:
    virtual void IBreakPointPane(CBreakPointDoc* aDoc);
    virtual void UpdateDisplay();

    void Dispose() override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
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

    // The texts of a row's location and condition cells; the condition's colour is grey
    // for no condition and for a condition that is not shown.
    void LocationText(int16_t row, Str255 text);
    void ConditionText(int16_t row, Str255 text, Boolean* grey);
    Boolean NearEdge(int16_t h) const;
    // Deletes the breakpoint of the selected row.
    void DeleteSelected();

    CBreakPointDoc* itsDoc;       // not owned
    CScrollPane* itsScroll;
    int16_t widths[3];
    RgnHandle savedClip;
};

// Makes the breakpoints window of the model of `top` (the model window's side).
CBreakPointDoc* NewBreakPointWindow(CWorkSht* top);
// The breakpoints window of the model of `ws`, if open, lists the breakpoints anew.
void ListBreakpointsAnew(CWorkSht* ws);
// The margins of the block's debugger windows (its own, and the model's where it shows the
// block) draw the marks of its breakpoints anew.
void RefreshBreakpointMarks(CBlock* block);
