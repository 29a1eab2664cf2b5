// model/blocks/Sensitivity.h
#pragma once
// Applying a block's sensitivity records before each run (CBlock::checkSensitivity and
// its helpers in Sensitivity.cpp). A changed value is passed on as a dialog item's change
// (CallMstaAction); values files are looked for in the model's folder (as the open model
// documents tell it) and in the program's folder.
#include "framework/docs/FindFile.h"
#include "toolbox/MacTypes.h"

class CBlock;

constexpr int16_t kSenseFileError = 141;    // the values file cannot be read
constexpr int16_t kMstaActionNumber = 5;    // the item kind CallMstaAction is told: a number



