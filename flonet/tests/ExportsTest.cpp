// flonet/tests/ExportsTest.cpp
#include <gtest/gtest.h>

#include "flonet/tests/ExportNetwork.h"

namespace flonet {
namespace {

using fixture::ExportNetwork;
using fixture::WorkingFolder;

// The third argument is the degree, so 2 means three points, and the coefficients come back lowest
// power first. Here 1 + x + x² passes through 1, 3 and 7 at x = 0, 1 and 2.
TEST(Exports, PolynomialThroughThreePoints) {
    double x[] = {0, 1, 2}, y[] = {1, 3, 7}, coef[3] = {9, 9, 9};
    EXPECT_EQ(polcoe5(x, y, 2, coef), 1);
    EXPECT_NEAR(coef[0], 1, 1e-12);
    EXPECT_NEAR(coef[1], 1, 1e-12);
    EXPECT_NEAR(coef[2], 1, 1e-12);
    double c1[2];
    double x1[] = {1, 3}, y1[] = {2, 8};   // y = 3x - 1
    polcoe5(x1, y1, 1, c1);
    EXPECT_NEAR(c1[0], -1, 1e-12);
    EXPECT_NEAR(c1[1], 3, 1e-12);
    // A negative degree still returns 1 but writes no coefficient, so the return value does not
    // show whether the output was filled.
    double untouched = 5;
    EXPECT_EQ(polcoe5(x, y, -1, &untouched), 1);
    EXPECT_EQ(untouched, 5);
}

// Gives each test a freshly built network of one interior node (id 20001), one boundary node (id
// 20002) and link 10001 between them.
class StatusTable : public ::testing::Test {
protected:
    // Declared before the network so that the working folder is already current when SetUp builds
    // it, and is left only after the network is destroyed.
    WorkingFolder folder;
    ExportNetwork net;
    void SetUp() override { net.Build({{50, 600, 1, 1}, {20, 600, 1, 1, kBoundaryNode}}, {{0, 1}}); }
};

TEST_F(StatusTable, StepExportsRefuseIdsOutsideTheTables) {
    double out[2];
    double link[70] = {};
    // 9999 lies just below the first link id, 20000 just below the first node id, and 11500 is in
    // the link number range but past the table.
    const struct { double id; } bad[] = {{9999}, {20000}, {11500}};
    for (const auto& b : bad) {
        link[0] = b.id;
        EXPECT_EQ(Link5(link, out, 0, 0, 0, 0), kStatusBadLinkId) << b.id;
        // Pump5 reports success for the same ids that Link5 refuses, so its status cannot be used
        // to detect a bad id.
        EXPECT_EQ(Pump5(link, out), kStatusOk) << b.id;
        EXPECT_EQ(LinkSimStart5(link), kStatusBadLinkId) << b.id;
    }
    int32_t flags[9] = {};
    double frac[9] = {}, conc[9] = {};
    // The link array still carries 11500 from the last pass of the loop.
    EXPECT_EQ(chemLink5(link, flags, frac, conc, out), kStatusBadLinkId);
    double node[90] = {}, aux[40] = {}, ca[9] = {}, phi[9] = {};
    node[0] = 20000;
    // Of the two node calls, only the chemistry one reports the bad id; Node5 returns the ok
    // status.
    EXPECT_EQ(Node5(node, 1, 1, aux), kStatusOk);
    EXPECT_EQ(chemNode5(node, 1, ca, phi, 1, 0), kStatusBadNodeId);
}

TEST_F(StatusTable, TransmitterCodes) {
    // Slots 0 and 1 carry the id and the value code in; slots 2 and 3 receive the results.
    double t[4] = {20001, 1, 0, 0};
    EXPECT_EQ(Transmitter5(t), kStatusOk);
    EXPECT_DOUBLE_EQ(t[2], TheEngine().nodes[1].P);
    const struct { double id, code; int32_t status; } cases[] = {
        {10001, 5, kStatusBadLinkCode}, {20001, 11, kStatusBadNodeCode}, {20001, 0, kStatusBadNodeCode},
        {5, 1, kStatusNotAnId},         {10001, 11, kStatusOk},          {20001, 800, kStatusOk},
        // Ids beyond the tables, and ids of rows never registered, have no value to give.
        {11500, 0, kStatusBadLinkId},   {19999, 11, kStatusBadLinkId},   {10002, 0, kStatusBadLinkId},
        {21500, 1, kStatusBadLinkId},   {25000, 6, kStatusBadLinkId},    {20003, 1, kStatusBadLinkId},
    };
    for (const auto& c : cases) {
        // The -7 marks both result slots, so a refused request can be shown to leave them as they
        // were.
        double u[4] = {c.id, c.code, -7, -7};
        EXPECT_EQ(Transmitter5(u), c.status) << c.id << " " << c.code;
        if (c.status != kStatusOk) {
            EXPECT_EQ(u[2], -7);
            EXPECT_EQ(u[3], -7);
        }
    }
    double unknown[4] = {21499, 1, -7, -7};
    EXPECT_EQ(Transmitter5(unknown), kStatusBadLinkId);
    EXPECT_NE(TheEngine().messages.last.find("node id 21499 names no registered node"), std::string::npos)
        << TheEngine().messages.last;
    // Code 800 is accepted for a node and overwrites the marker with 0, unlike a refused code.
    double v[4] = {20001, 800, -7, 0};
    Transmitter5(v);
    EXPECT_EQ(v[2], 0);
    // Percent level at H 100: the weight of the level value is 0.5.
    TheEngine().nodes[1].H = 100;
    // In percent the two levels are 50 and 25. Slot 3 returns the second alone, and slot 2 the
    // weighted mix 0.5 * 50 + 0.5 * 25 = 37.5.
    TheEngine().nodes[1].LEVEL = 0.5;
    TheEngine().nodes[1].TANKLEV = 0.25;
    double w[4] = {20001, 3, 0, 0};
    Transmitter5(w);
    EXPECT_DOUBLE_EQ(w[3], 25);
    EXPECT_DOUBLE_EQ(w[2], 37.5);
}

TEST_F(StatusTable, TopologyTwiceReportsTheDoublyConnectedLink) {
    // Build has already run the topology once, so this second run finds link 10001 connected. The
    // engine's status then encodes the link id as 6000 - 10001 = -4001.
    EXPECT_EQ(ExecTopology5(), StatusLinkConnectedTwice(10001));
    EXPECT_EQ(TheEngine().status, 6000 - 10001);
}

TEST(Exports, RegistrationNumbersInteriorNodesBeforeBoundaryNodes) {
    WorkingFolder folder;
    double init[17] = {0, 0, 0.01};
    ExecSimInit5(init);
    const int flags[5] = {1, 0, 1, 0, 0};
    double node[5][90] = {}, aux[40] = {};
    // Every node goes through the check before any is initialised: the first node is a boundary
    // node and can get 20004 only once the three interior nodes have been counted.
    for (int i = 0; i < 5; ++i) {
        node[i][nodearray::kBFLAG] = flags[i];
        NodeSimCheck5(node[i]);
    }
    for (int i = 0; i < 5; ++i) NodeSimInit5(node[i], 0, 1, aux);
    const double ids[5] = {20004, 20001, 20005, 20002, 20003};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(node[i][0], ids[i]) << i;
}

TEST(Exports, LinkRegistrationHoldsItsInputs) {
    WorkingFolder folder;
    double init[17] = {0, 0, 0.5};
    ExecSimInit5(init);
    // Opening is held between 1e-20 and 1, so a closed valve is never exactly zero, and the pump
    // setting between 0 and 1. An efficiency of 1.2 becomes 0.99 through the link call but 1.0
    // through the pump call.
    const struct { double opening, pumpOn, eff; double wantOpening, wantPumpOn, wantEff; bool pump; } cases[] = {
        {1.5, -2, 1.2, 1, 0, 0.99, false}, {0, 0.4, 1.2, 1e-20, 0.4, 1.0, true}, {1, 7, 0.5, 1, 1, 0.5, false}};
    for (const auto& c : cases) {
        double link[70] = {};
        link[linkarray::kRVLVSET] = c.opening;
        link[linkarray::kIPUMP] = c.pumpOn;
        link[linkarray::kPMPEFF] = c.eff;
        for (int i = 53; i <= 56; ++i) link[i] = 1;   // a running pump's speed ratio
        ASSERT_EQ(c.pump ? PumpSimInit5(link) : LinkSimInit5(link), kStatusOk);
        // Registration writes the new id into slot 0, which leads back to the table row.
        const LinkRow& l = TheEngine().links[LinkRowOfId(link[0])];
        EXPECT_EQ(l.RVLVSET, c.wantOpening);
        EXPECT_EQ(l.IPUMP, c.wantPumpOn);
        EXPECT_EQ(l.PMPEFF, c.wantEff);
    }
}

TEST(Exports, ValveMovesAtItsStrokeRate) {
    WorkingFolder folder;
    ExportNetwork net;
    net.settings.DT = 0.5;
    net.Build({{50, 600, 1, 1}, {20, 600, 1, 1, kBoundaryNode}}, {{0, 1}});
    // The link registered at opening 1 with no rate; now 10 % per second at DT 0.5.
    net.link[0][linkarray::kRVLVRATE] = 10;
    double out[2];
    Link5(net.link[0].data(), out, 0, 0, 0, 1);     // the step is taken from this call
    net.link[0][linkarray::kRVLVSET] = 0.5;
    Link5(net.link[0].data(), out, 0, 0, 0, 1);
    // One call may move the valve by 10 % per second * 0.5 s = 0.05, so it reaches 0.95 although
    // 0.5 was asked for.
    EXPECT_NEAR(TheEngine().links[1].RVLV, 0.95, 1e-15);
    net.link[0][linkarray::kRVLVSET] = 0.92;
    Link5(net.link[0].data(), out, 0, 0, 0, 1);
    // The remaining 0.03 is less than one 0.05 step, so the valve lands exactly on its setting
    // without overshooting.
    EXPECT_EQ(TheEngine().links[1].RVLV, 0.92);
}

TEST(Exports, ShaftFractionIsHeld) {
    WorkingFolder folder;
    double init[17] = {0, 0, 0.01};
    ExecSimInit5(init);
    double shaft[15] = {};
    shaft[shaftarray::kFractionNum] = 4;
    shaft[shaftarray::kSC6] = 1;
    EXPECT_EQ(InitSim_Shaft5(shaft), 1);
    // The shaft's number comes back in slot 0, and the later simulate call uses it to find the
    // row.
    EXPECT_EQ(shaft[0], 1);
    EXPECT_EQ(TheEngine().shafts[1].SHF, 1);
    // Fractions are held to the range 0 to 1 on both paths: 4 became 1 at registration, and -1
    // becomes 0 here.
    shaft[shaftarray::kFractionNum] = -1;
    Simulate_Shaft5(shaft);
    EXPECT_EQ(TheEngine().shafts[1].SHF, 0);
    shaft[0] = 5000;   // no such shaft: refused without a change
    EXPECT_EQ(Simulate_Shaft5(shaft), 1);
}

TEST(Exports, InputDeckOnlyOnceAndOnlyAtDebugLevelSix) {
    WorkingFolder folder;
    for (int level : {5, 6}) {
        ExportNetwork net;
        net.settings.DEBUGLEVEL = level;
        net.Build({{50, 600, 1, 1}, {20, 600, 1, 1, kBoundaryNode}}, {{0, 1}});
        // Clears any deck left by Build, so the next check speaks for the step alone; removing an
        // absent file is not an error.
        std::filesystem::remove("flonet.inp");
        net.Step();
        EXPECT_EQ(std::filesystem::exists("flonet.inp"), level == 6);
        // With the first deck deleted, one written by the second step would show up, even at level
        // 6.
        std::filesystem::remove("flonet.inp");
        net.Step();
        EXPECT_FALSE(std::filesystem::exists("flonet.inp"));
    }
}

}  // namespace
}  // namespace flonet
