// runtime/globalarrays/tests/GlobalArrayCellsTest.cpp
// Cells by type, the order of the cell checks and their error texts, rows to and from
// block arrays, searching, the cells' address and the data-table values.
#include "model/globalarrays/GlobalArrayCells.h"

#include <cmath>

#include "runtime/globalarrays/GlobalArrays.h"
#include "runtime/globalarrays/tests/GlobalArrayFixture.h"

namespace gatest {
namespace {

// Checks the cell functions on a fixed set of five arrays, covering typed cells, refusals, row
// transfers, string search and data-table access. Each test first calls MakeArrays, and the
// literal indexes 0 to 4 used afterwards depend on its creation order. Functions are judged by
// their result and by the errors the fixture records, so the record is cleared between expected
// errors.
class GlobalArrayCells : public GlobalArrayTest {
protected:
    // Arrays 0 real 2 x 3, 1 integer 2 x 2, 2 string15 3 x 1, 3 string 0 rows, 4 disposed.
    void MakeArrays() {
        ASSERT_EQ(GACreate(PName("Reals").s, kGAReal, 3), 0);
        ASSERT_EQ(GACreate(PName("Longs").s, kGALong, 2), 1);
        ASSERT_EQ(GACreate(PName("Names").s, kGAString15, 1), 2);
        ASSERT_EQ(GACreate(PName("Empty").s, kGAString, 1), 3);
        ASSERT_EQ(GACreate(PName("Gone").s, kGAReal, 1), 4);
        // Only the first three arrays get rows. Array 3 stays without storage for the tests of
        // empty arrays.
        GAResizeByIndex(0, 2);
        GAResizeByIndex(1, 2);
        GAResizeByIndex(2, 3);
        // Disposed last, after all five indexes are given out, so no later creation can take slot
        // 4 again.
        GADisposeByIndex(4);
        errors_.Clear();
    }
};

TEST_F(GlobalArrayCells, EveryTypeStoresAndReadsItsCells) {
    MakeArrays();
    EXPECT_EQ(GASetReal(-1.5, 0, 1, 2), 0);
    EXPECT_EQ(GAGetReal(0, 1, 2), -1.5);
    EXPECT_EQ(GASetLong(-77, 1, 1, 0), 0);
    EXPECT_EQ(GAGetLong(1, 1, 0), -77);
    EXPECT_EQ(GASetString15(PName("Pump").s, 2, 2, 0), 0);
    Str255 s;
    EXPECT_EQ(Text(GAGetString15(s, 2, 2, 0)), "Pump");
    // Array 3 has no cells until this resize, so storing into it first would be refused.
    ASSERT_EQ(GAResizeByIndex(3, 1), 0);
    // Longer than the 15 and 31 characters of the short string types, so a cut to either would
    // show.
    std::string long200(200, 'x');
    EXPECT_EQ(GASetString(PName(long200).s, 3, 0, 0), 0);
    EXPECT_EQ(Text(GAGetString(s, 3, 0, 0)), long200);
    // The cells' address is where the cells are.
    const uint32_t p = GAPtr(0);
    ASSERT_NE(p, 0u);
    double cell;
    // Row 1, column 2 in an array of 3 columns is cell 1 * 3 + 2 = 5, and a real takes 8 bytes.
    std::memcpy(&cell, reinterpret_cast<const void*>(uintptr_t{p} + 5 * 8), 8);
    EXPECT_EQ(cell, -1.5);
    EXPECT_TRUE(errors_.None());
}

TEST_F(GlobalArrayCells, ChecksInOrderWithTheirErrors) {
    MakeArrays();
    struct Case { const char* name; int32_t index, row, column; int32_t result; std::string error; };
    // Array 0 holds reals and has 2 rows. Row 2 therefore breaks both the row and the type rule
    // and must report the row; with row 0 only the type is left to refuse. The error text gives
    // the index when no slot exists to name, but leaves out a negative one.
    const Case cases[] = {
        {"index past the table", 7, 0, 0, -2, "181:  Function: GAGetLong  GAIndex: 7"},
        {"negative index", -1, 0, 0, -2, "181:  Function: GAGetLong"},
        {"disposed slot", 4, 0, 0, -2, "181:  Function: GAGetLong  GAName: _Disposed"},
        {"row past the rows (before the type)", 0, 2, 0, -3, "182:  Function: GAGetLong  GAName: Reals"},
        {"negative column", 1, 0, -1, -3, "182:  Function: GAGetLong  GAName: Longs"},
        {"array without rows", 3, 0, 0, -3, "182:  Function: GAGetLong  GAName: Empty"},
        {"another type", 0, 0, 0, -4, "183:  Function: GAGetLong  GAName: Reals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.Clear();
        EXPECT_EQ(GAGetLong(c.index, c.row, c.column), c.result);
        EXPECT_EQ(OnlyError(), c.error);
    }
    errors_.Clear();
    // Compared as bits, because a NaN is unequal even to itself.
    EXPECT_EQ(Bits(GAGetReal(3, 0, 0)), kNan1Bits);    // a new array has no rows
    EXPECT_EQ(OnlyError(), "182:  Function: GAGetReal  GAName: Empty");
    errors_.Clear();
    // The buffer starts with old text, so the empty result shows that a refused read clears it.
    Str255 s = {3, 'o', 'l', 'd'};
    EXPECT_EQ(Text(GAGetString31(s, 0, 0, 0)), "");
    EXPECT_EQ(OnlyError(), "183:  Function: GAGetString31  GAName: Reals");
    errors_.Clear();
    EXPECT_EQ(GAPtr(3), 0u);                           // no storage: no message
    EXPECT_EQ(GAPtr(9), 0u);
    // A single recorded error here also proves that GAPtr(3) above reported nothing.
    EXPECT_EQ(OnlyError(), "181:  Function: GAPtr  GAIndex: 9");
    DisposeKvDB(gModelDB);
    // Cleared after disposal so that the calls below meet a model without a database and not a
    // freed pointer. They answer with their failure values and record no error.
    gModelDB = nullptr;
    errors_.Clear();
    EXPECT_EQ(GASetLong(1, 0, 0, 0), -1);
    EXPECT_EQ(Bits(GAGetReal(0, 0, 0)), kNan1Bits);
    EXPECT_EQ(GAPtr(0), 0u);
    EXPECT_TRUE(errors_.None());
}

TEST_F(GlobalArrayCells, ShortStringSettersCutTheCallersString) {
    MakeArrays();
    // A named variable, because the test reads the caller's buffer again after the call.
    PName twenty("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(GASetString15(twenty.s, 2, 0, 0), 0);
    EXPECT_EQ(Text(twenty.s), "ABCDEFGHIJKLMNO");
    Str255 s;
    EXPECT_EQ(Text(GAGetString15(s, 2, 0, 0)), "ABCDEFGHIJKLMNO");
    // The cut comes before the type test: a refused store still shortens the string.
    PName forty(std::string(40, 'z'));
    // Array 2 holds 15-character strings, so the 31-character setter is refused with -4, yet the
    // length byte has already gone from 40 to 31.
    EXPECT_EQ(GASetString31(forty.s, 2, 0, 0), -4);
    EXPECT_EQ(forty.s[0], 31);
}

TEST_F(GlobalArrayCells, RowsToAndFromBlockArrays) {
    MakeArrays();
    // Three reals of 8 bytes are the 24 bytes of one whole row of array 0.
    double row[3] = {1, 2, 3};
    EXPECT_EQ(GASetArray(0, 1, 0, runtime::kTypeReal, 24, 24, row), 0);
    EXPECT_EQ(GAGetReal(0, 1, 2), 3.0);
    double back[3] = {};
    EXPECT_EQ(GAGetArray(0, 1, 0, runtime::kTypeReal, 24, 24, back), 0);
    EXPECT_EQ(back[1], 2.0);
    struct Case { const char* name; bool get; int32_t row; int16_t type; int32_t bytes; int32_t result; int32_t error; };
    // The last case breaks two rules at once, row and block array type, and its -3 shows that
    // GAGetArray looks at the row first. The 48 bytes of the second case are two rows where one is
    // expected.
    const Case cases[] = {
        {"integer array", false, 0, runtime::kTypeInteger, 24, -7, 190},
        {"two rows", false, 0, runtime::kTypeReal, 48, -8, 191},
        {"set: row past the rows", false, 2, runtime::kTypeReal, 24, -3, 182},
        {"get: row checked first", true, 2, runtime::kTypeInteger, 24, -3, 182},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.Clear();
        // Six reals, so that the 48-byte case has real memory behind the size it states.
        double data[6] = {};
        const int32_t r = c.get ? GAGetArray(0, c.row, 0, c.type, c.bytes, c.bytes, data)
                                : GASetArray(0, c.row, 0, c.type, c.bytes, c.bytes, data);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(errors_.Only(), c.error);
    }
    errors_.Clear();
    double one[1] = {};
    // The call states 256 bytes while one holds 8; this works only because the refusal comes
    // before any cell is copied.
    EXPECT_EQ(GASetArray(3, 0, 0, 7, 256, 256, one), -12);   // storage is checked before the row
    EXPECT_EQ(errors_.Only(), 195);
}

TEST_F(GlobalArrayCells, FindStringAny) {
    MakeArrays();
    // Rows 0 and 2 differ only in case, so a search without case stops at 0 and an exact one goes
    // on to 2.
    GASetString15(PName("pump").s, 2, 0, 0);
    GASetString15(PName("Valve").s, 2, 1, 0);
    GASetString15(PName("PUMP").s, 2, 2, 0);
    struct Case { const char* name; std::string s; int32_t rows, characters, exact; int32_t result; };
    // Lengths must match before characters are compared: VaLxx has the 5 characters of Valve and
    // agrees in the first 2, giving row 1, while pum finds nothing. With 0 characters the length
    // alone decides, so abcd matches the 4 characters of row 0.
    const Case cases[] = {
        {"without case", "PUMP", 3, 15, 0, 0},
        {"exact", "PUMP", 3, 15, 1, 2},
        {"first characters only", "VaLxx", 3, 2, 0, 1},
        {"0 characters: the first of the same length", "abcd", 3, 0, 0, 0},
        {"lengths differ", "pum", 3, 15, 0, -1},
        {"rows held to the array", "PUMP", 99, 15, 1, 2},
        {"first rows only", "PUMP", 2, 15, 1, -1},
        {"no rows to search", "pump", 0, 15, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GAFindStringAny(2, PName(c.s).s, 0, c.rows, c.characters, c.exact), c.result);
    }
    EXPECT_TRUE(errors_.None());
    // Array 0 holds reals, which a string search refuses.
    EXPECT_EQ(GAFindStringAny(0, PName("x").s, 0, 1, 1, 0), -7);
    EXPECT_EQ(errors_.Only(), 183);
    errors_.Clear();
    // One character more than the 15 a cell of array 2 can hold.
    EXPECT_EQ(GAFindStringAny(2, PName("x").s, 0, 1, 16, 0), -11);
    EXPECT_EQ(errors_.Only(), 193);
    errors_.Clear();
    EXPECT_EQ(GAFindStringAny(3, PName("x").s, 0, 1, 1, 0), -12);
    EXPECT_EQ(errors_.Only(), 195);
    errors_.Clear();
    EXPECT_EQ(GAFindStringAny(2, PName("x").s, 1, 1, 1, 0), -3);   // column outside
    EXPECT_EQ(errors_.Only(), 182);
}

TEST_F(GlobalArrayCells, DataTableValues) {
    MakeArrays();
    // An integer cell cannot hold a missing value, so it is stored as 0.
    GASetDTValue(gModelDB, NAN3(), 1, 0, 0);
    EXPECT_EQ(GAGetLong(1, 0, 0), 0);
    GASetDTValue(gModelDB, -2.7, 1, 0, 1);
    // The fraction is cut toward zero, so -2.7 becomes -2 and not -3.
    EXPECT_EQ(GAGetLong(1, 0, 1), -2);
    EXPECT_EQ(GAGetDTValue(gModelDB, 1, 0, 1), -2.0);
    GASetDTValue(gModelDB, NAN3(), 0, 0, 0);
    // A real cell keeps the NaN's exact bits, which a plain comparison could not show.
    EXPECT_EQ(Bits(GAGetDTValue(gModelDB, 0, 0, 0)), kNan3Bits);
    struct Case { const char* name; int32_t index, row, column; };
    // Array 0 has 2 rows and array 1 has 2 columns, so row 2 and column 2 are the first ones
    // outside.
    const Case outside[] = {{"index", 9, 0, 0}, {"row", 0, 2, 0}, {"column", 1, 0, 2}, {"strings", 2, 0, 0}, {"disposed", 4, 0, 0}};
    for (const Case& c : outside) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bits(GAGetDTValue(gModelDB, c.index, c.row, c.column)), kNan1Bits);
        // The setter gets the same unusable cells. Neither it nor the getter may record an error,
        // unlike the slot functions.
        GASetDTValue(gModelDB, 1.0, c.index, c.row, c.column);
    }
    EXPECT_TRUE(errors_.None());
}

// The data tables of block dialogs reach the cells in their model document's database:
// numbers as they are, texts by the table's cell size.
TEST_F(GlobalArrayCells, DataTablesReachTheCellsByTheirCellSize) {
    MakeArrays();
    GASetDTValue(gModelDB, 4.5, 0, 1, 1);
    EXPECT_EQ(GAGetDTValue(gModelDB, 0, 1, 1), 4.5);
    EXPECT_EQ(Bits(GAGetDTValue(nullptr, 0, 1, 1)), kNan1Bits);   // no database
    const PName text("a name of twenty....");
    // A cell size of 16 is the length byte and 15 characters, so the stored text loses its last 5.
    GASetDTString(gModelDB, 16, text.s, 2, 1, 0);
    EXPECT_EQ(text.s[0], 20);                                     // the table's text stays
    Str255 s;
    GAGetDTString(gModelDB, 16, s, 2, 1, 0);
    EXPECT_EQ(Text(s), "a name of twent");
    EXPECT_TRUE(errors_.None());
}

}  // namespace
}  // namespace gatest
