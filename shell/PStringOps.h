// shell/PStringOps.h
#pragma once
// Operations on length-prefixed strings shared across the program.
#include <cstdint>

#include "toolbox/MacTypes.h"

// In place: a length-prefixed string becomes NUL-terminated, and back (cut to 255).
char* ConvertPtoC(unsigned char* s);
unsigned char* ConvertCtoP(char* s);
// Cuts the source's own length to size - 1 when it is longer, then copies `size` bytes
// from the source to the destination.
void crunchPStr(unsigned char* dest, unsigned char* src, int16_t size);
// True when a and b have the same length and their first characters up to `limit` are
// equal; without `exact` letters are compared regardless of case.
Boolean myCompare(ConstStr255Param a, ConstStr255Param b, int16_t limit, Boolean exact);
// Keeps, of the first `max` characters, those that are neither blanks nor motion
// characters; the characters after `max` are dropped.
void noWhiteSpace(unsigned char* s, int16_t max);
