// model/blocktypes/tests/VocabTablesTest.cpp
#include <gtest/gtest.h>

#include "framework/core/Failure.h"
#include "model/blocktypes/VocabTables.h"
#include "model/blocktypes/tests/ModelTestSupport.h"
#include "toolbox/memory/Memory.h"

namespace {

using namespace modeltest;

// Checks the walks over three item tables and a dialog item list: 'MSTA' dialog items, 'MSTT'
// static variables and 'DITL' items. Records vary in length, so a lookup steps through them from
// the start, and the data offset of a found item is the sum of the data sizes before it. The tests
// build tables byte by byte, copy them into handles with this helper, and compare positions,
// lengths and offsets. Cut or damaged tables must end the walk or raise a failure.
Handle VocabTablesToHandle(const Bytes& b) {
    Handle h = NewHandle(static_cast<Size>(b.size()));
    if (!b.empty()) std::memcpy(*h, b.data(), b.size());
    return h;
}

TEST(ItemTables, MstaRecordsAndDataOffsets) {
    Handle msta = VocabTablesToHandle(MakeMSTA({
        {2, 3, "A"},                       // check box: 2 bytes
        {7, 700, "Table", 10, 3},          // data table 10 x 3: 240 bytes
        {13, 5, "Texts", 10, 3, 0x02},     // text table 10 x 3: 480 bytes, tab 2
        {5, 6, "Number"},                  // 8 bytes
    }));
    EXPECT_EQ(GetMstaNumItems(msta), 4);
    // Offsets add up the data of earlier items: 2 for the check box, 2 + 240 = 242 after the data
    // table, 242 + 480 = 722 after the text table. Record lengths are 8 fixed bytes plus the
    // counted name, padded to even: "Number" takes 8 + 7 + 1 = 16.
    const struct { int request, position, offset, length; } cases[] = {
        {3, 1, 0, 10},      // item 3: a 1-character name gives a 10-byte record
        {700, 2, 2, 14},
        {-3, 3, 242, 14},   // by position
        {6, 4, 722, 16},
        {99, 0, 0, 0},      // no such item
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << c.request);
        const unsigned char* record = nullptr;
        // Starting length at -1 shows that a failed lookup writes 0 itself.
        int32_t length = -1, offset = 0;
        EXPECT_EQ(GetMstaItem(msta, static_cast<int16_t>(c.request), &record, &length, &offset),
                  c.position);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(offset, c.offset);
    }
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t item = 0, position = 0;
    // The result is the item's kind, here 13, and not its position. The lower-case request shows
    // that names match without regard to case.
    EXPECT_EQ(GetMstaNameOffset(msta, PStr("texts"), &record, &offset, &item, &position), 13);
    EXPECT_EQ(offset, 242);
    EXPECT_EQ(item, 5);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(GetMstaNameOffset(msta, PStr("Missing"), nullptr, &offset, &item, nullptr), -1);
    DisposeHandle(msta);
}

TEST(ItemTables, DialogItemNumberSplitsAcrossTwoBytes) {
    unsigned char record[10] = {5, 0, 0, 0, 0, 0, 0, 0x15, 1, 'x'};
    // 700 is 2 x 256 + 188: the low byte goes to record[2] and the 2 to the top two bits of
    // record[7], so item numbers have ten bits.
    SetMstaDItem(record, 700);
    EXPECT_EQ(record[2], 188);
    EXPECT_EQ(record[7] >> 6, 2);
    EXPECT_EQ(record[7] & 0x3F, 0x15);   // the tab and carried bits stay
    EXPECT_EQ(GetMstaDItem(record), 700);
}

TEST(ItemTables, WalksStopAtTheHandlesEnd) {
    Bytes b = MakeMSTA({{5, 1, "One"}, {5, 2, "Two"}});
    // The count follows 16 header bytes, and this sets its low byte.
    b[16] = 50;              // count claims 50 records
    // Records start at 18 and take 12 bytes each, so the second spans 30 to 41. Cut to 40 bytes,
    // the handle keeps its length byte and the "T" only, and the record must count as absent.
    b.resize(b.size() - 2);  // and the last record is cut
    Handle msta = VocabTablesToHandle(b);
    const unsigned char* record = nullptr;
    int32_t length = 0;
    EXPECT_EQ(GetMstaItem(msta, -1, &record, &length, nullptr), 1);
    EXPECT_EQ(GetMstaItem(msta, -2, &record, &length, nullptr), 0);
    EXPECT_EQ(GetMstaItem(msta, 60, &record, &length, nullptr), 0);
    EXPECT_EQ(GetMstaNameOffset(msta, PStr("Two"), nullptr, nullptr, nullptr, nullptr), -1);
    DisposeHandle(msta);

    // Three bytes end before the count at 16, which must read as zero items.
    Handle tiny = VocabTablesToHandle({1, 2, 3});
    EXPECT_EQ(GetMstaNumItems(tiny), 0);
    EXPECT_EQ(GetMstaItem(tiny, -1, &record, &length, nullptr), 0);
    DisposeHandle(tiny);
}

TEST(ItemTables, StaticVariables) {
    Bytes b;
    Put32(b, 0); Put32(b, 0); Put16(b, 3); Put16(b, 0);
    auto add = [&](int kind, int count, const std::string& name) {
        Put8(b, kind); Put8(b, 0); Put16(b, 0); Put32(b, count); PutName(b, name, true);
    };
    add(6, 10, "reals");    // 80 bytes
    add(7, 2, "texts");     // 512 bytes
    add(3, 1, "n");
    Handle mstt = VocabTablesToHandle(b);
    int32_t offset = 0;
    // "n" lies behind 10 x 8 + 2 x 256 = 592 bytes.
    EXPECT_EQ(GetMsttNameOffset(mstt, PStr("N"), nullptr, &offset), 3);
    EXPECT_EQ(offset, 592);
    const unsigned char* record = nullptr;
    // Indexes start at 0 here, unlike the positions from 1 in 'MSTA' lookups.
    GetMsttItem(mstt, 0, &record);
    EXPECT_EQ(ToString(record + 8), "reals");
    GetMsttItem(mstt, 2, &record);
    EXPECT_EQ(ToString(record + 8), "texts");
    // An index past the end gives the last record, so a caller can't detect the end from the
    // record alone.
    GetMsttItem(mstt, 9, &record);
    EXPECT_EQ(ToString(record + 8), "n");
    DisposeHandle(mstt);
}

TEST(ItemTables, RowsAndTextLengthsAreUnsigned) {
    // 0xFFFF is 65,535 rows or characters, never a negative count clamped to nothing:
    // every later item's value lies behind all of them.
    Handle msta = VocabTablesToHandle(MakeMSTA({
        {8, 1, "Long", 0xFFFF},           // text field: 65,535 bytes
        {7, 2, "Table", 0xFFFF, 2},       // data table: 65,535 x 2 x 8 bytes
        {5, 3, "After"},
    }));
    // Read as signed, 0xFFFF would be -1. The table alone holds 65,535 x 2 x 8 = 1,048,560 bytes,
    // so offsets need 32 bits.
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t item = 0;
    ASSERT_EQ(GetMstaNameOffset(msta, PStr("Table"), &record, &offset, &item, nullptr), 7);
    EXPECT_EQ(MstaRows(record), 65535);
    EXPECT_EQ(MstaColumns(record), 2);
    EXPECT_EQ(MstaDataSize(record), 65535 * 2 * 8);
    EXPECT_EQ(offset, 65535);
    offset = 0;
    EXPECT_EQ(GetMstaNameOffset(msta, PStr("After"), nullptr, &offset, &item, nullptr), 5);
    EXPECT_EQ(offset, 65535 + 65535 * 2 * 8);
    DisposeHandle(msta);
}

TEST(ItemTables, DamagedElementCountIsRefused) {
    struct Case { int kind; int32_t count; bool damaged; int32_t bytes; };
    // The damaged variable stands before "w", so the search has to add up its size first.
    // 0x01000000 x 256 is exactly 2^32, which 32-bit arithmetic would wrap to 0, putting "w" at
    // offset 0 without any sign of trouble.
    const Case cases[] = {
        {2, 3, false, 6},
        {9, 2, false, 64},
        {4, 7, false, 0},                  // a kind without data
        {6, -1, true, 0},                  // a negative count
        {7, 0x01000000, true, 0},          // 16M strings of 256 bytes pass 2 GiB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.count);
        Handle mstt = VocabTablesToHandle(MakeMSTT(0, 0, {{c.kind, 0, c.count, "v"}, {3, 0, 1, "w"}}));
        int16_t error = 0;
        int32_t offset = 0;
        // -2 differs from the -1 of a name not found, so it shows that the call never returned.
        int16_t kind = -2;
        TRY {
            kind = GetMsttNameOffset(mstt, PStr("w"), nullptr, &offset);
        } CATCH {
            error = gLastError;
            NO_PROPAGATE;
        } ENDTRY
        if (c.damaged) {
            EXPECT_EQ(error, mapReadErr);
            EXPECT_EQ(kind, -2);   // no answer from a damaged table
        } else {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(kind, 3);
            EXPECT_EQ(offset, c.bytes);
        }
        DisposeHandle(mstt);
    }
}

TEST(ItemTables, DitlItems) {
    Handle ditl = VocabTablesToHandle(MakeDITL({"OK", "Three", ""}));
    int32_t length = 0;
    // Items count from 1. The text's length byte is at 13, after 4 reserved bytes, the 8-byte
    // rectangle and the type.
    const unsigned char* item = GetDitl(ditl, 2, &length);
    EXPECT_EQ(length, 20);                // 14 + 5, padded
    EXPECT_EQ(ToString(item + 13), "Three");
    GetDitl(ditl, 3, &length);
    EXPECT_EQ(length, 14);
    // One past the last item gives the handle's end with length 0, so callers must check the
    // length before reading.
    const unsigned char* end = GetDitl(ditl, 4, &length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(end, reinterpret_cast<unsigned char*>(*ditl) + GetHandleSize(ditl));
    DisposeHandle(ditl);

    Bytes cut = MakeDITL({"OK", "Three"});
    // Item 2 starts at 18 and needs 20 bytes, but only 16 remain, with "Th" left of its text. It
    // must read as length 0 and not as a shorter item.
    cut.resize(cut.size() - 4);
    Handle damaged = VocabTablesToHandle(cut);
    GetDitl(damaged, 2, &length);
    EXPECT_EQ(length, 0);
    DisposeHandle(damaged);
}

}  // namespace
