// dialogs/CDlgDlgPane.h
#pragma once
// The content pane of a block dialog window: the canvas of its item panes, with the
// block dialog's own contents size (the union of its items that show) and no page
// numbers on screen. A tabbed dialog's strip shows one tab's items on it at a time.
#include "dialogs/CBreakDlgPane.h"
#include "dialogs/tabs/TabHosts.h"

class CKorvanDlgDoc;

class CDlgDlgPane : public CBreakDlgPane, public TabStripHost {
    DECLARE_CLASS_INFO(CDlgDlgPane)
public:
    void IDlgDlgPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                     int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing, CWorkSht* owner);
    void GetPaneSize(int32_t* width, int32_t* height) override;
    // The dialog's block for every item of the dialog.
    CBlock* GetBlockFromView(CView* item) override;

    // The tab strip's host: one tab's items show, the canvas goes back to its origin,
    // the window's size limits leave room for the strip.
    void SetTabView(int16_t tab) override { CBreakDlgPane::SetTabView(tab); }
    void ScrollHomeAndRedraw() override;
    void BeginDialogAgain() override;
    int16_t ContentsWidth() override;
    void LimitWindowSize(int16_t stripHeight) override;

    // Printed, the dialog shows its window title on a line of its own, then the tab strip
    // (when it has one), then the items; the tab shown before printing is shown again
    // afterwards.
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;
    void DonePrinting() override;
    // With a tab strip the strip forms the outline's top side.
    void DrawPrintedOutline(const Rect& outline, const Rect& clip) override;
    // The window's tab strip; null without tabs.
    class CTabGrid* TabStrip();

    CKorvanDlgDoc* document;   // the supervisor; not owned
    int16_t savedTab;
    Boolean openBeforePrinting;
};
