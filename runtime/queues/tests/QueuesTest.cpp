// runtime/queues/tests/QueuesTest.cpp
#include "runtime/queues/Queues.h"

#include <gtest/gtest.h>

#include <cstring>

#include "blockcall/math/tests/ErrorRecorder.h"
#include "blockcall/Trampoline.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "runtime/arrays/DynamicArrays.h"
#include "toolbox/memory/Memory.h"

namespace runtime {
namespace {

using test::ErrorRecorder;
using test::RaisedError;

// A placed block whose code runs: the queue functions keep their queues in its dynamic
// arrays.
class Queues : public blocktest::BlockFixture {
protected:
    // The type must be added and read before a block of it can be placed. myEveryRa4 then takes
    // the placed block's context, because the queue functions are given only an array number.
    void SetUp() override {
        BlockFixture::SetUp();
        blocktest::BlockTypeDescription type;
        type.name = "Queued";
        type.variables = 2;
        AddType(type);
        Read();
        block_ = Place("Queued");
        myEveryRa4 = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block_->BlockContext()));
    }
    // Cleared before the base fixture goes, so that the global does not outlive the block it
    // refers to.
    void TearDown() override {
        myEveryRa4 = 0;
        BlockFixture::TearDown();
    }
    size_t Size(int16_t n) const {
        Handle h = block_->DataHandle(n);
        return h != nullptr ? static_cast<size_t>(GetHandleSize(h)) : 0;
    }
    // Valid only until the next resize, which may move the storage, and only for an array that
    // already has a handle.
    unsigned char* ArrayData(int16_t n) const { return reinterpret_cast<unsigned char*>(*block_->DataHandle(n)); }
    // Array n made `bytes` long and cleared, as block code would have left it.
    unsigned char* SetArray(int16_t n, uint32_t bytes) {
        // The resize can keep earlier contents, hence the explicit clearing.
        ResizeDynArray(block_, n, bytes, 0);
        unsigned char* p = ArrayData(n);
        std::memset(p, 0, bytes);
        return p;
    }
    CBlock* block_ = nullptr;
};

// The array argument of dynamic array 1 (the queue functions find the storage by number).
#define Q int16_t{1}, int16_t{kTypeReal}, 8, 0, nullptr

TEST_F(Queues, FirstInFirstOut) {
    queInit(Q);
    PutRear(Q, 1);
    EXPECT_EQ(Size(1), 24u + 8 * 200 + 8 * 500);   // the first put at the rear grows by 500
    // The first put moved the empty queue up by 500 positions and stored at 500 - 1, reading down
    // from there.
    double at499;
    std::memcpy(&at499, ArrayData(1) + 24 + 8 * 499, 8);
    EXPECT_EQ(at499, 1.0);
    PutRear(Q, 2);
    PutRear(Q, 3);
    EXPECT_EQ(queLength(Q), 3);
    EXPECT_EQ(GetFront(Q), 1.0);
    EXPECT_EQ(GetFront(Q), 2.0);
    EXPECT_EQ(GetFront(Q), 3.0);
    // Taking from an empty queue at either end answers 0.0 and must not push the count below zero.
    EXPECT_EQ(GetFront(Q), 0.0);
    EXPECT_EQ(GetRear(Q), 0.0);
    EXPECT_EQ(queLength(Q), 0);
}

TEST_F(Queues, StackAtTheFrontAndTakingAtBothEnds) {
    queInit(Q);
    PutFront(Q, 1);
    PutFront(Q, 2);
    EXPECT_EQ(GetFront(Q), 2.0);
    EXPECT_EQ(GetRear(Q), 1.0);

    // A second queInit on the same array starts over. From the front the queue then reads 3, 2, 1,
    // and QueGetN takes the 2 out of the middle.
    queInit(Q);
    for (double v : {1, 2, 3}) PutFront(Q, v);
    EXPECT_EQ(QueLookN(Q, 0), 3.0);
    EXPECT_EQ(QueLookN(Q, 2), 1.0);
    EXPECT_EQ(QueLookN(Q, 3), 0.0);
    EXPECT_EQ(QueLookN(Q, -1), 0.0);
    EXPECT_EQ(QueGetN(Q, 1), 2.0);
    EXPECT_EQ(queLength(Q), 2);
    EXPECT_EQ(GetFront(Q), 3.0);
    EXPECT_EQ(GetRear(Q), 1.0);
}

TEST_F(Queues, LongRunsGrowAndShrinkAndKeepOrder) {
    queInit(Q);
    // Puts at the rear pass the growth step many times, and each shift must keep the order. The
    // 5000 elements need over 40000 bytes, so the bound of 9624 after emptying shows that the
    // takes shrank the storage.
    for (int i = 0; i < 5000; ++i) PutRear(Q, i);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(GetFront(Q), i);
    EXPECT_LT(Size(1), 24u + 8 * 1200);
    for (int i = 0; i < 3000; ++i) PutFront(Q, i);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(GetRear(Q), i);
    for (int i = 0; i < 3000; ++i) PutRear(Q, i);
    // Taking from the end just filled returns the values in reverse. One is left over, the 0 that
    // was put first.
    for (int i = 0; i < 2999; ++i) ASSERT_EQ(GetRear(Q), 2999 - i);
    EXPECT_EQ(queLength(Q), 1);
    EXPECT_EQ(GetFront(Q), 0.0);
}

TEST_F(Queues, SetN) {
    ErrorRecorder errors;
    queInit(Q);
    // Rear puts leave 1 at the front, so element 0 is the 1 and element 2 the 3. After both takes
    // one element remains, which puts n = 1 out of range and raises 61.
    for (double v : {1, 2, 3}) PutRear(Q, v);
    QueSetN(Q, 0, 10);
    QueSetN(Q, 2, 30);
    EXPECT_EQ(GetFront(Q), 10.0);
    EXPECT_EQ(GetRear(Q), 30.0);
    EXPECT_TRUE(errors.None());
    QueSetN(Q, 1, 5);
    EXPECT_EQ(errors.Only(), 61);
}

TEST_F(Queues, Errors) {
    struct Case { const char* what; void (*call)(); RaisedError error; };
    // Each call must raise exactly one error. The cases with array number 0 stand for a fixed
    // array, and array 1 is not yet initialised in this test.
    const Case cases[] = {
        {"init fixed", [] { queInit(0, kTypeReal, 8, 80, nullptr); }, {59, ""}},
        {"never a queue", [] { GetRear(Q); }, {58, "GetRear"}},
        {"fixed array", [] { PutRear(0, kTypeReal, 8, 80, nullptr, 1.0); }, {58, "PutRear"}},
        {"alloc low", [] { queSetAlloc(4, 100); }, {229, ""}},
        {"alloc high", [] { queSetAlloc(10, 1000001); }, {229, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ErrorRecorder errors;
        c.call();
        ASSERT_EQ(errors.Errors().size(), 1u);
        EXPECT_EQ(errors.Errors()[0], c.error);
    }
    // The rejected calls each held one valid size, 100 and 10, and neither was taken over.
    EXPECT_EQ(QueueAllocation(), 200);
    EXPECT_EQ(QueueGrowth(), 500);
}

TEST_F(Queues, OrdinaryNumbersAreNotAQueue) {
    unsigned char* a = SetArray(1, 80);
    // Without the marker the array is tried as the older layout. On a little-endian machine the
    // upper half of 3.5 reads as a count of 1074528256, far above the limit.
    const double numbers[10] = {3.5, -1e9, 7, 8, 9, 1, 2, 3, 4, 5};
    std::memcpy(a, numbers, sizeof numbers);
    ErrorRecorder errors;
    queLength(Q);
    ASSERT_EQ(errors.Errors().size(), 1u);
    EXPECT_EQ(errors.Errors()[0], (RaisedError{58, "QueLength"}));
}

TEST_F(Queues, OlderLayoutIsConverted) {
    // first 0 (stored as 0x7FFFFFFF), count 2, elements from byte 10.
    unsigned char* a = SetArray(1, 10 + 8 * 2 + 8);
    const int32_t first = 0x7FFFFFFF, count = 2;
    const double e0 = 4.0, e1 = 5.0;
    std::memcpy(a, &first, 4);
    std::memcpy(a + 4, &count, 4);
    std::memcpy(a + 10, &e0, 8);
    std::memcpy(a + 18, &e1, 8);
    ErrorRecorder errors;
    EXPECT_EQ(queLength(Q), 2);
    EXPECT_TRUE(errors.None());
    // The 34 bytes gain the 14 by which the header is longer, giving 48. The element at the higher
    // position, 5.0, is the front and comes out first.
    EXPECT_EQ(Size(1), 10u + 16 + 8 + 14);
    EXPECT_EQ(GetFront(Q), 5.0);
    EXPECT_EQ(GetFront(Q), 4.0);
}

TEST_F(Queues, DamagedHeaderIsRefused) {
    queInit(Q);
    unsigned char* a = ArrayData(1);
    // A million is within the permitted count, so only the check against the storage size can
    // refuse it: the elements would need 8000024 bytes.
    const double count = 1e6;   // more elements than the storage holds
    std::memcpy(a + 16, &count, 8);
    ErrorRecorder errors;
    QueLookN(Q, 0);
    EXPECT_EQ(errors.Only(), 58);
}

TEST_F(Queues, AllocationSizesApplyToNewQueues) {
    queSetAlloc(5, 10);
    queInit(Q);
    EXPECT_EQ(Size(1), 24u + 8 * 5);
    // The new queue holds 5 elements in 64 bytes, less than the 112 the shift by 10 asks for, so
    // it grows by one step to 15.
    PutRear(Q, 1);
    EXPECT_EQ(Size(1), 24u + 8 * 15);
    // The sizes are program-wide and outlast the fixture; other tests here count on 200 and 500.
    queSetAlloc(200, 500);
}

}  // namespace
}  // namespace runtime
