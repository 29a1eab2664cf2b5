// toolbox/utilities/NumberStrings.h
#pragma once
// Whole numbers to and from decimal text, as the Toolbox converts them.
#include "toolbox/MacTypes.h"

void NumToString(int32_t theNum, Str255 theString);
// An optional sign, then every remaining character is taken as a digit (its code minus
// '0'), in 32 bits that wrap: text that is no number gives what this rule makes of it,
// as callers of the Toolbox expect.
void StringToNum(ConstStr255Param theString, int32_t* theNum);
