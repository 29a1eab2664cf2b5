// model/worksheet/NetRec2.h
#pragma once
// One wire between two connectors, and one endpoint of a net's endpoint table. In memory
// the object references are pointer-wide; stored wires are 16 bytes with object numbers.
#include "toolbox/MacTypes.h"

class CWorkShtObj;

// Appearance of a wire (and the model's attributes for new connections).
using NetAttributes = uint32_t;
namespace netattr {
constexpr NetAttributes kKindMask = 0x30;          // bits 4-5: net kind
constexpr int kKindShift = 4;
constexpr NetAttributes kArrowMask = 0xC0;         // bits 6-7: 0 none, 2 at A, 1 or 3 at B
constexpr int kArrowShift = 6;
constexpr NetAttributes kWidthMask = 0xF000;       // bits 12-15
constexpr int kWidthShift = 12;
constexpr NetAttributes kColorMask = 0xFF0000;     // bits 16-23
constexpr int kColorShift = 16;
constexpr NetAttributes kHollow = 1u << 28;
constexpr NetAttributes kPatterned = 1u << 29;
constexpr NetAttributes kNoInnerIfEmpty = 1u << 30;
constexpr NetAttributes kVisible = 1u << 31;
inline int Width(NetAttributes a) { return static_cast<int>((a & kWidthMask) >> kWidthShift); }
inline int ColorIndex(NetAttributes a) { return static_cast<int>((a & kColorMask) >> kColorShift); }
}  // namespace netattr

// The flags word of a wire: what its two ends are.
namespace netflag {
constexpr uint16_t kAConText = 0x8000;
constexpr uint16_t kABlock = 0x4000;
constexpr uint16_t kAOutput = 0x2000;
constexpr uint16_t kBConText = 0x1000;
constexpr uint16_t kBBlock = 0x0800;
constexpr uint16_t kBOutput = 0x0400;
constexpr uint16_t kAEntered = 0x0200;
constexpr uint16_t kBEntered = 0x0100;
constexpr uint16_t kADot = 0x0080;
constexpr uint16_t kBDot = 0x0040;
}  // namespace netflag

struct NetRec2 {
    NetAttributes attributes;
    CWorkShtObj* objA;
    CWorkShtObj* objB;
    uint8_t conA;
    uint8_t conB;
    uint16_t flags;
};

// Two records denote the same wire when their ends are equal.
inline bool SameWire(const NetRec2& a, const NetRec2& b) {
    return a.objA == b.objA && a.objB == b.objB && a.conA == b.conA && a.conB == b.conB;
}

struct BlockCon {
    CWorkShtObj* obj;
    int32_t con;
};

// The stored wire: attributes (0), object numbers A (4) and B (8), connectors (12, 13),
// flags (14), in the writer's byte order. The object numbers travel in the object fields
// until the reader resolves them.
constexpr int32_t kStoredWireSize = 16;
void ReadStoredWire(const uint8_t* stored, bool swap, NetRec2* wire);
void WriteStoredWire(const NetRec2& wire, int32_t numberA, int32_t numberB, uint8_t* stored);
