// blockcall/math/Finance.h
#pragma once
// Time value of money for an annuity:
//   pv (1 + rate)^nper + pmt (1 + rate type) ((1 + rate)^nper - 1) / rate + fv = 0,
// at rate 0: pv + pmt nper + fv = 0. A nonzero type means payments at the start of each
// period.
#include <cstdint>

namespace runtime {

double calcPV(double rate, double nper, double pmt, double fv, int32_t type);    // 81
double calcFV(double rate, double nper, double pmt, double pv, int32_t type);    // 82
double calcNPER(double rate, double pmt, double pv, double fv, int32_t type);    // 83
double calcPMT(double rate, double nper, double pv, double fv, int32_t type);    // 84
double calcRATE(double nper, double pmt, double pv, double fv, int32_t type);    // 85

}  // namespace runtime
