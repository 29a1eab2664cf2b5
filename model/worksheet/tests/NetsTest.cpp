// model/worksheet/tests/NetsTest.cpp
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/tests/WorksheetTestSupport.h"
#include "shell/ByteOrder.h"

namespace {

using namespace modeltest;

using Nets = WorksheetTest;

// Gives a list tied to no worksheet and no value slot, for tests that handle wires directly. The
// caller disposes it.
CNetList* PlainNet() {
    CNetList* net = new CNetList;
    net->INetList(nullptr, 0, 0, 0);
    return net;
}

TEST_F(Nets, RecordsAndIndexes) {
    CNetList* net = PlainNet();
    NetRec2 w;
    // The filler shows that GetNet really clears the record for index 0, as leftover bytes would
    // otherwise not be zero.
    std::memset(&w, 0xAB, sizeof w);
    net->GetNet(0, &w);
    EXPECT_EQ(w.objA, nullptr);
    EXPECT_EQ(w.attributes, 0u);
    net->RemoveNet(1);   // empty: nothing happens
    TestBlock* a = Block({{1, 15}, {0, 15}});
    TestBlock* b = Block({{0, 15}});
    // The attributes 1, 2 and 3 serve as labels, by which a wire is recognised after it has
    // changed its index.
    NetRec2 w1 = {1, a, b, 0, 0, 0}, w2 = {2, a, b, 1, 0, 0}, w3 = {3, b, a, 0, 0, 0};
    net->AppendNet(&w1);
    net->AppendNet(&w2);
    net->AppendNet(&w3);
    net->RemoveNet(0);
    EXPECT_EQ(net->GetNumItems(), 3);
    NetRec2 same = {99, a, b, 1, 0, 0xFFFF};   // attributes and flags are not compared
    EXPECT_EQ(net->GetNetIndex(&same), 2);
    // Both ends of a wire count: b's connector 0 is objB in the first two wires and objA in the
    // third. The second wire leaves a at connector 1, so a's connector 0 has only two.
    EXPECT_EQ(net->CountWiresToCon(b, 0), 3);
    EXPECT_EQ(net->CountWiresToCon(a, 0), 2);
    // Removal does not keep the order: wire 3 is now at index 2, so an index held across a removal
    // may name another wire.
    net->RemoveTheNet(&same);   // the last wire moves into its place
    EXPECT_EQ(net->GetNumItems(), 2);
    net->GetNet(2, &w);
    EXPECT_EQ(w.attributes, 3u);
    EXPECT_EQ(GetHandleSize(net->data), 2 * static_cast<Size>(sizeof(NetRec2)));
    // The sign is dropped on storing, so a negative node number and its slot number give the same
    // index.
    net->SetNodeStorageIndex(-7);
    EXPECT_EQ(net->GetNodeStorageIndex(), 7);
    // The list never owned slot 7, so it gives up the index before it is disposed.
    net->SetNodeStorageIndex(0);
    net->Dispose();
}

TEST_F(Nets, EndpointTableOutputFirstEachConnectorOnce) {
    TestBlock* in1 = Block({{0, 15}});
    TestBlock* in2 = Block({{0, 15}});
    TestBlock* out = Block({{1, 15}});
    CDotBlock* dot = new CDotBlock;
    dot->IDotBlock(ws_, Point{50, 50});
    dot->PutInBlockLists(false);
    ASSERT_EQ(Connect(in1, 0, dot, 0), 1);
    ASSERT_EQ(Connect(dot, 0, in2, 0), 1);
    ASSERT_EQ(Connect(in1, 0, out, 0), 1);   // in1 now in three places: two wires
    // The three calls have merged everything into one net of three wires. The dot only passes the
    // connection on, which leaves in1, in2 and out as endpoints.
    CNetList* net = ws_->NetAt(out->node[0]);
    net->OptimizeNetList();
    ASSERT_EQ(net->endpointCount, 3);
    EXPECT_EQ(net->EndpointAt(0)->obj, out);
    EXPECT_EQ(net->optimised, 1);
    // The endpoint table lies in the same handle as the wires, directly behind them, so its start
    // depends on the number of wires.
    EXPECT_EQ(net->endpointStart, 3 * static_cast<int32_t>(sizeof(NetRec2)));
    EXPECT_EQ(GetHandleSize(net->data),
              3 * static_cast<Size>(sizeof(NetRec2)) + 3 * static_cast<Size>(sizeof(BlockCon)));

    struct Case {
        int16_t mode;
        CWorkShtObj* sender;
        std::vector<CWorkShtObj*> receivers;
    };
    // A sender does not hear its own message. That is why in1, itself an input, reaches only in2
    // with kToInputs, and out and in2 with kToAll.
    const Case cases[] = {
        {kToInputs, out, {in1, in2}},
        {kToOutput, in1, {out}},
        {kToAll, in1, {out, in2}},
        {kToInputs, in1, {in2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        ReceivedLog().clear();
        EXPECT_FALSE(net->NetSendConnectorMsg(c.mode, c.sender, 0));
        std::vector<CWorkShtObj*> got;
        for (const Received& r : ReceivedLog()) got.push_back(r.obj);
        // Both lists are sorted by address because only the set of receivers matters here, not
        // their order.
        std::sort(got.begin(), got.end());
        std::vector<CWorkShtObj*> want = c.receivers;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
    // The stop flag ends a delivery after the first receiver.
    ReceivedLog().clear();
    // Two inputs would receive this message. The flag is already set when the delivery starts, yet
    // one receiver is still served. It is global, so it must be cleared before the next message.
    gConMessageBreak = true;
    EXPECT_FALSE(net->NetSendConnectorMsg(kToInputs, out, 0));
    gConMessageBreak = false;
    EXPECT_EQ(ReceivedLog().size(), 1u);

    // The first receiver of messages can be chosen.
    net->GetConMsgsFirst(in2, 0);
    // The chosen receiver moves to entry 1, not 0: the first place stays with the output.
    EXPECT_EQ(net->EndpointAt(0)->obj, out);
    EXPECT_EQ(net->EndpointAt(1)->obj, in2);

    // The answer of a receiver comes back as the result of the whole call, so 7 here replaces the
    // 1 that a net without endpoints gives.
    in2->answer = 7;
    EXPECT_EQ(net->NetSendConnectionMakeMsg(), 7);
    ASSERT_EQ(in2->messageCount, 1);
    EXPECT_EQ(in2->messages[0], 18);
    // A change of the wires makes the table stale.
    NetRec2 w;
    net->GetNet(1, &w);
    net->SetNet(1, &w);
    net->AppendNet(&w);
    EXPECT_EQ(net->optimised, 0);
    // Takes away the duplicate appended above, which leaves the three original wires.
    net->RemoveNet(4);
}

// A net of many wires (one output wired to 39 inputs, one of them also wired through a dot
// to a fortieth) lists each connector once, the output first, as a small one does.
TEST_F(Nets, ALargeNetListsEachConnectorOnceOutputFirst) {
    TestBlock* out = Block({{1, 15}});
    std::vector<TestBlock*> inputs;
    for (int i = 0; i < 40; ++i) inputs.push_back(Block({{0, 15}}));
    CDotBlock* dot = new CDotBlock;
    dot->IDotBlock(ws_, Point{50, 50});
    dot->PutInBlockLists(false);
    // The dot's two wires come before the output is connected, so the output does not stand first
    // among the wires by chance.
    ASSERT_EQ(Connect(inputs[5], 0, dot, 0), 1);
    ASSERT_EQ(Connect(dot, 0, inputs[6], 0), 1);
    ASSERT_EQ(Connect(inputs[0], 0, out, 0), 1);
    // Input 6 is skipped because it is reached only through the dot. That makes 3 + 38 = 41 wires,
    // and the endpoints are 40 inputs and one output, also 41.
    for (int i = 1; i < 40; ++i)
        if (i != 6) ASSERT_EQ(Connect(out, 0, inputs[i], 0), 1);
    CNetList* net = ws_->NetAt(out->node[0]);
    ASSERT_GT(net->GetNumItems(), 40);
    net->OptimizeNetList();
    ASSERT_EQ(net->endpointCount, 41);
    EXPECT_EQ(net->EndpointAt(0)->obj, out);
    std::vector<CWorkShtObj*> want;
    // The expected set is gathered from the wires themselves, each object once, as an independent
    // check on the table.
    for (int32_t k = 1; k <= net->GetNumItems(); ++k) {
        NetRec2 w;
        net->GetNet(k, &w);
        for (CWorkShtObj* end : {w.objA, w.objB})
            if (end != out && end != dot && std::find(want.begin(), want.end(), end) == want.end()) want.push_back(end);
    }
    std::vector<CWorkShtObj*> got;
    for (int32_t i = 1; i < net->endpointCount; ++i) got.push_back(net->EndpointAt(i)->obj);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST_F(Nets, NetOfDotsAndTextsHasNoEndpoints) {
    CDotBlock* dot = new CDotBlock;
    dot->IDotBlock(ws_, Point{10, 10});
    dot->PutInBlockLists(false);
    CTextBlock* text = new CTextBlock;
    Rect r = {0, 100, 20, 160};
    text->ITextBlock(&r, ws_);
    text->PutInBlockLists(false);
    ASSERT_EQ(Connect(dot, 0, text, 0), 1);
    CNetList* net = ws_->NetAt(dot->node);
    // With nobody to receive it, a message returns true in all three modes, where the deliveries
    // to real endpoints above return false. The null sender does not matter here.
    for (int16_t mode : {kToInputs, kToOutput, kToAll})
        EXPECT_TRUE(net->NetSendConnectorMsg(mode, nullptr, 0));
    EXPECT_EQ(net->endpointCount, 0);
    EXPECT_EQ(net->NetSendConnectionMakeMsg(), 1);
    EXPECT_EQ(net->CalcNodeConType(), kAnyConType);
    EXPECT_EQ(net->CalcNodeInOut(), 0);
}

TEST_F(Nets, CopyOwnsItsWiresAndNoSlot) {
    TestBlock* a = Block({{1, 14}});
    TestBlock* b = Block({{0, 15}});
    ASSERT_EQ(Connect(a, 0, b, 0), 1);
    CNetList* net = ws_->NetAt(a->node[0]);
    CNetList* copy = static_cast<CNetList*>(net->Copy());
    EXPECT_EQ(copy->GetNodeStorageIndex(), 0);
    EXPECT_NE(copy->data, net->data);
    EXPECT_EQ(copy->GetNumItems(), 1);
    // The output has type 14 and the input 15; the net carries 14, and the copy takes it over.
    EXPECT_EQ(copy->GetNodeConType(), 14);
    copy->RemoveNet(1);
    EXPECT_EQ(net->GetNumItems(), 1);
    int32_t slot = net->GetNodeStorageIndex();
    copy->Dispose();   // releases no slot
    EXPECT_EQ(ws_->ValueSlot(slot) != nullptr, true);
    // GetNewStorageNode returns a free slot as a negative number. Had disposing the copy released
    // the slot of the original, that slot could be handed out again here.
    EXPECT_NE(ws_->GetNewStorageNode(), -slot);
}

TEST_F(Nets, SplitMovesWhatIsReachable) {
    TestBlock* a = Block({{1, 15}});
    TestBlock* b = Block({{0, 15}});
    TestBlock* c = Block({{0, 15}});
    CNetList* source = PlainNet();
    CNetList* target = PlainNet();
    // The wires form the chain a, b, c, joined at b's connector 0. They exist only in the source
    // list; the blocks themselves are not connected.
    NetRec2 ab = {0, a, b, 0, 0, 0}, bc = {0, b, c, 0, 0, 0};
    source->AppendNet(&ab);
    source->AppendNet(&bc);
    ws_->SplitNode(source, target, c, 1);   // no wire at that connector
    EXPECT_EQ(target->GetNumItems(), 0);
    // Starting from c, the wire to b is found first, and through b the wire to a. Both move, which
    // leaves the source empty but still to be disposed.
    ws_->SplitNode(source, target, c, 0);
    EXPECT_EQ(target->GetNumItems(), 2);
    EXPECT_EQ(source->GetNumItems(), 0);
    source->Dispose();
    target->Dispose();
}

TEST(StoredWires, FieldsByteOrderAndOldColours) {
    // Connector 250 lies above 127, so it comes back right only if the byte is read as unsigned.
    NetRec2 wire = {0x80A0F1C0u, nullptr, nullptr, 3, 250, 0x4C00};
    uint8_t stored[kStoredWireSize];
    WriteStoredWire(wire, 12, 345, stored);
    EXPECT_EQ(stored[12], 3);
    EXPECT_EQ(stored[13], 250);
    // Only the fields wider than a byte are turned round; the connector numbers in bytes 12 and 13
    // keep their places.
    ByteSwapNet(stored);   // as a big-endian machine wrote it
    EXPECT_EQ(stored[12], 3);
    NetRec2 back;
    // Passing true undoes the swap. Object number 345 is 0x159 and needs two bytes, so a wrong
    // order would show. Colour index 0xA0 also survives, as no colour is replaced at this level.
    ReadStoredWire(stored, true, &back);
    EXPECT_EQ(back.attributes, wire.attributes);
    EXPECT_EQ(reinterpret_cast<intptr_t>(back.objA), 12);
    EXPECT_EQ(reinterpret_cast<intptr_t>(back.objB), 345);
    EXPECT_EQ(back.flags, 0x4C00);
    EXPECT_EQ(back.conB, 250);
}

}  // namespace
