// dialogs/controls/CBlockMeter.cpp
#include <cstring>

#include "blockcall/BlockMessages.h"
#include "dialogs/controls/ControlBlocks.h"
#include "dialogs/controls/ControlTypes.h"
#include "dialogs/items/CGaugeKorvan.h"
#include "model/blocks/MstaAction.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/RecordFile.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/Scaling.h"
#include "shell/ScrapItems.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Runs a control block that shows a value, with its minimum and maximum, on a gauge pane laid over
// the worksheet. DrawBlock makes the pane when it is first needed, loads it from the numbers
// behind Values(), fits it to the zoom and draws it before the base draws the rest. Messages come
// through CallMod and RunControl to HandleMessage, which changes those same numbers and hands them
// to the pane if there is one. The numbers are the lasting state, so the pane can be disposed and
// made again.
DEFINE_CLASS_INFO(CBlockMeter, CBlockControl)

namespace {
constexpr int16_t kFrameWidth = 99, kFrameHeight = 46;
constexpr int16_t kPaneWidth = 86, kPaneHeight = 38;
constexpr int16_t kPaneH = 9, kPaneV = 4;
constexpr int16_t kObjectNames = 200;
constexpr int16_t kMeterName = 9;
constexpr int16_t kItemMessage = 5;
constexpr int32_t kReportValue = 21;   // the item action that shows a new value
constexpr int16_t kPointSize = 9;
}  // namespace

// The vocab argument is ignored in favour of the meter's own. Shape measures from modWhere's top
// left corner, so it follows IBlockControl, which is given the place.
void CBlockMeter::IBlockMeter(CVocab*, CWorkSht* worksheet, Point where) {
    IBlockControl(gBlockMeterVocab, worksheet, where);
    Shape();
}

void CBlockMeter::Shape() {
    modWhere.right = static_cast<int16_t>(modWhere.left + kFrameWidth);
    modWhere.bottom = static_cast<int16_t>(modWhere.top + kFrameHeight);
    // Rect lists top, left, bottom, right, so the height comes before the width.
    controlFrame = Rect{0, 0, kPaneHeight, kPaneWidth};
}

Boolean CBlockMeter::LinkModVocab() {
    itsVocab = gBlockMeterVocab;
    return true;
}

void CBlockMeter::GetTypeName(Str255 name) { GetIndString(name, kObjectNames, kMeterName); }
// The tag alone tells the type; no data goes with it.
void CBlockMeter::CopyTypeHandle(Boolean) { PutInScrap('BLK3', 0, nullptr, false); }
void CBlockMeter::WriteKorvanTypeHandle(CKorvanFile* file) { WriteRecordTag(file, 'BLK3'); }
// The meter has a dialog, as an ordinary block does.
void CBlockMeter::DoubleClick(Point pt, int16_t modifiers, int32_t animate, Boolean force) {
    CBlock::DoubleClick(pt, modifiers, animate, force);
}

void CBlockMeter::adaptToScale() {
    CBlockControl::adaptToScale();
    CPane* pane = Pane();
    if (pane == nullptr)
        return;
    // ScaleWValue works from the global scale, so the worksheet's own scale stands there for this
    // one call and the former value is put back at once.
    const int16_t kept = gCurrentScale;
    gCurrentScale = itsWorkSht != nullptr ? itsWorkSht->GetScale() : 0;
    const int16_t scaled = static_cast<int16_t>(ScaleWValue(kPointSize));
    gCurrentScale = kept;
    // The readout's text grows with the zoom; the pane grows with it at the right.
    if (scaled != kPointSize) {
        // The right edge gets the whole scaled size, not its difference from 9: a scaled size of
        // 18 adds 18.
        Rect delta = {0, 0, 0, scaled};
        pane->ChangeSize(&delta, false);
    }
}

void CBlockMeter::DrawBlock(const Rect* clip, Boolean plain) {
    Rect r;
    GetModWhere(&r, false, plain);
    Rect common;
    if (clip == nullptr || SectRect(clip, &r, &common)) {
        // Preparing the panes changes the port's clipping, so the caller's clip is kept here and
        // put back at the end.
        RgnHandle savedClip = NewRgn();
        GetClip(savedClip);
        CWorkShtPane* wsPane = itsWorkSht != nullptr ? itsWorkSht->pane : nullptr;
        // Without a worksheet pane or values no gauge is made; the base still draws, and a later
        // drawing tries again.
        if (controlPane == nullptr && wsPane != nullptr && Values() != nullptr) {
            auto* pane = new CGaugeKorvan;
            pane->IGaugeKorvan(static_cast<int16_t>(r.left + kPaneH), static_cast<int16_t>(r.top + kPaneV), wsPane,
                               wsPane);
            pane->itsBlock = this;
            // The same place that Values() points to: right after the data handle's header.
            pane->dataOffset = HeaderSize();
            pane->itemMessage = kItemMessage;
            controlPane = pane;
            pane->SetPValue(reinterpret_cast<const double*>(Values()), false);
        }
        if (auto* pane = static_cast<CGaugeKorvan*>(Pane())) {
            adaptToScale();
            pane->Prepare();
            pane->DrawBlock(&r);
            // The gauge left the port in its own coordinates; the base draws in those of the
            // worksheet pane.
            wsPane->Prepare();
        }
        CBlockControl::DrawBlock(clip, plain);
        SetClip(savedClip);
        DisposeRgn(savedClip);
    } else if (!plain) {
        DisposeIfOutOfView(r);
    }
}

Boolean CBlockMeter::CallMod(int16_t message, Boolean, Boolean) { return RunControl(message); }

void CBlockMeter::HandleMessage(int16_t message) {
    Ptr area = Values();
    if (area == nullptr)
        return;
    auto* values = reinterpret_cast<MeterValues*>(area);
    // The connected flags stand in the static-variable area, after the dialog values.
    auto flag = [&](int k) { return reinterpret_cast<int32_t*>(area + dialogSize) + k; };
    switch (message) {
    case CREATEBLOCK:
        *values = MeterValues{0.0, 1.0, 0.0, 0.0};
        for (int k = 0; k < 3; ++k) *flag(k) = 0;
        // The values are set before this drawing because a gauge made by it loads them at once.
        if (itsWorkSht != nullptr && itsWorkSht->pane != nullptr) {
            TheWorksheetView().PreparePane(itsWorkSht->pane);
            Rect r;
            GetModWhere(&r, false, false);
            DrawBlock(&r, false);
        }
        if (auto* pane = static_cast<CGaugeKorvan*>(Pane()))
            pane->SetPValue(reinterpret_cast<const double*>(values), true);
        break;
    case CHECKDATA:
        // During this message every wired connector carries 1 and every other one 0.
        for (int k = 0; k < 3; ++k) *flag(k) = static_cast<int32_t>(GetIndexedConVal(k));
        break;
    case INITSIM:
    case SIMULATE: {
        // The order matches connectors 0, 1 and 2. An unwired connector leaves its number alone:
        // with flags 0, 0, 1 just the value is overwritten, and the range stays as stored.
        double* shown[3] = {&values->minimum, &values->maximum, &values->value};
        for (int k = 0; k < 3; ++k)
            if (*flag(k) != 0)
                *shown[k] = GetIndexedConVal(k);
        // The action gets the address of a copy, so a write through it does not reach the block's
        // values.
        double value = values->value;
        CallMstaAction(kItemMessage, kReportValue, &value);
        if (auto* pane = static_cast<CGaugeKorvan*>(Pane()))
            pane->SetPValue(reinterpret_cast<const double*>(values), true);
        break;
    }
    default:
        break;
    }
}
