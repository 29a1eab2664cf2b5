#include "toolbox/memory/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "toolbox/memory/Arena.h"
#include "toolbox/memory/ArenaPoisoning.h"
#include "toolbox/memory/MasterPointers.h"

namespace {

bool Below2G(const void* p) {
    return reinterpret_cast<uintptr_t>(p) < 0x80000000u;
}

// Restores the budget and grow zone whatever a test did to them.
class MemoryTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetHeapBudget(SIZE_MAX);
        SetGrowZone(nullptr);
    }
    // A budget that leaves `room` bytes above what is live now.
    static void LeaveRoom(size_t room) { SetHeapBudget(arena::BytesInUse() + room); }
};

TEST_F(MemoryTest, EverythingLiesBelowTwoGigabytes) {
    Handle h = NewHandle(100);
    Ptr p = NewPtr(5'000'000);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Below2G(h));
    EXPECT_TRUE(Below2G(*h));
    EXPECT_TRUE(Below2G(p + 4'999'999));
    EXPECT_TRUE(arena::Contains(*h, 100));
    // Block code reads a master pointer as one 32-bit word.
    uint32_t word;
    std::memcpy(&word, h, 4);
    EXPECT_EQ(word, arena::AddressOf(*h));
    DisposeHandle(h);
    DisposePtr(p);
}

TEST(ArenaAddress, OnlyArenaPointersHaveA32BitForm) {
    Ptr p = NewPtr(16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(arena::AddressOf(p + 15), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)) + 15);
    EXPECT_EQ(arena::AddressOf(nullptr), 0u);
    DisposePtr(p);
    // A host pointer cannot be held in 32 bits: converting one ends the program.
    static int hostWord = 0;
    EXPECT_DEATH(arena::AddressOf(&hostWord), "outside the arena");
}

TEST_F(MemoryTest, ResizingKeepsContents) {
    Handle h = NewHandle(10);
    std::memcpy(*h, "0123456789", 10);
    for (Size size : {5000, 20, 100000, 10}) {
        SCOPED_TRACE(size);
        SetHandleSize(h, size);
        ASSERT_EQ(MemError(), noErr);
        EXPECT_EQ(GetHandleSize(h), size);
        EXPECT_EQ(std::memcmp(*h, "0123456789", 10), 0);
    }
    DisposeHandle(h);
}

TEST_F(MemoryTest, ClearHandlesAndPointersAreZeroed) {
    // Dirty a block, free it, and take it again: the clear forms must zero it.
    Handle dirty = NewHandle(256);
    std::memset(*dirty, 0xAB, 256);
    DisposeHandle(dirty);
    Handle h = NewHandleClear(256);
    Ptr p = NewPtrClear(256);
    std::vector<char> zeros(256, 0);
    EXPECT_EQ(std::memcmp(*h, zeros.data(), 256), 0);
    EXPECT_EQ(std::memcmp(p, zeros.data(), 256), 0);
    DisposeHandle(h);
    DisposePtr(p);

    // A large block given back to the top of the heap, and a larger one taken over it and
    // the memory never handed out past it.
    constexpr size_t kLarge = 1 << 20;
    void* large = arena::Allocate(kLarge, false);
    ASSERT_NE(large, nullptr);
    std::memset(large, 0xCD, kLarge);
    arena::Free(large);
    auto* larger = static_cast<unsigned char*>(arena::Allocate(2 * kLarge, true));
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(std::count(larger, larger + 2 * kLarge, 0), static_cast<std::ptrdiff_t>(2 * kLarge));
    arena::Free(larger);
}

TEST_F(MemoryTest, LockedHandleNeverMoves) {
    Handle h = NewHandle(64);
    Handle blocker = NewHandle(64);   // sits right after h, so h cannot grow in place
    HLock(h);
    Ptr before = *h;
    SetHandleSize(h, 100000);
    EXPECT_EQ(*h, before);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(h), 64);
    HUnlock(h);
    SetHandleSize(h, 100000);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 100000);
    DisposeHandle(blocker);
    DisposeHandle(h);
}

TEST_F(MemoryTest, StateBitsRoundTrip) {
    Handle h = NewHandle(8);
    EXPECT_EQ(HGetState(h), 0);
    HLock(h);
    HPurge(h);
    HSetRBit(h);
    const SignedByte all = static_cast<SignedByte>(0xE0);
    EXPECT_EQ(HGetState(h), all);
    HSetState(h, kHandlePurgeableBit);
    EXPECT_EQ(HGetState(h), kHandlePurgeableBit);
    HSetState(h, all);
    HUnlock(h);
    HNoPurge(h);
    HClrRBit(h);
    EXPECT_EQ(HGetState(h), 0);
    DisposeHandle(h);
}

TEST_F(MemoryTest, CopyingAndAppending) {
    Handle a;
    ASSERT_EQ(PtrToHand("abc", &a, 3), noErr);
    Handle b = a;
    ASSERT_EQ(HandToHand(&b), noErr);
    EXPECT_NE(a, b);
    ASSERT_EQ(HandAndHand(a, b), noErr);
    ASSERT_EQ(HandAndHand(b, b), noErr);           // appending a handle to itself
    EXPECT_EQ(std::string(*b, GetHandleSize(b)), "abcabcabcabc");
    ASSERT_EQ(PtrAndHand(*b + 3, b, 3), noErr);    // source inside the growing handle
    EXPECT_EQ(std::string(*b, GetHandleSize(b)), "abcabcabcabcabc");
    ASSERT_EQ(PtrToXHand("xy", a, 2), noErr);
    EXPECT_EQ(std::string(*a, GetHandleSize(a)), "xy");
    DisposeHandle(a);
    DisposeHandle(b);
}

TEST_F(MemoryTest, BadHandlesAnswerErrors) {
    Handle h = NewHandle(4);
    DisposeHandle(h);
    struct Case { const char* what; Handle h; };
    char notAHandle[16];
    const Case cases[] = {{"disposed", h}, {"null", nullptr}, {"host pointer", reinterpret_cast<Handle>(notAHandle)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(IsValidHandle(c.h));
        EXPECT_EQ(GetHandleSize(c.h), 0);
        EXPECT_EQ(MemError(), nilHandleErr);
        DisposeHandle(c.h);
        EXPECT_EQ(MemError(), nilHandleErr);
    }
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), memSCErr);
}

TEST_F(MemoryTest, RecoverHandleFindsTheMaster) {
    Handle h = NewHandle(40);
    EXPECT_EQ(RecoverHandle(*h), h);
    Ptr p = NewPtr(40);
    EXPECT_EQ(RecoverHandle(p), nullptr);
    EXPECT_EQ(MemError(), memAdrErr);
    DisposePtr(p);
    DisposeHandle(h);
}

TEST_F(MemoryTest, BudgetGivesMemFullErr) {
    LeaveRoom(64 * 1024);
    EXPECT_EQ(NewHandle(1 << 20), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(NewPtr(1 << 20), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    Handle small = NewHandle(1000);
    EXPECT_NE(small, nullptr);
    SetHandleSize(small, 1 << 20);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(small), 1000);
    DisposeHandle(small);
}

TEST_F(MemoryTest, PurgeableHandlesAreEmptiedBeforeFailing) {
    Handle purgeable = NewHandle(200 * 1024);
    Handle lockedPurgeable = NewHandle(1024);
    HPurge(purgeable);
    HPurge(lockedPurgeable);
    HLock(lockedPurgeable);
    LeaveRoom(100 * 1024);
    Handle big = NewHandle(200 * 1024);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(*purgeable, nullptr);             // purged, still a valid handle
    EXPECT_EQ(GetHandleSize(purgeable), 0);
    EXPECT_NE(*lockedPurgeable, nullptr);       // locked blocks are never purged
    DisposeHandle(big);
    DisposeHandle(purgeable);
    DisposeHandle(lockedPurgeable);
}

Handle gReserve = nullptr;
int gGrowCalls = 0;

int32_t FreeTheReserve(Size) {
    ++gGrowCalls;
    if (gReserve == nullptr) return 0;
    const Size n = GetHandleSize(gReserve);
    DisposeHandle(gReserve);
    gReserve = nullptr;
    return n;
}

TEST_F(MemoryTest, GrowZoneFreesTheReserve) {
    gReserve = NewHandle(512 * 1024);
    gGrowCalls = 0;
    SetGrowZone(FreeTheReserve);
    LeaveRoom(100 * 1024);
    Handle h = NewHandle(300 * 1024);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(gGrowCalls, 1);
    EXPECT_EQ(gReserve, nullptr);
    // With the reserve gone the grow zone can do no more: -108.
    EXPECT_EQ(NewHandle(1 << 20), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(gGrowCalls, 2);
    DisposeHandle(h);
}

// Two handles grown a few bytes at a time in turn, as a worksheet's lists grow while its
// blocks are made, move now and then, not at every step.
TEST_F(MemoryTest, HandlesGrownByLittleStepsMoveOnlyNowAndThen) {
    if (arena::kArenaPoisoning) GTEST_SKIP() << "no room to grow into under AddressSanitizer";
    Handle lists[2] = {NewHandle(0), NewHandle(0)};
    std::vector<Handle> blocks;
    constexpr int kSteps = 20000;
    uint64_t movesBefore = 0;
    for (int i = 1; i <= kSteps; ++i) {
        // Counted over the second half, where a list is above 240 KB.
        if (i == kSteps / 2) movesBefore = gMasterPointerChanges;
        blocks.push_back(NewHandle(i % 7 * 100 + 2000));
        for (Handle list : lists) {
            SetHandleSize(list, i * 24);
            ASSERT_EQ(MemError(), noErr);
            std::memcpy(*list + (i - 1) * 24, &i, sizeof i);
        }
    }
    EXPECT_LE(gMasterPointerChanges - movesBefore, 6u);   // half again each time: two moves each
    for (Handle list : lists) {
        EXPECT_EQ(GetHandleSize(list), kSteps * 24);          // the size asked for, not the room
        for (int i = 1; i <= kSteps; i += 997) {
            int stored = 0;
            std::memcpy(&stored, *list + (i - 1) * 24, sizeof stored);
            ASSERT_EQ(stored, i);
        }
        DisposeHandle(list);
    }
    for (Handle h : blocks) DisposeHandle(h);
}

// The room to grow into is taken only where there is memory for it: a growth that fits the
// budget exactly still succeeds.
TEST_F(MemoryTest, GrowthFitsTheBudgetWithoutItsRoom) {
    Handle h = NewHandle(400 * 1024);
    Handle after = NewHandle(64);   // h cannot grow where it stands
    LeaveRoom(500 * 1024);
    SetHandleSize(h, 480 * 1024);   // with half again as room it would need 720 KB more
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 480 * 1024);
    DisposeHandle(after);
    DisposeHandle(h);
}

// Handles scattered between others and named out of their address order: the unlocked ones
// with contents come to lie one right after another in the order named, each still a
// handle of its own with its bytes; a locked, an empty and a repeated handle stay.
TEST_F(MemoryTest, HandlesMovedTogetherLieSideBySideInTheOrderNamed) {
    const size_t inUseBefore = arena::BytesInUse();
    const std::vector<Size> sizes = {66, 1, 5000, 130, 16, 4090};   // small and large blocks
    std::vector<Handle> handles, between;
    for (size_t i = 0; i < sizes.size(); ++i) {
        handles.push_back(NewHandle(sizes[i]));
        std::memset(*handles.back(), static_cast<int>(i + 1), static_cast<size_t>(sizes[i]));
        between.push_back(NewHandle(48));
    }
    Handle locked = NewHandle(32), empty = NewEmptyHandle();
    HLock(locked);
    const Ptr lockedAt = *locked;
    const std::vector<Handle> moved = {handles[3], handles[0], handles[5], handles[1], handles[4], handles[2]};
    std::vector<Handle> named = {moved[0], locked, moved[1], nullptr, moved[2], moved[3], empty, moved[1]};
    named.insert(named.end(), moved.begin() + 4, moved.end());

    const uint64_t changes = gMasterPointerChanges;
    ASSERT_TRUE(MoveHandlesTogether(named.data(), named.size()));
    EXPECT_EQ(MemError(), noErr);
    EXPECT_GT(gMasterPointerChanges, changes);
    EXPECT_EQ(*locked, lockedAt);
    EXPECT_EQ(*empty, nullptr);
    for (size_t k = 0; k < moved.size(); ++k) {
        Handle h = moved[k];
        const size_t i = static_cast<size_t>(std::find(handles.begin(), handles.end(), h) - handles.begin());
        ASSERT_EQ(GetHandleSize(h), sizes[i]);
        EXPECT_EQ(std::count(*h, *h + sizes[i], static_cast<char>(i + 1)), static_cast<std::ptrdiff_t>(sizes[i])) << "handle " << i;
        EXPECT_EQ(RecoverHandle(*h), h);
        if (k > 0) {
            // The next block's header, then its bytes: at most the alignment's slack between.
            const Ptr end = *moved[k - 1] + GetHandleSize(moved[k - 1]);
            EXPECT_GE(*h - end, 16) << k;
            EXPECT_LT(*h - end, 48) << k;
        }
    }
    // Already side by side: nothing moves again.
    const uint64_t settled = gMasterPointerChanges;
    std::vector<Ptr> at;
    for (Handle h : moved) at.push_back(*h);
    ASSERT_TRUE(MoveHandlesTogether(named.data(), named.size()));
    EXPECT_EQ(gMasterPointerChanges, settled);
    for (size_t k = 0; k < moved.size(); ++k) EXPECT_EQ(*moved[k], at[k]);

    // Each is still its own block: it grows, shrinks and goes alone, and nothing is left over.
    SetHandleSize(moved[1], 10000);
    EXPECT_EQ(MemError(), noErr);
    SetHandleSize(moved[2], 10);
    EXPECT_EQ(MemError(), noErr);
    for (Handle h : handles) DisposeHandle(h);
    for (Handle h : between) DisposeHandle(h);
    HUnlock(locked);
    DisposeHandle(locked);
    DisposeHandle(empty);
    EXPECT_EQ(arena::BytesInUse(), inUseBefore);
}

// Without room for the stretch nothing moves, and the caller is told.
TEST_F(MemoryTest, HandlesThatCannotBeMovedTogetherStayWhereTheyAre) {
    Handle first = NewHandle(3000), gap = NewHandle(16), second = NewHandle(3000);
    std::memset(*first, 7, 3000);
    std::memset(*second, 9, 3000);
    // Named from the higher address to the lower: never together already.
    Handle named[] = {first, second};
    if (*named[0] < *named[1]) std::swap(named[0], named[1]);
    const Ptr at[] = {*named[0], *named[1]};
    LeaveRoom(4000);
    const uint64_t changes = gMasterPointerChanges;
    EXPECT_FALSE(MoveHandlesTogether(named, 2));
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(gMasterPointerChanges, changes);
    EXPECT_EQ(*named[0], at[0]);
    EXPECT_EQ(*named[1], at[1]);
    SetHeapBudget(SIZE_MAX);
    EXPECT_TRUE(MoveHandlesTogether(named, 2));
    EXPECT_EQ(*named[1] - (*named[0] + 3000), 24);   // the first's slack to 16 bytes, the second's header
    EXPECT_EQ(std::count(*first, *first + 3000, 7), 3000);
    EXPECT_EQ(std::count(*second, *second + 3000, 9), 3000);
    DisposeHandle(first);
    DisposeHandle(gap);
    DisposeHandle(second);
}

TEST(Arena, RandomTrafficReturnsEveryByte) {
    const size_t before = arena::BytesInUse();
    std::mt19937 rng(7);
    std::vector<std::pair<void*, size_t>> live;
    for (int i = 0; i < 20000; ++i) {
        if (live.empty() || rng() % 3 != 0) {
            const size_t n = rng() % 3 == 0 ? rng() % 200000 : rng() % 300;
            void* p = arena::Allocate(n, false);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
            std::memset(p, static_cast<int>(n & 0xFF), n);
            live.emplace_back(p, n);
        } else {
            const size_t k = rng() % live.size();
            auto [p, n] = live[k];
            // Contents survive neighbours coming and going.
            const auto* bytes = static_cast<unsigned char*>(p);
            ASSERT_TRUE(n == 0 || (bytes[0] == (n & 0xFF) && bytes[n - 1] == (n & 0xFF)));
            if (rng() % 2) {
                const size_t m = rng() % 250000;
                void* q = arena::Reallocate(p, m);
                ASSERT_NE(q, nullptr);
                std::memset(q, static_cast<int>(m & 0xFF), m);
                live[k] = {q, m};
            } else {
                arena::Free(p);
                live[k] = live.back();
                live.pop_back();
            }
        }
    }
    for (auto [p, n] : live) arena::Free(p);
    EXPECT_EQ(arena::BytesInUse(), before);
}

// Under AddressSanitizer only: a freed block is marked unusable and kept back from reuse
// for a while, so that a use after Free is reported where it happens.
TEST(Arena, AFreedBlockIsMarkedUnusableAndWaitsBeforeItIsReused) {
    if (!arena::kArenaPoisoning) GTEST_SKIP() << "built without AddressSanitizer";
    auto* p = static_cast<unsigned char*>(arena::Allocate(100, false));
    ASSERT_NE(p, nullptr);
    arena::Free(p);
    EXPECT_TRUE(arena::IsPoisoned(p));
    EXPECT_TRUE(arena::IsPoisoned(p + 99));
    EXPECT_TRUE(arena::IsPoisoned(p - arena::kHeaderSize));
    EXPECT_DEATH((void)*static_cast<volatile unsigned char*>(p + 10), "use-after-poison");

    std::vector<void*> others;
    for (int i = 0; i < 50; ++i) {
        others.push_back(arena::Allocate(100, false));
        EXPECT_NE(others.back(), p);
        EXPECT_FALSE(arena::IsPoisoned(others.back()));
    }
    // Once more than the quarantine's worth is freed after it, it is handed out again, usable.
    for (int i = 0; i < 40; ++i) arena::Free(arena::Allocate(1 << 20, false));
    auto* q = static_cast<unsigned char*>(arena::Allocate(100, true));
    EXPECT_EQ(q, p);
    EXPECT_FALSE(arena::IsPoisoned(q - arena::kHeaderSize));
    EXPECT_EQ(std::count(q, q + 100, 0), 100);
    arena::Free(q);
    for (void* o : others) arena::Free(o);
}

// A caller that means the memory's reuse ends the wait: the block freed last is handed out
// again at once, with or without AddressSanitizer.
TEST(Arena, ReleasingTheQuarantineHandsTheBlockFreedLastOutAgain) {
    void* keep = arena::Allocate(100, false);
    auto* p = static_cast<unsigned char*>(arena::Allocate(100, false));
    ASSERT_NE(p, nullptr);
    arena::Free(keep);
    arena::Free(p);
    arena::ReleaseQuarantine();
    auto* q = static_cast<unsigned char*>(arena::Allocate(100, true));
    EXPECT_EQ(q, p);
    EXPECT_FALSE(arena::IsPoisoned(q + 99));
    EXPECT_EQ(std::count(q, q + 100, 0), 100);
    arena::Free(q);
}

}  // namespace
