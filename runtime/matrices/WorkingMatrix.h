// runtime/matrices/WorkingMatrix.h
#pragma once
// The dense rows x cols working copy of a matrix held in the top-left block of a block
// array (row i at byte i x rowBytes). An array of exactly the matrix's size is used in
// place unless its contents must survive the routine; otherwise the block is copied into
// a fresh dense buffer, and a result is copied back into the array's rows on release.
#include <cstdint>
#include <memory>

#include "blockcall/ArrayArgument.h"

namespace runtime {

class WorkingMatrix {
public:
    enum Use { kInput, kKeptInput, kResult };

    // Status 1, -10 when the array is too small for rows x cols doubles, -13 when the
    // copy cannot be had. Counts below 1 make no working matrix (the routine reports them).
    int32_t Make(const ArrayArg& array, int64_t rows, int64_t cols, Use use,
                 const void* avoid1 = nullptr, const void* avoid2 = nullptr);
    double* Data() const { return data_; }
    // Copies a separate result back into the array's rows; frees the copy.
    void Release();
    ~WorkingMatrix() { copy_.reset(); }

    // Whether the array can hold a rows x cols matrix of doubles.
    static bool Fits(const ArrayArg& array, int64_t rows, int64_t cols);

private:
    ArrayArg array_{};
    int32_t rows_ = 0, cols_ = 0;
    bool result_ = false;
    double* data_ = nullptr;
    std::unique_ptr<double[]> copy_;
};

}  // namespace runtime
