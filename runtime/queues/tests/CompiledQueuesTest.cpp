// runtime/queues/tests/CompiledQueuesTest.cpp
// Compiled block code keeping a queue in a dynamic array that one block passes and another
// takes over: both blocks work on the one storage, however often it grows or shrinks.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "runtime/arrays/tests/CompiledBlockFixture.h"
#include "toolbox/memory/Arena.h"

namespace {

using vorl::test::RunBlock;

constexpr int16_t kSimulate = 6;

// Every block runs the same code: `op` picks what its next simulate message does with its
// queue q, `count` times with values from `arg` up (or, for QueGetN, element `arg`).
constexpr const char* kQueueCode =
    "REAL q[], p, arg; INTEGER op, count, i, len, taken; REAL out[400];\r"
    "on simulate {\r"
    "  IF (op == 1) { queInit(q); p = passArray(q); }\r"
    "  IF (op == 2) taken = getPassedArray(p, q);\r"
    "  IF (op == 3) FOR (i = 0; i < count; i++) PutRear(q, arg + i);\r"
    "  IF (op == 4) FOR (i = 0; i < count; i++) PutFront(q, arg + i);\r"
    "  IF (op == 5) FOR (i = 0; i < count; i++) out[i] = GetFront(q);\r"
    "  IF (op == 6) FOR (i = 0; i < count; i++) out[i] = GetRear(q);\r"
    "  IF (op == 7) FOR (i = 0; i < count; i++) out[i] = QueGetN(q, arg);\r"
    "  len = queLength(q);\r"
    "}\r";
// One dynamic array puts the statics after the pairs of handles 0 and 1.
constexpr int32_t kPair = 12 + 8 * 1, kP = 28, kArg = 36, kOp = 44, kCount = 48, kLen = 56, kTaken = 60, kOut = 64;
enum Op { kInitAndPass = 1, kTakeOver, kPutRear, kPutFront, kGetFront, kGetRear, kGetN };

class CompiledQueues : public runtimetest::CompiledBlockFixture {
protected:
    void SetUp() override {
        CompiledBlockFixture::SetUp();
        gActiveModelWorkSht = ws_;   // getPassedArray looks the source block up in it
    }
    void TearDown() override {
        gActiveModelWorkSht = nullptr;
        CompiledBlockFixture::TearDown();
    }
    static void Run(RunBlock& b, Op op, double arg = 0, int32_t count = 0) {
        vorl::test::gRuntimeError = 0;
        vorl::test::gRuntimeText.clear();
        std::memcpy(b.data + kOp, &op, 4);
        std::memcpy(b.data + kArg, &arg, 8);
        std::memcpy(b.data + kCount, &count, 4);
        b.Send(kSimulate);
    }
    // The queue as the test expects it: front() is the front of the queue, back() its rear.
    std::deque<double> model_;
    double TakeFront() {
        if (model_.empty()) return 0.0;
        const double v = model_.front();
        model_.pop_front();
        return v;
    }
    double TakeRear() {
        if (model_.empty()) return 0.0;
        const double v = model_.back();
        model_.pop_back();
        return v;
    }
    double TakeN(int32_t n) {
        if (n < 0 || n >= static_cast<int32_t>(model_.size())) return 0.0;
        const double v = model_[static_cast<size_t>(n)];
        model_.erase(model_.begin() + n);
        return v;
    }
};

// Block A makes a queue and passes it; block B takes it over, grows it well past its
// allocation at both ends and takes from the front, the rear and the middle; then A and
// B take in turn. Every value comes out where a double-ended queue puts it, and the pairs
// of both blocks follow the storage wherever it moves.
TEST_F(CompiledQueues, BlockThatTookAQueueOverWorksOnTheSourcesStorage) {
    RunBlock a(kQueueCode), b(kQueueCode);
    ASSERT_EQ(a.errors, 0) << a.error.number << " " << a.error.message << " line " << a.error.line;
    ASSERT_EQ(b.errors, 0);
    const std::vector<CBlock*> blocks = AttachEach({&a, &b});
    CBlock* source = blocks[0];

    Run(a, kInitAndPass);
    Run(a, kPutRear, 1, 2);
    model_ = {1, 2};
    ASSERT_EQ(vorl::test::gRuntimeText, "");
    const uint32_t firstSize = a.At<uint32_t>(kPair + 4);

    std::memcpy(b.data + kP, a.data + kP, 8);   // as a connector would carry it
    Run(b, kTakeOver);
    ASSERT_EQ(vorl::test::gRuntimeText, "");
    EXPECT_EQ(b.At<int32_t>(kTaken), 1);
    EXPECT_EQ(b.At<int32_t>(kLen), 2);

    struct Step {
        const char* what;
        RunBlock* block;
        Op op;
        double arg;
        int32_t count;
    };
    const Step steps[] = {
        {"B puts 1200 at the rear", &b, kPutRear, 3, 1200},
        {"B puts 300 at the front", &b, kPutFront, 5000, 300},
        {"B takes 250 from the front", &b, kGetFront, 0, 250},
        {"B takes 200 from the rear", &b, kGetRear, 0, 200},
        {"B takes element 3 twenty times", &b, kGetN, 3, 20},
        {"A takes 100 from the front", &a, kGetFront, 0, 100},
        {"A takes 50 from the rear", &a, kGetRear, 0, 50},
        {"B puts 700 at the rear again", &b, kPutRear, 9000, 700},
        {"B takes 400 from the front", &b, kGetFront, 0, 400},
        {"A takes 400 from the rear", &a, kGetRear, 0, 400},
        {"B takes what is left and more from the front", &b, kGetFront, 0, 400},
    };
    uint32_t largest = firstSize;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Run(*s.block, s.op, s.arg, s.count);
        ASSERT_EQ(vorl::test::gRuntimeText, "");
        for (int32_t i = 0; i < s.count; ++i) {
            double want = 0;
            switch (s.op) {
            case kPutRear: model_.push_back(s.arg + i); continue;
            case kPutFront: model_.push_front(s.arg + i); continue;
            case kGetFront: want = TakeFront(); break;
            case kGetRear: want = TakeRear(); break;
            default: want = TakeN(static_cast<int32_t>(s.arg)); break;
            }
            ASSERT_EQ(s.block->At<double>(kOut + 8 * i), want) << "value " << i;
        }
        EXPECT_EQ(s.block->At<int32_t>(kLen), static_cast<int32_t>(model_.size()));
        // The source's handle holds the queue; both pairs give its address and size.
        Handle h = source->DataHandle(1);
        ASSERT_NE(h, nullptr);
        const uint32_t address = arena::AddressOf(*h), size = static_cast<uint32_t>(GetHandleSize(h));
        EXPECT_EQ(a.At<uint32_t>(kPair), address);
        EXPECT_EQ(a.At<uint32_t>(kPair + 4), size);
        EXPECT_EQ(b.At<uint32_t>(kPair), address);
        EXPECT_EQ(b.At<uint32_t>(kPair + 4), size);
        EXPECT_EQ(blocks[1]->DataHandle(1), nullptr) << "B has no storage of its own";
        largest = std::max(largest, size);
    }
    EXPECT_GT(largest, firstSize + 8 * 500) << "B's puts grew the storage more than once";
    EXPECT_LT(a.At<uint32_t>(kPair + 4), largest) << "the takes shrank it again";
}

// A value that names no array with storage takes nothing over: the receiving array stays
// without storage and every queue function on it reports that it holds no queue.
TEST_F(CompiledQueues, WrongPassedValueLeavesNoQueue) {
    RunBlock a(kQueueCode), b(kQueueCode);
    ASSERT_EQ(a.errors, 0);
    const std::vector<CBlock*> blocks = AttachEach({&a, &b});
    Run(a, kInitAndPass);
    uint64_t good;
    std::memcpy(&good, a.data + kP, 8);
    struct Case {
        const char* what;
        uint64_t bits;
    };
    const uint64_t tag = 0x7FF9ull << 48, block = good & 0xFFFFFFFFu;
    const Case cases[] = {
        {"an ordinary number", 0x4008000000000000ull},   // 3.0
        {"another not-a-number", (0x7FF8ull << 48) | (1ull << 32) | block},
        {"a block number past the worksheet's blocks", tag | (1ull << 32) | 999},
        {"an array number past the block's handles", tag | (40ull << 32) | block},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(b.data + kP, &c.bits, 8);
        Run(b, kTakeOver);
        EXPECT_EQ(b.At<int32_t>(kTaken), 0);
        EXPECT_EQ(b.At<uint32_t>(kPair), 0u);
        EXPECT_EQ(vorl::test::gRuntimeError, 58);
        EXPECT_EQ(vorl::test::gRuntimeText, "QueLength");
        Run(b, kPutRear, 1, 1);
        EXPECT_EQ(vorl::test::gRuntimeError, 58);
        EXPECT_EQ(vorl::test::gRuntimeText, "PutRear");
        EXPECT_EQ(blocks[1]->DataHandle(1), nullptr);
    }
    Handle h = blocks[0]->DataHandle(1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(a.At<uint32_t>(kPair), arena::AddressOf(*h)) << "the source's queue is untouched";
}

}  // namespace
