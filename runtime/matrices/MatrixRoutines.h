// runtime/matrices/MatrixRoutines.h
#pragma once
// The numerical core under the matrix functions: dense row-major matrices of doubles
// (real family) or of complex numbers (complex family). The routines know nothing of
// block arrays; they compute and answer a status code.
#include <cstdint>

#include "runtime/matrices/Complex.h"

namespace runtime {

enum MatrixStatus : int32_t {
    kMatDone = 1,
    kMatLengthsDiffer = 2,     // inner, outer, mvp called with unequal lengths
    kMatDimensionLow = -1,
    kMatDimensionHigh = -2,
    kMatSingular = -3,         // or, for eigenvalues, no convergence
    kMatIncompatible = -4,
    kMatTooSmall = -10,        // an array too small for its matrix or vector
    kMatNotFinite = -12,
    kMatNoMemory = -13,
    kMatEigenTooLarge = -14,
    kMatDegreeTooHigh = -15,
};

constexpr int32_t kMatLimit = 10000;   // rows and columns of the plain operations
constexpr int32_t kLuLimit = 100;      // inversion, determinant, LU decomposition

// Real family.
int32_t mmidentity(double* a, int32_t n);
int32_t msp(double* a, const double* b, int32_t r, int32_t c, double s);
int32_t mcopy(double* a, const double* b, int32_t r, int32_t c);
int32_t transpose(double* a, const double* b, int32_t r, int32_t c);
int32_t inner(double& result, const double* a, int32_t n, const double* b, int32_t m);
int32_t outer(double* a, const double* x, int32_t m, const double* y, int32_t n);
int32_t mvp(double* y, const double* a, int32_t r, int32_t c, const double* x, int32_t n);
int32_t mmp(double* c, const double* a, int32_t m, int32_t k, const double* b, int32_t k2, int32_t n);
int32_t inv(double* a, double* b, int32_t n);                  // b is destroyed
int32_t det(double& result, double* a, int32_t n);             // a is destroyed
// LU decomposition in place (Crout, implicit partial pivoting); index[j] the pivot row of
// column j, parity +1 or -1. Status 1, -3 (singular) or -12 (a NaN or infinite element).
int32_t LUdcmp(double* a, int32_t n, int32_t* index, double& parity);
void LUbksb(const double* a, int32_t n, const int32_t* index, double* b);

// Complex family: the same operations on complex numbers (no conjugation anywhere but in
// `conjugate`).
int32_t cidentity(Complex* a, int32_t n);
int32_t cmsp(Complex* a, const Complex* b, int32_t r, int32_t c, Complex s);
int32_t cmcopy(Complex* a, const Complex* b, int32_t r, int32_t c);
int32_t ctranspose(Complex* a, const Complex* b, int32_t r, int32_t c);
int32_t cinner(Complex& result, const Complex* a, int32_t n, const Complex* b, int32_t m);
int32_t couter(Complex* a, const Complex* x, int32_t m, const Complex* y, int32_t n);
int32_t cmvp(Complex* y, const Complex* a, int32_t r, int32_t c, const Complex* x, int32_t n);
int32_t cmmp(Complex* c, const Complex* a, int32_t m, int32_t k, const Complex* b, int32_t k2, int32_t n);
int32_t cinv(Complex* a, Complex* b, int32_t n);
int32_t cdet(Complex& result, Complex* a, int32_t n);
int32_t cLUdcmp(Complex* a, int32_t n, int32_t* index, double& parity);
void cLUbksb(const Complex* a, int32_t n, const int32_t* index, Complex* b);
int32_t conjugate(Complex* a, const Complex* b, int32_t r, int32_t c);

// C := A + sign x B for r x cols matrices whose elements are `width` doubles (1 real, 2
// complex).
int32_t madd(double* c, const double* a, const double* b, int32_t r, int32_t cols, int32_t width,
             double sign);

}  // namespace runtime
