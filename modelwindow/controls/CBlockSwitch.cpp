// modelwindow/controls/CBlockSwitch.cpp
#include "blockcall/BlockMessages.h"
#include "modelwindow/controls/ControlBlocks.h"
#include "modelwindow/controls/ControlTypes.h"
#include "modelwindow/CWorkShtPane.h"
#include "dialogs/items/CSwitchKorvan.h"
#include "model/blocktypes/RunFlags.h"

// Keeps a position of 0 or 1 that the inputs on connectors 1 and 2 can change, and puts it on
// connector 0. The position in the block's data is what counts; the pane is only told of it. A
// latch for each input remembers that its high level has already been acted on.
DEFINE_CLASS_INFO(CBlockSwitch, CBlockControl)

namespace {
constexpr ControlKind kSwitch = {&gBlockSwitchVocab, 'BLK2', 8, 48, 36, 35, 23, 4, 4, false, true};
constexpr double kHigh = 0.5;   // an input at or above this is on
}  // namespace

void CBlockSwitch::IBlockSwitch(CVocab*, CWorkSht* worksheet, Point where) {
    IBlockControl(gBlockSwitchVocab, worksheet, where);
    Shape();
}

const ControlKind* CBlockSwitch::Kind() const { return &kSwitch; }

CPane* CBlockSwitch::MakeControlPane(int16_t h, int16_t v, CWorkShtPane* wsPane) {
    auto* pane = new CSwitchKorvan;
    pane->ISwitchKorvan(h, v, wsPane, wsPane);
    // The values are read without a test, so they must be there; DrawBlock makes a pane only when
    // they are.
    BindPane(pane)->SetValue(reinterpret_cast<SwitchValues*>(Values())->position);
    return pane;
}

void CBlockSwitch::DrawControlFace(const Rect& r) { static_cast<CSwitchKorvan*>(Pane())->DrawBlock(&r); }

void CBlockSwitch::changedValue() {
    auto* pane = static_cast<CSwitchKorvan*>(Pane());
    auto* values = reinterpret_cast<SwitchValues*>(Values());
    if (pane != nullptr && values != nullptr) {
        pane->SetValue(values->position);
        pane->Refresh();
    }
}

void CBlockSwitch::HandleMessage(int16_t message) {
    auto* values = reinterpret_cast<SwitchValues*>(Values());
    if (values == nullptr)
        return;
    auto show = [&](int16_t position) {
        // Outside a run only the stored position changes here, not the pane.
        if (gSimulation)
            if (auto* pane = static_cast<CSwitchKorvan*>(Pane()))
                pane->SetValue(position);
    };
    switch (message) {
    case CREATEBLOCK:
        *values = SwitchValues{0, 0, 0};
        break;
    case CHECKDATA:
        // With the latches cleared, an input that is already high at the first step counts as a
        // rising edge.
        values->offLatch = values->onLatch = 0;
        break;
    case INITSIM:
    case SIMULATE:
        // Each input acts on its rising edge only: a level that stays high acts once.
        if (GetIndexedConVal(1) < kHigh) {
            values->offLatch = 0;
        } else if (values->offLatch == 0) {
            // Inputs of 0, 1, 1, 0, 1 act at the second and the fifth step; the third finds the
            // latch set and the fourth clears it.
            values->position = 0;
            values->offLatch = 1;
            show(0);
        }
        // Handled after the off input, so when both rise in the same step the switch ends on.
        if (GetIndexedConVal(2) < kHigh) {
            values->onLatch = 0;
        } else if (values->onLatch == 0) {
            values->position = 1;
            values->onLatch = 1;
            show(1);
        }
        // Written last, so the connector carries a change made in this same step.
        SetIndexedConVal(0, static_cast<double>(values->position));
        break;
    default:
        break;
    }
}
