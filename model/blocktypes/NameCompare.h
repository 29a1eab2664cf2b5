// model/blocktypes/NameCompare.h
#pragma once
// Comparison of block-type names, message names and tab names as the user reads them:
// case and diacritical marks ignored (Mac Roman).
#include "toolbox/MacTypes.h"

// The unaccented upper-case letter of a Mac Roman character; others unchanged.
unsigned char BaseLetter(unsigned char c);

// True when the two length-prefixed strings are equal ignoring case and marks.
bool EqualNamesNoMarks(const unsigned char* a, const unsigned char* b);
