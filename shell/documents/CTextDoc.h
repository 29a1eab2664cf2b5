// shell/documents/CTextDoc.h
#pragma once
// The window of a plain text file: a new untitled text, a text file the user opens, and
// the report and trace files of a run. It saves as 'TEXT', offers 'TEXT', 'DATA' and
// 'HTML' when saving under a new name, and prints through its own text printer.
#include <string>

#include "framework/fastedit/CFastEditUndo.h"
#include "shell/CKorvanFile.h"
#include "shell/printing/CDocHdFt.h"

class CScrollPane;

// Untitled documents are numbered by one counter: texts, include files and the debugger's
// windows.
extern int16_t gDocCount;

// Resources of the text window.
constexpr int16_t kTextWindowID = 1006;
constexpr int16_t kDocumentKindWindow = 1001;
constexpr int16_t kNewNameList = 136;
constexpr int16_t kNewTextNameItem = 2;
constexpr int16_t kTextReadOnlyAlert = 512;
constexpr int16_t kTextTitleList = 500;
constexpr int16_t kTextTitleItem = 69;
constexpr int16_t kTextSaveItem = 70;
constexpr int16_t kTextSaveAsItem = 71;
constexpr int16_t kTextRevertItem = 72;
// Error messages of the text window.
constexpr int16_t kDiskFullError = 25;
constexpr int16_t kTextNotOpenedError = 27;
constexpr int16_t kTextNotSavedError = 29;
constexpr int16_t kTextNoMemoryError = 37;
constexpr int16_t kTooManyLinesError = 172;
constexpr int16_t kNotEvenReadError = 180;
// The most line ends a text window holds: its line numbers are 16-bit.
constexpr int32_t kMaxTextLineEnds = 32766;
// Room kept on the disk beyond the text when saving.
constexpr int32_t kSaveReserve = 10000;
// The go-to-line command of the text pane.
constexpr int32_t cmdGoToLineNumber = 1523;
constexpr int32_t cmdNewText = 1601;

class CTextDoc : public CDocHdFt, public FastEditOwner {
    DECLARE_CLASS_INFO(CTextDoc)
public:
    virtual void ITextDoc(CDirectorOwner* aSupervisor);
    virtual void SetName(ConstStr255Param name);
    virtual void BuildWindow();

    void Dispose() override;
    void Activate() override;
    void NewFile() override;
    void OpenFile(SFReply* macSFReply) override;
    void MakePrinter() override;
    void Paginate() override;
    Boolean DoSave() override;
    Boolean DoSaveAs(SFReply* macSFReply) override;
    void DoRevert() override;
    void PickFileName(SFReply* macSFReply) override;
    void GetName(Str255 theName) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;

    // The pane's edits mark the document changed.
    void SetDirty() override { dirty = true; }

    CFastEditUndo* textPane;    // the window owns it
    Str255 docName;             // the name the title shows

protected:
    // Makes the text pane and what encloses it inside `content`, the window's interior, and
    // sets textPane; a text window's pane is a CTextPane in a scroll pane.
    virtual void MakeTextPane(const Rect& content);
    // Whole lines on a printed page of `pageHeight`.
    virtual int32_t LinesPerPage(int16_t pageHeight);
    // The pane prepared, its caret at the start of the text and scrolled into view.
    void ShowTextStart();
    // What the file holds and what the pane shows differ for scrambled files: the reading
    // and the saving of the text pass through these (unchanged here).
    virtual void DecodeText(Handle text) { (void)text; }
    virtual void EncodeText(Handle text) { (void)text; }
    // The file type number of a file the document saves under a new name.
    virtual int16_t FileTypeFor(ConstStr255Param name) { (void)name; return kTextFile; }
    // The file read whole, line ends counted and the text handed to the pane; fails
    // silently (after message 172) past kMaxTextLineEnds, and for memory.
    void ReadIntoPane();
};

// A good reply of type 'TEXT' for a file given by its host path, in a working directory
// made for its folder; false when the path names no file the program can reach.
bool TextReplyForPath(const std::string& path, SFReply* reply);

// The run is about to write its report, trace or profile file at `path` (a bare name
// stands for the program's folder): a text window showing a file of that name is closed
// and the file deleted, so no window shows a file while it is replaced. Without such a
// window nothing happens and the file stays.
void DeleteTextDoc(const std::string& path);
// Block code is about to open the file at the full `path`: a text window showing it is
// closed, so that no window holds an older view of what the block writes. A window with
// unsaved edits asks first; false when the user cancels and the window stays.
bool CloseTextDoc(const std::string& path);
