// dialogs/DialogItems.h
#pragma once
// The button, check-box, radio-button and static-text items of block dialogs: controls
// bound to a block, a value in its dialog data and the item's message. A click writes
// the new value into the block's data and sends the block the item's message; a value
// pushed from the block (SetPValue) only shows.
#include "framework/controls/CButton.h"
#include "framework/controls/CCheckBox.h"
#include "framework/controls/CRadioButton.h"
#include "framework/text/CStaticText.h"

class CBlock;

// Set when a push button is disposed; a click whose message closed the dialog then does
// not run the button's command.
extern Boolean buttonDisposed;

class CEnterButtonKorvan : public CButton {
    DECLARE_CLASS_INFO(CEnterButtonKorvan)
public:
    void Dispose() override;
    void DoGoodClick(int16_t whichPart) override;
    virtual void SetPValue(ConstStr255Param title) { SetTitle(title); }

    CBlock* itsBlock;
    int16_t itemMessage;
};

class CCheckBoxKorvan : public CCheckBox {
    DECLARE_CLASS_INFO(CCheckBoxKorvan)
public:
    void Dispose() override;
    void DoGoodClick(int16_t whichPart) override;
    // Printed: a framed box, crossed when checked, and the title beside it.
    void PrintWindowsControl(const Rect* area) override;

    CBlock* itsBlock;
    int32_t dataOffset;
    int16_t itemMessage;
};

class CRadioButtonKorvan : public CRadioButton {
    DECLARE_CLASS_INFO(CRadioButtonKorvan)
public:
    void Dispose() override;
    void DoGoodClick(int16_t whichPart) override;
    // Switched on, the other buttons of its group in the dialog and in the clones go
    // off, each writing 0 into the block's data; the value is written, then shown.
    virtual void SetPValue(int16_t value);
    virtual void SetToFalse();
    // Printed: a round box, filled when on, and the title beside it.
    void PrintWindowsControl(const Rect* area) override;

    int16_t radioGroup;
    CBlock* itsBlock;
    int32_t dataOffset;
    int16_t itemMessage;
};

class CStaticTextKorvan : public CStaticText {
    DECLARE_CLASS_INFO(CStaticTextKorvan)
public:
    void IStaticTextKorvan(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                           int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                           int16_t aLineWidth, Boolean noFont);
    virtual void SetPValue(ConstStr255Param text) { SetTextString(text); }
    // Block code's picture for the item (null: none): drawn scaled to the frame with `fit`,
    // else centred at its own size. A resource picture is only borrowed; a converted one
    // is shared with the item's other panes and killed when the last of them lets go.
    void SetPicture(PicHandle picture, Boolean fit, Boolean isResource);

    void Draw(Rect* area) override;
    void Dispose() override;

    CBlock* itsBlock;
    PicHandle itsPicture;
    Boolean fitPicture;
    Boolean pictureIsResource;
    Boolean placeholderFrame;   // a clone's placeholder whose item no longer matches

private:
    void LetGoOfPicture();
};
