// devtools/structure/StructureGlobals.h
#pragma once
// The state the structure windows share with the rest of the program.
#include "toolbox/MacTypes.h"

class CObject;
class CStructureDoc;

extern int32_t gStructureWindowsOpen;   // the run command refuses while any is open
extern Boolean saveNoCompile;           // the next save does not compile
extern CObject* gSaveGGopher;           // the gopher at the moment a save began
extern CStructureDoc* gCompilingStructureDoc;   // the window whose source is compiling
extern int16_t gCurrentResFile;         // the library a save writes to; 0 when none
constexpr int16_t kStructureWindowKind = 1001;
