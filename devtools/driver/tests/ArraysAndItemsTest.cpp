// devtools/driver/tests/ArraysAndItemsTest.cpp
// Arrays passed to functions (whole, as parameters passed on, and sub-arrays) and the
// dialog items a handler stores into.
#include <gtest/gtest.h>

#include "devtools/driver/tests/RunBlock.h"
#include "toolbox/memory/Arena.h"

using vorl::test::RunBlock;
using vorl::test::kFirstStatic;

namespace {

struct MstaCall { uint32_t address; int32_t code; int count; std::string text; };
MstaCall gMsta;
// The code is pushed last, so it is the first argument.
int gTextItemReads = 0;
// The item's current text, as the dialog would give it.
void FakeItemText(int32_t /*item*/, unsigned char* text) {
    ++gTextItemReads;
    text[0] = 2;
    text[1] = 'x';
    text[2] = '1';
}
void CaptureMsta(int32_t code, unsigned char* value) {
    gMsta.address = arena::AddressOf(value);
    gMsta.code = code;
    ++gMsta.count;
    if ((code >> 10) == 9) gMsta.text.assign(reinterpret_cast<const char*>(value + 1), value[0]);
}

TEST(ArraysAndItems, ArraysPassedToFunctions) {
    const std::string source =
        "REAL t[3][4], r, q;\r"
        "REAL sum(REAL v[]) { INTEGER k; REAL s; s = 0; FOR k = 0 TO 3 s += v[k]; RETURN s; }\r"
        "REAL total(REAL m[][4]) { RETURN sum(m[0]) + sum(m[2]); }\r"
        "on simulate { INTEGER i, j; FOR i = 0 TO 2 FOR j = 0 TO 3 t[i][j] = i * 10 + j;\r"
        " r = sum(t[1]); q = total(t); }";
    RunBlock b(source);
    ASSERT_EQ(b.errors, 0) << b.error.message << " line " << b.error.line;
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    EXPECT_DOUBLE_EQ(b.At<double>(kFirstStatic + 96), 46.0);         // 10 + 11 + 12 + 13
    EXPECT_DOUBLE_EQ(b.At<double>(kFirstStatic + 104), 6.0 + 86.0);  // rows 0 and 2
}

// An integer element is stored through the element's address, whatever the value's register.
TEST(ArraysAndItems, IntegerElementsAreStoredInPlace) {
    RunBlock b("INTEGER a[3][2], n, m, i;\r"
               "on simulate { a[1][1] = 12; n = 5; i = 2; a[i][0] = n; m = a[1][1] + a[2][0]; }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeText, "");
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 12), 12);   // a[1][1]
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 16), 5);    // a[2][0]
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 28), 17);   // m
}

TEST(ArraysAndItems, AnIndexPastASubArrayIsCaught) {
    RunBlock b("REAL t[3][4], r;\rREAL fifth(REAL v[]) { RETURN v[4]; }\ron simulate { r = fifth(t[0]); }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeError, 28);
}

TEST(ArraysAndItems, DynamicArraysThroughTheirTableEntry) {
    // d is dynamic array 1: its table entry at 20 holds the data address and byte size;
    // the header then takes 28 bytes, so r lies at 28.
    RunBlock b("REAL d[], r;\ron simulate { d[3] = 2.5; r = d[3] + d[0]; }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    EXPECT_EQ(b.block.numDataHandles, 2);
    Ptr storage = NewPtrClear(80);
    const uint32_t address = arena::AddressOf(storage);
    const int32_t size = 80;
    std::memcpy(b.data + 20, &address, 4);
    std::memcpy(b.data + 24, &size, 4);
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    EXPECT_DOUBLE_EQ(b.At<double>(28), 2.5);

    const int32_t small = 24;                 // three elements: d[3] lies past them
    std::memcpy(b.data + 24, &small, 4);
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeError, 28);
    const uint32_t none = 0;                  // no storage yet
    std::memcpy(b.data + 20, &none, 4);
    std::memcpy(b.data + 24, &size, 4);
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeError, 29);
    DisposePtr(storage);
}

TEST(ArraysAndItems, StoresTellTheDialog) {
    const std::string text = "on simulate { amount = 2.5; caption = \"x\" + 1; caption += \"y\"; }";
    vorl::BlockSource src;
    src.text = reinterpret_cast<const unsigned char*>(text.data());
    src.size = static_cast<int32_t>(text.size());
    src.items = {{5, 3, 0, 0, 0, "amount"}, {9, 4, 0, 0, 0, "caption"}};
    vorl::CompiledBlock block;
    ASSERT_EQ(vorl::Compile(src, block), 0);
    RunBlock runner("");   // the globals and error capture
    SetSlotTarget(12, machine::RegisterHostCall(machine::Native<&CaptureMsta>, "test __mstaAction"));
    SetSlotTarget(42, machine::RegisterHostCall(machine::Native<&FakeItemText>, "test getDStr"));
    Ptr data = NewPtrClear(block.dataSize);
    HLock(block.code);
    gMsta = {};
    CallBlockCode(arena::AddressOf(*block.code), 6, arena::AddressOf(data), GlobalsAddress());
    BindJumpTables();
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    EXPECT_EQ(gMsta.count, 3);
    EXPECT_EQ(gTextItemReads, 1);
    double amount = 0;
    std::memcpy(&amount, data + 20, 8);
    EXPECT_DOUBLE_EQ(amount, 2.5);
    EXPECT_EQ(gMsta.code, (9 << 10) | 4);
    EXPECT_EQ(gMsta.text, "x1y");
    DisposePtr(data);
    block.Dispose();
}

}  // namespace
