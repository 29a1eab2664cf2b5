// dialogs/datatables/CPanoramaPlus.h
#pragma once
// The panorama base of the program's own main panes (plot panes, data tables, signal
// keys): the block whose pane it is, whether one of its items is being edited in place,
// the two hooks through which an edit box hands back an edited number or text, and the
// menu updates for running and saving that those panes share.
#include "framework/text/CEditBox.h"
#include "framework/views/CPanorama.h"

class CBlock;

// Commands these panes enable.
constexpr int32_t kCmdRunSimulation = 6000;
constexpr int32_t kCmdRunContinue = 6001;
constexpr int32_t kCmdRunSetup = 6002;
constexpr int32_t kCmdWindowFirst = 1401;
constexpr int32_t kCmdWindowSecond = 1402;
constexpr int32_t kCmdNotebook = 2001;
constexpr int32_t kCmdSave = 5;
constexpr int32_t kCmdSaveAs = 6;
constexpr int32_t kCmdRevert = 7;
// 'STR#' 500 items 9, 10 and 11 name Save, Save As and Revert.
constexpr int16_t kSaveTextsList = 500;
constexpr int16_t kSaveTextFirstItem = 9;

class CPanoramaPlus : public CPanorama, public EditBoxTarget {
    DECLARE_CLASS_INFO(CPanoramaPlus)
public:
    virtual void IPanoramaPlus(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                               int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing);
    // An edit box accepted a number (keepEditing: go on editing; key: the arrow that ended
    // the edit, 1000-1003, or 0). Panes that own an edit box take it in.
    void Adapt(double value, Boolean keepEditing, int16_t key) override;
    // An edit box accepted a text; as Adapt.
    void newLabel(ConstStr255Param text, Boolean keepEditing, int16_t key) override;
    // An edit box's entry was accepted already: the editing is over.
    void StopEditing() override { editing = false; }

    void UpdateMenus() override;

    CBlock* ownerBlock;   // not owned
    Boolean editing;
};
