// Byte-order rule, in-place swaps and counted records.
#include "shell/ByteOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A swap is expected just when one side is 2 and the other is 1 or 4, whichever is the host. 1 and
// 4 count as the same order, and 0 or 3 against 2 asks for no swap.
TEST(ByteSwapNecessary, OnlyBetweenIntelAndMacintosh) {
    struct Case { int16_t host, data; bool swap; };
    const Case cases[] = {
        {2, 1, true}, {2, 4, true}, {1, 2, true}, {4, 2, true},
        {2, 2, false}, {1, 1, false}, {1, 4, false}, {4, 1, false},
        {2, 0, false}, {0, 2, false}, {2, 3, false}, {4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "host " << c.host << " data " << c.data);
        EXPECT_EQ(byteSwapNecessary(c.host, c.data), c.swap);
    }
}

TEST(ByteSwap, EveryFixedWidth) {
    // Each input has one byte more than the swap's width, and that last byte must stay as it is.
    // "10" reverses ten bytes as one value, while "pict" swaps five separate words. "net" is three
    // longs, two single bytes left alone and one word: 12 + 2 + 2 = 16 bytes.
    struct Case { const char* name; void (*swap)(void*); Bytes in, out; };
    const Case cases[] = {
        {"short", ByteSwapShort, {1, 2, 9}, {2, 1, 9}},
        {"long", ByteSwapLong, {1, 2, 3, 4, 9}, {4, 3, 2, 1, 9}},
        {"8", ByteSwap8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {8, 7, 6, 5, 4, 3, 2, 1, 9}},
        {"10", ByteSwap10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 11}},
        {"point", ByteSwapPoint, {1, 2, 3, 4, 9}, {2, 1, 4, 3, 9}},
        {"rect", ByteSwapRect, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 1, 4, 3, 6, 5, 8, 7, 9}},
        {"pict", ByteSwapPict, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 11}},
        {"net", ByteSwapNet,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9, 13, 14, 16, 15, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = c.in;
        c.swap(b.data());
        EXPECT_EQ(b, c.out);
    }
}

TEST(ByteSwap, LongArraySwapsWholeValuesOnly) {
    // The count is in bytes, not values: 7 covers one whole long and leaves three bytes alone, 10
    // covers two, and 3 covers none. A negative count changes nothing.
    struct Case { int32_t count; Bytes out; };
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {7, {4, 3, 2, 1, 5, 6, 7, 8, 9, 10, 11}},
        {10, {4, 3, 2, 1, 8, 7, 6, 5, 9, 10, 11}},
        {-4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count);
        Bytes b = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        ByteSwapLongArray(b.data(), c.count);
        EXPECT_EQ(b, c.out);
    }
}

TEST(ByteSwap, SenseRecordSwapsHeaderValuesAndTheWordAt352) {
    // Each byte differs from its neighbours, so a swap at a wrong offset shows in the comparison.
    Bytes b(356);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(i);
    Bytes expected = b;
    // Fourteen longs fill bytes 0 to 55. Besides them only the word at 352 changes; 56 to 351 and
    // the last two bytes must stay.
    for (int i = 0; i < 14; ++i)
        std::swap(expected[4 * i], expected[4 * i + 3]), std::swap(expected[4 * i + 1], expected[4 * i + 2]);
    std::swap(expected[352], expected[353]);
    ByteSwapSense(b.data());
    EXPECT_EQ(b, expected);
}

// A styled-text record in big-endian form: two runs.
Bytes BigEndianStyle() {
    // A two-byte count, then 20 bytes a run: a long, three words, the style byte with its filler,
    // a word and three colour words. Two runs make 2 + 2 x 20 = 42 bytes.
    return {0x00, 0x02,
            0x00, 0x00, 0x01, 0x02,  0x00, 0x0C, 0x00, 0x09, 0x00, 0x15,  0x01, 0x00,
            0x00, 0x0A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
            0x00, 0x00, 0x03, 0x04,  0x00, 0x0D, 0x00, 0x0A, 0x00, 0x03,  0x02, 0x00,
            0x00, 0x0C, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC};
}

TEST(ByteSwapStyle, ConvertsRunsAndKeepsStyleBytes) {
    Bytes b = BigEndianStyle();
    // True means the record comes in big-endian, so the count can be used only after it has been
    // reversed.
    ASSERT_TRUE(ByteSwapStyle(true, b.data(), int32_t(b.size())));
    int16_t count;
    std::memcpy(&count, b.data(), 2);
    EXPECT_EQ(count, 2);
    struct Field { int offset, width; int32_t value; };
    const Field fields[] = {
        {2, 4, 0x0102}, {6, 2, 12}, {8, 2, 9}, {10, 2, 21}, {12, 1, 1}, {13, 1, 0},
        {14, 2, 10}, {16, 2, 0x1122}, {18, 2, 0x3344}, {20, 2, 0x5566},
        {22, 4, 0x0304}, {26, 2, 13}, {32, 1, 2}, {34, 2, 12}, {40, 2, 0xBBCC},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(testing::Message() << "offset " << f.offset);
        // Cleared first, because a field of one or two bytes fills only the low end of the value
        // on a little-endian host. 0xBBCC therefore compares as a positive number.
        int32_t v = 0;
        std::memcpy(&v, b.data() + f.offset, f.width);
        EXPECT_EQ(v, f.value);
    }
    // Going out, the count is read before it is reversed: the bytes come back.
    ASSERT_TRUE(ByteSwapStyle(false, b.data(), int32_t(b.size())));
    EXPECT_EQ(b, BigEndianStyle());
}

TEST(ByteSwapStyle, CountPastTheRecordStopsAtItsEnd) {
    Bytes b = BigEndianStyle();
    b[1] = 3;                                  // three runs claimed, two present
    EXPECT_FALSE(ByteSwapStyle(true, b.data(), int32_t(b.size())));
    // Offset 41 is the last byte of the record. It held 0xCC, and holds 0xBB once the final colour
    // word is reversed.
    EXPECT_EQ(b[2 + 40 - 1], 0xBB);            // the second run was still converted
}

TEST(ByteSwapPoly, PointsFollowTheSize) {
    // The size counts the whole record: ten bytes for itself and the bounding rectangle, then four
    // a point, so 18 gives (18 - 10) / 4 = 2 points.
    struct Case { uint8_t size; int points; };
    const Case cases[] = {{10, 0}, {18, 2}, {14, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << int(c.size));
        // Room for two points and two bytes more. What lies past the stated size must not change,
        // even though the buffer goes on.
        Bytes b = {0, c.size, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0xEE, 0xFF};
        ASSERT_TRUE(ByteSwapPoly(true, b.data(), int32_t(b.size())));
        Bytes expected = {c.size, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 5, 0, 6, 0, 7, 0, 8, 0xEE, 0xFF};
        // A point is two words, hence two swaps for each.
        for (int i = 0; i < 2 * c.points; ++i)
            std::swap(expected[10 + 2 * i], expected[11 + 2 * i]);
        EXPECT_EQ(b, expected);
        ASSERT_TRUE(ByteSwapPoly(false, b.data(), int32_t(b.size())));
        EXPECT_EQ(b[1], c.size);
    }
}

TEST(ByteSwapPoly, SizePastTheRecordIsReported) {
    // A size of 30 claims five points, but the 14 bytes here hold only one.
    Bytes b = {0, 30, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
    EXPECT_FALSE(ByteSwapPoly(true, b.data(), int32_t(b.size())));
    EXPECT_EQ(b[10], 5);                       // the one whole point was converted
}

// Puts the highest byte first whatever the host's order: 40000 is 0x9C40 and is stored as 00 00 9C
// 40.
void PutBE32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// The record with the given fields (offset, width) reversed.
struct Field { int offset, width; };
Bytes Reversed(Bytes b, const std::vector<Field>& fields) {
    // The fields must not overlap, since bytes reversed twice would end up in the wrong place.
    for (const Field& f : fields)
        std::reverse(b.begin() + f.offset, b.begin() + f.offset + f.width);
    return b;
}

TEST(ByteSwapCloneClient, EachListFormSwapsItsFields) {
    // The first long chooses the form of the list: zero, a small count, a negative value or 40000.
    // `swapped` names all the fields expected to change, and the comparison of the whole buffer
    // shows that the rest did not. In the last form the blocks are 20 bytes apart, and the one
    // starting with 1023 ends the list but is still swapped itself, so bytes 56 to 79 stay.
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint32_t>> values;   // big-endian values placed first
        std::vector<Field> swapped;
    };
    const Case cases[] = {
        {"n = 0: only the first value", {{0, 0}}, {{0, 4}}},
        {"older list, one 24-byte entry", {{0, 1}},
         {{0, 4}, {4, 4}, {8, 4}, {12, 4}, {16, 4}, {20, 4}, {24, 2}, {26, 2}, {28, 2}, {30, 2}}},
        {"newer list, one 38-byte entry", {{0, 0xFFFFFFFF}, {4, 1}},
         {{0, 4}, {4, 4}, {8, 4}, {12, 4},
          {16, 4}, {20, 2}, {22, 2}, {24, 2}, {26, 2}, {28, 2}, {30, 4},
          {34, 2}, {36, 2}, {38, 2}, {40, 2}}},
        {"marker list, one entry then 1023", {{0, 40000}, {20, 7}, {40, 1023}},
         {{0, 4}, {4, 4}, {8, 2}, {10, 2}, {12, 2}, {14, 2},
          {20, 4}, {24, 4}, {28, 2}, {30, 2}, {32, 2}, {34, 2},
          {40, 4}, {44, 4}, {48, 2}, {50, 2}, {52, 2}, {54, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b(80);
        // Different values all along the buffer, so that a field swapped at a wrong place or width
        // cannot go unseen.
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = uint8_t(0x40 + i);
        for (auto [offset, value] : c.values)
            PutBE32(b, offset, value);
        const Bytes before = b;
        ASSERT_TRUE(ByteSwapCloneClient(true, b.data(), int32_t(b.size())));
        EXPECT_EQ(b, Reversed(before, c.swapped));
        // Going out, the values that choose the form and count the entries are in host order
        // already and must be read before they are reversed. Getting the first bytes back proves
        // it.
        ASSERT_TRUE(ByteSwapCloneClient(false, b.data(), int32_t(b.size())));
        EXPECT_EQ(b, before);
    }
}

TEST(ByteSwapCloneClient, CountsPastTheRecordStopAtItsEnd) {
    struct Case { const char* name; uint32_t n; };
    // None of these lists fits in 64 bytes: 500 entries of 24 bytes need 12000, and the negative
    // value takes its count of 1000 from offset 4. The last list has no end, because the filler
    // reads as 0x11111111 and never as 1023.
    const Case cases[] = {{"older", 500}, {"newer", 0xFFFFFFFE}, {"no marker", 40000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b(64, 0x11);
        PutBE32(b, 0, c.n);
        PutBE32(b, 4, 1000);
        EXPECT_FALSE(ByteSwapCloneClient(true, b.data(), int32_t(b.size())));
    }
}

}  // namespace
