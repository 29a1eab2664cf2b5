// runtime/arrays/Sorting.cpp
#include "runtime/arrays/Sorting.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/strings/StringFunctions.h"
#include "toolbox/utilities/IntlUtilities.h"

namespace runtime {

int32_t sortKey = 0;
int16_t sortMathType = 0;
int32_t sortIncreasing = 1;
int32_t sortStringAs = 0;

namespace {

constexpr int32_t kBadKeyError = 176;
constexpr int32_t kTooManyRowsError = 177;

// NaN or infinite: the exponent bits are all ones.
bool Missing(double x) { return !std::isfinite(x); }

int InOrder(bool less) { return (less == (sortIncreasing != 0)) ? -1 : 1; }

template <typename T>
T Key(const void* row, int32_t size) {
    T v;
    std::memcpy(&v, static_cast<const unsigned char*>(row) + sortKey * size, sizeof v);
    return v;
}

// A string cell of `cell` bytes as a length-prefixed string no longer than the cell.
void CellString(const void* row, int32_t cell, Str255 out) {
    const unsigned char* p = static_cast<const unsigned char*>(row) + sortKey * cell;
    const int n = std::min<int>(p[0], cell - 1);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, p + 1, static_cast<size_t>(n));
}

// Reading a key as a number turns its commas into points in the stored cell itself, up to
// the first character that ends the number's scan (a letter or other punctuation), so
// that the sorted array holds 1.5 where block code wrote 1,5.
void CommasToPoints(const void* row, int32_t cell) {
    unsigned char* p = const_cast<unsigned char*>(static_cast<const unsigned char*>(row)) + sortKey * cell;
    const int n = std::min<int>(p[0], cell - 1);
    for (int i = 1; i <= n; ++i) {
        unsigned char& c = p[i];
        if (c == ',') c = '.';
        if (c >= 0x80 || std::isalpha(c) || (std::ispunct(c) && c != '.' && c != '-' && c != '+')) break;
    }
}

bool Blank(const unsigned char* s) {
    for (int i = 1; i <= s[0]; ++i)
        if (s[i] != ' ') return false;
    return true;
}

}  // namespace

int32_t ElementSize(int16_t type) {
    switch (type) {
    case kTypeInteger: return 4;
    case kTypeReal: return 8;
    case kTypeString: return 256;
    case kTypeString15: return 16;
    case kTypeString31: return 32;
    default: return 0;
    }
}

int16_t myStrCompare(const unsigned char* x, const unsigned char* y) {
    const bool bx = Blank(x), by = Blank(y);
    if (bx && by) return 0;
    if (bx) return 1;
    if (by) return -1;
    const int16_t r = IUCompPString(x, y, nullptr);
    return static_cast<int16_t>(sortIncreasing != 0 ? r : -r);
}

int sortCompare2(const void* a, const void* b) {
    switch (sortMathType) {
    case kTypeInteger: {
        const int32_t x = Key<int32_t>(a, 4), y = Key<int32_t>(b, 4);
        return x == y ? 0 : InOrder(x < y);
    }
    case kTypeReal: {
        const double x = Key<double>(a, 8), y = Key<double>(b, 8);
        const bool mx = Missing(x), my = Missing(y);
        if ((mx && my) || (!mx && !my && x == y)) return 0;
        if (my) return -1;
        if (mx) return 1;
        return InOrder(x < y);
    }
    case kTypeString:
    case kTypeString15:
    case kTypeString31: {
        const int32_t cell = ElementSize(sortMathType);
        if (sortStringAs != 0) {
            CommasToPoints(a, cell);
            CommasToPoints(b, cell);
        }
        Str255 x, y;
        CellString(a, cell, x);
        CellString(b, cell, y);
        if (sortStringAs == 0) return myStrCompare(x, y);
        const double nx = str2numKor(x + 1, x[0]), ny = str2numKor(y + 1, y[0]);
        const bool mx = Missing(nx), my = Missing(ny);
        if (mx && my) return myStrCompare(x, y);
        if (nx == ny) return 0;
        if (my) return -1;
        if (mx) return 1;
        return InOrder(nx < ny);
    }
    default: return 0;
    }
}

int32_t SortArray(KORVAN_ARRAY_PARAMS(a), int32_t rows, int32_t key, int32_t increasing,
                  int32_t stringsAsNumbers) {
    (void)aNumber;
    sortKey = key;
    sortIncreasing = increasing;
    sortStringAs = stringsAsNumbers;
    sortMathType = aType;
    const int32_t size = ElementSize(aType);
    // A row size of 0 or less holds no row at all. No rows to sort is no work, as for an
    // empty array; a negative count is refused with the too-many-rows error.
    if (aRowBytes <= 0) {
        RaiseRuntimeError(kBadKeyError);
        return 0;
    }
    if (rows < 0 || aBytes / aRowBytes < rows) {
        RaiseRuntimeError(kTooManyRowsError);
        return 0;
    }
    if (size == 0 || key < 0 || static_cast<int64_t>(key) * size + size > aRowBytes) {
        RaiseRuntimeError(kBadKeyError);
        return 0;
    }
    if (rows == 0) return 0;
    if (!CheckArray(ArrayArg{aNumber, aType, aRowBytes, aBytes, aData}, "SortArray")) return 0;
    std::qsort(aData, static_cast<size_t>(rows), static_cast<size_t>(aRowBytes), &sortCompare2);
    return 0;
}

int32_t ArrayDataMove(KORVAN_ARRAY_PARAMS(a), int32_t from, int32_t count, int32_t to, int32_t clear) {
    (void)aNumber;
    if (aRowBytes <= 0 || aData == nullptr) return -1;
    const int64_t rows = aBytes / aRowBytes;
    const int64_t f = from, c = count, d = to;
    if (f == d || f < 0 || d < 0 || c < 0 || d + c > rows || f + c > rows) return -1;
    unsigned char* base = static_cast<unsigned char*>(aData);
    const int64_t r = aRowBytes;
    std::memmove(base + d * r, base + f * r, static_cast<size_t>(c * r));
    if (clear == 0) return 0;
    int64_t first, last;   // rows of the source range the destination did not cover
    const bool overlap = d < f + c && f < d + c;
    if (overlap && d < f) first = d + c, last = f + c - 1;
    else if (overlap) first = f, last = d - 1;
    else first = f, last = f + c - 1;
    unsigned char* p = base + first * r;
    const size_t bytes = static_cast<size_t>((last - first + 1) * r);
    if (aType == kTypeReal) {
        for (size_t i = 0; i + 8 <= bytes; i += 8) std::memcpy(p + i, &kNan3Bits, 8);
    } else {
        std::memset(p, 0, bytes);
    }
    return 0;
}

}  // namespace runtime
