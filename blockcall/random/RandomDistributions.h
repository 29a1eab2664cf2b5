// blockcall/random/RandomDistributions.h
#pragma once
// Samplers of random variates, all drawing from the model random generator, and the
// parameter check that block code runs before sampling a numbered distribution.
#include <cstdint>

namespace runtime {

double gaussian(double mean, double sd);                              // 56
double dLogNormal(double mean, double sd);                            // 129
double dExponential(double rate);                                     // 130
double dGamma(int32_t k);                                             // 131
double dPoisson(double mean);                                         // 132
double dPascal(double p, int32_t n);                                  // 133
double dBinomial(double p, int32_t n);                                // 134
double RandomCalculate(int32_t dist, double p1, double p2, double p3);  // 1391
int32_t RandomCheckParam(int32_t dist, double p1, double p2, double p3,
                         int32_t report);                             // 1392

// Gamma variate of real shape alpha and scale 1.
double dGammaReal(double alpha);

// The numbered distributions of RandomCalculate.
enum RandomDistribution : int32_t {
    kBeta = 1, kBinomial, kErlang, kExponential, kGamma, kGeometric, kHyperexponential,
    kIntegerUniform, kLogLogistic, kLognormal, kNegativeBinomial, kNormal, kPearson5,
    kPearson6, kPoisson, kUniform, kTriangular, kWeibull,
};

}  // namespace runtime
