// dialogs/items/CGaugeKorvan.cpp
#include "dialogs/items/CGaugeKorvan.h"

// Feeds a block's three doubles to the inherited meter and passes keyboard focus to the enclosure.
DEFINE_CLASS_INFO(CGaugeKorvan, CGaugePane)

void CGaugeKorvan::IGaugeKorvan(int16_t h, int16_t v, CView* anEnclosure, CBureaucrat* aSupervisor) {
    IGaugePane(anEnclosure, aSupervisor, 0.0, 0.0, 1.0, Point{v, h});
    Unbound();
}

void CGaugeKorvan::SetPValue(const double* values, Boolean redraw) {
    // Bounds go first because SetDValue clamps: 5 sent before a new maximum of 10 could become 1.
    SetDMinValue(values[0]);
    SetDMaxValue(values[1]);
    SetDValue(values[2], redraw);
}

void CGaugeKorvan::DoGoodClick(int16_t) {
    if (itsBlock != nullptr && enclosure != nullptr) enclosure->BecomeGopher(true);
}
