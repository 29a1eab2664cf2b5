// flonet/properties/WaterCorrelations.cpp
#include "flonet/properties/WaterCorrelations.h"

#include <cmath>

namespace flonet {

namespace {

// Single-precision coefficient, computed with in double.
constexpr double F(float v) { return static_cast<double>(v); }

// The saturation fits end just short of the critical point: from about 3190 psia the vapour
// fit takes a power of a negative number. Above their top they give the values at the top.
double SaturationFitPressure(double P) { return P > kSaturationFitTop ? kSaturationFitTop : P; }

// Vapour temperature: sum over i of C_i(h) P^i, C_i(h) = sum over k of c_ik h^k.
constexpr float kVapourT[5][5] = {
    {-11791.00879f, 28.29274368f, -0.02678181604f, 1.218742727e-05f, -2.092033213e-09f},
    {125.6160889f, -0.333344847f, 0.0003326901268f, -1.477890326e-07f, 2.463258371e-11f},
    {-0.1083713369f, 0.000292817773f, -2.972436458e-07f, 1.342639113e-10f, -2.275585718e-14f},
    {3.278071846e-05f, -8.970959364e-08f, 9.246248312e-11f, -4.249155515e-14f, 7.338316751e-18f},
    {-3.425564927e-09f, 9.527692453e-12f, -1.001409403e-14f, 4.703914404e-18f, -8.315044742e-22f},
};

// The saturated vapour's internal energy and the ratio gamma of the fit, at Ts and P.
void SatVapourFit(double P, double& ug, double& gamma) {
    P = SaturationFitPressure(P);
    const double Ts = SatTemperatureApprox(P);
    const double z = F(0.22899f) * std::pow(F(0.6057f) - F(0.0008582f) * Ts, F(-0.8566f));
    const double u = F(5.4256f) * z - 1;
    const double a = P < 290 ? 1126 - 21470000 / (F(6896.6f) * P + 340300)
                             : F(1113.2f) + F(0.018827f) * P - F(2.1637e-5f) * P * P;
    ug = a + F(0.14178f) * (std::sqrt(Ts * Ts - (1 - 1 / (u * u)) * Ts * Ts) - Ts / u);
    gamma = P < 290 ? F(1.0665545f) + F(7.0345e-5f) * P - F(1.2119e-7f) * P * P
                    : F(1.0764f) + F(2.5e-6f) * P - F(4.3106e-9f) * P * P;
}

}  // namespace

double SatTemperatureApprox(double P) {
    P = SaturationFitPressure(P);
    return 212 * std::pow(F(0.0689655f) * P, F(0.223f));
}

double SatLiquidEnthalpy(double P) {
    const double Ts = SatTemperatureApprox(P);
    const double TK = F(0.5555f) * Ts + F(255.224f);
    if (TK < F(573.15f))
        return -630 + F(2.977898f) * TK - F(0.0033284f) * TK * TK + F(3.1298e-6f) * TK * TK * TK;
    return F(-0.00382611f) + F(10.1626f) * TK - F(0.0332889f) * TK * TK + F(3.01856e-5f) * TK * TK * TK;
}

double SatVapourVolume(double P) {
    P = SaturationFitPressure(P);
    double ug, gamma;
    SatVapourFit(P, ug, gamma);
    return (gamma - 1) * ug / (F(0.18507f) * P);
}

double SatVapourEnthalpy(double P) {
    P = SaturationFitPressure(P);
    double ug, gamma;
    SatVapourFit(P, ug, gamma);
    const double vg = (gamma - 1) * ug / (F(0.18507f) * P);
    return ug + F(0.18504f) * P * vg;
}

double LiquidVolume(double h, double P) {
    return 1 / (F(62.42f) - F(0.002904f) * h - F(5.066e-5f) * h * h + F(0.0031f) * P);
}

double VapourVolume(double h, double P) {
    return F(-0.00081736f) + F(1.237851e-5f) * P - F(1033.9904f) / P + F(1.2460225f) * h / P -
           (F(6.294169e-6f) + F(8.729216e-9f) * P) * h;
}

double LiquidTemperature(double P, double h) {
    return F(32.762756f) + F(0.0033608803f) * P +
           h * (F(0.97636169f) - F(5.5952816e-5f) * P +
                h * (F(1.857226e-4f) - F(4.6826744e-7f) * h + P * (F(1.6185960e-7f) - F(1.1802044e-10f) * h)));
}

double VapourTemperature(double P, double h) {
    double sum = 0, pPow = 1;
    for (const auto& row : kVapourT) {
        double c = 0, hPow = 1;
        for (float cik : row) {
            c += F(cik) * hPow;
            hPow *= h;
        }
        sum += c * pPow;
        pPow *= P;
    }
    return sum;
}

}  // namespace flonet
