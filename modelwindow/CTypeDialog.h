// modelwindow/CTypeDialog.h
#pragma once
// The block type dialog of a block structure window: the block author types the block's
// type or picks a known one from the popup, and chooses with the check box whether the
// block is grouped with its type (off: the type is stored with a leading "*"). OK with a
// change stores the type in the window and marks it for saving; anything else stores
// nothing.
//
//     auto* dialog = new CTypeDialog;
//     dialog->ITypeDialog(structureWindow, structureWindow->IsHierarchical());   // runs, applies, disposes
#include "devtools/structure/BlockTypeHost.h"
#include "framework/dialogs/CDLOGDirector.h"

class CDialogText;
class CTypePop;

constexpr int16_t kTypeDialogDLOG = 522;
constexpr int16_t kTypePopPlaceItem = 3;   // hidden: it only marks where the popup goes
constexpr int16_t kTypeTextItem = 4;
constexpr int16_t kTypeGroupedItem = 6;    // off: stored with a leading "*"
constexpr int16_t kStoredTypeLength = 30;  // the typed text is cut to this before the "*"

class CTypeDialog : public CDLOGDirector {
    DECLARE_CLASS_INFO(CTypeDialog)
public:
    // Builds and runs the dialog for the window `doc`; returns once it is closed and gone.
    virtual void ITypeDialog(BlockTypeHost* doc, unsigned char hierarchical);
    // Puts `text` into the type field (the popup's choice).
    virtual void ChangeText(ConstStr255Param text);
    void UpdateMenus() override;
    void Dispose() override;

    CTypePop* typePop() const { return itsPopup; }

private:
    void GetTypeText(Str255 text);
    Boolean Grouped();

    BlockTypeHost* itsDoc = nullptr;
    CTypePop* itsPopup = nullptr;
    CDialogText* itsText = nullptr;
};

// Opens the block type dialog for `doc` (command 1535 of a structure window).
void OpenTypeDialog(BlockTypeHost* doc);
