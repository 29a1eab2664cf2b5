// plot/model/tests/PlotModelFixture.h
#pragma once
// A placed block with two dynamic arrays of reals (data handles 1 and 2), a plot model in
// its slot 0, and the run-time errors it raises recorded instead of shown.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "blockcall/RuntimeErrorHook.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "plot/model/CGrafData.h"
#include "toolbox/memory/Memory.h"

namespace plottest {

inline std::vector<int32_t> gErrors;
inline void RecordError(int32_t number, const char*) { gErrors.push_back(number); }

class PlotModel : public blocktest::BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        blocktest::BlockTypeDescription type;
        type.name = "Plotter";
        type.variables = 3;
        AddType(type);
        Read();
        block_ = Place("Plotter");
        gErrors.clear();
        saved_ = runtime::SetRuntimeErrorHandler(RecordError);
        plot_ = new CGrafData;
        plot_->IGrafData(nullptr, block_, 0);
        block_->plotters[0] = plot_;
    }
    void TearDown() override {
        runtime::SetRuntimeErrorHandler(saved_);
        BlockFixture::TearDown();
    }
    // Dynamic array `n` of the block sized to `points` reals, zero-filled.
    void GiveArray(int n, int32_t points) {
        Handle h = NewHandleClear(8 * points);
        reinterpret_cast<uint32_t*>(*block_->dataHandles)[n] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
    }
    double* Points(int n) { return reinterpret_cast<double*>(*block_->DataHandle(n)); }
    // Signal `signal` over array `array` with `count` points shown.
    void Install(int32_t signal, int array, int32_t count, double start = 0.0, double end = 1.0) {
        unsigned char name[] = "\x05Trace";
        plot_->InstallArray(signal, name, start, end, count, false, 3, 33, array, 0);
    }

    CBlock* block_ = nullptr;
    CGrafData* plot_ = nullptr;
    runtime::RuntimeErrorHandler saved_ = nullptr;
};

}  // namespace plottest
