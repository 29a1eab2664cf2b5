// runtime/matrices/MatrixRoutines.h
#pragma once
// The numerical core under the matrix functions: dense row-major matrices of doubles
// (real family) or of complex numbers (complex family). The routines know nothing of
// block arrays; they compute and answer a status code. Matrices may lie in block memory,
// so their elements are reached with block code's 4-byte alignment.
#include <cstdint>

#include "blockcall/GuestReal.h"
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
int32_t mmidentity(GuestReal* a, int32_t n);
int32_t msp(GuestReal* a, const GuestReal* b, int32_t r, int32_t c, double s);
int32_t mcopy(GuestReal* a, const GuestReal* b, int32_t r, int32_t c);
int32_t transpose(GuestReal* a, const GuestReal* b, int32_t r, int32_t c);
int32_t inner(double& result, const GuestReal* a, int32_t n, const GuestReal* b, int32_t m);
int32_t outer(GuestReal* a, const GuestReal* x, int32_t m, const GuestReal* y, int32_t n);
int32_t mvp(GuestReal* y, const GuestReal* a, int32_t r, int32_t c, const GuestReal* x, int32_t n);
int32_t mmp(GuestReal* c, const GuestReal* a, int32_t m, int32_t k, const GuestReal* b, int32_t k2, int32_t n);
int32_t inv(GuestReal* a, GuestReal* b, int32_t n);                  // b is destroyed
int32_t det(double& result, GuestReal* a, int32_t n);             // a is destroyed
// LU decomposition in place (Crout, implicit partial pivoting); index[j] the pivot row of
// column j, parity +1 or -1. Status 1, -3 (singular) or -12 (a NaN or infinite element).
int32_t LUdcmp(GuestReal* a, int32_t n, int32_t* index, double& parity);
void LUbksb(const GuestReal* a, int32_t n, const int32_t* index, GuestReal* b);

// Complex family: the same operations on complex numbers (no conjugation anywhere but in
// `conjugate`).
int32_t cidentity(GuestComplex* a, int32_t n);
int32_t cmsp(GuestComplex* a, const GuestComplex* b, int32_t r, int32_t c, Complex s);
int32_t cmcopy(GuestComplex* a, const GuestComplex* b, int32_t r, int32_t c);
int32_t ctranspose(GuestComplex* a, const GuestComplex* b, int32_t r, int32_t c);
int32_t cinner(Complex& result, const GuestComplex* a, int32_t n, const GuestComplex* b, int32_t m);
int32_t couter(GuestComplex* a, const GuestComplex* x, int32_t m, const GuestComplex* y, int32_t n);
int32_t cmvp(GuestComplex* y, const GuestComplex* a, int32_t r, int32_t c, const GuestComplex* x, int32_t n);
int32_t cmmp(GuestComplex* c, const GuestComplex* a, int32_t m, int32_t k, const GuestComplex* b, int32_t k2,
             int32_t n);
int32_t cinv(GuestComplex* a, GuestComplex* b, int32_t n);
int32_t cdet(Complex& result, GuestComplex* a, int32_t n);
int32_t cLUdcmp(GuestComplex* a, int32_t n, int32_t* index, double& parity);
void cLUbksb(const GuestComplex* a, int32_t n, const int32_t* index, GuestComplex* b);
int32_t conjugate(GuestComplex* a, const GuestComplex* b, int32_t r, int32_t c);

// C := A + sign x B for r x cols matrices whose elements are `width` doubles (1 real, 2
// complex).
int32_t madd(GuestReal* c, const GuestReal* a, const GuestReal* b, int32_t r, int32_t cols, int32_t width,
             double sign);

}  // namespace runtime
