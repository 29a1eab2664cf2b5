// dialogs/DialogTabs.h
#pragma once
// The block dialogs' side of tabbed program dialogs (the run setup and preferences
// dialogs): their items sit on a block-dialog canvas, and the tab strip of block dialogs
// runs above it, so a click on a tab shows that tab's items. The block-type side (the
// record made from the dialog's 'MSTA' and 'PARM') stays the block types'.
#include "dialogs/CKorvanDlgPane.h"
#include "dialogs/tabs/TabHosts.h"
#include "model/blocktypes/VocabTabs.h"

// The canvas of a tabbed program dialog: a block-dialog canvas without a worksheet that the
// strip shows one tab of. A program dialog keeps the size its 'DLOG' gives it.
class CTabbedDlgPane : public CKorvanDlgPane, public TabStripHost {
    DECLARE_CLASS_INFO(CTabbedDlgPane)
public:
    // The items of the tab and of tab 0 show, except those of tab 0 that the dialog hid
    // (a button it does not offer this time); the other tabs' items hide.
    void SetTabView(int16_t tab) override;
    void ScrollHomeAndRedraw() override;
    // The dialog's director gives the keyboard to the tab's first field.
    void BeginDialogAgain() override;
    int16_t ContentsWidth() override;
    void LimitWindowSize(int16_t) override {}
};

class DialogTabs : public VocabTabs {
public:
    CPane* MakeTabStrip(CView* window, CObject* record, CDirector* director) override;
    CPanorama* MakeCanvas(CView* window) override;
    void SetStripCanvas(CPane* strip, CPanorama* canvas) override;
    void ChangeTab(CPane* strip, int32_t tab) override;
    // The model's Run Setup (CRunSetupDialog) stays open when its close box is clicked.
    bool IsRunSetupDialog(CDirector* director) override;
};
