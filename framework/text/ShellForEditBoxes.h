// framework/text/ShellForEditBoxes.h
#pragma once
// What the one-line edit boxes ask of the program above the framework: the program's
// number formatting and conversion of typed numbers, its no-value real, its error
// report, the plot panes' font, and whether the clipboard holds a link of another
// program. The program's start-up installs the real one. The default serves the
// framework alone: plain C formatting and conversion, a quiet NaN for no value, errors
// kept for whoever asks, no links.
#include <string>

#include "toolbox/MacTypes.h"

struct Rect;

class ShellForEditBoxes {
public:
    virtual ~ShellForEditBoxes() = default;
    // myFormatter: the number in the format, fitted to the field (in pixels).
    virtual void FormatNumber(double value, int16_t format, const Rect* field, Str255 text);
    // testNoValueAndConvert: true when the text gives no value; otherwise *value is set.
    virtual bool ConvertTyped(ConstStr255Param text, double* value);
    // NAN1, the program's no-value real.
    virtual double NoValue();
    // postError with error 0.
    virtual void PostError(const char* text) { lastError = text; }
    // fixFont of the plot panes: black, a normal pen, the application font at 9 points,
    // plain, drawn over (`transparent`) or in copy mode.
    virtual void FixFont(Boolean transparent) { (void)transparent; }
    // DDECheckForLink: the clipboard holds a link.
    virtual bool ClipboardHoldsLink() { return false; }

    std::string lastError;   // the default's record of PostError
};

ShellForEditBoxes& TheShellForEditBoxes();
void SetShellForEditBoxes(ShellForEditBoxes& shell);
void ResetShellForEditBoxes();
