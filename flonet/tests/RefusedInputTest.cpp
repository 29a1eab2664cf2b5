// flonet/tests/RefusedInputTest.cpp
// What the engine refuses and says in words: inputs that are not numbers, a full table,
// a link without area, fluids without reference data; and what the library shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flonet/fluids/PropertyPackage.h"
#include "flonet/output/OutputFiles.h"
#include "flonet/tests/ExportNetwork.h"

struct BlockCallSignature {
    const char* name;
    const char* signature;
};
extern "C" const BlockCallSignature BlockCallSignatures[];

namespace flonet {
namespace {

using fixture::ExportNetwork;
using fixture::WorkingFolder;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A volume between two boundaries, stepped once so that every row holds a state.
class Network : public ::testing::Test {
protected:
    WorkingFolder folder;
    ExportNetwork net;
    void SetUp() override {
        net.Build({{100, 600, 10, 1}, {150, 600, 1, 1, kBoundaryNode}, {20, 600, 1, 1, kBoundaryNode}},
                  {{1, 0}, {0, 2}});
        ASSERT_EQ(net.Step(), kStatusOk);
    }
};

TEST_F(Network, StepsRefuseArraysWithValuesTheFlowEquationCannotTake) {
    EngineState& e = TheEngine();
    // Which array, which elements set to what; the status the export returns and the words
    // its message holds.
    enum Export { kLink5, kPump5, kNode5, kChemNode5 };
    struct Set { int element; double value; };
    struct Case { Export call; int arrayIndex; std::vector<Set> set; int32_t status; const char* words; };
    const Case cases[] = {
        {kLink5, 0, {{linkarray::kAREA, kNaN}}, kStatusBadLinkInput, "AREA = nan, not a number"},
        {kLink5, 1, {{linkarray::kI, kInf}}, kStatusBadLinkInput, "I = inf, not a number"},
        {kPump5, 0, {{linkarray::kAREA, -kInf}}, kStatusBadLinkInput, "AREA = -inf, not a number"},
        {kLink5, 0, {{linkarray::kK, kNaN}}, kStatusBadLinkInput, "K = nan, not a number"},
        {kLink5, 1, {{linkarray::kRVLVSET, kNaN}}, kStatusBadLinkInput, "RVLVSET = nan"},
        {kLink5, 0, {{linkarray::kELEV, kInf}}, kStatusBadLinkInput, "ELEV = inf"},
        {kLink5, 0, {{linkarray::kRGHNESS, kNaN}}, kStatusBadLinkInput, "RGHNESS = nan"},
        {kPump5, 1, {{linkarray::kPUMPA, kNaN}}, kStatusBadLinkInput, "PUMPA = nan"},
        {kPump5, 1, {{linkarray::kPUMPB, -kInf}}, kStatusBadLinkInput, "PUMPB = -inf"},
        {kPump5, 1, {{linkarray::kIPUMP, kNaN}}, kStatusBadLinkInput, "IPUMP = nan"},
        // A negative loss or inertia turns the flow against the pressure difference.
        {kLink5, 0, {{linkarray::kK, -1}}, kStatusBadLinkInput, "form loss K = -1.000000 below 0"},
        {kLink5, 1, {{linkarray::kI, -1}}, kStatusBadLinkInput, "inertia I = -1.000000 below 0"},
        // A running pump's speed ratio (e54 / e53)^2 x (e56 / e55)^2 needs e53 and e55.
        {kPump5, 0, {{linkarray::kIPUMP, 1}, {53, 0}, {54, 0}, {55, 0}, {56, 0}}, kStatusBadLinkInput,
         "speed ratio (element 54 / element 53)^2 x (element 56 / element 55)^2 divides by 0"},
        {kLink5, 0, {{linkarray::kIPUMP, 0.5}, {55, 0}}, kStatusBadLinkInput, "element 55 = 0.000000"},
        {kLink5, 0, {{linkarray::kIPUMP, 1}, {54, kNaN}}, kStatusBadLinkInput, "element 54 = nan"},
        {kLink5, 0, {{linkarray::kIPUMP, 1}, {57, 0}, {40, kInf}}, kStatusBadLinkInput,
         "curve pump but its head coefficient element 40 = inf"},
        {kNode5, 0, {{nodearray::kVOLUME, kNaN}}, kStatusBadNodeInput, "VOLUME = nan, not a number"},
        {kNode5, 1, {{nodearray::kP, kNaN}}, kStatusBadNodeInput, "P = nan"},    // a boundary gives its P...
        {kNode5, 2, {{nodearray::kH, kInf}}, kStatusBadNodeInput, "H = inf"},    // ...and its H
        {kNode5, 2, {{nodearray::kGFRAC, kNaN}}, kStatusBadNodeInput, "GFRAC = nan"},
        {kChemNode5, 0, {{nodearray::kAV, kInf}}, kStatusBadNodeInput, "AV = inf"},
        {kNode5, 0, {{nodearray::kZN, kNaN}}, kStatusBadNodeInput, "ZN = nan"},
        {kChemNode5, 1, {{nodearray::kQ, -kInf}}, kStatusBadNodeInput, "Q = -inf"},
        // Taken: an interior node's P is an output; a pump that is off reads no speed ratio;
        // no loss and no inertia are values the flow equation takes.
        {kNode5, 0, {{nodearray::kP, kNaN}}, kStatusOk, ""},
        {kLink5, 0, {{53, 0}, {55, 0}}, kStatusOk, ""},
        {kLink5, 1, {{linkarray::kK, 0}, {linkarray::kI, 0}}, kStatusOk, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "export " << c.call << " array " << c.arrayIndex << " element "
                                        << c.set[0].element);
        const auto before = std::make_unique<EngineState>(e);
        const long messages = e.messages.count;
        double out[2];
        double ca[9] = {}, phi[9] = {};
        int32_t status = 0;
        if (c.call == kLink5 || c.call == kPump5) {
            auto a = net.link[c.arrayIndex];
            for (const Set& set : c.set) a[set.element] = set.value;
            status = c.call == kLink5 ? Link5(a.data(), out, 0, 0, 0, 1) : Pump5(a.data(), out);
        } else {
            auto a = net.node[c.arrayIndex];
            for (const Set& set : c.set) a[set.element] = set.value;
            status = c.call == kNode5 ? Node5(a.data(), 1, 1, net.aux[c.arrayIndex].data())
                                      : chemNode5(a.data(), 1, ca, phi, 1, 0);
        }
        EXPECT_EQ(status, c.status);
        if (c.status == kStatusOk) {
            net.Exchange();   // the arrays' own values back in the tables
            continue;
        }
        EXPECT_EQ(e.messages.count, messages + 1);
        EXPECT_TRUE(Contains(e.messages.last, c.words)) << e.messages.last;
        // The refused array changed nothing.
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(e.nodes[n].P, before->nodes[n].P);
            EXPECT_EQ(e.nodes[n].H, before->nodes[n].H);
            EXPECT_EQ(e.nodes[n].VOLUME, before->nodes[n].VOLUME);
            EXPECT_EQ(e.nodes[n].AV, before->nodes[n].AV);
            EXPECT_EQ(e.nodes[n].ZN, before->nodes[n].ZN);
        }
        for (int j = 1; j <= 2; ++j) {
            EXPECT_EQ(e.links[j].AREA, before->links[j].AREA);
            EXPECT_EQ(e.links[j].I, before->links[j].I);
            EXPECT_EQ(e.links[j].K, before->links[j].K);
            EXPECT_EQ(e.links[j].IPUMP, before->links[j].IPUMP);
        }
    }
    // The network still steps to finite values.
    ASSERT_EQ(net.Step(), kStatusOk);
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(std::isfinite(e.nodes[n].P) && std::isfinite(e.nodes[n].D)) << n;
}

// The executive refuses run settings the step cannot work with, in words, and changes
// nothing: the network, the settings and the step's time stay as they were.
TEST_F(Network, RunSettingsTheStepCannotWorkWithAreRefused) {
    EngineState& e = TheEngine();
    enum Export { kReady, kExec };
    struct Set { int index; double value; };
    struct Case { Export call; std::vector<Set> set; const char* words; };
    const Case cases[] = {
        {kExec, {{2, 0.0}}, "time step: the time step DT = 0.000000 is not above 0"},
        {kExec, {{2, -0.1}}, "DT = -0.100000 is not above 0"},
        {kExec, {{2, kNaN}}, "the run setting DT = nan is not a finite number"},
        {kExec, {{5, kNaN}}, "LAG = nan is not a finite number"},
        {kExec, {{7, kInf}}, "PMIN = inf"},
        {kExec, {{8, kNaN}}, "PMAX = nan"},
        {kExec, {{10, -kInf}}, "HMAX = -inf"},
        {kExec, {{7, 3000}, {8, 1}}, "PMIN = 3000.000000 and PMAX = 1.000000 leave no pressure between them"},
        {kExec, {{9, 1500}, {10, 1}}, "HMIN = 1500.000000 and HMAX = 1.000000 leave no enthalpy between them"},
        {kReady, {{3, kNaN}}, "network set-up: the run setting LAG = nan is not a finite number"},
        {kReady, {{0, kInf}}, "WLIMFAC = inf"},
        {kReady, {{7, 3000}, {8, 1}}, "network set-up: the pressure bounds PMIN = 3000.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "export " << c.call << " index " << c.set[0].index);
        net.Exchange();
        const auto before = std::make_unique<EngineState>(e);
        const long messages = e.messages.count;
        auto p = c.call == kExec ? net.settings.Exec(net.time + net.settings.DT) : net.settings.Ready();
        for (const Set& set : c.set) p[set.index] = set.value;
        EXPECT_EQ(c.call == kExec ? Exec5(p.data()) : ExecSimReady5(p.data()), kStatusRunRefused);
        EXPECT_EQ(e.messages.count, messages + 1);
        EXPECT_TRUE(Contains(e.messages.last, c.words)) << e.messages.last;
        EXPECT_TRUE(Contains(e.messages.last, "the run settings are not taken")) << e.messages.last;
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(e.nodes[n].P, before->nodes[n].P);
            EXPECT_EQ(e.nodes[n].H, before->nodes[n].H);
            EXPECT_EQ(e.nodes[n].D, before->nodes[n].D);
        }
        for (int j = 1; j <= 2; ++j) EXPECT_EQ(e.links[j].W, before->links[j].W);
        const RunSettings &now = e.settings, &was = before->settings;
        EXPECT_EQ(now.DT, was.DT);
        EXPECT_EQ(now.TIME, was.TIME);
        EXPECT_EQ(now.LAG, was.LAG);
        EXPECT_EQ(now.WLIMFAC, was.WLIMFAC);
        EXPECT_EQ(now.PMIN, was.PMIN);
        EXPECT_EQ(now.PMAX, was.PMAX);
        EXPECT_EQ(now.HMAX, was.HMAX);
        EXPECT_EQ(e.network.runSettings, before->network.runSettings);
    }
    // The network still steps.
    ASSERT_EQ(net.Step(), kStatusOk);
    EXPECT_TRUE(std::isfinite(e.nodes[1].P));

    // A step before the network is set up: a new run that has not reached ExecSimReady5.
    auto init = net.settings.Init();
    ExecSimInit5(init.data());
    auto exec = net.settings.Exec(net.settings.DT);
    EXPECT_EQ(Exec5(exec.data()), kStatusRunRefused);
    EXPECT_TRUE(Contains(e.messages.last, "the network has not been set up (ExecSimReady5 comes first)"))
        << e.messages.last;
}

TEST(Registration, RefusesValuesThatAreNotNumbersAndFullTables) {
    WorkingFolder folder;
    double init[17] = {0, 0, 0.01};
    ExecSimInit5(init);
    EngineState& e = TheEngine();

    double link[70] = {};
    link[linkarray::kAREA] = kNaN;
    EXPECT_EQ(LinkSimInit5(link), kStatusBadLinkInput);
    EXPECT_EQ(link[0], 0);                                   // no id
    EXPECT_EQ(e.counters.registeredLinks, 0);
    EXPECT_TRUE(Contains(e.messages.last, "AREA")) << e.messages.last;
    link[linkarray::kAREA] = 0.05;
    link[linkarray::kW] = kInf;
    EXPECT_EQ(PumpSimInit5(link), kStatusBadLinkInput);
    link[linkarray::kW] = 0;
    link[linkarray::kIPUMP] = 1;   // a running pump whose speed ratio elements 53..56 are 0
    EXPECT_EQ(PumpSimInit5(link), kStatusBadLinkInput);
    EXPECT_TRUE(Contains(e.messages.last, "registration: link 0 runs as a pump")) << e.messages.last;
    link[linkarray::kIPUMP] = 0;
    link[linkarray::kK] = -0.5;
    EXPECT_EQ(LinkSimInit5(link), kStatusBadLinkInput);
    EXPECT_TRUE(Contains(e.messages.last, "form loss K = -0.500000 below 0")) << e.messages.last;
    link[linkarray::kK] = 0;
    EXPECT_EQ(link[0], 0);
    EXPECT_EQ(e.counters.registeredLinks, 0);

    double node[90] = {}, aux[40] = {};
    node[nodearray::kH] = kNaN;
    NodeSimCheck5(node);
    EXPECT_EQ(NodeSimInit5(node, 0, 1, aux), kStatusBadNodeInput);
    EXPECT_EQ(node[0], 0);
    EXPECT_EQ(e.counters.interiorNodesRegistered, 0);
    node[nodearray::kH] = 600;
    EXPECT_EQ(NodeSimInit5(node, 0, 1, aux), kStatusOk);
    EXPECT_EQ(node[0], 20001);

    // The tables hold 1499 links: the next one is refused and gets no id.
    for (int j = 1; j <= kLastTableIndex; ++j) ASSERT_EQ(LinkSimInit5(link), kStatusOk) << j;
    EXPECT_EQ(link[0], 10000 + kLastTableIndex);
    link[0] = 0;
    const int32_t refused[] = {LinkSimInit5(link), PumpSimInit5(link), JetPumpSimInit5(link)};
    for (int32_t status : refused) EXPECT_EQ(status, kStatusBadLinkInput);
    EXPECT_EQ(link[0], 0);
    EXPECT_EQ(e.counters.registeredLinks, kLastTableIndex);
    EXPECT_TRUE(Contains(e.messages.last, "1499 links")) << e.messages.last;
    // And as many nodes.
    for (int n = 2; n <= kLastTableIndex; ++n) ASSERT_EQ(NodeSimInit5(node, 0, 1, aux), kStatusOk) << n;
    node[0] = 0;
    EXPECT_EQ(NodeSimInit5(node, 0, 1, aux), kStatusBadNodeInput);
    EXPECT_EQ(node[0], 0);
}

TEST(ZeroAreaLink, CarriesNoFlowAndGivesFiniteResults) {
    WorkingFolder folder;
    ExportNetwork net;
    net.settings.LAG = 1.0;
    net.Build({{100, 600, 10, 1}, {150, 600, 1, 1, kBoundaryNode}, {20, 600, 1, 1, kBoundaryNode}},
              {{1, 0, 0.0}, {0, 2}});
    ASSERT_EQ(net.lastStatus, kStatusOk);
    for (int step = 0; step < 5; ++step) ASSERT_EQ(net.Step(), kStatusOk);
    net.Exchange();
    const auto& a = net.link[0];
    EXPECT_EQ(a[linkarray::kKTOT], 1.0);                    // K alone: no friction term without a diameter
    EXPECT_EQ(a[linkarray::kW], 0.0);
    for (int i : {linkarray::kFRIC, linkarray::kCOURANT, linkarray::kPMPHEAT, linkarray::kXHYD})
        EXPECT_TRUE(std::isfinite(a[i])) << i;
    EXPECT_TRUE(std::isfinite(TheEngine().links[1].VLINK));
    EXPECT_GT(net.link[1][linkarray::kW], 0.0);             // the other link drains the volume
    TheOutputFiles().Flush();
    std::ifstream fem(folder.File("FEM.OUT"));
    std::stringstream text;
    text << fem.rdbuf();
    EXPECT_TRUE(Contains(text.str(), "ZERO AREA FOR LINK =            1"));
}

// With the property package as the method, a missing reference file stops the run at its
// start, in words; with the built-in correlations it does not matter.
TEST(MissingFluidData, StopsAPackageRunAtItsStart) {
    WorkingFolder folder;
    std::filesystem::create_directory(folder.File("fluids"));
    std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/flonet/fluids/WATER", folder.File("fluids/WATER"));
    EngineState& e = TheEngine();
    struct Restore {
        ~Restore() { fluids::SetFluidDataFolder(""); }
    } restore;

    // No reference file at all.
    fluids::SetFluidDataFolder(folder.File("no-such-folder"));
    double select[2] = {1, 0};
    FluidSelect5(select);
    ExportNetwork net;
    auto init = net.settings.Init();
    EXPECT_EQ(ExecSimInit5(init.data()), kStatusNoFluidData);
    EXPECT_TRUE(Contains(e.messages.last, "no-such-folder/WATER")) << e.messages.last;
    // A network built anyway cannot be readied or stepped: nothing moves.
    net.Build({{100, 600, 10, 1}, {20, 600, 1, 1, kBoundaryNode}}, {{0, 1}}, 0);
    EXPECT_EQ(net.lastStatus, kStatusNoFluidData);
    const double P = e.nodes[1].P;
    EXPECT_EQ(net.Step(), kStatusNoFluidData);
    EXPECT_EQ(e.nodes[1].P, P);
    EXPECT_EQ(e.nodes[1].TF, 0.0);   // never evaluated
    EXPECT_FALSE(std::filesystem::exists(folder.File("FEM.OUT")));

    // The built-in correlations need no file.
    net.Build({{100, 600, 10, 1}, {20, 600, 1, 1, kBoundaryNode}}, {{0, 1}}, 1);
    EXPECT_EQ(net.lastStatus, kStatusOk);
    EXPECT_EQ(net.Step(), kStatusOk);

    // Water only: a water network runs; a node of carbon dioxide stops the set-up.
    fluids::SetFluidDataFolder(folder.File("fluids"));
    net.Build({{100, 600, 10, 1}, {20, 600, 1, 1, kBoundaryNode}}, {{0, 1}}, 0);
    EXPECT_EQ(net.lastStatus, kStatusOk);
    EXPECT_EQ(net.Step(), kStatusOk);
    net.Exchange();
    Node5(net.node[0].data(), 1, 2, net.aux[0].data());   // the node now names fluid slot 2
    auto ready = net.settings.Ready();
    EXPECT_EQ(ExecSimReady5(ready.data()), kStatusNoFluidData);
    EXPECT_TRUE(Contains(e.messages.last, "fluid slot 2")) << e.messages.last;
    EXPECT_TRUE(Contains(e.messages.last, "fluids/Co2")) << e.messages.last;
    EXPECT_EQ(net.Step(), kStatusNoFluidData);
    select[1] = 1;
    FluidSelect5(select);
}

// Block code finds the exports by name; nothing else of the engine is visible to it.
TEST(Library, ShowsOnlyItsCatalogue) {
    std::set<std::string> catalogue = {"BlockCallSignatures"};
    for (int i = 0; BlockCallSignatures[i].name; ++i) catalogue.insert(BlockCallSignatures[i].name);
    ASSERT_GT(catalogue.size(), 40u);
    std::FILE* pipe = popen(("nm -D --defined-only '" + std::string(FLONET50_LIBRARY) + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> shown;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::string address, kind, name;
        if (in >> address >> kind >> name) shown.insert(name);
    }
    ASSERT_EQ(pclose(pipe), 0) << "nm failed";
    EXPECT_EQ(shown, catalogue);
}

}  // namespace
}  // namespace flonet
