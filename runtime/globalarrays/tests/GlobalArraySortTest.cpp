// runtime/globalarrays/tests/GlobalArraySortTest.cpp
// Sorting the rows of global arrays: missing reals and blank strings last in either
// direction, strings as numbers, only the first n rows, and the refusals.
#include "runtime/globalarrays/GlobalArraySort.h"

#include <cmath>
#include <limits>
#include <vector>

#include "model/globalarrays/GlobalArrayCells.h"
#include "runtime/globalarrays/GlobalArrays.h"
#include "runtime/globalarrays/tests/GlobalArrayFixture.h"

namespace gatest {
namespace {

class GlobalArraySort : public GlobalArrayTest {
protected:
    // A two-column real array: the keys in column 1, the original row in column 0.
    std::vector<double> SortReals(const std::vector<double>& keys, int32_t ascending) {
        DisposeKvDB(gModelDB);
        gModelDB = nullptr;
        GACreate(PName("R").s, kGAReal, 2);
        GAResizeByIndex(0, static_cast<int32_t>(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            GASetReal(static_cast<double>(i), 0, static_cast<int32_t>(i), 0);
            GASetReal(keys[i], 0, static_cast<int32_t>(i), 1);
        }
        EXPECT_EQ(GASort(0, static_cast<int32_t>(keys.size()), 1, ascending, 0), 0);
        std::vector<double> out;
        for (size_t i = 0; i < keys.size(); ++i) {
            const double k = GAGetReal(0, static_cast<int32_t>(i), 1);
            // The rows move whole: column 0 still names the key's row.
            EXPECT_EQ(Bits(keys[static_cast<size_t>(GAGetReal(0, static_cast<int32_t>(i), 0))]), Bits(k));
            out.push_back(k);
        }
        return out;
    }
    std::vector<std::string> SortStrings(const std::vector<std::string>& keys, int32_t ascending, int32_t asNumbers) {
        DisposeKvDB(gModelDB);
        gModelDB = nullptr;
        GACreate(PName("S").s, kGAString31, 1);
        GAResizeByIndex(0, static_cast<int32_t>(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i) GASetString31(PName(keys[i]).s, 0, static_cast<int32_t>(i), 0);
        EXPECT_EQ(GASort(0, static_cast<int32_t>(keys.size()), 0, ascending, asNumbers), 0);
        std::vector<std::string> out;
        Str255 s;
        for (size_t i = 0; i < keys.size(); ++i) out.push_back(Text(GAGetString31(s, 0, static_cast<int32_t>(i), 0)));
        return out;
    }
};

TEST_F(GlobalArraySort, MissingRealKeysGoLastInBothDirections) {
    const double none = NAN1(), inf = std::numeric_limits<double>::infinity();
    const std::vector<double> up = SortReals({3, none, 1, inf, 2}, 1);
    EXPECT_EQ((std::vector<double>(up.begin(), up.begin() + 3)), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(std::isfinite(up[3]) || std::isfinite(up[4]));
    const std::vector<double> down = SortReals({3, none, 1, 2}, 0);
    EXPECT_EQ((std::vector<double>(down.begin(), down.begin() + 3)), (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(Bits(down[3]), kNan1Bits);
    EXPECT_TRUE(errors_.None());
}

TEST_F(GlobalArraySort, StringKeys) {
    struct Case { const char* name; std::vector<std::string> keys; int32_t up, asNumbers; std::vector<std::string> want; };
    const Case cases[] = {
        {"blanks last ascending", {"b", "", "a", "  "}, 1, 0, {"a", "b", "", "  "}},
        {"blanks last descending", {"b", "  ", "a"}, 0, 0, {"b", "a", "  "}},
        {"as numbers: 10 after 9, the comma stored as a point", {"10", "9", "1,5"}, 1, 1, {"1.5", "9", "10"}},
        {"non-numbers after numbers, among themselves as text", {"y", "2", "x"}, 1, 1, {"2", "x", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got = SortStrings(c.keys, c.up, c.asNumbers);
        // The two blanks of the first case may come in either order.
        if (c.want.size() == 4 && got.size() == 4 && got[2] == "  ") std::swap(got[2], got[3]);
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(GlobalArraySort, SortsOnlyTheFirstRows) {
    GACreate(PName("L").s, kGALong, 1);
    GAResizeByIndex(0, 5);
    const int32_t keys[] = {5, 4, 3, 1, 2};
    for (int i = 0; i < 5; ++i) GASetLong(keys[i], 0, i, 0);
    EXPECT_EQ(GASort(0, 2, 0, 1, 0), 0);
    const int32_t want[] = {4, 5, 3, 1, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GAGetLong(0, i, 0), want[i]) << i;
}

TEST_F(GlobalArraySort, Refusals) {
    GACreate(PName("L").s, kGALong, 2);
    GACreate(PName("E").s, kGAReal, 1);
    GACreate(PName("D").s, kGAReal, 1);
    GAResizeByIndex(0, 3);
    GADisposeByIndex(2);
    errors_.Clear();
    struct Case { const char* name; int32_t index, n, key; int32_t result; std::string error; };
    const Case cases[] = {
        {"n 0 looks at nothing", 99, 0, 0, 0, "errors: 0"},
        {"bad index", 9, 1, 0, -2, "181:  Function: GASort  GAIndex: 9"},
        {"disposed", 2, 1, 0, -2, "181:  Function: GASort  GAName: _Disposed"},
        {"key equal to the columns", 0, 3, 2, -3, "182:  Function: GASort  GAName: L"},
        {"negative key", 0, 3, -1, -3, "182:  Function: GASort  GAName: L"},
        {"more rows than the array", 0, 4, 0, -3, "182:  Function: GASort  GAName: L"},
        {"no rows", 1, 1, 0, -3, "182:  Function: GASort  GAName: E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.Clear();
        EXPECT_EQ(GASort(c.index, c.n, c.key, 1, 0), c.result);
        EXPECT_EQ(OnlyError(), c.error);
    }
    gHasModel = false;
    EXPECT_EQ(GASort(0, 1, 0, 1, 0), 0);
}

}  // namespace
}  // namespace gatest
