// blockcall/GlobalsRecord.h
#pragma once
// `globals`: the one record that compiled block code reaches through ESI and that the
// run-time library shares with it. Compiled code holds its offsets as literal
// displacements, so the layout is fixed: packed, little-endian, 13,380 bytes, with the five
// system jump tables inside it. It lives at a fixed place in the arena.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// A jump-table entry: a marker word (never executed) and the function's host-call address.
struct JumpEntry {
    uint16_t marker;    // 0x4EF9
    uint32_t target;
};

struct globRec {
    int32_t runWord0;                        // 0x0000 written by the run loop
    int32_t runWord1;                        // 0x0004
    uint8_t reserved0008[4];                 // 0x0008
    uint32_t runWorksheet;                   // 0x000C the worksheet being run
    uint32_t orderScratch[3];                // 0x0010 simulation-order computation
    uint8_t reserved001C[4];                 // 0x001C
    uint32_t stackLimit;                     // 0x0020 lowest stack address for compiled code
    uint8_t reserved0024[30];                // 0x0024
    int16_t worksheetVersion;                // 0x0042 the run's worksheet version, set when a run starts
    uint8_t reserved0044[2];                 // 0x0044
    int16_t abortCountdown;                  // 0x0046
    int16_t stopFlag;                        // 0x0048
    uint8_t reserved004A[22];                // 0x004A
    int32_t CURRENTSTEP;                     // 0x0060
    int32_t NUMSTEPS;                        // 0x0064
    int32_t RANDOMSEED;                      // 0x0068
    int32_t blockCount;                      // 0x006C
    int32_t SIMMODE;                         // 0x0070
    int32_t CURRENTSIM;                      // 0x0074
    int32_t NUMSIMS;                         // 0x0078
    int32_t SIMDELAY;                        // 0x007C
    int32_t ANIMATIONON;                     // 0x0080
    int32_t MOVIEON;                         // 0x0084
    int32_t CURRENTSENSE;                    // 0x0088
    int32_t MODERNRANDOM;                    // 0x008C
    int32_t ANTITHETICRANDOMVARIATES;        // 0x0090
    uint8_t reserved0094[12];                // 0x0094
    double STARTTIME;                        // 0x00A0
    double ENDTIME;                          // 0x00A8
    double DELTATIME;                        // 0x00B0
    double CURRENTTIME;                      // 0x00B8
    double GLOBAL0_9[10];                    // 0x00C0
    uint8_t reserved0110[16];                // 0x0110
    JumpEntry T0[256];                       // 0x0120 slots 0-255
    double GLOBAL10_19[10];                  // 0x0720
    uint8_t reserved0770[20];                // 0x0770
    double SYSGLOBAL0_9[10];                 // 0x0784
    uint8_t reserved07D4[20];                // 0x07D4
    int32_t SYSGLOBALINT0_9[10];             // 0x07E8
    unsigned char SYSGLOBALSTR0_9[10][256];  // 0x0810
    int32_t GLOBALINT0_9[10];                // 0x1210
    unsigned char GLOBALSTR0_9[10][256];     // 0x1238
    JumpEntry T1[100];                       // 0x1C38 slots 1156-1255
    int32_t SYSGLOBALINT10_19[10];           // 0x1E90
    uint8_t reserved1EB8[2];                 // 0x1EB8
    JumpEntry T2[100];                       // 0x1EBA slots 1263-1362
    double SYSGLOBAL10_19[10];               // 0x2112
    uint8_t reserved2162[20];                // 0x2162
    int32_t SYSGLOBALINT20_29[10];           // 0x2176
    int32_t MAXATTRIBS;                      // 0x219E
    JumpEntry T3[200];                       // 0x21A2 slots 1387-1586
    double ZRDSTARTDATE;                     // 0x2652
    double ZRDCURRENTDATE;                   // 0x265A
    double ZRDFLOWGLOBAL;                    // 0x2662
    double ZRDGLOBAL0_6[7];                  // 0x266A
    uint8_t reserved26A2[20];                // 0x26A2
    int32_t ZRDFLOWMESSAGETYPE;              // 0x26B6
    int32_t ZRDGLOBALINT0_8[9];              // 0x26BA
    unsigned char ZRDGLOBALDATESTR[256];     // 0x26DE
    unsigned char ZRDGLOBALDAYSTR[256];      // 0x27DE
    unsigned char ZRDGLOBALTIMESTR[256];     // 0x28DE
    unsigned char ZRDGLOBALSTR0_6[7][256];   // 0x29DE
    uint8_t reserved30DE[270];               // 0x30DE
    JumpEntry T4[100];                       // 0x31EC slots 2082-2181
};                                           // 0x3444

#pragma pack(pop)

static_assert(sizeof(JumpEntry) == 6);
static_assert(sizeof(globRec) == 13380);
static_assert(offsetof(globRec, stackLimit) == 0x20);
static_assert(offsetof(globRec, worksheetVersion) == 0x42);
static_assert(offsetof(globRec, abortCountdown) == 0x46);
static_assert(offsetof(globRec, CURRENTSTEP) == 0x60);
static_assert(offsetof(globRec, STARTTIME) == 0xA0);
static_assert(offsetof(globRec, T0) == 0x120);
static_assert(offsetof(globRec, GLOBAL10_19) == 0x720);
static_assert(offsetof(globRec, SYSGLOBALSTR0_9) == 0x810);
static_assert(offsetof(globRec, GLOBALSTR0_9) == 0x1238);
static_assert(offsetof(globRec, T1) == 0x1C38);
static_assert(offsetof(globRec, T2) == 0x1EBA);
static_assert(offsetof(globRec, SYSGLOBAL10_19) == 0x2112);
static_assert(offsetof(globRec, MAXATTRIBS) == 0x219E);
static_assert(offsetof(globRec, T3) == 0x21A2);
static_assert(offsetof(globRec, ZRDSTARTDATE) == 0x2652);
static_assert(offsetof(globRec, ZRDFLOWMESSAGETYPE) == 0x26B6);
static_assert(offsetof(globRec, ZRDGLOBALSTR0_6) == 0x29DE);
static_assert(offsetof(globRec, T4) == 0x31EC);

// The record, at the start of the arena's spare reserved stretch.
extern globRec& globals;
uint32_t GlobalsAddress();

// The record offset of a slot's target field; one numbering runs through all five tables,
// each table lying where its first slot number puts it.
constexpr uint32_t SlotTargetOffset(int slot) {
    return offsetof(globRec, T0) + offsetof(JumpEntry, target) + sizeof(JumpEntry) * static_cast<uint32_t>(slot);
}
static_assert(SlotTargetOffset(0) == 290);
static_assert(offsetof(globRec, T1) == offsetof(globRec, T0) + sizeof(JumpEntry) * 1156);
static_assert(offsetof(globRec, T2) == offsetof(globRec, T0) + sizeof(JumpEntry) * 1263);
static_assert(offsetof(globRec, T3) == offsetof(globRec, T0) + sizeof(JumpEntry) * 1387);
static_assert(offsetof(globRec, T4) == offsetof(globRec, T0) + sizeof(JumpEntry) * 2082);
// True for the 756 slot numbers that a jump table holds.
constexpr bool IsSlot(int slot) {
    return (slot >= 0 && slot <= 255) || (slot >= 1156 && slot <= 1255) || (slot >= 1263 && slot <= 1362) ||
           (slot >= 1387 && slot <= 1586) || (slot >= 2082 && slot <= 2181);
}
constexpr int kSlotCount = 756;

// Jump-table entries are read and written at their record offsets.
uint32_t SlotTarget(int slot);
void SetSlotTarget(int slot, uint32_t address);

// Start-up: every field zero, every jump-table slot leading to `undefined` (the slot
// bindings, runtime/bindings, then bind the functions: BindJumpTables), the stack limit
// 850,000 bytes below the top of the machine's stack, and the record made the base that
// block code sees (`myEveryRa3`). Run-time errors raised by the library's functions go to
// the machine's error reporter unless another handler was installed.
void InitGlobals();
// The stack limit's distance below the stack top.
constexpr uint32_t kStackReserve = 850000;
