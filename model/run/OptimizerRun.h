// model/run/OptimizerRun.h
#pragma once
// Starting a model's optimiser block: the block whose code asked to be the optimiser
// gets the message of its dialog item named "RUN".
#include "toolbox/MacTypes.h"

class CWorkSht;

// Alerts of the optimiser start.
enum : int16_t { kRunErrNoOptimizer = 228, kRunErrManyOptimizers = 229, kRunErrNoRunItem = 230 };

// The block call's abort result, or 1 when nothing was called.
Boolean RunOptimizerBlock(CWorkSht* ws);
