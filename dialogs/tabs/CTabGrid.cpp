// dialogs/tabs/CTabGrid.cpp
#include "dialogs/tabs/CTabGrid.h"

#include <algorithm>
#include <cstring>

#include "dialogs/tabs/CTabEditDlg.h"
#include "dialogs/tabs/TabHosts.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "shell/host/SystemColors.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Holds the tab names, wraps them into overlapping rows, draws them and turns clicks into tab
// changes or the edit dialog. CalcTabPositions measures the names and LayOutTabs derives tabRows,
// tabRects and stripHeight, which drawing and hit testing only read. A change to the names, their
// number or the selection therefore needs a new layout before the next drawing. The arrays are
// indexed by tab number from 1 to numTabs, and slot 0 of the names is kept for the block type's
// string.
DEFINE_CLASS_INFO(CTabGrid, CPane)

int16_t lastClickedTab = 0;

namespace {

constexpr int16_t kTabTextSize = 12;       // the dialog font's size
constexpr int16_t kFirstLeft = 6;
constexpr int16_t kTabPadding = 20;        // added to a name's width when laying out
constexpr int16_t kTabExtra = 24;          // a tab's width over its name's
constexpr int16_t kWrapMargin = 20;
constexpr int16_t kRowIndent = 20;         // even layout rows are shifted right
constexpr int16_t kTabOverhang = 6;        // rows overlap by this much
constexpr int16_t kCorner = 10;
constexpr int16_t kPrintOpening = 7;
constexpr uint16_t kDisabledGray = 25000;
constexpr uint16_t kRowLineGray = 0x8888;

// Cuts at 31 characters, the most a Str31 can hold, so longer input cannot run into the next name.
void CopyName(Str31 to, ConstStr255Param from) {
    const uint8_t n = std::min<uint8_t>(from[0], 31);
    to[0] = n;
    std::memcpy(to + 1, from + 1, n);
}

// Saves the pen, the colours and the clip of the current port and puts them back.
class SavedDrawing {
public:
    // GetClip copies into an existing region, so one must be allocated first. SetClip copies it
    // back, after which the destructor can dispose of it.
    SavedDrawing() : clip_(NewRgn()) {
        GetPenState(&pen_);
        GetForeColor(&fore_);
        GetBackColor(&back_);
        GetClip(clip_);
    }
    ~SavedDrawing() {
        SetPenState(&pen_);
        RGBForeColor(&fore_);
        RGBBackColor(&back_);
        SetClip(clip_);
        DisposeRgn(clip_);
    }
    SavedDrawing(const SavedDrawing&) = delete;
    SavedDrawing& operator=(const SavedDrawing&) = delete;

private:
    PenState pen_{};
    RGBColor fore_{}, back_{};
    RgnHandle clip_;
};

}  // namespace

void CTabGrid::ITabGrid(CView* anEnclosure, CBureaucrat* aSupervisor, CVocab* source, CBlock* block,
                        TabStripHost* aHost, TabEditorHost* anEditor) {
    tabSource = source;
    itsBlock = block;
    itsScrollPane = nullptr;
    host = aHost;
    editor = anEditor;
    numTabs = 0;
    rowCount = 1;
    selectedRow = 1;
    stripHeight = kTabRowHeight + 2;
    // Runs up to and including kMaxTabs, since slot 0 comes on top of the 16 tabs.
    for (int i = 0; i <= kMaxTabs; ++i) {
        tabNames[i][0] = 0;
        tabDisabled[i] = 0;
        tabWidths[i] = 0;
        tabRows[i] = 1;
        tabRects[i] = Rect{0, 0, 0, 0};
    }
    IPane(anEnclosure, aSupervisor, 100, kTabRowHeight, 0, 0, sizELASTIC, sizFIXEDTOP);
    SetWantsClicks(true);
    selection = 0;
    if (enclosure != nullptr) FitToEnclosure(true, false);
    if (source != nullptr) {
        // Tabs past the sixteenth are left out. The names are copied, so later renames in the
        // strip do not reach the source by themselves.
        numTabs = std::min<int16_t>(source->GetNumTabs(), kMaxTabs);
        for (int16_t i = 0; i <= numTabs; ++i) {
            Str255 name;
            source->GetTabString(i, name);
            CopyName(tabNames[i], name);
        }
    }
}

void CTabGrid::Dispose() { CPane::Dispose(); }

// ---- Names ---------------------------------------------------------------------------------

void CTabGrid::GetTabString(int16_t index, Str255 name) {
    name[0] = 0;
    // An index out of range answers the empty string set above.
    if (index < 0 || index > numTabs) return;
    std::memcpy(name, tabNames[index], tabNames[index][0] + 1u);
}

void CTabGrid::SetTabString(int16_t index, ConstStr255Param name) {
    if (index < 0 || index > numTabs) return;
    CopyName(tabNames[index], name);
}

void CTabGrid::SetBlockTypeString(ConstStr255Param text) { CopyName(tabNames[0], text); }
int16_t CTabGrid::GetNumTabs() { return numTabs; }

Boolean CTabGrid::AddTab(ConstStr255Param name, int16_t* tab) {
    // At the limit `tab` is left untouched, so the caller must look at the result or give it a
    // value beforehand.
    if (numTabs >= kMaxTabs) return false;
    ++numTabs;
    tabDisabled[numTabs] = 0;
    CopyName(tabNames[numTabs], name);
    *tab = numTabs;
    return true;
}

void CTabGrid::DeleteTab(int16_t tab) {
    if (tab < 1 || tab > numTabs) return;
    // Names, widths and disabled flags move down together: deleting 2 from A B C D leaves A C D.
    // Rows and rectangles wait for the next layout, and `selection` is left to the caller.
    for (int16_t i = tab; i < numTabs; ++i) {
        std::memcpy(tabNames[i], tabNames[i + 1], sizeof(Str31));
        tabWidths[i] = tabWidths[i + 1];
        tabDisabled[i] = tabDisabled[i + 1];
    }
    tabNames[numTabs][0] = 0;
    tabDisabled[numTabs] = 0;
    --numTabs;
}

// ---- Layout ------------------------------------------------------------------------------------

void CTabGrid::CalcTabPositions(int16_t width) {
    if (tabSource == nullptr) return;
    // StringWidth measures in the current port, so this pane's port is made current and given the
    // same font, size and face that DrawTab uses. Other settings would give tabs that do not fit
    // their names.
    if (macPort != nullptr) Prepare();
    TextFont(systemFont);
    TextSize(kTabTextSize);
    TextFace(0);
    for (int16_t i = 1; i <= numTabs; ++i) tabWidths[i] = StringWidth(tabNames[i]);
    LayOutTabs(width);
    if (!BeingEdited() && host != nullptr) host->LimitWindowSize(stripHeight);
}

void CTabGrid::LayOutTabs(int16_t width) {
    // First pass: which row each tab falls in, wrapping when the next tab passes the edge.
    rowCount = 1;
    selectedRow = 1;
    // With a width of 200 the limit is 180. Three names 60 wide bring x to 86, then 166, then 246,
    // so the third tab starts row 2 and x returns to 86.
    int32_t x = kFirstLeft;
    for (int16_t i = 1; i <= numTabs; ++i) {
        x += tabWidths[i] + kTabPadding;
        if (x >= width - kWrapMargin) {
            x = tabWidths[i] + kTabPadding + kFirstLeft;
            ++rowCount;
        }
        tabRows[i] = rowCount;
        if (i == selection) selectedRow = rowCount;
    }
    // The current tab's row comes to the front, next to the items.
    if (selectedRow != 1) {
        for (int16_t i = 1; i <= numTabs; ++i) {
            if (tabRows[i] == 1) tabRows[i] = selectedRow;
            else if (tabRows[i] == selectedRow) tabRows[i] = 1;
        }
    }
    // Second pass: the rectangles, row R at the top and row 1 at the bottom.
    x = kFirstLeft;
    int16_t k = 1, indent = 0;
    const int16_t R = rowCount;
    for (int16_t i = 1; i <= numTabs; ++i) {
        int32_t left = x;
        x += tabWidths[i] + kTabPadding;
        if (x >= width - kWrapMargin) {
            x = tabWidths[i] + kTabPadding + kFirstLeft;
            indent = (k % 2 == 1) ? kRowIndent : 0;
            left = kFirstLeft;
            ++k;
        }
        const int16_t r = tabRows[i];
        Rect& t = tabRects[i];
        // In the same example tab 1 spans 6 to 90 and tab 2 86 to 170: neighbours overlap by 4, as
        // kTabExtra exceeds kTabPadding by that much.
        t.left = static_cast<int16_t>(left + indent);
        t.top = static_cast<int16_t>((R - r) * kTabRowHeight + (r == R ? 2 : 0));
        t.right = static_cast<int16_t>(left + tabWidths[i] + kTabExtra + indent);
        t.bottom = static_cast<int16_t>((R - r + 1) * kTabRowHeight + kTabOverhang);
        // The current tab is made larger all round to stand out. Tab 3 of the example grows from
        // 18 to 42 in height to 16 to 45, past the strip height of 38, so its lower edge falls
        // outside the strip.
        if (i == selection) {
            t.top = static_cast<int16_t>(t.top - 2);
            t.left = static_cast<int16_t>(t.left - 3);
            t.right = static_cast<int16_t>(t.right + 3);
            t.bottom = static_cast<int16_t>(t.bottom + 3);
        }
    }
    stripHeight = static_cast<int16_t>(rowCount * kTabRowHeight + 2);
}

void CTabGrid::AdjustToEnclosure(const Rect* delta) {
    // The layout uses the width the frame is about to get, before the base class applies `delta`.
    // The rows are then known when the height is compared: a strip 20 high that now needs two rows
    // grows by 18.
    CalcTabPositions(static_cast<int16_t>(frame.right + delta->right));
    CPane::AdjustToEnclosure(delta);
    if (height != stripHeight) {
        const Rect grow{0, 0, static_cast<int16_t>(stripHeight - height), 0};
        ChangeSize(&grow, true);
    }
}

// ---- Drawing ---------------------------------------------------------------------------------------

void CTabGrid::Draw(Rect*) {
    Prepare();
    SavedDrawing saved;
    PenNormal();
    if (printing) BackColor(whiteColor);
    else SetBackgroundToWindowsSystemColor(4);
    Rect all{};
    LongToQDRect(&frame, &all);
    EraseRect(&all);
    int16_t x0 = all.left, x1 = all.right;
    if (printing) {
        // On paper the line follows the width of the contents, not that of the strip.
        x0 = 3;
        x1 = static_cast<int16_t>((host != nullptr ? host->ContentsWidth() : all.right) + 3);
    }
    const RGBColor gray{kRowLineGray, kRowLineGray, kRowLineGray};
    // Goes from the back row at the top to row 1 at the bottom, so that each row covers the lower
    // ends of the one behind it. With two rows the lines lie at 19 and 37.
    for (int16_t v = rowCount; v >= 1; --v) {
        const auto lineAt = static_cast<int16_t>((rowCount - v + 1) * kTabRowHeight + 1);
        if (v != 1) {
            RGBForeColor(&gray);
            MoveTo(x0, lineAt);
            LineTo(x1, lineAt);
            ForeColor(blackColor);
        }
        // Right to left, so that a tab lies over the edge of its right neighbour. The current tab
        // is kept for the end.
        for (int16_t i = numTabs; i >= 1; --i)
            if (tabRows[i] == v && i != selection) DrawTab(i);
        Prepare();
        if (printing) BackColor(whiteColor);
        else SetBackgroundToWindowsSystemColor(4);
        // Clears all below the line, which cuts off the tab bottoms reaching past it before the
        // next row is drawn.
        const Rect below{static_cast<int16_t>(lineAt + 1), all.left, all.bottom, all.right};
        EraseRect(&below);
        if (v == 1) {
            ForeColor(blackColor);
            MoveTo(x0, static_cast<int16_t>(rowCount * kTabRowHeight + 1));
            LineTo(x1, static_cast<int16_t>(rowCount * kTabRowHeight + 1));
        }
    }
    if (selection >= 1 && selection <= numTabs) DrawTab(selection);   // over the line, open onto the items
}

void CTabGrid::DrawAll(Rect* area) {
    if (printing) BackColor(whiteColor);
    else SetBackgroundToWindowsSystemColor(4);
    CPane::DrawAll(area);
    // Leaves the background that DrawTab gives the current tab, not the one of the rest of the
    // strip.
    if (!printing) SetBackgroundToWindowsSystemColor(3);
}

void CTabGrid::DrawTab(int16_t tab) {
    if (tab < 0 || tab > numTabs) return;
    Prepare();
    SavedDrawing saved;
    TextFont(systemFont);
    TextSize(kTabTextSize);
    TextFace(0);
    if (!printing) SetBackgroundToWindowsSystemColor(tab == selection ? 3 : 4);
    const Rect r = tabRects[tab];
    // Clears whatever lies beneath the tab, including the line under row 1 when the current tab is
    // drawn last.
    EraseRoundRect(&r, kCorner, kCorner);
    if (tabDisabled[tab] != 0 && !printing) {
        const RGBColor dark{kDisabledGray, kDisabledGray, kDisabledGray};
        RGBForeColor(&dark);
    }
    MoveTo(static_cast<int16_t>(r.left + 10), static_cast<int16_t>(r.top + kTabTextSize + 1));
    const unsigned char empty[1] = {0};
    DrawString(tab == 0 ? empty : tabNames[tab]);
    // Only the name of a disabled tab is gray; the frame is black.
    ForeColor(blackColor);
    // Cuts the frame's bottom edge off by hand. A current tab ending at 45 is clipped at 38, the
    // height of a two-row strip, and so stays open towards the items. SavedDrawing puts the clip
    // back.
    if (printing && tab == selection) {
        const Rect open{r.top, r.left, static_cast<int16_t>(r.bottom - kPrintOpening), r.right};
        ClipRect(&open);
    }
    FrameRoundRect(&r, kCorner, kCorner);
}

void CTabGrid::DonePrinting() {
    CPane::DonePrinting();
    Refresh();
}

// ---- Selection and clicks ------------------------------------------------------------------------

int16_t CTabGrid::GetSelection() { return selection; }

int16_t CTabGrid::FindItem(Point where) {
    // Where two tabs overlap the lower number wins, which matches the left tab being drawn on top.
    for (int16_t i = 1; i <= numTabs; ++i) {
        Rect r = tabRects[i];
        r.bottom = static_cast<int16_t>(r.top + kTabRowHeight);   // the overlapping part does not count
        if (PtInRect(where, &r)) return i;
    }
    return 0;
}

void CTabGrid::DoClick(Point hitPt, int16_t, int32_t) {
    lastClickedTab = FindItem(hitPt);
    if (lastClickedTab == 0) {
        // lastClickedTab is 0 here, and the edit dialog takes index 0 as a request to add a tab.
        if (BeingEdited() && gClicks == 2) DoDoubleClick();   // a new tab
        return;
    }
    // Comes before the double click test, so a disabled tab cannot be opened for editing by
    // clicking either.
    if (tabDisabled[lastClickedTab] != 0) return;
    if (lastClickedTab == selection) {
        if (gClicks == 2) DoDoubleClick();
        return;
    }
    ChangeSelection(lastClickedTab);
    // The base fills the high word and the tab the low word before the sign is changed: tab 3
    // sends -983040003. The selection has already changed when the supervisor hears of it.
    if (supervisor != nullptr) supervisor->DoCommand(-(kTabCommandBase * 65536 + lastClickedTab));
}

// Depends on the tab DoClick has just stored.
void CTabGrid::DoDoubleClick() { EditTab(lastClickedTab); }

void CTabGrid::EditTab(int16_t tab) {
    if (!BeingEdited()) return;
    auto* dialog = new CTabEditDlg;
    // The call returns when the modal dialog is over and has disposed of itself, so `dialog` must
    // not be used afterwards.
    dialog->ITabEditDlg(this, tab);
}

void CTabGrid::ChangeSelection(int16_t tab) {
    if (tab < 1 || tab > numTabs) return;
    if (tab != selection) {
        selection = tab;
        // Needed even though no name changed: the new tab's row moves to the front and its
        // rectangle grows.
        CalcTabPositions(static_cast<int16_t>(frame.right - frame.left));
        const Boolean shown = ReallyVisible() && !printing;
        if (shown) Refresh();
        if (host != nullptr) {
            // A switch made while the strip is hidden or printing leaves the block's lastTab
            // alone.
            if (shown && itsBlock != nullptr) itsBlock->lastTab = static_cast<uint8_t>(tab);
            host->SetTabView(tab);
            host->ScrollHomeAndRedraw();
            if (shown) {
                if (itsBlock != nullptr) itsBlock->lastTab = static_cast<uint8_t>(tab);
                host->BeginDialogAgain();
            }
            // Comes last, so the block is told once the host has been given the new tab.
            if (itsBlock != nullptr) itsBlock->CallMod(kTabSwitchMessage, false, true);
        }
    }
    Refresh();
}

void CTabGrid::DisableTab(int16_t tab) {
    if (tab < 0 || tab > numTabs) return;
    // Only DoClick refuses a disabled tab. A current one stays selected, and ChangeSelection can
    // still go to it.
    tabDisabled[tab] = 1;
    Refresh();
}

void CTabGrid::EnableTab(int16_t tab) {
    if (tab < 0 || tab > numTabs) return;
    tabDisabled[tab] = 0;
    Refresh();
}
