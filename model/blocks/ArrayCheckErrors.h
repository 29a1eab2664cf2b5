// model/blocks/ArrayCheckErrors.h
#pragma once
// The failed index and nil-array checks of a statement, which name the array, the source
// line and the include file from the running block's type.
#include <cstdint>
#include <string>

// Slots 24, 26, 219, 29: the failed check with the array's name code, the source line
// and the include number.
void dimError2(int32_t nameCode, int32_t line, int32_t include);
void nilArray2(int32_t nameCode, int32_t line, int32_t include);
void dimErrorV5(int32_t nameCode, int32_t line, int32_t include);
void nilArrayV5(int32_t nameCode, int32_t line, int32_t include);

// The name of an array from the name code of a failed check: a code from 0x8000 holds up
// to four characters, high byte first; a negative code names a dialog item ('MSTA') and a
// positive one below 0x8000 a static variable ('MSTT') of the running block's type.
std::string ArrayNameFromCode(int32_t nameCode);
// What follows the message of an array check: the array's name, the source line and, for
// a statement in an include file, its number or (includeByName) its name. The reporter
// puts item 28 or 29 of list 310 before it.
std::string ArrayCheckSuffix(int32_t nameCode, int32_t line, int32_t include, bool includeByName);
