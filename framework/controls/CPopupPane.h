// framework/controls/CPopupPane.h
#pragma once
// The pane that owns a popup menu and pops it up when clicked; a right click offers the
// program's link tool instead. It dims itself while inactive or disabled; subclasses draw
// their look first and call Draw last.
#include "framework/menus/CPopupMenu.h"
#include "framework/views/CPane.h"

// View-template fields of a popup pane after those of the pane.
constexpr int kTemplPopupMenuID = 22;
constexpr int kTemplPopupAutoSelect = 24;
constexpr int kTemplPopupFlags = 26;
constexpr int kTemplPopupAutoWidth = 28;    // the standard popup only
constexpr int kTemplPopupAutoHeight = 30;   // the standard popup only
constexpr Size kPopupTemplateSize = 28;
constexpr Size kStdPopupTemplateSize = 32;
constexpr int16_t kPopupMultiSelectFlag = 0x0100;
constexpr int16_t kPopupRadioStyleFlag = 0x0200;

class CPopupPane : public CPane, public PopupMenuOwner {
    DECLARE_CLASS_INFO(CPopupPane)
public:
    void IPopupPane(int16_t menuID, Boolean autoSelect, Boolean multiSelect, CView* anEnclosure,
                    CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl, int16_t aVEncl,
                    SizingOption aHSizing, SizingOption aVSizing);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    Size TemplateSize() override;
    void Dispose() override;

    // Nothing here: subclasses redraw what shows the selection.
    void NewMenuSelection(int16_t newItem) override;
    virtual CPopupMenu* GetPopMenu();
    virtual void SetMenu(CPopupMenu* aMenu);
    virtual void DoRightClick();
    virtual void MakePopupMenu(int16_t menuID, Boolean autoSelect, Boolean multiSelect);
    virtual Point CalcPopupPoint(Point hitPt, int16_t modifierKeys, int32_t when);
    virtual int32_t CalcPopupCmd();

    void ProviderChanged(CCollaborator* provider, int32_t reason, void* info) override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Draw(Rect* area) override;

    CPopupMenu* popupMenu;   // owned
};
