// model/blocks/Sensitivity.h
#pragma once
// Applying a block's sensitivity records before each run (CBlock::checkSensitivity and
// its helpers in Sensitivity.cpp), and what that work needs of layers that are made
// later: the dialog's refresh of a changed value and the folders where values files
// are looked for. Until those are filled in, no dialog is refreshed and only the
// folders that are known are searched.
#include "framework/docs/FindFile.h"
#include "toolbox/MacTypes.h"

class CBlock;

constexpr int16_t kSenseFileError = 141;    // the values file cannot be read
constexpr int16_t kMstaActionNumber = 5;    // the item kind CallMstaAction is told: a number

struct SensitivityHooks {
    // Tells dialog item `item` of the current block (the one whose context is
    // myEveryRa4) that its value at `value` changed: refreshes an open dialog, its
    // clones and links.
    void (*CallMstaAction)(int32_t item, int32_t kind, void* value) = nullptr;
    // The folder of the file of the model that holds `block`; false when the model has
    // no file yet.
    Boolean (*ModelFolder)(CBlock* block, int16_t* vRefNum, int32_t* dirID) = nullptr;
    // The program's folder (gAppVRefNum, gAppDirID); false when it is not known.
    Boolean (*ProgramFolder)(int16_t* vRefNum, int32_t* dirID) = nullptr;
};
void SetSensitivityHooks(const SensitivityHooks& hooks);
const SensitivityHooks& GetSensitivityHooks();

