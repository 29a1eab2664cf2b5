// dialogs/CDialogTextKorvan.h
#pragma once
// The edit field of a block dialog: a number field (a double in the block's dialog data,
// shown in one of four number formats) or a text field (a length-prefixed string kept
// within its item's storage). Every accepted keystroke is written into the block's data
// at once; the item's message goes to the block when the field stops being the gopher.
#include "framework/dialogs/CDialogText.h"

class CBlock;

// valueFormat: 0 to 3 number formats, a text field, or a field bound to nothing.
constexpr int16_t kTextFieldFormat = 100;
constexpr int16_t kUnboundFormat = 127;
// Alerts of typing into a field.
constexpr int16_t kNotANumberKeyAlert = 451;
constexpr int16_t kDisplayOnlyAlert = 454;

class CDialogTextKorvan : public CDialogText {
    DECLARE_CLASS_INFO(CDialogTextKorvan)
public:
    void IDialogTextKorvan(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                           int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                           int16_t aLineWidth, CBlock* block, int16_t message, int32_t offset,
                           ConstStr255Param name);
    void Dispose() override;

    // Writes the field's text into the block's data and runs the item action.
    virtual void UpdateVariable();
    // Shows a value pushed from the block: a double for a number field, a
    // length-prefixed string for a text field.
    virtual void SetPValue(const void* value);
    // The stored value shown again (number fields in their format).
    virtual void ShowStoredValue();

    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    Boolean BecomeGopher(Boolean becoming) override;

    CBlock* itsBlock;
    int32_t dataOffset;
    int16_t itemMessage;
    int16_t valueFormat;
    int32_t storage;      // bytes of a text field's value (its record's storage length)
    double dValue;
    Str31 msgName;
};
