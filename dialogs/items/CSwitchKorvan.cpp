// dialogs/items/CSwitchKorvan.cpp
#include "dialogs/items/CSwitchKorvan.h"

#include <cstring>

#include "dialogs/items/ItemCommit.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"

// Commits each accepted click: the base control settles the state, the state is stored in the
// block's dialog data, and only then do the item message and item action run, so both find the new
// value in place.
DEFINE_CLASS_INFO(CSwitchKorvan, CSwitchPane)

void CSwitchKorvan::ISwitchKorvan(int16_t h, int16_t v, CView* anEnclosure, CBureaucrat* aSupervisor) {
    ISwitchPane(anEnclosure, aSupervisor, Point{v, h});
    Unbound();
}

void CSwitchKorvan::DoThumbDragged(int16_t, Boolean) {}

void CSwitchKorvan::DoGoodClick(int16_t part) {
    if (itsBlock == nullptr) return;   // an unbound switch ignores clicks
    if (itsBlock->itsWorkSht != nullptr) itsBlock->itsWorkSht->SetDirty();
    if (enclosure != nullptr) enclosure->BecomeGopher(true);
    CSwitchPane::DoGoodClick(part);
    // Null when the two bytes would fall outside the data; the store is then skipped, but the
    // message still goes out.
    if (Ptr value = ItemValue(itsBlock, dataOffset, 2)) {
        const int16_t state = isOn ? 1 : 0;
        std::memcpy(value, &state, 2);
    }
    SendItemMessage(itsBlock, itemMessage, true, RunResume::doResumeSim);
    RunItemAction(itsBlock, this, dmItem1, kMstaSwitch, dataOffset, 2);
}
