// framework/dialogs/CDialogText.h
#pragma once
// The editable text field of dialogs: a framed TextEdit pane with a maximum length, an
// optional rule that a value is required, a display-only state, and validation that is
// reported in alert 129 with a message of 'STR#' 133. It keeps the focus while its value
// is invalid and passes Return, Enter, Tab and Escape on to the dialog.
#include "framework/text/CEditText.h"

// Template fields after those of CEditText (big-endian).
constexpr int kTemplDialogTextRequired = 46;
constexpr int kTemplDialogTextValidateOnResign = 48;
constexpr int kTemplDialogTextMaxLength = 50;
constexpr Size kDialogTextTemplateSize = 54;

// Validation messages: items of 'STR#' 133, shown in alert 129.
constexpr int16_t kInvalidTextAlert = 129;
constexpr int16_t kInvalidTextStrings = 133;
enum : int16_t {
    kMsgFieldRequired = 1,
    kMsgFieldTooLong = 2,     // ^1 the maximum length
    kMsgNotAnInteger = 3,
    kMsgOutOfRange = 4,       // ^1 the minimum, ^2 the maximum
};

// The change a field broadcasts while typing goes on; the information is its view ID.
constexpr int32_t kDialogTextTyping = 5;

class CDialogText : public CEditText {
    DECLARE_CLASS_INFO(CDialogText)
public:
    void IDialogText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                     int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing, int16_t aLineWidth);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    Size TemplateSize() override { return kDialogTextTemplateSize; }
    void IDialogTextX();

    virtual void SetConstraints(Boolean isRequired, int32_t maxLength);
    // The first 255 characters at most; empty without a TextEdit record.
    virtual void GetTextString(Str255 text);
    // False when the text is invalid; the alert has been shown then.
    virtual Boolean Validate();
    virtual void MakeDisplayOnly(Boolean isDisplayOnly);
    virtual void ReportInvalidText(int16_t message);
    virtual void MakeBorder();

    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    Boolean BecomeGopher(Boolean becoming) override;

    uint8_t required : 1;
    uint8_t validateOnResign : 1;
    int32_t maxValidLength;
    Boolean displayOnly;
};
