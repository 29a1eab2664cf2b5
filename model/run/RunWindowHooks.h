// model/run/RunWindowHooks.h
#pragma once
// What the run's windows and dialogs ask of the application and its menu bar, which fill
// these in when they are made. Until then a button's command goes nowhere and the menus
// stay as they are.
#include "toolbox/MacTypes.h"

struct EventRecord;

struct RunWindowHooks {
    // The application's handling of a command (its DoCommand).
    void (*DoCommand)(int32_t command) = nullptr;
    // The menu bar: one command, all menus, and one menu.
    void (*DisableCmd)(int32_t command) = nullptr;
    void (*DisableTheMenus)() = nullptr;
    void (*EnableTheMenus)() = nullptr;
    void (*EnableMenu)(int16_t menu) = nullptr;
    // An event that belongs to no dialog of the run, handled as the event loop would.
    void (*OtherEvent)(const EventRecord* event) = nullptr;
};
void SetRunWindowHooks(const RunWindowHooks& hooks);
const RunWindowHooks& GetRunWindowHooks();
