// modelwindow/CWkDelTask.h
#pragma once
// The undo task of a deletion or a paste of worksheet objects with their connections.
// A deletion keeps the removed objects alive in the task, with the connections cut on
// the way, so that undo puts them back at their old places in the worksheet's lists and
// makes the connections again; redo deletes them again. A paste is undone by deleting
// the pasted objects and redone by pasting again at the same place.
#include "framework/core/CTask.h"
#include "model/worksheet/NetRec2.h"
#include "modelwindow/NetOrders.h"

class CDrawList;
class CKorvanFile;
class CList;
class CNetList;
class CResFile;
class CWorkSht;
class CWorkShtDoc;
class CWorkShtPane;

// Undo names by what the task undoes: a plain collector, a clear, a cut, a paste.
constexpr int16_t kUndoCollect = 0;
constexpr int16_t kUndoClear = 15;
constexpr int16_t kUndoCut = 16;
constexpr int16_t kUndoPaste = 17;
constexpr int16_t kUndoImport = 20;
constexpr int16_t kUndoDuplicate = 36;

class CBreakPointList;

class CWkDelTask : public CTask {
    DECLARE_CLASS_INFO(CWkDelTask)
public:
    // `notebook` stands in for the worksheet when there is none; `place` (may be null) is
    // where a paste puts the objects, in pane coordinates.
    virtual void IWkDelTask(int16_t aNameIndex, CWorkSht* aWorkSht, CObject* aNotebook, const Point* place,
                            CKorvanFile* anImportFile = nullptr, CResFile* anImportResFile = nullptr);
    void Dispose() override;
    void Undo() override;
    void Redo() override;

    // Deletes the worksheet's selection into this task: the selected connections alone
    // when no object is selected, else the selected objects with every connection they
    // have.
    virtual void ClearSelection();
    // The objects a paste placed: the selected ones, after the paste.
    virtual void TakePastedObjects();
    // The draw objects a paste placed: the selected ones, after the paste.
    void TakePastedDraws();

    CWorkSht* workSht;        // not owned
    CObject* notebook;        // not owned
    CWorkShtDoc* doc;         // not owned
    CWorkShtPane* pane;       // not owned
    Point placePt;
    CKorvanFile* importFile;  // owned
    CResFile* importResFile;  // owned
    CNetList* cutWires;       // owned: connections deleted when only connections were selected
    CList* deletedObjects;    // owned, with the objects in it
    CList* restoredObjects;   // the list only
    CNetList* deletedWires;   // owned: connections cut along with deleted objects
    NetOrders netOrders;      // the nets the deletion cut, as they were
    CNetList* wiresToCut;     // owned: while undone, the connections a redo cuts again
    CDrawList* deletedDraws;  // owned, with the draw objects in it, each knowing its place
    CDrawList* restoredDraws; // the list only
    CBreakPointList* deletedBreakpoints;   // owned: the breakpoints of the deleted blocks
    CTask* itemDelTask;       // owned: the deletion of clones of dialog items done with this one

private:
    CNetList* NewWireList();
    void BringBack();
    void BringBackDraws();
    void SelectRestored();
};
