// framework/text/CTextEnvirons.cpp
#include "framework/text/CTextEnvirons.h"

#include "toolbox/quickdraw/QuickDraw.h"

DEFINE_CLASS_INFO(CTextEnvirons, CEnvironment)

void CTextEnvirons::ITextEnvirons() {
    textFont = 0;
    textSize = 0;
    textFace = 0;
    textMode = srcOr;
}

void CTextEnvirons::Restore() {
    CEnvironment::Restore();
    // QuickDraw's text calls act on the current port, so that must be the pane's by now. Only the
    // low byte of textFace gets through, as a Style is one byte.
    TextFont(textFont);
    TextSize(textSize);
    TextFace(static_cast<Style>(textFace));
    TextMode(textMode);
}

void CTextEnvirons::SetTextInfo(const TextInfoRec* info) {
    // Only the fields change here; the port follows at the next Restore.
    textFont = info->font;
    textSize = info->size;
    textFace = info->face;
    textMode = info->mode;
}

void CTextEnvirons::GetTextInfo(TextInfoRec* info) { *info = TextInfoRec{textFont, textSize, textFace, textMode}; }
