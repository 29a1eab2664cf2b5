// shell/ScrapReader.h
#pragma once
// Checked reads of the private scrap (gScrapHandle at gScrapOffset) for the readers of
// clipboard data and stored worksheet images: a read that would pass the end of the
// data, or a negative length, raises the silent error 1 with the reader's message
// instead of handing back zeros.
#include "toolbox/MacTypes.h"

// Message 84 of the program's error strings: the clipboard data cannot be read.
constexpr int32_t kScrapDamagedMessage = 300 * 65536 + 84;

// Bytes left after the offset (0 without a scrap).
int32_t ScrapLeft();
int32_t ScrapLong(int32_t message = kScrapDamagedMessage);
void ScrapBytes(void* dest, int32_t count, int32_t message = kScrapDamagedMessage);
void ScrapSkip(int32_t count, int32_t message = kScrapDamagedMessage);
// Moves back over the 32-bit word just read.
void ScrapBack();
// Reads a tag that must be `tag`, then its length (0 or more); answers the length.
int32_t ScrapChunk(int32_t tag, int32_t message = kScrapDamagedMessage);
