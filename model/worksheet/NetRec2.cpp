// model/worksheet/NetRec2.cpp
#include "model/worksheet/NetRec2.h"

#include <cstdint>
#include <cstring>

#include "shell/ByteOrder.h"

// Converts wires between their 16-byte stored form and NetRec2. Reading copies the bytes first, so
// a swap leaves the caller's buffer unchanged; writing does no swap and takes the object numbers
// as arguments, because the record itself holds pointers.
void ReadStoredWire(const uint8_t* stored, bool swap, NetRec2* wire) {
    uint8_t bytes[kStoredWireSize];
    std::memcpy(bytes, stored, kStoredWireSize);
    if (swap)
        ByteSwapNet(bytes);
    int32_t a, b;
    std::memcpy(&wire->attributes, bytes + 0, 4);   //  0
    std::memcpy(&a, bytes + 4, 4);                  //  4
    std::memcpy(&b, bytes + 8, 4);                  //  8
    wire->conA = bytes[12];                         // 12
    wire->conB = bytes[13];                         // 13
    std::memcpy(&wire->flags, bytes + 14, 2);       // 14
    // These are numbers in pointer fields, not addresses: object 7 becomes the pointer value 7.
    // Neither may be dereferenced before it is replaced.
    wire->objA = reinterpret_cast<CWorkShtObj*>(static_cast<intptr_t>(a));
    wire->objB = reinterpret_cast<CWorkShtObj*>(static_cast<intptr_t>(b));
}

void WriteStoredWire(const NetRec2& wire, int32_t numberA, int32_t numberB, uint8_t* stored) {
    std::memcpy(stored + 0, &wire.attributes, 4);   //  0
    std::memcpy(stored + 4, &numberA, 4);           //  4
    std::memcpy(stored + 8, &numberB, 4);           //  8
    stored[12] = wire.conA;                         // 12
    stored[13] = wire.conB;                         // 13
    std::memcpy(stored + 14, &wire.flags, 2);       // 14
}
