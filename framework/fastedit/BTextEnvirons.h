// framework/fastedit/BTextEnvirons.h
#pragma once
// The text environment of the fast text view. Its setters act on the current port at
// once as well, so that measuring right after a change uses the new font.
#include "framework/text/CTextEnvirons.h"

class BTextEnvirons : public CTextEnvirons {
    DECLARE_CLASS_INFO(BTextEnvirons)
public:
    virtual void SetFontName(ConstStr255Param name);
    virtual void SetFontNumber(int16_t font);
    virtual void SetFontSize(int16_t size);
    virtual void SetFontStyle(int16_t style);
    virtual void SetTextMode(int16_t mode);
    // Copies the current port's text settings into the environment.
    virtual void SetEnvironsToPort();
    // Loads font, size, style and mode from the 'Fntl' resource `resID`.
    virtual void SetFontRes(int16_t resID);
};
