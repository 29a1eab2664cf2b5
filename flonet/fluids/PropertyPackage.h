// flonet/fluids/PropertyPackage.h
#pragma once
// The fluid-property package as the engine calls it: four fluid slots, each loaded from a
// reference file, one selected at a time. SI molar units: p MPa, T K, rho mol/L, h J/mol.
// The engine checks no result: a call outside a fluid's range writes a message to the
// error log and gives the nearest defined state instead (never NaN).
#include <string>

#include "flonet/fluids/ErrorLog.h"
#include "flonet/fluids/Fluid.h"

namespace flonet::fluids {

constexpr int kFluidSlots = 4;

void OpenErrorLog();
void CloseErrorLog();
// Where the error log is written ("fluids.log" in the working folder unless set).
void SetErrorLogPath(const std::string& path);
const ErrorLog& TheErrorLog();

// The folder of the reference files: the one set here, else the environment variable
// FLONET_FLUIDS, else the folder "fluids" beside the engine library.
void SetFluidDataFolder(const std::string& folder);
std::string FluidDataFolder();
std::string ReferenceFilePath(const std::string& fileName);

void READREF(const std::string& path, const int& slot);
// Empty when the slot holds a fluid, else why not (the reference file that could not be
// read, and the reason), in words.
std::string ReferenceFileError(int slot);
void SelectFluid(const int& slot);
int SelectedFluid();
const Fluid* FluidInSlot(int slot);      // nullptr when the slot holds no fluid

// Saturation at p: liquid and vapour densities and the saturation temperature (for a
// pseudo-pure fluid, the bubble temperature). `spare` is set to 0.
void SATP(const double& p, const int& phase, double& rhoL, double& rhoV, double& T, double& spare);
// Saturated liquid (phase 1) or vapour (phase 2) molar enthalpy at temperature T.
double H2PEQ(const double& T, const int& phase);
// Density and temperature at (h, p).
void DTOFHP(const double& h, const double& p, double& rho, double& T);

}  // namespace flonet::fluids
