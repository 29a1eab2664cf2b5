// devtools/structure/DialogEditorPrinting.h
#pragma once
// What printing a block type's structure needs of its dialog editor, a window of the
// layer above: the dialog pane and its tab strip, showing one tab at a time. The dialog
// editor implements it; a structure window without one prints no dialog tabs.
#include "toolbox/MacTypes.h"

class CPane;

class DialogEditorPrinting {
public:
    virtual ~DialogEditorPrinting() = default;
    // The dialog's tabs; 0 or 1 for a dialog without tabs.
    virtual int16_t NumTabs() = 0;
    // Shows tab `tab` (from 1) in the dialog pane.
    virtual void SelectTab(int16_t tab) = 0;
    virtual CPane* DialogPane() = 0;
    // None for a dialog without tabs.
    virtual CPane* TabStrip() = 0;
};
