// modelwindow/controls/CBlockSlider.cpp
#include "blockcall/BlockMessages.h"
#include "modelwindow/controls/ControlBlocks.h"
#include "modelwindow/controls/ControlTypes.h"
#include "modelwindow/CWorkShtPane.h"
#include "dialogs/items/CSliderKorvan.h"

// Puts the three values of a slider pane on the block's connectors. The pane changes the values in
// the block's data itself, and HandleMessage only copies them out, so a change by the user during
// a run reaches the connectors at the next SIMULATE message.
DEFINE_CLASS_INFO(CBlockSlider, CBlockControl)

namespace {
constexpr ControlKind kSlider = {&gBlockSliderVocab, 'BLK1', 7, 71, 123, 57, 115, 4, 4, true, false};
}  // namespace

void CBlockSlider::IBlockSlider(CVocab*, CWorkSht* worksheet, Point where) {
    IBlockControl(gBlockSliderVocab, worksheet, where);
    Shape();
}

const ControlKind* CBlockSlider::Kind() const { return &kSlider; }

CPane* CBlockSlider::MakeControlPane(int16_t h, int16_t v, CWorkShtPane* wsPane) {
    auto* pane = new CSliderKorvan;
    pane->ISliderKorvan(h, v, wsPane, wsPane);
    BindPane(pane)->SetPValue(reinterpret_cast<const double*>(Values()), false);
    return pane;
}

// The bar's rectangles depend on the pane's size, so DrawBlock calls this after adaptToScale and
// only with a pane.
void CBlockSlider::FitControlFace() { static_cast<CSliderKorvan*>(Pane())->SetBarRects(); }
void CBlockSlider::DrawControlFace(const Rect& r) { static_cast<CSliderKorvan*>(Pane())->DrawBlock(&r); }

void CBlockSlider::changedValue() {
    auto* pane = static_cast<CSliderKorvan*>(Pane());
    // Both can be missing: the pane until a drawing makes it, the values without data handle 0.
    if (pane != nullptr && Values() != nullptr)
        pane->SetPValue(reinterpret_cast<const double*>(Values()), true);
}

void CBlockSlider::HandleMessage(int16_t message) {
    auto* values = reinterpret_cast<SliderValues*>(Values());
    if (values == nullptr)
        return;
    switch (message) {
    case CREATEBLOCK:
        *values = SliderValues{0.0, 1.0, 0.5};
        if (auto* pane = static_cast<CSliderKorvan*>(Pane()))
            pane->SetPValue(reinterpret_cast<const double*>(values), true);
        break;
    case INITSIM:
    case SIMULATE:
        // Minimum and maximum go out beside the value, on connectors 0 and 1; a new slider gives
        // 0, 1 and 0.5.
        SetIndexedConVal(0, values->minimum);
        SetIndexedConVal(1, values->maximum);
        SetIndexedConVal(2, values->value);
        break;
    default:
        break;
    }
}
