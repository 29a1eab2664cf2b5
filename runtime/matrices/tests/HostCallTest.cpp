// runtime/matrices/tests/HostCallTest.cpp
// MatInvert called the way block code calls it: two arrays of five argument slots each and
// a count on the machine's stack, the result in EAX.
#include <gtest/gtest.h>

#include <cstring>

#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "runtime/matrices/MatrixFunctions.h"
#include "toolbox/memory/Arena.h"

namespace runtime {
namespace {


TEST(MatrixHostCall, InvertThroughTheArgumentSlots) {
    auto* a = static_cast<double*>(arena::Allocate(32, true));
    auto* b = static_cast<double*>(arena::Allocate(32, true));
    const double source[4] = {4, 7, 2, 6};
    std::memcpy(b, source, sizeof source);

    machine::Machine& m = machine::Machine::Get();
    const uint32_t esp = m.R(machine::ESP);
    const uint32_t words[] = {1, kTypeReal, 16, 32, arena::AddressOf(a), 2, kTypeReal, 16, 32, arena::AddressOf(b), 2};
    for (int i = 10; i >= 0; --i) m.Push(words[i]);
    m.Push(0);
    machine::Native<&MatInvert>(m);
    m.R(machine::ESP) = esp;

    EXPECT_EQ(m.Eax(), 0u);
    const double expected[4] = {0.6, -0.7, -0.2, 0.4};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], expected[i], 1e-15);
    arena::Free(a);
    arena::Free(b);
}

}  // namespace
}  // namespace runtime
