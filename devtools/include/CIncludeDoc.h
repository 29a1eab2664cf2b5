// devtools/include/CIncludeDoc.h
#pragma once
// The window of an include file of block source: a text window whose file lives in the
// Extensions folder, as ".h" (plain) or ".hc" (scrambled on the disk), titled and saved as
// an include file.
#include "devtools/structure/StructurePaneHost.h"
#include "shell/documents/CTextDoc.h"

constexpr int16_t kNewIncludeNameItem = 4;
constexpr int16_t kIncludeTitleItem = 58;
constexpr int16_t kIncludeSaveItem = 59;
constexpr int16_t kIncludeSaveAsItem = 60;
constexpr int16_t kIncludeRevertItem = 61;
// The include file cannot be opened for changing: it is shown to read only.
constexpr int16_t kIncludeReadOnlyAlert = 86;
constexpr int32_t cmdNewInclude = 1520;
constexpr int32_t cmdOpenInclude = 1521;
constexpr int32_t cmdDeleteInclude = 1522;

class CIncludeDoc : public CTextDoc, public ScriptPaneHost {
    DECLARE_CLASS_INFO(CIncludeDoc)
public:
    virtual void IIncludeDoc(CDirectorOwner* aSupervisor);
    // Opens the named file of the folder; a file another window holds for writing fails
    // with -49, any other refusal opens it to read only after alert 86.
    virtual void OpenFileName(ConstStr255Param name, int16_t vRefNum, int32_t dirID);

    // A saved file is taken up by the block types compiled with it.
    Boolean DoSave() override;
    void NewFile() override;
    void SetName(ConstStr255Param name) override;
    void PickFileName(SFReply* macSFReply) override;
    void UpdateMenus() override;

    // ScriptPaneHost: the source pane edits the file's text in this window.
    CView* ScriptWindow() override;
    CDocument* ScriptDocument() override { return this; }
    void MakeSourceDirty() override { dirty = true; }

protected:
    // The block source editor, with its line box and error selection, fills the window.
    void MakeTextPane(const Rect& content) override;
    int32_t LinesPerPage(int16_t pageHeight) override;
    void DecodeText(Handle text) override;
    void EncodeText(Handle text) override;
    int16_t FileTypeFor(ConstStr255Param name) override;
};

// True for a name ending in ".hc", any case: the file is scrambled.
bool IsScrambledIncludeName(ConstStr255Param name);

// Before a compile: every include window with changes is saved, and every include window
// is closed (one whose save failed too), so that the compile reads the files as shown.
// Answers false: the compile goes on.
// `owner` holds the windows; none means the application.
Boolean CloseSaveOpenIncludes(CDirectorOwner* owner = nullptr);
