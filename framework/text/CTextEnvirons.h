// framework/text/CTextEnvirons.h
#pragma once
// The text environment of a text pane: font, size, face and transfer mode, put into the
// port at every Prepare.
#include "framework/core/CEnvironment.h"

class CTextEnvirons : public CEnvironment {
    DECLARE_CLASS_INFO(CTextEnvirons)
public:
    // Font 0 (the system font), size 0, plain, srcOr: the port's defaults.
    void ITextEnvirons();
    void Restore() override;

    int16_t textFont;
    int16_t textSize;
    int16_t textFace;
    int16_t textMode;
};
