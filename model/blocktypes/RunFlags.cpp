// model/blocktypes/RunFlags.cpp
#include "model/blocktypes/RunFlags.h"

// Holds the one shared simulation flag, which starts out false.
Boolean gSimulation = false;
