// flonet/fluids/FluidDataReader.cpp
// The reference files are plain text: one "<key> <values...>" per line, '#' comments.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "flonet/fluids/FluidData.h"

namespace flonet::fluids {

namespace {

// Reads exactly `count` numbers after the key; false when fewer, more or not numbers.
bool Numbers(std::istringstream& in, int count, double* out) {
    std::string word;
    for (int i = 0; i < count; ++i) {
        if (!(in >> word)) return false;
        char* end = nullptr;
        out[i] = std::strtod(word.c_str(), &end);
        // strtod stops at the first character it cannot use, so "1.5x" leaves end on the x and is
        // refused. An overflowing number becomes infinite and fails the last test.
        if (end == word.c_str() || *end != '\0' || !std::isfinite(out[i])) return false;
    }
    return !(in >> word);
}

// Guards the casts to int below: a fractional exponent would be cut silently, and the upper bound
// matches the largest exponent the evaluator's power tables hold.
bool WholeNumber(double v) { return v == std::floor(v) && v >= 0 && v <= 60; }

}  // namespace

// Stops at the first bad line. If the file cannot be opened, fd is untouched; after any later
// failure it holds whatever had been read so far, so callers must not use it. Repeated scalar keys
// overwrite each other, while repeated term keys add further terms.
bool ReadFluidData(const std::string& path, FluidData& fd, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot open the fluid reference file \"" + path + "\"";
        return false;
    }
    fd = FluidData();
    double reducingRhoKg = 0, criticalRhoKg = 0;
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        // Without a '#', find returns npos and substr keeps the whole line. Blank and comment-only
        // lines then yield no key and are skipped.
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        std::string key;
        if (!(in >> key)) continue;
        double v[8];
        bool ok = true;
        // Writes the target only after the value has parsed, and leaves ok for the shared error
        // report after the chain.
        auto scalar = [&](double& target) { ok = Numbers(in, 1, v); if (ok) target = v[0]; };
        if (key == "name") ok = static_cast<bool>(in >> fd.name);
        else if (key == "molar_mass") scalar(fd.molarMass);
        else if (key == "gas_constant") scalar(fd.gasConstant);
        else if (key == "reducing_temperature") scalar(fd.reducingT);
        else if (key == "reducing_density_kg") scalar(reducingRhoKg);
        else if (key == "reducing_density_molar") scalar(fd.reducingRho);
        else if (key == "critical_temperature") scalar(fd.criticalT);
        else if (key == "critical_pressure") scalar(fd.criticalP);
        else if (key == "critical_density_kg") scalar(criticalRhoKg);
        else if (key == "critical_density_molar") scalar(fd.criticalRho);
        else if (key == "triple_temperature") scalar(fd.tripleT);
        else if (key == "maximum_temperature") scalar(fd.maximumT);
        else if (key == "maximum_pressure") scalar(fd.maximumP);
        else if (key == "saturation") {
            std::string model;
            ok = static_cast<bool>(in >> model);
            if (model == "maxwell") fd.saturation = SaturationModel::Maxwell;
            else if (model == "pseudo_pure") fd.saturation = SaturationModel::PseudoPure;
            else ok = false;
        } else if (key == "ideal_power") {
            if ((ok = Numbers(in, 2, v))) fd.eos.AddIdealPower(v[0], v[1]);
        } else if (key == "ideal_logtau") {
            if ((ok = Numbers(in, 1, v))) fd.eos.AddIdealLogTau(v[0]);
        } else if (key == "ideal_planck") {            // n ln(1 - exp(-theta tau))
            // Maps onto n ln(c + s exp(k tau)) with c = 1, s = -1, k = -theta. A positive theta
            // keeps the logarithm's argument between 0 and 1 for every tau > 0.
            if ((ok = Numbers(in, 2, v) && v[1] > 0)) fd.eos.AddIdealLogExp(v[0], 1.0, -1.0, -v[1]);
        } else if (key == "ideal_logexp") {            // n ln(c + exp(k tau))
            // With s = 1 the exponential is positive, so c >= 0 is enough to keep the logarithm
            // defined.
            if ((ok = Numbers(in, 3, v) && v[1] >= 0)) fd.eos.AddIdealLogExp(v[0], v[1], 1.0, v[2]);
        } else if (key == "power") {
            ok = Numbers(in, 3, v) && WholeNumber(v[1]) &&
                 fd.eos.AddPower({v[0], static_cast<int>(v[1]), v[2], 0});
        } else if (key == "exp") {
            // The whole-number tests must come before the casts and AddPower, which && guarantees.
            // An exponent c of 0 is refused because such a term belongs under "power".
            ok = Numbers(in, 4, v) && WholeNumber(v[1]) && WholeNumber(v[3]) && v[3] > 0 &&
                 fd.eos.AddPower({v[0], static_cast<int>(v[1]), v[2], static_cast<int>(v[3])});
        } else if (key == "gauss") {
            ok = Numbers(in, 7, v) && WholeNumber(v[1]) &&
                 fd.eos.AddGauss({v[0], static_cast<int>(v[1]), v[2], v[3], v[4], v[5], v[6]});
        } else if (key == "nonanalytic") {
            // v[3] is beta, which the evaluator divides by.
            if ((ok = Numbers(in, 8, v) && v[3] > 0))
                fd.eos.AddNonAnalytic({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
        } else if (key == "vapour_pressure") {
            if ((ok = Numbers(in, 2, v))) fd.vapourPressure.push_back({v[0], v[1]});
        } else if (key == "bubble_pressure") {
            if ((ok = Numbers(in, 2, v))) fd.bubblePressure.push_back({v[0], v[1]});
        } else if (key == "dew_pressure") {
            if ((ok = Numbers(in, 2, v))) fd.dewPressure.push_back({v[0], v[1]});
        } else {
            error = path + " line " + std::to_string(lineNumber) + ": unknown key \"" + key + "\"";
            return false;
        }
        if (!ok) {
            error = path + " line " + std::to_string(lineNumber) + ": bad values for \"" + key + "\"";
            return false;
        }
    }
    // Done after the loop so that the molar mass may stand anywhere in the file. kg/m3 equals g/L,
    // so 200 kg/m3 at 20 g/mol gives 10 mol/L. A positive mass-based density replaces a molar one.
    if (reducingRhoKg > 0 && fd.molarMass > 0) fd.reducingRho = reducingRhoKg / fd.molarMass;
    if (criticalRhoKg > 0 && fd.molarMass > 0) fd.criticalRho = criticalRhoKg / fd.molarMass;
    // Missing scalars are still zero from the reset and fail here. The temperatures must rise from
    // triple to critical to maximum, at least one "power" or "exp" term is required, and the
    // saturation model decides which ancillary curves must be present.
    const bool complete = fd.molarMass > 0 && fd.gasConstant > 0 && fd.reducingT > 0 &&
        fd.reducingRho > 0 && fd.criticalT > 0 && fd.criticalP > 0 && fd.criticalRho > 0 &&
        fd.tripleT > 0 && fd.tripleT < fd.criticalT && fd.maximumT > fd.criticalT &&
        fd.maximumP > fd.criticalP && fd.eos.HasResidual() &&
        (fd.saturation == SaturationModel::Maxwell ? !fd.vapourPressure.empty()
                                                   : !fd.bubblePressure.empty() && !fd.dewPressure.empty());
    if (!complete) {
        error = path + ": the reference data are incomplete";
        return false;
    }
    return true;
}

}  // namespace flonet::fluids
