// shell/DrawColor.cpp
#include "shell/DrawColor.h"

// Both colours start black and are plain globals, shared program-wide.
RGBColor gDrawColor{0, 0, 0};
RGBColor gCustomTextColor{0, 0, 0};
