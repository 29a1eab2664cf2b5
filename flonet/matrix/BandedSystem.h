// flonet/matrix/BandedSystem.h
#pragma once
// The linear system of one time step: NEQ equations whose coefficients lie within a half
// band h of the diagonal (entry c of row r is non-zero only for |r - c| < h). Stored in the
// general band layout of LAPACK and solved with its band LU (partial pivoting), so the
// storage grows with the network: NEQ x (3h - 2) doubles, no fixed row width.
#include <vector>

namespace flonet {

class BandedSystem {
public:
    enum class Result { kSolved, kSingular, kNotFinite, kEmpty };

    // NEQ equations and half band h (at least 1); zeroes everything.
    void Resize(int equations, int halfBand);
    int Equations() const { return fN; }
    int HalfBand() const { return fH; }

    void Zero();
    // Row r and column c count from 1. A coefficient outside the band is a fault of the
    // caller's band width and is refused (returns false) rather than written elsewhere.
    bool AddCoefficient(int r, int c, double v);
    void AddRhs(int r, double v) { fRhs[r - 1] += v; }
    double Coefficient(int r, int c) const;
    double Rhs(int r) const { return fRhs[r - 1]; }

    // Solves in place. On kSolved Solution() holds x; on kSingular (a zero pivot) or
    // kNotFinite (an entry of x that is not a finite number, which FirstNotFinite names)
    // the solution is not to be used.
    Result Solve();
    // The first row, from 1, whose solution entry is not a finite number; 0 when none is.
    int FirstNotFinite() const;
    double Solution(int r) const { return fRhs[r - 1]; }

private:
    int Row(int r, int c) const { return fKL + fKU + r - c; }   // 0-based row of the band store
    int fN = 0, fH = 1, fKL = 0, fKU = 0, fLd = 1;
    std::vector<double> fBand;   // column-major, fLd rows per column
    std::vector<double> fRhs;
    std::vector<int> fPivots;
};

}  // namespace flonet
