// shell/printing/CPrintDLOG.h
#pragma once
// The print options dialog shown before a model is printed: what to print (worksheet,
// block dialogs, notebook) and the options under each, set up by the kind of window in
// front and kept consistent after every event while the dialog runs.
#include "framework/dialogs/CDLOGParserDir.h"

constexpr int16_t kPrintOptionsDialog = 800;
// Items read by the model printer after the dialog.
enum : int16_t {
    kPrintWorksheetItem = 3,
    kPrintLevelsItem = 7,     // the number of hierarchical levels, 1 to 999
    kPrintDialogsItem = 11,
    kPrintNotebookItem = 17,
    kPrintRememberedItem = 22,
};
// The dialog's kinds: the answers of the printer's `who`.
enum : int16_t { kPrintPlotter = 1, kPrintBlockDialog = 2, kPrintNotebook = 3, kPrintHBlock = 4, kPrintModel = 5 };
// Preferences byte 1, bit 3: item 22 of the print options dialog was on.
constexpr uint8_t kPrintRememberedBit = 0x08;

// Set while the print options dialog runs: the application then ignores high-level events.
extern Boolean gPrintDialog;

class CPrintDLOG : public CDLOGParserDir {
    DECLARE_CLASS_INFO(CPrintDLOG)
public:
    virtual void IPrintDLOG(CDirectorOwner* aSupervisor, int16_t kind);
    int32_t DoModalDialog(int32_t defaultCmd) override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;

    // The rule the loop applies after every event: the options of an unchecked choice dimmed.
    virtual void UpdateOptionItems();
    // On or off, and active or dimmed, of an item of the dialog.
    Boolean ItemOn(int16_t item);
    Boolean ItemActive(int16_t item);
    void ClickItem(int16_t item);
    void SetItemActive(int16_t item, Boolean active);

    int16_t dialogKind;
};
