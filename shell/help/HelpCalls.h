// shell/help/HelpCalls.h
#pragma once
// The program's help files: a compiled-HTML help file is handed to the desktop's viewer
// (an argument vector, never a shell line); the classic help file is the program's own
// help window, opened on its contents or on the topic a keyword names.
#include <string>

#include "toolbox/MacTypes.h"

// Where the help files are and which one is the main one.
extern std::string gAppHelpPath;        // folder of the help files, with a final '/'
extern Str255 gMainHelpFile;
extern int16_t gMainHelpFileType;       // 1 compiled HTML, else classic
extern int32_t gHelpContext;            // the front window's context number, 0 for none

// Help commands of the classic kind.
constexpr int16_t kHelpContext = 1;
constexpr int16_t kHelpQuit = 2;
constexpr int16_t kHelpContents = 3;
constexpr int16_t kHelpKey = 0x101;
constexpr int16_t kHelpCommandMacro = 0x102;
constexpr int16_t kHelpPartialKey = 0x105;

// The path a help file name stands for: a bare name found in the help folder is taken
// from there; anything else stays as it is.
std::string HelpFilePath(ConstStr255Param fileName);
// An empty name does nothing. Returns what the desktop's opener answered (0 when it
// started) for HTML help, 0 for the help window.
int CallHelp(ConstStr255Param fileName, int16_t command, ConstStr255Param data, Boolean html);
// Closes what the program opened for help: the help window is hidden.
void QuitHelp();
