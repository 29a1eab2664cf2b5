// runtime/simcontrol/ModelDocument.h
#pragma once
// What the run-time library asks of the active model document (gActiveModelDoc) and of the
// application. The default is the program with no model document active: its settings
// read as absent and its commands do nothing. The model window installs its own; the
// document's changed flag is in model/worksheet/ModelDocuments.h.
#include "toolbox/MacTypes.h"

struct ModelDocRecord;
struct SFReply;

class ActiveModelDocument {
public:
    virtual ~ActiveModelDocument() = default;
    // The active document's stored settings (run setup, time units and calendar, report
    // type, simulation-order kind); null when no model is active.
    virtual ModelDocRecord* ActiveRecord() { return nullptr; }
    // The active document's DoCommand (5 saves).
    virtual void DoCommand(int32_t command) { (void)command; }
    // The active document's DoSaveAs with the reply: true when it saved.
    virtual Boolean SaveAs(SFReply* reply) { (void)reply; return false; }
    // The document's run setup dialog with a flag: 3 OK, 100 its run button ran the
    // simulation, 101 that run ended by a failure; anything else cancelled.
    virtual int16_t RunSetup(int16_t flag) { (void)flag; return 0; }
    // The document can run its simulation (RunSimulation below).
    virtual Boolean RunsSimulations() { return false; }
    // Runs the simulation of the active document; true when a failure ended it.
    virtual Boolean RunSimulation() { return false; }
    // Opens the notebook of the active worksheet.
    virtual void OpenNotebook() {}
    // The application object's DoCommand (30002 resumes a paused run).
    virtual void AppCommand(int32_t command) { (void)command; }
};

ActiveModelDocument& TheActiveModelDocument();
void SetActiveModelDocument(ActiveModelDocument& document);
void ResetActiveModelDocument();

// The active document's settings, null when no model is active.
ModelDocRecord* ActiveModelRecord();
