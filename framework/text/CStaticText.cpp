/*
 * Sets up a complete edit text pane and then turns off all three of its abilities, so it displays
 * text and takes no edits.
 */
#include "framework/text/CStaticText.h"

DEFINE_CLASS_INFO(CStaticText, CEditText)

void CStaticText::IStaticText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                              int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                              int16_t aLineWidth) {
    IEditText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth);
    Specify(false, false, false);
}
