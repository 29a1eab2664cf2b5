// devtools/debugger/CDebugArrayDoc.h
#pragma once
// An array viewer: a window showing one array variable of a stopped block as a read-only
// table, opened from the variables pane. The debugger window keeps its viewers in a list,
// brings them up to date whenever it updates and closes them when it closes.
#include <vector>

#include "shell/printing/CDocHdFt.h"

class CBlock;
class CDebugSourceDoc;
class CPane;
class CScrollPane;
class CVariablesPane;
class CView;

constexpr int16_t kArrayViewerWindowID = 1006;

class CDebugArrayDoc : public CDocHdFt {
    DECLARE_CLASS_INFO(CDebugArrayDoc)
public:
    // `record`: the variable record (its length word first); the viewer keeps a copy.
    virtual void IDebugArrayDoc(CDebugSourceDoc* aDebugger, const uint8_t* record);
    virtual void Select();
    virtual void SetName(ConstStr255Param name);
    virtual void BuildWindow();
    // Whether this viewer shows the variable of `record` (the same bytes).
    virtual Boolean AlreadyOpen(const uint8_t* record);
    virtual void UpdateDisplay();

    void Dispose() override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    void Activate() override;
    Boolean ConfirmClose(Boolean quitting) override { (void)quitting; return true; }
    Boolean DoSave() override { return true; }
    void NewFile() override;
    void OpenFile(SFReply* macSFReply) override { (void)macSFReply; }
    void GetName(Str255 theName) override;

    const uint8_t* Record() const { return record.data(); }
    // The frame the debugger window shows (0 once no code is stopped).
    int32_t Frame() const;

    CDebugSourceDoc* itsDebugger;   // not owned
    CVariablesPane* itsVariables;   // not owned
    CPane* itsArrayPane;            // the window's; none without the table windows
    CBlock* itsBlock;               // not owned
    Str255 docName;

private:
    std::vector<uint8_t> record;
};

// The table pane of an array viewer is a data table, which the dialog windows own: they
// make it at start-up through this seam. The default makes none.
class ArrayViewerPanes {
public:
    virtual ~ArrayViewerPanes() = default;
    // A new table pane for `viewer` installed in the scroll pane, or null.
    virtual CPane* NewArrayPane(CScrollPane* scroll, CDebugArrayDoc* viewer) { (void)scroll; (void)viewer; return nullptr; }
    // Recomputes the table's rows and columns and redraws it.
    virtual void UpdateArrayPane(CPane* pane) { (void)pane; }
};
ArrayViewerPanes& TheArrayViewerPanes();
void SetArrayViewerPanes(ArrayViewerPanes& panes);
void ResetArrayViewerPanes();
