// runtime/xcmd/XCmdBlock.h
#pragma once
// The parameter block that XCMD exports of the Extensions folder's libraries receive:
// 128 bytes, little-endian, packed to 2 bytes, every handle and address a 32-bit word.
// Handles come from the arena below 2 GiB, so a 32-bit word is the host address itself;
// the callback's address is a small jump kept below 4 GiB for the same reason.
#include <cstddef>
#include <cstdint>

constexpr int16_t kXCmdParams = 16;
constexpr int16_t kXCmdParamsInUse = 15;
constexpr int32_t kXCmdTextHandleSize = 256;

#pragma pack(push, 2)
struct XCmdBlock {
    int16_t paramCount;                 // parameters set
    uint32_t params[kXCmdParams];       // text handles (made here) or dynamic-array handles
    uint32_t returnValue;               // handle of the result text, 0 for none
    uint8_t passFlag;                   // cleared, not read
    uint8_t reserved;
    uint32_t entryPoint;                // XCMDCallBack, called with no arguments
    int16_t request;                    // callback request number
    int16_t result;                     // 0 done, 2 not implemented
    uint32_t inArgs[8];
    uint32_t outArgs[4];
};
#pragma pack(pop)
static_assert(sizeof(XCmdBlock) == 128);
static_assert(offsetof(XCmdBlock, returnValue) == 66);
static_assert(offsetof(XCmdBlock, entryPoint) == 72);
static_assert(offsetof(XCmdBlock, inArgs) == 80);
static_assert(offsetof(XCmdBlock, outArgs) == 112);

// One flag per parameter: 1 for a borrowed array handle that stays with its block, 0 for
// a text handle that the host made and disposes of.
struct XCmdEBlock {
    uint8_t borrowed[kXCmdParams];
};

// Callback results.
constexpr int16_t kXCmdDone = 0;
constexpr int16_t kXCmdNotImplemented = 2;
