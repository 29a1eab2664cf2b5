// model/worksheet/tests/ConnectionsTest.cpp
#include <gtest/gtest.h>

#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/tests/WorksheetTestSupport.h"

namespace {

using namespace modeltest;

using Connections = WorksheetTest;

// Joining an output of type 15 to an input of type 14 has to leave one net holding one wire, with
// the output mark taken from one end and the type from the other. The values on both sides are
// read before and after the join to show what each end gives up.
TEST_F(Connections, OutputToInputMakesOneNet) {
    TestBlock* src = Block({{1, 15}});
    TestBlock* dst = Block({{0, 14}});
    // Until a connector is on a net, its node holds the negated number of its storage slot. Both
    // slots are noted here because the join overwrites the nodes with a positive net number.
    int32_t srcSlot = -src->node[0], dstSlot = -dst->node[0];
    ASSERT_EQ(Connect(src, 0, dst, 0), 1);
    EXPECT_GT(src->node[0], 0);
    EXPECT_EQ(src->node[0], dst->node[0]);
    CNetList* net = ws_->NetAt(src->node[0]);
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->GetNumItems(), 1);
    // Type 15 gives way to the more specific type at the other end, so the net becomes 14 although
    // the source was placed as 15.
    EXPECT_EQ(net->GetNodeConType(), 14);
    EXPECT_EQ(net->GetNodeInOut(), 1);
    EXPECT_EQ(net->GetNodeStorageIndex(), srcSlot);   // the lower net number survives
    EXPECT_EQ(src->wireCount, 1);
    EXPECT_EQ(dst->wireCount, 1);
    NetRec2 w;
    net->GetNet(1, &w);
    // Both ends are flagged as blocks, but only the A end carries an output flag, since src is the
    // output and was passed first.
    EXPECT_EQ(w.flags, netflag::kABlock | netflag::kAOutput | netflag::kBBlock);
    EXPECT_EQ((w.attributes & netattr::kKindMask) >> netattr::kKindShift, 1u);   // type 14
    // dst's own slot went with its net.
    EXPECT_EQ(ws_->GetNewStorageNode(), -dstSlot);
    EXPECT_TRUE(AlertTexts().empty());
}

// Each row builds its two ends, optionally puts them on nets first, and then tries a single join.
// A connector is written as {1 for output or 0 for input, type}. A refused join must leave the
// wire count of a and any existing net numbers unchanged.
TEST_F(Connections, RuleTable) {
    struct Case {
        const char* what;
        std::vector<Connector> a, b;   // one connector each
        bool textA, textB;             // text objects instead of blocks
        int preA, preB;                // an output block already joined to a / b (0/1)
        bool sameNet;                  // a and b already joined through a third block
        const char* alert;             // "" refused silently, nullptr accepted
    };
    // In the row where both nets hold outputs, the connectors being joined are inputs themselves,
    // so the refusal has to come from what their nets contain. The two rows with an empty alert
    // repeat a refused situation with text objects at both ends, where no message is shown.
    const Case cases[] = {
        {"two outputs", {{1, 15}}, {{1, 15}}, false, false, 0, 0, false, "two outputs"},
        {"both nets hold outputs", {{0, 15}}, {{0, 15}}, false, false, 1, 1, false, "both have outputs"},
        {"two texts on output nets", {}, {}, true, true, 1, 1, false, ""},
        {"types 14 and 16", {{0, 14}}, {{1, 16}}, false, false, 0, 0, false, "types differ"},
        {"type 15 joins anything", {{0, 15}}, {{1, 16}}, false, false, 0, 0, false, nullptr},
        {"already one net", {{0, 15}}, {{0, 15}}, false, false, 0, 0, true, "already connected"},
        {"two texts in one net", {}, {}, true, true, 0, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is emptied before the setup and not again before the join under test, so an
        // alert raised while preparing a row would also break the counts below.
        dialogs::ClearAlertLog();
        CWorkShtObj* a;
        CWorkShtObj* b;
        if (c.textA) {
            CTextBlock* t = new CTextBlock;
            Rect r = {0, 0, 20, 60};
            t->ITextBlock(&r, ws_);
            t->PutInBlockLists(false);
            a = t;
        } else {
            a = Block(c.a);
        }
        if (c.textB) {
            CTextBlock* t = new CTextBlock;
            Rect r = {50, 0, 70, 60};
            t->ITextBlock(&r, ws_);
            t->PutInBlockLists(false);
            b = t;
        } else {
            b = Block(c.b);
        }
        if (c.preA) {
            // The helper output has type 15, so preparing the net cannot fail on a type mismatch
            // with the end it is joined to.
            ASSERT_EQ(Connect(Block({{1, 15}}), 0, a, 0), 1);
        }
        if (c.preB) {
            ASSERT_EQ(Connect(Block({{1, 15}}), 0, b, 0), 1);
        }
        if (c.sameNet) {
            // The hub is an input, so it puts a and b on one net without adding an output to it.
            // There is no direct wire between a and b, which means the refusal depends on the
            // shared net and not on a duplicate wire.
            TestBlock* hub = Block({{0, 15}});
            ASSERT_EQ(Connect(hub, 0, a, 0), 1);
            ASSERT_EQ(Connect(hub, 0, b, 0), 1);
        }
        // These are taken after the setup joins, because those joins already change the nodes and
        // wire counts.
        int32_t nodeA = a->GetNode(0), nodeB = b->GetNode(0);
        int16_t wiresA = a->wireCount;
        unsigned char result = Connect(a, 0, b, 0);
        std::vector<std::string> alerts = AlertTexts();
        if (c.alert == nullptr) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(a->wireCount, wiresA);
        if (*c.alert == 0) {
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0], c.alert);
        }
        // Only a positive node is a net number that must survive the refusal. A connector that was
        // not on a net yet is deliberately not compared.
        if (nodeA > 0) {
            EXPECT_EQ(a->GetNode(0), nodeA);
        }
        if (nodeB > 0) {
            EXPECT_EQ(b->GetNode(0), nodeB);
        }
    }
}

// The two blocks are type 15 inputs and neither net has an output, so the output and type rules
// would let them join. The connector text already present on each side is the only ground for
// refusal.
TEST_F(Connections, TwoConnectorTextsRefused) {
    auto conText = [&](int16_t top) {
        CConTextBlock* t = new CConTextBlock;
        Rect r = {top, 0, static_cast<int16_t>(top + 20), 60};
        t->ITextBlock(&r, ws_);
        t->PutInBlockLists(false);
        return t;
    };
    CConTextBlock* t1 = conText(0);
    CConTextBlock* t2 = conText(50);
    TestBlock* b1 = Block({{0, 15}});
    TestBlock* b2 = Block({{0, 15}});
    ASSERT_EQ(Connect(t1, 0, b1, 0), 1);
    ASSERT_EQ(Connect(t2, 0, b2, 0), 1);
    EXPECT_EQ(Connect(b1, 0, b2, 0), 0);
    ASSERT_EQ(AlertTexts().size(), 1u);
    EXPECT_EQ(AlertTexts()[0], "two named");
}

TEST_F(Connections, ConnectorOutOfRangeSelectsTheBlock) {
    TestBlock* a = Block({{1, 15}}, {0, 0, 40, 40}, "Source");
    TestBlock* b = Block({{0, 15}});
    // The block has one connector, so index 3 is out of range. The result is still 1 even though
    // no wire is made, so the result alone does not prove a connection; the node and wire count
    // below do.
    EXPECT_EQ(Connect(a, 3, b, 0), 1);
    ASSERT_EQ(AlertTexts().size(), 1u);
    EXPECT_EQ(AlertTexts()[0], "no such connector [0]Source");
    EXPECT_EQ(a->selected, 1);
    EXPECT_LT(a->node[0], 0);   // nothing connected
    EXPECT_EQ(a->wireCount, 0);
    EXPECT_EQ(Connect(a, 0, a, 0), 0);   // a connector to itself
}

TEST_F(Connections, MergingNets7And3Keeps3) {
    // Eight unconnected inputs, each given its own net: nets 1 to 8 in order.
    std::vector<TestBlock*> blocks;
    for (int i = 1; i <= 8; ++i) {
        TestBlock* b = Block({{0, 15}});
        // The test stores the returned net number in the node itself, so each input sits on a
        // wireless net whose number is one more than its index in the vector.
        b->node[0] = b->GetRealNode(0);
        ASSERT_EQ(b->node[0], i);
        blocks.push_back(b);
    }
    // Both slots must be read before the join, since net 7 can no longer be looked up afterwards.
    int32_t slot3 = ws_->NetAt(3)->GetNodeStorageIndex();
    int32_t slot7 = ws_->NetAt(7)->GetNodeStorageIndex();
    // The block on net 7 is passed first, which shows that the survivor is chosen by the lower
    // number and not by argument order.
    ASSERT_EQ(Connect(blocks[6], 0, blocks[2], 0), 1);
    EXPECT_EQ(blocks[6]->node[0], 3);
    EXPECT_EQ(blocks[2]->node[0], 3);
    EXPECT_EQ(ws_->NetAt(7), nullptr);
    EXPECT_EQ(ws_->nets->NthItem(7), nullptr);
    EXPECT_EQ(ws_->NetAt(3)->GetNodeStorageIndex(), slot3);
    EXPECT_EQ(ws_->NetAt(3)->GetNumItems(), 1);
    // Net 7's slot was released: the next request finds it.
    EXPECT_EQ(ws_->GetNewStorageNode(), -slot7);
    // The emptied net slot is reused by the next net.
    TestBlock* late = Block({{0, 15}});
    // Eight nets were made, so a list that only grew would give 9; getting 7 shows that the empty
    // entry is filled first.
    EXPECT_EQ(late->GetRealNode(0), 7);
}

// A join visits only the wires it adds: whichever net survives, every end of the joined
// net carries its node, every wire its kind, and a connector text joined last still
// counts for the whole net.
TEST_F(Connections, EveryEndOfAJoinedNetHasItsNodeAndKind) {
    // Wires are numbered from 1. The expected kind is worked out from the type of the net, so a
    // wire left with the kind it had before a join is caught. A fatal assertion in here leaves
    // only the lambda, and the test itself carries on.
    auto expectWhole = [&](CNetList* net, int32_t node, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_NE(net, nullptr);
        const uint32_t kind = static_cast<uint32_t>(NetKindOfType(net->GetNodeConType()));
        for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
            NetRec2 w;
            net->GetNet(i, &w);
            EXPECT_EQ(w.objA->GetNode(w.conA), node) << "wire " << i;
            EXPECT_EQ(w.objB->GetNode(w.conB), node) << "wire " << i;
            EXPECT_EQ((w.attributes & netattr::kKindMask) >> netattr::kKindShift, kind) << "wire " << i;
        }
    };
    // Inputs placed first hold the low net numbers; a source of any type fans out to them.
    std::vector<TestBlock*> inputs;
    for (int i = 0; i < 6; ++i) inputs.push_back(Block({{0, 15}}));
    TestBlock* source = Block({{1, 15}});
    ASSERT_EQ(Connect(source, 0, inputs[5], 0), 1);
    for (int i = 4; i >= 2; --i) ASSERT_EQ(Connect(source, 0, inputs[i], 0), 1);   // the big net absorbed each time
    expectWhole(ws_->NetAt(source->node[0]), source->node[0], "fan-out into lower nets");
    // One wire each to inputs 5, 4, 3 and 2.
    EXPECT_EQ(ws_->NetAt(source->node[0])->GetNumItems(), 4);

    // A typed input joins: the whole net takes its kind.
    TestBlock* typed = Block({{0, 14}});
    ASSERT_EQ(Connect(source, 0, typed, 0), 1);
    EXPECT_EQ(ws_->NetAt(source->node[0])->GetNodeConType(), 14);
    expectWhole(ws_->NetAt(source->node[0]), source->node[0], "typed input");

    // A wire between two inputs of a second net, then that net joined to the first.
    ASSERT_EQ(Connect(inputs[0], 0, inputs[1], 0), 1);
    // Inputs 0 and 1 already share a net with one wire, so this join brings in an end that the new
    // wire does not touch, and that end must be renumbered too.
    ASSERT_EQ(Connect(source, 0, inputs[0], 0), 1);
    expectWhole(ws_->NetAt(source->node[0]), source->node[0], "two nets joined");
    // Four wires to the first inputs, one to the typed input, one between inputs 0 and 1, and the
    // one that joined the two nets make 7.
    EXPECT_EQ(ws_->NetAt(source->node[0])->GetNumItems(), 7);

    // A connector text joined as the last wire: a second one is refused for the net.
    CConTextBlock* named = new CConTextBlock;
    Rect r = {200, 0, 220, 60};
    named->ITextBlock(&r, ws_);
    named->PutInBlockLists(false);
    ASSERT_EQ(Connect(named, 0, inputs[1], 0), 1);
    // The text is wired to input 1, not to the source, yet asking from the source must still find
    // it.
    EXPECT_TRUE(ws_->NetAt(source->node[0])->HasConText(source));
    CConTextBlock* other = new CConTextBlock;
    Rect r2 = {300, 0, 320, 60};
    other->ITextBlock(&r2, ws_);
    other->PutInBlockLists(false);
    TestBlock* elsewhere = Block({{0, 15}});
    ASSERT_EQ(Connect(other, 0, elsewhere, 0), 1);
    // The log is cleared so that the single alert counted below belongs to the refused join.
    dialogs::ClearAlertLog();
    EXPECT_EQ(Connect(source, 0, elsewhere, 0), 0);
    ASSERT_EQ(AlertTexts().size(), 1u);
    EXPECT_EQ(AlertTexts()[0], "two named");
}

TEST_F(Connections, CuttingSplitsTheNet) {
    TestBlock* a = Block({{1, 15}});
    TestBlock* b = Block({{0, 16}});
    ASSERT_EQ(Connect(a, 0, b, 0), 1);
    // The net number and slot are kept from before the cut, to tell which half inherits them.
    int32_t node = a->node[0];
    int32_t slot = ws_->NetAt(node)->GetNodeStorageIndex();
    *ws_->ValueSlot(slot) = 7.5;
    NetRec2 w = {0, a, b, 0, 0, 0};
    ASSERT_EQ(ws_->CutWire(&w), 1);
    CNetList* netA = ws_->NetAt(a->node[0]);
    CNetList* netB = ws_->NetAt(b->node[0]);
    ASSERT_NE(netA, nullptr);
    ASSERT_NE(netB, nullptr);
    // The output side keeps the old net number and slot, while the input side moves to a new net
    // and returns to its own type 16. A net may remain with no wires at all, as the one on a's
    // side does here.
    EXPECT_EQ(a->node[0], node);
    EXPECT_NE(b->node[0], node);
    EXPECT_EQ(netA->GetNumItems(), 0);
    EXPECT_EQ(netA->GetNodeInOut(), 1);
    EXPECT_EQ(netB->GetNodeConType(), 16);
    EXPECT_EQ(netA->GetNodeStorageIndex(), slot);
    // The 7.5 stored before the cut must be gone even though this side kept the same slot: a cut
    // resets the values of both halves.
    EXPECT_EQ(*ws_->ValueSlot(netA->GetNodeStorageIndex()), 0.0);
    EXPECT_EQ(*ws_->ValueSlot(netB->GetNodeStorageIndex()), 0.0);
    EXPECT_EQ(a->wireCount, 0);
    EXPECT_EQ(ws_->CutWire(&w), 0);   // no such wire any more
    ASSERT_EQ(AlertTexts().size(), 1u);
    // Only the start of the message is compared, because rfind with position 0 matches nowhere but
    // at the beginning.
    EXPECT_EQ(AlertTexts()[0].rfind("Internal error deleting connection. Netlist was not found.", 0), 0u);
}

TEST_F(Connections, CutKeepsTheOldSlotOnTheConnectorTextsSide) {
    TestBlock* a = Block({{0, 15}});
    CConTextBlock* t = new CConTextBlock;
    Rect r = {0, 100, 20, 160};
    t->ITextBlock(&r, ws_);
    t->PutInBlockLists(false);
    TestBlock* c = Block({{1, 15}});
    ASSERT_EQ(Connect(a, 0, t, 0), 1);
    ASSERT_EQ(Connect(t, 0, c, 0), 1);
    int32_t slot = ws_->NetAt(a->node[0])->GetNodeStorageIndex();
    // The chain is a, t, c, and the cut falls between a and t. The half with the text, which also
    // holds the output c, keeps the slot although a is named first in the record.
    NetRec2 w = {0, a, t, 0, 0, 0};
    ASSERT_EQ(ws_->CutWire(&w), 1);
    EXPECT_EQ(ws_->NetAt(t->node)->GetNodeStorageIndex(), slot);
    EXPECT_NE(ws_->NetAt(a->node[0])->GetNodeStorageIndex(), slot);
    EXPECT_EQ(ws_->NetAt(t->node)->GetNumItems(), 1);
    EXPECT_EQ(c->node[0], t->node);
}

TEST_F(Connections, RightAngleConnectionThroughTwoDots) {
    TestBlock* a = Block({{1, 15}}, {0, 0, 40, 40});
    TestBlock* b = Block({{0, 15}}, {100, 200, 140, 240});
    NetRec2 w = {kPlainConnection, a, b, 0, 0, 0};
    CDotBlock* d1 = nullptr;
    CDotBlock* d2 = nullptr;
    ASSERT_EQ(ws_->MakeRightAngleCon(&w, false, &d1, &d2), 1);
    ASSERT_NE(d1, nullptr);
    ASSERT_NE(d2, nullptr);
    // End points (4, 36) and (104, 204): the middle column lies at 36 + 84.
    EXPECT_EQ(d1->modWhere.top + kDotRadius, 4);
    // The end points are 168 apart horizontally, from 36 to 204, and half of that is 84, giving
    // column 120. The radius is added because modWhere holds the corner of the dot and not its
    // centre.
    EXPECT_EQ(d1->modWhere.left + kDotRadius, 120);
    EXPECT_EQ(d2->modWhere.top + kDotRadius, 104);
    EXPECT_EQ(d2->modWhere.left + kDotRadius, 120);
    EXPECT_EQ(d1->routingKind, 1);
    EXPECT_EQ(d2->routingKind, 4);
    CNetList* net = ws_->NetAt(a->node[0]);
    ASSERT_NE(net, nullptr);
    // The wires run from a to the first dot, on to the second dot, and then to b, so each dot has
    // two.
    EXPECT_EQ(net->GetNumItems(), 3);
    EXPECT_EQ(b->node[0], a->node[0]);
    EXPECT_EQ(d1->wireCount, 2);

    // The path between the two blocks, found through the dots.
    CWorkSht* where = nullptr;
    // The search takes block numbers one below globalIndex, together with a connector number for
    // each end.
    CNetList* path = ws_->FindNetsBetweenBlocks(a->globalIndex - 1, 0, b->globalIndex - 1, 0, &where);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(where, ws_);
    ASSERT_EQ(path->GetNumItems(), 3);
    NetRec2 first, last;
    path->GetNet(1, &first);
    path->GetNet(3, &last);
    // The wires come back in order from the first block to the second, but either end of a wire
    // may be stored as A, so both are tried.
    EXPECT_TRUE(first.objA == a || first.objB == a);
    EXPECT_TRUE(last.objA == b || last.objB == b);
    // The path is a list of its own which the caller disposes; the net on the worksheet is not
    // affected.
    path->Dispose();
    EXPECT_EQ(ws_->FindNetsBetweenBlocks(a->globalIndex - 1, 1, b->globalIndex - 1, 0, &where), nullptr);

    // Two outputs: refused before any dot is made.
    TestBlock* c = Block({{1, 15}});
    NetRec2 bad = {kPlainConnection, a, c, 0, 0, 0};
    // Counted after c is placed, so a dot left behind by the refused call would show up as a
    // difference.
    int32_t objects = ws_->objects->GetNumItems();
    EXPECT_EQ(ws_->MakeRightAngleCon(&bad, false, &d1, &d2), 0);
    // d1 still pointed to the dot from the earlier call, so this also shows that a refusal clears
    // the pointer.
    EXPECT_EQ(d1, nullptr);
    EXPECT_EQ(ws_->objects->GetNumItems(), objects);
}

}  // namespace

namespace {

using namespace modeltest;

TEST_F(Connections, PathAvoidsDeadEnds) {
    TestBlock* a = Block({{1, 15}});
    TestBlock* b = Block({{0, 15}});
    TestBlock* c = Block({{0, 15}});
    CDotBlock* dot = new CDotBlock;
    dot->IDotBlock(ws_, Point{50, 50});
    dot->PutInBlockLists(false);
    ASSERT_EQ(Connect(a, 0, dot, 0), 1);
    ASSERT_EQ(Connect(dot, 0, c, 0), 1);   // tried first, leads nowhere
    ASSERT_EQ(Connect(dot, 0, b, 0), 1);
    CWorkSht* where = nullptr;
    CNetList* path = ws_->FindNetsBetweenBlocks(a->globalIndex - 1, 0, b->globalIndex - 1, 0, &where);
    ASSERT_NE(path, nullptr);
    // The net has three wires, but the one from the dot to c must be dropped again when it leads
    // nowhere, leaving a to dot and dot to b.
    ASSERT_EQ(path->GetNumItems(), 2);
    NetRec2 first, second;
    path->GetNet(1, &first);
    path->GetNet(2, &second);
    EXPECT_TRUE((first.objA == a && first.objB == dot) || (first.objA == dot && first.objB == a));
    EXPECT_TRUE((second.objA == dot && second.objB == b) || (second.objA == b && second.objB == dot));
    path->Dispose();
    // From b back to a works the same way.
    path = ws_->FindNetsBetweenBlocks(b->globalIndex - 1, 0, a->globalIndex - 1, 0, &where);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetNumItems(), 2);
    path->Dispose();
    // Blocks on different worksheets or without such a block: none.
    EXPECT_EQ(ws_->FindNetsBetweenBlocks(a->globalIndex - 1, 0, 999, 0, &where), nullptr);
}

}  // namespace
