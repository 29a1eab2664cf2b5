// devtools/structure/CBreakPointMargin.cpp
#include "devtools/structure/CBreakPointMargin.h"

#include <cstring>

#include "blockcall/NoValue.h"
#include "shell/ErrorState.h"
#include "shell/TextToNumber.h"
#include "framework/core/CList.h"
#include "framework/fastedit/CFastEditUndo.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Draws the strip beside a source pane and turns a click on it into a breakpoint set or removed.
// For each covered line Draw asks LineIsCode whether the debug table lists it, then asks the block
// for a breakpoint there and picks the mark. DoClick makes the same line test and passes the line
// hit to AddBreakpoint, which edits the model's list and tells the debugger window. Lines count
// from 1 and become rows by subtracting the code pane's scroll position, so marks and click
// targets agree only while they share one lineHeight.
DEFINE_CLASS_INFO(CBreakPointMargin, BClickMargin)

namespace {

constexpr RGBColor kMarginGrey{50000, 50000, 50000};
constexpr RGBColor kDividerGrey{40000, 40000, 40000};
constexpr RGBColor kBlackRGB{0, 0, 0};
// Halves truncate toward zero, as the drawing rules ask.
constexpr int16_t Half(int32_t v) { return static_cast<int16_t>(v / 2); }

// Copies the four bytes out, so the word need not be aligned, and reverses them when the table was
// written in the other byte order.
int32_t Word(const uint8_t* p, int32_t at, bool swapped) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return static_cast<int32_t>(swapped ? __builtin_bswap32(v) : v);
}

// Null both for no object and for one of another class, so callers need a single test.
CBlock* AsBlock(CObject* o) { return o != nullptr && member(o, CBlock) ? static_cast<CBlock*>(o) : nullptr; }

// A block without a worksheet asks with a null document. Callers test the result for null even
// when they asked for the list to be made.
CBreakPointList* ModelList(CBlock* block, Boolean create) {
    CObject* doc = block->itsWorkSht != nullptr ? reinterpret_cast<CObject*>(block->itsWorkSht->modelDoc) : nullptr;
    return TheModelDocuments().BreakpointsOf(doc, create);
}

// A breakpoint without a condition and without an earliest time stops whenever reached.
Boolean BreakPointIsPlain(CBlock* block, int32_t n) {
    CBreakPointList* list = ModelList(block, false);
    Handle h = list != nullptr ? list->Record(n) : nullptr;
    // A missing list or record, or one too short to hold the fields read below, counts as plain
    // and gets the full disc.
    if (h == nullptr || *h == nullptr || GetHandleSize(h) < breakpoint::kMinimumSize) return true;
    const auto* r = reinterpret_cast<const uint8_t*>(*h);
    double earliest;
    std::memcpy(&earliest, r + breakpoint::kEarliest, 8);
    // Not-a-number in the time field stands for no earliest time, and a compare byte of 0 for no
    // condition.
    return r[breakpoint::kCompare] == 0 && isNan(earliest);
}

}  // namespace

void CBreakPointMargin::IBreakPointMargin(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth,
                                          int16_t aHeight, int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing,
                                          SizingOption aVSizing, CObject* block, MarginDocument* debugDoc) {
    IClickMargin(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing);
    lineHeight = kDefaultMarginLineHeight;
    itsBlock = block;
    itsDebugDoc = debugDoc;
    codePane = nullptr;
    // The strip has no width and no code pane until InstallMargin runs; Draw and DoClick return
    // early until then.
    marginWidth = 0;
    stepLine = 0;
}

void CBreakPointMargin::InstallMargin(CFastEditUndo* aCodePane, int16_t width) {
    codePane = aCodePane;
    // An installed width of 20 gives a drawn strip of 16, and the plain gap of 4 gives 0.
    marginWidth = static_cast<int16_t>(width - 4);
    if (codePane == nullptr) return;
    codePane->Offset(width, 0, false);
    // The pane has just moved right by the width, so its right side is pulled in by as much and
    // its right edge stays where it was.
    const Rect narrower{0, 0, 0, static_cast<int16_t>(-width)};
    codePane->ChangeSize(&narrower, false);
}

void CBreakPointMargin::ChangeBlock(CObject* block) {
    itsBlock = block;
    Refresh();
}

// Only redraws: the marks are read from the block at each drawing and none are held here.
void CBreakPointMargin::DeleteBreakPoints() { Refresh(); }

// --- Lines -------------------------------------------------------------------------------------------------------

void CBreakPointMargin::RefreshLineHeight() {
    // lineHeight is a divisor in CoveredLines and DoClick, so a height of zero or less must not
    // reach it.
    const int16_t h = codePane != nullptr ? codePane->LineHeight() : 0;
    lineHeight = h > 0 ? h : kDefaultMarginLineHeight;
}

void CBreakPointMargin::CoveredLines(const Rect& area, int32_t* first, int32_t* last) {
    // As the code pane counts them, with this margin's line height (a pane whose scale is
    // not positive counts rows of 12).
    const int32_t top = codePane != nullptr ? codePane->position.v : 0;
    *first = area.top / lineHeight + top + 1;
    *last = area.bottom / lineHeight + top + 1;
}

Rect CBreakPointMargin::MarkRect(int32_t line) {
    RefreshLineHeight();
    const int32_t r = line - 1 - (codePane != nullptr ? codePane->position.v : 0);
    return Rect{static_cast<int16_t>(r * lineHeight + 2), 0, static_cast<int16_t>((r + 1) * lineHeight + 1),
                static_cast<int16_t>(marginWidth - 1)};
}

Rect CBreakPointMargin::ClickRect(int32_t line) {
    RefreshLineHeight();
    const int32_t r = line - 1 - (codePane != nullptr ? codePane->position.v : 0);
    Rect box{static_cast<int16_t>(r * lineHeight), 0, static_cast<int16_t>((r + 1) * lineHeight - 1),
             static_cast<int16_t>(marginWidth - 1)};
    // The inset leaves a gap between the targets of neighbouring lines, so one point can hit one
    // line at most. Row 2 at 12 pixels a line is 24 to 35 before it and 26 to 33 after.
    InsetRect(&box, 2, 2);
    return box;
}

Rect CBreakPointMargin::DiscRect(int32_t line) {
    const Rect mark = MarkRect(line);
    // For a strip of 16 and lines of 12, side is 4. A mark with its top at 26 then puts the box at
    // 30 to 34, and the negative inset grows it to a disc 8 pixels across, from 28 to 36.
    const int16_t side = static_cast<int16_t>(marginWidth - 12);
    const int16_t top = static_cast<int16_t>(mark.top + Half(lineHeight) - Half(side));
    Rect disc{top, 8, static_cast<int16_t>(top + side), static_cast<int16_t>(marginWidth - 4)};
    InsetRect(&disc, -2, -2);
    return disc;
}

Boolean CBreakPointMargin::LineIsCode(int32_t line) {
    if (itsDebugDoc == nullptr) return false;
    Handle dbug = itsDebugDoc->DebugInfo();
    if (dbug == nullptr) return false;
    // A resource handle can be purged and then points to null; loading it again may fail, hence
    // the second test.
    if (*dbug == nullptr) LoadResource(dbug);
    if (*dbug == nullptr) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(*dbug);
    const int32_t size = GetHandleSize(dbug);
    if (size < 12) return false;
    uint32_t tag;
    std::memcpy(&tag, p, 4);
    // The tag also settles the byte order: if it matches only when reversed, each later word is
    // reversed too.
    if (tag != 'LINE' && tag != __builtin_bswap32('LINE')) return false;
    const bool swapped = tag != 'LINE';
    const int32_t chunk = Word(p, 4, swapped);
    const int32_t count = Word(p, 8, swapped);
    // A line number alone is not enough, since the same number can occur in several texts; the
    // include number tells them apart.
    const int32_t include = itsDebugDoc->ShownInclude();
    // Entries past the chunk's or the resource's end are not read.
    const int32_t end = chunk < size ? chunk : size;
    // After the 12 byte header each entry is 8 bytes, a line and an include number. With an end of
    // 28 the entries at 12 and 20 are read, however many more the count claims.
    for (int32_t i = 0, at = 12; i < count && at <= end - 8; ++i, at += 8)
        if (Word(p, at, swapped) == line && Word(p, at + 4, swapped) == include) return true;
    return false;
}

// --- Drawing -----------------------------------------------------------------------------------------------------

void CBreakPointMargin::Draw(Rect* area) {
    CBlock* block = AsBlock(itsBlock);
    if (itsDebugDoc == nullptr || block == nullptr || codePane == nullptr) return;
    RGBBackColor(&kMarginGrey);
    RGBForeColor(&kBlackRGB);
    Rect erase = *area;
    erase.right = static_cast<int16_t>(marginWidth - 2);
    EraseRect(&erase);
    RefreshLineHeight();
    int32_t first, last;
    CoveredLines(*area, &first, &last);
    const int32_t include = itsDebugDoc->ShownInclude();
    for (int32_t line = first; line <= last; ++line) {
        const Rect mark = MarkRect(line);
        EraseRect(&mark);
        if (LineIsCode(line)) {
            // The index is 0 for no breakpoint, positive for an enabled one and negative for a
            // disabled one, which gets the ring without the red.
            const int32_t idx = block->LineIsBreakPoint(line, include, false, 0);
            if (idx == 0) {
                MoveTo(8, static_cast<int16_t>(mark.top + Half(lineHeight)));
                Line(static_cast<int16_t>(marginWidth - 12), 0);
            } else {
                const Rect disc = DiscRect(line);
                if (idx > 0) {
                    ForeColor(redColor);
                    // QuickDraw measures angles clockwise from the top, so an arc from 180 through
                    // 180 more fills the left half.
                    if (BreakPointIsPlain(block, idx)) PaintOval(&disc);
                    else PaintArc(&disc, 180, 180);
                }
                ForeColor(blackColor);
                FrameOval(&disc);
                RGBForeColor(&kBlackRGB);
            }
        }
        if (stepLine != 0 && stepLine == line) {
            const int16_t mid = static_cast<int16_t>(mark.top + Half(mark.bottom - mark.top));
            // A box of 16 by 16 centred on the mark. It is plotted after the dash or disc and so
            // lies over them.
            const Rect icon{static_cast<int16_t>(mid - 7), -2, static_cast<int16_t>(mid + 9), 14};
            PlotIconID(&icon, kAlignNone, kTransformNone,
                       stepLine == itsDebugDoc->StopLine() ? kStopLineIcon : kShownLineIcon);
        }
    }
    RGBForeColor(&kDividerGrey);
    MoveTo(static_cast<int16_t>(marginWidth - 2), area->top);
    LineTo(static_cast<int16_t>(marginWidth - 2), area->bottom);
    // Black on white is put back here for the last line, and for whatever draws next in this port.
    ForeColor(blackColor);
    BackColor(whiteColor);
    MoveTo(static_cast<int16_t>(marginWidth - 1), area->top);
    LineTo(static_cast<int16_t>(marginWidth - 1), area->bottom);
}

// --- Clicks ------------------------------------------------------------------------------------------------------

CPane* CBreakPointMargin::NearbyCode(Point where, Point* pinned) {
    if (subviews == nullptr) return nullptr;
    const int32_t n = subviews->GetNumItems();
    for (int32_t i = 1; i <= n; ++i) {
        CObject* sub = subviews->NthItem(i);
        // Subviews that are not panes are passed over; the first pane found decides the result,
        // near or not.
        if (!member(sub, CPane)) continue;
        auto* pane = static_cast<CPane*>(sub);
        Rect r{};
        pane->FrameToWindR(&pane->aperture, &r);
        Point p = where;
        if (p.h < r.left) p.h = r.left;
        // For an empty rectangle right - 1 would lie left of its left edge, so the point is pinned
        // to the left edge instead; the vertical test does the same.
        if (p.h > r.right - 1) p.h = static_cast<int16_t>(r.right > r.left ? r.right - 1 : r.left);
        if (p.v < r.top) p.v = r.top;
        if (p.v > r.bottom - 1) p.v = static_cast<int16_t>(r.bottom > r.top ? r.bottom - 1 : r.top);
        *pinned = p;
        // Only the shift to the right is measured. With the pane's left edge at 24, a click at 21
        // moves by 3 and is passed on, while one at 20 moves by 4 and is not.
        return p.h - where.h < 4 ? pane : nullptr;
    }
    return nullptr;
}

void CBreakPointMargin::DispatchClick(EventRecord* macEvent) {
    if (FindSubview(macEvent->where) != nullptr) {
        CPane::DispatchClick(macEvent);
        return;
    }
    Point pinned{};
    CPane* code = NearbyCode(macEvent->where, &pinned);
    if (code == nullptr) {
        // With no subviews there is no code to serve and the click is dropped. Otherwise it is too
        // far from the code and is the strip's own.
        if (subviews == nullptr || subviews->GetNumItems() == 0) return;
        CPane::DispatchClick(macEvent);
        return;
    }
    // The event itself is changed, so the code pane sees a click inside its own bounds.
    macEvent->where = pinned;
    code->DispatchClick(macEvent);
}

// Takes the same branches as DispatchClick, so the cursor matches the place a click would go to.
void CBreakPointMargin::DispatchCursor(Point where, RgnHandle mouseRgn) {
    if (FindSubview(where) != nullptr) {
        CPane::DispatchCursor(where, mouseRgn);
        return;
    }
    Point pinned{};
    CPane* code = NearbyCode(where, &pinned);
    if (code == nullptr) {
        if (subviews == nullptr || subviews->GetNumItems() == 0) return;
        CPane::DispatchCursor(where, mouseRgn);
        return;
    }
    code->DispatchCursor(pinned, mouseRgn);
}

void CBreakPointMargin::DoClick(Point hitPt, int16_t, int32_t) {
    if (itsDebugDoc == nullptr || codePane == nullptr) return;
    RefreshLineHeight();
    LongRect whole{};
    codePane->GetFrame(&whole);
    const int32_t first = codePane->position.v + 1;
    // One line more than fits whole, to take in a partly shown last row: a frame 120 high with
    // lines of 12 tests 11 lines.
    const int32_t last = first + static_cast<int32_t>((whole.bottom - whole.top) / lineHeight);
    for (int32_t line = first; line <= last; ++line) {
        const Rect box = ClickRect(line);
        if (LineIsCode(line) && PtInRect(hitPt, &box)) AddBreakpoint(line);
    }
}

// --- Breakpoints -------------------------------------------------------------------------------------------------

void CBreakPointMargin::AddBreakpoint(int32_t line) {
    CBlock* block = AsBlock(itsBlock);
    if (itsDebugDoc == nullptr || block == nullptr) return;
    // The model's first breakpoint makes its list.
    CBreakPointList* list = ModelList(block, true);
    if (list == nullptr) return;
    const int32_t include = itsDebugDoc->ShownInclude();
    const int32_t idx = block->LineIsBreakPoint(line, include, false, 0);
    // A disabled breakpoint is removed by a click as well, not enabled: an index of -3 deletes
    // record 3.
    if (idx == 0) list->AppendBreakpoint(block->globalIndex, line, include);
    else list->DeleteRecord(idx < 0 ? -idx : idx);
    if (block->itsWorkSht != nullptr) block->itsWorkSht->SetDirty();
    itsDebugDoc->BreakpointsChanged();
    Refresh();
}

void CBreakPointMargin::ShowStep(int32_t line) {
    stepLine = line;
    // A line past the end of the text does not scroll the pane. LineStart counts lines from 0, and
    // the empty selection at the line's start serves only to scroll there.
    if (line != 0 && codePane != nullptr && line <= codePane->numLines) {
        codePane->Prepare();
        const int32_t start = codePane->LineStart(line - 1);
        codePane->SelectSilent(start, start);
        codePane->ScrollToSelection();
    }
    // A block's own debugger window scrolls to the line but marks no stop.
    if (itsDebugDoc == nullptr || !itsDebugDoc->HasStackCrawl()) stepLine = 0;
    // Draws at once instead of calling Refresh, so the mark moves before this method returns.
    LongRect frameRect{};
    GetFrame(&frameRect);
    Rect all{};
    FrameToWindR(&frameRect, &all);
    if (ReallyVisible()) DrawAll(&all);
    if (itsDebugDoc != nullptr && gInBlock) myAbort();
}
