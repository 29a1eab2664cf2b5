// runtime/arrays/tests/DynamicArraysTest.cpp
#include "runtime/arrays/DynamicArrays.h"

#include <cmath>
#include <cstring>

#include "blockcall/Trampoline.h"
#include "machine/KeptInPlace.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "blockcall/math/tests/ErrorRecorder.h"
#include "toolbox/memory/Arena.h"

namespace runtime {
namespace {

using test::ErrorRecorder;

// Two blocks of a type with handle numbers 0-3; the code of `Run`'s block runs.
class DynamicArrays : public blocktest::BlockFixture {
public:
    void SetUp() override {
        BlockFixture::SetUp();
        blocktest::BlockTypeDescription type;
        type.name = "Arrays";
        type.variables = 4;
        AddType(type);
        Read();
        a_ = Place("Arrays");
        b_ = Place("Arrays", {0, 100});
        gActiveModelWorkSht = ws_;
        globals.DELTATIME = 1.0;
        Run(a_);
    }
    void TearDown() override {
        myEveryRa4 = 0;
        gActiveModelWorkSht = nullptr;
        BlockFixture::TearDown();
    }
    void Run(CBlock* b) { myEveryRa4 = arena::AddressOf(b->BlockContext()); }
    // The {address, size} pair of array n in the block context.
    static std::pair<uint32_t, int32_t> Pair(CBlock* b, int16_t n) {
        return {At<uint32_t>(b->BlockContext(), 12 + 8 * n), At<int32_t>(b->BlockContext(), 16 + 8 * n)};
    }
    static double* Data(CBlock* b, int16_t n) {
        return reinterpret_cast<double*>(static_cast<uintptr_t>(Pair(b, n).first));
    }
    // Array n of the running block as compiled code passes it: reals, rows of 8 bytes.
    static void Make(int16_t n, int32_t rows) { makeArray(n, kTypeReal, 8, 0, nullptr, rows); }
    static int32_t Dim(int16_t n) { return getDimension(n, kTypeReal, 8, 0, nullptr); }

    CBlock* a_ = nullptr;
    CBlock* b_ = nullptr;
    ErrorRecorder errors_;
};

TEST_F(DynamicArrays, MakeResizeAndDisposeKeepThePairCurrent) {
    Make(1, 0);
    EXPECT_NE(a_->DataHandle(1), nullptr);   // allocated even when empty
    EXPECT_EQ(Dim(1), 0);
    Make(1, 3);
    EXPECT_EQ(Pair(a_, 1).second, 24);
    Data(a_, 1)[0] = 1.5;
    Data(a_, 1)[2] = 2.5;
    Make(1, 5);   // growth keeps the contents and zero-fills
    EXPECT_EQ(Dim(1), 5);
    EXPECT_EQ(Data(a_, 1)[0], 1.5);
    EXPECT_EQ(Data(a_, 1)[2], 2.5);
    EXPECT_EQ(Data(a_, 1)[4], 0.0);
    Make(1, 1);   // shrinking keeps the leading rows
    EXPECT_EQ(Data(a_, 1)[0], 1.5);
    EXPECT_EQ(Pair(a_, 1).second, 8);
    disposeArray(1, kTypeReal, 8, 8, nullptr);
    EXPECT_EQ(a_->DataHandle(1), nullptr);
    EXPECT_EQ(Pair(a_, 1), std::make_pair(0u, 0));
    EXPECT_TRUE(errors_.None());
}

TEST_F(DynamicArrays, GetDimensionOfFixedAndUnallocatedArrays) {
    EXPECT_EQ(getDimension(0, kTypeReal, 8, 80, nullptr), 10);   // fixed: declared size / row size
    EXPECT_EQ(getDimension(2, kTypeReal, 8, 0, nullptr), 0);     // no storage yet
    EXPECT_EQ(getDimension(0, kTypeReal, 0, 80, nullptr), 0);    // row size 0
}

TEST_F(DynamicArrays, MisusesRaiseTheirErrors) {
    struct Case { const char* name; void (*call)(); int32_t error; };
    const Case cases[] = {
        {"makeArray of a fixed array", [] { makeArray(0, kTypeReal, 8, 0, nullptr, 3); }, 31},
        {"makeArray with negative rows", [] { makeArray(1, kTypeReal, 8, 0, nullptr, -1); }, 32},
        {"disposeArray of a fixed array", [] { disposeArray(0, kTypeReal, 8, 0, nullptr); }, 35},
        {"passArray of a fixed array", [] { passArray(0, kTypeReal, 8, 0, nullptr); }, 54},
        {"passArray without storage", [] { passArray(3, kTypeReal, 8, 0, nullptr); }, 55},
        {"delayInit of a fixed array", [] { delayInit(0, kTypeReal, 8, 0, nullptr, 1.0); }, 67},
        {"delayInit with a negative delay", [] { delayInit(1, kTypeReal, 8, 0, nullptr, -5.0); }, 68},
        {"delayInit with NaN", [] { delayInit(1, kTypeReal, 8, 0, nullptr, std::nan("")); }, 68},
        {"delay without set-up", [] { delay(2, kTypeReal, 8, 0, nullptr, 1.0); }, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.Clear();
        c.call();
        EXPECT_EQ(errors_.Only(), c.error);
    }
}

TEST_F(DynamicArrays, MakeArraySizeIsComputedWithoutWrapping) {
    // 65536 rows of 65536 bytes is 2^32, which wraps to 0 in 32 bits; it must be refused.
    makeArray(1, kTypeReal, 0x10000, 0, nullptr, 0x10000);
    EXPECT_EQ(a_->DataHandle(1), nullptr);
    EXPECT_EQ(Pair(a_, 1), std::make_pair(0u, 0));
    Make(1, 2);   // a refused resize leaves the storage and its pair as they were
    const auto before = Pair(a_, 1);
    makeArray(1, kTypeReal, 0x10000, 0, nullptr, 0x10000);
    EXPECT_EQ(Pair(a_, 1), before);
    EXPECT_EQ(GetHandleSize(a_->DataHandle(1)), 16);
}

TEST_F(DynamicArrays, DelayLineRingLengths) {
    struct Case { double steps; int ring; };
    const Case cases[] = {{2.4, 2}, {2.5, 3}, {0.4, 0}, {3.0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        globals.DELTATIME = 0.5;
        delayInit(1, kTypeReal, 8, 0, nullptr, c.steps * 0.5);
        EXPECT_EQ(Pair(a_, 1).second, 8 * (c.ring + 1));
        EXPECT_EQ(At<int32_t>(reinterpret_cast<Ptr>(Data(a_, 1)), 0), kDelayMarker);
        // Each call gives back the value stored `ring` calls earlier, 0.0 at first.
        for (int i = 1; i <= 8; ++i) {
            const double expect = c.ring == 0 ? i : (i > c.ring ? i - c.ring : 0.0);
            EXPECT_EQ(delay(1, kTypeReal, 8, 0, nullptr, i), expect) << "call " << i;
        }
    }
    EXPECT_TRUE(errors_.None());
}

TEST_F(DynamicArrays, GetPassedArrayAcceptsOnlyAUsableArray) {
    Make(1, 4);
    Data(a_, 1)[3] = 7.0;
    const double passed = passArray(1, kTypeReal, 8, 32, nullptr);
    uint64_t bits;
    std::memcpy(&bits, &passed, 8);
    EXPECT_EQ(bits >> 48, 0x7FF9u);
    EXPECT_EQ(static_cast<uint32_t>(bits), static_cast<uint32_t>(a_->globalIndex));

    auto With = [](uint64_t v) { double d; std::memcpy(&d, &v, 8); return d; };
    struct Case { const char* name; double value; };
    const Case rejected[] = {
        {"an ordinary number", 12.5},
        {"a block number past the worksheet", With((0x7FF9ull << 48) | (1ull << 32) | 99)},
        {"block number 0", With((0x7FF9ull << 48) | (1ull << 32))},
        {"an array number past the handle count", With((0x7FF9ull << 48) | (9ull << 32) | a_->globalIndex)},
        {"an array without storage", With((0x7FF9ull << 48) | (2ull << 32) | a_->globalIndex)},
    };
    Run(b_);
    for (const Case& c : rejected) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(getPassedArray(c.value, 2, kTypeReal, 8, 0, nullptr), 0);
        EXPECT_EQ(Pair(b_, 2), std::make_pair(0u, 0));
    }
    EXPECT_TRUE(errors_.None());

    EXPECT_EQ(getPassedArray(passed, 0, kTypeReal, 8, 0, nullptr), 0);
    EXPECT_EQ(errors_.Only(), 57);
    errors_.Clear();

    Make(2, 2);   // the receiver's own storage is freed when it takes the array over
    EXPECT_EQ(getPassedArray(passed, 2, kTypeReal, 8, 16, nullptr), 1);
    EXPECT_EQ(b_->DataHandle(2), nullptr);
    EXPECT_EQ(Pair(b_, 2), Pair(a_, 1));
    EXPECT_EQ(Data(b_, 2)[3], 7.0);
}

// Array 0 of another block is that block's variable area: taken over, its address sits in
// the receiver's pair, where nothing would follow the area if it moved; so the area is kept
// where it is until the block is disposed.
TEST_F(DynamicArrays, AVariableAreaTakenOverByAnotherBlockIsKeptInPlace) {
    Make(1, 4);
    const double passed = passArray(1, kTypeReal, 8, 32, nullptr);
    Run(b_);
    uint64_t bits;
    std::memcpy(&bits, &passed, 8);
    bits &= ~(uint64_t{0xFFFF} << 32);   // array 0 of the same source block
    double whole;
    std::memcpy(&whole, &bits, 8);
    ASSERT_EQ(getPassedArray(whole, 3, kTypeReal, 8, 0, nullptr), 1);
    const uint32_t area = arena::AddressOf(a_->BlockContext());
    EXPECT_EQ(Pair(b_, 3).first, area);
    EXPECT_TRUE(machine::KeptInPlace(area));
    InstallBlockArrays();
    __ForgetObject(a_);
    EXPECT_FALSE(machine::KeptInPlace(area));
}

TEST_F(DynamicArrays, TakenOverArraysAreClearedWhenTheSourceChanges) {
    struct Case { const char* name; void (*change)(DynamicArrays* t); };
    const Case cases[] = {
        {"source resized", [](DynamicArrays* t) { t->Run(t->a_); Make(1, 400); }},
        {"source freed", [](DynamicArrays* t) { t->Run(t->a_); disposeArray(1, kTypeReal, 8, 0, nullptr); }},
        {"source block gone", [](DynamicArrays* t) { ForgetBlockArrays(t->a_); }},
        {"source block disposed", [](DynamicArrays* t) { InstallBlockArrays(); __ForgetObject(t->a_); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (a_ == nullptr) a_ = Place("Arrays", {0, 200});
        Run(a_);
        Make(1, 4);
        const double passed = passArray(1, kTypeReal, 8, 32, nullptr);
        Run(b_);
        ASSERT_EQ(getPassedArray(passed, 2, kTypeReal, 8, 0, nullptr), 1);
        c.change(this);
        EXPECT_EQ(Pair(b_, 2), std::make_pair(0u, 0));
    }
}

TEST_F(DynamicArrays, QueueAccessReachesTheBlocksArrays) {
    DynArrayStorage s = ResizeDynArrayStorage(3, 40u, 0);
    EXPECT_EQ(s.size, 40u);
    EXPECT_EQ(FindDynArrayStorage(3).data, s.data);
    EXPECT_EQ(Pair(a_, 3).second, 40);
}

}  // namespace
}  // namespace runtime
