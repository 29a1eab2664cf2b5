// dialogs/items/CGaugeKorvan.h
#pragma once
// The meter item of a block: the meter control showing the item's three doubles
// (minimum, maximum, value), which only the block's code changes. Serves block dialogs,
// clones and the meter control block of the worksheet (printed 10 right, 5 down of the
// block's frame).
#include "dialogs/items/BlockItemPane.h"
#include "dialogs/items/CGaugePane.h"

class CGaugeKorvan : public CBlockItemPane<CGaugePane, 10, 5> {
    DECLARE_CLASS_INFO(CGaugeKorvan)
public:
    // Value 0 in the range 0 to 1, unbound, at (h, v) of the enclosure.
    virtual void IGaugeKorvan(int16_t h, int16_t v, CView* anEnclosure, CBureaucrat* aSupervisor);
    // Minimum, maximum and value from `values`.
    virtual void SetPValue(const double* values, Boolean redraw);
    virtual void DoGoodClick(int16_t part);
};
