// model/worksheet/tests/CloneClientListTest.cpp
// The clone list's records and name slots: appending, naming, removing (the names close
// up and later indexes follow), the live pane found by its record, the last removal
// disposing the list, and stored lists whose counts reach past their bytes refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/CObject.h"
#include "model/worksheet/CloneClientList.h"
#include "testsupport/Failures.h"
#include "testsupport/PascalStrings.h"
#include "toolbox/memory/Memory.h"

namespace {

CloneClientRec Record(int32_t block, int16_t item) {
    CloneClientRec rec;
    rec.blockIndex = block;
    rec.item = item;
    rec.kind = 5;
    rec.created = 77;
    rec.rect = Rect{10, 20, 26, 100};
    return rec;
}

std::string CloneClientListName(Handle list, int32_t index) {
    Str255 name;
    if (GetCloneString(list, index, name) < 0) return "<none>";
    return std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

TEST(CloneClientList, NamedRecordsKeepTheirNamesAsOthersGo) {
    Handle list = nullptr;
    unsigned char a[] = "\x05" "first", c[] = "\x05" "third";
    EXPECT_EQ(AppendClientRecord(&list, Record(1, 4), a), 0);
    EXPECT_EQ(AppendClientRecord(&list, Record(2, 5), nullptr), 1);
    EXPECT_EQ(AppendClientRecord(&list, Record(3, 6), c), 2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetClientSize(list), kCloneHeaderSize + 3 * kCloneRecordSize + 2 * kCloneNameSize);
    EXPECT_EQ(CloneClientListName(list, 0), "first");
    EXPECT_EQ(CloneClientListName(list, 1), "<none>");
    EXPECT_EQ(CloneClientListName(list, 2), "third");

    // The unnamed record gets a slot of its own; a named one keeps its slot.
    unsigned char b[] = "\x06" "second", other[] = "\x05" "other";
    EXPECT_EQ(NameClientRecord(list, 1, b), 2);
    EXPECT_EQ(NameClientRecord(list, 1, other), 2);
    EXPECT_EQ(CloneClientListName(list, 1), "second");

    // Removing the first closes its slot: the later records read the same names.
    RemoveClientItem(&list, 0);
    ASSERT_EQ(GetClientCount(list), 2);
    EXPECT_EQ(GetClientSize(list), kCloneHeaderSize + 2 * kCloneRecordSize + 2 * kCloneNameSize);
    EXPECT_EQ(CloneClientListName(list, 0), "second");
    EXPECT_EQ(CloneClientListName(list, 1), "third");
    CloneClientRec rec;
    ASSERT_TRUE(GetClientRecord(list, 1, &rec));
    EXPECT_EQ(rec.blockIndex, 3);
    EXPECT_EQ(rec.nameIndex, 0);
    EXPECT_EQ(rec.rect.right, 100);
    EXPECT_TRUE(IsSoundCloneList(reinterpret_cast<uint8_t*>(*list), GetClientSize(list)));

    RemoveClientItem(&list, 5);   // outside: nothing
    EXPECT_EQ(GetClientCount(list), 2);
    RemoveClientItem(&list, 0);
    RemoveClientItem(&list, 0);
    EXPECT_EQ(list, nullptr);
}

TEST(CloneClientList, ARecordFindsItsLivePaneUntilTheBlockGoes) {
    Handle list = nullptr;
    // Only the panes' identities matter here.
    int a = 0, b = 0;
    auto* paneA = reinterpret_cast<CObject*>(&a);
    auto* paneB = reinterpret_cast<CObject*>(&b);
    CloneClientRec rec = Record(4, 9);
    rec.pane = paneA;
    AppendClientRecord(&list, rec, nullptr);
    rec.pane = paneB;
    AppendClientRecord(&list, rec, nullptr);
    EXPECT_EQ(GetClientIndex(list, paneB), 1);
    EXPECT_EQ(GetClientIndex(list, nullptr), -1);

    ForgetClientPane(list, paneA);
    EXPECT_EQ(GetClientIndex(list, paneA), -1);
    CloneClientRec dead;
    GetClientRecord(list, 0, &dead);
    EXPECT_EQ(dead.blockIndex, 0);
    EXPECT_EQ(dead.kind, 0);
    EXPECT_EQ(dead.rect.left, 20);   // the record stays, to be dropped when panes are built

    // Stored bytes never carry a pane: a list taken from bytes has none.
    std::vector<uint8_t> bytes(*list, *list + GetClientSize(list));
    Handle copy = CloneListFromBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(GetClientIndex(copy, paneB), -1);
    DisposeHandle(copy);
    DisposeHandle(list);
}

TEST(CloneClientList, StoredListsThatReachPastTheirBytesAreRefused) {
    Handle list = nullptr;
    unsigned char n[] = "\x01" "n";
    AppendClientRecord(&list, Record(1, 1), n);
    const std::vector<uint8_t> good(*list, *list + GetClientSize(list));
    DisposeHandle(list);
    struct Case {
        const char* what;
        int32_t at;
        int32_t value;
        int32_t size;
    } cases[] = {
        {"sound", 0, kCloneListMagic, 0},
        {"an older layout", 0, 3, 0},
        {"a negative count", 4, -1, 0},
        {"more records than bytes", 4, 40, 0},
        {"more names than bytes", 8, 2, 0},
        {"names offset off the records", 12, 17, 0},
        {"cut short", 0, kCloneListMagic, -10},
        {"only half a header", 0, kCloneListMagic, -static_cast<int32_t>(good.size()) + 8},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.at, &c.value, 4);
        const int32_t size = static_cast<int32_t>(bytes.size()) + c.size;
        const bool sound = std::string(c.what) == "sound";
        EXPECT_EQ(IsSoundCloneList(bytes.data(), size), sound) << c.what;
        if (!sound) {
            EXPECT_NE(testsupport::FailureOf([&] { CloneListFromBytes(bytes.data(), size); }), 0) << c.what;
        }
    }
}

}  // namespace
