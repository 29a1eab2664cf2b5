// framework/controls/CKorvanStdPopup.h
#pragma once
// The standard popup of the program's dialogs: the menu's title on the left, then a
// bordered box with the current item and a small down arrow. It sizes itself from its
// font and texts when asked to, pops the menu up over the box, inverts the title while
// the menu is up, and answers the items' command keys.
#include "framework/controls/CPopupPane.h"

// The down arrow: icon 2 of this 'SICN'.
constexpr int16_t kPopupArrowSICN = 200;
constexpr int16_t kPopupArrowIcon = 2;

class CKorvanStdPopup : public CPopupPane {
    DECLARE_CLASS_INFO(CKorvanStdPopup)
public:
    // A width or height of 0 is computed from the font and the texts.
    void IKorvanStdPopup(int16_t menuID, CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth,
                         int16_t aHeight, int16_t aHEncl, int16_t aVEncl);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    Size TemplateSize() override;
    void IKorvanStdPopupX(Boolean newMenu);

    // Called once for a menu the bartender did not know yet; nothing here.
    virtual void InstallHook();
    virtual void CalcDimensions();
    virtual void MakePopupBox();
    virtual void InvertTitle();

    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Prepare() override;
    void Draw(Rect* area) override;
    void NewMenuSelection(int16_t newItem) override;

    int16_t fontNum;
    int16_t fontSize;
    int16_t fontFace;
    int16_t titleWidth;
    int16_t baseline;
    CPane* popupBox;          // a subview
    Point popupPoint;
    Point arrowPoint;
    Rect titleRect;
};
