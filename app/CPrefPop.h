// app/CPrefPop.h
#pragma once
// The font popups of the preferences dialog. Their menus are made once at start-up and
// shared by every dialog that shows them: a popup attaches the shared menu of its id and
// leaves it alone when it goes, so the menus keep their font names for the whole run.
#include "framework/controls/CKorvanStdPopup.h"

class CPopupMenu;

// The two shared font menus: the script font's, and the text-file font's (any other id).
constexpr int16_t kScriptFontMenu = 16;
constexpr int16_t kTextFontMenu = 17;
extern CPopupMenu* prefPopup1;
extern CPopupMenu* prefPopup2;

// Makes the two shared menus, each listing the font families.
void MakePrefPopups(CBureaucrat* supervisor);
// Disposes of them at the end of the run.
void DisposePrefPopups();

class CPrefPop : public CKorvanStdPopup {
    DECLARE_CLASS_INFO(CPrefPop)
public:
    void IPrefPop(int16_t menuID, CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                  int16_t aHEncl, int16_t aVEncl);
    // Attaches the shared menu of `menuID` and becomes its owner; fails when start-up has
    // not made the shared menus.
    virtual void MakePopupMenu(int16_t menuID);
    virtual int16_t GetValue();
    virtual void SetValue(int16_t item);
    virtual void GetText(int16_t item, Str255 text);
    void MakePopupMenu(int16_t menuID, Boolean autoSelect, Boolean multiSelect) override;
    void Dispose() override;
};
