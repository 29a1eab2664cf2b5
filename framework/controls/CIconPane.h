// framework/controls/CIconPane.h
#pragma once
// A 32 x 32 icon ('ICON', or its colour version 'cicn') that works as a button: a click
// tracked inside it sends its click command to the supervisor.
#include "framework/views/CPane.h"

// Template fields after those of CPane (big-endian).
constexpr int kTemplIconID = 22;
constexpr int kTemplIconUseColor = 24;   // 8-bit
constexpr int kTemplIconClickCmd = 26;
constexpr Size kIconPaneTemplateSize = 30;

class CIconPane : public CPane {
    DECLARE_CLASS_INFO(CIconPane)
public:
    void IIconPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aHEncl, int16_t aVEncl,
                   SizingOption aHSizing, SizingOption aVSizing, int16_t anIconID, Boolean useColor);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    Size TemplateSize() override { return kIconPaneTemplateSize; }
    void IIconPaneX(Boolean useColor);
    void Dispose() override;

    virtual void SetClickCmd(int32_t aCmd);
    virtual int32_t GetClickCmd();
    // Into (0, 0, 32, 32) of the prepared port; highlighted: inverted inside its mask (the
    // one-bit icon) or darkened (the colour icon).
    virtual void DrawIcon(Boolean highlighted);
    // Follows the mouse while the button is down; true when it was released on the icon.
    virtual Boolean Track();

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Draw(Rect* area) override;

    static unsigned char cIconMaskBits[128];
    static BitMap cMaskBitMap;

    int16_t iconID;
    unsigned char iconBits[128];   // 4 bytes a row
    CIconHandle colorIcon;         // owned
    int32_t clickCommand;
};
