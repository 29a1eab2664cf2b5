// runtime/matrices/MatrixFunctions.h
#pragma once
// Linear algebra on block code's own arrays of reals: each function takes its matrices
// out of the caller's arrays (the top-left block of each), checks them, runs the numerical
// routine and puts the result back. Complex forms hold two doubles per element. Every
// array parameter is the five slots of an array argument.
#include <cstdint>

#include "blockcall/ArrayArgument.h"

namespace runtime {

#define A5(name) KORVAN_ARRAY_PARAMS(name)

void Identity(A5(A), int32_t n);                                                   // 136
void MatScalarProd(A5(A), A5(B), int32_t r, int32_t c, double s);                  // 137
void MatCopy(A5(A), A5(B), int32_t r, int32_t c);                                  // 138
void myTranspose(A5(A), A5(B), int32_t r, int32_t c);                              // 139
double myInner(A5(a), A5(b), int32_t n);                                           // 140
void myOuter(A5(A), A5(a), int32_t m, A5(b), int32_t n);                           // 141
void MatVectorProd(A5(y), A5(A), int32_t r, int32_t c, A5(x));                     // 142
void MatMatProd(A5(C), A5(A), int32_t m, int32_t k, A5(B), int32_t k2, int32_t n); // 143
int32_t MatInvert(A5(A), A5(B), int32_t n);                                        // 144
double Determinant(A5(A), int32_t n);                                              // 145
int32_t Eigenvalues(A5(R), A5(A), int32_t n);                                      // 146
int32_t myRoots(A5(R), A5(a), int32_t n);                                          // 147
int32_t LUdecomp(A5(A), A5(B), int32_t n);                                         // 148
void MatAdd(A5(C), A5(A), A5(B), int32_t c, int32_t r);                            // 248
void MatSub(A5(C), A5(A), A5(B), int32_t c, int32_t r);                            // 250

void IdentityC(A5(A), int32_t n);                                                  // 149
void MatScalarProdC(A5(A), A5(B), int32_t r, int32_t c, A5(s));                    // 150
void MatCopyC(A5(A), A5(B), int32_t r, int32_t c);                                 // 151
void myTransposeC(A5(A), A5(B), int32_t r, int32_t c);                             // 152
void InnerC(A5(R), A5(a), A5(b), int32_t n);                                       // 153
void OuterC(A5(A), A5(a), int32_t m, A5(b), int32_t n);                            // 154
void MatVectorProdC(A5(y), A5(A), int32_t r, int32_t c, A5(x));                    // 155
void MatMatProdC(A5(C), A5(A), int32_t m, int32_t k, A5(B), int32_t k2, int32_t n);  // 156
int32_t MatInvertC(A5(A), A5(B), int32_t n);                                       // 157
void DeterminantC(A5(R), A5(A), int32_t n);                                        // 158
int32_t LUdecompC(A5(A), A5(B), int32_t n);                                        // 159
void ConjugateC(A5(A), A5(B), int32_t r, int32_t c);                               // 160
void MatAddC(A5(C), A5(A), A5(B), int32_t c, int32_t r);                           // 249
void MatSubC(A5(C), A5(A), A5(B), int32_t c, int32_t r);                           // 251

void multc(A5(R), A5(a), A5(b));                                                   // 161
void divc(A5(R), A5(a), A5(b));                                                    // 162
void addc(A5(R), A5(a), A5(b));                                                    // 163
void subc(A5(R), A5(a), A5(b));                                                    // 164

#undef A5

// The complex flag: 0 while a real form runs, 1 while a complex form runs.
bool MatrixComplexFlag();

}  // namespace runtime
