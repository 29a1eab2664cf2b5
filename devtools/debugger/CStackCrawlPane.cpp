// devtools/debugger/CStackCrawlPane.cpp
#include "devtools/debugger/CStackCrawlPane.h"

#include <cstring>
#include <string>

#include "devtools/debugger/CDebugResizeBox.h"
#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/structure/CScriptPane.h"
#include "framework/core/CFastStack.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/PStrings.h"
#include "framework/controls/CScrollPane.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/blocks/DebuggerFrames.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/DebugInfo.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/scrap/Scrap.h"
#include "framework/menus/CBartender.h"

// Lists the call stack of the active model as rows of one column and lets a click move the owning
// document from frame to frame. The pane stores no frames: Frames() reads the stack anew for each
// row text, name lookup and click, so a row number is only good for the stack as it stands at that
// moment. UpdateDisplay sets the row count and, unless busy is set, selects the last row. DoClick
// stores the chosen include and frame in the owner before it asks the owner to display the block.
DEFINE_CLASS_INFO(CStackCrawlPane, CGridSelectorFix)

namespace {

// Appends to a Pascal string whose length byte must already be set. Whatever would pass 255
// characters is cut: with 250 in place and 10 to add, 5 are copied.
void CrawlAppend(Str255 to, const unsigned char* bytes, size_t n) {
    n = std::min<size_t>(n, 255u - to[0]);
    std::memcpy(to + 1 + to[0], bytes, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}
void CrawlAppendP(Str255 to, ConstStr255Param s) { CrawlAppend(to, s + 1, s[0]); }

constexpr int32_t kCmdCopyFrame = 19;
constexpr int16_t kCopyTextList = 700, kCopyTextItem = 17;   // "Copy"

}  // namespace

void CStackCrawlPane::IStackCrawlPane(int16_t left, int16_t top, int16_t width, int16_t height,
                                      CDebugSourceDoc* anOwner) {
    owner = anOwner;
    busy = false;
    itsScroll = new CScrollPane;
    itsScroll->IScrollPane(anOwner->window, anOwner, width, height, left, top, sizFIXEDLEFT, sizFIXEDTOP, true, true,
                           false);
    auto* box = new CDebugResizeBox;   // drags the borders to the variables and code panes
    box->IDebugResizeBox(itsScroll, itsScroll, anOwner, itsScroll, kResizeBoth, 60, 60);
    itsScroll->sizeBox = box;
    IGridSelectorFix(itsScroll, anOwner, 0, 0, sizELASTIC, sizELASTIC, 0, 0, 1, 1, kStackCrawlCellWidth,
                     kStackCrawlCellHeight);
    // With no items, the range checks in DoClick, DoCommand and UpdateMenus turn every row away
    // until UpdateDisplay has counted the frames.
    numItems = 0;
    rows = 0;
    itsScroll->InstallPanorama(this);
    FitToEnclosure(true, true);
    SetGridOn(false);
    wantsClicks = true;
}

// Without an active model the list is empty, so the callers' range checks reject every item and
// need no test of their own for that case.
std::vector<DebugFrame> CStackCrawlPane::Frames() {
    return gActiveModelWorkSht != nullptr ? DebuggerStackFrames(gActiveModelWorkSht->TopWorkSht()) : std::vector<DebugFrame>{};
}

// Items count from 1 and the vector from 0, hence the subtraction. An item outside the stack gives
// null.
CBlock* CStackCrawlPane::FrameBlock(int16_t item) {
    const std::vector<DebugFrame> frames = Frames();
    return item >= 1 && item <= static_cast<int16_t>(frames.size()) ? frames[item - 1].block : nullptr;
}

// For an item outside the stack only the name is set, to empty; globalIndex and line keep what the
// caller put there, so callers initialise them. globalIndex must not be null, while line may be.
int32_t CStackCrawlPane::GetNameOffset(int16_t item, Str255 name, int32_t* globalIndex, int32_t* line) {
    name[0] = 0;
    const std::vector<DebugFrame> frames = Frames();
    if (item < 1 || item > static_cast<int16_t>(frames.size())) return 0;
    const DebugFrame& f = frames[item - 1];
    *globalIndex = f.globalIndex;
    if (line != nullptr) *line = f.line;
    // The extra byte is the length byte in front of the characters.
    std::memcpy(name, f.function, f.function[0] + 1u);
    return f.functionPosition;
}

// Joins the block's index, its name, three spaces, the function, the line label and the line
// number. When the block is null the text stays empty, which DrawItem takes as nothing to draw.
void CStackCrawlPane::RowText(int16_t item, Str255 text) {
    text[0] = 0;
    CBlock* block = FrameBlock(item);
    if (block == nullptr) return;
    Str255 function, part;
    int32_t index = 0, line = 0;
    GetNameOffset(item, function, &index, &line);
    block->GetIndexString(part);
    CrawlAppendP(text, part);
    block->GetName(part);
    CrawlAppendP(text, part);
    CrawlAppend(text, reinterpret_cast<const unsigned char*>("   "), 3);
    CrawlAppendP(text, function);
    GetIndString(part, kDebuggerStrings, kStackLineItem);
    CrawlAppendP(text, part);
    const std::string number = std::to_string(line);
    CrawlAppend(text, reinterpret_cast<const unsigned char*>(number.data()), number.size());
}

void CStackCrawlPane::UpdateDisplay() {
    // An owner without a block shows no rows, even if the model's stack still holds frames.
    const std::vector<DebugFrame> frames = owner->itsBlock != nullptr ? Frames() : std::vector<DebugFrame>{};
    const auto count = static_cast<int16_t>(frames.size());
    numItems = count;
    CFastStack* stack = gActiveModelWorkSht != nullptr ? gActiveModelWorkSht->TopWorkSht()->blockCallStack : nullptr;
    // The stack must hold at least one whole debug record before its top words are read. While
    // busy, a click has already chosen the frame to show, and this would replace it with that of
    // the stop.
    if (!busy && stack != nullptr && stack->GetNumItems() >= kDebugRecordWords) {
        // The include and frame of the stack's last record: those of the stop.
        auto word = [&](int32_t depth) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(stack->TopOfStack(depth))); };
        owner->shownInclude = word(2);
        owner->shownFrame = word(1);
    }
    rows = count;
    columns = 1;
    // The bottom and right edges are exclusive: three frames give rows 1 to 3 as 1 to 4, and the
    // single column as 1 to 2.
    const LongRect cells{1, 1, static_cast<int32_t>(count) + 1, 2};
    SetBounds(&cells);
    if (!busy) {
        // The last row is the stopped frame; with no frames this selects 0, which is no row.
        selection = count;
        ScrollToSelection();
    }
    Refresh();
}

void CStackCrawlPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    const int16_t item = FindItem(hitPt);
    if (item < 1 || item > numItems) return;
    CGridSelectorFix::DoClick(hitPt, modifierKeys, when);
    // The base class has handled the click by now, so the tests below read selection and not the
    // clicked item.
    CBreakPointMargin* margin = owner->Margin();
    // The last row stands for the stop itself, so the include, frame, block and line come from
    // what the owner recorded there and not from the frame list.
    if (selection == numItems) {
        owner->shownFrame = owner->stopFrame;
        owner->shownInclude = owner->stopInclude;
        owner->UpdateDisplay(owner->stopBlock);
        if (margin != nullptr) margin->ShowStep(owner->stopLine);
        gDebugState = kDebugRunToBreakpoint;
        return;
    }
    // The call the selected frame made on the way to the stop.
    const std::vector<DebugFrame> frames = Frames();
    if (selection < 1 || selection > static_cast<int16_t>(frames.size())) return;
    const DebugFrame& f = frames[selection - 1];
    owner->shownInclude = f.include;
    owner->shownFrame = f.frame;
    // Set around the owner's redisplay so that an UpdateDisplay of this pane in that time keeps
    // the clicked row and the shown frame instead of jumping back to the last row.
    busy = true;
    owner->UpdateDisplay(f.block);
    if (margin != nullptr) margin->ShowStep(f.line);
    busy = false;
}

void CStackCrawlPane::Draw(Rect* area) {
    BackColor(whiteColor);
    ForeColor(blackColor);
    EraseRect(area);
    CGridSelectorFix::Draw(area);
}

void CStackCrawlPane::DrawItem(int16_t item, Rect* box) {
    Str255 text;
    RowText(item, text);
    if (text[0] == 0) return;
    TextFont(1);
    TextFace(0);
    TextSize(9);
    MoveTo(static_cast<int16_t>(box->left + 4), static_cast<int16_t>(box->bottom - 3));
    DrawString(text);
}

// Copy puts the selected frame's row text on the clipboard.
void CStackCrawlPane::DoCommand(int32_t theCommand) {
    // The same range test as in UpdateMenus, so the command acts only where the menu item was
    // enabled; any other command goes on to the supervisor.
    if (theCommand == kCmdCopyFrame && selection >= 1 && selection <= numItems) {
        Str255 text;
        RowText(selection, text);
        ZeroScrap();
        PutScrap(text[0], 'TEXT', text + 1);
        return;
    }
    if (supervisor != nullptr) supervisor->DoCommand(theCommand);
}

void CStackCrawlPane::UpdateMenus() {
    CGridSelectorFix::UpdateMenus();
    if (gBartender == nullptr || selection < 1 || selection > numItems) return;
    gBartender->EnableCmd(kCmdCopyFrame);
    Str255 text;
    GetIndString(text, kCopyTextList, kCopyTextItem);
    if (text[0] > 0) gBartender->SetCmdText(kCmdCopyFrame, text);
}

// Answers true whatever the base class answers.
Boolean CStackCrawlPane::BecomeGopher(Boolean becoming) {
    CGridSelectorFix::BecomeGopher(becoming);
    return true;
}

// The selected frame is highlighted while the pane is active: the next drawing shows it.
void CStackCrawlPane::Activate() {
    CGridSelectorFix::Activate();
    Refresh();
}

void CStackCrawlPane::Deactivate() {
    CGridSelectorFix::Deactivate();
    Refresh();
}
