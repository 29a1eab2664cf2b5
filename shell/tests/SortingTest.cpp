// qsort2: agrees with std::sort on random tables of many sizes and element widths, and
// exchanges whole words or single bytes by the element size.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "shell/Sorting.h"

namespace {

int CompareInts(const void* a, const void* b) {
    int32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return x < y ? -1 : x > y ? 1 : 0;
}

int sCompareCalls = 0;
int CountingCompare(const void* a, const void* b) {
    ++sCompareCalls;
    return CompareInts(a, b);
}

// Elements wider than a word whose key is the first 4 bytes; the rest must travel along.
template <size_t N>
struct Wide {
    std::array<unsigned char, N> bytes;
};
template <size_t N>
int CompareWide(const void* a, const void* b) { return CompareInts(a, b); }

template <size_t N>
void CheckWide(uint32_t count, std::mt19937& random) {
    std::vector<Wide<N>> table(count);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t key = static_cast<int32_t>(random() % 50);   // many equal keys
        std::memcpy(table[i].bytes.data(), &key, 4);
        for (size_t b = 4; b < N; ++b) table[i].bytes[b] = static_cast<unsigned char>(key * 7 + b);
    }
    qsort2(table.data(), count, N, CompareWide<N>);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t key;
        std::memcpy(&key, table[i].bytes.data(), 4);
        if (i > 0) {
            ASSERT_LE(CompareWide<N>(&table[i - 1], &table[i]), 0) << "at " << i;
        }
        for (size_t b = 4; b < N; ++b) ASSERT_EQ(table[i].bytes[b], static_cast<unsigned char>(key * 7 + b));
    }
}

TEST(Sorting, AgreesWithStdSortOnRandomTables) {
    std::mt19937 random(31);
    const uint32_t counts[] = {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 100, 1000, 4097, 100000};
    for (uint32_t count : counts) {
        SCOPED_TRACE(count);
        for (int range : {3, 1000000}) {   // with many equal keys, and nearly all distinct
            std::vector<int32_t> table(count);
            for (auto& v : table) v = static_cast<int32_t>(random() % range) - range / 2;
            std::vector<int32_t> expected = table;
            std::sort(expected.begin(), expected.end());
            qsort2(table.data(), count, 4, CompareInts);
            ASSERT_EQ(table, expected);
        }
        CheckWide<12>(count, random);   // exchanged as three words
        CheckWide<10>(count, random);   // exchanged byte by byte
    }
}

TEST(Sorting, OrderedReversedAndEqualTablesSort) {
    for (uint32_t count : {8u, 50u, 65536u}) {
        std::vector<int32_t> up(count), down(count), same(count, 5);
        for (uint32_t i = 0; i < count; ++i) {
            up[i] = static_cast<int32_t>(i);
            down[i] = static_cast<int32_t>(count - i);
        }
        std::vector<int32_t> expectedDown = down;
        std::sort(expectedDown.begin(), expectedDown.end());
        std::vector<int32_t> expectedUp = up;
        qsort2(up.data(), count, 4, CompareInts);
        qsort2(down.data(), count, 4, CompareInts);
        qsort2(same.data(), count, 4, CompareInts);
        EXPECT_EQ(up, expectedUp);
        EXPECT_EQ(down, expectedDown);
        EXPECT_EQ(same, std::vector<int32_t>(count, 5));
    }
}

TEST(Sorting, SevenElementsSortByInsertionAlone) {
    // Insertion sort of an ordered table compares each neighbour pair once: 6 calls;
    // a partition would compare the median of three first.
    std::vector<int32_t> table = {1, 2, 3, 4, 5, 6, 7};
    sCompareCalls = 0;
    qsort2(table.data(), 7, 4, CountingCompare);
    EXPECT_EQ(sCompareCalls, 6);
    table.push_back(8);
    sCompareCalls = 0;
    qsort2(table.data(), 8, 4, CountingCompare);
    EXPECT_GT(sCompareCalls, 7);
}

TEST(Sorting, SwapsExchangeWordsOrBytes) {
    uint32_t a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    iswap(2, a, b);
    EXPECT_EQ(a[0], 4u);
    EXPECT_EQ(a[1], 5u);
    EXPECT_EQ(a[2], 3u);
    unsigned char c[3] = {1, 2, 3}, d[3] = {7, 8, 9};
    cswap(3, c, d);
    EXPECT_EQ(c[2], 9);
    EXPECT_EQ(d[0], 1);
}

}  // namespace
