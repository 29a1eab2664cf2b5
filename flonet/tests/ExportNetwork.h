// flonet/tests/ExportNetwork.h
#pragma once
// A network driven only through the library's exports, in the order block code calls
// them, inside a temporary working folder (the engine writes its files there).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "flonet/exports/Exports.h"
#include "flonet/state/EngineState.h"
#include "testsupport/TempPath.h"

namespace flonet::fixture {

struct NodeSpec {
    double P, H, VOLUME, AV;
    int BFLAG = 0;
    double ZN = 0;
};
struct LinkSpec {
    int from, to;          // positions in the node list, from 0
    double AREA = 0.05, I = 20, K = 1;
};

// Run settings of each executive export, by index.
struct Settings {
    double DT = 0.01, LAG = 1.0;
    double PMIN = 0.5, PMAX = 3000, HMIN = 1, HMAX = 1500, GMAX = 0.99;
    int NSPEC = 0, DEBUGLEVEL = 0, MSYSPRT = 1;
    std::array<double, 17> Init() const {
        return {0, 0, DT, 0, double(DEBUGLEVEL), double(NSPEC), 0, PMIN, PMAX, HMIN, HMAX, GMAX, 0, 0, 0, 0, 0};
    }
    std::array<double, 17> Ready() const {
        return {1.0, 0, 1, LAG, double(NSPEC), 0, 0, PMIN, PMAX, HMIN, HMAX, GMAX, 0, 0, 0, 0, 0};
    }
    std::array<double, 17> Exec(double time) const {
        return {0, 0, DT, time, double(DEBUGLEVEL), LAG, 0, PMIN, PMAX, HMIN, HMAX, GMAX, 0, double(MSYSPRT), 0, 0.8, 0};
    }
};

// Runs in a folder of its own and goes back to the test's folder afterwards.
class WorkingFolder {
public:
    WorkingFolder() : folder_("flonet"), previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder_.Path());
    }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }
    std::string File(const std::string& name) const { return folder_.Path() + "/" + name; }

private:
    testsupport::TempFolder folder_;
    std::filesystem::path previous_;
};

class ExportNetwork {
public:
    std::vector<std::array<double, 90>> node;
    std::vector<std::array<double, 40>> aux;
    std::vector<std::array<double, 70>> link;
    Settings settings;
    double time = 0;
    int32_t lastStatus = 0;

    // Registers, connects and readies the network (property method 1, the built-in water).
    void Build(const std::vector<NodeSpec>& nodes, const std::vector<LinkSpec>& links, int propertyMethod = 1) {
        double select[2] = {1, double(propertyMethod)};
        FluidSelect5(select);
        auto init = settings.Init();
        ExecSimInit5(init.data());
        node.assign(nodes.size(), {});
        aux.assign(nodes.size(), {});
        link.assign(links.size(), {});
        for (size_t i = 0; i < nodes.size(); ++i) {
            auto& a = node[i];
            a[nodearray::kP] = nodes[i].P;
            a[nodearray::kH] = nodes[i].H;
            a[nodearray::kVOLUME] = nodes[i].VOLUME;
            a[nodearray::kAV] = nodes[i].AV;
            a[nodearray::kBFLAG] = nodes[i].BFLAG;
            a[nodearray::kZN] = nodes[i].ZN;
            aux[i][nodeaux::kMTOL] = 1e6;   // mass tracking never restarts from D
            aux[i][nodeaux::kTXEXP] = 0.8;
            NodeSimCheck5(a.data());
        }
        for (size_t i = 0; i < nodes.size(); ++i) NodeSimInit5(node[i].data(), 0, 1, aux[i].data());
        for (size_t j = 0; j < links.size(); ++j) {
            auto& l = link[j];
            l[linkarray::kFR] = node[links[j].from][nodearray::kId];
            l[linkarray::kRVLVSET] = 1;
            l[linkarray::kAREA] = links[j].AREA;
            l[linkarray::kI] = links[j].I;
            l[linkarray::kK] = links[j].K;
            for (int s = 53; s <= 56; ++s) l[s] = 1;
            LinkSimInit5(l.data());
        }
        // Each node names up to four links that enter it.
        std::vector<int> slots(nodes.size(), 0);
        const int inletIndex[4] = {nodearray::kINLINK1, nodearray::kINLINK2, nodearray::kINLINK3, nodearray::kINLINK4};
        for (size_t j = 0; j < links.size(); ++j) {
            const int to = links[j].to;
            node[to][inletIndex[slots[to]++]] = link[j][linkarray::kId];
        }
        for (auto& l : link) LinkSimStart5(l.data());
        for (auto& a : node) NodeSimStart5(a.data());
        ExecTopology5();
        Exchange();
        auto ready = settings.Ready();
        lastStatus = ExecSimReady5(ready.data());
    }

    void Exchange() {
        double out[2];
        for (auto& l : link) Link5(l.data(), out, 0, 0, 0, 1.0);
        for (size_t i = 0; i < node.size(); ++i) Node5(node[i].data(), 1.0, 1, aux[i].data());
    }

    int32_t Step() {
        Exchange();
        time += settings.DT;
        auto exec = settings.Exec(time);
        lastStatus = Exec5(exec.data());
        return lastStatus;
    }
};

}  // namespace flonet::fixture
