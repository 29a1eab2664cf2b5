// modelwindow/CWorkShtDoc.h
#pragma once
// The document of one open model: it owns the model's worksheet and its settings (the
// document record, the report and trace names, the libraries and global arrays of the
// model file), builds the model window with its scroll pane and worksheet pane, names
// the model, and opens, saves, saves as and reverts the model file.
//
//     CWorkShtDoc* doc = new CWorkShtDoc;
//     doc->IWorkShtDoc(gApplication);       // a new model's defaults
//     doc->OpenPath("/models/Tank.mok");     // or doc->NewFile()
#include <string>

#include "shell/printing/CDocHdFt.h"
#include "model/files/ModelFile.h"
#include "modelwindow/DiskStamp.h"

class CKorvanFile;
class CResFile;
class CScrollPane;
class CWorkSht;
class CWorkShtPane;

constexpr int16_t kModelWindowID = 1000;
constexpr int16_t kModelWindowKind = 1001;
constexpr int16_t kScrollStep = 40;
constexpr OSType kModelFileType = 'KV2S';
constexpr OSType kModelCreator = 'DORO';
// Strings: the untitled name (list 136), the read-only prefix, the report and trace
// names and the File menu's texts (list 500).
constexpr int16_t kNewModelNameList = 136;
constexpr int16_t kNewModelNameIndex = 1;
constexpr int16_t kModelStrings = 500;
constexpr int16_t kReadOnlyPrefix = 27;
constexpr int16_t kReportNameIndex = 73;
constexpr int16_t kTraceNameIndex = 74;
constexpr int16_t kSaveItemText = 9;      // 10 Save As, 11 Revert
constexpr int16_t kSaveSelectionPrompt = 48;
// Alerts and error messages.
constexpr int16_t kReadOnlyAlert = 512;
constexpr int16_t kSaveWhileRunningAlert = 423;
constexpr int16_t kNoRoomForScratchAlert = 145;   // item 1 saves over the old file
constexpr int16_t kChangedOnDiskAlert = 530;      // 1 saves over it, 2 saves as, 3 cancels
constexpr int16_t kNewerScratchCopyAlert = 531;   // item 1 opens the copy too
// The notebook's command, with which a model opens its notebook when it is selected.
constexpr int32_t kNotebookCommand = 1401;
// The document's own commands: DXF import, the sensitivity dialogs of every block and the
// switch that suspends sensitivity, the publishers' and hot links' dialogs, a command
// done elsewhere, and the one the worksheet pane handles.
constexpr int32_t kImportDXFCommand = 2014;
constexpr int32_t kSensitivityCommand = 2019;
constexpr int32_t kSuspendSensitivityCommand = 2027;
constexpr int32_t kHandledElsewhereCommand = 2050;
constexpr int32_t kPublishersCommand = 9003;
constexpr int32_t kHotLinksCommand = 9007;
constexpr int32_t kRefreshLinksCommand = 9008;
constexpr int32_t kPaneCommand = 21000;
// Message 200 of the error list asks whether Save As may drop the model's links.
constexpr int16_t kDropLinksQuestion = 200;
constexpr int16_t kLinkFailedError = 7;
constexpr int16_t kSaveFailedError = 25;
constexpr int16_t kDamagedModelError = 85;
constexpr int16_t kCannotWriteError = 86;
constexpr int16_t kNotAModelError = 167;
constexpr int16_t kCannotOpenError = 180;
constexpr int16_t kResourcesDamagedError = 234;
constexpr int16_t kLinkFailedOnOpen = 7;
constexpr int16_t kOpenModelLoadError = 175;     // OPENMODEL: a block's code could not be loaded
constexpr int16_t kOpenModelMemoryError = 148;   // OPENMODEL: no memory for a block's code
// The 32-bit field of the globals record that a new model and every model read set.
constexpr int32_t kGlobalsField8606 = 300;
// The model timer's interval after a read, in ticks.
constexpr int32_t kModelTimerInterval = 6000;
// Room a save needs beyond the worksheet's size.
constexpr int32_t kSaveSlack = 10000;
constexpr double kUnknownFreeSpace = 1.0e9;

class CWorkShtDoc : public CDocHdFt {
    DECLARE_CLASS_INFO(CWorkShtDoc)
public:
    // A new model under `aSupervisor` (the application): its worksheet and defaults; the
    // window comes with NewFile or OpenFile.
    void IWorkShtDoc(CDirectorOwner* aSupervisor);
    void Dispose() override;

    void NewFile() override;
    void OpenFile(SFReply* macSFReply) override;
    Boolean DoSave() override;
    Boolean DoSaveAs(SFReply* macSFReply) override;
    void DoRevert() override;
    void GetName(Str255 theName) override;
    Boolean GetFileFolder(int32_t* dirID) override;
    void Notify(CTask* theTask) override;
    void NotifyClean(CTask* theTask) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    void Activate() override;
    void ClickBroughtForward(Point windowPt) override;
    void Deactivate() override;
    // Command 2027: sensitivity settings suspended or used again; every block's dialog
    // shows the change.
    void SuspendSensitivity(Boolean suspend);
    // While the model runs, closing asks the run to stop and waits.
    Boolean ConfirmClose(Boolean quitting) override;
    void MakePrinter() override;
    // The printed pages carry the model window's title in their header.
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    Boolean PageShowsNothing(int16_t pageNum) override;

    virtual void BuildWindow();
    virtual void BuildScrollPane();
    virtual void SetName(ConstStr255Param name);
    virtual void Select();

    // The model's run: the run setup copied into the globals record and the run flags,
    // a whole simulation with the document's setup (true when a failure ended it; the
    // seed it started with is kept in the document), the messages that tell the blocks
    // the model was opened or came to the front, and the blocks' embedded objects.
    virtual void CopyRunSetupToGlobals();
    // The model's own drawing colour becomes the current one, shown in the Tools window.
    void TakeDrawColor();
    // Makes this model, shown at its worksheet `shown`, the active one with its run setup
    // and database, unless it already is.
    void BecomeActiveModel(CWorkSht* shown);
    // The run setup dialog; its Run Now runs the model. Answers 3 for OK, 100 when Run
    // Now ran the model, 101 when that run ended by a failure, 0 when cancelled.
    virtual int16_t RunSetup(Boolean withRunNow);
    virtual Boolean RunSimulation();
    virtual void ActivateAllEmbeds();
    virtual int32_t OpenModelMsgs();
    virtual void ActivateModel(Boolean fromResume);
    // Reads nothing and changes nothing: a file that is not a model adds nothing when
    // inserted into a worksheet.
    virtual Boolean OldReadFile(CKorvanFile* file, CResFile* resFile, Point* target, Rect* area);
    // Merges the open file into the worksheet at `target`, selected; `area` gets what it
    // covers. A file that is not a model adds nothing.
    virtual void InsertModelFile(CKorvanFile* file, OSType fileType, Point* target, Rect* area);
    // Writes the selected objects alone as a model file at `aPath`.
    virtual void WriteSelection(const std::string& aPath);

    // OpenFile's work over a host path: false when nothing was opened (the failure was
    // shown); a read failure also disposes of the document and passes the failure on.
    Boolean OpenPath(const std::string& aPath);
    // Saves under a new host path (Save As's work after the dialog).
    Boolean SaveAsPath(const std::string& aPath);
    // True when the volume of `folder` lacks room for the model; with `countOld` the
    // length of the model's file counts as free.
    Boolean NoRoomOnDisk(const std::string& folder, Boolean countOld);

    CWorkSht* worksheet;          // owned
    CWorkShtPane* pane;           // the window owns it
    CScrollPane* scrollPane;      // the window owns it
    ModelDocument document;
    std::string path;             // the model's file; empty until saved or after a read-only open
    DiskStamp onDisk;             // the file as the model last read or wrote it
    std::string readingPath;      // the file being read, while it is read
    Str255 modelName;

private:
    // Reads the file into the document; true when an older file was converted (`name`,
    // when given, then carries the converted name).
    Boolean ReadInto(const std::string& aPath, StringPtr name);
    // A stopped save of this model left a newer whole copy beside it: the user hears its
    // name and may open it too.
    void OfferNewerScratchCopy(const std::string& aPath);
    void TakeWindowSettings();
    void ApplyWindowSettings();
    void PlaceWindowFromRecord();
    void TakePrintRecord();
    void SendModelMessage(int16_t message, Boolean unload, int16_t* loadResult);
    // Sends MODELSAVE to every block; true when one aborted it.
    Boolean BlocksRefuseSave();
};

// The model the program works on.
extern CWorkShtDoc* gActiveModelDoc;
// Set while a model file is read into a document, until the opening is complete; and
// while the blocks of a model that was just opened handle OPENMODEL.
extern Boolean gDuringModelRead;
extern Boolean gDuringOpenModel;

// Starts the run that block code asked for while its model opened (vorlRunSimulation
// during OPENMODEL), with the run setup shown when it asked so, and clears the request.
void StartRunAskedWhileOpening();

// A new model's settings: those of the document record's defaults, the options block,
// the creation time, the program's version, the connection settings and the report and
// trace names.
void SetNewModelDefaults(ModelDocument* document);
// The keep-backup preference.
bool KeepBackupPreference();

// Command 2027 checked while the model's sensitivity settings are used, and enabled only
// when some block has them; the model window and the windows of its blocks share it.
void MarkSensitivityCommand(CWorkShtDoc* doc);
