// modelwindow/controls/CBlockMeter.cpp
#include <cstring>

#include "blockcall/BlockMessages.h"
#include "modelwindow/controls/ControlBlocks.h"
#include "modelwindow/controls/ControlTypes.h"
#include "modelwindow/CWorkShtPane.h"
#include "dialogs/items/CGaugeKorvan.h"
#include "model/blocks/MstaAction.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/Scaling.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Shows a minimum, a maximum and a value on a gauge pane. CHECKDATA notes which of the three
// connectors are wired, and the run messages then copy only those into the block's values, report
// the value and hand the values to the pane. The pane is optional throughout: without one the
// values are still kept, and the next pane made starts from them.
DEFINE_CLASS_INFO(CBlockMeter, CBlockControl)

namespace {
// The frame is 99 by 46 and the pane 86 by 38 at (9, 4), which leaves 4 pixels free at the right
// and at the bottom.
constexpr ControlKind kMeter = {&gBlockMeterVocab, 'BLK3', 9, 99, 46, 86, 38, 9, 4, false, true};
constexpr int32_t kReportValue = 21;   // the item action that shows a new value
constexpr int16_t kPointSize = 9;
}  // namespace

void CBlockMeter::IBlockMeter(CVocab*, CWorkSht* worksheet, Point where) {
    IBlockControl(gBlockMeterVocab, worksheet, where);
    Shape();
}

const ControlKind* CBlockMeter::Kind() const { return &kMeter; }

// The meter has a dialog, as an ordinary block does.
void CBlockMeter::DoubleClick(Point pt, int16_t modifiers, int32_t animate, Boolean force) {
    CBlock::DoubleClick(pt, modifiers, animate, force);
}

CPane* CBlockMeter::MakeControlPane(int16_t h, int16_t v, CWorkShtPane* wsPane) {
    auto* pane = new CGaugeKorvan;
    pane->IGaugeKorvan(h, v, wsPane, wsPane);
    // Bound first, then given the values without drawing, since DrawBlock fits the pane to the
    // zoom before its face is drawn.
    BindPane(pane)->SetPValue(reinterpret_cast<const double*>(Values()), false);
    return pane;
}

void CBlockMeter::DrawControlFace(const Rect& r) { static_cast<CGaugeKorvan*>(Pane())->DrawBlock(&r); }

void CBlockMeter::adaptToScale() {
    // The base puts the pane back to full size before scaling it, so the width added below does
    // not pile up from one drawing to the next.
    CBlockControl::adaptToScale();
    CPane* pane = Pane();
    if (pane == nullptr)
        return;
    const int16_t kept = gCurrentScale;
    gCurrentScale = itsWorkSht != nullptr ? itsWorkSht->GetScale() : 0;
    const int16_t scaled = static_cast<int16_t>(ScaleWValue(kPointSize));
    gCurrentScale = kept;
    // The readout's text grows with the zoom; the pane grows with it at the right.
    if (scaled != kPointSize) {
        // The whole scaled size is added, not the growth: text scaled from 9 to 18 widens the pane
        // by 18.
        Rect delta = {0, 0, 0, scaled};
        pane->ChangeSize(&delta, false);
    }
}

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
        // With the flags at 0 no connector is read until CHECKDATA has set them.
        for (int k = 0; k < 3; ++k) *flag(k) = 0;
        if (itsWorkSht != nullptr && itsWorkSht->pane != nullptr) {
            TheWorksheetView().PreparePane(itsWorkSht->pane);
            Rect r;
            GetModWhere(&r, false, false);
            // This drawing makes the pane, so that the lines below can find one.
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
        // The order is that of connectors 0, 1 and 2. An unwired one leaves its stored value: with
        // only connector 2 wired after creation, the range stays 0 to 1 and the value follows the
        // input.
        double* shown[3] = {&values->minimum, &values->maximum, &values->value};
        for (int k = 0; k < 3; ++k)
            if (*flag(k) != 0)
                *shown[k] = GetIndexedConVal(k);
        // The action gets the address of a copy, so nothing it writes there reaches the block's
        // value.
        double value = values->value;
        CallMstaAction(kControlItemMessage, kReportValue, &value);
        if (auto* pane = static_cast<CGaugeKorvan*>(Pane()))
            pane->SetPValue(reinterpret_cast<const double*>(values), true);
        break;
    }
    default:
        break;
    }
}
