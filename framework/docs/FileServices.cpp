// framework/docs/FileServices.cpp
#include "framework/docs/FileServices.h"

// Defines the in-dialog flag, 0 at start, and an empty NoSharingError.
int16_t gl_InWinDialog = 0;

void NoSharingError() {}
