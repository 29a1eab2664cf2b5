// model/blocktypes/RunFlags.h
#pragma once
// The run's state that the model's objects consult between messages.
#include "toolbox/MacTypes.h"

// Set while a simulation runs.
extern Boolean gSimulation;
