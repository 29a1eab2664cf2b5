// flonet/fluids/FluidData.h
#pragma once
// What a fluid's reference file holds: its constants, its equation of state and the
// ancillary curves that start the saturation solvers.
#include <string>
#include <vector>

#include "flonet/fluids/HelmholtzEos.h"

namespace flonet::fluids {

// How the saturation line is found: the Maxwell equal-area condition for a pure fluid,
// or the published bubble- and dew-point pressures for a pseudo-pure mixture (air).
enum class SaturationModel { Maxwell, PseudoPure };

// ln(p / pc) = (Tc / T) sum a_i theta^e_i, theta = 1 - T / Tc.
struct AncillaryTerm { double a, e; };

struct FluidData {
    std::string name;
    double molarMass = 0;        // g/mol
    double gasConstant = 0;      // J/(mol K)
    double reducingT = 0;        // K
    double reducingRho = 0;      // mol/L
    double criticalT = 0, criticalP = 0, criticalRho = 0;   // K, MPa, mol/L
    double tripleT = 0;          // K: the lowest temperature the package accepts
    double maximumT = 0, maximumP = 0;
    SaturationModel saturation = SaturationModel::Maxwell;
    HelmholtzEos eos;
    std::vector<AncillaryTerm> vapourPressure;   // Maxwell fluids
    std::vector<AncillaryTerm> bubblePressure;   // pseudo-pure fluids
    std::vector<AncillaryTerm> dewPressure;
};

// Reads a reference file. On failure returns false and says why in `error`.
bool ReadFluidData(const std::string& path, FluidData& out, std::string& error);

}  // namespace flonet::fluids
