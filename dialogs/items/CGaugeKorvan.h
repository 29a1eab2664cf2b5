// dialogs/items/CGaugeKorvan.h
#pragma once
// The meter item of a block: the meter control showing the item's three doubles
// (minimum, maximum, value), which only the block's code changes. Serves block dialogs,
// clones and the meter control block of the worksheet.
#include "dialogs/items/CGaugePane.h"

class CBlock;

class CGaugeKorvan : public CGaugePane {
    DECLARE_CLASS_INFO(CGaugeKorvan)
public:
    // Value 0 in the range 0 to 1, unbound, at (h, v) of the enclosure.
    virtual void IGaugeKorvan(int16_t h, int16_t v, CView* anEnclosure, CBureaucrat* aSupervisor);
    // Minimum, maximum and value from `values`.
    virtual void SetPValue(const double* values, Boolean redraw);
    virtual void DoGoodClick(int16_t part);
    virtual void DrawBlock(const Rect* r);

    void Dispose() override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;   // the size is fixed
    void Draw(Rect* area) override;
    void Refresh() override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void DonePrinting() override;

    CBlock* itsBlock;
    int32_t dataOffset;
    int16_t itemMessage;
    int32_t savedHEncl;
    int32_t savedVEncl;
};
