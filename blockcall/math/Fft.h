// blockcall/math/Fft.h
#pragma once
// In-place fast Fourier transform of an array of complex rows (real, imaginary).
#include <cstdint>

#include "blockcall/ArrayArgument.h"

namespace runtime {

// Forward (inverse 0): X_k = sum x_j exp(+2 pi i j k / n); inverse: the sign is -1.
// No scaling. n, the number of rows, must be a power of two.
void FFT(KORVAN_ARRAY_PARAMS(a), int32_t inverse);   // 6

// The transform of n complex values held as 2n reals.
void FourierTransform(GuestReal* values, uint32_t n, int sign);

}  // namespace runtime
