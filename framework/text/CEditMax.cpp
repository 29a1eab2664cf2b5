// framework/text/CEditMax.cpp
#include "framework/text/CEditMax.h"

#include "framework/text/ShellForEditBoxes.h"
#include "toolbox/quickdraw/QuickDraw.h"

DEFINE_CLASS_INFO(CEditMax, CEditBox)

void CEditMax::IEditMax(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                        int16_t aHEncl, int16_t aVEncl, Boolean anIsString) {
    // The last two arguments give the box its own clipboard and make Return and Enter end the
    // entry with kEntryDone.
    IEditBox(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, anIsString, true, false);
    SetAlignment(teFlushDefault);
    TextSize(9);
}

// Drawn over what lies beneath, without erasing.
void CEditMax::Draw(Rect* area) {
    if (!printing) CEditText::Draw(area);
}

// Passes over CEditBox's context menu and uses the handling inherited by CEditText.
void CEditMax::DoRightClick() { CEditText::DoRightClick(); }

void CEditMax::acceptValue(uint8_t mode, int16_t code) {
    // A repeated call does nothing at all here, whereas CEditBox would call the target's
    // StopEditing.
    if (accepted) return;
    accepted = true;
    if (isString) {
        TheShellForEditBoxes().PostError("Internal error in AcceptValue");
        return;
    }
    Prepare();
    double number = value;
    if (typed) {
        Str255 text;
        TypedText(text);
        // Text that is no number is no value, as in every edit box.
        if (TheShellForEditBoxes().ConvertTyped(text, &number)) number = TheShellForEditBoxes().NoValue();
    }
    // Comes last, with accepted already set, so a call back into this method from Adapt returns at
    // once.
    if (EditBoxTarget* target = Target()) target->Adapt(number, mode, code);
}
