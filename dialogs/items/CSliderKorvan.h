// dialogs/items/CSliderKorvan.h
#pragma once
// The slider item of a block: the slider control bound to the item's three doubles
// (minimum, maximum, value) in the block's dialog data. Every change the user makes is
// written there and sent to the block as the item's message. Serves block dialogs,
// clones and the slider control block of the worksheet.
#include "dialogs/items/CSliderPane.h"
#include "dialogs/items/ItemCommit.h"
#include "model/blocktypes/VocabTables.h"   // kMstaSlider

class CBlock;


class CSliderKorvan : public CSliderPane {
    DECLARE_CLASS_INFO(CSliderKorvan)
public:
    // Value 0 in the range 0 to 1, unbound, at (h, v) of the enclosure.
    virtual void ISliderKorvan(int16_t h, int16_t v, CView* anEnclosure, CBureaucrat* aSupervisor);
    // Minimum, maximum and value from `values`.
    virtual void SetPValue(const double* values, Boolean redraw);
    // Draws the slider as the plain control does, for the control block that owns it.
    virtual void DrawBlock(const Rect* r);

    void Dispose() override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;   // the size is fixed
    void Draw(Rect* area) override;
    void Refresh() override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void DonePrinting() override;
    void DoGoodClick(int16_t part) override;
    void DoThumbDragged(int16_t position, Boolean fromMouse) override;
    void UpdateValues() override;

    CBlock* itsBlock;
    int32_t dataOffset;        // the item's 24 bytes in the block's dialog data
    int16_t itemMessage;
    int32_t savedHEncl;        // where the pane was before a printout on its control block
    int32_t savedVEncl;

private:
    // The pane of a control block (drawn by the block itself).
    Boolean OnControlBlock() const;
    void Commit(Boolean animationOn, RunResume resume);
};
