// framework/windows/ShellForWindows.h
#pragma once
// What windows and the desktop ask of the program's shell and of the program's window
// layers above the framework: the frame window's rectangle, the background colour of
// windows, the heights kept free for the Tools strip and large fonts, which directors
// want a white background, and erasing around embedded objects. The program's start-up
// installs the real one; the default is a frame that is the whole screen.
#include "toolbox/quickdraw/QDTypes.h"

class CDirector;
class CPane;
class CWindow;

class ShellForWindows {
public:
    virtual ~ShellForWindows() = default;
    // GetWindowRect: the frame window's rectangle, global. The default is the program's:
    // the frame shows the whole desktop of the toolbox's screen, so its rectangle is the
    // screen's.
    virtual void GetWindowRect(Rect* r);
    // SetBackgroundToWindowsSystemColor(3): the current port's background. The default is
    // the program's: the dialog face colour of the host's standard scheme, which the
    // desktop has no other setting for.
    virtual void SetSystemBackground();
    // gToolsDirHeight, gLargeFonts.
    virtual int16_t ToolsDirHeight() { return 0; }
    virtual int16_t LargeFonts() { return 0; }
    // The program's documents with white windows (worksheet, text, plot...).
    virtual bool WantsWhiteBackground(CDirector* director) {
        (void)director;
        return false;
    }
    // OLEEraseRgn: erases the rectangle of the current port except the embedded objects
    // that are active in place in the document of the pane. The default is the program's:
    // embedded objects are never active in place here (that needs COM), so the whole
    // rectangle is erased.
    virtual void EraseAroundEmbedded(const Rect* r, CPane* mainPane);
    // The frame lets a click activate `window` (bring it forward); a window it holds back
    // stays where it is and the click leaves the front document as it was.
    virtual bool PassesActivation(CWindow* window) {
        (void)window;
        return true;
    }
};

ShellForWindows& TheShellForWindows();
void SetShellForWindows(ShellForWindows& shell);
void ResetShellForWindows();
