// flonet/output/OutputFiles.h
#pragma once
// The engine's text outputs in the working folder: FEM.OUT (run parameters, network tables,
// periodic result tables), DATA.OUT (tank history lines), flonet.inp (the network as an
// input deck) and kinetic.dat (the reaction table). Every writer skips a stream that could
// not be opened.
#include <cstdio>
#include <string>

#include "flonet/state/EngineState.h"

namespace flonet {

struct OutputFiles {
    std::FILE* fem = nullptr;
    std::FILE* data = nullptr;
    // Closes streams of an earlier set-up, then opens "FEM.OUT" and "DATA.OUT" afresh.
    void Open();
    void Close();
    void Flush();
};
OutputFiles& TheOutputFiles();

void WriteRunParameters(const EngineState& engine, std::FILE* fem);
void WriteNetworkTables(const EngineState& engine, std::FILE* fem);
// At the end of every step: the link Courant numbers, then the result tables every
// MSYSPRT-th call.
void WriteResultTables(EngineState& engine, std::FILE* fem);
// Complete files written in one go; false when the file cannot be opened.
bool WriteInputDeck(const EngineState& engine, const std::string& path = "flonet.inp");
bool WriteKineticTable(const EngineState& engine, const std::string& path = "kinetic.dat");

}  // namespace flonet
