// framework/controls/CIconPane.h
#pragma once
// A 32 x 32 icon ('ICON', or its colour 'cicn' where colour ports exist) that works as a
// button: a click tracked inside it sends its click command to the supervisor.
#include "framework/views/CPane.h"

// View-template fields after those of the pane.
constexpr int kTemplIconID = 22;
constexpr int kTemplIconColor = 24;
constexpr int kTemplIconCommand = 26;
constexpr Size kIconTemplateSize = 30;

class CIconPane : public CPane {
    DECLARE_CLASS_INFO(CIconPane)
public:
    // Fails (resNotFound) when the 'ICON' is missing; a missing 'cicn' is no error.
    void IIconPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aHEncl, int16_t aVEncl,
                   SizingOption aHSizing, SizingOption aVSizing, int16_t anIconID, Boolean useColor);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    Size TemplateSize() override;
    void IIconPaneX(Boolean useColor);
    void Dispose() override;

    virtual void SetClickCmd(int32_t aCommand);
    virtual int32_t GetClickCmd();
    virtual void DrawIcon(Boolean highlighted);
    // Follows the mouse until it is released; true when released over the icon.
    virtual Boolean Track();

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Draw(Rect* area) override;

    static unsigned char cIconMaskBits[128];
    static BitMap cMaskBitMap;

    int16_t iconID;
    unsigned char iconBits[128];
    CIconHandle colorIcon;   // owned
    int32_t clickCommand;
};
