// modelwindow/controls/ControlTypes.h
#pragma once
// The built-in block types of the control blocks, made once, and the makers through
// which the worksheet places, reads and pastes control blocks.
#include "toolbox/MacTypes.h"

class CVocab;
class CWorkSht;
class CWorkShtObj;

extern CVocab* gBlockSliderVocab;
extern CVocab* gBlockSwitchVocab;
extern CVocab* gBlockMeterVocab;

// Makes the three block types (once) and installs the makers.
void InstallControlBlocks();
// A new control block for command 1301 (slider), 1302 (switch) or 1303 (meter); null for
// another command.
CWorkShtObj* MakeControlBlock(int32_t command, CWorkSht* ws, Point where);
