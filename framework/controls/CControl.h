// framework/controls/CControl.h
#pragma once
// The pane around one Toolbox control record. Showing, hiding, activating, moving and
// sizing the pane does the same to the control; a click is tracked by the Control
// Manager and ends in DoGoodClick (a completed click in a button part) or DoThumbDragged
// (a dragged indicator); a control-key click opens the context popup. Controls always
// draw with a zero port origin.
#include "framework/views/CPane.h"
#include "toolbox/controls/Controls.h"

// Change codes a control broadcasts.
constexpr int32_t kControlValueChanged = 3;   // information: the new signed 16-bit value
constexpr int32_t kRadioGoingAway = 4;        // no information

class CControl : public CPane {
    DECLARE_CLASS_INFO(CControl)
public:
    virtual void SetValue(int16_t newValue);
    virtual int16_t GetValue();
    virtual void SetMaxValue(int16_t newMax);
    virtual int16_t GetMaxValue();
    virtual void SetMinValue(int16_t newMin);
    virtual int16_t GetMinValue();
    virtual void SetTitle(ConstStr255Param title);
    virtual void GetTitle(Str255 title);
    virtual void SetActionProc(ControlActionUPP actionProc);
    // Draws the control into a printing port; nothing here.
    virtual void PrintWindowsControl(const Rect* area);
    virtual void DoThumbDragged(int16_t delta);
    virtual void DoGoodClick(int16_t whichPart);
    virtual void DoRightClick();

    void Dispose() override;
    void Show() override;
    void Hide() override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Prepare() override;
    void Offset(int32_t hOffset, int32_t vOffset, Boolean redraw) override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;
    void Draw(Rect* area) override;
    void DrawAll(Rect* area) override;
    void RefreshLongRect(const LongRect* area) override;
    void PrepareToPrint() override;

    int16_t clickValue;
    ControlHandle controlHandle;   // owned

protected:
    // The control's place in window coordinates: the interior's top-left less the origin.
    Point ControlTopLeft();
    Rect ApertureInWindow();

private:
    void MoveControlToPane(Boolean resize, Boolean hide, Boolean redraw);
};

// Holds a copy of the window's update region while a control moves without redrawing.
extern RgnHandle gControlERgn;
