// dialogs/items/CSwitchKorvan.cpp
#include "dialogs/items/CSwitchKorvan.h"

#include <cstring>

#include "dialogs/items/ItemCommit.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"

DEFINE_CLASS_INFO(CSwitchKorvan, CSwitchPane)

namespace {
constexpr int16_t kPrintOffsetH = 3;
constexpr int16_t kPrintOffsetV = 5;
}  // namespace

void CSwitchKorvan::ISwitchKorvan(int16_t h, int16_t v, CView* anEnclosure, CBureaucrat* aSupervisor) {
    ISwitchPane(anEnclosure, aSupervisor, Point{v, h});
    itsBlock = nullptr;
    dataOffset = 0;
    itemMessage = 0;
    tabNumber = 0;
}

void CSwitchKorvan::DoThumbDragged(int16_t, Boolean) {}

void CSwitchKorvan::DrawBlock(const Rect* r) { CSwitchPane::Draw(const_cast<Rect*>(r)); }

void CSwitchKorvan::Dispose() {
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    CSwitchPane::Dispose();
}

void CSwitchKorvan::ChangeSize(const Rect*, Boolean) {}

void CSwitchKorvan::Draw(Rect* area) {
    if (itsBlock != nullptr && itsBlock->controlPane == this) return;   // the control block draws it
    CSwitchPane::Draw(area);
}

void CSwitchKorvan::Refresh() { CPane::Refresh(); }

void CSwitchKorvan::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    if (itsBlock != nullptr && itsBlock->controlPane == this) {
        savedHEncl = horizEncl;
        savedVEncl = vertEncl;
        Rect r{};
        itsBlock->GetModWhere(&r, false, false);
        Place(r.left + kPrintOffsetH, r.top + kPrintOffsetV, false);
    }
    CSwitchPane::AboutToPrint(firstPage, lastPage);
}

void CSwitchKorvan::DonePrinting() {
    CSwitchPane::DonePrinting();
    if (itsBlock != nullptr && itsBlock->controlPane == this) Place(savedHEncl, savedVEncl, false);
}

void CSwitchKorvan::DoGoodClick(int16_t part) {
    if (itsBlock == nullptr) return;   // an unbound switch ignores clicks
    if (itsBlock->itsWorkSht != nullptr) itsBlock->itsWorkSht->SetDirty();
    if (enclosure != nullptr) enclosure->BecomeGopher(true);
    CSwitchPane::DoGoodClick(part);
    if (Ptr value = ItemValue(itsBlock, dataOffset, 2)) {
        const int16_t state = isOn ? 1 : 0;
        std::memcpy(value, &state, 2);
    }
    SendItemMessage(itsBlock, itemMessage, true, RunResume::doResumeSim);
    RunItemAction(itsBlock, this, dmItem1, kMstaSwitch, dataOffset, 2);
}
