// model/run/RunWindowApplication.h
#pragma once
// What the run's windows and dialogs ask of the application and its menu bar. The
// default is the program without an application object: a button's command goes nowhere
// and the menus stay as they are. The application installs its own when it exists.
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
    // An event that belongs to no dialog of the run, handled as the event loop would.
    virtual void OtherEvent(const EventRecord* event) { (void)event; }
};

RunWindowApplication& TheRunWindowApplication();
void SetRunWindowApplication(RunWindowApplication& application);
void ResetRunWindowApplication();
