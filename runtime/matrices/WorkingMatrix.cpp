// runtime/matrices/WorkingMatrix.cpp
#include "runtime/matrices/WorkingMatrix.h"

#include <cstring>
#include <new>

#include "runtime/matrices/MatrixRoutines.h"

namespace runtime {

// Decides whether a routine can work straight on an array's storage or needs a dense copy. Make
// checks Fits before it sets the data pointer, and Release has to follow the routine, because the
// destructor drops a copy without writing the result back.
bool WorkingMatrix::Fits(const ArrayArg& array, int64_t rows, int64_t cols) {
    const int64_t bytes = array.data ? array.byteSize : 0;
    if (rows > 0 && cols > 0 && (rows > bytes || cols > bytes)) return false;
    const bool sizeOk = bytes >= rows * cols * 8;
    // Total size alone is not enough: 128 bytes in two rows of 64 would pass for a 4 x 4 matrix,
    // and only the row count refuses it.
    const bool strideOk = array.rowBytes / 8 >= cols;
    const bool rowsOk = array.rowBytes > 0 ? bytes / array.rowBytes >= rows : rows <= 0;
    return sizeOk && strideOk && rowsOk;
}

int32_t WorkingMatrix::Make(const ArrayArg& array, int64_t rows, int64_t cols, Use use,
                            const void* avoid1, const void* avoid2) {
    array_ = array;
    result_ = use == kResult;
    if (!Fits(array, rows, cols)) return kMatTooSmall;
    // On a fresh object the data pointer stays null here, although the status is success.
    if (rows < 1 || cols < 1) return kMatDone;
    rows_ = static_cast<int32_t>(rows);   // both fit the array, so both fit 32 bits
    cols_ = static_cast<int32_t>(cols);
    const int64_t count = rows * cols;
    // In place only when the array is exactly the matrix, its contents may be lost, and no
    // other argument of the call reads the same storage.
    if (array.byteSize == count * 8 && use != kKeptInput && array.data != avoid1 &&
        array.data != avoid2) {
        data_ = array.Reals();
        return kMatDone;
    }
    copy_.reset(new (std::nothrow) double[count]);
    if (!copy_) return kMatNoMemory;
    data_ = copy_.get();
    const auto* base = static_cast<const unsigned char*>(array.data);
    for (int32_t i = 0; i < rows_; ++i)
        std::memcpy(data_ + int64_t{i} * cols_, base + int64_t{i} * array.rowBytes, size_t(cols) * 8);
    return kMatDone;
}

void WorkingMatrix::Release() {
    // An in-place result has no copy to write back, and copied inputs are dropped. Only cols_
    // doubles go into each row, so elements outside the block keep their values.
    if (copy_ && result_) {
        auto* base = static_cast<unsigned char*>(array_.data);
        for (int32_t i = 0; i < rows_; ++i)
            std::memcpy(base + int64_t{i} * array_.rowBytes, data_ + int64_t{i} * cols_, size_t(cols_) * 8);
    }
    copy_.reset();
    data_ = nullptr;
}

}  // namespace runtime
