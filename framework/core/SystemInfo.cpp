// framework/core/SystemInfo.cpp
#include "framework/core/SystemInfo.h"

// Defines the one shared capability record, zeroed at program start.
SystemInfo gSystem = {};
