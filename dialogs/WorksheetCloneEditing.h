// dialogs/WorksheetCloneEditing.h
#pragma once
// The clone tool on a canvas that holds clones (a worksheet pane): clones are selected,
// dragged to another place or onto another window, resized by their corner and deleted,
// each undoably, and drawn as grey boxes at their scaled place while the canvas is zoomed.
#include <vector>

#include "framework/core/CTask.h"
#include "toolbox/MacTypes.h"

class CKorvanArray;
class CList;
class CPane;
class CStructureDoc;
class CView;
class CWorkSht;

// Undo names (list 130).
constexpr int16_t kUndoCloneClear = 15;
constexpr int16_t kUndoCloneCut = 16;
constexpr int16_t kUndoCloneMove = 18;
constexpr int16_t kUndoEditorHide = 39;

// Deletes the selected clone panes of a canvas with their records; undo brings both
// back. The panes stay, hidden and moved up, until the task is disposed while done. On
// the dialog editor's canvas it hides items (name 39) or deletes them with their item-list
// entries and item records, which it keeps for undo.
class CDlgDeleteTask : public CTask {
    DECLARE_CLASS_INFO(CDlgDeleteTask)
public:
    // `list` is the canvas owner's clone-list reference, `owner` the worksheet whose
    // blocks serve the clones; `clientOwner` keeps the list (that worksheet when null).
    void IDlgDeleteTask(int16_t aNameIndex, CView* canvas, CList* selection, Handle* list, CWorkSht* owner,
                        CObject* clientOwner = nullptr);
    void Dispose() override;
    void Do() override;
    void Undo() override;
    void Redo() override;
    virtual Handle RemoveClients(Handle list, CKorvanArray* blocks);
    virtual Handle RestoreClients(Handle list, CKorvanArray* blocks);
    void DoInEditor();
    void UndoInEditor();
    void ShiftEditorItem(CPane* pane, int32_t shift);
    void ForgetRecords();

    CView* itsPane;          // the canvas; not owned
    Boolean isWorksheet;
    Boolean isNotebook;
    CList* itsSelection;     // a copy of the canvas's selection; owned, the panes while done
    Handle itsClones;        // the records taken out, with their names; owned
    Boolean isEditor;
    CStructureDoc* itsStructDoc;          // the editor's block type; not owned
    std::vector<Handle> itsDITLRecs;      // editor: the entries taken out, in selection order
    std::vector<Handle> itsMSTARecs;      // editor: their records
    std::vector<int16_t> itsMSTAIndexes;  // editor: each record's former position
    Handle* itsList;         // the owner's clone-list reference
    CWorkSht* itsOwner;      // not owned
    CObject* itsClientOwner; // the worksheet or notebook that keeps the list; not owned
    // The drawing objects deleted along with the clones (on a notebook), so that one undo
    // brings both back; null when none went. Owned.
    CTask* itsDrawings;
};

// Clones moved or resized: each pane's rectangle before and after; undo and redo swap them.
class CCloneMoveTask : public CTask {
    DECLARE_CLASS_INFO(CCloneMoveTask)
public:
    struct Change {
        CPane* pane;
        Rect before, after;   // unparked, in the canvas
    };
    void ICloneMoveTask(CView* canvas, Handle* list, std::vector<Change> changes);
    void Undo() override;
    void Redo() override;

    CView* itsPane;   // not owned
    Handle* itsList;
    std::vector<Change> changes;
};

// The pane's rectangle in its enclosure, a parked pane taken back to its place.
Rect CloneRect(CView* pane);
// Puts a clone pane at `r` (unparked), parking it again when the canvas is zoomed.
void PlaceClone(CPane* pane, const Rect& r, int16_t scale);
// Adds `pane` to the clone selection of `canvas` (a worksheet pane).
void SelectClone(CView* canvas, CView* pane);
// The model window's clone hooks; set at start-up.
void InstallWorksheetCloneEditing();
