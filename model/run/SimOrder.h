// model/run/SimOrder.h
#pragma once
// The simulation order of a worksheet: the sequence in which the run loop and every
// model-wide message visit its library blocks, left to right, along the flow of the
// connections, or in the user's own order.
#include "toolbox/MacTypes.h"

class CList;
class CWorkSht;
class CWorkShtObj;

// The model's order setting; any value other than flow and custom means left to right.
enum : int16_t { kOrderLeftToRight = 0, kOrderFlow = 2, kOrderCustom = 3 };

// A placed object's position before it has been ordered (custom order puts it last).
constexpr int32_t kUnorderedSimIndex = 2000000000;

// Connection states as HowConnected answers them (0 for objects that take no part).
enum : uint8_t { kConNone = 1, kConOutputsOnly = 2, kConInputsOnly = 3, kConBoth = 4 };

// The phase of the run in progress (0 none, 1 CHECKDATA, 2 STEPSIZE, 3 INITSIM, 4 steps,
// 5 FINALCALC, 6 BLOCKREPORT, 7 ENDSIM, 8 end); the order is frozen while it is set.
extern int16_t gSimulationPhase;
// The executive block's name; a flow order starts with the leftmost block whose type
// name contains it.
extern Str255 gExecutiveName;

// A library block (plain, hierarchical or control) takes part in the order.
bool IsLibraryBlock(CWorkShtObj* obj);

// Rebuilds the order of `ws` with the given setting; true on failure (the worksheet is
// then left without an order). Does nothing while a run is in progress.
Boolean CalcSimOrders(CWorkSht* ws, int16_t orderSetting);
// The order, computed when there is none; raises the silent failure when that fails.
CList* GetSimOrder(CWorkSht* ws, int16_t orderSetting);
// Rebuilds the order and numbers the whole model from `top`; true on failure.
Boolean ChangedSimOrder(CWorkSht* ws, CWorkSht* top, int16_t orderSetting);
// Numbers the blocks model-wide in simulation order; the top-level worksheet restarts
// the count.
void CalcGlobalSimIndexes(CWorkSht* ws, CWorkSht* top);
// Sends `message` to every block in order; stops at the first block that aborts and
// answers its result, with `current` naming the block being called.
Boolean CallMods(CWorkSht* ws, int16_t orderSetting, int16_t message, Boolean inRun,
                 CWorkShtObj** current, Boolean check);
// True when a block of `ws`, or of a worksheet nested in one of its hierarchical blocks,
// has a block type without compiled code or with code made for another machine (control
// blocks run no code of their own and never count).
Boolean AnyUncompiledBlocks(CWorkSht* ws);
// Sends RESUMESIM to the blocks changed since the pause began (`lastPauseTime`).
void DoResumeSims(CWorkSht* ws, int16_t orderSetting, uint32_t lastPauseTime);
// Sends PAUSESIMULATION to every block, quietly.
void DoPauseSimulationMsgs(CWorkSht* ws, int16_t orderSetting);
