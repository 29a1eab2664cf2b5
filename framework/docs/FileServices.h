// framework/docs/FileServices.h
#pragma once
// What the file classes use of the application object and of the host layer: the system
// capability record that InspectSystem fills, the host's in-dialog flag and the error
// mode call made before a resource file opens.
#include "toolbox/MacTypes.h"

// The system capability record (gSystem), shared with the application object.
#include "framework/core/SystemInfo.h"

constexpr uint8_t kSystemHasAliasManager = 0x10;

// While not 0, the host layer updates a toolbox window at once when the host asks it to
// repaint (a file being created may bring up host dialogs over the program's windows).
extern int16_t gl_InWinDialog;

// Keeps the host from showing critical-error or sharing-violation boxes while a file is
// opened. POSIX shows none, so there is nothing to switch off here.
void NoSharingError();
