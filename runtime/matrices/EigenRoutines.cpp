// runtime/matrices/EigenRoutines.cpp
#include "runtime/matrices/EigenRoutines.h"

#include <cmath>
#include <utility>

#include "runtime/matrices/MatrixRoutines.h"

namespace runtime {

namespace {

// The routines below index from 1, as the methods are usually written: element (i, j)
// of the n x n matrix is At(i, j).
struct OneBased {
    // The matrix is not owned and lies row by row: with n = 3, element (2, 3) is a[5].
    double* a;
    int32_t n;
    double& operator()(int32_t i, int32_t j) const { return a[(i - 1) * n + (j - 1)]; }
};

// A zero b counts as positive, so hqr gets a usable sign when p is 0.
double Sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// Scaling by powers of two changes only the exponent, so balancing adds no rounding error short of
// overflow or underflow.
constexpr double kRadix = 2.0;
// The limit holds for each search for the next one or two eigenvalues, not for the whole matrix.
constexpr int kMaxIterations = 30;

}  // namespace

// Evens out the size of each row and its matching column, which reduces rounding error in the
// later steps. Multiplying column i by f and row i by 1/f keeps the eigenvalues. Passes repeat
// until one changes nothing.
void balanc(double* matrix, int32_t n) {
    const OneBased a{matrix, n};
    const double sqrdx = kRadix * kRadix;
    bool done = false;
    while (!done) {
        done = true;
        for (int32_t i = 1; i <= n; ++i) {
            double r = 0.0, c = 0.0;
            for (int32_t j = 1; j <= n; ++j)
                if (j != i) {
                    c += std::fabs(a(j, i));
                    r += std::fabs(a(i, j));
                }
            // With a zero column sum the first loop below would never end, since doubling f leaves
            // c at 0.
            if (c != 0.0 && r != 0.0) {
                double g = r / kRadix, f = 1.0;
                const double s = c + r;
                // c grows by the square of the radix because it stands for c*f*f. For c = 1 and r
                // = 16, f becomes 4 and c 16; the new sum is (16 + 16) / 4 = 8 against the old 17,
                // so the scaling is done.
                while (c < g) {
                    f *= kRadix;
                    c *= sqrdx;
                }
                g = r * kRadix;
                while (c > g) {
                    f /= kRadix;
                    c /= sqrdx;
                }
                // Gains of less than five percent are passed over, so that the passes come to an
                // end.
                if ((c + r) / f < 0.95 * s) {
                    done = false;
                    g = 1.0 / f;
                    for (int32_t j = 1; j <= n; ++j) a(i, j) *= g;
                    for (int32_t j = 1; j <= n; ++j) a(j, i) *= f;
                }
            }
        }
    }
}

// Reduces the matrix to upper Hessenberg form by elimination with pivoting. Each row operation is
// paired with the inverse column operation, which keeps the eigenvalues. Matrices of size 2 or
// less are left as they are.
void elmhes(double* matrix, int32_t n) {
    const OneBased a{matrix, n};
    for (int32_t m = 2; m < n; ++m) {
        double x = 0.0;
        int32_t i = m;
        for (int32_t j = m; j <= n; ++j)
            if (std::fabs(a(j, m - 1)) > std::fabs(x)) {
                x = a(j, m - 1);
                i = j;
            }
        if (i != m) {
            // The row swap starts at column m - 1, as the columns to its left hold only old
            // multipliers below the subdiagonal.
            for (int32_t j = m - 1; j <= n; ++j) std::swap(a(i, j), a(m, j));
            for (int32_t j = 1; j <= n; ++j) std::swap(a(j, i), a(j, m));
        }
        if (x != 0.0) {
            for (i = m + 1; i <= n; ++i) {
                double y = a(i, m - 1);
                if (y != 0.0) {
                    // The pivot x is the largest in its column, so the multiplier is at most 1 in
                    // size and errors stay small.
                    y /= x;
                    // The multiplier stays where a zero belongs; hqr clears such places before it
                    // reads them.
                    a(i, m - 1) = y;
                    for (int32_t j = m; j <= n; ++j) a(i, j) -= y * a(m, j);
                    for (int32_t j = 1; j <= n; ++j) a(j, m) += y * a(j, i);
                }
            }
        }
    }
}

// Finds the eigenvalues of a Hessenberg matrix by shifted QR sweeps, splitting off one or two at
// the lower end and shrinking nn. The matrix is destroyed. If 30 sweeps split nothing off, it
// returns kMatSingular, and only the entries above nn have been filled.
int32_t hqr(double* matrix, int32_t n, double* wr0, double* wi0) {
    const OneBased a{matrix, n};
    double* wr = wr0 - 1;
    double* wi = wi0 - 1;
    double anorm = 0.0;
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = i > 1 ? i - 1 : 1; j <= n; ++j) anorm += std::fabs(a(i, j));
    int32_t nn = n;
    // t sums the exceptional shifts taken off the diagonal; it is added back to each eigenvalue
    // found.
    double t = 0.0;
    double p = 0, q = 0, r = 0, s, w, x, y, z;
    while (nn >= 1) {
        int its = 0;
        int32_t l;
        do {
            // Looks upward for a negligible subdiagonal element; l ends at 1 when there is none,
            // and rows l to nn form the active block.
            for (l = nn; l >= 2; --l) {
                s = std::fabs(a(l - 1, l - 1)) + std::fabs(a(l, l));
                if (s == 0.0) s = anorm;
                // An element is negligible when adding it does not change the sum of its diagonal
                // neighbours, as with 1e-20 beside 2.0.
                if (std::fabs(a(l, l - 1)) + s == s) {
                    a(l, l - 1) = 0.0;
                    break;
                }
            }
            x = a(nn, nn);
            if (l == nn) {
                wr[nn] = x + t;
                wi[nn--] = 0.0;
            } else {
                y = a(nn - 1, nn - 1);
                w = a(nn, nn - 1) * a(nn - 1, nn);
                if (l == nn - 1) {
                    // Solves the last 2 x 2 block. For rows (2, 1) and (1, 2), p = 0, q = 1 and z
                    // = 1, giving 3 and 1. A negative q gives a conjugate pair, with the negative
                    // imaginary part stored first.
                    p = 0.5 * (y - x);
                    q = p * p + w;
                    z = std::sqrt(std::fabs(q));
                    x += t;
                    if (q >= 0.0) {
                        // z takes the sign of p so that the sum cannot cancel; the other root then
                        // comes from the quotient w / z.
                        z = p + Sign(z, p);
                        wr[nn - 1] = wr[nn] = x + z;
                        if (z != 0.0) wr[nn] = x - w / z;
                        wi[nn - 1] = wi[nn] = 0.0;
                    } else {
                        wr[nn - 1] = wr[nn] = x + p;
                        wi[nn - 1] = -(wi[nn] = z);
                    }
                    nn -= 2;
                } else {
                    if (its == kMaxIterations) return kMatSingular;
                    // After 10 and 20 sweeps without success, a different shift breaks a possible
                    // cycle.
                    if (its == 10 || its == 20) {   // exceptional shift
                        t += x;
                        for (int32_t i = 1; i <= nn; ++i) a(i, i) -= x;
                        s = std::fabs(a(nn, nn - 1)) + std::fabs(a(nn - 1, nn - 2));
                        y = x = 0.75 * s;
                        w = -0.4375 * s * s;
                    }
                    ++its;
                    int32_t m;
                    // Two small subdiagonal elements in a row allow the sweep to start at m, below
                    // l.
                    for (m = nn - 2; m >= l; --m) {
                        z = a(m, m);
                        r = x - z;
                        s = y - z;
                        p = (r * s - w) / a(m + 1, m) + a(m, m + 1);
                        q = a(m + 1, m + 1) - z - r - s;
                        r = a(m + 2, m + 1);
                        s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                        p /= s;
                        q /= s;
                        r /= s;
                        // This has to come before a(m, m - 1) is read, because for m = 1 there is
                        // no column 0.
                        if (m == l) break;
                        const double u = std::fabs(a(m, m - 1)) * (std::fabs(q) + std::fabs(r));
                        const double v =
                            std::fabs(p) * (std::fabs(a(m - 1, m - 1)) + std::fabs(z) + std::fabs(a(m + 1, m + 1)));
                        if (u + v == v) break;
                    }
                    for (int32_t i = m + 2; i <= nn; ++i) {
                        a(i, i - 2) = 0.0;
                        if (i != m + 2) a(i, i - 3) = 0.0;
                    }
                    // Each step applies a reflection to rows and columns k to k + 2, pushing the
                    // bulge down by one. The last step has only two rows, hence the checks against
                    // nn - 1.
                    for (int32_t k = m; k <= nn - 1; ++k) {
                        if (k != m) {
                            p = a(k, k - 1);
                            q = a(k + 1, k - 1);
                            r = 0.0;
                            if (k != nn - 1) r = a(k + 2, k - 1);
                            if ((x = std::fabs(p) + std::fabs(q) + std::fabs(r)) != 0.0) {
                                p /= x;
                                q /= x;
                                r /= x;
                            }
                        }
                        if ((s = Sign(std::sqrt(p * p + q * q + r * r), p)) != 0.0) {
                            if (k == m) {
                                if (l != m) a(k, k - 1) = -a(k, k - 1);
                            } else {
                                // x restores the scale divided out above, so it must be used
                                // before it is reassigned below.
                                a(k, k - 1) = -s * x;
                            }
                            p += s;
                            x = p / s;
                            y = q / s;
                            z = r / s;
                            q /= p;
                            r /= p;
                            for (int32_t j = k; j <= nn; ++j) {
                                p = a(k, j) + q * a(k + 1, j);
                                if (k != nn - 1) {
                                    p += r * a(k + 2, j);
                                    a(k + 2, j) -= p * z;
                                }
                                a(k + 1, j) -= p * y;
                                a(k, j) -= p * x;
                            }
                            // Below row k + 3 these columns are still zero, so the column update
                            // can stop there.
                            const int32_t mmin = nn < k + 3 ? nn : k + 3;
                            for (int32_t i = l; i <= mmin; ++i) {
                                p = x * a(i, k) + y * a(i, k + 1);
                                if (k != nn - 1) {
                                    p += z * a(i, k + 2);
                                    a(i, k + 2) -= p * r;
                                }
                                a(i, k + 1) -= p * q;
                                a(i, k) -= p;
                            }
                        }
                    }
                }
            }
        } while (l < nn - 1);
    }
    return kMatDone;
}

// Balancing, reduction and QR must run in this order, each on the result of the one before. The
// caller's matrix is overwritten.
int32_t eig(double* wr, double* wi, double* a, int32_t n) {
    if (n < 1) return kMatDimensionLow;
    if (n > kEigenLimit) return kMatEigenTooLarge;
    // If hqr gives up, the eigenvalues it did not reach read as 0.
    for (int32_t i = 0; i < n; ++i) wr[i] = wi[i] = 0.0;
    balanc(a, n);
    elmhes(a, n);
    return hqr(a, n, wr, wi);
}

// The roots of x^n + a[0]x^(n-1) + ... + a[n-1] are the eigenvalues of its companion matrix; the
// leading 1 is implied. For x^2 - 3x + 2, a is {-3, 2}, the rows are (3, -2) and (1, 0), and the
// roots are 1 and 2.
int32_t roots(double* rr, double* ri, const double* a, int32_t n) {
    if (n < 1) return kMatDimensionLow;
    if (n > kRootsLimit) return kMatDegreeTooHigh;
    // The array has room for the largest degree but is filled as a packed n x n matrix, so the
    // limit must be checked first.
    double companion[kRootsLimit * kRootsLimit] = {};
    for (int32_t j = 0; j < n; ++j) companion[j] = -a[j];
    for (int32_t i = 1; i < n; ++i) companion[i * n + (i - 1)] = 1.0;
    return eig(rr, ri, companion, n);
}

}  // namespace runtime
