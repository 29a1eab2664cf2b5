// flonet/tests/TimeStepTest.cpp
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
    EXPECT_EQ(Exec5(exec.data()), kStatusStepFailed);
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

// A link with neither loss nor inertia has no finite flow (its admittance is 1 / 0): the
// step is not taken and says which link, both when a node has equations and when none has,
// where nothing but the flow would show it.
TEST(TimeStep, AFlowEquationWithoutAFiniteValueFailsTheStep) {
    WorkingFolder folder;
    struct Case { const char* name; std::vector<NodeSpec> nodes; std::vector<LinkSpec> links; };
    const Case cases[] = {
        {"two boundaries", {{100, 100, 1, 1, kBoundaryNode}, {90, 100, 1, 1, kBoundaryNode}}, {{0, 1, 0.05, 0, 0}}},
        {"a volume between boundaries",
         {{100, 600, 10, 1}, {150, 600, 1, 1, kBoundaryNode}, {20, 600, 1, 1, kBoundaryNode}},
         {{1, 0}, {0, 2, 0.05, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportNetwork net;
        net.Build(c.nodes, c.links);
        ASSERT_EQ(net.lastStatus, kStatusOk);
        EngineState& e = TheEngine();
        const auto before = std::make_unique<EngineState>(e);
        const long messages = e.messages.count;
        EXPECT_EQ(net.Step(), kStatusStepFailed);
        EXPECT_EQ(e.messages.count, messages + 1);
        const std::string link = std::to_string(int(net.link.back()[linkarray::kId]));
        EXPECT_NE(e.messages.last.find("the flow equation of link " + link + " has no finite value"), std::string::npos)
            << e.messages.last;
        EXPECT_NE(e.messages.last.find("the step is not taken"), std::string::npos) << e.messages.last;
        for (int n = 1; n <= e.NodeCount(); ++n) EXPECT_EQ(e.nodes[n].P, before->nodes[n].P) << n;
        for (int j = 1; j <= e.LinkCount(); ++j) EXPECT_EQ(e.links[j].W, before->links[j].W) << j;
        net.Exchange();
        for (const auto& l : net.link) EXPECT_TRUE(std::isfinite(l[linkarray::kW]));
    }
}

// One link between two boundaries settles where the pressure difference, plus the head of
// a running pump scaled by its speed ratio (e54 / e53)^2 x (e56 / e55)^2, balances the form
// loss: with the step's flow offset, W (W + 0.1) = 2 A^2 rho gc 144 (dP + r PUMPA) / K.
TEST(TimeStep, ALinkSettlesAtItsFormLossWithAndWithoutAPump) {
    WorkingFolder folder;
    const double gc = double(32.2f), A = 0.05, K = 1.0;
    struct Case { double IPUMP, PUMPA, e53, e54, e55, e56; };
    const Case cases[] = {
        {0, 0, 1, 1, 1, 1},          // a plain pipe
        {1, 10, 1, 1, 1, 1},         // a pump at its rated speed: r = 1
        {1, 10, 2, 1, 1, 1},         // r = (1 / 2)^2 = 0.25
        {1, 10, 1, 3, 2, 1},         // r = 3^2 x (1 / 2)^2 = 2.25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "IPUMP " << c.IPUMP << " slots " << c.e53 << " " << c.e54 << " " << c.e55
                                        << " " << c.e56);
        ExportNetwork net;
        net.Build({{100, 100, 1, 1, kBoundaryNode}, {90, 100, 1, 1, kBoundaryNode}}, {{0, 1, A, 1, K}});
        ASSERT_EQ(net.lastStatus, kStatusOk);
        auto& l = net.link[0];
        l[linkarray::kIPUMP] = c.IPUMP;
        l[linkarray::kPUMPA] = c.PUMPA;
        l[57] = 1;   // a quadratic pump: head PUMPA + PUMPB W^2 / rho, here PUMPB 0
        l[53] = c.e53, l[54] = c.e54, l[55] = c.e55, l[56] = c.e56;
        for (int step = 0; step < 400; ++step) ASSERT_EQ(net.Step(), kStatusOk) << step;
        net.Exchange();
        const double r = std::pow(c.e54 / c.e53, 2) * std::pow(c.e56 / c.e55, 2);
        const double rho = net.node[0][nodearray::kD];   // the flow is from node 0: its density
        const double X = 2 * A * A * rho * gc * 144 * (10 + r * c.PUMPA) / K;
        const double W = (-0.1 + std::sqrt(0.01 + 4 * X)) / 2;
        EXPECT_NEAR(l[linkarray::kW], W, 1e-9 * W) << "rho " << rho;
    }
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
