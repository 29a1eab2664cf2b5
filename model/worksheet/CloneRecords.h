// model/worksheet/CloneRecords.h
#pragma once
// The clone list as a stored record: the 'CLPN' chunk of model files, worksheet images
// and the private scrap, the two older layouts brought to the current one, the relinking
// of records read or pasted to the blocks that came with them, and the worksheets whose
// clone panes wait to be built once a read or paste is complete.
#include <vector>

#include "model/worksheet/CloneClientList.h"
#include "toolbox/MacTypes.h"

class CKorvanFile;
class CList;
class CObject;
class CView;
class CWorkSht;
class CWorkShtObj;

// What the records ask of the clone panes and of the blocks' dialog tables, which belong
// to the block dialogs; start-up sets the real one. Headless: panes have no text, no pane
// is selected and records are taken as they are.
class CloneRecordView {
public:
    virtual ~CloneRecordView() = default;
    // The text a named clone keeps (a static text's text, a button's title, a popup's or
    // data table's labels); false for a pane of any other class.
    virtual bool PaneName(CObject* pane, Str255 name) { (void)pane; name[0] = 0; return false; }
    // The clone panes selected on the worksheet's pane; null for none.
    virtual CList* SelectedClones(CWorkSht* worksheet) { (void)worksheet; return nullptr; }
    // Completes a record against the active model (block, stamp, item record).
    virtual void PutMSTAItemInV3(CloneClientRec* rec) { (void)rec; }
};
CloneRecordView& TheCloneRecordView();
void SetCloneRecordView(CloneRecordView& view);
void ResetCloneRecordView();

// The layout a stored list's first value names.
enum class CloneLayout { kCurrent, kVersion3, kVersion2 };
CloneLayout CloneListLayout(int32_t first);

// Brings a list read or pasted to the current layout in the same handle (which may move)
// and answers it; every live pane is cleared. A list whose counts or offsets reach past its
// bytes fails as a damaged record.
Handle ConvertClientToV4(Handle list);

// A record made from an item pane of `block` whose top-left lands at `place`; its name is
// the pane's text for the named kinds.
int16_t AddClientItem(Handle* list, CView* pane, CWorkShtObj* block, Point place);

// The 'CLPN' record: the list given, or with `panes` and `worksheet` a fresh list of the
// panes whose block (or its ancestor on the worksheet) is selected. Nothing for no list.
void WriteClient(Handle list, CKorvanFile* file, CList* panes, CWorkSht* worksheet);
// Reads a 'CLPN' record (the tag included), swapped when the file needs it and converted;
// a wrong tag fails with message 85. Null marker: nothing read, null answered.
Handle ReadClient(const void* marker, CKorvanFile* file);
// The same record appended to the private scrap. With `draw` every pane visited is first
// drawn into the current port as it prints, so that a picture being recorded shows it.
void CopyClient(Handle list, CList* panes, CWorkSht* worksheet, Boolean draw = false);
// The next scrap item, which must be a 'CLPN' (else message 84), converted.
Handle PasteClient(const void* marker);

// Binds every record without a live pane to the block among `objects` that had its block
// index where the list was written, moving its rectangle by `offset` when given; a record
// no object answers dies (block, kind, item and record number cleared).
void RelinkAllClientPanes(Handle list, CList* objects, const Point* offset);
// Copies the current texts of named clones whose block still has them into their slots.
void UpdateClientLists(Handle list, CWorkSht* top);

// The worksheets whose clone panes wait for the end of a read or paste, each with its
// select flag (the panes are selected when the objects were placed at a point); null when
// none wait.
struct SavedClients {
    CWorkSht* worksheet;
    Boolean select;
};
extern std::vector<SavedClients>* gSavedClientLists;
void SaveClientsToFinish(CWorkSht* worksheet, Boolean select);
// Takes the waiting entries in order and clears gSavedClientLists.
std::vector<SavedClients> TakeSavedClients();
// A worksheet going away leaves the waiting list.
void ForgetSavedClients(CWorkSht* worksheet);
