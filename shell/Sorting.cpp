// shell/Sorting.cpp
#include "shell/Sorting.h"

#include <cstring>

namespace {

// The larger part of every partition is deferred, so the range worked on at least
// halves with each push: 64 pending ranges cover any count that memory can hold.
constexpr int kPendingRanges = 64;

struct Swapper {
    void (*swap)(uint32_t, void*, void*);
    uint32_t units;
    void operator()(char* a, char* b) const {
        if (a != b) swap(units, a, b);
    }
};

}  // namespace

void iswap(uint32_t count, void* a, void* b) {
    auto* p = static_cast<char*>(a);
    auto* q = static_cast<char*>(b);
    for (uint32_t i = 0; i < count; ++i, p += 4, q += 4) {
        uint32_t x, y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, q, 4);
        std::memcpy(p, &y, 4);
        std::memcpy(q, &x, 4);
    }
}

void cswap(uint32_t count, void* a, void* b) {
    auto* p = static_cast<unsigned char*>(a);
    auto* q = static_cast<unsigned char*>(b);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char t = p[i];
        p[i] = q[i];
        q[i] = t;
    }
}

void qsort2(void* base, uint32_t count, uint32_t size, SortCompare compare) {
    if (count < 2 || size == 0) return;
    const Swapper exchange = size % 4 == 0 ? Swapper{iswap, size / 4} : Swapper{cswap, size};
    const ptrdiff_t width = size;
    char* lo = static_cast<char*>(base);
    char* hi = lo + static_cast<ptrdiff_t>(count) * width;
    char* pendingLo[kPendingRanges];
    char* pendingHi[kPendingRanges];
    int pending = 0;
    for (;;) {
        while ((hi - lo) / width > _maxspan) {
            // The median of the first, middle and last element becomes the pivot at lo.
            char* middle = lo + ((hi - lo) / width / 2) * width;
            exchange(middle, lo);
            char* i = lo + width;
            char* j = hi - width;
            if (compare(i, j) > 0) exchange(i, j);
            if (compare(lo, j) > 0) exchange(lo, j);
            if (compare(i, lo) > 0) exchange(i, lo);
            for (;;) {
                do i += width; while (compare(i, lo) < 0);
                do j -= width; while (compare(j, lo) > 0);
                if (j < i) break;
                exchange(i, j);
            }
            exchange(lo, j);
            // Defer the larger part, go on with the smaller.
            if (j - lo <= hi - i) {
                pendingLo[pending] = i;
                pendingHi[pending] = hi;
                ++pending;
                hi = j;
            } else {
                pendingLo[pending] = lo;
                pendingHi[pending] = j;
                ++pending;
                lo = i;
            }
        }
        for (char* k = lo + width; k < hi; k += width)
            for (char* m = k; m > lo && compare(m - width, m) > 0; m -= width) exchange(m - width, m);
        if (pending == 0) return;
        --pending;
        lo = pendingLo[pending];
        hi = pendingHi[pending];
    }
}
