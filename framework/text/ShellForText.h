// framework/text/ShellForText.h
#pragma once
// What the text panes ask of the program above the framework: the find dialog, and the
// place of the host's input-method window. The default serves a program without them:
// the find dialog is never confirmed and there is no input-method window to move.
#include "toolbox/quickdraw/QDTypes.h"

class CView;

class ShellForText {
public:
    virtual ~ShellForText() = default;
    // Runs the find dialog with its replace fields; true when it was confirmed (the
    // search strings are then in gFindString and gReplaceString).
    virtual bool RunFindDialog() { return false; }
    // The same dialog without its replace fields, for text that is only searched.
    virtual bool RunFindOnlyDialog() { return false; }
    // WinIMEPos: the input-method window goes to the point, in the window's coordinates.
    virtual void PlaceInputWindow(CView* window, Point at) {
        (void)window;
        (void)at;
    }
};

ShellForText& TheShellForText();
void SetShellForText(ShellForText& shell);
void ResetShellForText();
