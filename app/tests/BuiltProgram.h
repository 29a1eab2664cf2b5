// app/tests/BuiltProgram.h
#pragma once
// The built program's folder and the sample tank model the build writes beside it, where
// many of the program's tests start.
#include <string>

#include "app/Program.h"

inline std::string ProgramFolder() { return BuiltProgramFolder(KORVAN_BUILD_DIR); }
inline const std::string kTank = std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok";
