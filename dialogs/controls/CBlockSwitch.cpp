// dialogs/controls/CBlockSwitch.cpp
#include "blockcall/BlockMessages.h"
#include "dialogs/controls/ControlBlocks.h"
#include "dialogs/controls/ControlTypes.h"
#include "dialogs/items/CSwitchKorvan.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/RecordFile.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/ScrapItems.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Runs a control block that holds a position of 0 or 1, shown by a switch pane and sent out on
// connector 0. A rising edge on connector 1 turns it off and one on connector 2 turns it on. The
// position and the two latches that detect the edges lie behind Values(), so they outlast the
// pane, which DrawBlock makes when it is missing. HandleMessage changes them during a run, and
// changedValue shows a position that was set elsewhere.
DEFINE_CLASS_INFO(CBlockSwitch, CBlockControl)

namespace {
constexpr int16_t kFrameWidth = 48, kFrameHeight = 36;
constexpr int16_t kPaneWidth = 35, kPaneHeight = 23;
constexpr int16_t kPaneH = 4, kPaneV = 4;
constexpr int16_t kObjectNames = 200;
constexpr int16_t kSwitchName = 8;
constexpr int16_t kItemMessage = 5;
constexpr double kHigh = 0.5;   // an input at or above this is on
}  // namespace

// Shape needs the top left corner in modWhere, so it runs after IBlockControl.
void CBlockSwitch::IBlockSwitch(CVocab*, CWorkSht* worksheet, Point where) {
    IBlockControl(gBlockSwitchVocab, worksheet, where);
    Shape();
}

void CBlockSwitch::Shape() {
    modWhere.right = static_cast<int16_t>(modWhere.left + kFrameWidth);
    modWhere.bottom = static_cast<int16_t>(modWhere.top + kFrameHeight);
    controlFrame = Rect{0, 0, kPaneHeight, kPaneWidth};
}

Boolean CBlockSwitch::LinkModVocab() {
    itsVocab = gBlockSwitchVocab;
    return true;
}

void CBlockSwitch::GetTypeName(Str255 name) { GetIndString(name, kObjectNames, kSwitchName); }
void CBlockSwitch::CopyTypeHandle(Boolean) { PutInScrap('BLK2', 0, nullptr, false); }
void CBlockSwitch::WriteKorvanTypeHandle(CKorvanFile* file) { WriteRecordTag(file, 'BLK2'); }

// Does nothing without a pane: DrawBlock gives a new one the stored position.
void CBlockSwitch::changedValue() {
    auto* pane = static_cast<CSwitchKorvan*>(Pane());
    auto* values = reinterpret_cast<SwitchValues*>(Values());
    if (pane != nullptr && values != nullptr) {
        pane->SetValue(values->position);
        pane->Refresh();
    }
}

void CBlockSwitch::DrawBlock(const Rect* clip, Boolean plain) {
    Rect r;
    GetModWhere(&r, false, plain);
    Rect common;
    if (clip == nullptr || SectRect(clip, &r, &common)) {
        // The clip is restored at the end because preparing and drawing the pane alters it.
        RgnHandle savedClip = NewRgn();
        GetClip(savedClip);
        CWorkShtPane* wsPane = itsWorkSht != nullptr ? itsWorkSht->pane : nullptr;
        auto* values = reinterpret_cast<SwitchValues*>(Values());
        if (controlPane == nullptr && wsPane != nullptr && values != nullptr) {
            auto* pane = new CSwitchKorvan;
            pane->ISwitchKorvan(static_cast<int16_t>(r.left + kPaneH), static_cast<int16_t>(r.top + kPaneV), wsPane,
                                wsPane);
            pane->itsBlock = this;
            pane->dataOffset = HeaderSize();
            pane->itemMessage = kItemMessage;
            controlPane = pane;
            // Just a new pane gets the position here; one that exists is kept up to date by
            // changedValue and HandleMessage.
            pane->SetValue(values->position);
        }
        if (auto* pane = static_cast<CSwitchKorvan*>(Pane())) {
            adaptToScale();
            pane->Prepare();
            pane->DrawBlock(&r);
            // The base draws next and needs the port set for the worksheet pane again.
            wsPane->Prepare();
        }
        CBlockControl::DrawBlock(clip, plain);
        SetClip(savedClip);
        DisposeRgn(savedClip);
    } else if (!plain) {
        DisposeIfOutOfView(r);
    }
}

Boolean CBlockSwitch::CallMod(int16_t message, Boolean, Boolean) { return RunControl(message); }

void CBlockSwitch::HandleMessage(int16_t message) {
    auto* values = reinterpret_cast<SwitchValues*>(Values());
    if (values == nullptr)
        return;
    // The pane follows the inputs only while gSimulation is set; the stored position changes
    // either way.
    auto show = [&](int16_t position) {
        if (gSimulation)
            if (auto* pane = static_cast<CSwitchKorvan*>(Pane()))
                pane->SetValue(position);
    };
    switch (message) {
    case CREATEBLOCK:
        *values = SwitchValues{0, 0, 0};
        break;
    case CHECKDATA:
        // Clearing the latches arms both inputs, so one that is already high when the run begins
        // acts at its first step. The position is kept from before.
        values->offLatch = values->onLatch = 0;
        break;
    case INITSIM:
    case SIMULATE:
        // Each input acts on its rising edge only: a level that stays high acts once.
        if (GetIndexedConVal(1) < kHigh) {
            // A low input arms the latch again. For connector 2 reading 0, 0.7, 0.9, 0.2, 0.6, the
            // switch is turned on at 0.7, 0.9 is ignored, 0.2 arms it and 0.6 acts once more.
            values->offLatch = 0;
        } else if (values->offLatch == 0) {
            values->position = 0;
            values->offLatch = 1;
            show(0);
        }
        // Looked at after the off input, so when both rise in the same step the switch ends on.
        if (GetIndexedConVal(2) < kHigh) {
            values->onLatch = 0;
        } else if (values->onLatch == 0) {
            values->position = 1;
            values->onLatch = 1;
            show(1);
        }
        // Sent at each step, changed or not, after both inputs have had their effect.
        SetIndexedConVal(0, static_cast<double>(values->position));
        break;
    default:
        break;
    }
}
