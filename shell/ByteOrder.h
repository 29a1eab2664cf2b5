// shell/ByteOrder.h
#pragma once
// Byte order of stored data: when to reverse, in-place reversal of numbers and of the
// small records the file formats share, 80-bit extended reals, and the tagged chunk.
#include "toolbox/MacTypes.h"

class CDataFile;

// Machine types recorded in data files: the byte order and real format of the writer.
constexpr int16_t kMachine68K = 1;      // big-endian, reals as 10-byte extended
constexpr int16_t kMachineIntel = 2;    // little-endian, reals as 8-byte doubles (this system)
constexpr int16_t kMachinePowerPC = 4;  // big-endian, reals as 8-byte doubles

// This machine's type; always kMachineIntel.
extern int16_t gMachineType;

// True exactly when one side is Intel and the other a Macintosh (1 or 4).
bool byteSwapNecessary(int16_t hostMachine, int16_t dataMachine);

// Plain reversals in place.
void ByteSwapShort(void* p);
void ByteSwapLong(void* p);
void ByteSwap8(void* p);
void ByteSwap10(void* p);
void ByteSwapPoint(void* p);     // two 16-bit values
void ByteSwapRect(void* p);      // top, left, bottom, right
// byteCount / 4 values; a remainder of 1 to 3 bytes is left as it is.
void ByteSwapLongArray(void* p, int32_t byteCount);
void ByteSwapPict(void* p);      // picture header: 16-bit size, frame rectangle (10 bytes)
void ByteSwapNet(void* p);       // 16-byte wire record
void ByteSwapSense(void* p);     // sensitivity record of a dialog item (354 bytes)

// Counted records. `incoming` is true when the record arrives in the other byte order and
// is made native, false when a native record is made into the other order; the counts
// that steer the walk are always read in native form. `size` is the number of bytes the
// record may occupy: the walk never goes past it. Each answers false when the record's
// counts reached past `size` (what lay inside was converted), true otherwise.
bool ByteSwapStyle(bool incoming, void* record, int32_t size);
bool ByteSwapPoly(bool incoming, void* record, int32_t size);
bool ByteSwapCloneClient(bool incoming, void* record, int32_t size);

// A 10-byte extended real in the x87 layout (little-endian: significand, then sign and
// exponent). A 68K file holds the same ten bytes reversed.
struct Extended80 {
    uint8_t bytes[10];
};

// x87 semantics: the significand is rounded to 53 bits in the current rounding mode,
// out-of-range values become infinities, denormals or zeros, NaNs are made quiet, and
// encodings the x87 unit refuses give the default quiet NaN.
double MacEXTENDED80ToDouble8(const uint8_t* ext10);
// The exact widening; a signalling NaN is made quiet. Answers dst.
uint8_t* MacDouble8ToEXTENDED80(uint8_t* dst10, double value);

// The 8 bytes at `double8` as a double (reversed first when `swap`), widened.
Extended80 ConvertDoubleToMac(bool swap, const void* double8);
// Joins the 8 and the 2 bytes of a 10-byte real slot into an extended real, reverses all
// ten when `swap`, and answers the nearest double.
double ConvertDoubleToWin(bool swap, const void* first8, const void* last2);
// Widens the double in the first 8 bytes of a slot, reverses all ten bytes when `swap`,
// and stores them back as 8 bytes at `first8` and 2 at `last2`.
void ConvertDoubleToMacAndPad(bool swap, void* first8, void* last2);

// Writes a tagged chunk through the file's WriteSome, as the caller holds it: the tag
// unless it is 0, then the length and the data unless data is null. Nothing is swapped.
void PutInFile(CDataFile* file, int32_t tag, int32_t length, const void* data);
