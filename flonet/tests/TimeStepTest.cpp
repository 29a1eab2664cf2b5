// flonet/tests/TimeStepTest.cpp
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "flonet/output/OutputFiles.h"
#include "flonet/tests/ExportNetwork.h"

namespace flonet {
namespace {

using fixture::ExportNetwork;
using fixture::LinkSpec;
using fixture::NodeSpec;
using fixture::WorkingFolder;

// A two-phase volume at 100 psia drains through one link to a boundary node at 20 psia.
ExportNetwork Drain(double lag) {
    ExportNetwork net;
    net.settings.LAG = lag;
    net.Build({{100, 600, 10, 1}, {20, 600, 1, 1, kBoundaryNode}}, {{0, 1}});
    return net;
}

TEST(TimeStep, TwoNodeNetworkDrainsToItsBoundaryAndConservesTrackedMass) {
    WorkingFolder folder;
    ExportNetwork net = Drain(1.0);
    ASSERT_EQ(net.lastStatus, kStatusOk);
    const EngineState& e = TheEngine();
    ASSERT_EQ(e.network.halfBand, 2);
    const double mass0 = e.nodes[1].DREF * e.nodes[1].VOLUME;
    double outflow = 0, lastP = e.nodes[1].P;
    for (int step = 0; step < 200; ++step) {
        ASSERT_EQ(net.Step(), kStatusOk) << step;
        outflow += e.links[1].W * net.settings.DT;
        if (step < 40) {   // later the link's inertia swings it about the boundary pressure
            EXPECT_GT(e.links[1].W, 0) << step;
            EXPECT_LT(e.nodes[1].P, lastP) << step;
        }
        lastP = e.nodes[1].P;
        const double mass = e.nodes[1].DREF * e.nodes[1].VOLUME + outflow;
        EXPECT_NEAR(mass, mass0, 1e-12 * mass0) << step;
    }
    EXPECT_NEAR(e.nodes[1].P, 20, 0.5);                 // it drains to the boundary...
    EXPECT_DOUBLE_EQ(e.nodes[2].P, 20);                 // ...and the boundary keeps its pressure
    // The block reads the flow back at its next call.
    net.Exchange();
    EXPECT_DOUBLE_EQ(net.link[0][linkarray::kW], e.links[1].W);
    EXPECT_DOUBLE_EQ(net.node[0][nodearray::kP], e.nodes[1].P);
}

TEST(TimeStep, LagZeroKeepsTheStartOfStepAndLagOneTakesTheSolution) {
    WorkingFolder folder;
    ExportNetwork still = Drain(0.0);
    const double P0 = TheEngine().nodes[1].P, H0 = TheEngine().nodes[1].H;
    for (int step = 0; step < 3; ++step) ASSERT_EQ(still.Step(), kStatusOk);
    EXPECT_EQ(TheEngine().nodes[1].P, P0);
    EXPECT_EQ(TheEngine().nodes[1].H, H0);
    EXPECT_EQ(TheEngine().links[1].W, 0.0);

    ExportNetwork moving = Drain(1.0);
    ASSERT_EQ(moving.Step(), kStatusOk);
    EXPECT_NE(TheEngine().nodes[1].P, P0);
    EXPECT_GT(TheEngine().links[1].W, 0.0);
    // The flow is exactly the linearised momentum equation at the new pressures.
    const LinkRow& l = TheEngine().links[1];
    EXPECT_NEAR(l.W, l.BCONST + l.ADMIT * (TheEngine().nodes[1].P - 20), 1e-12 * std::fabs(l.W));
}

TEST(TimeStep, PressureHoldPinsTheNodePressure) {
    WorkingFolder folder;
    ExportNetwork net;
    net.aux.clear();
    net.Build({{80, 600, 5, 1}, {150, 600, 1, 1, kBoundaryNode}, {20, 600, 1, 1, kBoundaryNode}}, {{1, 0}, {0, 2}});
    net.aux[0][nodeaux::kPHOLD] = 1;
    net.aux[0][nodeaux::kPHOLDP] = 50;
    for (int step = 0; step < 5; ++step) {
        ASSERT_EQ(net.Step(), kStatusOk);
        EXPECT_NEAR(TheEngine().nodes[1].P, 50, 1e-9) << step;
    }
    // Flow still passes through the held node.
    EXPECT_GT(TheEngine().links[1].W, 0);
    EXPECT_GT(TheEngine().links[2].W, 0);
}

TEST(TimeStep, ASingularSystemIsReportedAndTheStepIsNotTaken) {
    WorkingFolder folder;
    // A volume between two boundaries, so that the failed step has flows and masses to move.
    ExportNetwork net;
    net.Build({{100, 600, 10, 1}, {150, 600, 1, 1, kBoundaryNode}, {20, 600, 1, 1, kBoundaryNode}},
              {{1, 0}, {0, 2}});
    for (int step = 0; step < 3; ++step) ASSERT_EQ(net.Step(), kStatusOk);
    EngineState& e = TheEngine();
    // A volume that has become empty, closed off from both ends: its rows are all zero.
    net.node[0][nodearray::kVOLUME] = 0;
    net.link[0][linkarray::kAREA] = 0;
    net.link[1][linkarray::kAREA] = 0;
    net.Exchange();
    const auto saved = std::make_unique<EngineState>(e);   // megabytes: not on the stack
    const EngineState& before = *saved;
    const auto femSize = std::filesystem::file_size(folder.File("FEM.OUT"));
    const long messages = e.messages.count;
    net.time += net.settings.DT;
    auto exec = net.settings.Exec(net.time);
    EXPECT_EQ(Exec5(exec.data()), kStatusSingularSystem);
    EXPECT_EQ(e.network.singularSteps, 1);
    EXPECT_EQ(e.messages.count, messages + 1);
    EXPECT_NE(e.messages.last.find("cannot be solved"), std::string::npos) << e.messages.last;
    // Pressures, enthalpies, flows, masses and the carried scalars: exactly as before.
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const NodeRow &a = e.nodes[n], &b = before.nodes[n];
        EXPECT_EQ(a.P, b.P);
        EXPECT_EQ(a.H, b.H);
        EXPECT_EQ(a.D, b.D);
        EXPECT_EQ(a.DREF, b.DREF);
        EXPECT_EQ(a.GFRAC, b.GFRAC);
        EXPECT_EQ(a.LEVFRAC, b.LEVFRAC);
        EXPECT_EQ(a.TANKLEV, b.TANKLEV);
    }
    for (int j = 1; j <= 2; ++j) {
        SCOPED_TRACE(j);
        const LinkRow &a = e.links[j], &b = before.links[j];
        EXPECT_EQ(a.W, b.W);
        EXPECT_EQ(a.WLQ, b.WLQ);
        EXPECT_EQ(a.ADMIT, b.ADMIT);
        EXPECT_EQ(a.COURANT, b.COURANT);
        EXPECT_EQ(a.PMPHEAT, b.PMPHEAT);
    }
    // No result table of a step that was not taken.
    TheOutputFiles().Flush();
    EXPECT_EQ(std::filesystem::file_size(folder.File("FEM.OUT")), femSize);
    // What the blocks read back is finite, and the network steps again once it can.
    net.node[0][nodearray::kVOLUME] = 10;
    net.link[0][linkarray::kAREA] = 0.05;
    net.link[1][linkarray::kAREA] = 0.05;
    EXPECT_EQ(net.Step(), kStatusOk);
    EXPECT_TRUE(std::isfinite(net.link[1][linkarray::kW]));
    EXPECT_TRUE(std::isfinite(e.nodes[1].P));
}

TEST(TimeStep, BandWidthFollowsTheEquationNumbering) {
    WorkingFolder folder;
    ExportNetwork net;
    // Links 1-4 and 2-3 among four interior nodes: half band (3 + 1) x 2 = 8.
    net.Build({{50, 600, 1, 1}, {50, 600, 1, 1}, {50, 600, 1, 1}, {50, 600, 1, 1}}, {{0, 3}, {1, 2}});
    EXPECT_EQ(TheEngine().network.halfBand, 8);
    EXPECT_EQ(TheEngine().network.bandWidth, 15);
    // Only boundary links: 2 and 3.
    net.Build({{50, 600, 1, 1}, {20, 600, 1, 1, kBoundaryNode}}, {{0, 1}});
    EXPECT_EQ(TheEngine().network.halfBand, 2);
    EXPECT_EQ(TheEngine().network.bandWidth, 3);
}

}  // namespace
}  // namespace flonet
