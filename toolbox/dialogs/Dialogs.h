// toolbox/dialogs/Dialogs.h
#pragma once
// The Dialog Manager's alerts: Alert, StopAlert, NoteAlert, CautionAlert with alert
// stages, and ParamText. An alert is read from its 'ALRT' and 'DITL' resources and
// handed to the alert presenter (AlertPresenter.h), which shows it and answers the item
// that closed it.
#include "toolbox/MacTypes.h"

struct GrafPort;
using GrafPtr = GrafPort*;
using WindowPtr = GrafPtr;
using DialogPtr = WindowPtr;
struct EventRecord;

using DialogItemIndex = int16_t;
using DialogItemType = int16_t;
using ModalFilterProcPtr = Boolean (*)(DialogPtr theDialog, EventRecord* theEvent, DialogItemIndex* itemHit);
using ModalFilterUPP = ModalFilterProcPtr;

// Item types of a 'DITL' entry (the type byte; itemDisable is added for disabled items).
enum : DialogItemType {
    userItem = 0,
    ctrlItem = 4,
    btnCtrl = 0,
    chkCtrl = 1,
    radCtrl = 2,
    resCtrl = 3,
    statText = 8,
    editText = 16,
    iconItem = 32,
    picItem = 64,
    itemDisable = 128,
};

// The item an alert answers when it was not shown at its current stage.
constexpr DialogItemIndex kAlertNotShown = -1;

DialogItemIndex Alert(int16_t alertID, ModalFilterUPP modalFilter);
DialogItemIndex StopAlert(int16_t alertID, ModalFilterUPP modalFilter);
DialogItemIndex NoteAlert(int16_t alertID, ModalFilterUPP modalFilter);
DialogItemIndex CautionAlert(int16_t alertID, ModalFilterUPP modalFilter);

// The texts that replace ^0..^3 in the items of alerts; a null parameter is empty.
void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2,
               ConstStr255Param param3);

// Stages count repeated occurrences of the same alert: 0 for the first, up to 3.
void ResetAlertStage();
int16_t GetAlertStage();
