// blockcall/ArrayArgument.h
#pragma once
// An array as a system function receives it: five 4-byte argument slots (array number,
// element type code, bytes per row, byte size, data address). Slot functions take the
// five slots as parameters and gather them here.
#include <cstdint>
#include <string>

#include "blockcall/GuestReal.h"
#include "blockcall/RuntimeErrorHook.h"

namespace runtime {

enum ElementType : int16_t {
    kTypeInteger = 3,    // 4 bytes
    kTypeReal = 6,       // 8 bytes
    kTypeString = 7,     // 256 bytes
    kTypeString15 = 8,   // 16 bytes
    kTypeString31 = 9,   // 32 bytes
};

struct ArrayArg {
    int16_t number;      // handle number of a dynamic array; 0 for a fixed array
    int16_t type;        // element type code
    int32_t rowBytes;    // bytes per index of the first dimension
    int32_t byteSize;    // byte size of the data
    void* data;          // first element; null while a dynamic array has no storage

    GuestReal* Reals() const { return static_cast<GuestReal*>(data); }
    int32_t* Longs() const { return static_cast<int32_t*>(data); }
    // Rows of the first dimension; 0 when the row size is 0 or negative.
    int32_t Rows() const { return rowBytes > 0 && byteSize > 0 ? byteSize / rowBytes : 0; }
    // Byte size as the unsigned count the size checks compare with.
    uint32_t Bytes() const { return static_cast<uint32_t>(byteSize); }
};

// The five argument slots of an array parameter, in slot order.
#define KORVAN_ARRAY_PARAMS(name) \
    int16_t name##Number, int16_t name##Type, int32_t name##RowBytes, int32_t name##Bytes, void* name##Data
#define KORVAN_ARRAY_ARG(name) \
    ::runtime::ArrayArg { name##Number, name##Type, name##RowBytes, name##Bytes, name##Data }

// The message for an array without storage, raised for function `name`; answers true
// when the array has data.
inline bool CheckArray(const ArrayArg& a, const char* name) {
    if (a.data) return true;
    const std::string text = std::string("Calling ") + name + " with an unallocated dynamic array";
    RaiseRuntimeError(0, text.c_str());
    return false;
}

}  // namespace runtime
