// modelwindow/controls/ControlTypes.cpp
#include "modelwindow/controls/ControlTypes.h"

#include <cstring>
#include <vector>

#include "modelwindow/controls/ControlBlocks.h"
#include "model/blocks/PlaceBlocks.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "runtime/dialogs/DialogVariables.h"
#include "framework/core/Failure.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

CVocab* gBlockSliderVocab = nullptr;
CVocab* gBlockSwitchVocab = nullptr;
CVocab* gBlockMeterVocab = nullptr;

namespace {

constexpr int32_t kSliderCommand = 1301;
constexpr int32_t kSwitchCommand = 1302;
constexpr int32_t kMeterCommand = 1303;
constexpr uint8_t kThisMachine = 2;
constexpr uint8_t kSystemMessages = 84;
constexpr uint8_t kIn = 0, kOut = 1;
constexpr uint8_t kValueType = 0;
// Neither compiled code (0) nor hierarchical (1): a built-in type has no code to load.
constexpr uint8_t kBuiltInKind = 2;
constexpr int16_t kControlTypesObjectNames = 200;

// One connector of a built-in type: direction and its rectangle in the block's frame.
struct ConnectorSpec {
    uint8_t inOut;
    int16_t top, left, bottom, right;
};

// What a control's block type holds: its connectors, the sizes of its value areas, and
// the one dialog item that names its values for block code (the slider's and meter's
// minimum, maximum and value; the switch's position).
struct ControlLayout {
    int16_t nameItem;
    ConnectorSpec cons[3];
    int32_t dialogSize;
    int32_t staticSize;
    uint8_t itemKind;
    const char* itemName;
};

// The slider's connectors stand at its right side, the top one its maximum; the switch
// takes its inputs at the left and gives its position at the right; the meter reads at
// the left.
constexpr ControlLayout kControlTypesSlider = {7, {{kOut, 107, 63, 115, 71}, {kOut, 8, 63, 16, 71}, {kOut, 57, 63, 65, 71}},
                                 3 * 8, 0, kMstaSlider, "Slider"};
constexpr ControlLayout kControlTypesSwitch = {8, {{kOut, 14, 40, 22, 48}, {kIn, 4, 0, 12, 8}, {kIn, 24, 0, 32, 8}}, 3 * 2, 0, kMstaSwitch, "Switch"};
constexpr ControlLayout kControlTypesMeter = {9, {{kIn, 4, 0, 12, 8}, {kIn, 19, 0, 27, 8}, {kIn, 34, 0, 42, 8}}, 4 * 8, 3 * 4, kMstaMeter, "Meter"};

Handle HandleOf(const std::vector<unsigned char>& bytes) {
    Handle h = NewHandleClear(static_cast<Size>(bytes.size()));
    FailNIL(h);
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

CVocab* MakeControlType(const ControlLayout& layout) {
    std::vector<unsigned char> parmBytes(size_t(parm::kHeaderSize) + 3 * parm::kConnectorSize, 0);
    unsigned char* p = parmBytes.data();
    p[parm::kNumDataHandles] = 1;
    p[parm::kBlockKind] = kBuiltInKind;
    parm::Put16(p, parm::kVersion, parm::kCurrentVersion);
    p[parm::kMachineFlags] = kThisMachine;
    p[parm::kSysMsgCount] = kSystemMessages;
    parm::Put16(p, parm::kNumConnectors, 3);
    for (int c = 0; c < 3; ++c) {
        unsigned char* r = p + parm::kHeaderSize + c * parm::kConnectorSize;
        r[0] = layout.cons[c].inOut;
        r[1] = kValueType;
        parm::Put16(r, 2, layout.cons[c].top);
        parm::Put16(r, 4, layout.cons[c].left);
        parm::Put16(r, 6, layout.cons[c].bottom);
        parm::Put16(r, 8, layout.cons[c].right);
    }
    std::vector<unsigned char> mstaBytes(size_t(kMstaFirstRecord), 0);
    parm::Put32(mstaBytes.data(), kMstaStaticSizeOffset, layout.staticSize);
    parm::Put32(mstaBytes.data(), kMstaDialogSizeOffset, layout.dialogSize);
    const auto nameLength = static_cast<unsigned char>(std::strlen(layout.itemName));
    std::vector<unsigned char> record(size_t((nameLength & ~1) + 10), 0);
    record[0] = layout.itemKind;
    SetMstaDItem(record.data(), 1);
    record[kMstaNameOffset] = nameLength;
    std::memcpy(record.data() + kMstaNameOffset + 1, layout.itemName, nameLength);
    mstaBytes.insert(mstaBytes.end(), record.begin(), record.end());
    parm::Put16(mstaBytes.data(), kMstaCountOffset, 1);

    Str255 name;
    GetIndString(name, kControlTypesObjectNames, layout.nameItem);
    auto* vocab = new CVocab;
    int16_t bad = 0, recompile = 0;
    vocab->IVocab(name, nullptr, &bad, &recompile);
    vocab->res[kVocabPARM] = HandleOf(parmBytes);
    vocab->blockHeader = HandleOf(parmBytes);
    vocab->res[kVocabMSTA] = HandleOf(mstaBytes);
    return vocab;
}

// Control blocks about to be read or pasted: no type, values or connector slots yet; the
// reading binds the built-in type and brings the values.
template <typename T>
CWorkShtObj* Unread(CWorkSht* ws) {
    auto* b = new T;
    b->IBlockControl(nullptr, ws, Point{0, 0});
    b->Shape();
    return b;
}
CWorkShtObj* MakeUnread(int32_t tag, CWorkSht* ws) {
    switch (tag) {
    case 'BLK1': return Unread<CBlockSlider>(ws);
    case 'BLK2': return Unread<CBlockSwitch>(ws);
    case 'BLK3': return Unread<CBlockMeter>(ws);
    default: return nullptr;
    }
}

// Block code's changes of a control's values reach its pane and, as a change made in the
// pane does, its message (INITSIM: the new values go out on its connectors).
class ControlBlockValues : public ControlValues {
public:
    void ChangedValue(CBlock* control, Boolean sendMessage) override {
        if (control == nullptr || !member(control, CBlockControl)) return;
        auto* c = static_cast<CBlockControl*>(control);
        c->changedValue();
        if (sendMessage) c->CallMod(kControlItemMessage, false, true);
    }
};
ControlBlockValues sControlValues;

}  // namespace

CWorkShtObj* MakeControlBlock(int32_t command, CWorkSht* ws, Point where) {
    switch (command) {
    case kSliderCommand: { auto* b = new CBlockSlider; b->IBlockSlider(nullptr, ws, where); return b; }
    case kSwitchCommand: { auto* b = new CBlockSwitch; b->IBlockSwitch(nullptr, ws, where); return b; }
    case kMeterCommand: { auto* b = new CBlockMeter; b->IBlockMeter(nullptr, ws, where); return b; }
    default: return nullptr;
    }
}

void InstallControlBlocks() {
    if (gBlockSliderVocab == nullptr) {
        gBlockSliderVocab = MakeControlType(kControlTypesSlider);
        gBlockSwitchVocab = MakeControlType(kControlTypesSwitch);
        gBlockMeterVocab = MakeControlType(kControlTypesMeter);
    }
    gControlMaker = MakeControlBlock;
    SetControlValues(sControlValues);
    gControlReader = MakeUnread;
}
