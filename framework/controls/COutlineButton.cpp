// framework/controls/COutlineButton.cpp
#include "framework/controls/COutlineButton.h"

#include "toolbox/quickdraw/QuickDraw.h"

// Draws as CButton does, then returns the pen to its normal state for whatever is drawn next.
DEFINE_CLASS_INFO(COutlineButton, CButton)

void COutlineButton::IOutlineButton(int16_t CNTLid, CView* anEnclosure, CBureaucrat* aSupervisor) {
    IButton(CNTLid, anEnclosure, aSupervisor);
}

void COutlineButton::Draw(Rect* area) {
    CButton::Draw(area);
    PenNormal();
}
