// toolbox/MacTypes.h
#pragma once
// The Toolbox's basic types, as the program's code expects them. Handles and pointers
// are host-sized in memory; everything the Memory Manager hands out lies below 2 GiB,
// so a 32-bit word stored by block code or in a record names the same address.
#include <cstddef>
#include <cstdint>

using SInt8 = int8_t;
using UInt8 = uint8_t;
using SInt16 = int16_t;
using UInt16 = uint16_t;
using SInt32 = int32_t;
using UInt32 = uint32_t;
using Byte = uint8_t;
using SignedByte = int8_t;
using Boolean = unsigned char;
using OSErr = int16_t;
using OSStatus = int32_t;
using OSType = uint32_t;
using ResType = uint32_t;
using FourCharCode = uint32_t;
using Fixed = int32_t;
using Size = int32_t;          // handle and pointer sizes; the heap stays below 2 GiB
using Ptr = char*;
using Handle = Ptr*;
using ProcPtr = void (*)();
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using StringHandle = unsigned char**;

using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str32 = unsigned char[33];
using Str31 = unsigned char[32];
using Str27 = unsigned char[28];
using Str15 = unsigned char[16];
using ConstStr255Param = const unsigned char*;
using ConstStr63Param = const unsigned char*;
using ConstStr31Param = const unsigned char*;

struct Point {
    int16_t v;
    int16_t h;
};

struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

constexpr Boolean kTrue = 1;
constexpr Boolean kFalse = 0;

// Result codes the toolbox answers with (Memory, File and Resource Managers).
enum : OSErr {
    noErr = 0,
    paramErr = -50,
    // File Manager
    dirFulErr = -33,
    dskFulErr = -34,
    nsvErr = -35,
    ioErr = -36,
    bdNamErr = -37,
    fnOpnErr = -38,
    eofErr = -39,
    posErr = -40,
    mFulErr = -41,
    tmfoErr = -42,
    fnfErr = -43,
    wPrErr = -44,
    fLckdErr = -45,
    vLckdErr = -46,
    fBsyErr = -47,
    dupFNErr = -48,
    opWrErr = -49,
    rfNumErr = -51,
    gfpErr = -52,
    volOffLinErr = -53,
    permErr = -54,
    volOnLinErr = -55,
    nsDrvErr = -56,
    noMacDskErr = -57,
    extFSErr = -58,
    fsRnErr = -59,
    badMDBErr = -60,
    wrPermErr = -61,
    dirNFErr = -120,
    tmwdoErr = -121,
    badMovErr = -122,
    wrgVolTypErr = -123,
    diffVolErr = -1303,
    notAFileErr = -1302,
    afpAccessDenied = -5000,
    // Memory Manager
    memROZErr = -99,
    memFullErr = -108,
    nilHandleErr = -109,
    memWZErr = -111,
    memPurErr = -112,
    memAdrErr = -110,
    memAZErr = -113,
    memPCErr = -114,
    memBCErr = -115,
    memSCErr = -116,
    memLockedErr = -117,
    // Resource Manager
    resNotFound = -192,
    resFNotFound = -193,
    addResFailed = -194,
    addRefFailed = -195,
    rmvResFailed = -196,
    rmvRefFailed = -197,
    resAttrErr = -198,
    mapReadErr = -199,
    CantDecompress = -186,
    badExtResource = -185,
    resourceInMemory = -188,
    writingPastEnd = -189,
    inputOutOfBounds = -190,
};

// Four-character codes are written as multi-character literals ('WKST'), whose value
// g++ forms with the first character in the high byte, as the Toolbox does.
