// toolbox/text/TextUtils.h
#pragma once
// String comparison of the Toolbox utilities, over Mac Roman length-prefixed strings.
#include "toolbox/MacTypes.h"

// True when the strings are equal. Without caseSens, upper and lower case match
// (accented letters too); without diacSens, accented letters match their plain forms.
Boolean EqualString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSens, Boolean diacSens);
// -1, 0 or 1 as str1 sorts before, equal to or after str2, under the same rules.
int16_t RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSens, Boolean diacSens);
