// runtime/globalarrays/tests/GlobalArraysTest.cpp
// Creation, lookup, slots reused after disposal, resizing, flags and the reset at the
// start of a run.
#include "runtime/globalarrays/GlobalArrays.h"
#include "model/globalarrays/KvDBReset.h"

#include "model/globalarrays/GlobalArrayCells.h"
#include "runtime/globalarrays/tests/GlobalArrayFixture.h"

namespace gatest {
namespace {

class GlobalArrays : public GlobalArrayTest {};

TEST_F(GlobalArrays, NamesAreUniqueForGACreateOnlyAndLookupIgnoresCase) {
    EXPECT_EQ(GACreate(PName("Alpha").s, kGAReal, 2), 0);
    EXPECT_EQ(GACreate(PName("ALPHA").s, kGALong, 1), -2);
    EXPECT_EQ(GACreateQuick(PName("ALPHA").s, kGALong, 1), 1);
    EXPECT_EQ(GAGetIndex(PName("alpha").s), 0);        // the lower slot wins
    EXPECT_EQ(GAGetTypeByIndex(1), kGALong);
    EXPECT_EQ(GAGetIndex(PName("Beta").s), -2);
    EXPECT_TRUE(errors_.None());
}

TEST_F(GlobalArrays, DisposedSlotsAreReusedLowestFirstAndOtherIndexesStay) {
    ASSERT_EQ(GACreate(PName("A").s, kGAReal, 1), 0);
    ASSERT_EQ(GACreate(PName("B").s, kGAString15, 3), 1);
    ASSERT_EQ(GAResizeByIndex(0, 4), 0);
    EXPECT_EQ(GADispose(PName("a").s), 0);
    Str255 name;
    EXPECT_EQ(Text(GAGetName(name, 0)), "_Disposed");
    EXPECT_EQ(GAGetIndex(PName("A").s), -2);
    EXPECT_EQ(GAGetIndex(PName("_Disposed").s), -2);  // an empty slot is never found
    EXPECT_EQ(GAGetRowsByIndex(0), -2);
    EXPECT_EQ(OnlyError(), "181:  Function: GAGetRows or GAGetRowsByIndex  GAName: _Disposed");
    errors_.Clear();
    EXPECT_EQ(GACreate(PName("C").s, kGALong, 2), 0);
    EXPECT_EQ(Text(GAGetName(name, 0)), "C");
    EXPECT_EQ(GAGetRowsByIndex(0), 0);
    EXPECT_EQ(GAGetIndex(PName("B").s), 1);
    EXPECT_EQ(GAGetColumnsByIndex(1), 3);
    EXPECT_EQ(GACreate(PName("D").s, kGAReal, 1), 2);  // no empty slot: one is added
    EXPECT_EQ(gModelDB->count, 3);
    EXPECT_EQ(Text(GAGetName(name, 3)), "");           // outside the table
    EXPECT_TRUE(errors_.None());
}

TEST_F(GlobalArrays, CreationRefusals) {
    struct Case { const char* name; std::string arrayName; int32_t type, columns; bool model; int32_t result; std::string error; };
    const Case cases[] = {
        {"no active model", "X", kGAReal, 1, false, -1, "errors: 0"},
        {"type 0", "X", 0, 1, true, -4, "212:  Function: GACreate"},
        {"type 6", "X", 6, 1, true, -4, "212:  Function: GACreate"},
        {"empty name", "", kGAReal, 1, true, -4, "188:  Function: GACreate"},
        {"16 characters", "ABCDEFGHIJKLMNOP", kGAReal, 1, true, -4, "188:  Function: GACreate"},
        {"no column", "X", kGAReal, 0, true, -3, "errors: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.Clear();
        gHasModel = c.model;
        EXPECT_EQ(GACreate(PName(c.arrayName).s, c.type, c.columns), c.result);
        EXPECT_EQ(OnlyError(), c.error);
        EXPECT_EQ(gModelDB, nullptr);
    }
    gHasModel = true;
    errors_.Clear();
    EXPECT_EQ(GAGetRows(PName("ABCDEFGHIJKLMNOP").s), -5);
    EXPECT_EQ(OnlyError(), "188:  Function: GAGetRows");
    errors_.Clear();
    EXPECT_EQ(GAGetRowsByIndex(0), -1);                    // no database: no message
    EXPECT_EQ(GADispose(PName("X").s), -2);
    EXPECT_EQ(OnlyError(), "181:  Function: GADispose  GAName: X");
}

TEST_F(GlobalArrays, ResizeKeepsRowsAndClearsNewOnes) {
    ASSERT_EQ(GACreate(PName("R").s, kGAReal, 3), 0);
    EXPECT_EQ(GAResize(PName("R").s, 2), 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) GASetReal(10 * r + c + 1, 0, r, c);
    EXPECT_EQ(GAResizeByIndex(0, 5), 0);
    EXPECT_EQ(GAGetRows(PName("r").s), 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(GAGetReal(0, r, c), r < 2 ? 10 * r + c + 1 : 0.0) << r << "," << c;
    EXPECT_EQ(GAResizeByIndex(0, 1), 0);
    EXPECT_EQ(GAGetReal(0, 0, 2), 3.0);
    EXPECT_EQ(GAGetRowsByIndex(0), 1);
    EXPECT_TRUE(errors_.None());
}

// Sizes are computed in 64 bits: a row count whose byte size wraps in 32 bits, one past
// the heap and a negative one are all refused with 199, and the array stays as it was.
TEST_F(GlobalArrays, ResizeRefusesNegativeAndOversizedRows) {
    ASSERT_EQ(GACreate(PName("S").s, kGAString, 1), 0);
    ASSERT_EQ(GAResizeByIndex(0, 2), 0);
    GASetString(PName("kept").s, 0, 1, 0);
    struct Case { const char* name; int32_t rows; };
    const Case cases[] = {
        {"negative", -1},
        {"256 x 16777217 wraps to 256 in 32 bits", 16777217},
        {"past 2 GiB", 8388608},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.Clear();
        EXPECT_EQ(GAResizeByIndex(0, c.rows), -20);
        EXPECT_EQ(OnlyError(), "199:  Function: GAResize or GAResizeByIndex  GAName: S");
        EXPECT_EQ(GAGetRowsByIndex(0), 2);
        Str255 s;
        EXPECT_EQ(Text(GAGetString(s, 0, 1, 0)), "kept");
    }
    errors_.Clear();
    EXPECT_EQ(GAResize(PName("S").s, -3), 0);   // the name form answers 0 whatever happened
    EXPECT_EQ(OnlyError(), "199:  Function: GAResize or GAResizeByIndex  GAName: S");
    errors_.Clear();
    EXPECT_EQ(GAResizeByIndex(5, 1), -2);
    EXPECT_EQ(OnlyError(), "181:  Function: GAResize or GAResizeByIndex");
}

TEST_F(GlobalArrays, FlagsAndInitialValue) {
    ASSERT_EQ(GACreate(PName("F").s, kGAReal, 1), 0);
    EXPECT_EQ(GANonSaving(0, 0x102), 0);             // the low byte
    EXPECT_EQ(GAInitializing(0, 3), 0);
    EXPECT_EQ(GAMultisim(0, 1), 0);
    EXPECT_EQ(GAInitValue(0, 2.5), 0);
    EXPECT_EQ(GAGetInfo(0, 0), 2);
    EXPECT_EQ(GAGetInfo(0, 1), 3);
    EXPECT_EQ(GAGetInfo(0, 2), 1);
    EXPECT_EQ(GAGetInfo(0, 3), -1);
    EXPECT_EQ(GAGetInitValue(0), 2.5);
    EXPECT_TRUE(errors_.None());
    EXPECT_EQ(GAMultisim(4, 1), -2);
    EXPECT_EQ(OnlyError(), "181:  Function: GAMultisim  GAIndex: 4");
    errors_.Clear();
    EXPECT_EQ(GAGetInfo(4, 0), 0);
    EXPECT_EQ(GAGetInitValue(4), -2.0);
    DisposeKvDB(gModelDB);
    gModelDB = nullptr;
    errors_.Clear();
    EXPECT_EQ(GANonSaving(0, 1), 0);                 // no database: nothing, no message
    EXPECT_EQ(GAGetInfo(0, 0), -1);
    EXPECT_EQ(GAGetInitValue(0), -10000.0);
    EXPECT_TRUE(errors_.None());
}

TEST_F(GlobalArrays, ResetAtRunStartByModeAndType) {
    struct Case { const char* name; int32_t type; int mode; double init; bool keep; int32_t run; uint64_t want; };
    const uint64_t kSeven = Bits(7.0);
    const Case cases[] = {
        {"real mode 1: zeros", kGAReal, 1, 0.0, false, 3, Bits(0.0)},
        {"real mode 2: the blank", kGAReal, 2, 0.0, false, 3, kNan3Bits},
        {"real mode 3: the initial value", kGAReal, 3, 1.25, false, 3, Bits(1.25)},
        {"real mode 4: nothing", kGAReal, 4, 0.0, false, 3, kSeven},
        {"real mode 0: nothing", kGAReal, 0, 0.0, false, 0, kSeven},
        {"kept across runs: not after run 0", kGAReal, 2, 0.0, true, 1, kSeven},
        {"kept across runs: reset at run 0", kGAReal, 2, 0.0, true, 0, kNan3Bits},
        {"integer mode 3: truncated", kGALong, 3, -2.7, false, 1, uint32_t(-2)},
        {"integer mode 2: zero", kGALong, 2, 5.0, false, 1, 0},
        {"string: empty", kGAString31, 1, 0.0, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisposeKvDB(gModelDB);
        gModelDB = nullptr;
        ASSERT_EQ(GACreate(PName("I").s, c.type, 2), 0);
        ASSERT_EQ(GAResizeByIndex(0, 2), 0);
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 2; ++k) {
                GASetReal(7.0, 0, r, k);
                GASetLong(7, 0, r, k);
                GASetString31(PName("seven").s, 0, r, k);
            }
        errors_.Clear();   // the setters of the other types
        GAInitializing(0, c.mode);
        GAInitValue(0, c.init);
        GAMultisim(0, c.keep);
        InitKvDBs(gModelDB, c.run);
        const unsigned char* cells = reinterpret_cast<const unsigned char*>(*gModelDB->table[0].storage);
        const int size = mySizeOfType(c.type);
        for (int i = 0; i < 4; ++i) {
            uint64_t got = 0;
            std::memcpy(&got, cells + i * size, c.type == kGALong ? 4 : 8);
            if (c.type == kGAString31) {
                EXPECT_EQ(cells[i * size], c.mode ? 0 : 5) << i;
            } else {
                EXPECT_EQ(got, c.type == kGALong && c.want == kSeven ? 7 : c.want) << i;
            }
        }
    }
}

TEST_F(GlobalArrays, RandomNamesAreCapitalLetters) {
    Str255 s;
    RandomString(s, 10);
    ASSERT_EQ(s[0], 10);
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(s[i] >= 'A' && s[i] <= 'Z') << int(s[i]);
    EXPECT_EQ(RandomString(s, 300)[0], 255);
    EXPECT_EQ(RandomString(s, -4)[0], 0);
    const int32_t a = GACreateRandom(kGAReal, 1), b = GACreateRandom(kGAReal, 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    Str255 na, nb;
    EXPECT_EQ(Text(GAGetName(na, a)).size(), 10u);
    EXPECT_NE(Text(na), Text(GAGetName(nb, b)));   // a tick apart, so seeded apart
}

}  // namespace
}  // namespace gatest
