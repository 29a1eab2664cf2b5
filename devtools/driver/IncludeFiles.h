// devtools/driver/IncludeFiles.h
#pragma once
// The include directive of Vorl sources: "#include" with a name in quotes or angle
// brackets, read from the Extensions folder (".hc" files scrambled), and the list of the
// include files a compile opened, for the debug information.
#include "toolbox/MacTypes.h"

#include <string>
#include <vector>

namespace vorl {

// The folder that include names are looked up in (set by the program or the tool);
// while it is empty every include directive fails with error 101.
extern std::string gExtensionsFolder;
// The names opened during the current compile, in opening order (at most 200 kept), and
// the number of openings.
extern std::vector<std::string> includeFileNames;
extern int32_t numIncludesOpened;
constexpr int kMaxIncludeNames = 200;
constexpr int kMaxIncludeNameLength = 63;

// Called by the tokenizer at "#": reads the directive and pushes the include's text.
// Errors: 100 no INCLUDE or no closing delimiter, 101 the file cannot be opened or read
// (also a name that would leave the Extensions folder or is longer than 63 characters),
// 102 nesting too deep.
void OpenIncludeFile();

// Whether a name (":" already turned into "\") stays inside the Extensions folder.
bool IncludeNameAllowed(const std::string& name);

// Scramble and unscramble a whole handle in place; 1 for no handle, else 0.
int16_t EncodeInclData(Handle h);
int16_t DecodeInclData(Handle h);

}  // namespace vorl
