// runtime/globalnames/ScriptGlobal.h
#pragma once
// The numbered user globals of the globals record (GLOBAL, GLOBALINT, GLOBALSTR, their SYS
// and ZRD forms) reached by a name known only at run time, with the value as text: the
// fallback of the dialog-variable functions and the DDE service for names that are no
// dialog item. The run globals (CURRENTTIME ...) are not reachable this way.
#include <cstdint>

#include "toolbox/MacTypes.h"

// With `set` non-zero writes the named global from `value`, else reads it into `value`
// (a 256-byte buffer). Answers 1 when the name belongs to one of the families, also when
// its number is out of range (then nothing is stored, and a read gives back the text of
// the number parsed from `value`), 0 otherwise with `value` untouched.
int32_t scriptGlobal(uint8_t set, ConstStr255Param name, Str255 value);

// The same for a name and text that come from another program, taken strictly: the name
// must be one of the globals whole (its family, type and a number in range, in digits),
// and the text written to a long or real global a number that it holds (blanks and line
// ends around it aside). Answers 1 when done, 0 when the name is no global (`value`
// untouched), kNotANumber when the text is no number for the global (nothing stored).
constexpr int32_t kNotANumber = -1;
int32_t strictScriptGlobal(uint8_t set, ConstStr255Param name, Str255 value);
