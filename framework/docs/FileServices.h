// framework/docs/FileServices.h
#pragma once
// What the file classes use of the application object and of the host layer: the system
// capability record that InspectSystem fills, the host's in-dialog flag and the error
// mode call made before a resource file opens.
#include "toolbox/MacTypes.h"

// The system capability record (gSystem). First byte: bit 0 WaitNextEvent, bit 1 always
// set, bit 2 Gestalt, bit 3 Apple events, bit 4 Alias Manager, bit 5 Edition Manager,
// bit 6 Help Manager, bit 7 Script Manager; second byte: bit 0 always set. All zero
// until the application's InspectSystem fills it.
struct SystemCapabilities {
    uint8_t flags;
    uint8_t flags2;
    int16_t scriptCount;
    int16_t fixed800;
};
extern SystemCapabilities gSystem;

constexpr uint8_t kSystemHasAliasManager = 0x10;

// While not 0, the host layer updates a toolbox window at once when the host asks it to
// repaint (a file being created may bring up host dialogs over the program's windows).
extern int16_t gl_InWinDialog;

// Keeps the host from showing critical-error or sharing-violation boxes while a file is
// opened. POSIX shows none, so there is nothing to switch off here.
void NoSharingError();
