// framework/dialogs/CIntegerText.h
#pragma once
// A dialog text field that holds a signed 32-bit integer within a range, with an optional
// value for an empty field.
#include "framework/dialogs/CDialogText.h"

// Template fields after those of CDialogText (big-endian).
constexpr int kTemplIntegerMin = 54;
constexpr int kTemplIntegerMax = 58;
constexpr int kTemplIntegerDefault = 62;
constexpr int kTemplIntegerShowRange = 66;
constexpr Size kIntegerTextTemplateSize = 68;

class CIntegerText : public CDialogText {
    DECLARE_CLASS_INFO(CIntegerText)
public:
    void IIntegerText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                      int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing, int16_t aLineWidth);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    Size TemplateSize() override { return kIntegerTextTemplateSize; }

    // The message names the range unless it is the whole 32-bit range.
    virtual void SpecifyRange(int32_t minimum, int32_t maximum);
    // An empty field becomes valid and stands for `value`.
    virtual void SpecifyDefaultValue(int32_t value);
    // Shows the alert and keeps the previous text when the value is invalid.
    virtual void SetIntValue(int32_t value);
    // Callers validate first: for text that is not a valid integer the answer is 0.
    virtual int32_t GetIntValue();
    // `value` is written only for a valid integer (or the default of an empty field).
    virtual void ConvertToInteger(int32_t* value, Boolean* valid);

    Boolean Validate() override;

    int32_t minValue;
    int32_t maxValue;
    int32_t defaultValue;
    Boolean showRange;
};
