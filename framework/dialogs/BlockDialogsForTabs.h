// framework/dialogs/BlockDialogsForTabs.h
#pragma once
// What tabbed program dialogs ask of the block-type records and the block dialogs above
// the framework: a record made from the dialog's 'MSTA' and 'PARM' (the block-type
// record), its number of tabs, the 'MSTA' item table, the tab strip and the canvas pane
// of block dialogs, the run-setup dialog's class, and the program's error alert. The
// default serves a program without block dialogs: no record, so every tabbed dialog is
// built as a plain program dialog on a plain canvas, and the error alert is the
// framework's note alert.
#include "toolbox/MacTypes.h"

class CDirector;
class CObject;
class CPane;
class CPanorama;
class CView;

class BlockDialogsForTabs {
public:
    virtual ~BlockDialogsForTabs() = default;
    // A block-type record (CVocab) with an empty name whose 'MSTA' and 'PARM' are these
    // resources and whose header is a copy of the 'PARM'; none when there is none. The
    // record is disposed of by the dialog; it leaves the resources alone.
    virtual CObject* MakeTabRecord(Handle msta, Handle parm);
    virtual int16_t NumTabs(CObject* record);
    // The 'MSTA' table: its item count, the flags byte of item `item` (false when it has no
    // record), and the item number of the record named `name` (compared ignoring case; 0
    // when none has it).
    virtual int16_t MstaItemCount(Handle msta);
    virtual bool MstaItemFlags(Handle msta, int16_t item, uint8_t* flags);
    virtual int16_t MstaItemNamed(Handle msta, ConstStr255Param name);
    // The tab strip (CTabGrid) of the window, for the record, with the director as its
    // owner; none without one.
    virtual CPane* MakeTabStrip(CView* window, CObject* record, CDirector* director);
    // The canvas (CKorvanDlgPane) in the window, without a worksheet: made and initialised
    // (size and position 0, elastic both ways); the dialog fits it.
    virtual CPanorama* MakeCanvas(CView* window);
    // The strip shows the tabs of this canvas.
    virtual void SetStripCanvas(CPane* strip, CPanorama* canvas);
    // ChangeSelection of the strip: the canvas then shows the items of the tab.
    virtual void ChangeTab(CPane* strip, int32_t tab);
    // True for the run-setup dialog, which never closes through its close box.
    virtual bool IsRunSetupDialog(CDirector* director);
    // The program's error alert with message `message` and the text.
    virtual void Error(int16_t message, ConstStr255Param text);
};

BlockDialogsForTabs& TheBlockDialogsForTabs();
void SetBlockDialogsForTabs(BlockDialogsForTabs& parts);
void ResetBlockDialogsForTabs();
