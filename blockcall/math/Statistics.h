// blockcall/math/Statistics.h
#pragma once
// Summaries of real arrays (mean, standard deviations, the smallest value at or above a
// threshold with every index holding it) and special functions: gamma, Student's t and
// its critical value, and the log-gamma and incomplete beta functions behind them.
#include <cstdint>

#include "blockcall/ArrayArgument.h"

namespace runtime {

double mean(KORVAN_ARRAY_PARAMS(a), int32_t n);              // 58
double stdDevSample(KORVAN_ARRAY_PARAMS(a), int32_t n);      // 59
double stdDevPop(KORVAN_ARRAY_PARAMS(a), int32_t n);         // 60
double FindMinimum(KORVAN_ARRAY_PARAMS(values), KORVAN_ARRAY_PARAMS(indexes));  // 1362
double FindMinimumWithThreshhold(KORVAN_ARRAY_PARAMS(values), KORVAN_ARRAY_PARAMS(indexes),
                                 double threshold);           // 1511
double gammaFunction(double x);                               // 135
double tStatisticValue(double alpha, int32_t df);             // 1206

double KorvanMin(const ArrayArg& values, const ArrayArg& indexes, double threshold);
double gammaln(double x);
double betacf(double a, double b, double x);
double betai(double a, double b, double x);
double tdist(double df, double t);

}  // namespace runtime
