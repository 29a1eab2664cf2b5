// dialogs/ClonePanes.h
#pragma once
// Clones of dialog items on a worksheet: live item panes of the same classes as the
// dialog's own, bound to the same block and value, with a record in the worksheet's
// clone list that the model file keeps. Made by dropping dragged dialog items on the
// worksheet, built again from the list when the model is read.
#include "toolbox/MacTypes.h"
#include "model/worksheet/CloneRecords.h"
#include "toolbox/quickdraw/QDTypes.h"

class CBlock;
class CBureaucrat;
class CKorvanArray;
class CObject;
class CView;
class CWorkSht;

// What the drag of item panes tells the window it was dropped on, valid while that
// window handles the drop command: the dragged outline (in the source canvas's local
// coordinates), the source canvas's worksheet, where the outline's top-left corner lands
// (global), the clicked item, and whether the drop only moves clones within their window.
// The receiver sets gMovedVocabs when it placed something.
extern RgnHandle gSelectedRgn;
extern CWorkSht* gSelectedWorkSht;
extern Point gEndPt;
extern CView* gItemPane;
extern Boolean gMoveOnly;

// Error alerts of a drop: the item's block belongs to another model.
constexpr int16_t kCloneOtherModelAlert = 100;
// ... or lies outside the hierarchical block whose worksheet takes the drop.
constexpr int16_t kCloneOutsideAlert = 101;
// Their texts: the string list of clone drop errors, in the alerts' order, then the text
// shown when an embedded object's clone cannot be built.
constexpr int16_t kCloneDropErrors = 4850;
constexpr int16_t kCloneEmbedFailedText = 3;
// The placeholder's text: string 10 of list 200.
constexpr int16_t kPlaceholderList = 200;
constexpr int16_t kPlaceholderText = 10;

// Builds the pane of record `index` on `canvas`; null when its block is gone, has
// another creation stamp or no data, or the kind makes no pane. With `owner` (the
// worksheet or notebook that keeps the list), the block's server list takes the pane.
CView* BuildClientItemPane(Handle list, int16_t index, CView* canvas, CBureaucrat* supervisor,
                           CKorvanArray* blocks, CObject* owner, int16_t scale);
// Builds every missing pane of the worksheet's list and removes the records that get none;
// with `select` the new panes are selected.
void BuildAllClientPanes(CView* canvas, CBureaucrat* supervisor, CWorkSht* worksheet, Boolean select);
// The same for the clone list `*list` that `owner` keeps on a canvas of `worksheet`'s
// model (the notebook's list).
void BuildAllClientPanes(CView* canvas, CBureaucrat* supervisor, CWorkSht* worksheet, Handle* list,
                         CObject* owner, Boolean select);
// Completes a record against the active model: a record whose block is gone (or another
// block, or one without data) dies; one without its item-record number finds it by its
// item, or becomes a placeholder when the item is gone or of another kind.
void PutMSTAItemInV3(CloneClientRec* rec);
// The drop of the dragged item panes (gSelectedList) on `canvas`, the pane of `worksheet`.
void ClientDragToPane(CView* canvas, CWorkSht* worksheet);
// The same onto a canvas that is not a worksheet's (the notebook): the clones go into
// `*list`, which `owner` keeps; `worksheet` is the model's top worksheet.
void ClientDragToPane(CView* canvas, CWorkSht* worksheet, Handle* list, CObject* owner);
// Brings a clone pane of `block` in line with the block's item records after its data
// changed under it (a new block type, a cancelled dialog): rebound to its item and showing
// the value, or, when its item is gone or of another kind, replaced by a placeholder.
void RefreshClonePane(CBlock* block, CView* pane);
// Cuts a clone pane loose from its block (and a plotter clone from its plotter), which may
// be gone before the pane: a deleted clone kept for undo is no longer in the block's
// list, and disposing it must not reach the block.
void LetGoOfBlock(CView* pane);
// Stores a moved clone's rectangle in its record.
void ReviseClient(Handle list, CView* pane);

// The worksheet's clones as the model window asks for them; set at start-up.
void InstallDialogClones();
void RemoveDialogClones();
