// model/blocktypes/CLibrary.h
#pragma once
// The open library that owns block types lives with the libraries handler.
#include "model/libraries/CLibrary.h"
