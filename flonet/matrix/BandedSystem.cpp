// flonet/matrix/BandedSystem.cpp
#include "flonet/matrix/BandedSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Assembles and solves a linear system held in LAPACK's column-major band layout. After Resize,
// contributions are summed into the matrix and right-hand side; Solve then overwrites the matrix
// with its LU factors and the right-hand side with the solution. Zero must therefore run before
// the next assembly.
extern "C" void dgbsv_(const int* n, const int* kl, const int* ku, const int* nrhs, double* ab,
                       const int* ldab, int* ipiv, double* b, const int* ldb, int* info);

namespace flonet {

void BandedSystem::Resize(int equations, int halfBand) {
    fN = std::max(0, equations);
    fH = std::max(1, halfBand);
    fKL = fKU = fH - 1;
    // LAPACK's factorisation needs kl further rows above the band for the pivoting fill-in.
    fLd = 2 * fKL + fKU + 1;
    // Half band 3 gives kl = ku = 2 and 7 rows per column.
    fBand.assign(static_cast<size_t>(fLd) * std::max(fN, 1), 0.0);
    fRhs.assign(std::max(fN, 1), 0.0);
    fPivots.assign(std::max(fN, 1), 0);
}

void BandedSystem::Zero() {
    std::fill(fBand.begin(), fBand.end(), 0.0);
    std::fill(fRhs.begin(), fRhs.end(), 0.0);
}

bool BandedSystem::AddCoefficient(int r, int c, double v) {
    if (r < 1 || c < 1 || r > fN || c > fN || std::abs(r - c) >= fH) return false;
    fBand[static_cast<size_t>(c - 1) * fLd + Row(r, c)] += v;
    return true;
}

double BandedSystem::Coefficient(int r, int c) const {
    if (r < 1 || c < 1 || r > fN || c > fN || std::abs(r - c) >= fH) return 0.0;
    return fBand[static_cast<size_t>(c - 1) * fLd + Row(r, c)];
}

BandedSystem::Result BandedSystem::Solve() {
    if (fN == 0) return Result::kEmpty;
    const int nrhs = 1;
    int info = 0;
    dgbsv_(&fN, &fKL, &fKU, &nrhs, fBand.data(), &fLd, fPivots.data(), fRhs.data(), &fN, &info);
    if (info != 0) return Result::kSingular;
    // LAPACK reports only an exactly zero pivot, so overflow or a NaN in the input has to be
    // caught here.
    return FirstNotFinite() != 0 ? Result::kNotFinite : Result::kSolved;
}

int BandedSystem::FirstNotFinite() const {
    for (int i = 0; i < fN; ++i)
        if (!std::isfinite(fRhs[i])) return i + 1;
    return 0;
}

}  // namespace flonet
