// dialogs/items/CSwitchPane.h
#pragma once
// The switch control: a two-position toggle flipped by a click on the side it should go to.
#include "framework/views/CPane.h"

constexpr int16_t kSwitchWidth = 35;
constexpr int16_t kSwitchHeight = 23;
constexpr int16_t kSwitchOffPict = 10004;
constexpr int16_t kSwitchOnPict = 10005;
constexpr int16_t kSwitchLeft = 20;     // the part of a click on the left half
constexpr int16_t kSwitchRight = 21;

extern PicHandle gSwitchOff;
extern PicHandle gSwitchOn;

class CSwitchPane : public CPane {
    DECLARE_CLASS_INFO(CSwitchPane)
public:
    virtual void ISwitchPane(CView* anEnclosure, CBureaucrat* aSupervisor, Point position);
    // Left (20) turns an on switch off, right (21) an off switch on.
    virtual void DoGoodClick(int16_t part);
    virtual void SetValue(int16_t state);
    virtual int16_t GetValue();

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Draw(Rect* area) override;

    uint8_t isOn;

protected:
    // Outside a run the middle band belongs to the canvas (selecting and moving the item).
    Boolean InMiddleBand(int16_t h);
};
