// model/run/RunWindowApplication.h
#pragma once
// What the run, its windows and its dialogs ask of the application and its menu bar. The
// default is the program without an application object: a button's command goes nowhere,
// the menus stay as they are and no report file is chosen. The application installs its own when it exists.
#include <string>

#include "toolbox/MacTypes.h"

struct EventRecord;

class RunWindowApplication {
public:
    virtual ~RunWindowApplication() = default;
    // The application's handling of a command (its DoCommand).
    virtual void DoCommand(int32_t command) { (void)command; }
    // The menu bar: one command, all menus, and one menu.
    virtual void DisableCmd(int32_t command) { (void)command; }
    virtual void DisableTheMenus() {}
    virtual void EnableTheMenus() {}
    virtual void EnableMenu(int16_t menu) { (void)menu; }
    // An event that belongs to no dialog of the run, handled as the event loop would
    // (the sensitivity dialog's own loop takes every event from the queue).
    virtual void OtherEvent(const EventRecord* event) { (void)event; }
    // Where to write a report or trace file: with windows the modeller is asked in the
    // put-file dialog (`prompt`, and `defaultName` offered beside the model; the caller
    // sets gForceFileNewDlg meanwhile, so block code's fileNew shows it); without, the
    // file goes beside the model. Empty when cancelled. The default cancels.
    virtual std::string ChooseReportFile(const char* prompt, const char* defaultName) {
        (void)prompt; (void)defaultName;
        return {};
    }
    // Shows a finished report or trace file, at its host path, in a text window. The
    // default shows nothing.
    virtual void ShowTextFile(const std::string& path) { (void)path; }
};

RunWindowApplication& TheRunWindowApplication();
void SetRunWindowApplication(RunWindowApplication& application);
void ResetRunWindowApplication();
