// model/blocks/tests/BlockCreationTest.cpp
// A block made from its block type: frame, data handle table, data handle 0 and its
// dialog defaults, connector links, labels, and disposal.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "model/blocks/tests/BlockTestSupport.h"
#include "model/worksheet/CNetList.h"
#include "shell/TextToNumber.h"
#include "toolbox/memory/Arena.h"

namespace {

using namespace blocktest;

uint64_t BlockCreationBits(double d) { return std::bit_cast<uint64_t>(d); }

class BlockCreation : public BlockFixture {};

TEST_F(BlockCreation, DataHandleZeroHoldsTheHeaderAndEveryDefault) {
    // One item of every kind, in record order, with two radio groups whose first
    // buttons are not adjacent.
    BlockTypeDescription s;
    s.name = "Every";
    s.cons = {{0, 15}, {1, 15}, {1, 14}};
    s.variables = 2;
    s.staticSize = 12;
    s.items = {
        {2, 1, "Check"},          // 0: int16 0
        {3, 2, "RadioA1"},        // 2: group 0 first -> 1
        {12, 3, "Switch"},        // 4: int16 0
        {3, 4, "RadioA2"},        // 6: group 0 -> 0
        {4, 5, "Meter"},          // 8: 0, 1, 0
        {6, 6, "Slider"},         // 32: 0, 1, 0
        {5, 7, "Number"},         // 56: NoValue
        {7, 8, "Table", 3, 4},    // 64: 96 bytes of NoValue
        {8, 9, "Text", 255},      // 160: 255 bytes, first 0
        {13, 10, "TextTab", 3, 4},  // 415: 192 bytes of empty strings
        {16, 11, "Popup"},        // 607: 1
        {17, 12, "Embed"},        // 609: 1
        {1, 13, "Button"},        // 611: nothing
        {9, 14, "Static"},        // nothing
        {2, 15, "Check2"},        // 611: 0
    };
    AddType(s);
    // The radio groups live in record byte 1; group 1 for the third radio button.
    Read();
    CVocab* type = Type("Every");
    ASSERT_NE(type, nullptr);

    CBlock* b = Place("Every", Point{30, 40});
    EXPECT_EQ(b->objKind, kObjLibraryBlock);
    EXPECT_EQ(b->numVars, 2);
    EXPECT_EQ(b->numCons, 3);
    EXPECT_EQ(b->msgLimit, 84);
    EXPECT_EQ(b->currentMessage, -1);
    EXPECT_EQ(b->simulateFlag, 1);
    EXPECT_EQ(b->libraryFlag, 1);
    EXPECT_EQ(GetHandleSize(b->dataHandles), 4 * (2 + 3));
    // No icon: an empty frame at the placing point.
    EXPECT_EQ(b->modWhere.top, 30);
    EXPECT_EQ(b->modWhere.left, 40);
    EXPECT_EQ(b->modWhere.bottom, 30);
    EXPECT_EQ(b->modWhere.right, 40);

    const int32_t header = 12 + 8 * 2 + 4 * 3;
    Handle data0 = b->DataHandle(0);
    ASSERT_NE(data0, nullptr);
    EXPECT_EQ(b->DataHandle(1), nullptr);
    EXPECT_EQ(b->dialogSize, 613);
    EXPECT_EQ(b->staticSize, 12);
    EXPECT_EQ(GetHandleSize(data0), header + 613 + 12);
    Ptr p = *data0;
    EXPECT_EQ(At<int32_t>(p, 0), header);
    EXPECT_EQ(At<uint32_t>(p, 4), arena::AddressOf(type->Res(kVocabMCOD)));
    EXPECT_EQ(At<uint32_t>(p, 8), arena::AddressOf(b));

    Ptr d = p + header;
    EXPECT_EQ(At<int16_t>(d, 0), 0);
    EXPECT_EQ(At<int16_t>(d, 2), 1);
    EXPECT_EQ(At<int16_t>(d, 4), 0);
    EXPECT_EQ(At<int16_t>(d, 6), 0);
    EXPECT_EQ(At<double>(d, 8), 0.0);
    EXPECT_EQ(At<double>(d, 16), 1.0);
    EXPECT_EQ(At<double>(d, 24), 0.0);
    EXPECT_EQ(At<double>(d, 40), 1.0);
    EXPECT_EQ(BlockCreationBits(At<double>(d, 56)), kDoubleNanUBits);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(BlockCreationBits(At<double>(d, 64 + 8 * k)), kDoubleNanUBits) << k;
    EXPECT_EQ(d[160], 0);
    EXPECT_EQ(At<int16_t>(d, 607), 1);
    EXPECT_EQ(At<int16_t>(d, 609), 1);
    EXPECT_EQ(At<int16_t>(d, 611), 0);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(d[415 + 16 * k], 0) << k;
    b->Dispose();
}

// A library's sizes of the static and dialog areas are outside input: a damaged one, from
// the item table or from the machine's own table, gives an empty area, never a data handle
// of gigabytes or of a negative size.
TEST_F(BlockCreation, DamagedAreaSizesFromEitherTableGiveEmptyAreas) {
    struct Case { const char* name; bool ownTable; int32_t statics, dialog; int32_t wantStatics, wantDialog; };
    const Case cases[] = {
        {"OwnHuge", true, 0x40000000, 8, 0, 8},
        {"OwnNegative", true, -16, 0x7FFFFFF0, 0, 0},
        {"OwnSound", true, 24, 8, 24, 8},
        {"ItemsHuge", false, 0x40000000, -4, 0, 0},
    };
    for (const Case& c : cases) {
        BlockTypeDescription s;
        s.name = c.name;
        s.staticSize = c.ownTable ? 4 : c.statics;
        s.dialogSize = c.ownTable ? 4 : c.dialog;
        AddType(s);
        if (c.ownTable) {
            std::vector<uint8_t> mstt(8);
            std::memcpy(&mstt[0], &c.statics, 4);
            std::memcpy(&mstt[4], &c.dialog, 4);
            lib_.Add('MSTT', c.name, mstt);
        }
    }
    Read();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBlock* b = Place(c.name);
        EXPECT_EQ(b->staticSize, c.wantStatics);
        EXPECT_EQ(b->dialogSize, c.wantDialog);
        ASSERT_NE(b->DataHandle(0), nullptr);
        EXPECT_EQ(GetHandleSize(b->DataHandle(0)), 12 + 8 * 1 + c.wantStatics + c.wantDialog);
    }
}

TEST_F(BlockCreation, RadioGroupsTakeTheirFirstButtonInRecordOrder) {
    BlockTypeDescription s;
    s.name = "Radios";
    s.items = {{3, 1, "A1"}, {3, 2, "B1"}, {3, 3, "A2"}, {3, 4, "B2"}};
    AddType(s);
    lib_.Reopen();
    // Group numbers: records 2 and 4 belong to group 1.
    Read();
    CVocab* type = Type("Radios");
    Handle msta = type->Res(kVocabMSTA);
    LoadResource(msta);
    int32_t at = kMstaFirstRecord;
    const int groups[] = {0, 1, 0, 1};
    for (int g : groups) {
        reinterpret_cast<unsigned char*>(*msta)[at + 1] = static_cast<unsigned char>(g);
        at += ItemRecordLength(reinterpret_cast<unsigned char*>(*msta) + at);
    }
    HNoPurge(msta);
    CBlock* b = Place("Radios");
    Ptr d = b->BlockContext() + b->HeaderSize();
    EXPECT_EQ(At<int16_t>(d, 0), 1);
    EXPECT_EQ(At<int16_t>(d, 2), 1);
    EXPECT_EQ(At<int16_t>(d, 4), 0);
    EXPECT_EQ(At<int16_t>(d, 6), 0);
    b->Dispose();
}

TEST_F(BlockCreation, StartOffsetKeepsEarlierValues) {
    BlockTypeDescription s;
    s.name = "Grow";
    s.items = {{5, 1, "A"}, {5, 2, "B"}, {2, 3, "C"}};
    AddType(s);
    Read();
    CBlock* b = Place("Grow");
    Ptr d = b->BlockContext() + b->HeaderSize();
    const double mark = 7.5;
    std::memcpy(d, &mark, 8);
    std::memcpy(d + 8, &mark, 8);
    const int16_t one = 9;
    std::memcpy(d + 16, &one, 2);
    b->CreateData0(Type("Grow")->Res(kVocabMSTA), d, 8);
    EXPECT_EQ(At<double>(d, 0), 7.5);                  // before the start: kept
    EXPECT_EQ(BlockCreationBits(At<double>(d, 8)), kDoubleNanUBits);   // at the start: default
    EXPECT_EQ(At<int16_t>(d, 16), 0);
    b->Dispose();
}

TEST_F(BlockCreation, DefaultsLieWhereTheItemTableSaysTheyDo) {
    // A text field of 0xFFFF characters takes 65,535 bytes: the number after it gets its
    // default at the offset that looking it up by name gives.
    BlockTypeDescription s;
    s.name = "Wide";
    s.items = {{8, 1, "Long", 0xFFFF}, {5, 2, "After"}};
    AddType(s);
    Read();
    CBlock* b = Place("Wide");
    Handle msta = Type("Wide")->Res(kVocabMSTA);
    int32_t offset = 0;
    int16_t item = 0;
    ASSERT_EQ(GetMstaNameOffset(msta, reinterpret_cast<ConstStr255Param>("\x05" "After"), nullptr, &offset,
                                &item, nullptr),
              5);
    EXPECT_EQ(offset, 65535);
    Ptr d = b->BlockContext() + b->HeaderSize();
    EXPECT_EQ(At<uint8_t>(d, 0), 0);                               // the empty text
    EXPECT_EQ(BlockCreationBits(At<double>(d, offset)), kDoubleNanUBits);      // the number's NoValue
    b->Dispose();
}

TEST_F(BlockCreation, ConnectorsOwnStorageNodesUntilDisposed) {
    BlockTypeDescription s;
    s.name = "Two";
    s.cons = {{0, 15}, {1, 15}};
    s.items = {{5, 1, "V"}};
    AddType(s);
    Read();
    CBlock* b = Place("Two");
    const int32_t n0 = b->GetNode(0), n1 = b->GetNode(1);
    EXPECT_LT(n0, 0);
    EXPECT_LT(n1, 0);
    EXPECT_NE(n0, n1);
    EXPECT_EQ(SlotInUse(n0), 1);
    EXPECT_EQ(b->GetNode(2), 0);   // past the connectors
    EXPECT_EQ(b->GetNetList(0), nullptr);
    EXPECT_EQ(b->GetConInOut(1), 1);
    EXPECT_EQ(b->GetConType(0), 15);

    // Loading the code records each connector's value address in the header.
    EXPECT_EQ(b->LoadMod(0), 1);   // never compiled: nothing to call
    b->LoadMod(0);
    b->RelinkAllNodes();
    *ws_->ValueSlot(-n1) = 4.25;
    EXPECT_EQ(b->GetIndexedConVal(1), 4.25);
    b->SetIndexedConVal(0, -2.0);
    EXPECT_EQ(*ws_->ValueSlot(-n0), -2.0);

    b->Dispose();
    EXPECT_EQ(SlotInUse(n0), 0);
    EXPECT_EQ(SlotInUse(n1), 0);
}

TEST_F(BlockCreation, IconFrameAndNoDialogItems) {
    BlockTypeDescription s;
    s.name = "Icon";
    s.icon = Rect{10, 20, 42, 70};
    s.items = {{5, 1, "V"}};
    AddType(s);
    Read();
    CBlock* b = Place("Icon", Point{100, 200});
    EXPECT_EQ(b->modWhere.top, 100);
    EXPECT_EQ(b->modWhere.left, 200);
    EXPECT_EQ(b->modWhere.bottom, 132);
    EXPECT_EQ(b->modWhere.right, 250);
    b->Dispose();

    // A block type without dialog items gives a block without data handle 0.
    CVocab* type = Type("Icon");
    Handle msta = type->res[kVocabMSTA];
    type->res[kVocabMSTA] = nullptr;
    CBlock* bare = Place("Icon");
    EXPECT_EQ(bare->DataHandle(0), nullptr);
    EXPECT_EQ(bare->BlockContext(), nullptr);
    bare->RelinkAllNodes();
    bare->Dispose();
    type->res[kVocabMSTA] = msta;
}

TEST_F(BlockCreation, LabelIsCutToFifteenCharacters) {
    BlockTypeDescription s;
    s.name = "Lab";
    s.items = {{5, 1, "V"}};
    AddType(s);
    Read();
    CBlock* b = Place("Lab");
    Str255 text;
    std::memcpy(text, PStr("twenty characters!!!").s, 21);
    b->SetLabel(text);
    EXPECT_EQ(text[0], 15);   // the caller's string is shortened too
    Str255 got;
    b->GetLabel(got);
    EXPECT_EQ(ToString(got), "twenty characte");
    b->GetName(got);
    EXPECT_EQ(ToString(got), "Lab");
    b->Dispose();
}

}  // namespace
