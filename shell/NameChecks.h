// shell/NameChecks.h
#pragma once
// Checks of the names the user gives blocks and connectors, of block-language symbols,
// and of the machine type that stored equation code was compiled for.
#include "toolbox/MacTypes.h"

// True when the name is not a valid block name: empty, longer than 31 characters, or
// holding a character other than a letter, digit, punctuation, blank (not first) or a
// byte from 0x80.
Boolean BlockNameBad(ConstStr255Param name);
// True when the name is not a valid connector name: 1 to 30 letters, digits and
// underscores, starting with a letter and ending in "in" or "out" (any case) after at
// least one character. For a valid name `isOutput` says whether it ends in "out".
Boolean ConNameBad(ConstStr255Param name, Boolean* isOutput);
// A letter or underscore; after the first character also a digit.
Boolean Kviscsym(unsigned char c, Boolean first);
// The frame width of text blocks for a font size: size / 12, at least 1.
int16_t GetBorderSize(int16_t fontSize);

// Machine types of compiled equation code stored in a block's data.
constexpr int16_t kEquationCode68K = 1;
constexpr int16_t kEquationCodeIntel = 2;
constexpr int16_t kEquationCodePowerPC = 4;
// The machine type the code after `first` was made for, or 0. `count` is the byte count
// of the stored code, `first` its first 32-bit value, `code` the code that follows.
int16_t EquationHandle(int32_t count, const uint32_t* first, const unsigned char* code);
