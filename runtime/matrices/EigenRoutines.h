// runtime/matrices/EigenRoutines.h
#pragma once
// Eigenvalues of a general real matrix (balancing, reduction to Hessenberg form, shifted
// QR) and the roots of a monic polynomial as the eigenvalues of its companion matrix.
#include <cstdint>

namespace runtime {

constexpr int32_t kEigenLimit = 100;
constexpr int32_t kRootsLimit = 22;

// wr, wi: the real and imaginary parts of the n eigenvalues of the n x n row-major a,
// which is destroyed. Status 1, -3 (no convergence), -1, or -14 above 100 x 100.
int32_t eig(double* wr, double* wi, double* a, int32_t n);
// The n roots of x^n + a[0] x^(n-1) + ... + a[n-1]. Status as eig, or -15 above degree 22.
int32_t roots(double* rr, double* ri, const double* a, int32_t n);

void balanc(double* a, int32_t n);
void elmhes(double* a, int32_t n);
int32_t hqr(double* a, int32_t n, double* wr, double* wi);

}  // namespace runtime
