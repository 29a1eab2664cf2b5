// dialogs/DialogTabs.cpp
#include "dialogs/DialogTabs.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dialogs/tabs/CTabGrid.h"
#include "framework/core/CList.h"
#include "framework/dialogs/CDialogDirector.h"
#include "framework/windows/CDirector.h"
#include "model/blocktypes/CVocab.h"
#include "modelwindow/CRunSetupDialog.h"

// Lends the tab strip and canvas of block dialogs to program dialogs. DialogTabs makes a CTabGrid
// and a CTabbedDlgPane in the same window, and SetStripCanvas joins them through the strip's host
// pointer, after which the strip can drive the canvas. Arguments arrive as general pane types, so
// their class is checked before a cast and a strip of another class is ignored.
DEFINE_CLASS_INFO(CTabbedDlgPane, CKorvanDlgPane)

void CTabbedDlgPane::SetTabView(int16_t tab) {
    std::vector<CView*> hidden;
    for (int32_t i = 1; subviews != nullptr && i <= subviews->GetNumItems(); ++i) {
        auto* view = static_cast<CView*>(subviews->NthItem(i));
        // Noted before the base class switches tabs, because that shows the items of tab 0 again,
        // including those the dialog had hidden.
        if (view->tabNumber == 0 && !view->visible) hidden.push_back(view);
    }
    CKorvanDlgPane::SetTabView(tab);
    for (CView* view : hidden) view->Hide();
}

void CTabbedDlgPane::ScrollHomeAndRedraw() {
    const LongPt home{0, 0};
    // Scrolls without drawing, since Refresh repaints the whole canvas anyway.
    ScrollTo(&home, false);
    Refresh();
}

void CTabbedDlgPane::BeginDialogAgain() {
    // MakeCanvas passes the window as enclosure, and the window's supervisor is the director.
    CBureaucrat* director = enclosure != nullptr ? enclosure->supervisor : nullptr;
    if (director != nullptr && member(director, CDialogDirector))
        static_cast<CDialogDirector*>(director)->BeginDialog();
}

int16_t CTabbedDlgPane::ContentsWidth() {
    // Cut at 32767, so that a wider canvas does not turn negative in 16 bits.
    return static_cast<int16_t>(std::min<int32_t>(bounds.right - bounds.left, INT16_MAX));
}

CPane* DialogTabs::MakeTabStrip(CView* window, CObject* record, CDirector* director) {
    if (record == nullptr || !member(record, CVocab)) return nullptr;
    auto* strip = new CTabGrid;
    // The director hears the tab commands; no block is told of a tab change.
    strip->ITabGrid(window, director, static_cast<CVocab*>(record), nullptr, nullptr, nullptr);
    // Laid out now, so that the canvas goes below every row of tabs.
    strip->CalcTabPositions(static_cast<int16_t>(strip->frame.right - strip->frame.left));
    // ChangeSize takes the change of each edge and not a new size: a strip 22 high that needs 60
    // moves its bottom edge by 38.
    if (strip->height != strip->stripHeight) {
        const Rect grow{0, 0, static_cast<int16_t>(strip->stripHeight - strip->height), 0};
        strip->ChangeSize(&grow, false);
    }
    return strip;
}

CPanorama* DialogTabs::MakeCanvas(CView* window) {
    auto* canvas = new CTabbedDlgPane;
    canvas->IKorvanDlgPane(window, window, 0, 0, 0, 0, sizELASTIC, sizELASTIC, nullptr);
    return canvas;
}

void DialogTabs::SetStripCanvas(CPane* strip, CPanorama* canvas) {
    if (strip == nullptr || !member(strip, CTabGrid)) return;
    // A canvas of another class clears the host, so the strip does not keep an earlier one.
    static_cast<CTabGrid*>(strip)->host = member(canvas, CTabbedDlgPane) ? static_cast<CTabbedDlgPane*>(canvas) : nullptr;
}

void DialogTabs::ChangeTab(CPane* strip, int32_t tab) {
    if (strip == nullptr || !member(strip, CTabGrid)) return;
    static_cast<CTabGrid*>(strip)->ChangeSelection(static_cast<int16_t>(tab));
}

bool DialogTabs::IsRunSetupDialog(CDirector* director) { return member(director, CRunSetupDialog); }
