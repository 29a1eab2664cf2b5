// framework/text/CTextStyleTask.h
#pragma once
// The undo task of a format command in a text pane: font, size, face, alignment or line
// spacing. It keeps the state before the command; every undo exchanges the two states.
#include "framework/core/CTask.h"
#include "toolbox/textedit/TextEdit.h"

class CAbstractText;

// What a style task applied.
enum : int16_t {
    kChangedNothing = 0,
    kChangedFont = 1,
    kChangedFace = 2,
    kChangedSize = 4,
    kChangedAlignment = 32,
    kChangedSpacing = 64,
};

class CTextStyleTask : public CTask {
    DECLARE_CLASS_INFO(CTextStyleTask)
public:
    void ITextStyleTask(CAbstractText* aPane, int32_t aStyleCmd, int16_t aNameIndex);
    void Dispose() override;
    void Do() override;
    void Undo() override;

    virtual void SaveStyle();
    virtual void RestoreStyle();

    CAbstractText* textPane;
    TextStyle savedStyle;
    int32_t savedAlignCmd;
    int32_t savedSpacingCmd;
    int32_t styleCmd;
    int16_t changeKind;
};
