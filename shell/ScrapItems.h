// shell/ScrapItems.h
#pragma once
// Items of the private scrap being built or read: 32-bit words in this machine's order
// and data, at gScrapOffset in gScrapHandle.
#include "toolbox/MacTypes.h"

extern Handle gScrapHandle;     // the private scrap being built or read, or null
extern int32_t gScrapOffset;    // the current offset in it

// Appends the type (when not 0), then, when data is given, the size (when withSize) and
// the data, growing the handle to 1.1 times the need when it is too small. Nothing is
// written when there is no scrap handle. A handle that cannot grow raises the failure
// (out of memory) and keeps its bytes and the offset as they were.
void PutInScrap(int32_t type, int32_t size, const void* data, Boolean withSize);
// Copies the 32-bit word at the offset and advances by 4; a read past the handle's end
// gives 0 and leaves the offset.
void GetTypeOrSizeFromScrap(void* dest);
// Copies `count` bytes at the offset and advances by `count`; a read past the handle's end
// gives zeros and leaves the offset.
void KorvanGetScrapData(void* dest, int32_t count);
