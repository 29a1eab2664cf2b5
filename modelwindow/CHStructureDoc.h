// modelwindow/CHStructureDoc.h
#pragma once
// The structure window of a hierarchical block: the block's contents in place of a
// source, with its icon, help and connectors. It edits the block's private block type;
// a save writes that type and, when asked, the library's type of the same name with the
// contents as its stored worksheet. Nothing is compiled.
#include "devtools/structure/CStructureDoc.h"
#include "framework/dialogs/CDLOGDirector.h"

class CHBlock;
class CHWorkShtPane;
class CWorkSht;
class CWorkShtObj;

// Set but while a save is asked to write the library's copy too.
extern Boolean gHSaveModelOnly;

constexpr int16_t kHSaveLibraryAlert = 421;   // item 1: the library's copy too
constexpr int16_t kHStructSaveDLOG = 142;
constexpr int16_t kHStructSaveText = 5;
// The buttons of the closing dialog.
enum : int16_t {
    kHSaveModelCopy = 100, kHCloseCancel = 101, kHDiscardChanges = 102, kHSaveWithLibrary = 103,
    kHSaveAndUpdateModels = 104,
};
// Errors by number.
constexpr int16_t kErrNoImageAtOpening = 152, kErrConnectorWired = 153, kErrUncompiledInside = 174;
constexpr int16_t kErrWKSTNotWritten = 168, kErrNameOfEnclosing = 171;

class CHStructureDoc : public CStructureDoc {
    DECLARE_CLASS_INFO(CHStructureDoc)
public:
    // For `hblock`'s private type `vocab`; fails as the window's opening fails.
    virtual void IHStructureDoc(CVocab* vocab, CHBlock* hblock);
    void Dispose() override;
    void Activate() override;
    void BuildWindow() override;
    Boolean MyCompiler() override { return false; }
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    Boolean ConfirmClose(Boolean quitting) override;
    void Notify(CTask* task) override;
    void NotifyClean(CTask* task) override;
    void SetDirty() override;
    Boolean DoSave() override;
    int16_t AddNewConnector(int16_t index, ConstStr255Param name) override;
    void ChangeName() override;
    Boolean DoSaveBlockAs(CLibrary* library, ConstStr255Param name) override;
    void DoRevert() override;
    void Dawdle(int32_t* maxSleep) override;
    Boolean IsHierarchical() override { return true; }

    // Removes connector `number` (from 1): outside the block it is unwired, inside its
    // connector text goes.
    void DeleteConnector(int16_t number) override;
    // False, after error 153, while connector `number` is wired inside or outside;
    // otherwise its connector text inside and the nets on both sides take `type` (13 to
    // 16, as CStructureDoc says) and the answer is true. A number without a connector
    // text inside changes nothing and answers true.
    Boolean ChangeConnectorType(int16_t number, int16_t type) override;
    // The submodel's pages, printed as a model's worksheet through a document made for
    // the print on this window's printer, pane and window.
    void PrintSubmodel(CStructurePrinter* printer) override;
    // The connector list's row `number` chosen: its connector text inside is selected too.
    void SelectIconConnector(int16_t number) override;
    // The connector list's row `number` renamed: its connector text inside takes the
    // name; turned round (In to Out or back), the block loses its connections outside.
    void SetIconConnectorDirection(int16_t number, Byte direction) override;
    // A connector text inside was renamed in place: the connector list shows its name.
    void ConnectorTextRenamed();
    // What closing does after the closing dialog answered `button`; true when the window
    // may close.
    virtual Boolean CloseWithChoice(int16_t button);

    CScrollPane* IconScroll() override { return iconScroll_; }
    CScrollPane* ConnectorScroll() override { return connectorScroll_; }
    CScrollPane* MessageScroll() override { return nullptr; }
    CScrollPane* HelpScroll() override { return helpScroll_; }
    CScrollPane* CodeScroll() override { return workShtScroll_; }

    CHBlock* itsHBlock;             // not owned
    CWorkSht* itsInnerWorkSht;      // the block's
    CHWorkShtPane* itsWorkShtPane;
    Handle savedImage;              // the contents at opening, to discard changes
    CVocab* libVocab;               // the library's type of the same name, or null
    Boolean workShtChanged;
    Boolean everChanged;

private:
    CScrollPane* iconScroll_ = nullptr;
    CScrollPane* connectorScroll_ = nullptr;
    CScrollPane* helpScroll_ = nullptr;
    CScrollPane* workShtScroll_ = nullptr;

    // The connector names the connector list shows, read from the connector texts inside.
    void TakeNamesFromConTexts();
    void ForgetClearUndo();
    void SyncConnectorNames();
    void WriteHBlockType(CVocab* vocab, Boolean toLibrary);
    Boolean SaveRefused();
    void RelinkInnerWorkSht();
};

// The question asked when a changed hierarchical structure window closes.
class CHStructSaveDialog : public CDLOGDirector {
    DECLARE_CLASS_INFO(CHStructSaveDialog)
public:
    // `quotedName` and `closing` fill the text's two places; a button left out is dimmed.
    virtual void IHStructSaveDialog(ConstStr255Param quotedName, ConstStr255Param closing, Boolean withLibrary,
                                    Boolean withSavedImage);
    void DoCommand(int32_t theCommand) override;
};

// Runs the dialog; answers the button chosen.
int16_t AskHStructSave(ConstStr255Param quotedName, ConstStr255Param closing, Boolean withLibrary,
                       Boolean withSavedImage);

// Every hierarchical block of the open models named as `vocab` takes it in.
void UpdateAllHBlocks(CVocab* vocab, CWorkShtObj* initiator);
// Lets hierarchical blocks open their structure windows as these.
void InstallHStructureWindows();
