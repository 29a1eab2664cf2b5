// model/run/tests/SimOrderTest.cpp
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "framework/core/CList.h"
#include "model/run/RunLoop.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/tests/WorksheetTestSupport.h"

using namespace modeltest;

namespace {

// A test block whose type name can be chosen (for the executive rule).
class NamedBlock : public TestBlock {
public:
    // The descriptor is defined after the class and names TestBlock's as its base, which places
    // NamedBlock below TestBlock in the class information.
    static const __StatClassStruct classNamedBlock;
    const __StatClassStruct* KorvanGetClassInfo() const override { return &classNamedBlock; }
    // The block's own name doubles as its type name, so a test picks the type simply by naming the
    // block.
    void GetTypeName(Str255 out) override { GetName(out); }
    void DoResumeSim() override { CallMod(8, false, true); }   // as a library block sends RESUMESIM
    // Connected as a library block answers: fed by another object's output, feeding a block.
    int16_t HowConnected() override {
        bool fed = false, feeds = false;
        for (uint8_t c = 0; c < numCons; ++c) {
            CNetList* net = GetNetList(c);
            if (net == nullptr) continue;
            // Direction 0 is an input; any other value counts as an output.
            const bool input = GetConInOut(c) == 0;
            // Net records are numbered from 1, so the loop includes GetNumItems itself.
            for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
                NetRec2 w;
                net->GetNet(i, &w);
                // Either end of a wire may be something other than a block. The flags are tested
                // before objA or objB is used, and the order of the && operands below depends on
                // that.
                const bool aBlock = (w.flags & netflag::kABlock) != 0, bBlock = (w.flags & netflag::kBBlock) != 0;
                if (input) {
                    // An input is fed only by an output of another object. Two inputs joined
                    // together do not count, nor does the block's own output led back to its
                    // input.
                    fed = fed || (aBlock && w.objA != this && w.objA->GetConInOut(w.conA) != 0) ||
                          (bBlock && w.objB != this && w.objB->GetConInOut(w.conB) != 0);
                } else {
                    // An output feeds as soon as an end is some block connector other than itself,
                    // even one on this same block. A block wired only from its output to its own
                    // input therefore has feeds true and fed false, which gives state 2.
                    feeds = feeds || (aBlock && !(w.objA == this && w.conA == c)) || (bBlock && !(w.objB == this && w.conB == c));
                }
            }
        }
        // The states are 1 for unconnected, 2 for feeding only, 3 for fed only and 4 for both.
        conState = static_cast<uint8_t>(fed ? (feeds ? 4 : 3) : (feeds ? 2 : 1));
        return conState;
    }
};
inline const __StatClassStruct NamedBlock::classNamedBlock = {&TestBlock::classTestBlock, "NamedBlock"};

class SimOrder : public WorksheetTest {
public:
    using WorksheetTest::Connect;
    // A block with one input (0) and one output (1) at (left, top), named `name`.
    TestBlock* At(const char* name, int16_t left, int16_t top, std::vector<Connector> cons = {{0, 14}, {1, 15}}) {
        auto* b = new NamedBlock;
        // Rect takes top before left, the reverse of this method's parameters: At("C", 100, 0)
        // gives {0, 100, 40, 140}, a block 40 by 40.
        b->ITestBlock(ws_, Rect{top, left, static_cast<int16_t>(top + 40), static_cast<int16_t>(left + 40)},
                      cons, name);
        names_[b] = name;
        return b;
    }
    // Recalculates the order and returns the names in it, separated by spaces. List positions
    // start at 1, and each object's simIndex must equal its position, so a call also checks the
    // renumbering.
    std::string Order(int16_t setting) {
        EXPECT_FALSE(CalcSimOrders(ws_, setting));
        auto* order = static_cast<CList*>(ws_->simOrder);
        std::string out;
        for (int32_t i = 1; i <= order->GetNumItems(); ++i) {
            auto* obj = static_cast<CWorkShtObj*>(order->NthItem(i));
            EXPECT_EQ(obj->simIndex, i);
            // An object that was not made by At has no entry here, so it would appear as an empty
            // name and spoil the comparison.
            out += (out.empty() ? "" : " ") + names_[obj];
        }
        return out;
    }
    std::map<CWorkShtObj*, std::string> names_;
    using WorksheetTest::SetUp;
    using WorksheetTest::TearDown;
};

TEST_F(SimOrder, LeftToRightSortsByLeftEdgeThenTop) {
    At("C", 100, 0);
    At("B", 50, 90);
    At("A", 50, 10);
    At("Z", 10, 500);
    At("D", 50, 10);   // where A is: after it, as the worksheet has them
    // Z leads with left edge 10 and C closes with 100. A, B and D share 50, so their tops 10, 90
    // and 10 decide, and the tie of A and D falls to the order of creation.
    EXPECT_EQ(Order(kOrderLeftToRight), "Z A D B C");
    EXPECT_EQ(Order(7), "Z A D B C");   // any other setting is left to right
}

TEST_F(SimOrder, LeftToRightTellsBlocksAlreadyInOrderFromOneOutOfPlace) {
    At("A", 10, 0);
    At("B", 20, 0);
    At("C", 20, 0);   // where B is: after it, as the worksheet has them
    TestBlock* d = At("D", 5, 0);
    EXPECT_EQ(Order(kOrderLeftToRight), "D A B C");   // all in order but the last
    // The left edges now read 10, 20, 20, 30 in order of creation, so nothing has to move, and B
    // and C must keep their places despite the tie.
    d->modWhere.left = 30;
    EXPECT_EQ(Order(kOrderLeftToRight), "A B C D");   // all in order as they lie
}

TEST_F(SimOrder, CustomOrderKeepsPositionsAndPutsNewBlocksLast) {
    TestBlock* a = At("A", 10, 0);
    TestBlock* b = At("B", 20, 0);
    TestBlock* c = At("C", 30, 0);
    TestBlock* fresh = At("New", 0, 0);
    TestBlock* twin = At("Twin", 5, 0);
    a->simIndex = 3;
    b->simIndex = 1;
    c->simIndex = 2;
    // New lies furthest left, at 0, yet goes last: under the custom order an unordered index
    // counts, not the position.
    fresh->simIndex = kUnorderedSimIndex;
    twin->simIndex = 1;   // B's place too: after B, as the worksheet has them
    // Index 1 is held by B and Twin, 2 by C and 3 by A. The result is numbered 1 to 5 afresh, so
    // Twin ends up with 2.
    EXPECT_EQ(Order(kOrderCustom), "B Twin C A New");
}

TEST_F(SimOrder, FlowFollowsConnectionsRatherThanPosition) {
    struct Case {
        const char* what;
        // The lambdas capture nothing and are handed the fixture, whose At and Connect they use to
        // draw the layout.
        std::function<void(SimOrder*)> build;
        const char* expected;
    };
    std::vector<Case> cases = {
        {"a chain drawn right to left",
         [](SimOrder* t) {
             TestBlock* sink = t->At("Sink", 10, 0);
             TestBlock* mid = t->At("Mid", 50, 0);
             // Src has a single connector, its output, so that is index 0 in Connect; on the
             // two-connector blocks the output is index 1.
             TestBlock* src = t->At("Src", 200, 0, {{1, 15}});
             t->Connect(src, 0, mid, 0);
             t->Connect(mid, 1, sink, 0);
         },
         "Src Mid Sink"},
        {"unconnected blocks: before the flow on its left, at the end on its right",
         [](SimOrder* t) {
             t->At("Lone1", 0, 0);
             TestBlock* src = t->At("Src", 20, 0, {{1, 15}});
             // Lone2 at 30 lies between Src at 20 and Dst at 40, but being right of where the flow
             // starts it goes to the end instead of splitting the chain.
             t->At("Lone2", 30, 0);
             TestBlock* dst = t->At("Dst", 40, 0);
             t->Connect(src, 0, dst, 0);
         },
         "Lone1 Src Dst Lone2"},
        {"a feedback loop without a source starts at its leftmost block",
         [](SimOrder* t) {
             TestBlock* b = t->At("B", 60, 0);
             TestBlock* a = t->At("A", 20, 0);
             TestBlock* c = t->At("C", 100, 0);
             // The wires run A to C to B and back to A. Starting from A, whose left edge 20 is the
             // smallest, the flow gives A C B, although B lies left of C.
             t->Connect(a, 1, c, 0);
             t->Connect(c, 1, b, 0);
             t->Connect(b, 1, a, 0);
         },
         "A C B"},
        {"the executive comes first only when it is leftmost",
         [](SimOrder* t) {
             // Src at 0 is left of the executive at 10, so the executive gets no precedence and
             // follows the whole flow.
             TestBlock* src = t->At("Src", 0, 0, {{1, 15}});
             TestBlock* dst = t->At("Dst", 50, 0);
             t->At("My Executive", 10, 0);
             t->Connect(src, 0, dst, 0);
         },
         "Src Dst My Executive"},
        {"a leftmost executive leads",
         [](SimOrder* t) {
             TestBlock* src = t->At("Src", 20, 0, {{1, 15}});
             TestBlock* dst = t->At("Dst", 50, 0);
             t->At("EXECUTIVE", 0, 0, {});
             t->Connect(src, 0, dst, 0);
         },
         "EXECUTIVE Src Dst"},
        {"later starts come before what earlier starts reach",
         [](SimOrder* t) {
             // S1 and S2 share the left edge 0 and are taken by their tops. S2 goes in ahead of
             // D1, which S1 reaches, and D2 follows directly behind S2, hence S1 S2 D2 D1.
             TestBlock* s1 = t->At("S1", 0, 0, {{1, 15}});
             TestBlock* s2 = t->At("S2", 0, 50, {{1, 15}});
             TestBlock* d1 = t->At("D1", 100, 0);
             TestBlock* d2 = t->At("D2", 100, 50);
             t->Connect(s1, 0, d1, 0);
             t->Connect(s2, 0, d2, 0);
         },
         "S1 S2 D2 D1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty worksheet. The test framework has already called SetUp once and
        // will call TearDown once more at the end, so the pair has to run in this order to stay
        // balanced.
        TearDown();
        SetUp();
        // The keys are blocks of the previous case's worksheet.
        names_.clear();
        c.build(this);
        EXPECT_EQ(Order(kOrderFlow), c.expected);
    }
}

TEST_F(SimOrder, AConnectorTextGuidesTheFlowButIsNotOrdered) {
    // Dst lies left of Src, so sorting by position would give Dst Src; only the path through the
    // text puts Src first.
    TestBlock* dst = At("Dst", 0, 0);
    TestBlock* src = At("Src", 100, 0, {{1, 15}});
    auto* text = new CConTextBlock;
    Rect r = {0, 50, 20, 80};
    text->ITextBlock(&r, ws_);
    text->SetLabel(reinterpret_cast<const unsigned char*>("\x04" "Link"));
    ASSERT_EQ(Connect(src, 0, text, 0), 1);
    ASSERT_EQ(Connect(text, 0, dst, 0), 1);
    // The text is not in names_, so if it were ordered an empty name would show up between the
    // two.
    EXPECT_EQ(Order(kOrderFlow), "Src Dst");
}

TEST_F(SimOrder, CallModsStopsAtTheFirstAbortAndNamesTheBlock) {
    TestBlock* a = At("A", 0, 0);
    TestBlock* b = At("B", 10, 0);
    TestBlock* c = At("C", 20, 0);
    // An answer of true is the abort: A has had its message by then, B gets its own and ends the
    // round, and C gets none.
    b->answer = true;
    CWorkShtObj* current = nullptr;
    EXPECT_TRUE(CallMods(ws_, kOrderLeftToRight, 3, true, &current, true));
    EXPECT_EQ(current, b);
    EXPECT_EQ(a->messageCount, 1);
    EXPECT_EQ(b->messageCount, 1);
    EXPECT_EQ(c->messageCount, 0);

    b->answer = false;
    EXPECT_FALSE(CallMods(ws_, kOrderLeftToRight, 4, true, &current, true));
    // The aborted round never reached C, so message 4 is the first one it has recorded.
    EXPECT_EQ(c->messages[0], 4);
}

TEST_F(SimOrder, TheOrderIsFrozenDuringARunAndNumberedModelWide) {
    At("B", 10, 0);
    TestBlock* a = At("A", 0, 0);
    EXPECT_FALSE(ChangedSimOrder(ws_, ws_, kOrderLeftToRight));
    EXPECT_EQ(a->simIndex, 1);
    CObject* before = ws_->simOrder;
    gSimulationPhase = 1;
    // The move would put A behind B, but while the phase is not 0 the calculation succeeds without
    // touching the list.
    a->modWhere.left = 500;
    EXPECT_FALSE(CalcSimOrders(ws_, kOrderLeftToRight));
    // The phase is a global: left at 1 it would also freeze the Order call below and the tests
    // that follow.
    gSimulationPhase = 0;
    EXPECT_EQ(ws_->simOrder, before);
    EXPECT_EQ(Order(kOrderLeftToRight), "B A");
}

TEST_F(SimOrder, NodeValuesMarkNetsThatJoinAnOutputToAnInput) {
    TestBlock* src = At("Src", 0, 0, {{1, 15}});
    TestBlock* dst = At("Dst", 50, 0, {{0, 14}, {0, 14}});
    TestBlock* other = At("Other", 100, 0, {{0, 14}});
    ASSERT_EQ(Connect(src, 0, dst, 0), 1);
    ASSERT_EQ(Connect(dst, 1, other, 0), 1);   // two inputs joined
    TestBlock* lone = At("Lone", 150, 0, {{0, 14}});
    auto value = [&](TestBlock* b, int con) {
        CNetList* net = b->GetNetList(static_cast<uint8_t>(con));
        // A connected connector keeps its value in its net's storage slot; an unconnected one has
        // a slot of its own in node.
        int32_t slot = net != nullptr ? net->GetNodeStorageIndex() : b->node[con];
        return *ws_->ValueSlot(slot);
    };
    SetNodeValues(ws_, true, 0.0, true, 0.0);
    EXPECT_EQ(value(src, 0), 0.0);
    // The first number goes to unconnected connectors and the second to connected ones. The net of
    // two inputs gets 1.0 as well, while Lone stays at 0.0.
    SetNodeValues(ws_, true, 0.0, true, 1.0);
    EXPECT_EQ(value(src, 0), 1.0);
    EXPECT_EQ(value(dst, 0), 1.0);
    EXPECT_EQ(value(other, 0), 1.0);
    EXPECT_EQ(value(lone, 0), 0.0);
    SetNodeValues(ws_, true, 2.0, true, 2.0);
    EXPECT_EQ(value(src, 0), 2.0);
    EXPECT_EQ(value(lone, 0), 2.0);
}

TEST_F(SimOrder, PauseGoesToAllAndResumeOnlyToBlocksChangedSincePausing) {
    TestBlock* a = At("A", 0, 0);
    TestBlock* b = At("B", 10, 0);
    DoPauseSimulationMsgs(ws_, kOrderLeftToRight);
    EXPECT_EQ(a->messageCount, 1);
    EXPECT_EQ(b->messages[0], 31);
    // The resume below is given stamp 100, and a block changed exactly then still counts: A at 100
    // gets message 8, B at 99 gets nothing more than its pause message.
    a->modifiedStamp = 100;
    b->modifiedStamp = 99;
    DoResumeSims(ws_, kOrderLeftToRight, 100);
    EXPECT_EQ(a->messageCount, 2);
    EXPECT_EQ(a->messages[1], 8);
    EXPECT_EQ(b->messageCount, 1);
}

}  // namespace
