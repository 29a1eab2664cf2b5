// dialogs/items/CSliderKorvan.cpp
#include "dialogs/items/CSliderKorvan.h"

#include <cstring>

#include "dialogs/items/ItemCommit.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"

// Ties a slider control to three doubles in a block's data. The base class changes the range or
// the value, and the overrides then pass the result to Commit, which stores it and tells the
// block. Without a block Commit is not reached. When the pane is its block's controlPane, ordinary
// drawing is suppressed and printing moves the pane for a while.
DEFINE_CLASS_INFO(CSliderKorvan, CSliderPane)

namespace {
constexpr int16_t kPrintOffsetH = 3;
constexpr int16_t kPrintOffsetV = 5;
}  // namespace

void CSliderKorvan::ISliderKorvan(int16_t h, int16_t v, CView* anEnclosure, CBureaucrat* aSupervisor) {
    ISliderPane(anEnclosure, aSupervisor, 0.0, 0.0, 1.0, Point{v, h});
    itsBlock = nullptr;
    dataOffset = 0;
    itemMessage = 0;
    tabNumber = 0;
}

void CSliderKorvan::SetPValue(const double* values, Boolean redraw) {
    // The range goes in first because SetDValue works out the thumb position from it: {0, 10, 5}
    // gives position 50.
    SetMinAndMaxValues(values[0], values[1]);
    SetDValue(values[2], redraw);
}

void CSliderKorvan::DrawBlock(const Rect* r) { CSliderPane::Draw(const_cast<Rect*>(r)); }

void CSliderKorvan::Dispose() {
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    CSliderPane::Dispose();
}

void CSliderKorvan::ChangeSize(const Rect*, Boolean) {}

Boolean CSliderKorvan::OnControlBlock() const { return itsBlock != nullptr && itsBlock->controlPane == this; }

void CSliderKorvan::Draw(Rect* area) {
    if (OnControlBlock()) return;   // the control block draws it through DrawBlock
    CSliderPane::Draw(area);
}

void CSliderKorvan::Refresh() { CPane::Refresh(); }

void CSliderKorvan::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    if (OnControlBlock()) {
        // Saved before Place changes them; DonePrinting puts them back. A block at left 100, top
        // 40 prints its slider at 103, 45.
        savedHEncl = horizEncl;
        savedVEncl = vertEncl;
        Rect r{};
        itsBlock->GetModWhere(&r, false, false);
        Place(r.left + kPrintOffsetH, r.top + kPrintOffsetV, false);
    }
    CSliderPane::AboutToPrint(firstPage, lastPage);
}

void CSliderKorvan::DonePrinting() {
    CSliderPane::DonePrinting();
    if (OnControlBlock()) Place(savedHEncl, savedVEncl, false);
}

void CSliderKorvan::DoGoodClick(int16_t part) {
    if (itsBlock == nullptr) return;   // an unbound slider ignores these clicks
    if (enclosure != nullptr) enclosure->BecomeGopher(true);
    CSliderPane::DoGoodClick(part);
    if (editing != 0) {                // the range edit box opened: the commit waits for it
        itsBlock->MakeDirtyNow();
        return;
    }
    Commit(true, RunResume::doResumeSim);
}

void CSliderKorvan::DoThumbDragged(int16_t position, Boolean fromMouse) {
    CSliderPane::DoThumbDragged(position, fromMouse);   // an unbound thumb still moves
    if (itsBlock != nullptr) Commit(false, RunResume::resumeMessage);
}

void CSliderKorvan::UpdateValues() {
    if (itsBlock != nullptr) Commit(true, RunResume::doResumeSim);
}

// Callers check itsBlock first, since it is dereferenced here at once. The data is written before
// the message and the action so that both find the new numbers.
void CSliderKorvan::Commit(Boolean animationOn, RunResume resume) {
    if (itsBlock->itsWorkSht != nullptr) itsBlock->itsWorkSht->SetDirty();
    if (Ptr values = ItemValue(itsBlock, dataOffset, 24)) {
        const double three[3] = {dMin, dMax, dValue};
        std::memcpy(values, three, sizeof three);
    }
    SendItemMessage(itsBlock, itemMessage, animationOn, resume);
    // Only the value, the third double, is passed on: with dataOffset 40 that is bytes 56 to 63.
    RunItemAction(itsBlock, this, dmItem1, kMstaSlider, dataOffset + 16, 8);
}
