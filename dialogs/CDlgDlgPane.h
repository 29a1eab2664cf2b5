// dialogs/CDlgDlgPane.h
#pragma once
// The content pane of a block dialog window: the canvas of its item panes, with the
// block dialog's own contents size (the union of its items that show) and no page
// numbers on screen.
#include "dialogs/CBreakDlgPane.h"

class CKorvanDlgDoc;

class CDlgDlgPane : public CBreakDlgPane {
    DECLARE_CLASS_INFO(CDlgDlgPane)
public:
    void IDlgDlgPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                     int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing, CWorkSht* owner);
    void GetPaneSize(int32_t* width, int32_t* height) override;
    // The dialog's block for every item of the dialog.
    CBlock* GetBlockFromView(CView* item) override;

    CKorvanDlgDoc* document;   // the supervisor; not owned
    int16_t savedTab;
    Boolean openBeforePrinting;
};
