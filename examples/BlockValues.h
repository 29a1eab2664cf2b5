// examples/BlockValues.h
#pragma once
// Blocks of the open libraries' block types placed, wired and found by name, and their
// dialog values and static variables read and written by name, as a model is put
// together in code.
#include <string>
#include <utility>
#include <vector>

#include "toolbox/MacTypes.h"

class CBlock;
class CWorkSht;

namespace sample {

// A block of the block type named `typeName`, found in the open libraries, placed on the
// top-level worksheet `ws` at `where` with `label`, its code sent CREATEBLOCK as the
// worksheet's placing sends it; null when no open library has it.
CBlock* PlaceBlock(CWorkSht* ws, const char* typeName, Point where, const char* label);
// Wires output connector `fromCon` of `from` to connector `toCon` of `to`; false when the
// worksheet refuses the wire.
bool Connect(CWorkSht* ws, CBlock* from, int fromCon, CBlock* to, int toCon);
// The first block of `ws` with the label `label`, or null.
CBlock* FindBlock(CWorkSht* ws, const char* label);

// Dialog values by the item's message name; false (or 0) when the block type has no such
// item or the item holds another kind of value.
bool SetNumber(CBlock* block, const char* item, double value);
double Number(CBlock* block, const char* item);
bool SetChoice(CBlock* block, const char* item, int16_t on);    // check boxes and radio buttons
bool SetText(CBlock* block, const char* item, const std::string& text);
// A Lookup block's table, one (input, output) pair per row from the first, the rows after
// them blank, and its interpolation (1 stepped, 2 linear).
bool SetLookupTable(CBlock* block, const std::vector<std::pair<double, double>>& rows, int16_t interpolation);
// A real static variable of the block's code by name (its 'MSTT' record); 0 when absent.
double StaticReal(CBlock* block, const char* variable);

// A block's sensitivity setting for a number item: start + run number x step before each
// run. False when the block type has no such number item.
bool AddSteppedSensitivity(CBlock* block, const char* item, double start, double step);

}  // namespace sample
