// app/WindowedStart.h
#pragma once
// The program with its window: one instance per user and display (a later start hands
// its documents to the running one and ends), the frame on the SDL2 display placed from the INI file,
// the application object, its event loop and its exit.
#include <string>

#include "shell/StartupSwitches.h"

// Runs the program in its frame window until it quits; answers the exit status.
// `onReady`, when given, is called once the application stands, before its loop runs.
class CKorvan2App;
int RunKorvanWindowed(const std::string& programFolder, const StartupSwitches& switches,
                      void (*onReady)(CKorvan2App* app) = nullptr);

// True when the display that DISPLAY names can show windows; otherwise false with the
// reason (no X server answers there, or only a console video driver could start).
bool DisplayCanBeOpened(std::string* why);

// The version the program's 'vers' 1 resource names ("5.0.4"); empty when the resource
// file cannot be read.
std::string ProgramVersion(const std::string& programFolder);

// True once the system told the windowed program to end (SIGTERM, SIGINT, SIGHUP): code
// under way is stopped without asking, and the program quits as through its menu. A
// second such signal ends the program at once.
bool TerminationAsked();
