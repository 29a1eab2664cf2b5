// toolbox/utilities/NumberStrings.h
#pragma once
// Whole numbers to and from decimal text, as the Toolbox converts them.
#include <cstdint>
#include <string_view>

#include "toolbox/MacTypes.h"

void NumToString(int32_t theNum, Str255 theString);
// An optional sign, then every remaining character is taken as a digit (its code minus
// '0'), in 32 bits that wrap: text that is no number gives what this rule makes of it,
// as callers of the Toolbox expect.
void StringToNum(ConstStr255Param theString, int32_t* theNum);
// Text that is a whole number as a person writes one: an optional sign and at least one
// decimal digit, nothing else around them. `value` gets it, held at 2^32 either way beyond
// that, which every 32-bit range check still sees too large; false for any other text.
bool WholeNumberText(std::string_view text, int64_t* value);
// Text that is one real number as a person writes one: an optional sign, digits with at
// most one point (a comma counts as a point, as the program's number reader takes it) and
// at least one digit, then optionally e or E, a sign and digits; nothing else around them.
// `value` gets it (an infinity where it is too large); false for any other text.
bool RealNumberText(std::string_view text, double* value);
