// framework/docs/CDocument.h
#pragma once
// The director that belongs to a file: its file, the pane it prints, the last undoable
// task and the dirty mark, and the printer of its page setup. It answers Close, Save,
// Save As, Revert, Page Setup, Print and Undo; the storage itself is the subclass's.
#include "framework/core/StandardCommands.h"
#include "framework/windows/CDirector.h"
#include "toolbox/stdfile/StandardFile.h"

class CFile;
class CPane;
class CPrinter;
class CTask;

// Alerts, strings and the dialog the document shows.
constexpr int16_t kRevertAlert = 150;          // item 1 reverts
constexpr int16_t kSaveChangesAlert = 151;     // item 1 Save, item 3 Cancel, others close
constexpr int16_t kSaveChangesSave = 1;
constexpr int16_t kSaveChangesCancel = 3;
constexpr int16_t kDocumentStrings = 128;      // 1, 2: why the document closes; 3, 4: Undo, Redo
constexpr int16_t kQuittingReason = 1;
constexpr int16_t kClosingReason = 2;
constexpr int16_t kUndoText = 3;
constexpr int16_t kRedoText = 4;
constexpr int16_t kSavePromptString = 150;     // 'STR ' 150
constexpr int16_t kMaxPrintPages = 999;
constexpr int16_t kTooManyPagesError = 128;
constexpr int32_t kTooManyPagesMessage = 4;

// The standard commands a document answers.
constexpr int32_t cmdSave = 5;
constexpr int32_t cmdSaveAs = 6;
constexpr int32_t cmdRevert = 7;
constexpr int32_t cmdPageSetup = 8;

class CDocument : public CDirector {
    DECLARE_CLASS_INFO(CDocument)
public:
    // No initialiser of its own: a subclass calls IDirector and sets what it uses.
    void Dispose() override;

    // True when the document may close; a dirty one asks to save its changes.
    virtual Boolean ConfirmClose(Boolean quitting);
    virtual void NewFile();
    virtual void OpenFile(SFReply* macSFReply);
    virtual void MakePrinter();
    virtual void Paginate();
    // Fails with error 128, message 4 for more than 999 pages.
    virtual int16_t PageCount();
    virtual void AboutToPrint(int16_t* firstPage, int16_t* lastPage);
    virtual void PrintPageOfDoc(int16_t pageNum);
    virtual void DonePrinting();
    virtual void AboutToPrintSubDirector(CPane* aPane, CPrinter* aPrinter);
    virtual void DonePrintingSubDirector();
    // True when the document was saved.
    virtual Boolean DoSave();
    virtual Boolean DoSaveAs(SFReply* macSFReply);
    virtual void DoRevert();
    virtual Boolean DoSaveFileAs();
    virtual void PickFileName(SFReply* macSFReply);
    virtual void GetName(Str255 theName);
    // The folder of the document's file (the save dialog starts there); false without one.
    virtual Boolean GetFileFolder(int32_t* dirID);
    virtual void UpdateUndo();

    void Notify(CTask* theTask) override;
    void NotifyClean(CTask* theTask) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    Boolean Close(Boolean quitting) override;
    void CloseWind(CWindow* theWindow) override;
    CPane* DocumentMainPane() override { return mainPane; }

    CPane* mainPane;            // set by the subclass; the window owns it
    CFile* file;                // none until the document has been saved or opened
    CTask* lastTask;            // owned
    Boolean undone;             // lastTask is undone: the Undo item offers Redo
    CPrinter* printer;          // owned
    Boolean dirty;
    Boolean closeAsked = false;   // Close is waiting for the answer to its question
    int16_t pageWidth;          // right edge of the printable page
    int16_t pageHeight;         // bottom edge of the printable page
    CPane* savedMainPane;       // held while a sub-director prints
    CPrinter* savedPrinter;
};
