// dialogs/controls/CBlockSlider.cpp
#include <cstring>

#include "blockcall/BlockMessages.h"
#include "dialogs/controls/ControlBlocks.h"
#include "dialogs/controls/ControlTypes.h"
#include "dialogs/items/CSliderKorvan.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/RecordFile.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/Scaling.h"
#include "shell/ScrapItems.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Runs a control block whose slider pane supplies three numbers to the model: minimum, maximum and
// the current value. The numbers live behind Values(); DrawBlock makes the pane from them, and
// changedValue and CREATEBLOCK load them into a pane that already exists. During a run
// HandleMessage just copies them to the connectors, without going through the pane, so the block
// gives its output even when it was never drawn.
DEFINE_CLASS_INFO(CBlockSlider, CBlockControl)

namespace {
constexpr int16_t kFrameWidth = 71, kFrameHeight = 123;
constexpr int16_t kPaneWidth = 57, kPaneHeight = 115;
constexpr int16_t kPaneH = 4, kPaneV = 4;
constexpr int16_t kObjectNames = 200;
constexpr int16_t kSliderName = 7;
constexpr int16_t kItemMessage = 5;
}  // namespace

// Shape follows the base's set-up because it derives the right and bottom edges from modWhere's
// top left corner: a block at left 100 ends at 171.
void CBlockSlider::IBlockSlider(CVocab*, CWorkSht* worksheet, Point where) {
    IBlockControl(gBlockSliderVocab, worksheet, where);
    Shape();
}

void CBlockSlider::Shape() {
    modWhere.right = static_cast<int16_t>(modWhere.left + kFrameWidth);
    modWhere.bottom = static_cast<int16_t>(modWhere.top + kFrameHeight);
    controlFrame = Rect{0, 0, kPaneHeight, kPaneWidth};
}

Boolean CBlockSlider::LinkModVocab() {
    itsVocab = gBlockSliderVocab;
    return true;
}

void CBlockSlider::GetTypeName(Str255 name) { GetIndString(name, kObjectNames, kSliderName); }
void CBlockSlider::CopyTypeHandle(Boolean) { PutInScrap('BLK1', 0, nullptr, false); }
void CBlockSlider::WriteKorvanTypeHandle(CKorvanFile* file) { WriteRecordTag(file, 'BLK1'); }

// Without a pane nothing needs doing, since the next one made loads the current numbers.
void CBlockSlider::changedValue() {
    auto* pane = static_cast<CSliderKorvan*>(Pane());
    if (pane != nullptr && Values() != nullptr)
        pane->SetPValue(reinterpret_cast<const double*>(Values()), true);
}

void CBlockSlider::DrawBlock(const Rect* clip, Boolean plain) {
    Rect r;
    GetModWhere(&r, false, plain);
    Rect common;
    if (clip == nullptr || SectRect(clip, &r, &common)) {
        // A zoomed drawing replaces the pane each time, so a pointer from Pane() must not be kept
        // across a call of DrawBlock. At scale 0 an existing pane is used again.
        if (gCurrentScale != 0)
            DisposeControlPane();   // made again at the size of this zoom
        CWorkShtPane* wsPane = itsWorkSht != nullptr ? itsWorkSht->pane : nullptr;
        if (controlPane == nullptr && wsPane != nullptr && Values() != nullptr) {
            auto* pane = new CSliderKorvan;
            pane->ISliderKorvan(static_cast<int16_t>(r.left + kPaneH), static_cast<int16_t>(r.top + kPaneV), wsPane,
                                wsPane);
            pane->itsBlock = this;
            pane->dataOffset = HeaderSize();
            pane->itemMessage = kItemMessage;
            controlPane = pane;
            // The pane must have the block, offset and numbers before it is drawn below.
            pane->SetPValue(reinterpret_cast<const double*>(Values()), false);
        }
        if (auto* pane = static_cast<CSliderKorvan*>(Pane())) {
            adaptToScale();
            // The bar's rectangles are set after adaptToScale, so that they are worked out for the
            // fitted pane, and before it draws.
            pane->SetBarRects();
            pane->Prepare();
            pane->DrawBlock(&r);
            // Brings the port back to the worksheet pane for the base's drawing.
            wsPane->Prepare();
        }
        CBlockControl::DrawBlock(clip, plain);
    } else if (!plain) {
        // Outside the clip the pane may go, but a plain drawing leaves it alone.
        DisposeIfOutOfView(r);
    }
}

Boolean CBlockSlider::CallMod(int16_t message, Boolean, Boolean) { return RunControl(message); }

void CBlockSlider::HandleMessage(int16_t message) {
    // The numbers are fetched anew for each message; without them the message is passed over.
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
        // All three connectors are outputs here: 0 carries the minimum, 1 the maximum and 2 the
        // value, written again at each step so that a change made during the run reaches the
        // model.
        SetIndexedConVal(0, values->minimum);
        SetIndexedConVal(1, values->maximum);
        SetIndexedConVal(2, values->value);
        break;
    default:
        break;
    }
}
