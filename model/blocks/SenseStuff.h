// model/blocks/SenseStuff.h
#pragma once
// The sensitivity record of one dialog parameter of a block (`senseStuff`, 368 bytes):
// how the parameter gets its value before each run of a multi-run simulation (a random
// draw, a value from a text file, or start + run x step). A block keeps its records as
// raw 368-byte elements of a CArray in its `sensitivity` field; model files store each
// record whole. The layout is decoded and encoded here field by field.
#include "toolbox/MacTypes.h"

class CArray;
class CBlock;

constexpr int32_t kSenseStuffSize = 368;

struct senseStuff {
    int32_t randomOn = 0;           //   0: drawn from a distribution
    int32_t fileOn = 0;             //   4: read from a text file
    int32_t stepOn = 0;             //   8: start + run number x step
    int32_t exponentialDist = 0;    //  12
    int32_t normalDist = 0;         //  16
    int32_t uniformIntDist = 0;     //  20
    int32_t uniformRealDist = 0;    //  24
    int32_t logNormalDist = 0;      //  28
    int32_t fileColumn = 0;         //  32: 1-based
    int32_t senseItem = 0;          //  36: dialog item number of the parameter
    int32_t senseDataOffset = 0;    //  40: offset of its value in data handle 0
    int32_t senseSeed = 0;          //  44: 0 takes the clock
    int32_t senseActive = 0;        //  48
    int32_t senseSeedState = 0;     //  52: generator state after the last draw
    double startValue = 0;          //  56 (10-byte slot, double in the first 8)
    double stepValue = 0;           //  66
    double distParam1 = 0;          //  76
    double distParam2 = 0;          //  86
    Str255 senseFileName = {};      //  96: length byte and up to 255 characters
    int16_t senseMstaIndex = 0;     // 352: 1-based position in the block type's item table
    // Bytes carried as they stand: the last two of each real slot and the record's tail.
    uint8_t realTails[4][2] = {};
    uint8_t unused[14] = {};        // 354
};

// The record stored at `bytes` (368 bytes, this machine's order).
void ReadSenseStuff(const uint8_t* bytes, senseStuff* record);
void WriteSenseStuff(const senseStuff& record, uint8_t* bytes);

// The settings a parameter without a record starts from in the sensitivity dialog:
// stepped from its current value by 1 per run, exponential draws, column 1, active.
// `currentValue` is NoValue when the field holds no value; the start is then 0.
senseStuff DefaultSenseStuff(double currentValue);

// The block's list of records, null when it has none.
CArray* SensitivityList(CBlock* block);
// The record of dialog item `item`, copied into `record`; its 1-based position in the
// list, or 0 when the item has none.
int32_t FindSensitivity(CBlock* block, int32_t item, senseStuff* record);
// Stores `record` with the block: replaces the record of the same dialog item, or adds
// it (making the list when the block has none).
void StoreSensitivity(CBlock* block, const senseStuff& record);
// Removes the record of dialog item `item`; the list goes when it becomes empty.
void RemoveSensitivity(CBlock* block, int32_t item);
// The record at 1-based `index` of the list; false when there is none.
Boolean GetSensitivityAt(CBlock* block, int32_t index, senseStuff* record);
void SetSensitivityAt(CBlock* block, int32_t index, const senseStuff& record);
