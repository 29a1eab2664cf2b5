// framework/text/ShellForText.h
#pragma once
// What the text panes ask of the program above the framework: the find dialog, the
// other-size dialog, and the place of the host's input-method window. The default serves
// a program without them: no dialog is ever confirmed and there is no input-method
// window to move.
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
    // Runs the go-to-line dialog; true when it was confirmed, with the line asked for.
    virtual bool RunGotoDialog(int32_t* line) {
        (void)line;
        return false;
    }
    // textOtherSize: asks for another font size; true with the size and its item of the
    // Size menu when the user gave one.
    virtual bool AskOtherSize(int16_t* size, int16_t* sizeItem) {
        (void)size;
        (void)sizeItem;
        return false;
    }
    // WinIMEPos: the input-method window goes to the point, in the window's coordinates.
    virtual void PlaceInputWindow(CView* window, Point at) {
        (void)window;
        (void)at;
    }
};

ShellForText& TheShellForText();
void SetShellForText(ShellForText& shell);
void ResetShellForText();
