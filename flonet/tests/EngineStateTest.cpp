// Ids, table indexes, truncation, the status word and the start-of-run rows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "flonet/solver/Upwind.h"
#include "flonet/state/ArrayIndexes.h"
#include "flonet/state/EngineState.h"
#include "flonet/tests/NetworkFixture.h"

using namespace flonet;

TEST(EngineIds, IdsAndTableIndexes) {
    struct Case { double id; int linkRow, nodeRow; bool link, node; };
    // The cases sit on both sides of each limit. An id can pass the range check and still name no
    // row: 11500 is a link id, but its index 1500 is past the last row, so the lookup gives 0.
    const Case cases[] = {
        {10001, 1, 0, true, false},
        {11499, 1499, 0, true, false},
        {11500, 0, 0, true, false},          // a link id beyond the table
        {19999, 0, 0, true, false},
        {9999, 0, 0, false, false},
        {20000, 0, 0, false, false},
        {20001.9, 0, 1, false, true},        // truncated toward zero
        {21499, 0, 1499, false, true},
        {21500, 0, 0, false, true},
        {29999, 0, 0, false, true},
        {30000, 0, 0, false, false},
        {-10001, 0, 0, false, false},
        {NAN, 0, 0, false, false},
        {1e300, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id);
        EXPECT_EQ(LinkRowOfId(c.id), c.linkRow);
        EXPECT_EQ(NodeRowOfId(c.id), c.nodeRow);
        // The range checks take integers, so the id is truncated first, as the row lookups do
        // themselves. NaN becomes 0 and 1e300 the largest 32-bit value, both outside the id
        // ranges.
        EXPECT_EQ(IsLinkId(TruncateToInt(c.id)), c.link);
        EXPECT_EQ(IsNodeId(TruncateToInt(c.id)), c.node);
    }
    EXPECT_FALSE(CheckTableIndex(0));
    EXPECT_TRUE(CheckTableIndex(1499));
    EXPECT_FALSE(CheckTableIndex(1500));
}

TEST(EngineIds, TruncationTowardZero) {
    EXPECT_EQ(TruncateToInt(2.99), 2);
    EXPECT_EQ(TruncateToInt(-2.99), -2);
    EXPECT_EQ(TruncateToInt(-0.5), 0);
    EXPECT_EQ(TruncateToInt(NAN), 0);
    // Out-of-range values stop at the nearest 32-bit end; a plain cast would be undefined for
    // them.
    EXPECT_EQ(TruncateToInt(-1e20), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(TruncateToInt(INFINITY), std::numeric_limits<int32_t>::max());
}

TEST(EngineIds, StatusValues) {
    EXPECT_EQ(kStatusOk, 1000);
    EXPECT_EQ(kStatusBadLinkId, -2000);
    // 6000 - 10003: the status carries the id of the link.
    EXPECT_EQ(StatusLinkConnectedTwice(10003), -4003);
    EXPECT_EQ(kStatusBadNodeId, -1);
    EXPECT_EQ(kStatusBadLinkCode, -99990);
    EXPECT_EQ(kStatusBadNodeCode, -99991);
    EXPECT_EQ(kStatusNotAnId, -99992);
}

TEST(EngineState, ClearingGivesTheStartOfRunRows) {
    // On the heap, because the tables take megabytes.
    auto e = std::make_unique<EngineState>();
    e->status = -2000;
    e->counters.registeredLinks = 7;
    e->nodes[3].P = 55;
    // Differs from the default 1.0, so the check below shows that clearing restores the default
    // and does not just write zeros.
    e->nodes[3].NODEFAC = 4;
    e->links[2].W = 3;
    e->pumpCurves[2].slot[4] = 9;
    e->shafts[1].SHSPEED = 10;
    e->settings.propertyMethod = 2;
    ClearEngineState(*e);
    EXPECT_EQ(e->status, kStatusOk);
    EXPECT_EQ(e->counters.registeredLinks, 0);
    EXPECT_EQ(e->nodes[3].P, 0);
    EXPECT_EQ(e->links[2].W, 0);
    EXPECT_EQ(e->pumpCurves[2].slot[4], 0);
    EXPECT_EQ(e->shafts[1].SHSPEED, 0);
    EXPECT_EQ(e->settings.propertyMethod, 2);      // the executive's to set
    // Defaults that differ from zero.
    EXPECT_EQ(e->nodes[3].NODEFAC, 1.0);
    EXPECT_EQ(e->nodes[3].FILL, 1.75);
    EXPECT_EQ(e->nodes[3].MTOL, 0.05);
    EXPECT_EQ(e->nodes[3].TXEXP, 0.8);
    EXPECT_EQ(e->nodes[3].TXC1, 1.0);
    EXPECT_EQ(e->links[2].DPHEAT, 1.0);
    EXPECT_EQ(e->links[2].ADMIT, 1.0);
    // An exact comparison: 32.2 held in double precision would fail it.
    EXPECT_EQ(kGc, 32.20000076293945);
}

TEST(EngineState, LoopBoundsNeverPassTheTables) {
    auto e = std::make_unique<EngineState>();
    e->counters.MSYSODES = 4000;
    e->counters.MSYSLNKS = -3;
    // 4000 is cut to the last table index, and a negative count becomes 0, so a loop from 1 to the
    // count does not run.
    EXPECT_EQ(e->NodeCount(), 1499);
    EXPECT_EQ(e->LinkCount(), 0);
    e->nodes[0].P = 0;
    e->nodes[5].P = 12;
    EXPECT_EQ(e->Node(5).P, 12);
    // Addresses are compared, since equal contents would not prove that row 0 itself is returned.
    // -20000 is the index that NodeIndexOfId gives for id 0.
    EXPECT_EQ(&e->Node(-20000), &e->nodes[0]);
    EXPECT_EQ(&e->Node(1500), &e->nodes[0]);
}

TEST(EngineState, PumpCurveRowFromTheLinkArray) {
    // The array lies 4 bytes off an 8-byte boundary, as block code's arrays may.
    alignas(8) unsigned char store[70 * sizeof(double) + 4];
    ArrayReal* link = reinterpret_cast<ArrayReal*>(store + 4);   // not auto: that drops the alignment
    // Each element holds 100 plus its own position, so a slot's value tells where it came from:
    // 139 is element 39.
    for (int i = 0; i < 70; ++i) link[i] = 100 + i;
    PumpCurveRow row;
    // A marker that would be overwritten if any curve element were mapped to slot 14.
    row.slot[14] = -1;
    FillPumpCurveRow(row, link);
    for (int k = 0; k <= 13; ++k) EXPECT_EQ(row.slot[k], 139 + k) << k;
    EXPECT_EQ(row.slot[14], -1);                  // never filled
    // The order breaks here: slot 15 takes the last element, 57, and slots 16 to 19 take 53 to 56.
    EXPECT_EQ(row.slot[15], 157);
    for (int k = 16; k <= 19; ++k) EXPECT_EQ(row.slot[k], 153 + (k - 16)) << k;
}

TEST(Upwind, FlowSignAndUpwindMean) {
    auto e = fixture::SmallNetwork(2, 1);
    fixture::Connect(*e, 1, 1, 2);
    e->nodes[1].H = 100;
    e->nodes[2].H = 100.5;
    EXPECT_EQ(FlowSign(*e, 0.0, 1), 1.0);         // no flow: the from-node is upwind
    EXPECT_EQ(FlowSign(*e, -1e-30, 1), -1.0);
    e->links[1].WSIGN = 0.5;
    e->links[1].WSIGNDH = 1.0;                     // ends closer than WSIGNDH
    // The ends differ by 0.5, below 1.0, so the result is -WSIGN even though the flow is positive.
    EXPECT_EQ(FlowSign(*e, 3.0, 1), -0.5);
    e->links[1].WSIGNDH = 0.5;
    // The difference now equals WSIGNDH; the test is strictly less than, so the plain sign of the
    // flow returns.
    EXPECT_EQ(FlowSign(*e, 3.0, 1), 1.0);
    // For s = 1 the second weight is zero: (2 * 2 + 0 * 6) / 2 = 2, exactly the first value.
    EXPECT_EQ(UpwindMean(2, 6, 1), 2);
    EXPECT_EQ(UpwindMean(2, 6, -1), 6);
    EXPECT_EQ(UpwindMean(2, 6, 0), 4);
}
