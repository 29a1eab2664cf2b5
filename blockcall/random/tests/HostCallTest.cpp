// blockcall/random/tests/HostCallTest.cpp
// The generator and a sampler called the way block code calls them: arguments from the
// machine's stack, the real result on the x87 stack.
#include <gtest/gtest.h>

#include <bit>

#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "blockcall/random/RandomDistributions.h"
#include "blockcall/random/tests/RandomFixture.h"

namespace runtime {
namespace {

using HostCall = test::RandomTest;

long double Call(machine::HostFn fn, std::initializer_list<uint32_t> words) {
    machine::Machine& m = machine::Machine::Get();
    const uint32_t esp = m.R(machine::ESP);
    for (auto it = words.end(); it != words.begin();) m.Push(*--it);
    m.Push(0);
    fn(m);
    m.R(machine::ESP) = esp;
    return m.PopReal();
}

TEST_F(HostCall, RealResultsAndRealArguments) {
    Use(false, false, 1);
    EXPECT_EQ(Call(machine::Native<&randomReal>, {}), 0.2564544677734375L);

    Use(true, false, 77);
    const double expected = dExponential(0.25);
    RandomSetSeed(77);
    const uint64_t bits = std::bit_cast<uint64_t>(0.25);
    EXPECT_EQ(Call(machine::Native<&dExponential>, {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)}),
              expected);
}

}  // namespace
}  // namespace runtime
