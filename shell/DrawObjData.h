// shell/DrawObjData.h
#pragma once
// The 44-byte record of a draw object as the typed file reads and writes it. The fields
// belong to the draw objects, which give them their meaning; here they are named by
// their offsets. Laid out without gaps so that the record is 44 bytes in memory too.
#include <cstddef>

#include "toolbox/MacTypes.h"

#pragma pack(push, 2)
struct DrawObjData {
    Rect rect0;            //  0
    int16_t short8;        //  8
    int16_t short10;       // 10
    int16_t short12;       // 12
    int32_t long14;        // 14: non-zero when shape data follows
    int32_t long18;        // 18: non-zero when style data follows
    uint8_t bytes22[6];    // 22 to 27; 23 is the object kind
    Rect rect28;           // 28
    int16_t short36;       // 36
    uint8_t byte38;        // 38
    uint8_t byte39;        // 39
    int16_t short40;       // 40
    int16_t short42;       // 42
};
#pragma pack(pop)

static_assert(sizeof(DrawObjData) == 44);
static_assert(offsetof(DrawObjData, long14) == 14 && offsetof(DrawObjData, rect28) == 28 &&
              offsetof(DrawObjData, short42) == 42);
