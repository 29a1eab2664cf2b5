// framework/text/TabText.cpp
#include "framework/text/TabText.h"

// Starts with no record, so tabs are not expanded until one is set.
TEHandle gCurTE = nullptr;
int16_t tabWidth = 0;
int16_t gTabTEHeight = 0;
int16_t gTabTEAscent = 0;
