// dialogs/CDlgDlgPane.cpp
#include "dialogs/CDlgDlgPane.h"

#include <algorithm>

#include "dialogs/CKorvanDlgDoc.h"
#include "framework/core/CList.h"
#include "framework/views/CPaneBorder.h"
#include "framework/windows/CWindow.h"

DEFINE_CLASS_INFO(CDlgDlgPane, CBreakDlgPane)

namespace {
// The window is this much larger than the dialog's contents (the scroll bars).
constexpr int16_t kWindowExtra = 16;
}  // namespace

void CDlgDlgPane::IDlgDlgPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                              int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                              CWorkSht* owner) {
    IBreakDlgPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, owner);
    showPageNumbers = false;
    openBeforePrinting = false;
    document = member(aSupervisor, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(aSupervisor) : nullptr;
}

void CDlgDlgPane::GetPaneSize(int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    if (subviews == nullptr || subviews->GetNumItems() == 0) return;
    bool any = false;
    LongRect all{};
    for (int32_t i = 1; i <= subviews->GetNumItems(); ++i) {
        CView* v = static_cast<CView*>(subviews->NthItem(i));
        if (!member(v, CPane)) continue;
        CPane* pane = static_cast<CPane*>(v);
        LongRect f = pane->frame;
        pane->FrameToEnclR(&f);
        if (f.left >= kTabParkedLeft) continue;   // hidden, or waiting for its tab
        if (!any) {
            all = f;
            any = true;
        } else {
            all = {std::min(all.top, f.top), std::min(all.left, f.left), std::max(all.bottom, f.bottom),
                   std::max(all.right, f.right)};
        }
    }
    *width = all.right + 1;
    *height = all.bottom + 1;
}

CBlock* CDlgDlgPane::GetBlockFromView(CView* item) {
    if (item == nullptr || document == nullptr) return nullptr;
    return document->itsBlock;
}

void CDlgDlgPane::ScrollHomeAndRedraw() {
    const LongPt home{0, 0};
    ScrollTo(&home, false);
    Refresh();
}

void CDlgDlgPane::BeginDialogAgain() {
    if (document != nullptr) document->BeginKorvanDialog();
}

int16_t CDlgDlgPane::ContentsWidth() {
    int32_t width = 0, height = 0;
    GetPaneSize(&width, &height);
    return static_cast<int16_t>(std::min<int32_t>(width, INT16_MAX));
}

void CDlgDlgPane::LimitWindowSize(int16_t stripHeight) {
    CView* v = enclosure;
    while (v != nullptr && !member(v, CWindow)) v = v->enclosure;
    if (v == nullptr) return;
    auto* window = static_cast<CWindow*>(v);
    const LongRect b = bounds;
    const Rect limits{50, 50, static_cast<int16_t>(b.bottom - b.top + stripHeight + kWindowExtra),
                      static_cast<int16_t>(b.right - b.left + kWindowExtra)};
    window->SetSizeRect(&limits);
}
