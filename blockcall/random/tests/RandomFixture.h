// blockcall/random/tests/RandomFixture.h
#pragma once
// Sets the generator's options and state for one test and puts them back afterwards.
#include <gtest/gtest.h>

#include "blockcall/random/RandomGenerator.h"

namespace runtime::test {

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = BoundRandomGlobals();
        BindRandomGlobals({&modern_, &antithetic_, &seed_});
        savedState_ = RandomState();
    }
    void TearDown() override {
        BindRandomGlobals(saved_);
        SetRandomState(savedState_);
    }
    void Use(bool modern, bool antithetic, int32_t seed) {
        modern_ = modern;
        antithetic_ = antithetic;
        RandomSetSeed(seed);
    }

    int32_t modern_ = 0, antithetic_ = 0, seed_ = 0;

private:
    RandomGlobals saved_{};
    uint32_t savedState_ = 0;
};

}  // namespace runtime::test
