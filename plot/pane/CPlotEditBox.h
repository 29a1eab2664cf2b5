// plot/pane/CPlotEditBox.h
#pragma once
// The one-line editor a plot pane opens over an axis limit or a label: a number or a
// text, handed back to its pane when Return, Enter, Tab or an arrow key accepts it.
#include "framework/text/CEditText.h"

class CPanoramaPlus;

// Keys an accepted edit reports: 0 for Return, Enter and Tab, these for the arrows.
constexpr int16_t kEditKeyLeft = 1000;
constexpr int16_t kEditKeyRight = 1001;
constexpr int16_t kEditKeyDown = 1002;
constexpr int16_t kEditKeyUp = 1003;

class CPlotEditBox : public CEditText {
    DECLARE_CLASS_INFO(CPlotEditBox)
public:
    void IPlotEditBox(CView* anEnclosure, CPanoramaPlus* aPane, int16_t aWidth, int16_t aHeight);
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;

    // Hands the text to the pane: as a number (NoValue when it is none) in number mode,
    // else as the text.
    void accept(Boolean keepEditing, int16_t key);
    void SetValue(double value);
    void SetString(ConstStr255Param text);
    void GetString(Str255 text);

    CPanoramaPlus* pane;
    Boolean numberMode;
    int16_t maxLength;
};
