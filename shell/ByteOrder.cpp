// shell/ByteOrder.cpp
#include "shell/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "framework/docs/CDataFile.h"

int16_t gMachineType = kMachineIntel;

namespace {

uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }

int16_t Native16(const void* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

int32_t Native32(const void* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Reads a count that steers a walk: in native form, before the swap when the record goes
// out, after it when it comes in.
int16_t SwapCount16(bool incoming, void* p) {
    int16_t before = Native16(p);
    ByteSwapShort(p);
    return incoming ? Native16(p) : before;
}

int32_t SwapCount32(bool incoming, void* p) {
    int32_t before = Native32(p);
    ByteSwapLong(p);
    return incoming ? Native32(p) : before;
}

bool ByteOrderFits(int64_t offset, int64_t width, int32_t size) {
    return offset >= 0 && offset + width <= size;
}

// The rounding, range and NaN rules of the conversions are those of the x87 unit, so the
// conversions run on it: long double is the x87 80-bit format on this machine.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended format");

// Masks all six x87 exceptions (the rounding mode stays as it is), so that a refused
// encoding, an overflow or an underflow answers the masked result instead of trapping.
void MaskX87Exceptions() {
#if defined(__x86_64__) || defined(__i386__)
    uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control |= 0x3F;
    __asm__ volatile("fldcw %0" : : "m"(control));
#endif
}

}  // namespace

bool byteSwapNecessary(int16_t hostMachine, int16_t dataMachine) {
    auto isMac = [](int16_t m) { return m == kMachine68K || m == kMachinePowerPC; };
    return (hostMachine == kMachineIntel && isMac(dataMachine)) ||
           (dataMachine == kMachineIntel && isMac(hostMachine));
}

void ByteSwapShort(void* p) { std::reverse(Bytes(p), Bytes(p) + 2); }
void ByteSwapLong(void* p) { std::reverse(Bytes(p), Bytes(p) + 4); }
void ByteSwap8(void* p) { std::reverse(Bytes(p), Bytes(p) + 8); }
void ByteSwap10(void* p) { std::reverse(Bytes(p), Bytes(p) + 10); }

void ByteSwapPoint(void* p) {
    ByteSwapShort(Bytes(p));
    ByteSwapShort(Bytes(p) + 2);
}

void ByteSwapRect(void* p) {
    for (int i = 0; i < 4; ++i)
        ByteSwapShort(Bytes(p) + 2 * i);
}

void ByteSwapLongArray(void* p, int32_t byteCount) {
    for (int32_t i = 0; i + 4 <= byteCount; i += 4)
        ByteSwapLong(Bytes(p) + i);
}

void ByteSwapPict(void* p) {
    ByteSwapShort(Bytes(p));          // 0: picture size
    ByteSwapRect(Bytes(p) + 2);       // 2: frame
}

void ByteSwapNet(void* p) {
    ByteSwapLong(Bytes(p));           //  0
    ByteSwapLong(Bytes(p) + 4);       //  4
    ByteSwapLong(Bytes(p) + 8);       //  8
                                      // 12, 13: single bytes
    ByteSwapShort(Bytes(p) + 14);     // 14
}

void ByteSwapSense(void* p) {
    for (int i = 0; i < 14; ++i)      // 0 to 52: fourteen 32-bit values
        ByteSwapLong(Bytes(p) + 4 * i);
                                      // 56 to 351: bytes
    ByteSwapShort(Bytes(p) + 352);    // 352
}

// Styled-text runs: 16-bit count, then 20-byte runs.
bool ByteSwapStyle(bool incoming, void* record, int32_t size) {
    if (!ByteOrderFits(0, 2, size))
        return size == 0;
    uint8_t* r = Bytes(record);
    int16_t count = SwapCount16(incoming, r);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* run = r + 2 + 20 * i;
        if (!ByteOrderFits(2 + 20 * i, 20, size))
            return false;
        ByteSwapLong(run);            //  0: start offset
        ByteSwapShort(run + 4);       //  4: line height
        ByteSwapShort(run + 6);       //  6: ascent
        ByteSwapShort(run + 8);       //  8: font
                                      // 10: style, 11: filler
        ByteSwapShort(run + 12);      // 12: size
        ByteSwapShort(run + 14);      // 14: red
        ByteSwapShort(run + 16);      // 16: green
        ByteSwapShort(run + 18);      // 18: blue
    }
    return true;
}

// Polygon: 16-bit size, bounding rectangle, then (size - 10) / 4 points from offset 10.
bool ByteSwapPoly(bool incoming, void* record, int32_t size) {
    if (!ByteOrderFits(0, 10, size))
        return size == 0;
    uint8_t* r = Bytes(record);
    int16_t polySize = SwapCount16(incoming, r);
    ByteSwapRect(r + 2);
    int32_t points = polySize > 10 ? (polySize - 10) / 4 : 0;
    for (int32_t i = 0; i < points; ++i) {
        if (!ByteOrderFits(10 + 4 * i, 4, size))
            return false;
        ByteSwapPoint(r + 10 + 4 * i);
    }
    return true;
}

// Clone list: three layouts, told apart by the first 32-bit value n.
bool ByteSwapCloneClient(bool incoming, void* record, int32_t size) {
    if (!ByteOrderFits(0, 4, size))
        return size == 0;
    uint8_t* r = Bytes(record);
    int32_t n = SwapCount32(incoming, r);
    if (n < 0) {
        // The newer list: header of four 32-bit values, then 38-byte entries.
        if (!ByteOrderFits(4, 12, size))
            return false;
        int32_t count = SwapCount32(incoming, r + 4);
        ByteSwapLong(r + 8);
        ByteSwapLong(r + 12);
        for (int64_t i = 0; i < count; ++i) {
            if (!ByteOrderFits(16 + 38 * i, 38, size))
                return false;
            uint8_t* e = r + 16 + 38 * i;
            ByteSwapLong(e);                  //  0
            for (int k = 0; k < 5; ++k)       //  4 to 12
                ByteSwapShort(e + 4 + 2 * k);
            ByteSwapLong(e + 14);             // 14
            ByteSwapRect(e + 18);             // 18; 26 to 37 left
        }
        return true;
    }
    if (n <= 32767) {
        // The older list: n entries of 24 bytes from offset 12.
        if (n == 0)
            return true;
        if (!ByteOrderFits(4, 8, size))
            return false;
        ByteSwapLong(r + 4);
        ByteSwapLong(r + 8);
        for (int64_t i = 0; i < n; ++i) {
            if (!ByteOrderFits(12 + 24 * i, 24, size))
                return false;
            uint8_t* e = r + 12 + 24 * i;
            ByteSwapLong(e);                  //  0
            ByteSwapLong(e + 4);              //  4
            ByteSwapLong(e + 8);              //  8
            ByteSwapRect(e + 12);             // 12; 20 to 23 left
        }
        return true;
    }
    // The list ended by the marker 1023: 20-byte steps from the record's start.
    if (!ByteOrderFits(4, 12, size))
        return false;
    ByteSwapLong(r + 4);
    ByteSwapRect(r + 8);
    constexpr int32_t kEndMarker = 1023;
    constexpr int32_t kEndMarkerSwapped = 0xFF030000;
    for (int64_t step = 0;; step += 20) {
        if (!ByteOrderFits(step, 4, size))
            return false;
        int32_t at = Native32(r + step);
        if (at == kEndMarker || at == kEndMarkerSwapped)
            return true;
        if (!ByteOrderFits(step + 20, 16, size))
            return false;
        ByteSwapLong(r + step + 20);
        ByteSwapLong(r + step + 24);
        ByteSwapRect(r + step + 28);
    }
}

double MacEXTENDED80ToDouble8(const uint8_t* ext10) {
    MaskX87Exceptions();
    long double wide = 0;
    std::memcpy(&wide, ext10, 10);
    // volatile keeps the load and the narrowing store on the x87 unit at run time.
    volatile long double loaded = wide;
    return static_cast<double>(loaded);
}

uint8_t* MacDouble8ToEXTENDED80(uint8_t* dst10, double value) {
    MaskX87Exceptions();
    volatile double narrow = value;
    long double wide = narrow;
    std::memcpy(dst10, &wide, 10);
    return dst10;
}

Extended80 ConvertDoubleToMac(bool swap, const void* double8) {
    uint8_t bytes[8];
    std::memcpy(bytes, double8, 8);
    if (swap)
        ByteSwap8(bytes);
    double value;
    std::memcpy(&value, bytes, 8);
    Extended80 ext;
    MacDouble8ToEXTENDED80(ext.bytes, value);
    return ext;
}

double ConvertDoubleToWin(bool swap, const void* first8, const void* last2) {
    uint8_t ext[10];
    std::memcpy(ext, first8, 8);
    std::memcpy(ext + 8, last2, 2);
    if (swap)
        ByteSwap10(ext);
    return MacEXTENDED80ToDouble8(ext);
}

void ConvertDoubleToMacAndPad(bool swap, void* first8, void* last2) {
    double value;
    std::memcpy(&value, first8, 8);
    uint8_t ext[10];
    MacDouble8ToEXTENDED80(ext, value);
    if (swap)
        ByteSwap10(ext);
    std::memcpy(first8, ext, 8);
    std::memcpy(last2, ext + 8, 2);
}

void PutInFile(CDataFile* file, int32_t tag, int32_t length, const void* data) {
    if (tag != 0)
        file->WriteSome(&tag, 4);
    if (data != nullptr) {
        file->WriteSome(&length, 4);
        file->WriteSome(data, length);
    }
}
