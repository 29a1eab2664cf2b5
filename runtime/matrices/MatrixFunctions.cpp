// runtime/matrices/MatrixFunctions.cpp
#include "runtime/matrices/MatrixFunctions.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "blockcall/RuntimeErrorHook.h"
#include "blockcall/math/RealValues.h"
#include "runtime/matrices/EigenRoutines.h"
#include "runtime/matrices/MatrixRoutines.h"
#include "runtime/matrices/WorkingMatrix.h"

namespace runtime {

namespace {

// Each MatrixCall sets this flag when it is built and nothing sets it back, so between calls it
// tells which form ran last. The bodies below share one path: build a MatrixCall, check the
// arrays, make the working matrices, run the routine, check its status, then release the result.
// Width() and Complex() read this flag instead of a copy in the object, so a second MatrixCall
// built while one is in use would change the element width of the first.
bool gMatrixComplex = false;

// The message (item of string list 310) for a routine's status; 0 for none.
int32_t MatrixErrorItem(int32_t status) {
    // Differing lengths and a singular matrix raise no message. The bodies that care about a
    // singular matrix compare the status themselves and return 1 for it.
    switch (status) {
    case kMatDone:
    case kMatLengthsDiffer:
    case kMatSingular: return 0;
    case kMatDimensionLow: return 155;
    case kMatDimensionHigh: return 156;
    case kMatTooSmall: return 157;
    case kMatNotFinite: return 158;
    case kMatIncompatible: return 159;
    case kMatNoMemory: return 160;
    case kMatEigenTooLarge: return 161;
    case kMatDegreeTooHigh: return 162;
    // A negative status without a case of its own still raises the general message 163, so a new
    // error code is reported even before it gets a text. A status of zero or above passes as
    // success.
    default: return status < 0 ? 163 : 0;
    }
}

// One call of a matrix function: sets the complex flag, checks arrays and vector sizes,
// and turns a status into the function's message.
class MatrixCall {
public:
    // The suffix makes the complex form report under its own name: "MatCopy" becomes "MatCopyC".
    MatrixCall(const char* name, bool complex) : name_(name) {
        gMatrixComplex = complex;
        if (complex) name_ += 'C';
    }
    // Doubles per element. The bodies multiply column counts by it, so a 3 x 3 complex matrix is
    // handled as 3 rows of 6 doubles.
    int64_t Width() const { return gMatrixComplex ? 2 : 1; }
    bool Complex() const { return gMatrixComplex; }

    // Every array must have storage.
    bool Arrays(std::initializer_list<ArrayArg> arrays) const {
        // The first array that fails ends the test, and the bodies then return without raising
        // anything themselves.
        for (const ArrayArg& a : arrays)
            if (!CheckArray(a, name_.c_str())) return false;
        return true;
    }
    // A vector argument of at least `bytes` bytes.
    bool Vector(const ArrayArg& a, int64_t bytes) const {
        // The comparison is signed on purpose. A length of -1 asks for -8 bytes and passes here,
        // so the routine's own dimension test reports it instead of a misleading size error.
        if (static_cast<int64_t>(a.byteSize) >= bytes) return true;
        return Check(kMatTooSmall);
    }
    // False after reporting a status that is an error.
    bool Check(int32_t status, const char* name = nullptr) const {
        // True means only that there is nothing to report: a singular status passes too, so a
        // caller that must treat it differently has to look at the status again.
        const int32_t item = MatrixErrorItem(status);
        if (item == 0) return true;
        RaiseRuntimeError(item, name ? name : name_.c_str());
        return false;
    }

private:
    std::string name_;
};

// Rows start rowBytes apart, which can be more than cols doubles, so the row address is worked out
// in bytes and only the top-left rows x cols block is read.
bool AllFinite(const ArrayArg& a, int64_t rows, int64_t cols) {
    const auto* base = static_cast<const unsigned char*>(a.data);
    for (int64_t i = 0; i < rows; ++i) {
        const auto* row = reinterpret_cast<const double*>(base + i * a.rowBytes);
        for (int64_t j = 0; j < cols; ++j)
            if (IsNoValue(row[j])) return false;
    }
    return true;
}

// Two neighbouring doubles are taken as one element: complex element k lies in doubles 2k and 2k +
// 1.
Complex* AsComplex(double* d) { return reinterpret_cast<Complex*>(d); }
Complex* AsComplex(void* d) { return static_cast<Complex*>(d); }

// The result is released only after the routine's status has passed the check; each early return
// skips that step. The other bodies keep the same order.
void IdentityBody(const ArrayArg& a, int32_t n, bool complex) {
    MatrixCall call("Identity", complex);
    if (!call.Arrays({a})) return;
    WorkingMatrix wa;
    if (!call.Check(wa.Make(a, n, n * call.Width(), WorkingMatrix::kResult))) return;
    const int32_t status = complex ? cidentity(AsComplex(wa.Data()), n) : mmidentity(wa.Data(), n);
    if (!call.Check(status)) return;
    wa.Release();
}

// A := s x B, with s a real or (complex form) the complex number at `factor`.
void ScalarBody(const ArrayArg& a, const ArrayArg& b, int32_t r, int32_t c, double s,
                const ArrayArg* factor) {
    MatrixCall call("MatScalarProd", factor != nullptr);
    if (!call.Arrays({a, b})) return;
    // The factor exists only in the complex form and must hold one complex number, 16 bytes. The
    // null test comes first because the real form passes no factor.
    if (factor && (!call.Arrays({*factor}) || !call.Vector(*factor, 16))) return;
    WorkingMatrix wa, wb;
    if (!call.Check(wa.Make(a, r, c * call.Width(), WorkingMatrix::kResult, b.data))) return;
    if (!call.Check(wb.Make(b, r, c * call.Width(), WorkingMatrix::kInput))) return;
    // The complex factor is handed over by value, so it is read once before A is written and
    // cannot change during the run. The real s is ignored in the complex form.
    const int32_t status = factor ? cmsp(AsComplex(wa.Data()), AsComplex(wb.Data()), r, c, *AsComplex(factor->data))
                                  : msp(wa.Data(), wb.Data(), r, c, s);
    if (!call.Check(status)) return;
    wa.Release();
}

// MatCopy, myTranspose and ConjugateC: A from B (r x c), A being c x r for a transpose.
enum class Unary { kCopy, kTranspose, kConjugate };
// The name is the one used in messages, while op chooses both the shape of A and the routine.
void UnaryBody(const char* name, Unary op, const ArrayArg& a, const ArrayArg& b, int32_t r, int32_t c,
               bool complex) {
    MatrixCall call(name, complex);
    if (!call.Arrays({a, b})) return;
    const bool swapped = op == Unary::kTranspose;
    WorkingMatrix wa, wb;
    // Only the element counts are exchanged for a transpose; the width always belongs to the
    // columns. For a complex B of 2 x 3, A is made with 3 rows of 2 * 2 = 4 doubles.
    if (!call.Check(wa.Make(a, swapped ? c : r, (swapped ? r : c) * call.Width(), WorkingMatrix::kResult, b.data)))
        return;
    if (!call.Check(wb.Make(b, r, c * call.Width(), WorkingMatrix::kInput))) return;
    int32_t status;
    // There is no real variant here, so this operation must be called with complex set; otherwise
    // the matrices would be made at half the width that the routine walks through.
    if (op == Unary::kConjugate) status = conjugate(AsComplex(wa.Data()), AsComplex(wb.Data()), r, c);
    else if (op == Unary::kTranspose)
        status = complex ? ctranspose(AsComplex(wa.Data()), AsComplex(wb.Data()), r, c) : transpose(wa.Data(), wb.Data(), r, c);
    else
        status = complex ? cmcopy(AsComplex(wa.Data()), AsComplex(wb.Data()), r, c) : mcopy(wa.Data(), wb.Data(), r, c);
    if (!call.Check(status)) return;
    wa.Release();
}

// The vectors are read straight from the caller's arrays, without a working copy, which is why
// both their addresses go to Make along with the result.
void OuterBody(const ArrayArg& a, const ArrayArg& x, int32_t m, const ArrayArg& y, int32_t n, bool complex) {
    MatrixCall call("Outer", complex);
    if (!call.Arrays({a, x, y})) return;
    // The length is widened to 64 bits before it is multiplied, so a large m cannot overflow. A
    // complex x of 3 elements needs 3 * 8 * 2 = 48 bytes.
    if (!call.Vector(x, int64_t{m} * 8 * call.Width()) || !call.Vector(y, int64_t{n} * 8 * call.Width())) return;
    WorkingMatrix wa;
    // A failure to make the matrix is reported under the plain name "outer" in both forms; the
    // other errors use "Outer" or "OuterC".
    if (!call.Check(wa.Make(a, m, n * call.Width(), WorkingMatrix::kResult, x.data, y.data), "outer")) return;
    // The routine refuses m < n but accepts m > n with a status that raises nothing: 3 by 2 is
    // computed, 2 by 3 raises message 159.
    const int32_t status = complex ? couter(AsComplex(wa.Data()), AsComplex(x.data), m, AsComplex(y.data), n)
                                   : outer(wa.Data(), x.Reals(), m, y.Reals(), n);
    if (!call.Check(status)) return;
    wa.Release();
}

// A is only read here, and the length of x is taken to be c, so the routine's test for a vector
// that does not fit the columns cannot fail.
void MvpBody(const ArrayArg& y, const ArrayArg& a, int32_t r, int32_t c, const ArrayArg& x, bool complex) {
    MatrixCall call("MatVectorProd", complex);
    if (!call.Arrays({y, a, x})) return;
    if (!call.Vector(y, int64_t{r} * 8 * call.Width()) || !call.Vector(x, int64_t{c} * 8 * call.Width())) return;
    WorkingMatrix wa;
    if (!call.Check(wa.Make(a, r, c * call.Width(), WorkingMatrix::kInput))) return;
    // y is written row by row while x is still being read: a y that overlaps x is
    // computed aside and copied in at the end.
    const int64_t yBytes = int64_t{r} * 8 * call.Width(), xBytes = int64_t{c} * 8 * call.Width();
    // Byte pointers let the two ranges be compared in the same unit as yBytes and xBytes.
    const auto* yb = static_cast<const unsigned char*>(y.data);
    const auto* xb = static_cast<const unsigned char*>(x.data);
    // Both ranges exclude their end, so a 24-byte y directly followed by x does not count as
    // overlap. The tests on r and c keep a negative byte count from becoming a huge vector size;
    // such dimensions go on to the routine's own test.
    const bool overlap = r > 0 && c > 0 && yb < xb + xBytes && xb < yb + yBytes;
    // The size is in doubles, not elements: a complex y of 2 elements has 32 bytes and needs 4.
    // Without overlap the vector stays empty and y is written directly.
    std::vector<double> aside(overlap ? static_cast<size_t>(yBytes / 8) : 0);
    double* out = overlap ? aside.data() : y.Reals();
    const int32_t status = complex ? cmvp(AsComplex(out), AsComplex(wa.Data()), r, c, AsComplex(x.data), c)
                                   : mvp(out, wa.Data(), r, c, x.Reals(), c);
    if (!call.Check(status)) return;
    // This comes after the status check, so a failed call with overlapping vectors leaves y
    // untouched.
    if (overlap) std::copy(aside.begin(), aside.end(), y.Reals());
}

// C is m x n, A is m x k and B is k2 x n. The inner dimensions arrive separately so that the
// routine can refuse the product when k and k2 differ.
void MmpBody(const ArrayArg& cm, const ArrayArg& a, int32_t m, int32_t k, const ArrayArg& b, int32_t k2,
             int32_t n, bool complex) {
    MatrixCall call("MatMatProd", complex);
    if (!call.Arrays({cm, a, b})) return;
    const int64_t w = call.Width();
    WorkingMatrix wc, wa, wb;
    if (!call.Check(wc.Make(cm, m, n * w, WorkingMatrix::kResult, a.data, b.data))) return;
    if (!call.Check(wa.Make(a, m, k * w, WorkingMatrix::kInput))) return;
    if (!call.Check(wb.Make(b, k2, n * w, WorkingMatrix::kInput))) return;
    const int32_t status = complex ? cmmp(AsComplex(wc.Data()), AsComplex(wa.Data()), m, k, AsComplex(wb.Data()), k2, n)
                                   : mmp(wc.Data(), wa.Data(), m, k, wb.Data(), k2, n);
    if (!call.Check(status)) return;
    wc.Release();
}

// Returns 1 only for a singular matrix. The 0 stands both for success and for an error that has
// been reported.
int32_t InvertBody(const ArrayArg& a, const ArrayArg& b, int32_t n, bool complex) {
    MatrixCall call("MatInvert", complex);
    if (!call.Arrays({a, b})) return 0;
    const int64_t w = call.Width();
    WorkingMatrix wa, wb;
    if (!call.Check(wa.Make(a, n, n * w, WorkingMatrix::kResult, b.data))) return 0;
    // The routine decomposes its second matrix in place, so B is made as a kept input, unlike the
    // plain inputs of the routines that only read.
    if (!call.Check(wb.Make(b, n, n * w, WorkingMatrix::kKeptInput))) return 0;
    const int32_t status = complex ? cinv(AsComplex(wa.Data()), AsComplex(wb.Data()), n) : inv(wa.Data(), wb.Data(), n);
    if (!call.Check(status)) return 0;
    // The check above lets this status through. The routine has not written to its first matrix by
    // then, because it fills the inverse only after a successful decomposition.
    if (status == kMatSingular) return 1;   // the result stays as it was
    wa.Release();
    return 0;
}

// The determinant of A (kept); complex into the first element of `result`.
double DeterminantBody(const ArrayArg* result, const ArrayArg& a, int32_t n) {
    // The presence of a result array selects the complex form. That form delivers its value
    // through the array and returns 0.0, which carries no meaning.
    const bool complex = result != nullptr;
    MatrixCall call("Determinant", complex);
    if (complex ? !call.Arrays({*result, a}) : !call.Arrays({a})) return 0.0;
    if (complex && !call.Vector(*result, 16)) return 0.0;
    WorkingMatrix wa;
    // The determinant is taken from a decomposition made in place, so A too must be a kept input.
    if (!call.Check(wa.Make(a, n, n * call.Width(), WorkingMatrix::kKeptInput))) return 0.0;
    if (complex) {
        Complex d;
        if (!call.Check(cdet(d, AsComplex(wa.Data()), n))) return 0.0;
        *AsComplex(result->data) = d;
        return 0.0;
    }
    // A singular matrix is no error here: the routine multiplies the pivots, zero included, and
    // reports success.
    double d = 0.0;
    if (!call.Check(det(d, wa.Data(), n))) return 0.0;
    return d;
}

// A receives both factors packed into one matrix. The row order and the parity found on the way
// stay local, so the caller gets only the factors and the singular indicator.
int32_t LUBody(const ArrayArg& a, const ArrayArg& b, int32_t n, bool complex) {
    MatrixCall call("LUdecomp", complex);
    if (!call.Arrays({a, b})) return 0;
    const int64_t w = call.Width();
    // The size is tested before the dimension, so an n that is too large for both the array and
    // the limit is reported as message 157, not 156.
    if (!WorkingMatrix::Fits(a, n, n * w)) {
        call.Check(kMatTooSmall);
        return 0;
    }
    // The limit must hold before the decomposition because index below has room for kLuLimit rows
    // only.
    if (!call.Check(n < 1 ? kMatDimensionLow : n > kLuLimit ? kMatDimensionHigh : kMatDone)) return 0;
    WorkingMatrix wa, wb;
    if (!call.Check(wa.Make(a, n, n * w, WorkingMatrix::kResult, b.data))) return 0;
    if (!call.Check(wb.Make(b, n, n * w, WorkingMatrix::kInput))) return 0;
    double* d = wa.Data();
    const double* s = wb.Data();
    // The decomposition overwrites its matrix, so it runs on a copy in A and B is only read. The
    // count is in doubles: a complex 3 x 3 matrix takes 3 * 3 * 2 = 18.
    for (int64_t i = 0, e = int64_t{n} * n * w; i < e; ++i) d[i] = s[i];
    int32_t index[kLuLimit];
    double parity;
    const int32_t status = complex ? cLUdcmp(AsComplex(d), n, index, parity) : LUdcmp(d, n, index, parity);
    if (!call.Check(status)) return 0;
    // Unlike an inversion, a singular matrix still releases its result, since the decomposition
    // runs to the end; the 1 returned below tells the caller about it.
    wa.Release();
    return status == kMatSingular ? 1 : 0;
}

// The column count comes before the row count in this parameter list, following the public
// functions, while Make and madd take rows first. Swapping them by habit would go unnoticed with
// square matrices.
void AddBody(const char* name, double sign, const ArrayArg& cm, const ArrayArg& a, const ArrayArg& b,
             int32_t c, int32_t r, bool complex) {
    MatrixCall call(name, complex);
    if (!call.Arrays({cm, a, b})) return;
    const int64_t w = call.Width();
    WorkingMatrix wc, wa, wb;
    if (!call.Check(wc.Make(cm, r, c * w, WorkingMatrix::kResult, a.data, b.data))) return;
    if (!call.Check(wa.Make(a, r, c * w, WorkingMatrix::kInput))) return;
    if (!call.Check(wb.Make(b, r, c * w, WorkingMatrix::kInput))) return;
    // Addition works on real and imaginary parts separately, so one routine on doubles serves both
    // forms, and a sign of -1.0 turns it into subtraction.
    if (!call.Check(madd(wc.Data(), wa.Data(), wb.Data(), r, c, static_cast<int32_t>(w), sign))) return;
    wc.Release();
}

// multc, divc, addc, subc: R := a op b on single complex numbers.
template <typename Op>
void ComplexArithmetic(const char* name, const ArrayArg& r, const ArrayArg& a, const ArrayArg& b, Op op) {
    // No MatrixCall is built here, so the complex flag keeps its value and the names passed in
    // already end in C. All three arrays are checked before any size is tested.
    for (const ArrayArg* x : {&r, &a, &b})
        if (!CheckArray(*x, name)) return;
    for (const ArrayArg* x : {&r, &a, &b})
        if (x->byteSize < 16) {
            RaiseRuntimeError(157, name);
            return;
        }
    // The result is complete before R is written, so R may be the same array as a or b.
    const Complex result = op(*AsComplex(a.data), *AsComplex(b.data));
    *AsComplex(r.data) = result;
}

}  // namespace

bool MatrixComplexFlag() { return gMatrixComplex; }

// ARG(x) gathers the parameters that A5(x) declared, so both must be given the same name within a
// function.
#define ARG(name) KORVAN_ARRAY_ARG(name)
#define A5(name) KORVAN_ARRAY_PARAMS(name)

void Identity(A5(A), int32_t n) { IdentityBody(ARG(A), n, false); }
void IdentityC(A5(A), int32_t n) { IdentityBody(ARG(A), n, true); }

void MatScalarProd(A5(A), A5(B), int32_t r, int32_t c, double s) {
    ScalarBody(ARG(A), ARG(B), r, c, s, nullptr);
}
void MatScalarProdC(A5(A), A5(B), int32_t r, int32_t c, A5(s)) {
    // The gathered argument needs a name of its own because the body takes it by address; a null
    // address would select the real form.
    const ArrayArg factor = ARG(s);
    ScalarBody(ARG(A), ARG(B), r, c, 0.0, &factor);
}

void MatCopy(A5(A), A5(B), int32_t r, int32_t c) { UnaryBody("MatCopy", Unary::kCopy, ARG(A), ARG(B), r, c, false); }
void MatCopyC(A5(A), A5(B), int32_t r, int32_t c) { UnaryBody("MatCopy", Unary::kCopy, ARG(A), ARG(B), r, c, true); }
void myTranspose(A5(A), A5(B), int32_t r, int32_t c) {
    UnaryBody("Transpose", Unary::kTranspose, ARG(A), ARG(B), r, c, false);
}
void myTransposeC(A5(A), A5(B), int32_t r, int32_t c) {
    UnaryBody("Transpose", Unary::kTranspose, ARG(A), ARG(B), r, c, true);
}
void ConjugateC(A5(A), A5(B), int32_t r, int32_t c) {
    UnaryBody("Conjugate", Unary::kConjugate, ARG(A), ARG(B), r, c, true);
}

// Both vectors are given the same length, so the routine's statuses for unequal lengths cannot
// arise. After a reported error the value is 0.0.
double myInner(A5(a), A5(b), int32_t n) {
    MatrixCall call("Inner", false);
    const ArrayArg x = ARG(a), y = ARG(b);
    if (!call.Arrays({x, y})) return 0.0;
    if (!call.Vector(x, int64_t{n} * 8) || !call.Vector(y, int64_t{n} * 8)) return 0.0;
    double result = 0.0;
    if (!call.Check(inner(result, x.Reals(), n, y.Reals(), n))) return 0.0;
    return result;
}

void InnerC(A5(R), A5(a), A5(b), int32_t n) {
    MatrixCall call("Inner", true);
    const ArrayArg r = ARG(R), x = ARG(a), y = ARG(b);
    if (!call.Arrays({r, x, y})) return;
    if (!call.Vector(x, int64_t{n} * 16) || !call.Vector(y, int64_t{n} * 16) || !call.Vector(r, 16)) return;
    // The sum goes to a local first, so R may overlap a or b without disturbing the elements still
    // to be read.
    Complex result;
    if (!call.Check(cinner(result, AsComplex(x.data), n, AsComplex(y.data), n))) return;
    *AsComplex(r.data) = result;
}

void myOuter(A5(A), A5(a), int32_t m, A5(b), int32_t n) { OuterBody(ARG(A), ARG(a), m, ARG(b), n, false); }
void OuterC(A5(A), A5(a), int32_t m, A5(b), int32_t n) { OuterBody(ARG(A), ARG(a), m, ARG(b), n, true); }

void MatVectorProd(A5(y), A5(A), int32_t r, int32_t c, A5(x)) { MvpBody(ARG(y), ARG(A), r, c, ARG(x), false); }
void MatVectorProdC(A5(y), A5(A), int32_t r, int32_t c, A5(x)) { MvpBody(ARG(y), ARG(A), r, c, ARG(x), true); }

void MatMatProd(A5(C), A5(A), int32_t m, int32_t k, A5(B), int32_t k2, int32_t n) {
    MmpBody(ARG(C), ARG(A), m, k, ARG(B), k2, n, false);
}
void MatMatProdC(A5(C), A5(A), int32_t m, int32_t k, A5(B), int32_t k2, int32_t n) {
    MmpBody(ARG(C), ARG(A), m, k, ARG(B), k2, n, true);
}

int32_t MatInvert(A5(A), A5(B), int32_t n) { return InvertBody(ARG(A), ARG(B), n, false); }
int32_t MatInvertC(A5(A), A5(B), int32_t n) { return InvertBody(ARG(A), ARG(B), n, true); }

double Determinant(A5(A), int32_t n) { return DeterminantBody(nullptr, ARG(A), n); }
void DeterminantC(A5(R), A5(A), int32_t n) {
    const ArrayArg r = ARG(R);
    // Passing the address is what selects the complex form; the returned 0.0 is dropped.
    DeterminantBody(&r, ARG(A), n);
}

// R takes n pairs of doubles, 16 bytes for each eigenvalue, even when all of them are real.
int32_t Eigenvalues(A5(R), A5(A), int32_t n) {
    MatrixCall call("Eigenvalues", false);
    const ArrayArg r = ARG(R), a = ARG(A);
    if (!call.Arrays({r, a})) return 0;
    if (!call.Vector(r, int64_t{n} * 16)) return 0;
    // Only an array that holds the matrix is scanned; one too small is reported below.
    if (WorkingMatrix::Fits(a, n, n) && !AllFinite(a, n, n)) {
        call.Check(kMatNotFinite);
        return 0;
    }
    WorkingMatrix wa;
    // The eigenvalue routine destroys its matrix, so it must work on a kept input.
    if (!call.Check(wa.Make(a, n, n, WorkingMatrix::kKeptInput))) return 0;
    // These hold the largest order that eig accepts; a larger n comes back as a status and the
    // copy loop is not reached.
    double wr[kEigenLimit], wi[kEigenLimit];
    const int32_t status = eig(wr, wi, wa.Data(), n);
    if (!call.Check(status)) return 0;
    double* out = r.Reals();
    for (int32_t i = 0; i < n; ++i) {
        // Pairs are interleaved: eigenvalue 1 goes to out[2] and out[3].
        out[2 * i] = wr[i];
        out[2 * i + 1] = wi[i];
    }
    return status == kMatSingular ? 1 : 0;
}

// The leading coefficient 1 is implied and not stored. For x^2 - 3x + 2 the array holds -3 and 2,
// n is 2, and the roots are 1 and 2.
int32_t myRoots(A5(R), A5(a), int32_t n) {
    MatrixCall call("Roots", false);
    const ArrayArg r = ARG(R), coefficients = ARG(a);
    if (!call.Arrays({r, coefficients})) return 0;
    if (!call.Vector(r, int64_t{n} * 16) || !call.Vector(coefficients, int64_t{n} * 8)) return 0;
    const double* c = coefficients.Reals();
    bool allZero = true;
    for (int32_t i = 0; i < n; ++i) {
        if (IsNoValue(c[i])) {
            call.Check(kMatNotFinite);
            return 0;
        }
        if (c[i] != 0.0) allZero = false;
    }
    double* out = r.Reals();
    // With all coefficients zero the polynomial is x^n and its roots are all zero, so the solver
    // and its degree limit are bypassed. An n below 1 also arrives here, since the loop above
    // never ran, and writes nothing.
    if (allZero) {
        for (int32_t i = 0; i < 2 * n; ++i) out[i] = 0.0;
        return 0;
    }
    // The solver fills locals, so R is written only after the coefficients have been read and the
    // status has passed.
    double rr[kRootsLimit], ri[kRootsLimit];
    const int32_t status = roots(rr, ri, c, n);
    if (!call.Check(status)) return 0;
    for (int32_t i = 0; i < n; ++i) {
        out[2 * i] = rr[i];
        out[2 * i + 1] = ri[i];
    }
    return status == kMatSingular ? 1 : 0;
}

int32_t LUdecomp(A5(A), A5(B), int32_t n) { return LUBody(ARG(A), ARG(B), n, false); }
int32_t LUdecompC(A5(A), A5(B), int32_t n) { return LUBody(ARG(A), ARG(B), n, true); }

// The dimensions are passed on as columns, then rows, in the order the caller gives them.
void MatAdd(A5(C), A5(A), A5(B), int32_t c, int32_t r) { AddBody("MatAdd", 1.0, ARG(C), ARG(A), ARG(B), c, r, false); }
void MatAddC(A5(C), A5(A), A5(B), int32_t c, int32_t r) { AddBody("MatAdd", 1.0, ARG(C), ARG(A), ARG(B), c, r, true); }
void MatSub(A5(C), A5(A), A5(B), int32_t c, int32_t r) { AddBody("MatSub", -1.0, ARG(C), ARG(A), ARG(B), c, r, false); }
void MatSubC(A5(C), A5(A), A5(B), int32_t c, int32_t r) { AddBody("MatSub", -1.0, ARG(C), ARG(A), ARG(B), c, r, true); }

void multc(A5(R), A5(a), A5(b)) { ComplexArithmetic("MultC", ARG(R), ARG(a), ARG(b), cmul); }
void divc(A5(R), A5(a), A5(b)) { ComplexArithmetic("DivC", ARG(R), ARG(a), ARG(b), cdiv); }
void addc(A5(R), A5(a), A5(b)) {
    // An operator of the element type cannot be handed over by a plain name as cmul is, so a
    // lambda wraps it.
    ComplexArithmetic("AddC", ARG(R), ARG(a), ARG(b), [](Complex x, Complex y) { return x + y; });
}
void subc(A5(R), A5(a), A5(b)) {
    ComplexArithmetic("SubC", ARG(R), ARG(a), ARG(b), [](Complex x, Complex y) { return x - y; });
}

}  // namespace runtime
