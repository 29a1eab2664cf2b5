// dialogs/items/CSliderPane.h
#pragma once
// The slider control: a number between a minimum and a maximum shown as a thumb on a
// vertical track of 100 positions, moved by dragging, by the arrow boxes and by the
// track, with the range typed into an edit box over its labels. Knows nothing of blocks.
#include "framework/text/CEditBox.h"
#include "framework/views/CPane.h"

class CEditMax;

// Part codes of whereHit.
enum SliderPart : int16_t {
    kSliderNoPart = 0,
    kSliderDown = 20,
    kSliderUp = 21,
    kSliderTrackBelow = 22,
    kSliderTrackAbove = 23,
    kSliderMaxLabel = 26,
    kSliderMinLabel = 27,
    kSliderThumb = 129,
};

constexpr int16_t kSliderWidth = 57;
constexpr int16_t kSliderHeight = 115;
constexpr int16_t kSliderFacePict = 10001;
constexpr int16_t kSliderThumbPict = 10002;
constexpr int16_t kSliderMinError = 156;     // a minimum above the maximum
constexpr int16_t kSliderMaxError = 157;     // a maximum below the minimum, or none
constexpr int16_t kThumbUndoName = 38;

// The face and thumb pictures, loaded with the first slider.
extern PicHandle gSlider;
extern PicHandle gSliderThumb;

class CSliderPane : public CPane, public EditBoxTarget {
    DECLARE_CLASS_INFO(CSliderPane)
public:
    virtual void ISliderPane(CView* anEnclosure, CBureaucrat* aSupervisor, double value, double minimum,
                             double maximum, Point position);
    virtual void DoGoodClick(int16_t part);
    // With `fromMouse` the position is the mouse's vertical coordinate, else a position.
    virtual void DoThumbDragged(int16_t position, Boolean fromMouse);
    virtual void SetDValue(double value, Boolean redraw);
    virtual double GetDValue();
    virtual void SetDMaxValue(double value);
    virtual double GetDMaxValue();
    virtual void SetDMinValue(double value);
    virtual double GetDMinValue();
    virtual void SetMinAndMaxValues(double minimum, double maximum);
    virtual void DrawThumbVal();
    virtual void DrawRange();
    // The edit box's answer: the typed number for the range being edited.
    void Adapt(double value, Boolean how, int16_t key) override;
    // The slider's edit box takes numbers only: it hands back no text.
    void newLabel(ConstStr255Param, Boolean, int16_t) override {}
    void StopEditing() override { editing = 0; }
    virtual int16_t whereHit(Point where);
    // Answers whether the thumb moved.
    virtual Boolean SetThumbRect();
    virtual void SetBarRects();
    virtual void DrawThumb();
    virtual void OutlineThumb();
    virtual void justDraw(Boolean erase);
    virtual void EraseCurrentThumb();
    virtual void CalcValueFromPosition();
    virtual void AutoTrack(int16_t part);
    virtual void UpdateValues();

    void Dispose() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Draw(Rect* area) override;

    CEditMax* itsEditBox;
    double dMin;
    double dMax;
    double dValue;
    int16_t editing;            // 0 none, 1 the maximum, 2 the minimum
    int32_t thumbPos;           // 0 at the bottom of the track, 100 at the top
    int32_t lastTrackTime;
    int32_t lastArrowTime;
    int32_t arrowStep;
    Rect maxRect;
    Rect minRect;
    Rect thumbRect;
    Rect trackRect;
    Rect downRect;
    Rect upRect;
    PolyHandle thumbPoly;
    // The background the face was last erased to: the thumb is drawn on white, so its old
    // place is erased back to this instead of to the port's current background.
    RGBColor faceBack;
    Boolean faceErased;

protected:
    void PrepareBoth();
};

// The position of a value on the track: trunc((value - minimum) * 100 / (maximum - minimum)),
// 0 for an empty range, and within +-10000 (a NaN gives 0) so that it always converts.
int32_t SliderPosition(double value, double minimum, double maximum);
