// blockcall/math/Fft.cpp
#include "blockcall/math/Fft.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "blockcall/RuntimeErrorHook.h"

namespace runtime {

namespace {
constexpr int32_t kErrorNotPowerOfTwo = 36;
}

// Radix-2 decimation in time: bit-reversal reordering, then log2(n) passes of
// butterflies with twiddle factors from the trigonometric recurrence. Works on the 2n
// reals with 1-based indices, as the method is usually written.
void FourierTransform(GuestReal* values, uint32_t n, int sign) {
    GuestReal* data = values - 1;
    const uint32_t nn = n * 2;
    uint32_t j = 1;
    for (uint32_t i = 1; i < nn; i += 2) {
        if (j > i) {
            SwapReals(data[j], data[i]);
            SwapReals(data[j + 1], data[i + 1]);
        }
        uint32_t m = n;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    uint32_t mmax = 2;
    while (nn > mmax) {
        const uint32_t step = mmax << 1;
        const double theta = 2.0 * std::numbers::pi / (sign * static_cast<double>(mmax));
        const double half = std::sin(0.5 * theta);
        const double wpr = -2.0 * half * half;
        const double wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (uint32_t m = 1; m < mmax; m += 2) {
            for (uint32_t i = m; i <= nn; i += step) {
                const uint32_t k = i + mmax;
                const double tr = wr * data[k] - wi * data[k + 1];
                const double ti = wr * data[k + 1] + wi * data[k];
                data[k] = data[i] - tr;
                data[k + 1] = data[i + 1] - ti;
                data[i] += tr;
                data[i + 1] += ti;
            }
            const double wtemp = wr;
            wr = wtemp * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
        }
        mmax = step;
    }
}

void FFT(KORVAN_ARRAY_PARAMS(a), int32_t inverse) {
    const ArrayArg array = KORVAN_ARRAY_ARG(a);
    if (!CheckArray(array, "FFT")) return;
    const int32_t n = array.Rows();
    if (n <= 0 || (n & (n - 1)) != 0) {
        RaiseRuntimeError(kErrorNotPowerOfTwo, "FFT");
        return;
    }
    // Rows narrower than one complex number would make the transform run past the data.
    if (array.rowBytes < 16) {
        RaiseRuntimeError(kErrorNotPowerOfTwo, "FFT");
        return;
    }
    // Rows wider than one complex number are gathered, transformed and put back.
    if (array.rowBytes == 16) {
        FourierTransform(array.Reals(), static_cast<uint32_t>(n), inverse == 0 ? 1 : -1);
        return;
    }
    std::vector<double> packed(2 * static_cast<size_t>(n));
    auto* base = static_cast<unsigned char*>(array.data);
    for (int32_t r = 0; r < n; ++r) __builtin_memcpy(&packed[2 * r], base + r * array.rowBytes, 16);
    FourierTransform(packed.data(), static_cast<uint32_t>(n), inverse == 0 ? 1 : -1);
    for (int32_t r = 0; r < n; ++r) __builtin_memcpy(base + r * array.rowBytes, &packed[2 * r], 16);
}

}  // namespace runtime
