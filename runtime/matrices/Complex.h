// runtime/matrices/Complex.h
#pragma once
// A complex number as block code stores it: two consecutive doubles, real part first.
#include <cmath>

namespace runtime {

struct Complex {
    double re = 0.0, im = 0.0;
};
// A complex number in block memory, 4-byte aligned (see GuestReal).
typedef Complex GuestComplex __attribute__((aligned(4)));

inline Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
inline Complex operator*(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// (a x conjugate b) / (b.re^2 + b.im^2); dividing by 0 gives non-numbers, as intended.
inline Complex operator/(Complex a, Complex b) {
    const double d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}
inline Complex Conjugate(Complex a) { return {a.re, -a.im}; }
inline double Magnitude(Complex a) { return std::sqrt(a.re * a.re + a.im * a.im); }
inline double Magnitude(double a) { return std::fabs(a); }
inline bool IsZero(Complex a) { return a.re == 0.0 && a.im == 0.0; }
inline bool IsZero(double a) { return a == 0.0; }

// The two routines the complex family is built on.
inline Complex cmul(Complex a, Complex b) { return a * b; }
inline Complex cdiv(Complex a, Complex b) { return a / b; }

}  // namespace runtime
