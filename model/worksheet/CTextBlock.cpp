// model/worksheet/CTextBlock.cpp
#include "model/worksheet/CTextBlock.h"

#include <algorithm>

#include "shell/TextSettings.h"

DEFINE_CLASS_INFO(CTextBlock, CConnectObj)
DEFINE_CLASS_INFO(CConTextBlock, CTextBlock)

// A new text takes the current text settings; a bordered one sizes its border and shadow
// by the font size.
void CTextBlock::ITextBlock(const Rect* frame, CWorkSht* worksheet) {
    IConnectObj(frame, worksheet);
    storedImage = text = style = nullptr;
    itsPicture = nullptr;
    missingBlock = nullptr;
    missingWires = nullptr;
    justification = gFontJust;
    transparentText = gFontTransparent;
    border = gFontBorder;
    shadowSize = borderWidth = border != 0 ? static_cast<int16_t>(std::max(1, gFontSize / 12)) : 0;
}
