// framework/text/CTextEnvirons.h
#pragma once
// The text environment of a text pane: font, size, face and transfer mode, put into the
// port at every Prepare.
#include "framework/core/CEnvironment.h"

// The text settings an environment carries, in and out.
struct TextInfoRec {
    int16_t font;
    int16_t size;
    int16_t face;
    int16_t mode;
};

class CTextEnvirons : public CEnvironment {
    DECLARE_CLASS_INFO(CTextEnvirons)
public:
    // Font 0 (the system font), size 0, plain, srcOr: the port's defaults.
    void ITextEnvirons();
    void Restore() override;
    virtual void SetTextInfo(const TextInfoRec* info);
    virtual void GetTextInfo(TextInfoRec* info);

    int16_t textFont;
    int16_t textSize;
    int16_t textFace;
    int16_t textMode;
};
