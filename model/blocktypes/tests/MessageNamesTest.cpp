// model/blocktypes/tests/BlockMessagesTest.cpp
#include <gtest/gtest.h>

#include "blockcall/BlockMessages.h"
#include "model/blocktypes/MessageNames.h"
#include "model/blocktypes/tests/ModelTestSupport.h"
#include "toolbox/memory/Memory.h"

namespace {

using namespace modeltest;

// Checks how message numbers turn into names: system messages through a fixed table, dialog items
// through an 'MSTA' and connectors through a 'CLST'. Each test builds its resources as bytes,
// copies them into handles with this helper, and disposes of them itself. The last test feeds in a
// damaged connector list.
Handle MessageNamesToHandle(const Bytes& b) {
    Handle h = NewHandle(static_cast<Size>(b.size()));
    std::memcpy(*h, b.data(), b.size());
    return h;
}

TEST(SystemMessages, TableOrder) {
    const struct { int number; const char* name; } cases[] = {
        {0, "CREATEBLOCK"}, {6, "SIMULATE"}, {13, "OPENMODEL"}, {18, "CONNECTIONMAKE"},
        {28, "BLOCKRECEIVE4"}, {34, "FINALCALC"}, {46, "USERMSG9"}, {47, "ACTIVATEMODEL"},
        {58, "ZRDFLOWINITIALIZE"}, {78, "ZRDCOMMAND15"}, {79, "MODELSAVE"},
        {83, "DATATABLESCROLLED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(sysStrs[c.number], c.name);
        EXPECT_EQ(SysMessageNumber(c.name), c.number);
    }
    EXPECT_EQ(SysMessageNumber("NOSUCHMESSAGE"), -1);
    // The round trip also proves names unique: a name used twice could give back only one of its
    // two numbers. The assertion stops the test before a null name reaches the lookup.
    for (int i = 0; i < kSysMsgCount; ++i) {   // every slot named, each name once
        ASSERT_NE(sysStrs[i], nullptr) << "message " << i;
        EXPECT_EQ(SysMessageNumber(sysStrs[i]), i);
    }
    EXPECT_EQ(SIMULATE, 6);
    EXPECT_EQ(DATATABLESCROLLED, kSysMsgCount - 1);
}

TEST(SystemMessages, NamingByRange) {
    std::vector<MstaItem> items;
    for (int i = 1; i <= 10; ++i) items.push_back({5, i, "item" + std::to_string(i)});
    Handle msta = MessageNamesToHandle(MakeMSTA(items));
    Handle clst = MessageNamesToHandle(MakeCLST({"ConIn", "ValueOut"}));
    // With base 84 and conBase 94, message 93 is item 93 - 84 + 1 = 10, while 94 is connector 94 -
    // 94 = 0. A conBase of 0 means no connector range, or 90 would count as a connector. Base 16
    // makes 16 an item message although the system table has a name for that number.
    const struct { int message, base, conBase; const char* name; } cases[] = {
        {-1, 84, 0, "dialog operation"},
        {6, 84, 0, "SIMULATE"},
        {90, 84, 0, "item7"},             // dialog item 90 - 84 + 1
        {84, 84, 0, "item1"},
        {200, 84, 0, ""},                 // beyond the item table
        {94, 84, 94, "ConIn"},            // connector 0
        {95, 84, 94, "ValueOut"},
        {96, 84, 94, ""},                 // no third connector
        {16, 16, 0, "item1"},             // an old block type's first item message
        {93, 84, 94, "item10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.message << " base " << c.base);
        Str255 name;
        NameMessage(c.message, c.base, c.conBase, msta, clst, name);
        EXPECT_EQ(ToString(name), c.name);
    }
    DisposeHandle(msta);
    DisposeHandle(clst);
}

TEST(SystemMessages, DamagedConnectorListStopsAtItsEnd) {
    // The second name's length byte is at index 7 of 9, so only one of its 40 bytes exists.
    Bytes b = {5, 'A', 'B', 'C', 'D', 'E', 0xFF, 40, 'x'};   // second name claims 40 bytes
    Handle clst = MessageNamesToHandle(b);
    Str255 name;
    GetConnectorName(clst, 0, name);
    EXPECT_EQ(ToString(name), "ABCDE");
    GetConnectorName(clst, 1, name);
    EXPECT_EQ(name[0], 0);
    // An index past the last name must also give an empty string.
    GetConnectorName(clst, 7, name);
    EXPECT_EQ(name[0], 0);
    DisposeHandle(clst);
}

}  // namespace
