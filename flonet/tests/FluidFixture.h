// flonet/tests/FluidFixture.h
#pragma once
// Loads one fluid's reference file from the engine's data folder for a test.
#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "flonet/fluids/Fluid.h"

namespace flonet::fluids::fixture {

inline Fluid LoadFluid(const std::string& fileName) {
    FluidData data;
    std::string error;
    Fluid fluid;
    const std::string path = std::string(KORVAN_BUILD_DIR) + "/flonet/fluids/" + fileName;
    EXPECT_TRUE(ReadFluidData(path, data, error)) << error;
    EXPECT_TRUE(fluid.Load(data, error)) << error;
    return fluid;
}

// Relative agreement to the printed digits: `digits` significant figures.
inline void ExpectDigits(double expected, double actual, int digits, const char* what) {
    const double tol = 0.5 * std::pow(10.0, 1 - digits) * std::fabs(expected) + 1e-300;
    EXPECT_NEAR(actual, expected, tol) << what;
}

}  // namespace flonet::fluids::fixture
