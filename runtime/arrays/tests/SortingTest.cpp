// runtime/arrays/tests/SortingTest.cpp
#include "runtime/arrays/Sorting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "blockcall/math/RealValues.h"
#include "blockcall/math/tests/ErrorRecorder.h"

namespace runtime {
namespace {

using test::ErrorRecorder;

// Rows of two reals, sorted by column 0.
std::vector<double> SortReals(std::vector<double> keys, int32_t increasing) {
    std::vector<double> rows;
    // Every key is followed by a 0.0 filler, so a row is two doubles of 8 bytes, which is the row
    // size of 16 given below. Five keys make 10 doubles and an array of 80 bytes.
    for (double k : keys) rows.insert(rows.end(), {k, 0.0});
    SortArray(0, kTypeReal, 16, static_cast<int32_t>(rows.size() * 8), rows.data(),
              static_cast<int32_t>(keys.size()), 0, increasing, 0);
    std::vector<double> out;
    for (size_t i = 0; i < rows.size(); i += 2) out.push_back(rows[i]);
    return out;
}

// Texts in 16-byte cells, one per row.
std::vector<std::string> SortTexts(std::vector<std::string> keys, int32_t increasing, int32_t asNumbers) {
    // A cell is a length byte and up to 15 characters, so a test key must not be longer than 15 or
    // the copy runs into the next cell. The zero fill gives short texts a known tail.
    std::vector<unsigned char> cells(keys.size() * 16, 0);
    for (size_t i = 0; i < keys.size(); ++i) {
        cells[i * 16] = static_cast<unsigned char>(keys[i].size());
        std::memcpy(&cells[i * 16 + 1], keys[i].data(), keys[i].size());
    }
    SortArray(0, kTypeString15, 16, static_cast<int32_t>(cells.size()), cells.data(),
              static_cast<int32_t>(keys.size()), 0, increasing, asNumbers);
    std::vector<std::string> out;
    // The length is read back from the sorted cell, not from keys, because rows have changed
    // places by now and a numeric sort may have rewritten the text itself.
    for (size_t i = 0; i < keys.size(); ++i)
        out.emplace_back(reinterpret_cast<const char*>(&cells[i * 16 + 1]), cells[i * 16]);
    return out;
}

TEST(Sorting, RealKeysPutMissingKeysLastInBothDirections) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> up = SortReals({3, NoValue(), 1, 2, inf}, 1);
    // Only the finite front is compared by value, since a NaN would not equal itself. Which of the
    // infinity and the missing key comes first is left open; both just have to follow 3.
    EXPECT_EQ((std::vector<double>{up[0], up[1], up[2]}), (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(!std::isfinite(up[3]) && !std::isfinite(up[4]));
    const std::vector<double> down = SortReals({3, NoValue(), 1, 2}, 0);
    EXPECT_EQ((std::vector<double>{down[0], down[1], down[2]}), (std::vector<double>{3, 2, 1}));
    EXPECT_TRUE(IsNoValue(down[3]));
}

TEST(Sorting, StringKeys) {
    struct Case { const char* name; std::vector<std::string> keys; int32_t up, asNumbers; std::vector<std::string> want; };
    // As numbers, 1,5 counts as 1.5 and goes before 9 and 10, where plain text order would put 10
    // before 9. In "3,5 a,b" the number ends at the space, so only its first comma changes.
    const Case cases[] = {
        {"blanks last ascending", {"b", "", "a"}, 1, 0, {"a", "b", ""}},
        {"blanks last descending", {"b", "  ", "a"}, 0, 0, {"b", "a", "  "}},
        {"as numbers: 10 after 9", {"10", "9", "1,5"}, 1, 1, {"1.5", "9", "10"}},
        {"as numbers: a comma becomes a point in the cell", {"2", "1,5", "1"}, 1, 1, {"1", "1.5", "2"}},
        {"as numbers: commas after the number's end stay", {"3,5 a,b", "1"}, 1, 1, {"1", "3.5 a,b"}},
        {"as text: commas stay", {"2", "1,5"}, 1, 0, {"1,5", "2"}},
        {"non-numbers after numbers, as text", {"y", "2", "x"}, 1, 1, {"2", "x", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SortTexts(c.keys, c.up, c.asNumbers), c.want);
    }
}

TEST(Sorting, SortsOnlyTheFirstRowsByTheKeyColumn) {
    // The array holds five rows but the call sorts three by column 1. The rows with keys 10 and 20
    // have the smallest keys of all and must still stay at the end.
    int32_t rows[] = {5, 50, 4, 40, 3, 30, 1, 10, 2, 20};   // two integers per row
    SortArray(0, kTypeInteger, 8, sizeof rows, rows, 3, 1, 1, 0);
    const int32_t want[] = {3, 30, 4, 40, 5, 50, 1, 10, 2, 20};
    EXPECT_TRUE(std::equal(std::begin(rows), std::end(rows), std::begin(want)));
}

TEST(Sorting, SortArrayRefusals) {
    ErrorRecorder errors;
    // Sixteen bytes are two rows of 8 bytes with columns 0 and 1. Three rows would need 24 bytes,
    // hence 177; key 2 lies past the row, hence 176, even when no rows are asked for.
    int32_t data[4] = {1, 2, 3, 4};
    struct Case { const char* name; int32_t rowBytes, n, key; int32_t error; };
    const Case cases[] = {
        {"more rows than the array", 8, 3, 0, 177},
        {"a negative count", 8, -1, 0, 177},
        {"no rows, with the key past the row", 8, 0, 2, 176},
        {"key past the row", 8, 2, 2, 176},
        {"negative key", 8, 2, -1, 176},
        {"row size 0", 0, 2, 0, 176},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.Clear();
        SortArray(0, kTypeInteger, c.rowBytes, sizeof data, data, c.n, c.key, 1, 0);
        EXPECT_EQ(errors.Only(), c.error);
        EXPECT_EQ(data[0], 1);
    }
}

// Sorting none of the rows is no misuse: a block sorting a table that happens to be empty
// goes on with its run.
TEST(Sorting, NoRowsToSortIsNoError) {
    ErrorRecorder errors;
    // The values stand in descending order and an ascending sort is asked for, so any row that was
    // sorted after all would show.
    int32_t data[4] = {4, 3, 2, 1};
    for (const int32_t bytes : {int32_t{sizeof data}, int32_t{0}}) {
        SCOPED_TRACE(bytes);
        errors.Clear();
        EXPECT_EQ(SortArray(0, kTypeInteger, 4, bytes, data, 0, 0, 1, 0), 0);
        EXPECT_TRUE(errors.None());
        EXPECT_EQ(data[0], 4);
        EXPECT_EQ(data[3], 1);
    }
}

TEST(Sorting, ArrayDataMove) {
    struct Case { const char* name; int32_t from, count, to, clear, result; std::vector<double> want; };
    const double N = std::bit_cast<double>(kNan3Bits);
    // Only vacated rows that the move did not fill again are cleared. Moving rows 0 to 2 down to 1
    // overwrites rows 1 to 3, so row 0 alone becomes N.
    const Case cases[] = {
        {"down with clearing", 0, 3, 1, 1, 0, {N, 0, 1, 2, 4}},
        {"up with clearing", 2, 3, 0, 1, 0, {2, 3, 4, N, N}},
        {"apart with clearing", 0, 2, 3, 1, 0, {N, N, 2, 0, 1}},
        {"without clearing", 0, 2, 3, 0, 0, {0, 1, 2, 0, 1}},
        {"same row", 1, 1, 1, 0, -1, {0, 1, 2, 3, 4}},
        {"negative count", 2, -1, 0, 0, -1, {0, 1, 2, 3, 4}},
        {"past the end", 3, 3, 0, 0, -1, {0, 1, 2, 3, 4}},
        {"negative destination", 1, 1, -1, 0, -1, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> v = {0, 1, 2, 3, 4};
        EXPECT_EQ(ArrayDataMove(0, kTypeReal, 8, 40, v.data(), c.from, c.count, c.to, c.clear), c.result);
        // Bits are compared because the cleared rows hold a NaN, which an ordinary comparison
        // would call unequal to itself.
        for (size_t i = 0; i < v.size(); ++i)
            EXPECT_EQ(std::bit_cast<uint64_t>(v[i]), std::bit_cast<uint64_t>(c.want[i])) << "row " << i;
    }
    int32_t ints[3] = {7, 8, 9};   // other arrays clear to zero bytes
    EXPECT_EQ(ArrayDataMove(0, kTypeInteger, 4, 12, ints, 0, 1, 2, 1), 0);
    EXPECT_EQ(ints[0], 0);
    EXPECT_EQ(ints[2], 7);
}

}  // namespace
}  // namespace runtime
