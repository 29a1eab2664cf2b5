// framework/core/PStrings.h
#pragma once
// Functions on length-prefixed strings (one length byte, then up to 255 characters).
#include "toolbox/MacTypes.h"

// Copies the zero-terminated string as a length-prefixed one; the length byte is the
// length modulo 256, so a C string of 256 characters or more wraps. Returns destination.
StringPtr CtoP(StringPtr destination, const char* cString);
void CopyPString(ConstStr255Param source, StringPtr destination);
// Appends second to first, cut so that the result holds at most 255 characters.
void ConcatPStrings(StringPtr first, ConstStr255Param second);
int32_t cstrlen(const char* cString);
