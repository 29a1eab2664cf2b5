// framework/menus/CColorBartender.h
#pragma once
// The program's menu bar manager. It speaks of colours for menu commands, so that a
// caller can ask for a coloured item, but the menus here draw their items in the text
// colour only: colours asked for are dropped and every command answers black.
#include "framework/menus/CBartender.h"
#include "toolbox/quickdraw/QDTypes.h"

class CColorBartender : public CBartender {
    DECLARE_CLASS_INFO(CColorBartender)
public:
    void IColorBartender(int16_t mbarID) { IBartender(mbarID); }

    virtual RGBColor GetCmdColor(int32_t theCmd, int16_t value);
    virtual void SetCmdColor(int32_t theCmd, const RGBColor& color);
    virtual int32_t FindMatchingColorCmd(const RGBColor& color, int16_t value);
};

// gBartender when the program made a colour bartender, else nullptr (tests that make
// a plain one).
CColorBartender* TheColorBartender();
