// model/blocktypes/MessageNames.h
#pragma once
// The naming of any message number of a block type for reports: system, dialog item or
// connector message.
#include "toolbox/MacTypes.h"

// Names message `message` of a block type with message base `msgBase` and connector-
// message base `conMsgBase` (0: none) for a report: below 0 "dialog operation"; below
// the message base the system name; then the dialog item (message - msgBase + 1) from
// the 'MSTA' item table `msta`; from the connector-message base the connector name from
// the 'CLST' list `clst`. A name the tables do not hold is empty. Either handle may be
// null.
void NameMessage(int32_t message, int32_t msgBase, int32_t conMsgBase, Handle msta, Handle clst,
                 Str255 name);

// Name `index` (0-based) of a 'CLST' connector-name list, empty when the list is shorter.
void GetConnectorName(Handle clst, int32_t index, Str255 name);
