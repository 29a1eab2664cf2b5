// toolbox/dialogs/DialogManager.h
#pragma once
// The Dialog Manager's dialogs: windows made from 'DLOG' and 'DITL' resources (or in
// memory) holding buttons, check boxes, radio buttons, resource controls, static and
// editable text, icons, pictures and user items; modal and modeless use; the alert calls
// are in Dialogs.h.
#include "toolbox/controls/Controls.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/windows/Windows.h"

namespace dialogs {
struct DialogItems;
}

// The record begins with its window, so a DialogPtr is also the dialog's WindowPtr.
struct DialogRecord {
    WindowRecord window;
    Handle items;                 // the 'DITL' the dialog was made from (a copy)
    Handle textH;                 // not used: edit text is kept with the items
    int16_t editField;            // the active edit item - 1, or -1
    int16_t editOpen;
    int16_t aDefItem;             // the default item (Return and Enter)
    int16_t cancelItem;           // Escape and command-period; 0 for none
    Boolean outlineDefault;       // SetDialogDefaultItem asked for the ring
    dialogs::DialogItems* itemData;
};
using DialogPeek = DialogRecord*;
using DialogRef = DialogPtr;

using UserItemProcPtr = void (*)(DialogPtr theDialog, DialogItemIndex itemNo);
using UserItemUPP = UserItemProcPtr;

void InitDialogs(void* resumeProc);

// From a 'DLOG' and its 'DITL'; null (ResError or memFullErr) when either is missing or
// damaged. The dialog is made with window kind dialogKind.
DialogPtr GetNewDialog(int16_t dialogID, void* dStorage, WindowPtr behind);
// itmLstHndl holds a 'DITL' as the Resource Manager hands it over; the dialog copies it.
DialogPtr NewDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                    int16_t procID, WindowPtr behind, Boolean goAwayFlag, intptr_t refCon, Handle itmLstHndl);
DialogPtr NewColorDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                         int16_t procID, WindowPtr behind, Boolean goAwayFlag, intptr_t refCon, Handle items);
void CloseDialog(DialogPtr theDialog);
void DisposeDialog(DialogPtr theDialog);

// Items, numbered from 1. The item's handle: its ControlHandle for control items, a handle
// of its text for text items, its icon or picture handle, or its UserItemUPP.
void GetDialogItem(DialogPtr theDialog, DialogItemIndex itemNo, DialogItemType* itemType, Handle* item, Rect* box);
void SetDialogItem(DialogPtr theDialog, DialogItemIndex itemNo, DialogItemType itemType, Handle item, const Rect* box);
void GetDialogItemText(Handle item, Str255 text);
// Sets the text of a text item's handle and redraws the item.
void SetDialogItemText(Handle item, ConstStr255Param text);
void SelectDialogItemText(DialogPtr theDialog, DialogItemIndex itemNo, int16_t strtSel, int16_t endSel);
void HideDialogItem(DialogPtr theDialog, DialogItemIndex itemNo);
void ShowDialogItem(DialogPtr theDialog, DialogItemIndex itemNo);
DialogItemIndex CountDITL(DialogPtr theDialog);
// The item under a local point, from 0 (the first item), or -1.
DialogItemIndex FindDialogItem(DialogPtr theDialog, Point thePt);
OSErr SetDialogDefaultItem(DialogPtr theDialog, DialogItemIndex newItem);
OSErr SetDialogCancelItem(DialogPtr theDialog, DialogItemIndex newItem);
DialogItemIndex GetDialogDefaultItem(DialogPtr theDialog);
DialogItemIndex GetDialogKeyboardFocusItem(DialogPtr theDialog);

void DrawDialog(DialogPtr theDialog);
void UpdateDialog(DialogPtr theDialog, RgnHandle updateRgn);

// The edit calls on the active edit item, through the scrap's 'TEXT'.
void DialogCut(DialogPtr theDialog);
void DialogCopy(DialogPtr theDialog);
void DialogPaste(DialogPtr theDialog);
void DialogDelete(DialogPtr theDialog);

// The older names.
inline void GetDItem(DialogPtr d, DialogItemIndex i, DialogItemType* t, Handle* h, Rect* r) { GetDialogItem(d, i, t, h, r); }
inline void SetDItem(DialogPtr d, DialogItemIndex i, DialogItemType t, Handle h, const Rect* r) { SetDialogItem(d, i, t, h, r); }
inline void GetIText(Handle h, Str255 s) { GetDialogItemText(h, s); }
inline void SetIText(Handle h, ConstStr255Param s) { SetDialogItemText(h, s); }
inline void SelIText(DialogPtr d, DialogItemIndex i, int16_t a, int16_t b) { SelectDialogItemText(d, i, a, b); }
inline void HideDItem(DialogPtr d, DialogItemIndex i) { HideDialogItem(d, i); }
inline void ShowDItem(DialogPtr d, DialogItemIndex i) { ShowDialogItem(d, i); }

// --- Events ----------------------------------------------------------------------------------
Boolean IsDialogEvent(const EventRecord* theEvent);
// Handles an event of a dialog; true with the dialog and item when an enabled item was hit.
Boolean DialogSelect(const EventRecord* theEvent, DialogPtr* theDialog, DialogItemIndex* itemHit);
// Runs the front dialog until an enabled item is hit. The filter sees every event first;
// without one (or when it declines), Return and Enter hit the default item and Escape and
// command-period the cancel item.
void ModalDialog(ModalFilterUPP modalFilter, DialogItemIndex* itemHit);
// While a modal dialog is up, the update events of windows that are not dialogs go to
// this procedure, so that what a closed dialog uncovers is drawn again at once. Without
// one, or while it is drawing already, such an update waits until the dialog is gone.
// Answers the procedure it replaces.
using BehindUpdateProcPtr = void (*)(EventRecord* theEvent);
BehindUpdateProcPtr SetBehindUpdateProc(BehindUpdateProcPtr proc);
