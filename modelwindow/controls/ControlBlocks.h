// modelwindow/controls/ControlBlocks.h
#pragma once
// The three control blocks: the slider puts its minimum, maximum and value on its
// connectors, the switch is a two-position switch that its inputs can also turn off and
// on, and the meter shows the values that reach its connectors.
#include "modelwindow/controls/CBlockControl.h"

// Each control's values, after data handle 0's header.
struct SliderValues { double minimum, maximum, value; };
struct SwitchValues { int16_t position, offLatch, onLatch; };
struct MeterValues { double minimum, maximum, value, fourth; };
constexpr int32_t kMeterStaticFlags = 32;   // the connected flags start at the static area

class CBlockSlider : public CBlockControl {
    DECLARE_CLASS_INFO(CBlockSlider)
public:
    void IBlockSlider(CVocab* ignored, CWorkSht* worksheet, Point where);
    void changedValue() override;
protected:
    const ControlKind* Kind() const override;
    CPane* MakeControlPane(int16_t h, int16_t v, CWorkShtPane* wsPane) override;
    void FitControlFace() override;
    void DrawControlFace(const Rect& r) override;
    void HandleMessage(int16_t message) override;
};

class CBlockSwitch : public CBlockControl {
    DECLARE_CLASS_INFO(CBlockSwitch)
public:
    void IBlockSwitch(CVocab* ignored, CWorkSht* worksheet, Point where);
    void changedValue() override;
protected:
    const ControlKind* Kind() const override;
    CPane* MakeControlPane(int16_t h, int16_t v, CWorkShtPane* wsPane) override;
    void DrawControlFace(const Rect& r) override;
    void HandleMessage(int16_t message) override;
};

class CBlockMeter : public CBlockControl {
    DECLARE_CLASS_INFO(CBlockMeter)
public:
    void IBlockMeter(CVocab* ignored, CWorkSht* worksheet, Point where);
    void DoubleClick(Point pt, int16_t modifiers, int32_t animate, Boolean force) override;
    void adaptToScale() override;
protected:
    const ControlKind* Kind() const override;
    CPane* MakeControlPane(int16_t h, int16_t v, CWorkShtPane* wsPane) override;
    void DrawControlFace(const Rect& r) override;
    void HandleMessage(int16_t message) override;
};
