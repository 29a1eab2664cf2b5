// model/blocks/SwapWKST.h
#pragma once
// Converting a stored worksheet image in place between its two forms: Intel form (low
// byte first, reals as 8-byte doubles; bit 31 of the version word set) and Macintosh
// form (high byte first, reals as 10-byte 80-bit reals). The image grows or shrinks
// where reals change size.
#include "toolbox/MacTypes.h"

constexpr int16_t kToIntelForm = 1;
constexpr int16_t kToMacForm = 0;
// Images older than this are refused (error 1, message 184).
constexpr int16_t kOldestImageVersion = 2100;
constexpr uint32_t kIntelFormBit = 0x80000000u;

// The version word at the image's start (always high byte first).
uint32_t ImageVersionWord(Handle image);
// Converts `image` towards `direction`; an image already in that form is left as it is.
// A null image only beeps. Failures leave the image partly converted.
void swapWKST(int16_t direction, Handle image);
