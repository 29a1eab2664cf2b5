// runtime/matrices/MatrixRoutines.cpp
#include "runtime/matrices/MatrixRoutines.h"

#include <utility>

#include "blockcall/math/RealValues.h"

namespace runtime {

namespace {

// Dimension tests come first, in argument order: below 1 gives -1, above the limit -2.
int32_t Dimension(int32_t d, int32_t limit) {
    if (d < 1) return kMatDimensionLow;
    if (d > limit) return kMatDimensionHigh;
    return kMatDone;
}
template <typename... D>
int32_t Dimensions(int32_t limit, D... dims) {
    // The fold runs from left to right and stops testing at the first failure. With a limit of 10,
    // the dimensions 0, 11 give -1, while 11, 0 give -2.
    int32_t status = kMatDone;
    ((status == kMatDone ? status = Dimension(dims, limit) : 0), ...);
    return status;
}

// Matrix elements as they lie in memory, possibly block memory: 4-byte aligned.
template <typename T> struct InMemory;
// Arithmetic is done in T, while matrices are read and written through the paired memory type. T
// cannot be deduced from a Mem<T> pointer, so calls to the templates below have to name it, as in
// Copy<double>.
template <> struct InMemory<double> { typedef GuestReal type; };
template <> struct InMemory<Complex> { typedef GuestComplex type; };
template <typename T> using Mem = typename InMemory<T>::type;

// The general form has no body; a new element type needs its own specialization. Zero needs none,
// as T{} supplies it.
template <typename T> T MatrixRoutinesOne();
template <> double MatrixRoutinesOne<double>() { return 1.0; }
template <> Complex MatrixRoutinesOne<Complex>() { return {1.0, 0.0}; }

// This exists for doubles only. The complex instantiations switch the test off at compile time, so
// they never need an overload.
bool NotFinite(double x) { return IsNoValue(x); }

template <typename T>
int32_t MatrixRoutinesIdentity(Mem<T>* a, int32_t n) {
    if (const int32_t s = Dimensions(kMatLimit, n); s != kMatDone) return s;
    // Rows are packed without gaps, element (i, j) at i * n + j. The other routines here rely on
    // the same layout, whatever the spacing in the caller's array was.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) a[i * n + j] = i == j ? MatrixRoutinesOne<T>() : T{};
    return kMatDone;
}

template <typename T>
int32_t Scale(Mem<T>* a, const Mem<T>* b, int32_t r, int32_t c, T s) {
    if (const int32_t st = Dimensions(kMatLimit, r, c); st != kMatDone) return st;
    // The product is formed in 64 bits. Each element depends only on the one at the same place, so
    // a and b may be the same matrix.
    for (int64_t i = 0, e = int64_t{r} * c; i < e; ++i) a[i] = b[i] * s;
    return kMatDone;
}

template <typename T>
int32_t Copy(Mem<T>* a, const Mem<T>* b, int32_t r, int32_t c) {
    if (const int32_t st = Dimensions(kMatLimit, r, c); st != kMatDone) return st;
    for (int64_t i = 0, e = int64_t{r} * c; i < e; ++i) a[i] = b[i];
    return kMatDone;
}

template <typename T>
int32_t MatrixRoutinesTranspose(Mem<T>* a, const Mem<T>* b, int32_t r, int32_t c) {
    if (const int32_t st = Dimensions(kMatLimit, r, c); st != kMatDone) return st;
    // A has r columns, hence the stride r on the left. For a 2 x 3 matrix, element (0, 2) moves
    // from b[2] to a[4]. The matrices must not overlap, or elements would be overwritten before
    // they are read.
    for (int32_t i = 0; i < r; ++i)
        for (int32_t j = 0; j < c; ++j) a[j * r + i] = b[i * c + j];
    return kMatDone;
}

template <typename T>
int32_t MatrixRoutinesInner(T& result, const Mem<T>* a, int32_t n, const Mem<T>* b, int32_t m) {
    if (const int32_t st = Dimensions(kMatLimit, n, m); st != kMatDone) return st;
    // A second vector longer than the first is refused; a shorter one is accepted and only its m
    // elements are summed. The differing lengths show in the status, with the result already set.
    if (m > n) return kMatIncompatible;
    T sum{};
    // The complex form multiplies the elements as they are, without conjugating either vector.
    for (int32_t i = 0; i < m; ++i) sum = sum + a[i] * b[i];
    result = sum;
    return m != n ? kMatLengthsDiffer : kMatDone;
}

template <typename T>
int32_t MatrixRoutinesOuter(Mem<T>* a, const Mem<T>* x, int32_t m, const Mem<T>* y, int32_t n) {
    if (const int32_t st = Dimensions(kMatLimit, m, n); st != kMatDone) return st;
    // Only m >= n is accepted. A taller result is computed in full and merely flagged by the
    // status.
    if (m < n) return kMatIncompatible;
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < n; ++j) a[i * n + j] = x[i] * y[j];
    return m != n ? kMatLengthsDiffer : kMatDone;
}

template <typename T>
int32_t Mvp(Mem<T>* y, const Mem<T>* a, int32_t r, int32_t c, const Mem<T>* x, int32_t n) {
    if (const int32_t st = Dimensions(kMatLimit, r, c, n); st != kMatDone) return st;
    if (c < n) return kMatIncompatible;
    for (int32_t i = 0; i < r; ++i) {
        T sum{};
        // The stride stays c even when x is shorter, so with c = 3 and n = 2 row 1 still starts at
        // a[3] and its last column is left out. Since y[i] is stored before the next row is read,
        // y must not overlap a or x.
        for (int32_t j = 0; j < n; ++j) sum = sum + a[i * c + j] * x[j];
        y[i] = sum;
    }
    return c != n ? kMatLengthsDiffer : kMatDone;
}

template <typename T>
int32_t Mmp(Mem<T>* c, const Mem<T>* a, int32_t m, int32_t k, const Mem<T>* b, int32_t k2, int32_t n) {
    if (const int32_t st = Dimensions(kMatLimit, m, k, k2); st != kMatDone) return st;
    if (k != k2) return kMatIncompatible;
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < n; ++j) {
            T sum{};
            // For a 2 x 3 matrix times a 3 x 2 matrix, c(1, 0) is a[3] * b[0] + a[4] * b[2] + a[5]
            // * b[4]. Both inputs are read again for later elements, so c must be separate memory.
            for (int32_t l = 0; l < k; ++l) sum = sum + a[i * k + l] * b[l * n + j];
            c[i * n + j] = sum;
        }
    return kMatDone;
}

// Crout's method with implicit partial pivoting. A zero pivot marks the matrix singular
// and is left as it is (no small number replaces it); the decomposition runs to the end.
template <typename T, bool kTestFinite>
int32_t Decompose(Mem<T>* a, int32_t n, int32_t* index, double& parity) {
    // Only the lower bound is tested here. Callers must have refused n above kLuLimit, since scale
    // and their index arrays have fixed sizes.
    if (n < 1) return kMatDimensionLow;
    double scale[kLuLimit + 1];
    parity = 1.0;
    int32_t status = kMatDone;
    const auto at = [a, n](int32_t i, int32_t j) -> Mem<T>& { return a[i * n + j]; };
    // Every row is scanned before any element changes, so a matrix refused for a value that is not
    // finite is left as it was. The scan also records the reciprocal of each row's largest
    // magnitude.
    for (int32_t i = 0; i < n; ++i) {
        double big = 0.0;
        for (int32_t j = 0; j < n; ++j) {
            if constexpr (kTestFinite)
                if (NotFinite(at(i, j))) return kMatNotFinite;
            const double m = Magnitude(at(i, j));
            if (m > big) big = m;
        }
        if (big == 0.0) {
            status = kMatSingular;
            scale[i] = 1.0;   // a zero row stays zero; any scale serves
        } else {
            scale[i] = 1.0 / big;
        }
    }
    // Works column by column, leaving the upper factor on and above the diagonal and the
    // multipliers below it. For rows (1, 2) and (3, 4) the scaled candidates are 0.5 and 0.75, so
    // the rows are exchanged, the multiplier is 1/3 and the last pivot is 2 - 1/3 * 4 = 2/3.
    for (int32_t j = 0; j < n; ++j) {
        // Rows must go downwards: each sum uses elements of this column from the rows above, which
        // have to be final already.
        for (int32_t i = 0; i < j; ++i) {
            T sum = at(i, j);
            for (int32_t k = 0; k < i; ++k) sum = sum - at(i, k) * at(k, j);
            at(i, j) = sum;
        }
        double big = 0.0;
        int32_t pivot = j;
        for (int32_t i = j; i < n; ++i) {
            T sum = at(i, j);
            for (int32_t k = 0; k < j; ++k) sum = sum - at(i, k) * at(k, j);
            at(i, j) = sum;
            // Candidates are compared relative to the largest element of their original row. In
            // rows (10, 1000) and (1, 1) they weigh 0.01 and 1, so the second row is chosen
            // although its element is smaller.
            const double dum = scale[i] * Magnitude(sum);
            if (dum >= big) {   // on equal values the later row wins
                big = dum;
                pivot = i;
            }
        }
        if (pivot != j) {
            // The whole row moves, including multipliers already stored to the left, so the
            // factors stay consistent with the exchanged row order.
            for (int32_t k = 0; k < n; ++k) {
                const T t = at(pivot, k);   // std::swap would take 8-byte aligned elements
                at(pivot, k) = at(j, k);
                at(j, k) = t;
            }
            parity = -parity;
            // The row moved down takes its scale along. The scale of the row now at j is not
            // needed again, so it is not saved.
            scale[pivot] = scale[j];
        }
        // Recorded even when no rows moved, because BackSubstitute replays one exchange for every
        // row.
        index[j] = pivot;
        // Skipping the division on a zero pivot lets the remaining columns be processed. The last
        // column has nothing below its diagonal to divide.
        if (IsZero(at(j, j))) status = kMatSingular;
        else if (j != n - 1) {
            const T d = at(j, j);
            for (int32_t i = j + 1; i < n; ++i) at(i, j) = at(i, j) / d;
        }
    }
    return status;
}

template <typename T>
void BackSubstitute(const Mem<T>* a, int32_t n, const int32_t* index, Mem<T>* b) {
    int32_t first = -1;   // the first nonzero element of b, once found
    for (int32_t i = 0; i < n; ++i) {
        // Replays the recorded exchanges on b while substituting forward. The lower factor has an
        // implied diagonal of 1, so this pass needs no division.
        const int32_t ip = index[i];
        T sum = b[ip];
        b[ip] = b[i];
        if (first >= 0) {
            // Elements before the first nonzero one contribute nothing and are skipped, which
            // saves work on the unit columns used by Invert.
            for (int32_t j = first; j < i; ++j) sum = sum - a[i * n + j] * b[j];
        } else if (!IsZero(sum)) {
            first = i;
        }
        b[i] = sum;
    }
    // Solves from the last row upwards, as each row needs the unknowns to its right. The division
    // requires nonzero pivots, so factors with singular status must not be passed in.
    for (int32_t i = n - 1; i >= 0; --i) {
        T sum = b[i];
        for (int32_t j = i + 1; j < n; ++j) sum = sum - a[i * n + j] * b[j];
        b[i] = sum / a[i * n + i];
    }
}

template <typename T, bool kTestFinite>
int32_t Invert(Mem<T>* a, Mem<T>* b, int32_t n, int32_t limit) {
    // The caller's limit may be lower than kLuLimit but never higher, because index and column
    // have that fixed size.
    if (const int32_t st = Dimensions(limit, n); st != kMatDone) return st;
    int32_t index[kLuLimit];
    double parity;
    const int32_t status = Decompose<T, kTestFinite>(b, n, index, parity);
    // A singular matrix ends here as well, before a is touched; b may already hold the partly or
    // fully decomposed matrix.
    if (status != kMatDone) return status;
    T column[kLuLimit];
    // The decomposition is done once and reused: solving for unit column j yields column j of the
    // inverse.
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) column[i] = i == j ? MatrixRoutinesOne<T>() : T{};
        BackSubstitute<T>(b, n, index, column);
        for (int32_t i = 0; i < n; ++i) a[i * n + j] = column[i];
    }
    return kMatDone;
}

template <typename T, bool kTestFinite>
int32_t MatrixRoutinesDeterminant(T& result, Mem<T>* a, int32_t n) {
    if (const int32_t st = Dimensions(kLuLimit, n); st != kMatDone) return st;
    int32_t index[kLuLimit];
    double parity;
    const int32_t status = Decompose<T, kTestFinite>(a, n, index, parity);
    // A singular decomposition is complete, so it continues to the product, where its zero pivot
    // is one of the factors.
    if (status != kMatDone && status != kMatSingular) return status;
    T product = MatrixRoutinesOne<T>();
    // Each row exchange flips the sign of the determinant. For rows (1, 2) and (3, 4) there is one
    // exchange and the pivots are 3 and 2/3, giving -1 * 3 * 2/3 = -2.
    if (parity < 0) product = T{} - product;
    for (int32_t i = 0; i < n; ++i) product = product * a[i * n + i];
    result = product;
    return kMatDone;
}

}  // namespace

int32_t mmidentity(GuestReal* a, int32_t n) { return MatrixRoutinesIdentity<double>(a, n); }
int32_t msp(GuestReal* a, const GuestReal* b, int32_t r, int32_t c, double s) {
    return Scale<double>(a, b, r, c, s);
}
int32_t mcopy(GuestReal* a, const GuestReal* b, int32_t r, int32_t c) { return Copy<double>(a, b, r, c); }
int32_t transpose(GuestReal* a, const GuestReal* b, int32_t r, int32_t c) { return MatrixRoutinesTranspose<double>(a, b, r, c); }
int32_t inner(double& result, const GuestReal* a, int32_t n, const GuestReal* b, int32_t m) {
    return MatrixRoutinesInner<double>(result, a, n, b, m);
}
int32_t outer(GuestReal* a, const GuestReal* x, int32_t m, const GuestReal* y, int32_t n) {
    return MatrixRoutinesOuter<double>(a, x, m, y, n);
}
int32_t mvp(GuestReal* y, const GuestReal* a, int32_t r, int32_t c, const GuestReal* x, int32_t n) {
    return Mvp<double>(y, a, r, c, x, n);
}
int32_t mmp(GuestReal* c, const GuestReal* a, int32_t m, int32_t k, const GuestReal* b, int32_t k2, int32_t n) {
    return Mmp<double>(c, a, m, k, b, k2, n);
}
// The second matrix is overwritten by its factors, so callers that need it afterwards must pass a
// copy.
int32_t inv(GuestReal* a, GuestReal* b, int32_t n) { return Invert<double, true>(a, b, n, kLuLimit); }
int32_t det(double& result, GuestReal* a, int32_t n) { return MatrixRoutinesDeterminant<double, true>(result, a, n); }
int32_t LUdcmp(GuestReal* a, int32_t n, int32_t* index, double& parity) {
    // The upper limit is tested here because Decompose does not do it; n below 1 is left to
    // Decompose.
    if (n > kLuLimit) return kMatDimensionHigh;
    return Decompose<double, true>(a, n, index, parity);
}
// Expects the factors and index from one LUdcmp run with the same n, and replaces b by the
// solution. Nothing is tested here.
void LUbksb(const GuestReal* a, int32_t n, const int32_t* index, GuestReal* b) {
    BackSubstitute<double>(a, n, index, b);
}

int32_t cidentity(GuestComplex* a, int32_t n) { return MatrixRoutinesIdentity<Complex>(a, n); }
int32_t cmsp(GuestComplex* a, const GuestComplex* b, int32_t r, int32_t c, Complex s) {
    return Scale<Complex>(a, b, r, c, s);
}
int32_t cmcopy(GuestComplex* a, const GuestComplex* b, int32_t r, int32_t c) {
    return Copy<Complex>(a, b, r, c);
}
int32_t ctranspose(GuestComplex* a, const GuestComplex* b, int32_t r, int32_t c) {
    return MatrixRoutinesTranspose<Complex>(a, b, r, c);
}
int32_t cinner(Complex& result, const GuestComplex* a, int32_t n, const GuestComplex* b, int32_t m) {
    return MatrixRoutinesInner<Complex>(result, a, n, b, m);
}
int32_t couter(GuestComplex* a, const GuestComplex* x, int32_t m, const GuestComplex* y, int32_t n) {
    return MatrixRoutinesOuter<Complex>(a, x, m, y, n);
}
int32_t cmvp(GuestComplex* y, const GuestComplex* a, int32_t r, int32_t c, const GuestComplex* x, int32_t n) {
    return Mvp<Complex>(y, a, r, c, x, n);
}
int32_t cmmp(GuestComplex* c, const GuestComplex* a, int32_t m, int32_t k, const GuestComplex* b, int32_t k2,
             int32_t n) {
    return Mmp<Complex>(c, a, m, k, b, k2, n);
}
// The complex inverse accepts one order less than the real one and does not look for values that
// are not finite.
int32_t cinv(GuestComplex* a, GuestComplex* b, int32_t n) { return Invert<Complex, false>(a, b, n, kLuLimit - 1); }
int32_t cdet(Complex& result, GuestComplex* a, int32_t n) {
    return MatrixRoutinesDeterminant<Complex, false>(result, a, n);
}
// The complex form does not scan for values that are not finite, so they go through the
// decomposition unreported.
int32_t cLUdcmp(GuestComplex* a, int32_t n, int32_t* index, double& parity) {
    if (n > kLuLimit) return kMatDimensionHigh;
    return Decompose<Complex, false>(a, n, index, parity);
}
// Pairs with cLUdcmp under the same conditions as the real form: matching factors and index, and
// no zero pivot.
void cLUbksb(const GuestComplex* a, int32_t n, const int32_t* index, GuestComplex* b) {
    BackSubstitute<Complex>(a, n, index, b);
}

int32_t conjugate(GuestComplex* a, const GuestComplex* b, int32_t r, int32_t c) {
    if (const int32_t st = Dimensions(kMatLimit, r, c); st != kMatDone) return st;
    // Works element by element, so the matrix may be conjugated in place.
    for (int64_t i = 0, e = int64_t{r} * c; i < e; ++i) a[i] = Conjugate(b[i]);
    return kMatDone;
}

int32_t madd(GuestReal* c, const GuestReal* a, const GuestReal* b, int32_t r, int32_t cols, int32_t width,
             double sign) {
    if (const int32_t st = Dimensions(kMatLimit, r, cols); st != kMatDone) return st;
    // The limits apply to elements, but the loop counts doubles: 2 x 3 with width 2 runs over 12.
    // Each sum uses only its own position, so c may be the same matrix as a or b.
    for (int64_t i = 0, e = int64_t{r} * cols * width; i < e; ++i) c[i] = a[i] + sign * b[i];
    return kMatDone;
}

}  // namespace runtime
