// framework/controls/CButton.h
#pragma once
// A push button that sends its click command to its supervisor; made from a 'CNTL'
// resource or from parameters, and can be the window's default button.
#include "framework/controls/CControl.h"

class CButton : public CControl {
    DECLARE_CLASS_INFO(CButton)
public:
    void IButton(int16_t CNTLid, CView* anEnclosure, CBureaucrat* aSupervisor);
    void INewButton(int16_t aWidth, int16_t aHeight, int16_t aHEncl, int16_t aVEncl, ConstStr255Param title,
                    Boolean fVisible, int16_t procID, CView* anEnclosure, CBureaucrat* aSupervisor);
    void IButtonX();

    virtual void SetClickCmd(int32_t aCmd);
    virtual int32_t GetClickCmd();
    virtual void SetDefault(Boolean isDefault);
    virtual void SimulateClick();
    void DoGoodClick(int16_t whichPart) override;
    // A rounded outline with the title centred in the dialog font.
    void PrintWindowsControl(const Rect* area) override;

    int32_t clickCommand;
};
