// shell/ScrapReader.cpp
#include "shell/ScrapReader.h"

#include "framework/core/Failure.h"
#include "shell/ScrapItems.h"
#include "toolbox/memory/Memory.h"

// Checks each read against the bytes left in the handle before the shared offset moves. ScrapLong
// and ScrapChunk go through ScrapBytes, so a short scrap fails there before a value is used. After
// ScrapChunk the offset stands at the first data byte, ready for ScrapBytes or ScrapSkip.
int32_t ScrapLeft() {
    if (gScrapHandle == nullptr || *gScrapHandle == nullptr || gScrapOffset < 0)
        return 0;
    int64_t left = static_cast<int64_t>(GetHandleSize(gScrapHandle)) - gScrapOffset;
    return left > 0 ? static_cast<int32_t>(left) : 0;
}

void ScrapBytes(void* dest, int32_t count, int32_t message) {
    if (count < 0 || count > ScrapLeft())
        Failure(kSilentCancel, message);
    KorvanGetScrapData(dest, count);
}

int32_t ScrapLong(int32_t message) {
    int32_t v = 0;
    ScrapBytes(&v, 4, message);
    return v;
}

void ScrapSkip(int32_t count, int32_t message) {
    if (count < 0 || count > ScrapLeft())
        Failure(kSilentCancel, message);
    gScrapOffset += count;
}

void ScrapBack() {
    if (gScrapOffset >= 4)
        gScrapOffset -= 4;
}

int32_t ScrapChunk(int32_t tag, int32_t message) {
    if (ScrapLong(message) != tag)
        Failure(kSilentCancel, message);
    int32_t length = ScrapLong(message);
    // A length of 12 with 8 bytes left fails here, before the caller can rely on it.
    if (length < 0 || length > ScrapLeft())
        Failure(kSilentCancel, message);
    return length;
}
