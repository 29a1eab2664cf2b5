// dialogs/items/BlockItemPane.h
#pragma once
// What the item panes that also serve as a control block's face share: the binding to
// the block's item (the block, the offset of the item's value in data handle 0, the item
// message sent after a change by the user), a fixed size, and printing in place over
// the block when they are its face. Each pane gives its place on the printed page
// relative to the block's frame as its two numbers.
//
//     class CGaugeKorvan : public CBlockItemPane<CGaugePane, 10, 5> { ... };
#include "framework/views/CPane.h"
#include "model/blocks/CBlock.h"

template <class PaneBase, int16_t kPrintOffsetH, int16_t kPrintOffsetV>
class CBlockItemPane : public PaneBase {
public:
    // Draws the face into the block's frame `r`; the control block draws it there.
    virtual void DrawBlock(const Rect* r) { PaneBase::Draw(const_cast<Rect*>(r)); }

    void Dispose() override {
        if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
        PaneBase::Dispose();
    }
    void ChangeSize(const Rect*, Boolean) override {}   // the size is fixed
    void Draw(Rect* area) override {
        if (IsBlockFace()) return;   // the control block draws it
        PaneBase::Draw(area);
    }
    void Refresh() override { CPane::Refresh(); }
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override {
        if (IsBlockFace()) {
            savedHEncl = this->horizEncl;
            savedVEncl = this->vertEncl;
            Rect r{};
            itsBlock->GetModWhere(&r, false, false);
            this->Place(r.left + kPrintOffsetH, r.top + kPrintOffsetV, false);
        }
        PaneBase::AboutToPrint(firstPage, lastPage);
    }
    void DonePrinting() override {
        PaneBase::DonePrinting();
        if (IsBlockFace()) this->Place(savedHEncl, savedVEncl, false);
    }

    CBlock* itsBlock;
    int32_t dataOffset;
    int16_t itemMessage;
    int32_t savedHEncl;
    int32_t savedVEncl;

protected:
    // Not bound to any block yet, and outside the tab order.
    void Unbound() {
        itsBlock = nullptr;
        dataOffset = 0;
        itemMessage = 0;
        this->tabNumber = 0;
    }
    bool IsBlockFace() const { return itsBlock != nullptr && itsBlock->controlPane == this; }
};
