// runtime/queues/tests/QueuesTest.cpp
#include "runtime/queues/Queues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "blockcall/math/tests/ErrorRecorder.h"
#include "runtime/queues/DynArrayAccess.h"

namespace runtime {
namespace {

using test::ErrorRecorder;
using test::RaisedError;

// The current block's dynamic arrays, as the dynamic-array layer would keep them: storage
// per array number, resized keeping contents and zero-filling growth.
class Block {
public:
    Block() {
        sCurrent = this;
        SetDynArrayAccess({&Find, &Resize});
    }
    ~Block() {
        SetDynArrayAccess({nullptr, nullptr});
        sCurrent = nullptr;
    }
    std::vector<unsigned char>& Array(int16_t n) { return arrays_[n]; }
    size_t Size(int16_t n) { return arrays_[n].size(); }

private:
    static DynArrayStorage Find(int16_t n, void*) {
        auto it = sCurrent->arrays_.find(n);
        if (it == sCurrent->arrays_.end() || it->second.empty()) return {nullptr, 0};
        return {it->second.data(), static_cast<uint32_t>(it->second.size())};
    }
    static DynArrayStorage Resize(int16_t n, uint32_t bytes, int32_t) {
        auto& v = sCurrent->arrays_[n];
        v.resize(bytes, 0);
        return {v.data(), bytes};
    }
    static inline Block* sCurrent = nullptr;
    std::map<int16_t, std::vector<unsigned char>> arrays_;
};

// The array argument of dynamic array 1 (the queue functions find the storage by number).
#define Q int16_t{1}, int16_t{kTypeReal}, 8, 0, nullptr

TEST(Queues, FirstInFirstOut) {
    Block block;
    queInit(Q);
    PutRear(Q, 1);
    EXPECT_EQ(block.Size(1), 24u + 8 * 200 + 8 * 500);   // the first put at the rear grows by 500
    double at499;
    std::memcpy(&at499, block.Array(1).data() + 24 + 8 * 499, 8);
    EXPECT_EQ(at499, 1.0);
    PutRear(Q, 2);
    PutRear(Q, 3);
    EXPECT_EQ(queLength(Q), 3);
    EXPECT_EQ(GetFront(Q), 1.0);
    EXPECT_EQ(GetFront(Q), 2.0);
    EXPECT_EQ(GetFront(Q), 3.0);
    EXPECT_EQ(GetFront(Q), 0.0);
    EXPECT_EQ(GetRear(Q), 0.0);
    EXPECT_EQ(queLength(Q), 0);
}

TEST(Queues, StackAtTheFrontAndTakingAtBothEnds) {
    Block block;
    queInit(Q);
    PutFront(Q, 1);
    PutFront(Q, 2);
    EXPECT_EQ(GetFront(Q), 2.0);
    EXPECT_EQ(GetRear(Q), 1.0);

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

TEST(Queues, LongRunsGrowAndShrinkAndKeepOrder) {
    Block block;
    queInit(Q);
    for (int i = 0; i < 5000; ++i) PutRear(Q, i);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(GetFront(Q), i);
    EXPECT_LT(block.Size(1), 24u + 8 * 1200);
    for (int i = 0; i < 3000; ++i) PutFront(Q, i);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(GetRear(Q), i);
    for (int i = 0; i < 3000; ++i) PutRear(Q, i);
    for (int i = 0; i < 2999; ++i) ASSERT_EQ(GetRear(Q), 2999 - i);
    EXPECT_EQ(queLength(Q), 1);
    EXPECT_EQ(GetFront(Q), 0.0);
}

TEST(Queues, SetN) {
    Block block;
    ErrorRecorder errors;
    queInit(Q);
    for (double v : {1, 2, 3}) PutRear(Q, v);
    QueSetN(Q, 0, 10);
    QueSetN(Q, 2, 30);
    EXPECT_EQ(GetFront(Q), 10.0);
    EXPECT_EQ(GetRear(Q), 30.0);
    EXPECT_TRUE(errors.None());
    QueSetN(Q, 1, 5);
    EXPECT_EQ(errors.Only(), 61);
}

TEST(Queues, Errors) {
    Block block;
    struct Case { const char* what; void (*call)(); RaisedError error; };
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
    EXPECT_EQ(QueueAllocation(), 200);
    EXPECT_EQ(QueueGrowth(), 500);
}

TEST(Queues, OrdinaryNumbersAreNotAQueue) {
    Block block;
    auto& a = block.Array(1);
    a.resize(80);
    const double numbers[10] = {3.5, -1e9, 7, 8, 9, 1, 2, 3, 4, 5};
    std::memcpy(a.data(), numbers, sizeof numbers);
    ErrorRecorder errors;
    queLength(Q);
    ASSERT_EQ(errors.Errors().size(), 1u);
    EXPECT_EQ(errors.Errors()[0], (RaisedError{58, "QueLength"}));
}

TEST(Queues, OlderLayoutIsConverted) {
    Block block;
    auto& a = block.Array(1);
    // first 0 (stored as 0x7FFFFFFF), count 2, elements from byte 10.
    a.assign(10 + 8 * 2 + 8, 0);
    const int32_t first = 0x7FFFFFFF, count = 2;
    const double e0 = 4.0, e1 = 5.0;
    std::memcpy(a.data(), &first, 4);
    std::memcpy(a.data() + 4, &count, 4);
    std::memcpy(a.data() + 10, &e0, 8);
    std::memcpy(a.data() + 18, &e1, 8);
    ErrorRecorder errors;
    EXPECT_EQ(queLength(Q), 2);
    EXPECT_TRUE(errors.None());
    EXPECT_EQ(block.Size(1), 10u + 16 + 8 + 14);
    EXPECT_EQ(GetFront(Q), 5.0);
    EXPECT_EQ(GetFront(Q), 4.0);
}

TEST(Queues, DamagedHeaderIsRefused) {
    Block block;
    queInit(Q);
    auto& a = block.Array(1);
    const double count = 1e6;   // more elements than the storage holds
    std::memcpy(a.data() + 16, &count, 8);
    ErrorRecorder errors;
    QueLookN(Q, 0);
    EXPECT_EQ(errors.Only(), 58);
}

TEST(Queues, AllocationSizesApplyToNewQueues) {
    Block block;
    queSetAlloc(5, 10);
    queInit(Q);
    EXPECT_EQ(block.Size(1), 24u + 8 * 5);
    PutRear(Q, 1);
    EXPECT_EQ(block.Size(1), 24u + 8 * 15);
    queSetAlloc(200, 500);
}

}  // namespace
}  // namespace runtime
