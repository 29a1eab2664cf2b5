// framework/controls/CSelectorMDEF.h
#pragma once
// Menus whose content is a selector pane: the item under the mouse is the menu item.
// CPopSelectorMDEF is the pop-up form, placed over the selector's own frame: the
// program's colour and pattern palettes.
#include "framework/controls/CPaneMDEF.h"

class CSelector;

class CSelectorMDEF : public CPaneMDEF {
    DECLARE_CLASS_INFO(CSelectorMDEF)
public:
    void ISelectorMDEF(int16_t aMDEFid, CSelector* aSelector, CTearOffMenu* aTearOffMenu);

    // Outside the menu: no item, and a drag far enough away tears the menu off. Inside:
    // the selector's item under the point, flashed when the menu is enabled.
    void ChooseItem(MenuHandle menu, Rect* menuRect, Point hitPt, int16_t* whichItem) override;
};

class CPopSelectorMDEF : public CSelectorMDEF {
    DECLARE_CLASS_INFO(CPopSelectorMDEF)
public:
    void IPopSelectorMDEF(int16_t aMDEFid, CSelector* aSelector, CTearOffMenu* aTearOffMenu);

    // The menu rectangle is the selector's frame moved by the point given.
    void PlacePopup(MenuHandle menu, Rect* menuRect, Point hitPt, int16_t* whichItem) override;
    // Never beyond the desktop; otherwise below the menu's top and more than 10 pixels
    // beside or below it.
    Boolean PtInTearRgn(Point pt, const Rect* menuRect) override;
};
