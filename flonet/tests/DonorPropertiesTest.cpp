// What links carry from their upwind nodes, separator links and the link mixture enthalpy.
#include <gtest/gtest.h>

#include <cmath>

#include "flonet/links/DonorProperties.h"
#include "flonet/tests/NetworkFixture.h"

using namespace flonet;

namespace {
// Node 1: wet steam, node 2: subcooled water, node 3: a gas-mixture node.
std::unique_ptr<EngineState> DonorNetwork() {
    auto e = fixture::SmallNetwork(3, 1);
    fixture::Connect(*e, 1, 1, 2);
    NodeRow& wet = e->nodes[1];
    wet.D = 2.0; wet.VW = 0.5; wet.X = 0.4; wet.GFRAC = 0; wet.A = 0.9; wet.TQ = 0.4;
    wet.H = 700; wet.HMIX = 700; wet.HF = 300; wet.HG = 1200; wet.RHOFN = 57; wet.RHOGN = 0.3; wet.VGAS = 5;
    wet.HN = 180; wet.TANKLEV = 2;
    NodeRow& cold = e->nodes[2];
    cold.D = 60.0; cold.VW = 1 / 60.0; cold.X = 0; cold.GFRAC = 0.02; cold.A = 0.01; cold.TQ = 0.02;
    cold.H = 100; cold.HMIX = 100; cold.HF = 250; cold.HG = 1190; cold.RHOFN = 58; cold.RHOGN = 0.25;
    cold.VGAS = 4; cold.HN = 170;
    NodeRow& gas = e->nodes[3];
    gas.NODEKIND = kGasMixtureNode;
    gas.D = 0.2; gas.VW = 5; gas.X = 1; gas.A = 1; gas.H = 150; gas.HMIX = 150; gas.RHOGN = 0.2; gas.RHOFN = 0;
    gas.VGAS = 5;
    LinkRow& j = e->links[1];
    j.AREA = 0.1;
    j.W = j.WLQ = 4;
    return e;
}
}  // namespace

TEST(DonorProperties, PlainUpwindValues) {
    for (double W : {4.0, 0.0, -4.0}) {
        SCOPED_TRACE(testing::Message() << "W " << W);
        auto e = DonorNetwork();
        LinkRow& j = e->links[1];
        j.W = j.WLQ = j.WG = j.WL = W;
        LinkDonorProperties(*e);
        // No flow counts as forward flow: the from-node is the donor.
        const NodeRow& d = W >= 0 ? e->nodes[1] : e->nodes[2];
        EXPECT_EQ(j.DLINK, d.D);
        EXPECT_DOUBLE_EQ(j.DWLINK, 1 / d.VW);
        EXPECT_EQ(j.XJS, d.X);
        EXPECT_EQ(j.XLJ, 1 - d.X);
        EXPECT_EQ(j.XJNC, d.GFRAC);
        EXPECT_EQ(j.AJ, d.A);
        EXPECT_EQ(j.HDON, d.H);
        EXPECT_EQ(j.HGJ, d.HG);
        EXPECT_EQ(j.HLJ, d.X == 0 ? d.HMIX : d.HF);     // a liquid node hands on its own enthalpy
        EXPECT_DOUBLE_EQ(j.QVOL, W / d.D);
        const double RVTERM = (1 - d.X) * (1 / d.VW) * 0.1 * d.X;
        EXPECT_DOUBLE_EQ(j.WG, W * d.X + RVTERM * j.VR);
        EXPECT_DOUBLE_EQ(j.WGT, j.Wn + j.WG);
        EXPECT_DOUBLE_EQ(j.HSEPJ, j.HGJ * j.XJS + j.XLJ * j.HLJ);
        EXPECT_DOUBLE_EQ(j.WHSEPJ, j.HGJ * j.WG + j.HLJ * j.WL);
        EXPECT_DOUBLE_EQ(j.WHL, (1 - j.XJNC) * W * j.HSEPJ / j.HDON);
        EXPECT_DOUBLE_EQ(j.GRATIO, d.GFRAC / (d.GFRAC + 0.0001));
    }
}

TEST(DonorProperties, SlipSplitsThePhaseFlows) {
    auto e = DonorNetwork();
    LinkRow& j = e->links[1];
    j.VR = 0.5;
    LinkDonorProperties(*e);
    const double RVTERM = 0.6 * 2.0 * 0.1 * 0.4;
    EXPECT_DOUBLE_EQ(j.WG, 4 * 0.4 + RVTERM * 0.5);
    EXPECT_DOUBLE_EQ(j.WL, 0.6 * 4 - RVTERM * 0.5);
}

TEST(DonorProperties, SeparatorDrawsVapourFromAWetNode) {
    auto e = DonorNetwork();
    LinkRow& j = e->links[1];
    j.ISEP = 0.9;
    j.SEPNODE = 1;
    fixture::Connect(*e, 1, 2, 2);       // from-node 2, but the separator node 1 is the donor
    e->nodes[2].H = 1000;                // far from node 1: no WSIGN reversal either way
    LinkDonorProperties(*e);
    EXPECT_DOUBLE_EQ(j.XSEP, 1 - 0.9);
    EXPECT_DOUBLE_EQ(j.XJS, 1 - 0.9);    // no gas in the node: all of XSEP is vapour
    EXPECT_EQ(j.XJNC, 0);
    EXPECT_EQ(j.XLJ, 0.9);
    const double vvap = 1 / 0.3, vliq = 1 / 57.0;
    EXPECT_DOUBLE_EQ(j.DLINK, 1 / (vvap * j.XJS + vliq * j.XLJ));
    // With gas in the node, SEPFAC is the gas share carried, and the vapour the rest of XSEP.
    e->nodes[1].GFRAC = 0.05;
    j.SEPFAC = 0.04;
    LinkDonorProperties(*e);
    EXPECT_DOUBLE_EQ(j.XJNC, 0.04);
    EXPECT_DOUBLE_EQ(j.XJS, (0.1 - 0.04) / 0.96);
}

TEST(DonorProperties, SeparatorOnlyOverATwoPhaseNode) {
    auto e = DonorNetwork();
    LinkRow& j = e->links[1];
    j.ISEP = 0.9;
    j.SEPNODE = 2;                       // subcooled (TQ 0.02 there, but X 0)
    e->nodes[2].TQ = 0;
    LinkDonorProperties(*e);
    EXPECT_EQ(j.XJS, 0);
    EXPECT_EQ(j.DLINK, e->nodes[2].D);
    // A negative WGT left by the previous call turns the separation off too.
    j.SEPNODE = 1;
    j.WGT = -1;
    j.Wn = -10;
    LinkDonorProperties(*e);
    EXPECT_EQ(j.XJS, 0.4);
}

TEST(DonorProperties, NegativeSeparatorDrawsLiquid) {
    auto e = DonorNetwork();
    LinkRow& j = e->links[1];
    j.ISEP = -0.05;
    j.SEPNODE = 1;
    LinkDonorProperties(*e);
    EXPECT_DOUBLE_EQ(j.XJS, 0.05);
    EXPECT_DOUBLE_EQ(j.XSEP, 0.05);
    EXPECT_DOUBLE_EQ(j.XLJ, 0.95);
}

TEST(DonorProperties, DrawOffAboveAndBelowTheLevel) {
    struct Case { double elev; double XJS, XJNC; };
    const Case cases[] = {
        {5.0, 0.7, 0.7},                 // above the liquid (level 2): SEPFAC for both
        {1.0, 0.4, 0.05},                // below: what the node holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "elevation " << c.elev);
        auto e = DonorNetwork();
        e->nodes[1].GFRAC = 0.05;
        LinkRow& j = e->links[1];
        j.ISEP = 3;
        j.SEPNODE = 1;
        j.SEPFAC = 0.7;
        j.ELEV = c.elev;
        LinkDonorProperties(*e);
        EXPECT_DOUBLE_EQ(j.XJS, c.XJS);
        EXPECT_DOUBLE_EQ(j.XJNC, c.XJNC);
        const double vvap = 1 / 0.3, vliq = 1 / 57.0, vgas = 5;
        EXPECT_DOUBLE_EQ(j.DLINK, 1 / (vgas * j.XJNC + (1 - j.XJNC) * (vvap * j.XJS + vliq * j.XLJ)));
    }
    {   // A node whose tank flag is negative compares with its block's level value.
        auto e = DonorNetwork();
        e->nodes[1].TKF = -1;
        e->nodes[1].LEVEL = 9;
        LinkRow& j = e->links[1];
        j.ISEP = 3;
        j.SEPNODE = 1;
        j.SEPFAC = 0.7;
        j.ELEV = 5;
        LinkDonorProperties(*e);
        EXPECT_EQ(j.XJS, 0.4);
    }
}

TEST(DonorProperties, GasMixtureEndCarriesItsWholeFlow) {
    auto e = DonorNetwork();
    fixture::Connect(*e, 1, 3, 2);
    LinkRow& j = e->links[1];
    LinkDonorProperties(*e);
    EXPECT_EQ(j.WHL, j.W);
    EXPECT_DOUBLE_EQ(j.DLINK, 0.2);
    // Separation at a gas-mixture donor stays finite (its liquid density is 0).
    j.ISEP = 3;
    j.SEPNODE = 3;
    j.SEPFAC = 0.5;
    e->nodes[3].TANKLEV = 0;
    j.ELEV = 1;
    LinkDonorProperties(*e);
    EXPECT_TRUE(std::isfinite(j.DLINK));
}

TEST(DonorProperties, MixtureEnthalpyOfTheLink) {
    auto e = DonorNetwork();
    LinkRow& j = e->links[1];
    e->nodes[1].GFRAC = 0.1;
    LinkDonorProperties(*e);
    LinkMixtureEnthalpy(*e);
    EXPECT_DOUBLE_EQ(j.HJTOT, 180 * 0.1 + 0.9 * 700);
    j.W = -1;
    LinkMixtureEnthalpy(*e);
    EXPECT_DOUBLE_EQ(j.HJTOT, 170 * 0.1 + 0.9 * 100);    // XJNC as carried, ends from node 2
}
