// dialogs/CDlgDlgPane.cpp
#include "dialogs/CDlgDlgPane.h"

#include <algorithm>

#include "dialogs/CKorvanDlgDoc.h"
#include "framework/core/CList.h"
#include "framework/views/CPaneBorder.h"

DEFINE_CLASS_INFO(CDlgDlgPane, CBreakDlgPane)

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
