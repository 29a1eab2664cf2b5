// flonet/properties/WaterCorrelations.h
#pragma once
// The engine's built-in water correlations, in degF, psia, Btu/lbm and ft3/lbm: quick fits
// of the saturation line and of the liquid and vapour states, used when the run selects
// them in place of the fluid-property package. Their coefficients are single-precision
// values, as the fits were made.

namespace flonet {

// The highest pressure of the saturation fits (psia); a higher one is taken as this.
constexpr double kSaturationFitTop = 3170.0;

double SatTemperatureApprox(double P);
double SatLiquidEnthalpy(double P);
double SatVapourEnthalpy(double P);
double SatVapourVolume(double P);
double LiquidVolume(double h, double P);
double VapourVolume(double h, double P);
double LiquidTemperature(double P, double h);
double VapourTemperature(double P, double h);

}  // namespace flonet
