// flonet/tests/BandedSystemTest.cpp
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "flonet/matrix/BandedSystem.h"

namespace flonet {
namespace {

// Dense Gaussian elimination with partial pivoting, the reference.
std::vector<double> DenseSolve(std::vector<std::vector<double>> A, std::vector<double> b) {
    // A and b arrive as copies, so the caller's matrix survives the elimination. A must be
    // nonsingular, since each pivot is a divisor.
    const int n = static_cast<int>(b.size());
    for (int k = 0; k < n; ++k) {
        // The largest entry at or below the diagonal becomes the pivot, which keeps each
        // multiplier m within -1..1 and limits rounding growth.
        int p = k;
        for (int i = k + 1; i < n; ++i)
            if (std::fabs(A[i][k]) > std::fabs(A[p][k])) p = i;
        std::swap(A[k], A[p]);
        // b moves with its row, or the equations would no longer match their right-hand sides.
        std::swap(b[k], b[p]);
        for (int i = k + 1; i < n; ++i) {
            const double m = A[i][k] / A[k][k];
            for (int j = k; j < n; ++j) A[i][j] -= m * A[k][j];
            b[i] -= m * b[k];
        }
    }
    std::vector<double> x(n);
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int j = i + 1; j < n; ++j) s -= A[i][j] * x[j];
        x[i] = s / A[i][i];
    }
    return x;
}

TEST(BandedSystem, AgreesWithDenseLuOnRandomBandMatrices) {
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // h counts the diagonal: {7, 4} lets a row reach 3 columns to either side, while {1, 1} and
    // {2, 2} are full matrices.
    const struct { int n, h; } cases[] = {{1, 1}, {2, 2}, {7, 4}, {40, 3}, {120, 9}, {300, 30}};
    for (const auto& c : cases) {
        for (int trial = 0; trial < 3; ++trial) {
            std::vector<std::vector<double>> A(c.n, std::vector<double>(c.n, 0.0));
            std::vector<double> b(c.n);
            BandedSystem sys;
            sys.Resize(c.n, c.h);
            for (int r = 0; r < c.n; ++r) {
                b[r] = u(rng);
                // BandedSystem counts rows and columns from 1, the dense arrays from 0.
                sys.AddRhs(r + 1, b[r]);
                for (int col = std::max(0, r - c.h + 1); col <= std::min(c.n - 1, r + c.h - 1); ++col) {
                    // No diagonal dominance: the solver has to pivot.
                    A[r][col] = u(rng);
                    ASSERT_TRUE(sys.AddCoefficient(r + 1, col + 1, A[r][col]));
                }
            }
            const std::vector<double> x = DenseSolve(A, b);
            ASSERT_EQ(sys.Solve(), BandedSystem::Result::kSolved) << c.n << " " << c.h;
            // The tolerance grows with the largest unknown: if that is 9, each value may differ by
            // 1e-8.
            double scale = 0;
            for (double v : x) scale = std::max(scale, std::fabs(v));
            for (int r = 0; r < c.n; ++r) EXPECT_NEAR(sys.Solution(r + 1), x[r], 1e-9 * (1 + scale)) << c.n << " " << r;
        }
    }
}

TEST(BandedSystem, RefusesEntriesOutsideTheBandAndReportsSingularSystems) {
    BandedSystem sys;
    sys.Resize(4, 2);
    // With a half band of 2 only neighbouring columns fit: column 3 is two off the diagonal of row
    // 1, and row 5 lies past the 4 equations.
    EXPECT_FALSE(sys.AddCoefficient(1, 3, 1.0));
    EXPECT_FALSE(sys.AddCoefficient(5, 5, 1.0));
    EXPECT_TRUE(sys.AddCoefficient(2, 1, 1.0));
    // Row 3 and 4 stay empty: a zero pivot.
    sys.AddCoefficient(1, 1, 2.0);
    sys.AddCoefficient(2, 2, 1.0);
    EXPECT_EQ(sys.Solve(), BandedSystem::Result::kSingular);

    BandedSystem empty;
    empty.Resize(0, 2);
    EXPECT_EQ(empty.Solve(), BandedSystem::Result::kEmpty);
}

TEST(BandedSystem, GrowsPastTheOldFixedRowWidth) {
    // A half band of 3100 is a band width of 6199, beyond 6000-double rows.
    BandedSystem sys;
    const int n = 3200, h = 3100;
    sys.Resize(n, h);
    for (int r = 1; r <= n; ++r) {
        sys.AddCoefficient(r, r, 2.0);
        // From row h on, an entry at the left edge of the band, h - 1 = 3099 columns from the
        // diagonal: row 3100 couples to unknown 1.
        if (r > h - 1) sys.AddCoefficient(r, r - h + 1, 1.0);
        sys.AddRhs(r, 2.0);
    }
    ASSERT_EQ(sys.Solve(), BandedSystem::Result::kSolved);
    // Rows before h hold only 2 x = 2.
    EXPECT_DOUBLE_EQ(sys.Solution(1), 1.0);
    EXPECT_DOUBLE_EQ(sys.Solution(h), 0.5);   // (2 - 1) / 2
}

}  // namespace
}  // namespace flonet
