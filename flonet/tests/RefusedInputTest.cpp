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

TEST_F(Network, StepsRefuseArraysWithValuesThatAreNotNumbers) {
    EngineState& e = TheEngine();
    // Which array, which element, which value; the status the export returns.
    enum Export { kLink5, kPump5, kNode5, kChemNode5 };
    struct Case { Export call; int arrayIndex; int element; double value; int32_t status; };
    const Case cases[] = {
        {kLink5, 0, linkarray::kAREA, kNaN, kStatusBadLinkInput},
        {kLink5, 1, linkarray::kI, kInf, kStatusBadLinkInput},
        {kPump5, 0, linkarray::kAREA, -kInf, kStatusBadLinkInput},
        {kNode5, 0, nodearray::kVOLUME, kNaN, kStatusBadNodeInput},
        {kNode5, 1, nodearray::kP, kNaN, kStatusBadNodeInput},       // a boundary gives its P...
        {kNode5, 2, nodearray::kH, kInf, kStatusBadNodeInput},       // ...and its H
        {kChemNode5, 0, nodearray::kAV, kInf, kStatusBadNodeInput},
        {kNode5, 0, nodearray::kP, kNaN, kStatusOk},                 // an interior node's P is an output
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "export " << c.call << " array " << c.arrayIndex << " element " << c.element);
        const auto before = std::make_unique<EngineState>(e);
        const long messages = e.messages.count;
        double out[2];
        double ca[9] = {}, phi[9] = {};
        int32_t status = 0;
        if (c.call == kLink5 || c.call == kPump5) {
            auto a = net.link[c.arrayIndex];
            a[c.element] = c.value;
            status = c.call == kLink5 ? Link5(a.data(), out, 0, 0, 0, 1) : Pump5(a.data(), out);
        } else {
            auto a = net.node[c.arrayIndex];
            a[c.element] = c.value;
            status = c.call == kNode5 ? Node5(a.data(), 1, 1, net.aux[c.arrayIndex].data())
                                      : chemNode5(a.data(), 1, ca, phi, 1, 0);
        }
        EXPECT_EQ(status, c.status);
        if (c.status == kStatusOk) continue;
        EXPECT_EQ(e.messages.count, messages + 1);
        EXPECT_TRUE(Contains(e.messages.last, "not a number")) << e.messages.last;
        // The refused array changed nothing.
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(e.nodes[n].P, before->nodes[n].P);
            EXPECT_EQ(e.nodes[n].H, before->nodes[n].H);
            EXPECT_EQ(e.nodes[n].VOLUME, before->nodes[n].VOLUME);
            EXPECT_EQ(e.nodes[n].AV, before->nodes[n].AV);
        }
        for (int j = 1; j <= 2; ++j) {
            EXPECT_EQ(e.links[j].AREA, before->links[j].AREA);
            EXPECT_EQ(e.links[j].I, before->links[j].I);
        }
    }
    // The network still steps to finite values.
    ASSERT_EQ(net.Step(), kStatusOk);
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(std::isfinite(e.nodes[n].P) && std::isfinite(e.nodes[n].D)) << n;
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
