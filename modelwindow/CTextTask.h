// modelwindow/CTextTask.h
#pragma once
// The undo task of a text command (font, size, style, justification, border,
// transparency) applied to a model document's current text settings, or to the
// program's when there is no document. Made before the change with every setting; each
// Undo exchanges the one setting its command changed with the live one.
#include "framework/core/CTask.h"

class CWorkShtDoc;

// Name indexes: the text commands.
constexpr int16_t kTextFontTask = 7;
constexpr int16_t kTextSizeTask = 8;
constexpr int16_t kTextStyleTask = 9;
constexpr int16_t kTextJustTask = 10;
constexpr int16_t kTextBorderTask = 11;
constexpr int16_t kTextTransparencyTask = 45;

class CTextTask : public CTask {
    DECLARE_CLASS_INFO(CTextTask)
public:
    void ITextTask(int16_t aNameIndex, CWorkShtDoc* aDoc);
    void Undo() override;
    virtual void SetUndo();

    CWorkShtDoc* doc;     // none: the program's settings
    int16_t fontNum;
    int16_t fontItem;
    int16_t fontSize;
    int16_t sizeItem;
    uint8_t fontStyle;
    int16_t fontJust;
    int16_t fontBorder;
    uint8_t fontTransparent;
};
