// devtools/debugger/CStackCrawlPane.h
#pragma once
// The call-stack pane of a model's debugger window: the frames of the compiled block
// functions on the way to the stop, outermost first and the stopped frame last, each named
// by its block, its function and a line. Selecting a frame shows its line; selecting the
// last goes back to the stop. The pane only reads the debugger's call stack.
#include <vector>

#include "framework/controls/CGridSelector.h"
#include "model/blocks/DebuggerFrames.h"

class CBlock;
class CDebugSourceDoc;
class CScrollPane;

constexpr int16_t kStackCrawlCellWidth = 1000;
constexpr int16_t kStackCrawlCellHeight = 12;
constexpr int16_t kStackLineItem = 14;   // string list 138: ", line "

class CStackCrawlPane : public CGridSelectorFix {
    DECLARE_CLASS_INFO(CStackCrawlPane)
public:
    virtual void IStackCrawlPane(int16_t left, int16_t top, int16_t width, int16_t height, CDebugSourceDoc* owner);
    // For frame `item` (1 = outermost): its function's name (empty when none holds its
    // line), its global index and, when asked, its line. Answers the position of the
    // function record in the block type's debug information, 0 when none.
    virtual int32_t GetNameOffset(int16_t item, Str255 name, int32_t* globalIndex, int32_t* line);
    virtual void UpdateDisplay();

    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean becoming) override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Draw(Rect* area) override;
    void DrawItem(int16_t item, Rect* box) override;

    // The row text of frame `item`; empty when its block is not found.
    void RowText(int16_t item, Str255 text);
    // The block of frame `item`, from the active model's global block list; null when none.
    CBlock* FrameBlock(int16_t item);

    CDebugSourceDoc* owner;   // not owned
    CScrollPane* itsScroll;   // the pane's enclosure
    Boolean busy;

private:
    // The frames of the active model's call stack, outermost first.
    std::vector<DebugFrame> Frames();
};
