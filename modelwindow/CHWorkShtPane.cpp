// modelwindow/CHWorkShtPane.cpp
#include "modelwindow/CHWorkShtPane.h"

#include "framework/core/CKorvanArray.h"
#include "framework/text/TabText.h"
#include "framework/views/CPane.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CHStructureDoc.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Keeps the connector texts on a worksheet numbered in step with a block's connectors. The number
// is stored in each object, with no separate index, so finding or renumbering walks the
// worksheet's object list. Adding opens a gap in the numbers and deleting closes one, which keeps
// them consecutive from 1. The rest guards the current text edit record when focus changes,
// settles a finished text edit, and moves the enclosing scroll pane for printing.
DEFINE_CLASS_INFO(CHWorkShtPane, CWorkShtPane)

namespace {
constexpr int16_t kConTextFont = 3, kConTextSize = 9, kConTextFace = 1;   // bold
constexpr int16_t kRedrawMargin = 5;

// Items count from 1, and null ones are skipped. `f` may renumber objects but must not remove
// them: the next one would slip past the index.
template <typename F>
void ForEachObject(CWorkSht* ws, F f) {
    if (ws == nullptr || ws->objects == nullptr) return;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i))) f(o);
}
}  // namespace

void CHWorkShtPane::IHWorkShtPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                  int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                  CWorkSht* aWorkSht) {
    // Zeroed so that DonePrinting moves nothing if no origin was ever stored.
    printOrigin[0] = printOrigin[1] = 0;
    IWorkShtPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aWorkSht);
    BecomeGopher(true);
}

// With texts 1, 2, 3 and n = 2, the old 2 and 3 become 3 and 4 and the new text takes 2. The shift
// comes first, or the new text would be moved up as well.
CConTextBlock* CHWorkShtPane::AddNewHConnector(int16_t n, ConstStr255Param name) {
    ForEachObject(worksheet, [&](CWorkShtObj* o) {
        if (o->GetHCon() >= n) o->SetHCon(static_cast<int16_t>(o->GetHCon() + 1));
    });
    Point where{0, 0};
    worksheet->GetPlacePt(&where);
    const Rect frame{where.v, where.h, where.v, where.h};
    auto* text = new CConTextBlock;
    text->ITextBlock(&frame, worksheet);
    text->MakeStringBlock(name, kConTextFont, kConTextSize, kConTextFace, true);
    text->SetHCon(n);
    text->PutInBlockLists(false);
    TheWorksheetView().RefreshRect(this, &text->modWhere);
    return text;
}

void CHWorkShtPane::DeleteConnector(int16_t number) {
    CWorkShtObj* text = FindConText(number);
    if (text == nullptr) return;
    // Copied now, because the area is redrawn after the text has been disposed of.
    Rect area = text->modWhere;
    // The text itself refuses a user's Clear: the block's connectors are deleted here only.
    static_cast<CTextBlock*>(text)->CTextBlock::ClearCmd();
    text->Dispose();
    // Deleting 2 out of 1 to 4 turns 3 and 4 into 2 and 3. Done after the removal, so no two texts
    // share a number.
    ForEachObject(worksheet, [&](CWorkShtObj* o) {
        if (o->GetHCon() > number) o->SetHCon(static_cast<int16_t>(o->GetHCon() - 1));
    });
    InsetRect(&area, -kRedrawMargin, -kRedrawMargin);
    TheWorksheetView().RefreshRect(this, &area);
}

CWorkShtObj* CHWorkShtPane::FindConText(int16_t n) {
    CWorkShtObj* found = nullptr;
    ForEachObject(worksheet, [&](CWorkShtObj* o) {
        // The walk cannot be stopped early, so the null test is what keeps the first match.
        if (found == nullptr && o->GetHCon() == n) found = o;
    });
    return found;
}

void CHWorkShtPane::SelectConText(int16_t n) {
    // Connector numbers start at 1; a search for 0 could return an object that is no connector
    // text.
    if (n == 0) return;
    CWorkShtObj* text = FindConText(n);
    if (text == nullptr) return;
    Rect r{};
    text->GetModWhere(&r, false, false);
    const Rect seen{static_cast<int16_t>(frame.top), static_cast<int16_t>(frame.left),
                    static_cast<int16_t>(frame.bottom), static_cast<int16_t>(frame.right)};
    Rect common{};
    // Scrolls only when no part of the text is in view; one that is partly visible stays where it
    // is.
    if (!SectRect(&r, &seen, &common)) {
        const LongPt to{r.top, r.left};
        ScrollTo(&to, true);
    }
    worksheet->UnselectAll();
    text->SelectWkObj(true, false);
}

void CHWorkShtPane::ChangeConText(int16_t n, ConstStr255Param name) {
    worksheet->UnselectAll();
    CWorkShtObj* found = FindConText(n);
    if (found == nullptr) return;
    auto* text = static_cast<CTextBlock*>(found);
    // Disconnected while it still has the old name and connected again once the new one is set, so
    // no join made by the old name is left behind.
    text->Disconnect(false, nullptr);
    Rect area = text->modWhere;
    InsetRect(&area, -kRedrawMargin, -kRedrawMargin);
    TheWorksheetView().RefreshRect(this, &area);
    text->MakeStringBlock(name, kConTextFont, kConTextSize, kConTextFace, true);
    // The new name may take more or less room than the old, so the old and new areas are each
    // redrawn.
    area = text->modWhere;
    InsetRect(&area, -kRedrawMargin, -kRedrawMargin);
    TheWorksheetView().RefreshRect(this, &area);
    text->TextConnect();
}

Boolean CHWorkShtPane::EditedTextBack(CTextBlock* text) {
    if (text == nullptr || worksheet == nullptr) return false;
    Rect area = text->modWhere;
    InsetRect(&area, -kRedrawMargin, -kRedrawMargin);
    TheWorksheetView().RefreshRect(this, &area);
    if (text->IsConnectorText()) {
        // Under any other kind of supervisor there is no connector list to renew, and the rename
        // step is passed over.
        if (auto* window = dynamic_cast<CHStructureDoc*>(supervisor)) window->ConnectorTextRenamed();
    } else {
        text->TextConnect();
    }
    // Fetched after the joins, which may have changed the net the text is on.
    if (CNetList* net = text->GetNetList(0); net != nullptr && net->GetNumItems() > 0) {
        ChangedSimOrderOf(worksheet);
        net->NetSendConnectionMakeMsg();
        worksheet->DrawNetList(nullptr, net, kWireDraw, false);
    }
    return true;
}

void CHWorkShtPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    // Cleared first, so the base class handles the click with no edit record current.
    gCurTE = nullptr;
    CWorkShtPane::DoClick(hitPt, modifierKeys, when);
}

void CHWorkShtPane::Activate() {
    gCurTE = nullptr;
    CWorkShtPane::Activate();
}

void CHWorkShtPane::Deactivate() {
    // Unlike in Activate, the record is put back: the base class runs without it, yet the edit
    // outlasts the deactivation.
    TEHandle saved = gCurTE;
    gCurTE = nullptr;
    CWorkShtPane::Deactivate();
    gCurTE = saved;
}

// The scroll pane prints from its origin: moved there while the pages print, back after.
void CHWorkShtPane::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    CWorkShtPane::AboutToPrint(firstPage, lastPage);
    if (auto* scroll = static_cast<CPane*>(enclosure)) {
        scroll->GetOrigin(&printOrigin[0], &printOrigin[1]);
        scroll->Offset(printOrigin[0], printOrigin[1], false);
    }
}

void CHWorkShtPane::DonePrinting() {
    CWorkShtPane::DonePrinting();
    // Uses the stored origin, since a fresh GetOrigin could differ after the move and the pane
    // would not return to its place.
    if (auto* scroll = static_cast<CPane*>(enclosure)) scroll->Offset(-printOrigin[0], -printOrigin[1], false);
}
