// blockcall/random/tests/RandomGeneratorTest.cpp
#include "blockcall/random/RandomGenerator.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "blockcall/GlobalsRecord.h"
#include "blockcall/random/tests/RandomFixture.h"
#include "toolbox/events/Events.h"

namespace runtime {
namespace {

using Generator = test::RandomTest;

// A classic draw is the low 16 bits of the state after it is multiplied by 16807 modulo 2^31 - 1.
// From seed 1 the states are 16807, 282475249 and 1622650073, and the second gives 282475249 -
// 4310 * 65536 = 15089.
TEST_F(Generator, ClassicFromSeedOne) {
    Use(false, false, 1);
    EXPECT_EQ(RandomKorvan(), 16807u);
    EXPECT_EQ(RandomKorvan(), 15089u);
    EXPECT_EQ(RandomKorvan(), 44249u);

    // Reseeding restarts the sequence, so the real comes from the same first draw: 16807 / 65536.
    RandomSetSeed(1);
    EXPECT_EQ(randomReal(), 0.2564544677734375);

    // This compares the whole state with the well-known check value for 10000 steps of this
    // multiplier from seed 1. The 16-bit draws alone would not show an error in the upper bits.
    RandomSetSeed(1);
    for (int i = 0; i < 10000; ++i) RandomKorvan();
    EXPECT_EQ(RandomState(), 1043618065u);
}

// An antithetic draw is 65535 minus the plain one, so these are the three values of the previous
// test mirrored: 65535 - 16807 = 48728.
TEST_F(Generator, ClassicAntitheticComplementsTheDraws) {
    Use(false, true, 1);
    EXPECT_EQ(RandomKorvan(), 48728u);
    EXPECT_EQ(RandomKorvan(), 50446u);
    EXPECT_EQ(RandomKorvan(), 21286u);
}

// Seed 0 takes the state from the clock, so the zero state has to be set directly. Multiplying
// zero gives zero again, hence the endless zeros.
TEST_F(Generator, ClassicNeverReturns32768AndStaysAtZero) {
    Use(false, false, 0);
    SetRandomState(0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RandomKorvan(), 0u);
    EXPECT_EQ(RandomState(), 0u);

    // With 65536 possible low halves, 32768 would be expected about three times in 200000 draws,
    // enough for the loop to notice if it were let through.
    RandomSetSeed(12345);
    for (int i = 0; i < 200000; ++i) ASSERT_NE(RandomKorvan(), 32768u);
}

// The modern stream from seed 1, worked out from its definition with 64-bit arithmetic:
// the seed mixed through the ISO C generator (one step on seeding, then (1 & 15) + 1 = 2),
// 16 warm-up steps of 41358 x mod (2^31 - 1), then a first step from the state with bit
// 31 still set, which counts as x + 1.
std::vector<uint32_t> ModernFromSeedOne(int draws) {
    uint32_t lcg = 1;
    for (int i = 0; i < 3; ++i) lcg = lcg * 1103515245u + 12345u;
    const uint64_t m = 2147483647;
    // The product 41358 * x stays below 2^47, so the 64-bit steps cannot overflow before the
    // modulo is taken.
    uint64_t x = lcg & 0x7FFFFFFF;
    for (int i = 0; i < 16; ++i) x = 41358 * x % m;
    // 2^31 leaves remainder 1 modulo 2^31 - 1, which is why a set bit 31 adds one to x.
    x = 41358 * (x + 1) % m;
    std::vector<uint32_t> out{static_cast<uint32_t>(x - 1)};
    while (static_cast<int>(out.size()) < draws) {
        x = 41358 * x % m;
        out.push_back(static_cast<uint32_t>(x - 1));
    }
    return out;
}

// The antithetic twin is 2147483645 - e because draws are x - 1 with x from 1 to 2^31 - 2. The
// states must match those of the plain run: the complement changes the value returned and never
// feeds back into the stream.
TEST_F(Generator, ModernFromSeedOneAndItsAntitheticTwin) {
    const std::vector<uint32_t> expected = ModernFromSeedOne(1000);
    Use(true, false, 1);
    std::vector<uint32_t> states;
    for (uint32_t e : expected) {
        ASSERT_EQ(RandomKorvan(), e);
        states.push_back(RandomState());
        ASSERT_TRUE(RandomState() & 0x80000000u);
    }
    Use(true, true, 1);
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(RandomKorvan(), 2147483645u - expected[i]);
        ASSERT_EQ(RandomState(), states[i]);
    }
}

// Bit 31 marks a state taken from a running stream, so a saved seed is negative as int32_t and
// continues the stream unmixed. The same number with the bit cleared is an ordinary seed and is
// mixed first, which leads to other draws.
TEST_F(Generator, ModernSeedResumesWithBit31AndRemixesWithout) {
    Use(true, false, 987654);
    for (int i = 0; i < 10; ++i) RandomKorvan();
    const int32_t saved = RandomGetSeed();
    EXPECT_LT(saved, 0);
    std::vector<uint32_t> next;
    for (int i = 0; i < 5; ++i) next.push_back(RandomKorvan());
    RandomSetSeed(saved);
    for (uint32_t e : next) EXPECT_EQ(RandomKorvan(), e);

    RandomSetSeed(saved & 0x7FFFFFFF);
    std::vector<uint32_t> remixed;
    for (int i = 0; i < 5; ++i) remixed.push_back(RandomKorvan());
    EXPECT_NE(remixed, next);
}

// The lower 31 bits of these seeds are 0 and 2^31 - 1, both zero modulo 2^31 - 1. A bare
// multiplication would stay there forever; ten different draws show that the stream moves on.
TEST_F(Generator, ModernDegenerateStatesDoNotLock) {
    for (uint32_t seed : {0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        Use(true, false, static_cast<int32_t>(seed));
        std::set<uint32_t> seen;
        for (int i = 0; i < 10; ++i) {
            const uint32_t d = RandomKorvan();
            EXPECT_LE(d, 2147483645u);
            seen.insert(d);
        }
        EXPECT_EQ(seen.size(), 10u);
    }
}

TEST_F(Generator, UniformRealsAndIntegers) {
    for (bool modern : {false, true}) {
        SCOPED_TRACE(modern);
        Use(modern, false, 4711);
        for (int i = 0; i < 10000; ++i) {
            const double u = randomReal();
            ASSERT_GE(u, 0.0);
            ASSERT_LT(u, 1.0);
            ASSERT_EQ(myRandom(1), 0);
            ASSERT_EQ(myRandom(0), 0);
            const int32_t v = myRandom(6);
            ASSERT_TRUE(v >= 0 && v < 6);
            // A negative range mirrors the positive one: -4 gives -3 to 0.
            const int32_t w = myRandom(-4);
            ASSERT_TRUE(w > -4 && w <= 0);
        }
    }
    // A range of 65536 undoes the division by 65536, so the first classic draw comes back
    // unchanged.
    Use(false, false, 1);
    EXPECT_EQ(myRandom(65536), 16807);
}

TEST_F(Generator, ClockSeeds) {
    events::UseFakeClock(0x80001234u);
    Use(false, false, 0);
    EXPECT_EQ(RandomState(), 0x1234u);
    // Both values are changed first so that the reseeding shows: the bound seed variable must
    // become 0 and the state must come from the clock again, without the clock's bit 31.
    seed_ = 99;
    SetRandomState(5);
    UseRandomizedSeed();
    EXPECT_EQ(seed_, 0);
    EXPECT_EQ(RandomState(), 0x1234u);
    events::UseRealClock();
    EXPECT_EQ(RandomGetModelSeedUsed(), 0);
}

// With null pointers bound, the generator reads and writes the fields of the globals record. This
// test runs without the fixture, so it saves and restores the bindings and the state itself;
// otherwise later tests would inherit them.
TEST(RandomGlobalsRecord, GeneratorFollowsThePredefinedGlobals) {
    const RandomGlobals saved = BoundRandomGlobals();
    const uint32_t state = RandomState();
    BindRandomGlobals({nullptr, nullptr, nullptr});
    globals.MODERNRANDOM = 0;
    globals.ANTITHETICRANDOMVARIATES = 0;
    RandomSetSeed(1);
    EXPECT_EQ(RandomKorvan(), 16807u);
    globals.ANTITHETICRANDOMVARIATES = 1;
    RandomSetSeed(1);
    EXPECT_EQ(RandomKorvan(), 48728u);
    globals.MODERNRANDOM = 1;
    EXPECT_TRUE(ModernRandomOn());
    globals.RANDOMSEED = 5;
    UseRandomizedSeed();
    EXPECT_EQ(globals.RANDOMSEED, 0);
    globals.MODERNRANDOM = 0;
    globals.ANTITHETICRANDOMVARIATES = 0;
    BindRandomGlobals(saved);
    SetRandomState(state);
}

TEST(LcgRand, IsTheIsoSampleGenerator) {
    LcgSeedRand(1);   // its one step gives 16838, which is dropped
    EXPECT_EQ(LcgRand(), 5758);
    EXPECT_EQ(LcgRand(), 10113);
    EXPECT_EQ(LcgRand(), 17515);
}

}  // namespace
}  // namespace runtime
