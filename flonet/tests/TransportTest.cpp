// flonet/tests/TransportTest.cpp
#include <gtest/gtest.h>

#include "flonet/setup/NetworkSetup.h"
#include "flonet/solver/SpecialNodes.h"
#include "flonet/solver/Transport.h"
#include "flonet/tests/NetworkFixture.h"

namespace flonet {
namespace {

// Two interior nodes joined by one link, both with mass.
std::unique_ptr<EngineState> Pair() {
    auto e = fixture::SmallNetwork(2, 1);
    fixture::Connect(*e, 1, 1, 2);
    e->settings.DT = 0.1;
    e->settings.LAG = 1;
    e->settings.NSPEC = 1;
    // The species test below takes M as 50 x 10, so it also counts on the fixture giving node 2 a
    // VOLUME of 10.
    for (int n = 1; n <= 2; ++n) e->nodes[n].D = 50;
    e->links[1].AREA = 0.1;
    e->links[1].DLINK = 50;
    NumberEquations(*e);
    BuildNodeLinkLists(*e);
    return e;
}

TEST(Transport, ReactionRatesSourcesAndHeat) {
    auto e = Pair();
    ReactionTable& rx = e->reactions;
    rx.NSPEC_R = 2; rx.NREAC = 1;
    rx.a[1][1] = 1; rx.b[2][1] = 1;            // species 1 -> species 2
    rx.Kfrwd[1] = 2; rx.Kbkwd[1] = 0;
    rx.deltaHf[1] = 10; rx.deltaHf[2] = -5;
    e->nodes[1].Ca[1] = 0.5;
    e->nodes[1].HEATNODE = 2;
    ReactionStep(*e);
    EXPECT_DOUBLE_EQ(e->nodes[1].Source[1], -1);  // rate 2 x 0.5 = 1
    EXPECT_DOUBLE_EQ(e->nodes[1].Source[2], 1);
    EXPECT_DOUBLE_EQ(e->nodes[1].QRX, 15);        // -(-1 x 10 + 1 x -5)
    EXPECT_DOUBLE_EQ(e->nodes[2].QRX, 15);        // passed on to the heat node

    // The second call has to overwrite the -1 and 15 left by the first; merely skipping the
    // reaction loop would leave them standing.
    rx.NREAC = 0;
    ReactionStep(*e);
    EXPECT_EQ(e->nodes[1].Source[1], 0);
    EXPECT_EQ(e->nodes[1].QRX, 0);
}

TEST(Transport, NoFlowKeepsValuesAndFractionsAreHeld) {
    auto e = Pair();
    e->nodes[1].Phi[1] = 0.3;
    // 1.0 lies above the upper limit, so even without flow the step brings it down to 0.99, while
    // 0.3 passes unchanged.
    e->nodes[2].Phi[1] = 1.0;
    e->nodes[1].GFRACOLD = e->nodes[1].GFRAC = 0.2;
    TransportSpecies(*e);
    TransportGasFraction(*e);
    EXPECT_DOUBLE_EQ(e->nodes[1].Phi[1], 0.3);
    EXPECT_DOUBLE_EQ(e->nodes[2].Phi[1], 0.99);
    EXPECT_DOUBLE_EQ(e->nodes[1].GFRAC, 0.2);

    // A flow from node 1 carries its species into node 2 (upwind), mass-weighted.
    e->links[1].W = 10;
    e->nodes[2].Phi[1] = 0;
    TransportSpecies(*e);
    // u DT = 1 arrives in M = 500, so node 2 ends at 0.3 / 501, about 5.99e-4. The arriving mass
    // is in the divisor too, which keeps the result a weighted mean that cannot exceed the
    // upstream 0.3.
    const double M = 50 * 10, u = 10, DT = 0.1;
    EXPECT_DOUBLE_EQ(e->nodes[1].Phi[1], 0.3);                  // outflow does not dilute
    EXPECT_NEAR(e->nodes[2].Phi[1], (u * DT * 0.3) / (M + u * DT), 1e-15);
}

TEST(SpecialNodes, ExchangerFractionAndSeparatorAtOneElevation) {
    auto e = Pair();
    e->nodes[1].EXC2 = 1;
    e->nodes[1].LEVFRAC = 0.5;
    e->nodes[2].EXC2 = 1;
    e->nodes[2].LEVFRAC = 0.25;
    ExchangerFractions(*e);
    // The expected values equal each level over the levels summed so far in node order: 0.5 / 0.5
    // = 1, then 0.25 / (0.5 + 0.25) = 1/3. They are not shares that add up to 1.
    EXPECT_DOUBLE_EQ(e->nodes[1].EXFRAC, 1);
    EXPECT_DOUBLE_EQ(e->nodes[2].EXFRAC, 1.0 / 3);

    auto s = fixture::SmallNetwork(3, 2);
    fixture::Connect(*s, 1, 1, 2);
    fixture::Connect(*s, 2, 2, 3);
    BuildNodeLinkLists(*s);
    s->nodes[2].SXF = 1;
    s->links[1].I = 5;
    s->links[2].I = 6;
    SeparatorModels(*s);
    EXPECT_EQ(s->links[1].I, 5);
    EXPECT_EQ(s->links[2].I, 6);
    s->links[1].ELEV = -1;   // the inlet lies lower: it becomes the drain
    s->links[2].W = 4;
    SeparatorModels(*s);
    EXPECT_EQ(s->links[1].I, 1e20);
    EXPECT_EQ(s->links[1].W, 4);
    EXPECT_EQ(s->links[1].SEPNODE, 2);
}

TEST(NetworkSetup, LinkListsGrowPastNineLinks) {
    auto e = fixture::SmallNetwork(13, 12);
    for (int j = 1; j <= 12; ++j) fixture::Connect(*e, j, 1, j + 1);
    BuildNodeLinkLists(*e);
    EXPECT_EQ(e->nodes[1].NELEM, 12);
    EXPECT_EQ(e->nodes[1].LASTOUT, 12);
    // Link j ends at node j + 1, so node 5 lists link 4 alone, and as an incoming link.
    EXPECT_EQ(e->nodes[5].linkList, std::vector<int>{4});
    EXPECT_EQ(e->nodes[5].LASTIN, 4);
}

}  // namespace
}  // namespace flonet
