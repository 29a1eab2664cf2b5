// devtools/debugger/CStackCrawlPane.cpp
#include "devtools/debugger/CStackCrawlPane.h"

#include <cstring>
#include <string>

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
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/DebugInfo.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

DEFINE_CLASS_INFO(CStackCrawlPane, CGridSelectorFix)

namespace {

constexpr int32_t kScopeHead = 88;   // tag, size, first and last line, include, name (64), count
constexpr int32_t kScopeFirst = 8, kScopeLast = 12, kScopeFile = 16, kScopeName = 20;

int32_t Word(const uint8_t* p, int32_t at, bool swapped) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return static_cast<int32_t>(swapped ? __builtin_bswap32(v) : v);
}

void Append(Str255 to, const unsigned char* bytes, size_t n) {
    n = std::min<size_t>(n, 255u - to[0]);
    std::memcpy(to + 1 + to[0], bytes, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}
void AppendP(Str255 to, ConstStr255Param s) { Append(to, s + 1, s[0]); }

}  // namespace

int32_t FindFuncFromLineNum(Handle dbug, int32_t line, int32_t includeNumber, Str255 name) {
    name[0] = 0;
    int32_t statics, firstFunction, include;
    const bool swapped = CalcDBUGOffsets(dbug, &statics, &firstFunction, &include) != 0;
    if (firstFunction == 0 || dbug == nullptr || *dbug == nullptr) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(*dbug);
    for (int32_t at = firstFunction; at <= include - kScopeHead;) {
        const int32_t size = Word(p, at + 4, swapped);
        if (size < kScopeHead || size > include - at) break;
        if (line >= Word(p, at + kScopeFirst, swapped) && line <= Word(p, at + kScopeLast, swapped) &&
            Word(p, at + kScopeFile, swapped) == includeNumber) {
            const uint8_t n = std::min<uint8_t>(p[at + kScopeName], 63);
            name[0] = n;
            std::memcpy(name + 1, p + at + kScopeName + 1, n);
            return at;
        }
        at += size;
    }
    return 0;
}

void CStackCrawlPane::IStackCrawlPane(int16_t left, int16_t top, int16_t width, int16_t height,
                                      CDebugSourceDoc* anOwner) {
    owner = anOwner;
    busy = false;
    itsScroll = new CScrollPane;
    itsScroll->IScrollPane(anOwner->window, anOwner, width, height, left, top, sizFIXEDLEFT, sizFIXEDTOP, true, true,
                           false);
    IGridSelectorFix(itsScroll, anOwner, 0, 0, sizELASTIC, sizELASTIC, 0, 0, 1, 1, kStackCrawlCellWidth,
                     kStackCrawlCellHeight);
    numItems = 0;
    rows = 0;
    itsScroll->InstallPanorama(this);
    FitToEnclosure(true, true);
    SetGridOn(false);
    wantsClicks = true;
}

CFastStack* CStackCrawlPane::Stack() {
    return gActiveModelWorkSht != nullptr ? gActiveModelWorkSht->blockCallStack : nullptr;
}

int32_t CStackCrawlPane::WordAt(int32_t index) {
    CFastStack* stack = Stack();
    if (stack == nullptr || index < 0 || index >= stack->GetNumItems()) return 0;
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(stack->TopOfStack(stack->GetNumItems() - index)));
}

int32_t CStackCrawlPane::FrameRecord(int16_t item) {
    CFastStack* stack = Stack();
    if (stack == nullptr || item < 1) return -1;
    int32_t n = 0;
    for (int32_t at = 0; at + kDebugRecordWords <= stack->GetNumItems(); at += kDebugRecordWords)
        if (((WordAt(at + 1) & kDebugKindMask) >> kDebugKindShift) == kDebugFrameRecord && ++n == item) return at;
    return -1;
}

CBlock* CStackCrawlPane::FrameBlock(int16_t item) {
    const int32_t at = FrameRecord(item);
    if (at < 0 || gActiveModelWorkSht == nullptr) return nullptr;
    CKorvanArray* blocks = gActiveModelWorkSht->TopWorkSht()->globalBlocks;
    const int32_t index = WordAt(at);
    if (blocks == nullptr || index < 1 || index > blocks->GetNumItems()) return nullptr;
    CObject* o = static_cast<CObject*>(blocks->NthItem(index));
    return o != nullptr && member(o, CBlock) ? static_cast<CBlock*>(o) : nullptr;
}

int32_t CStackCrawlPane::GetNameOffset(int16_t item, Str255 name, int32_t* globalIndex, int32_t* line) {
    name[0] = 0;
    const int32_t at = FrameRecord(item);
    if (at < 0) return 0;
    *globalIndex = WordAt(at);
    CFastStack* stack = Stack();
    // The line of a frame that called on is that of its call; the last frame's is the stop.
    const int32_t frameLine = at + kDebugRecordWords < stack->GetNumItems()
                                  ? WordAt(at + kDebugRecordWords + 1) & kDebugLineMask
                                  : gDebuggerLastLineNum;
    if (line != nullptr) *line = frameLine;
    CBlock* block = FrameBlock(item);
    if (block == nullptr || block->itsVocab == nullptr) return 0;
    Handle dbug = block->itsVocab->Res(kVocabDBUG);
    if (dbug == nullptr) return 0;
    return FindFuncFromLineNum(dbug, frameLine, WordAt(at + 2), name);
}

void CStackCrawlPane::RowText(int16_t item, Str255 text) {
    text[0] = 0;
    CBlock* block = FrameBlock(item);
    if (block == nullptr) return;
    Str255 function, part;
    int32_t index = 0, line = 0;
    GetNameOffset(item, function, &index, &line);
    block->GetIndexString(part);
    AppendP(text, part);
    block->GetName(part);
    AppendP(text, part);
    Append(text, reinterpret_cast<const unsigned char*>("   "), 3);
    AppendP(text, function);
    GetIndString(part, kDebuggerStrings, kStackLineItem);
    AppendP(text, part);
    const std::string number = std::to_string(line);
    Append(text, reinterpret_cast<const unsigned char*>(number.data()), number.size());
}

void CStackCrawlPane::UpdateDisplay() {
    int16_t count = 0;
    CFastStack* stack = Stack();
    if (owner->itsBlock != nullptr && stack != nullptr) {
        for (int32_t at = 0; at + kDebugRecordWords <= stack->GetNumItems(); at += kDebugRecordWords)
            if (((WordAt(at + 1) & kDebugKindMask) >> kDebugKindShift) == kDebugFrameRecord) ++count;
    }
    numItems = count;
    if (!busy && stack != nullptr && stack->GetNumItems() >= kDebugRecordWords) {
        const int32_t last = stack->GetNumItems() - kDebugRecordWords;
        owner->shownInclude = WordAt(last + 2);
        owner->shownFrame = WordAt(last + 3);
    }
    rows = count;
    columns = 1;
    const LongRect cells{1, 1, static_cast<int32_t>(count) + 1, 2};
    SetBounds(&cells);
    if (!busy) {
        selection = count;
        ScrollToSelection();
    }
    Refresh();
}

void CStackCrawlPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    const int16_t item = FindItem(hitPt);
    if (item < 1 || item > numItems) return;
    CGridSelectorFix::DoClick(hitPt, modifierKeys, when);
    CBreakPointMargin* margin = owner->Margin();
    if (selection == numItems) {
        owner->shownFrame = owner->stopFrame;
        owner->shownInclude = owner->stopInclude;
        owner->UpdateDisplay(owner->stopBlock);
        if (margin != nullptr) margin->ShowStep(owner->stopLine);
        gDebugState = kDebugRunToBreakpoint;
        return;
    }
    // The call record that the selected frame made on the way to the stop.
    const int32_t call = FrameRecord(selection) + kDebugRecordWords;
    const int32_t index = WordAt(call);
    const int32_t line = WordAt(call + 1) & kDebugLineMask;
    owner->shownInclude = WordAt(call + 2);
    owner->shownFrame = WordAt(call + 3);
    busy = true;
    CBlock* block = nullptr;
    if (gActiveModelWorkSht != nullptr) {
        CKorvanArray* blocks = gActiveModelWorkSht->TopWorkSht()->globalBlocks;
        if (blocks != nullptr && index >= 1 && index <= blocks->GetNumItems()) {
            CObject* o = static_cast<CObject*>(blocks->NthItem(index));
            if (o != nullptr && member(o, CBlock)) block = static_cast<CBlock*>(o);
        }
    }
    owner->UpdateDisplay(block);
    if (margin != nullptr) margin->ShowStep(line);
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

void CStackCrawlPane::DoCommand(int32_t theCommand) {
    if (supervisor != nullptr) supervisor->DoCommand(theCommand);
}

// Copy has nothing to copy from this pane: it stays as the window leaves it.
void CStackCrawlPane::UpdateMenus() { CGridSelectorFix::UpdateMenus(); }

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
