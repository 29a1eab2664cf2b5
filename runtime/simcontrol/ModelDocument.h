// runtime/simcontrol/ModelDocument.h
#pragma once
// What the run-time library asks of the active model document (gActiveModelDoc) and of the
// application. The model window installs these when a model becomes active; until then no
// model document is active: its settings read as absent and its commands do nothing.
#include "toolbox/MacTypes.h"

struct ModelDocRecord;

struct ModelDocumentHooks {
    // The active document's stored settings (run setup, time units and calendar, report
    // type, simulation-order kind); null when no model is active.
    ModelDocRecord* (*ActiveRecord)() = nullptr;
    // The active document's DoCommand (5 saves).
    void (*DoCommand)(int32_t command) = nullptr;
    // The document's run setup dialog with a flag: 3 OK, 100 its run button ran the
    // simulation, 101 that run ended by a failure; anything else cancelled.
    int16_t (*RunSetup)(int16_t flag) = nullptr;
    // Runs the simulation of the active document; true when a failure ended it.
    Boolean (*RunSimulation)() = nullptr;
    // Sets or clears the active document's changed-since-saved flag.
    void (*SetChanged)(Boolean changed) = nullptr;
    // Opens the notebook of the active worksheet.
    void (*OpenNotebook)() = nullptr;
    // The application object's DoCommand (30002 resumes a paused run).
    void (*AppCommand)(int32_t command) = nullptr;
};

void SetModelDocumentHooks(const ModelDocumentHooks& hooks);
const ModelDocumentHooks& GetModelDocumentHooks();

// The active document's settings, null when no model is active.
ModelDocRecord* ActiveModelRecord();
