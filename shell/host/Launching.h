// shell/host/Launching.h
#pragma once
// Starting other programs, and opening documents and web addresses with the desktop's
// opener. Every start is a fork and exec of an argument vector: no shell ever reads the
// text, so characters such as ; | $ ` in a document name or a command line stay part of
// the argument they are in.
#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

// The desktop's opener ("xdg-open" unless changed).
void SetDesktopOpener(const std::string& program);
const std::string& DesktopOpener();

// Starts `argv[0]` (looked up on PATH when it has no slash) with the arguments, without
// waiting for it. 0 when the program started, else the system's error number.
int LaunchProgram(const std::vector<std::string>& argv);
// Hands a document path or a web address to the desktop's opener: 0 when the opener
// started, else the system's error number.
int OpenWithDesktop(const std::string& target);
// As OpenWithDesktop, and waits up to `watchMs` milliseconds for the opener to end: when
// it does, `*exited` is true and `*exitStatus` holds its exit status. An opener still
// running then is left to run.
int OpenWithDesktopWatched(const std::string& target, int watchMs, bool* exited, int* exitStatus);

// A command line split into its arguments: blanks separate them, double quotes group
// blanks into one, and a backslash before a double quote keeps the quote.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
// Starts the program of the command line; 0. The background flag asks for a program that
// does not take the focus, which the desktop decides here; the result is not reported.
int16_t WinLaunch(ConstStr255Param commandLine, Boolean background);
// The distribution-fitting program's folder ("StatFit", its letters' case ignored as the
// program's old file system ignored it) in `programFolder`; empty when there is none.
std::string StatfitFolder(const std::string& programFolder);
// Whether the program's folder held the distribution-fitting program at start-up; the
// menus offer it only then.
extern Boolean gStatfitPresent;
// Opens the distribution-fitting program beside the program ("statfit.exe" in its folder)
// with the desktop's opener; false. Its failure is its own to show.
Boolean LoadStatfit();
