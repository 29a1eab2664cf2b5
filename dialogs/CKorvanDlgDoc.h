// dialogs/CKorvanDlgDoc.h
#pragma once
// The document of one open block dialog: it owns the dialog's window, keeps a copy of
// the block's label and data so that Cancel undoes everything done in the dialog, ends
// the dialog for OK, Cancel and the close box (telling the block DIALOGCLOSE), and
// remembers the window's place in the block.
#include <vector>

#include "framework/docs/CDocument.h"

class CBlock;
class CBlockDialog;
class CDlgDlgPane;

constexpr int16_t kDialogOpenMessage = 1;
constexpr int16_t kDialogCloseMessage = 2;
// Blocks this large or larger keep no copy of the whole block (their data is still kept).
constexpr int32_t kLargestSavedBlock = 64000;
// Shown when Cancel cannot put the values back.
constexpr int16_t kCannotRestoreAlert = 455;

class CKorvanDlgDoc : public CDocument {
    DECLARE_CLASS_INFO(CKorvanDlgDoc)
public:
    // Builds the window of `block`'s dialog (hidden) and binds its panes to the block.
    virtual void IKorvanDlgDoc(CBlock* block);
    void Dispose() override;
    virtual void BuildWindow();
    virtual void BeginKorvanDialog();
    // Ends the dialog keeping the edits; false when it had ended already.
    virtual Boolean DlgOK(Boolean skipZoom);
    // Ends the dialog and puts the block's label and data back; false when it had ended.
    virtual Boolean DlgCancel();
    Boolean Close(Boolean quitting) override;
    void DoCommand(int32_t theCommand) override;
    // Return, Enter, Tab and Escape that reach the document (the Help button or a scroll
    // bar took the last click) act on the dialog as they do from its fields.
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void Dawdle(int32_t* maxSleep) override;
    void Activate() override;

    CBlock* itsBlock;           // not owned
    Boolean isOpen;
    Boolean savedCopy;          // the label and data were kept
    CBlockDialog* itsDialog;    // the window
    CDlgDlgPane* itsDlgPane;    // the window owns it

private:
    Boolean EndBlockDialog(Boolean skipZoom);
    void PlaceWindow();
    std::vector<std::vector<unsigned char>> savedData_;
    Str255 savedLabel_{};
    uint32_t savedStamp_ = 0;                                  // the block's modification stamp
    bool savedHadSensitivity_ = false;
    std::vector<std::vector<unsigned char>> savedSensitivity_;  // 368-byte records
};

// Binds the dialog's item panes to the block's values: each record's pane gets its
// identity, message and value offset and shows the stored value; radio buttons join the
// block's radio list. Fails when a record has no pane.
void InitDlgValues(CBlock* block, CBlockDialog* dialog);
// Binds the pane of item `item` (record `record`, at `position` among the records, its
// value `offset` bytes into the dialog values) to `block`: its identity and ID, its
// message and value, the stored value shown. A radio button of the open dialog
// (`inDialog`) joins the block's radio cluster; a clone's does not.
void BindItemToBlock(CBlock* block, CView* pane, const unsigned char* record, int16_t item, int16_t position,
                     int32_t offset, bool inDialog);
