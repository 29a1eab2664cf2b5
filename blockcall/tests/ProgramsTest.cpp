// blockcall/tests/ProgramsTest.cpp
// Small block-code programs built from the templates and run on the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "blockcall/Trampoline.h"
#include "blockcall/tests/TestAssembler.h"
#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "testsupport/MachineErrors.h"
#include "toolbox/memory/Arena.h"

using namespace testasm;

namespace {

constexpr uint32_t kSlotField(int slot) { return 290 + 6 * slot; }

using testsupport::gReported;

int gAbortCalls = 0;
void CountAbort() { ++gAbortCalls; }
int gStackOverCalls = 0;
void CountStackOver() { ++gStackOverCalls; }
int32_t Twice(int32_t x) { return 2 * x; }
double HalfOf(double x) { return x / 2; }

class Programs : public testing::Test {
protected:
    void SetUp() override {
        testsupport::CaptureMachineErrors();
        machine::Machine::Get().ClearError();
        globals_ = Alloc(13380);
        context_ = Alloc(256);
        Bind(44, CallEveryOneAddress());
    }
    void TearDown() override { machine::SetErrorReporter(nullptr); }

    static uint32_t Alloc(size_t n) {
        return arena::AddressOf(arena::Allocate(n, true));
    }
    static uint8_t* At(uint32_t a) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(a)); }
    void Bind(int slot, uint32_t target) {
        At(globals_)[kSlotField(slot) - 2] = 0xF9;
        At(globals_)[kSlotField(slot) - 1] = 0x4E;
        std::memcpy(At(globals_ + kSlotField(slot)), &target, 4);
    }
    void PutCtx(uint32_t off, const void* v, size_t n) { std::memcpy(At(context_ + off), v, n); }
    template <typename T>
    T GetCtx(uint32_t off) {
        T v;
        std::memcpy(&v, At(context_ + off), sizeof v);
        return v;
    }
    int32_t Run(const Block& b, int16_t message) { return CallBlockCode(b.Place(), message, context_, globals_); }

    // Handler pieces.
    static void Prologue(Asm& a, uint16_t frame = 16) { a.Put16(a.T(62) + 1, frame); }
    static void ReturnEdx(Asm& a) {
        a.ModRM(a.T(37) + 1, EAX, EDX);   // mov eax, edx
        a.T(4);
    }
    static void LoadImm(Asm& a, int reg, uint32_t v) {
        const size_t at = a.T(8);
        a.OpReg(at, reg);
        a.Put32(at + 1, v);
    }
    static void SystemCall(Asm& a, int slot, uint32_t argBytes) {
        const size_t at = a.T(34);
        a.Put32(at + 2, kSlotField(slot));
        a.Put32(at + 8, kSlotField(44));
        a.Put32(at + 14, argBytes);
    }
    // A call of `slot` with three pushed constants, pushed right to left.
    static void PushedCall(Asm& a, int slot, uint32_t first, uint32_t second, uint32_t third) {
        a.Put32(a.T(47) + 1, third);
        a.Put32(a.T(47) + 1, second);
        a.Put32(a.T(47) + 1, first);
        SystemCall(a, slot, 12);
    }
    // A statement's call of the marking record's slot (103) with three pushed constants.
    static void Mark(Asm& a, uint32_t first, uint32_t second = 10, uint32_t third = 20) {
        PushedCall(a, 103, first, second, third);
    }
    // Ends the handler at `handler` by returning 0x55, makes it message 0's and places the block.
    static uint32_t PlaceReturning55(Block& b, size_t handler) {
        LoadImm(b, EDX, 0x55);
        ReturnEdx(b);
        b.Entry(0, handler);
        return b.Place();
    }
    // mov eax, v; mov [edi + at], eax
    static void StoreOnContext(Asm& a, uint32_t at, uint32_t v) {
        LoadImm(a, EAX, v);
        const size_t put = a.T(10);
        a.ModRM(put + 1, EAX, EDI);
        a.Put32(put + 2, at);
    }
    // A template whose ModRM at byte `modrm` addresses [EDI + disp] (disp32 right after it).
    static void OnContext(Asm& a, int n, uint32_t disp, int modrm = 1) {
        const size_t at = a.T(n);
        a.RmOnly(at + modrm, EDI);
        a.Put32(at + modrm + 1, disp);
    }

    uint32_t globals_ = 0;
    uint32_t context_ = 0;
};

TEST_F(Programs, EntryStubDispatchesByMessage) {
    Block b(3);
    const size_t seven = b.Size();
    Prologue(b);
    LoadImm(b, EDX, 7);
    ReturnEdx(b);
    const size_t two = b.Size();
    Prologue(b);
    LoadImm(b, EDX, 0x1234);
    OnContext(b, 10, 12);   // mov [edi + 12], edx
    b.T(2);                 // result 0, leave, return
    b.Entry(1, seven);
    b.Entry(2, two);
    const uint32_t code = b.Place();

    EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0);   // no handler
    EXPECT_EQ(CallBlockCode(code, 1, context_, globals_), 7);
    EXPECT_EQ(CallBlockCode(code, 2, context_, globals_), 0);
    EXPECT_EQ(GetCtx<uint32_t>(12), 0x1234u);
    EXPECT_EQ(gReported.count, 0);
}

TEST_F(Programs, SystemCallsReturnThroughEaxAndSt0) {
    Bind(100, machine::RegisterHostCall(machine::Native<&Twice>, "Twice"));
    Bind(101, machine::RegisterHostCall(machine::Native<&HalfOf>, "HalfOf"));
    Block b(2);
    const size_t integer = b.Size();
    Prologue(b);
    const size_t push = b.T(47);
    b.Put32(push + 1, 21);
    SystemCall(b, 100, 4);
    b.T(4);   // EAX holds the result
    const size_t real = b.Size();
    Prologue(b);
    OnContext(b, 32, 16);   // push [edi + 16]: high half of the argument
    OnContext(b, 32, 12);   // push [edi + 12]: low half
    SystemCall(b, 101, 8);
    OnContext(b, 67, 24);   // fstp qword [edi + 24]
    b.T(2);
    b.Entry(0, integer);
    b.Entry(1, real);
    const double arg = 5.0;
    PutCtx(12, &arg, 8);
    const uint32_t code = b.Place();

    EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 42);
    EXPECT_EQ(CallBlockCode(code, 1, context_, globals_), 0);
    EXPECT_EQ(GetCtx<double>(24), 2.5);
    EXPECT_EQ(machine::Machine::Get().Depth(), 0);
}

TEST_F(Programs, AbortCountdownReachesSlot64) {
    Bind(64, machine::RegisterHostCall(machine::Native<&CountAbort>, "CountAbort"));
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    const size_t at = b.T(60);
    b.Put32(at + 3, 0x46);
    b.Put32(at + 11, kSlotField(64));
    b.T(2);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    struct Case { int16_t countdown; int calls; int16_t after; };
    const Case cases[] = {{5, 0, 4}, {1, 0, 0}, {0, 1, -1}, {-3, 1, -4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "countdown " << c.countdown);
        gAbortCalls = 0;
        std::memcpy(At(globals_ + 0x46), &c.countdown, 2);
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0);
        EXPECT_EQ(gAbortCalls, c.calls);
        int16_t after;
        std::memcpy(&after, At(globals_ + 0x46), 2);
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(Programs, AbortStatementCallsSlot63Directly) {
    Bind(63, machine::RegisterHostCall(machine::Native<&CountAbort>, "CountAbort"));
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    b.Put32(b.T(59) + 2, kSlotField(63));   // call [esi + 668], no trampoline
    LoadImm(b, EDX, 8);
    ReturnEdx(b);
    b.Entry(0, h);
    gAbortCalls = 0;
    myEveryRa4 = 0x5555;
    EXPECT_EQ(Run(b, 0), 8);
    EXPECT_EQ(gAbortCalls, 1);
    EXPECT_EQ(myEveryRa4, 0x5555u);
}

TEST_F(Programs, StackLimitAtOrAboveEspReachesSlot39) {
    Bind(39, machine::RegisterHostCall(machine::Native<&CountStackOver>, "CountStackOver"));
    Block b(1);
    const size_t h = b.Size();
    const size_t at = b.T(3);
    b.Put32(at + 2, 0x20);
    b.Put32(at + 10, kSlotField(39));
    b.Put16(at + 15, 64);
    LoadImm(b, EDX, 3);
    ReturnEdx(b);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    // ESP at the compare: the entry's 3 arguments and return address below the stack top.
    const uint32_t esp = machine::Stack().high - 16;
    struct Case { uint32_t limit; int calls; };
    const Case cases[] = {{0, 0}, {esp - 1, 0}, {esp, 1}, {esp + 1, 1}, {0xFFFFFFF0u, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit);
        gStackOverCalls = 0;
        std::memcpy(At(globals_ + 0x20), &c.limit, 4);
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 3);
        EXPECT_EQ(gStackOverCalls, c.calls);
    }
}

TEST_F(Programs, RealComparisonsAndUnorderedOperands) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double a, b; int tmpl; uint32_t expected; };
    const Case cases[] = {
        {1, 2, 82, 1}, {2, 1, 82, 0}, {2, 2, 82, 0}, {nan, 1, 82, 0},   // a < b
        {2, 1, 83, 1}, {1, 2, 83, 0}, {1, nan, 83, 0},                   // a > b
        {1, 2, 84, 1}, {2, 2, 84, 1}, {3, 2, 84, 0}, {nan, nan, 84, 0},  // a <= b
        {2, 1, 85, 1}, {2, 2, 85, 1}, {1, 2, 85, 0}, {nan, 2, 85, 0},    // a >= b
        {2, 2, 86, 1}, {1, 2, 86, 0}, {nan, 2, 86, 0}, {nan, nan, 86, 0},  // a == b
        {1, 2, 87, 1}, {2, 2, 87, 0}, {nan, 2, 87, 1}, {2, nan, 87, 1},  // a != b
        {-0.0, 0.0, 86, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b << " template " << c.tmpl);
        Block b(1);
        const size_t h = b.Size();
        Prologue(b);
        OnContext(b, 65, 12);   // fld [edi + 12]
        OnContext(b, 72, 20);   // fcomp [edi + 20]; flags from the status word
        const size_t r = b.T(c.tmpl);
        b.OpReg(r + 4, ECX);    // the result into ECX this time
        b.OpReg(r + 11, ECX);
        const size_t st = b.T(10);
        b.ModRM(st + 1, ECX, EDI);
        b.Put32(st + 2, 28);
        b.T(2);
        b.Entry(0, h);
        PutCtx(12, &c.a, 8);
        PutCtx(20, &c.b, 8);
        const uint32_t junk = 0xDEADBEEF;
        PutCtx(28, &junk, 4);
        EXPECT_EQ(Run(b, 0), 0);
        EXPECT_EQ(GetCtx<uint32_t>(28), c.expected);
        EXPECT_EQ(machine::Machine::Get().Depth(), 0);
    }
}

TEST_F(Programs, IntegerComparisonWithFrameInteger) {
    // ficomp against an integer, and template 74's real-to-logical.
    struct Case { double a; int32_t i; int tmpl; uint32_t expected; };
    const Case cases[] = {{2.5, 3, 82, 1}, {3.0, 3, 86, 1}, {3.5, 3, 83, 1}, {-4.0, -3, 85, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.i << " template " << c.tmpl);
        Block b(1);
        const size_t h = b.Size();
        Prologue(b);
        OnContext(b, 65, 12);
        OnContext(b, 73, 20);
        b.T(c.tmpl);
        OnContext(b, 10, 28);
        b.T(2);
        b.Entry(0, h);
        PutCtx(12, &c.a, 8);
        PutCtx(20, &c.i, 4);
        Run(b, 0);
        EXPECT_EQ(GetCtx<uint32_t>(28), c.expected);
    }
}

TEST_F(Programs, RealToLogical) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double v; uint32_t expected; };
    const Case cases[] = {{0.0, 0}, {-0.0, 0}, {2.5, 1}, {-1e-300, 1}, {nan, 0},
                          {std::numeric_limits<double>::infinity(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v);
        Block b(1);
        const size_t h = b.Size();
        Prologue(b);
        OnContext(b, 74, 12);   // the frame real is at [edi + 12] here
        OnContext(b, 10, 28);
        b.T(2);
        b.Entry(0, h);
        PutCtx(12, &c.v, 8);
        Run(b, 0);
        EXPECT_EQ(GetCtx<uint32_t>(28), c.expected);
        EXPECT_EQ(machine::Machine::Get().Depth(), 0);
    }
}

// A handler that loads EAX from [edi + 12] and switches on it; each case returns its
// number, the code after the table returns 99.
Block SwitchBlock(std::vector<std::pair<int32_t, int>> cases, int defaultCase) {
    Block b(1);
    const size_t h = b.Size();
    b.Put16(b.T(62) + 1, 16);
    const size_t load = b.T(17);
    b.ModRM(load + 1, EAX, EDI);
    b.Put32(load + 2, 12);
    b.T(36);
    const size_t table = b.Size();
    const int c = static_cast<int>(cases.size()) + 1;
    b.Word(static_cast<uint32_t>(c));
    for (auto& kv : cases) {
        b.Word(0);
        b.Word(static_cast<uint32_t>(kv.first));
    }
    b.Word(0);   // the default's offset
    const size_t after = b.Size();
    auto returns = [&](uint32_t v) {
        const size_t at = b.Size();
        const size_t ld = b.T(8);
        b.Put32(ld + 1, v);
        b.ModRM(b.T(37) + 1, EAX, EDX);
        b.T(4);
        return at;
    };
    returns(99);
    std::vector<size_t> targets;
    for (size_t k = 0; k < cases.size(); ++k) targets.push_back(returns(static_cast<uint32_t>(cases[k].second)));
    const size_t def = defaultCase >= 0 ? returns(static_cast<uint32_t>(defaultCase)) : 0;
    for (size_t k = 0; k < cases.size(); ++k) {
        const size_t valueWord = table + 8 + 8 * k;
        b.Put32(valueWord - 4, static_cast<uint32_t>(targets[k] - valueWord));
    }
    if (defaultCase >= 0) b.Put32(after - 4, static_cast<uint32_t>(def - after));
    b.Entry(0, h);
    return b;
}

TEST_F(Programs, SwitchDispatch) {
    struct Case { std::vector<std::pair<int32_t, int>> cases; int defaultCase; int32_t value; int32_t expected; };
    const Case cases[] = {
        {{{1, 10}, {2, 20}, {3, 30}}, 77, 2, 20},
        {{{1, 10}, {2, 20}, {3, 30}}, 77, 5, 77},        // the default
        {{{5, 1}, {5, 2}}, 77, 5, 1},                    // duplicate cases: the first wins
        {{{1, 10}, {2, 20}}, -1, 7, 99},                 // no default: after the table
        {{{-1, 11}, {INT32_MIN, 12}}, -1, INT32_MIN, 12},
        {{}, -1, 4, 99},                                 // no case at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        Block b = SwitchBlock(c.cases, c.defaultCase);
        PutCtx(12, &c.value, 4);
        EXPECT_EQ(Run(b, 0), c.expected);
        EXPECT_EQ(gReported.count, 0);
    }
}

// Nesting: a system function that runs block code again. The block's handler passes
// [edi + 12] (the depth) to slot 110, which runs the same block with depth - 1.
struct NestState {
    uint32_t code = 0, globals = 0;
    bool failInnermost = false;
    int checked = 0;
};
NestState gNest;
struct InnerFailure : std::runtime_error {
    InnerFailure() : std::runtime_error("inner") {}
};
void ThrowingReporter(int16_t, const char*) { throw InnerFailure(); }

int32_t RunNested(int32_t depth) {
    if (depth == 0) {
        if (gNest.failInnermost) machine::Machine::Get().Abandon(2, "");
        return 1000;
    }
    const uint32_t ra3 = myEveryRa3, ra4 = myEveryRa4, ret = saveReturn;
    uint32_t ctx = arena::AddressOf(arena::Allocate(64, true));
    const int32_t inner = depth - 1;
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(ctx + 12)), &inner, 4);
    int32_t result = -1;
    try {
        result = CallBlockCode(gNest.code, 0, ctx, gNest.globals);
    } catch (const InnerFailure&) {
        result = -7;
    }
    EXPECT_EQ(myEveryRa3, ra3);
    EXPECT_EQ(myEveryRa4, ra4);
    EXPECT_EQ(saveReturn, ret);
    ++gNest.checked;
    arena::Free(reinterpret_cast<void*>(static_cast<uintptr_t>(ctx)));
    return result + 1;
}

TEST_F(Programs, NestedCallsKeepTheThreeGlobals) {
    Bind(110, machine::RegisterHostCall(machine::Native<&RunNested>, "RunNested"));
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    OnContext(b, 32, 12);   // push [edi + 12]
    SystemCall(b, 110, 4);
    b.T(4);
    b.Entry(0, h);
    gNest = {b.Place(), globals_, false, 0};
    const int32_t depth = 3;
    PutCtx(12, &depth, 4);
    myEveryRa3 = 0x111;
    myEveryRa4 = 0x222;
    saveReturn = 0x333;
    EXPECT_EQ(CallBlockCode(gNest.code, 0, context_, globals_), 1003);
    EXPECT_EQ(gNest.checked, 3);
    EXPECT_EQ(myEveryRa3, 0x111u);
    EXPECT_EQ(myEveryRa4, 0x222u);
    EXPECT_EQ(saveReturn, 0x333u);

    // The innermost system function fails; the failure unwinds through two levels of
    // block code to the first system function, which catches it.
    machine::SetErrorReporter(ThrowingReporter);
    gNest.failInnermost = true;
    gNest.checked = 0;
    EXPECT_EQ(CallBlockCode(gNest.code, 0, context_, globals_), -7 + 3);
    EXPECT_EQ(gNest.checked, 3);
    EXPECT_EQ(myEveryRa3, 0x111u);
    EXPECT_EQ(myEveryRa4, 0x222u);
    EXPECT_EQ(saveReturn, 0x333u);
    EXPECT_EQ(machine::Machine::Get().Depth(), 0);
}

// What a system function saw of the trampoline's globals, and its argument.
struct Sighting {
    uint32_t ra3, ra4, ret;
    int32_t arg;
    bool operator==(const Sighting&) const = default;
};
std::vector<Sighting> gSightings;
// Records what it sees and answers its argument plus one, leaving ESI and EDI spoilt:
// the trampoline gives them back from its globals.
void SeeAndSpoil(machine::Machine& m) {
    const int32_t arg = static_cast<int32_t>(m.Read32(m.R(machine::ESP) + 4));
    gSightings.push_back({myEveryRa3, myEveryRa4, saveReturn, arg});
    m.R(machine::ESI) = 0;
    m.R(machine::EDI) = 0;
    m.R(machine::EAX) = static_cast<uint32_t>(arg + 1);
}

TEST_F(Programs, SystemFunctionsSeeTheSameTrampolineTranslatedOrInterpreted) {
    Bind(111, machine::RegisterHostCall(SeeAndSpoil, "SeeAndSpoil"));
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    b.Put32(b.T(47) + 1, 5);
    SystemCall(b, 111, 4);
    b.Put32(b.T(47) + 1, 6);   // the second call finds its slot through ESI again
    SystemCall(b, 111, 4);
    b.T(4);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    std::vector<Sighting> seen[2];
    for (const bool translated : {true, false}) {
        machine::Machine::Get().SetTranslating(translated);
        gSightings.clear();
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 7) << translated;
        ASSERT_EQ(gSightings.size(), 2u) << translated;
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(gSightings[k].ra3, globals_);
            EXPECT_EQ(gSightings[k].ra4, context_);
            EXPECT_EQ(gSightings[k].arg, 5 + k);
        }
        EXPECT_NE(gSightings[0].ret, gSightings[1].ret) << "each call's own return address";
        EXPECT_EQ(machine::Machine::Get().Depth(), 0);
        seen[translated ? 1 : 0] = gSightings;
    }
    machine::Machine::Get().SetTranslating(true);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(gReported.count, 0);
}

// A system function with a short way for translated code, which asks for the whole call
// when its last argument is negative; and a function without one.
std::vector<Sighting> gShortSightings;
int32_t gSum = 0;
void Summed(int32_t a, int32_t b, int32_t c) {
    gSightings.push_back({myEveryRa3, myEveryRa4, saveReturn, c});
    gSum = a + b + c;
}
bool SummedShort(int32_t a, int32_t b, int32_t c) noexcept {
    gShortSightings.push_back({myEveryRa3, myEveryRa4, saveReturn, c});
    if (c < 0) return false;
    gSum = a + b + c;
    return true;
}
void Negated(int32_t, int32_t, int32_t c) { gSum = -c; }

TEST_F(Programs, TranslatedCodeTakesAShortWayWithTheSameEffects) {
    machine::SetQuickWay<&Summed, &SummedShort>();
    Bind(102, machine::RegisterHostCall(machine::Native<&Summed>, "Summed"));
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    LoadImm(b, EDX, 0x55);   // a register the host's own calls may spoil
    OnContext(b, 32, 16);    // push [edi + 16]
    b.Put32(b.T(47) + 1, 20);
    b.Put32(b.T(47) + 1, 100);
    SystemCall(b, 102, 12);
    ReturnEdx(b);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    machine::Machine& m = machine::Machine::Get();
    struct Case {
        int32_t c;
        bool translated;
        size_t whole, shortWays;
    };
    const Case cases[] = {{3, true, 0, 1}, {3, false, 1, 0}, {-5, true, 1, 1}, {-5, false, 1, 0}};
    Sighting whole[2] = {};
    uint64_t counted[2] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c << (c.translated ? " translated" : " interpreted"));
        m.SetTranslating(c.translated);
        PutCtx(16, &c.c, 4);
        gSightings.clear();
        gShortSightings.clear();
        gSum = 0;
        m.FastFormsRan() = 0;
        const uint64_t before = m.InstructionCount();
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x55);
        EXPECT_EQ(gSum, 120 + c.c);
        ASSERT_EQ(gSightings.size(), c.whole);
        ASSERT_EQ(gShortSightings.size(), c.shortWays);
        // The short way is host code that the machine does not count: it says that it ran.
        EXPECT_EQ(m.FastFormsRan(), c.shortWays != 0 ? 1 : 0);
        // The short way sees the trampoline's words as the whole call does.
        const Sighting seen = c.whole != 0 ? gSightings[0] : gShortSightings[0];
        EXPECT_EQ(seen.ra3, globals_);
        EXPECT_EQ(seen.ra4, context_);
        if (c.c > 0) {
            whole[c.translated ? 1 : 0] = seen;
            counted[c.translated ? 1 : 0] = m.InstructionCount() - before;
        } else if (c.translated) {
            EXPECT_EQ(gShortSightings[0], gSightings[0]);
        }
    }
    EXPECT_EQ(whole[0].ret, whole[1].ret);
    EXPECT_EQ(counted[0], counted[1]) << "the short way counts as the host call does";

    // The slot bound to another function: translated code made for the first one calls it.
    m.SetTranslating(true);
    const int32_t seven = 7;
    PutCtx(16, &seven, 4);
    EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x55);
    Bind(102, machine::RegisterHostCall(machine::Native<&Negated>, "Negated"));
    gShortSightings.clear();
    EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x55);
    EXPECT_EQ(gSum, -7);
    EXPECT_TRUE(gShortSightings.empty());
    EXPECT_EQ(gReported.count, 0);
    machine::SetQuickHostCall(machine::Native<&Summed>, nullptr, 0);
}

// A short way that keeps a record (see machine::QuickRecord): it stores its arguments, a
// word of the context and a counted word, and arms the record for the code that called it.
struct MarkStores {
    int32_t first, second, third, copied;
    void* pointer;
    bool operator==(const MarkStores&) const = default;
};
machine::QuickRecord gMarkRecord;
MarkStores gMarked{};
int32_t gMarkCounted = 0;   // the word the call copies
int gMarkWholeCalls = 0, gMarkShortCalls = 0;
std::vector<MarkStores> gMarkLooks;
constexpr uint32_t kMarkWordAt = 8;
constexpr uint32_t kMarkKindBits = 0x70000000, kMarkKeep = 0x0FFFFFFF;

void StoreMarks(int32_t a, int32_t b, int32_t c) {
    uint32_t word = 0;
    std::memcpy(&word, reinterpret_cast<const void*>(static_cast<uintptr_t>(myEveryRa4 + kMarkWordAt)), 4);
    gMarked = {static_cast<int32_t>(static_cast<uint32_t>(a) & kMarkKeep), b, c, gMarkCounted,
               reinterpret_cast<void*>(static_cast<uintptr_t>(word))};
}
void MarkWhole(int32_t a, int32_t b, int32_t c) {
    ++gMarkWholeCalls;
    StoreMarks(a, b, c);
}
// What a short way that answered true does: arms the record for the code and the count it
// was called at.
void ArmMarkRecord() {
    gMarkRecord.armedEdi = myEveryRa4;
    gMarkRecord.armedWord = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gMarked.pointer));
    gMarkRecord.pointer = gMarked.pointer;
    gMarkRecord.armedCount = machine::Machine::Get().InstructionCount();
}
bool MarkShort(int32_t a, int32_t b, int32_t c) noexcept {
    ++gMarkShortCalls;
    StoreMarks(a, b, c);
    ArmMarkRecord();
    return true;
}
// A host function between the calls: what the calls stored by now, and a new counted word.
void MarkLook() {
    gMarkLooks.push_back(gMarked);
    ++gMarkCounted;
}

// The marking record's stores go into gMarked; its copied word comes from `copyFrom`.
void AimMarkRecord(const decltype(gMarkRecord.copyFrom) copyFrom) {
    gMarkRecord.pointerTo = &gMarked.pointer;
    gMarkRecord.firstTo = &gMarked.first;
    gMarkRecord.secondTo = &gMarked.second;
    gMarkRecord.thirdTo = &gMarked.third;
    gMarkRecord.copyTo = &gMarked.copied;
    gMarkRecord.copyFrom = copyFrom;
    gMarkRecord.wordAt = kMarkWordAt;
    gMarkRecord.firstClear = kMarkKindBits;
    gMarkRecord.firstKeep = kMarkKeep;
}

// The marking record counting its calls, with its whole and short ways; the whole way's
// host-call address, for the slot the code calls.
uint32_t UseMarkWays() {
    AimMarkRecord(&gMarkCounted);
    machine::SetQuickWay<&MarkWhole, &MarkShort>(gMarkRecord);
    return machine::RegisterHostCall(machine::Native<&MarkWhole>, "MarkWhole");
}

// Before a call of the code: the record not armed, nothing marked, stored or counted yet.
void ClearMarks() {
    gMarkRecord.armedCount = ~uint64_t{0};
    gMarked = {};
    gMarkCounted = 100;
    gMarkWholeCalls = gMarkShortCalls = 0;
    gMarkLooks.clear();
}

// A record and its short way, whose whole way is `Whole`, leave the machine.
template <auto Whole>
void StopQuickWay() {
    machine::SetQuickRecord(nullptr);
    machine::SetQuickHostCall(machine::Native<Whole>, nullptr, 0);
}

// The marking record and its short way leave the machine.
void StopMarking() { StopQuickWay<&MarkWhole>(); }

TEST_F(Programs, AnArmedShortWayIsMadeInPlaceUntilAnythingItHangsOnChanges) {
    Bind(103, UseMarkWays());
    Bind(104, machine::RegisterHostCall(machine::Native<&MarkLook>, "MarkLook"));
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    StoreOnContext(b, kMarkWordAt, 0x700);
    Mark(b, 1, 11, 21);       // the short way, which arms the record
    Mark(b, 2, 12, 22);       // in place
    SystemCall(b, 104, 0);    // another host function
    Mark(b, 3, 13, 23);       // the short way again
    StoreOnContext(b, kMarkWordAt, 0x800);
    Mark(b, 4, 14, 24);       // the word changed: the short way
    Mark(b, 0x10000005, 15, 25); // a first argument with bits the record must not see: the short way
    Mark(b, 6, 16, 26);       // in place
    SystemCall(b, 104, 0);
    LoadImm(b, EDI, context_ + 64);
    Mark(b, 7, 17, 27);       // another EDI: the short way
    Mark(b, 8, 18, 28);       // in place
    LoadImm(b, EDI, context_);
    Mark(b, 9, 19, 29);       // the EDI it was armed for no more: the short way
    // In place, with first arguments that are no pushed constant: pushed from a register, and
    // a pushed constant stored over before the call.
    b.Put32(b.T(47) + 1, 30);
    b.Put32(b.T(47) + 1, 20);
    LoadImm(b, EAX, 10);
    b.Bytes({0x50});                        // push eax
    SystemCall(b, 103, 12);
    b.Put32(b.T(47) + 1, 31);
    b.Put32(b.T(47) + 1, 21);
    b.Put32(b.T(47) + 1, 11);
    b.Bytes({0xC7, 0x04, 0x24});            // mov dword [esp], 12
    b.Word(12);
    SystemCall(b, 103, 12);
    const uint32_t code = PlaceReturning55(b, h);
    machine::Machine& m = machine::Machine::Get();
    struct Seen {
        MarkStores last;
        std::vector<MarkStores> looks;
        uint64_t counted;
        uint32_t edi;
    };
    Seen seen[2];
    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "translated" : "interpreted");
        m.SetTranslating(translated);
        ClearMarks();
        const uint64_t before = m.InstructionCount();
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x55);
        EXPECT_EQ(gMarkWholeCalls, translated ? 0 : 11);
        EXPECT_EQ(gMarkShortCalls, translated ? 6 : 0);
        // After the short way of a call whose first argument has kind bits the handler goes on
        // in its own unit; a statement's (a pushed first argument of no kind) leaves it and goes
        // on in a unit made from the code after the call, where the record's readiness is
        // known along straight code: five such calls, the handler and the block's entry.
        if (translated) {
            EXPECT_EQ(m.TranslatedCount(), 7u);
        }
        seen[translated ? 1 : 0] = {gMarked, gMarkLooks, m.InstructionCount() - before, myEveryRa4};
    }
    const auto word = [](uint32_t v) { return reinterpret_cast<void*>(static_cast<uintptr_t>(v)); };
    EXPECT_EQ(seen[0].looks, (std::vector<MarkStores>{{2, 12, 22, 100, word(0x700)}, {6, 16, 26, 101, word(0x800)}}));
    EXPECT_EQ(seen[1].looks, seen[0].looks);
    EXPECT_EQ(seen[0].last, (MarkStores{12, 21, 31, 102, word(0x800)}));
    EXPECT_EQ(seen[1].last, seen[0].last);
    EXPECT_EQ(seen[1].counted, seen[0].counted) << "a call made in place counts as the host call does";
    EXPECT_EQ(gReported.count, 0);
    StopMarking();
}

// Along straight code after a statement made in place the record is known to be armed; where
// a branch lands, it is looked at again: the second time round the loop EDI is not the one
// it was armed for.
TEST_F(Programs, AStatementWhereABranchLandsLooksAtTheRecordAgain) {
    Bind(103, UseMarkWays());
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    Mark(b, 1);   // the short way, which arms the record
    LoadImm(b, EBX, 2);
    Mark(b, 2);   // in place
    const size_t again = b.Size();
    Mark(b, 3);   // in place; the second time the short way
    LoadImm(b, EDI, context_ + 64);
    b.Bytes({0x83, 0xEB, 0x01, 0x75});   // sub ebx, 1; jnz again
    b.Bytes({static_cast<uint8_t>(static_cast<int>(again) - static_cast<int>(b.Size() + 1))});
    LoadImm(b, EDI, context_);
    const uint32_t code = PlaceReturning55(b, h);
    machine::Machine& m = machine::Machine::Get();
    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "translated" : "interpreted");
        m.SetTranslating(translated);
        ClearMarks();
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x55);
        EXPECT_EQ(gMarkWholeCalls, translated ? 0 : 4);
        EXPECT_EQ(gMarkShortCalls, translated ? 2 : 0);
        EXPECT_EQ(gMarked.first, 3);
    }
    EXPECT_EQ(gReported.count, 0);
    StopMarking();
}

// After a statement made in place and a store into the arena, the next statement looks at the
// context's word again (the count and EDI stand as they were found).
TEST_F(Programs, AStatementAfterAStoreLooksAtTheContextWordAgain) {
    Bind(103, UseMarkWays());
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    StoreOnContext(b, kMarkWordAt, 0x700);
    Mark(b, 1);                              // the short way, which arms the record
    Mark(b, 2);                              // in place
    StoreOnContext(b, kMarkWordAt + 4, 5);   // another word
    Mark(b, 3);                              // in place
    StoreOnContext(b, kMarkWordAt, 0x800);
    Mark(b, 4);                              // the word changed: the short way
    const uint32_t code = PlaceReturning55(b, h);
    machine::Machine& m = machine::Machine::Get();
    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "translated" : "interpreted");
        m.SetTranslating(translated);
        ClearMarks();
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x55);
        EXPECT_EQ(gMarkWholeCalls, translated ? 0 : 4);
        EXPECT_EQ(gMarkShortCalls, translated ? 2 : 0);
        EXPECT_EQ(gMarked.first, 4);
        EXPECT_EQ(gMarked.pointer, reinterpret_cast<void*>(uintptr_t{0x800}));
    }
    EXPECT_EQ(gReported.count, 0);
    StopMarking();
}

// A statement made in place after another finds its function in the slot that one found it
// in, unless the code stored anything but the stack since: here the slot itself, which the
// statement between two stores then calls through, and the last calls the marking way again.
TEST_F(Programs, AStatementAfterAStoreIntoItsSlotCallsWhatTheSlotHolds) {
    const uint32_t mark = UseMarkWays();
    const uint32_t look = machine::RegisterHostCall(machine::Native<&MarkLook>, "MarkLook");
    Bind(103, mark);
    Block b(1);
    const size_t h = b.Size();
    // mov eax, target; mov ebx, the slot's field; mov [ebx], eax
    const auto storeIntoSlot = [&](uint32_t target) {
        LoadImm(b, EAX, target);
        LoadImm(b, EBX, globals_ + kSlotField(103));
        b.Bytes({0x89, 0x03});
    };
    Prologue(b);
    StoreOnContext(b, kMarkWordAt, 0x700);
    Mark(b, 1);   // the short way, which arms the record
    Mark(b, 2);   // in place
    storeIntoSlot(look);
    Mark(b, 3);   // calls MarkLook
    storeIntoSlot(mark);
    Mark(b, 4);
    const uint32_t code = PlaceReturning55(b, h);
    machine::Machine& m = machine::Machine::Get();
    uint64_t counted[2] = {};
    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "translated" : "interpreted");
        m.SetTranslating(translated);
        Bind(103, mark);
        ClearMarks();
        const uint64_t before = m.InstructionCount();
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x55);
        counted[translated ? 1 : 0] = m.InstructionCount() - before;
        EXPECT_EQ(gMarkLooks, (std::vector<MarkStores>{{2, 10, 20, 100, reinterpret_cast<void*>(uintptr_t{0x700})}}));
        EXPECT_EQ(gMarked.first, 4);
        EXPECT_EQ(gMarked.copied, 101) << "the look's count";
        EXPECT_EQ(gMarkWholeCalls, translated ? 0 : 3);
    }
    EXPECT_EQ(counted[1], counted[0]);
    EXPECT_EQ(gReported.count, 0);
    Bind(103, mark);
    StopMarking();
}

// Where forward branches meet, what held on every way there holds: after a statement made in
// place, the way that stores into the context's word makes the statement where the ways meet
// look at the word again; the way that stores nothing leaves it made in place.
TEST_F(Programs, AStatementWhereForwardBranchesMeetKnowsWhatHeldOnEveryWay) {
    Bind(103, UseMarkWays());
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    Mark(b, 1);                           // the short way, which arms the record
    Mark(b, 2);                           // in place
    b.Bytes({0x8B, 0x9F});                // mov ebx, [edi + kMarkWordAt + 4]
    b.Word(kMarkWordAt + 4);
    b.Bytes({0x83, 0xFB, 0x00, 0x74});    // cmp ebx, 0; je meet
    const size_t jump = b.Size();
    b.Bytes({0x00});
    StoreOnContext(b, kMarkWordAt, 0x800);
    const size_t meet = b.Size();
    Mark(b, 3);                           // in place, or the short way where the word changed
    LoadImm(b, EDX, 0x55);
    ReturnEdx(b);
    b.Entry(0, h);
    b.Put8(jump, static_cast<uint8_t>(meet - jump - 1));
    const uint32_t code = b.Place();
    machine::Machine& m = machine::Machine::Get();
    for (const uint32_t stores : {0u, 1u}) {
        for (const bool translated : {false, true}) {
            SCOPED_TRACE(testing::Message() << (translated ? "translated" : "interpreted") << ", stores " << stores);
            m.SetTranslating(translated);
            PutCtx(kMarkWordAt, "\x00\x07\x00\x00", 4);
            PutCtx(kMarkWordAt + 4, &stores, 4);
            ClearMarks();
            EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x55);
            EXPECT_EQ(gMarkWholeCalls, translated ? 0 : 3);
            EXPECT_EQ(gMarkShortCalls, translated ? 1 + static_cast<int>(stores) : 0);
            EXPECT_EQ(gMarked.first, 3);
            EXPECT_EQ(gMarked.pointer, reinterpret_cast<void*>(uintptr_t{stores != 0 ? 0x800u : 0x700u}));
        }
    }
    EXPECT_EQ(gReported.count, 0);
    StopMarking();
}

// Where forward branches meet, a statement's call looks again at what one way changed: the
// register its slot is found through (moved on to the next slot, which holds MarkLook), or
// the slot itself (MarkLook stored into it). Where the branch's body ran, that statement
// calls MarkLook; where it did not, the marking record, in place when translated.
TEST_F(Programs, AStatementWhereForwardBranchesMeetLooksAgainAtWhatOneWayChanged) {
    const uint32_t mark = UseMarkWays();
    const uint32_t look = machine::RegisterHostCall(machine::Native<&MarkLook>, "MarkLook");
    machine::Machine& m = machine::Machine::Get();
    for (const bool slotStored : {false, true}) {
        Block b(1);
        const size_t h = b.Size();
        Prologue(b);
        StoreOnContext(b, kMarkWordAt, 0x700);
        Mark(b, 1);                           // the short way, which arms the record
        Mark(b, 2);                           // in place
        b.Bytes({0x8B, 0x9F});                // mov ebx, [edi + kMarkWordAt + 4]
        b.Word(kMarkWordAt + 4);
        b.Bytes({0x83, 0xFB, 0x00, 0x74});    // cmp ebx, 0; je meet
        const size_t jump = b.Size();
        b.Bytes({0x00});
        if (slotStored) {
            LoadImm(b, EAX, look);            // mov eax, look; mov ebx, the slot; mov [ebx], eax
            LoadImm(b, EBX, globals_ + kSlotField(103));
            b.Bytes({0x89, 0x03});
        } else {
            LoadImm(b, ESI, globals_ + kSlotField(104) - kSlotField(103));
        }
        const size_t meet = b.Size();
        Mark(b, 3);
        LoadImm(b, ESI, globals_);
        LoadImm(b, EAX, mark);
        LoadImm(b, EBX, globals_ + kSlotField(103));
        b.Bytes({0x89, 0x03});
        Mark(b, 4);
        b.Put8(jump, static_cast<uint8_t>(meet - jump - 1));
        const uint32_t code = PlaceReturning55(b, h);
        for (const uint32_t body : {0u, 1u}) {
            for (const bool translated : {false, true}) {
                SCOPED_TRACE(testing::Message() << (translated ? "translated" : "interpreted") << ", body " << body
                                                << (slotStored ? ", slot stored" : ", register moved"));
                m.SetTranslating(translated);
                Bind(103, mark);
                Bind(104, look);
                Bind(45, CallEveryOneAddress());   // the call's second slot, through the moved register
                PutCtx(kMarkWordAt + 4, &body, 4);
                ClearMarks();
                EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x55);
                EXPECT_EQ(gMarkLooks.size(), body);
                EXPECT_EQ(gMarked.first, 4);
                EXPECT_EQ(gMarkWholeCalls, translated ? 0 : 4 - static_cast<int>(body));
            }
        }
    }
    EXPECT_EQ(gReported.count, 0);
    Bind(103, mark);
    StopMarking();
}

// A statement made in place along straight code after another stores only what differs from
// what that one stored: its line, a second argument unlike that one's, a third whose register
// was written since; a third is the word pushed, whatever its register holds at the call.
TEST_F(Programs, AStatementAfterAnotherStoresWhatDiffers) {
    Bind(103, UseMarkWays());
    Bind(104, machine::RegisterHostCall(machine::Native<&MarkLook>, "MarkLook"));
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    auto mark = [&](uint32_t first, uint32_t second) {   // the third pushed from EBX
        b.Bytes({0x53});
        b.Put32(b.T(47) + 1, second);
        b.Put32(b.T(47) + 1, first);
        SystemCall(b, 103, 12);
    };
    LoadImm(b, EBX, 100);
    mark(1, 11);               // the short way, which arms the record
    mark(2, 11);               // in place
    mark(3, 11);               // after a statement: the line alone
    SystemCall(b, 104, 0);
    mark(4, 11);               // the short way
    mark(5, 11);               // in place
    LoadImm(b, EBX, 200);
    mark(6, 12);               // after a statement, EBX written: the second and the third again
    SystemCall(b, 104, 0);
    mark(7, 12);               // the short way
    mark(8, 12);               // in place
    b.Bytes({0x53});           // push ebx, then EBX changed before the call
    LoadImm(b, EBX, 300);
    b.Put32(b.T(47) + 1, 12);
    b.Put32(b.T(47) + 1, 9);
    SystemCall(b, 103, 12);
    SystemCall(b, 104, 0);
    const uint32_t code = PlaceReturning55(b, h);
    PutCtx(kMarkWordAt, "\x00\x0C\x00\x00", 4);
    machine::Machine& m = machine::Machine::Get();
    const auto word = reinterpret_cast<void*>(uintptr_t{0xC00});
    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "translated" : "interpreted");
        m.SetTranslating(translated);
        ClearMarks();
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x55);
        EXPECT_EQ(gMarkWholeCalls, translated ? 0 : 9);
        EXPECT_EQ(gMarkShortCalls, translated ? 3 : 0);
        EXPECT_EQ(gMarkLooks, (std::vector<MarkStores>{{3, 11, 100, 100, word}, {6, 12, 200, 101, word},
                                                       {9, 12, 200, 102, word}}));
    }
    EXPECT_EQ(gReported.count, 0);
    StopMarking();
}

// A statement on a line the record marks goes its own way, where its short way looks at the
// line; and while any line is marked, so does one whose first argument is no constant.
TEST_F(Programs, AnArmedRecordLeavesTheLinesItMarksToTheShortWay) {
    Bind(103, UseMarkWays());
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    Mark(b, 1);    // the short way, which arms the record
    Mark(b, 2);    // in place
    Mark(b, 3);    // marked: the short way
    Mark(b, 4);    // in place
    Mark(b, 67);   // marked (67 % 64 = 3): the short way
    b.Put32(b.T(47) + 1, 20);
    b.Put32(b.T(47) + 1, 10);
    LoadImm(b, EAX, 5);
    b.Bytes({0x50});   // push eax: no constant, a line is marked: the short way
    SystemCall(b, 103, 12);
    const uint32_t code = PlaceReturning55(b, h);
    machine::Machine& m = machine::Machine::Get();
    gMarkRecord.stopLines = uint64_t{1} << 3;
    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "translated" : "interpreted");
        m.SetTranslating(translated);
        ClearMarks();
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x55);
        EXPECT_EQ(gMarkWholeCalls, translated ? 0 : 6);
        EXPECT_EQ(gMarkShortCalls, translated ? 4 : 0);
        EXPECT_EQ(gMarked.first, 5);
    }
    gMarkRecord.stopLines = 0;
    EXPECT_EQ(gReported.count, 0);
    StopMarking();
}

// The record's pushes: four sign-extended words onto a stack of slots, where there is room.
int64_t gMarkSlots[16] = {};
int32_t gMarkDepth = 0;
constexpr int32_t kMarkRoom = 12;
constexpr uint32_t kMarkPushA = 0x10000000, kMarkPushB = 0x30000000, kMarkPop = 0x20000000;

bool PushOrPop(int32_t a, int32_t b, int32_t c, bool whole) {
    const uint32_t kind = static_cast<uint32_t>(a) & kMarkKindBits;
    if (kind == 0) {
        StoreMarks(a, b, c);
        gMarked.copied = gMarkDepth;
        return true;
    }
    if (kind == kMarkPop) {
        gMarkDepth = std::max(0, gMarkDepth - 4);
        return true;
    }
    if (!whole && gMarkDepth + 4 > kMarkRoom) return false;
    const uint32_t bits = kind == kMarkPushA ? 0x60000000u : 0x50000000u;
    const int32_t words[4] = {-77, static_cast<int32_t>((static_cast<uint32_t>(a) & kMarkKeep) | bits), b, c};
    for (const int32_t w : words) gMarkSlots[gMarkDepth++] = w;
    return true;
}
// The whole call and the short way made of a stacking function `Do`, which answers false
// where the short way leaves the call to the whole one.
template <bool (*Do)(int32_t, int32_t, int32_t, bool)>
void MarkWholeOf(int32_t a, int32_t b, int32_t c) {
    ++gMarkWholeCalls;
    Do(a, b, c, true);
}
template <bool (*Do)(int32_t, int32_t, int32_t, bool)>
bool MarkShortOf(int32_t a, int32_t b, int32_t c) noexcept {
    ++gMarkShortCalls;
    if (!Do(a, b, c, false)) return false;
    ArmMarkRecord();
    return true;
}
constexpr auto PushWhole = &MarkWholeOf<&PushOrPop>;
constexpr auto PushShort = &MarkShortOf<&PushOrPop>;

// What a program that pushes onto the stack of slots leaves: the slots, their count, the
// last stores and the instructions counted.
struct StackSeen {
    std::vector<int64_t> slots;
    int32_t depth;
    MarkStores last;
    uint64_t counted;
    bool operator==(const StackSeen&) const = default;
};
struct CallCounts {
    int whole, quick;   // the whole calls and the short ways the host makes
};

// Runs `code` interpreted, then translated, each from an empty stack of slots and with the
// record disarmed, expecting EDX back and the host's calls counted for each way.
std::array<StackSeen, 2> RunStackingBothWays(uint32_t code, uint32_t context, uint32_t globals, uint32_t edx,
                                             CallCounts interpreted, CallCounts translated) {
    machine::Machine& m = machine::Machine::Get();
    std::array<StackSeen, 2> seen;
    for (const bool translating : {false, true}) {
        SCOPED_TRACE(translating ? "translated" : "interpreted");
        m.SetTranslating(translating);
        gMarkRecord.armedCount = ~uint64_t{0};
        std::fill(std::begin(gMarkSlots), std::end(gMarkSlots), 0);
        gMarkDepth = 0;
        gMarked = {};
        gMarkWholeCalls = gMarkShortCalls = 0;
        const uint64_t before = m.InstructionCount();
        EXPECT_EQ(CallBlockCode(code, 0, context, globals), static_cast<int32_t>(edx));
        const CallCounts expected = translating ? translated : interpreted;
        EXPECT_EQ(gMarkWholeCalls, expected.whole);
        EXPECT_EQ(gMarkShortCalls, expected.quick);
        seen[translating ? 1 : 0] = {std::vector<int64_t>(std::begin(gMarkSlots), std::end(gMarkSlots)), gMarkDepth,
                                     gMarked, m.InstructionCount() - before};
    }
    return seen;
}

TEST_F(Programs, AnArmedShortWayPushesInPlaceWhereTheStackHasRoom) {
    AimMarkRecord(&gMarkDepth);
    gMarkRecord.pushBase = gMarkSlots;
    gMarkRecord.pushRoom = kMarkRoom;
    gMarkRecord.pushWord0 = -77;
    gMarkRecord.pushKindA = kMarkPushA;
    gMarkRecord.pushBitsA = 0x60000000;
    gMarkRecord.pushKindB = kMarkPushB;
    gMarkRecord.pushBitsB = 0x50000000;
    machine::SetQuickWay<PushWhole, PushShort>(gMarkRecord);
    Bind(105, machine::RegisterHostCall(machine::Native<PushWhole>, "PushWhole"));
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    auto call = [&](uint32_t first, uint32_t second, uint32_t third) { PushedCall(b, 105, first, second, third); };
    call(5, 10, 20);                      // a statement: the short way, which arms the record
    call(kMarkPushA | 1, 11, 0xFFFFFFF1);  // pushed in place
    call(kMarkPushB | 2, 12, 22);          // pushed in place
    call(kMarkPushA | 3, 13, 23);          // pushed in place: the stack is full now
    call(5, 14, 24);                      // a statement in place: it copies the count
    call(kMarkPushA | 4, 15, 25);          // no room: the short way leaves it the whole call
    call(kMarkPop | 5, 0, 0);              // not a push: the short way, twice
    call(kMarkPop | 6, 0, 0);
    call(kMarkPushB | 0x80000007, 17, 27); // the top bit is not the kind's: pushed in place
    call(8, 18, 28);                      // a statement in place
    LoadImm(b, EDX, 0x66);
    ReturnEdx(b);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    PutCtx(kMarkWordAt, "\x00\x09\x00\x00", 4);
    const auto seen = RunStackingBothWays(code, context_, globals_, 0x66, {10, 0}, {1, 4});
    const std::vector<int64_t> expected = {-77, 0x60000001, 11, -15, -77, 0x50000002, 12, 22,
                                           -77, 0x50000007, 17, 27,  -77, 0x60000004, 15, 25};
    EXPECT_EQ(seen[0].slots, expected);
    EXPECT_EQ(seen[0].depth, 12);
    EXPECT_EQ(seen[0].last, (MarkStores{8, 18, 28, 12, reinterpret_cast<void*>(uintptr_t{0x900})}));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(gReported.count, 0);
    StopQuickWay<PushWhole>();
}

// The record's pops as the whole call makes them: a B record on top goes, then the record
// beneath it. The short way leaves it the whole call where the count is below eight or past
// the room, or the record beneath is not an A record.
constexpr uint32_t kMarkBitsA = 0x60000000, kMarkBitsB = 0x50000000;
bool PushPopOrMark(int32_t a, int32_t b, int32_t c, bool whole) {
    if ((static_cast<uint32_t>(a) & kMarkKindBits) != kMarkPop) return PushOrPop(a, b, c, whole);
    const int32_t n = gMarkDepth;
    if (!whole && (n < 8 || n > kMarkRoom)) return false;
    const auto bits = [](int32_t at) { return static_cast<uint32_t>(gMarkSlots[at]) & kMarkKindBits; };
    const int32_t top = n >= 4 && bits(n - 3) == kMarkBitsB ? n - 4 : n;
    if (!whole && bits(top - 3) != kMarkBitsA) return false;
    gMarkDepth = std::max(0, top - 4);
    return true;
}
constexpr auto StackWhole = &MarkWholeOf<&PushPopOrMark>;
constexpr auto StackShort = &MarkShortOf<&PushPopOrMark>;
// Direct forms between the record's calls: one that computes, and one that disarms the record.
int32_t MarkPlusOne(int32_t x) { return x + 1; }
int32_t MarkDisarming(int32_t x) {
    gMarkRecord.armedCount = ~uint64_t{0};
    return x;
}
[[maybe_unused]] const bool kMarkFormsBound = (machine::BindDirect<&MarkPlusOne>(), machine::BindDirect<&MarkDisarming>(), true);

// The marking record made ready for pushes and pops onto gMarkSlots.
void AimStackRecord() {
    AimMarkRecord(&gMarkDepth);
    gMarkRecord.pushBase = gMarkSlots;
    gMarkRecord.pushRoom = kMarkRoom;
    gMarkRecord.pushWord0 = -77;
    gMarkRecord.pushKindA = kMarkPushA;
    gMarkRecord.pushBitsA = kMarkBitsA;
    gMarkRecord.pushKindB = kMarkPushB;
    gMarkRecord.pushBitsB = kMarkBitsB;
    gMarkRecord.popKind = kMarkPop;
}

// The marking record made ready for pushes and pops, with its whole and short ways; the
// whole way's host-call address, for the slot the code calls.
uint32_t UseStackWays() {
    AimStackRecord();
    machine::SetQuickWay<StackWhole, StackShort>(gMarkRecord);
    return machine::RegisterHostCall(machine::Native<StackWhole>, "StackWhole");
}

TEST_F(Programs, AnArmedShortWayPopsInPlaceAndADirectFormKeepsItArmed) {
    Bind(106, UseStackWays());
    Bind(107, machine::RegisterHostCall(machine::Native<&MarkPlusOne>, "MarkPlusOne"));
    Bind(108, machine::RegisterHostCall(machine::Native<&MarkDisarming>, "MarkDisarming"));
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    auto call = [&](uint32_t first, uint32_t second, uint32_t third) { PushedCall(b, 106, first, second, third); };
    auto direct = [&](int slot) {
        b.Put32(b.T(47) + 1, 41);
        SystemCall(b, slot, 4);
    };
    call(5, 10, 20);                // the short way, which arms the record
    call(kMarkPushA | 1, 11, 21);   // in place: 4
    call(kMarkPushB | 2, 12, 22);   // in place: 8
    direct(107);                    // keeps it armed
    call(kMarkPop | 3, 0, 0);       // B and A off in place: 0
    call(kMarkPushA | 4, 14, 24);   // in place: 4
    call(kMarkPop | 5, 0, 0);       // fewer than eight: the short way, then the whole call
    call(5, 15, 25);                // the short way
    call(kMarkPushB | 6, 16, 26);   // in place: 4
    call(kMarkPushB | 7, 17, 27);   // in place: 8
    call(kMarkPop | 8, 0, 0);       // B beneath B: the short way, then the whole call
    call(5, 18, 28);                // the short way
    call(kMarkPushA | 9, 19, 29);   // in place: 4, 8, 12
    call(kMarkPushA | 10, 20, 30);
    call(kMarkPushA | 11, 21, 31);
    direct(107);
    call(kMarkPop | 12, 0, 0);      // A alone off in place: 8
    direct(108);                    // disarms it
    call(kMarkPop | 13, 0, 0);      // the short way: 4
    call(kMarkPop | 14, 0, 0);      // fewer than eight: the short way, then the whole call
    call(8, 18, 28);                // the short way
    LoadImm(b, EDX, 0x77);
    ReturnEdx(b);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    PutCtx(kMarkWordAt, "\x00\x0A\x00\x00", 4);
    const auto seen = RunStackingBothWays(code, context_, globals_, 0x77, {18, 0}, {3, 8});
    // Popping leaves the slots above the count as they were.
    const std::vector<int64_t> expected = {-77, 0x60000009, 19, 29, -77, 0x6000000A, 20, 30,
                                           -77, 0x6000000B, 21, 31, 0,   0,          0,  0};
    EXPECT_EQ(seen[0].slots, expected);
    EXPECT_EQ(seen[0].depth, 0);
    EXPECT_EQ(seen[0].last, (MarkStores{8, 18, 28, 0, reinterpret_cast<void*>(uintptr_t{0xA00})}));
    // Translated, the push of 11, which only a direct form that looks at nothing and its pop
    // follow, is never made: its slots stay as they were, and all else is the same.
    std::vector<int64_t> translated = expected;
    std::fill(translated.begin() + 8, translated.begin() + 12, 0);
    EXPECT_EQ(seen[1].slots, translated);
    EXPECT_EQ(seen[1].depth, seen[0].depth);
    EXPECT_EQ(seen[1].last, seen[0].last);
    EXPECT_EQ(seen[1].counted, seen[0].counted);
    EXPECT_EQ(gReported.count, 0);
    StopQuickWay<StackWhole>();
}

// A direct form between a push of an A record and its pop: translated code leaves the push
// out where nothing looks, and makes it the moment anything does. What a form sees of the
// stack as it runs, and the stack it leaves, are the same both ways: a form that looks (as
// the debugger does) sees the record on top; one that raises a run-time error, which ends
// the call before the pop, leaves it there; one that only computes sees the count as it was
// before the push, which is all anything of the stack's but the debugger reads.
std::vector<int32_t> gMarkDepthsSeen;
int32_t MarkLooking(int32_t x) {
    machine::Machine::Get().MakeDeferredPush();
    gMarkDepthsSeen.push_back(gMarkDepth);
    return x + 2;
}
int32_t MarkRaising(int32_t x) {
    machine::Machine::Get().Abandon(machine::kErrorNoNumber, "The form refuses.");
    gMarkDepthsSeen.push_back(gMarkDepth);
    return x;
}
[[maybe_unused]] const bool kMarkLookingBound = (machine::BindDirect<&MarkLooking>(), machine::BindDirect<&MarkRaising>(), true);

TEST_F(Programs, APushBeforeADirectFormIsMadeWhereTheFormLooks) {
    struct Case {
        const char* name;
        int slot;                 // the form's
        uint32_t edx;             // what the code gives back (0: the call was abandoned)
        std::vector<int32_t> seen;   // the depths the form saw
        int32_t depth;            // the stack's count at the end
        int reports;
    };
    const Case cases[] = {
        {"computes", 107, 0x77, {}, 4, 0},
        {"looks", 109, 0x77, {8, 8}, 4, 0},
        {"raises an error", 110, 0, {8}, 8, 1},
    };
    Bind(106, UseStackWays());
    Bind(107, machine::RegisterHostCall(machine::Native<&MarkPlusOne>, "MarkPlusOne"));
    Bind(109, machine::RegisterHostCall(machine::Native<&MarkLooking>, "MarkLooking"));
    Bind(110, machine::RegisterHostCall(machine::Native<&MarkRaising>, "MarkRaising"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Block b(1);
        const size_t h = b.Size();
        Prologue(b);
        auto call = [&](uint32_t first, uint32_t second, uint32_t third) { PushedCall(b, 106, first, second, third); };
        auto direct = [&] {
            b.Put32(b.T(47) + 1, 41);
            SystemCall(b, c.slot, 4);
        };
        call(5, 10, 20);                // the short way, which arms the record
        call(kMarkPushA | 1, 11, 21);   // in place: 4
        call(kMarkPushA | 2, 12, 22);   // left out: 8 where anything looks
        direct();
        call(kMarkPop | 3, 0, 0);       // back to 4
        call(kMarkPushA | 4, 14, 24);   // left out again
        direct();
        call(kMarkPop | 5, 0, 0);
        LoadImm(b, EDX, 0x77);
        ReturnEdx(b);
        b.Entry(0, h);
        const uint32_t code = b.Place();
        PutCtx(kMarkWordAt, "\x00\x0A\x00\x00", 4);
        std::array<std::vector<int32_t>, 2> seen;
        machine::Machine& m = machine::Machine::Get();
        for (const bool translating : {false, true}) {
            SCOPED_TRACE(translating ? "translated" : "interpreted");
            m.SetTranslating(translating);
            m.ClearError();
            gReported = {};
            gMarkRecord.armedCount = ~uint64_t{0};
            std::fill(std::begin(gMarkSlots), std::end(gMarkSlots), 0);
            gMarkDepth = 0;
            gMarkDepthsSeen.clear();
            EXPECT_EQ(static_cast<uint32_t>(CallBlockCode(code, 0, context_, globals_)), c.edx);
            EXPECT_EQ(gMarkDepthsSeen, c.seen);
            EXPECT_EQ(gMarkDepth, c.depth);
            EXPECT_EQ(gReported.count, c.reports);
            // The stack as far as its count: the record on top where one was left there.
            const std::vector<int64_t> live(std::begin(gMarkSlots), std::begin(gMarkSlots) + gMarkDepth);
            std::vector<int64_t> expected = {-77, 0x60000001, 11, 21};
            if (c.depth == 8) expected.insert(expected.end(), {-77, 0x60000002, 12, 22});
            EXPECT_EQ(live, expected);
            seen[translating ? 1 : 0] = gMarkDepthsSeen;
        }
        EXPECT_EQ(seen[1], seen[0]);
        // The unit's own record left nothing waiting.
        EXPECT_EQ(gMarkRecord.deferredFirst, 0u);
    }
    machine::Machine::Get().SetTranslating(true);
    StopQuickWay<StackWhole>();
}

// A push left out before a call that goes to block code instead of a system function (the
// trampoline's field names the block's own code): the push is made before the call leaves
// the unit, so that the pop, made in place in the unit the call returns to, finds it there,
// on the first run and on those that go from unit to unit without leaving host code.
TEST_F(Programs, APushLeftOutIsMadeBeforeTheCallGoesToBlockCode) {
    Bind(106, UseStackWays());
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    auto call = [&](uint32_t first, uint32_t second, uint32_t third) { PushedCall(b, 106, first, second, third); };
    constexpr int kToCode = 112;    // the slot whose field the call goes through
    call(5, 10, 20);                // the short way, which arms the record
    call(kMarkPushA | 7, 17, 27);   // in place: 4
    call(kMarkPushA | 1, 11, 21);   // 8
    call(kMarkPushA | 2, 12, 22);   // left out, and made as the call leaves: 12
    b.Put32(b.T(47) + 1, 41);
    const size_t through = b.T(34);   // mov eax, [esi + field]; call [esi + kToCode's field]; add esp, 4
    b.Put32(through + 2, kSlotField(106));
    b.Put32(through + 8, kSlotField(kToCode));
    b.Put32(through + 14, 4);
    call(kMarkPop | 3, 0, 0);       // 8, in place where the call came back without leaving host code
    call(6, 16, 26);                // the count as it stands
    LoadImm(b, EDX, 0x77);
    ReturnEdx(b);
    const size_t returning = b.Size();
    LoadImm(b, ECX, 1);
    LoadImm(b, ECX, 2);
    b.Bytes({0xC3});                // ret
    b.Entry(0, h);
    const uint32_t code = b.Place();
    Bind(kToCode, code + static_cast<uint32_t>(returning));
    PutCtx(kMarkWordAt, "\x00\x0A\x00\x00", 4);
    machine::Machine& m = machine::Machine::Get();
    for (const bool translating : {false, true}) {
        SCOPED_TRACE(translating ? "translated" : "interpreted");
        m.SetTranslating(translating);
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(run);
            gMarkRecord.armedCount = ~uint64_t{0};
            std::fill(std::begin(gMarkSlots), std::end(gMarkSlots), 0);
            gMarkDepth = 0;
            gMarked = {};
            EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x77);
            EXPECT_EQ(gMarkDepth, 8);
            EXPECT_EQ(gMarked.copied, 8);
            const std::vector<int64_t> live(std::begin(gMarkSlots), std::begin(gMarkSlots) + 12);
            EXPECT_EQ(live, (std::vector<int64_t>{-77, 0x60000007, 17, 27, -77, 0x60000001, 11, 21, -77, 0x60000002,
                                                  12, 22}));
            EXPECT_EQ(gMarkRecord.deferredFirst, 0u);
        }
    }
    EXPECT_EQ(gReported.count, 0);
    StopQuickWay<StackWhole>();
}

// A direct form that calls block code back: the code runs on top of the push left out, and
// sees it on the stack as it would have been made.
uint32_t gMarkCallback = 0;
void MarkDepthNow() { gMarkDepthsSeen.push_back(gMarkDepth); }
int32_t MarkCallingBack(int32_t x) {
    const uint32_t ra3 = myEveryRa3, ra4 = myEveryRa4, ret = saveReturn;   // as a block call keeps them
    machine::Machine::Get().CallInPlace(gMarkCallback);
    myEveryRa3 = ra3;
    myEveryRa4 = ra4;
    saveReturn = ret;
    return x;
}
[[maybe_unused]] const bool kMarkCallingBackBound = (machine::BindDirect<&MarkCallingBack>(), true);

TEST_F(Programs, BlockCodeCalledBackFromADirectFormRunsOnTopOfThePushLeftOut) {
    Bind(106, UseStackWays());
    Bind(111, machine::RegisterHostCall(machine::Native<&MarkCallingBack>, "MarkCallingBack"));
    Bind(113, machine::RegisterHostCall(machine::Native<&MarkDepthNow>, "MarkDepthNow"));
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    auto call = [&](uint32_t first, uint32_t second, uint32_t third) { PushedCall(b, 106, first, second, third); };
    call(5, 10, 20);                // the short way, which arms the record
    call(kMarkPushA | 7, 17, 27);   // in place: 4
    call(kMarkPushA | 1, 11, 21);   // 8
    call(kMarkPushA | 2, 12, 22);   // left out until the code called back runs: 12
    b.Put32(b.T(47) + 1, 41);
    SystemCall(b, 111, 4);
    call(kMarkPop | 3, 0, 0);       // 8
    SystemCall(b, 113, 0);
    LoadImm(b, EDX, 0x77);
    ReturnEdx(b);
    const size_t callback = b.Size();   // a statement, which copies the count, then back
    call(6, 16, 26);
    b.Bytes({0xC3});
    b.Entry(0, h);
    const uint32_t code = b.Place();
    gMarkCallback = code + static_cast<uint32_t>(callback);
    PutCtx(kMarkWordAt, "\x00\x0A\x00\x00", 4);
    machine::Machine& m = machine::Machine::Get();
    for (const bool translating : {false, true}) {
        SCOPED_TRACE(translating ? "translated" : "interpreted");
        m.SetTranslating(translating);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            gMarkRecord.armedCount = ~uint64_t{0};
            std::fill(std::begin(gMarkSlots), std::end(gMarkSlots), 0);
            gMarkDepth = 0;
            gMarkDepthsSeen.clear();
            gMarked = {};
            EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x77);
            EXPECT_EQ(gMarked.copied, 12);
            EXPECT_EQ(gMarkDepthsSeen, std::vector<int32_t>{8});
            const std::vector<int64_t> live(std::begin(gMarkSlots), std::begin(gMarkSlots) + 12);
            EXPECT_EQ(live, (std::vector<int64_t>{-77, 0x60000007, 17, 27, -77, 0x60000001, 11, 21, -77, 0x60000002,
                                                  12, 22}));
            EXPECT_EQ(gMarkDepth, 8);
        }
    }
    EXPECT_EQ(gReported.count, 0);
    m.SetTranslating(true);
    StopQuickWay<StackWhole>();
}

// A push left out where the stack has no room is made by the whole function, which fails
// where the stack cannot grow: the call ends with that failure before the function it was
// made for runs, both ways, and the unit's code is not unwound through.
struct MarkStackFull : std::runtime_error {
    MarkStackFull() : std::runtime_error("the stack cannot grow") {}
};
constexpr int32_t kMarkSmallRoom = 8;
bool PushOrFail(int32_t a, int32_t b, int32_t c, bool whole) {
    const bool pushA = (static_cast<uint32_t>(a) & kMarkKindBits) == kMarkPushA;
    if (pushA && gMarkDepth + 4 > kMarkSmallRoom) {
        if (whole) throw MarkStackFull();
        return false;
    }
    return PushPopOrMark(a, b, c, whole);
}
constexpr auto FailingWhole = &MarkWholeOf<&PushOrFail>;
constexpr auto FailingShort = &MarkShortOf<&PushOrFail>;

TEST_F(Programs, APushLeftOutThatCannotBeMadeEndsTheCallWithTheFailure) {
    AimStackRecord();
    gMarkRecord.pushRoom = kMarkSmallRoom;
    machine::SetQuickWay<FailingWhole, FailingShort>(gMarkRecord);
    Bind(106, machine::RegisterHostCall(machine::Native<FailingWhole>, "FailingWhole"));
    Bind(104, machine::RegisterHostCall(machine::Native<&MarkLook>, "MarkLook"));
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    auto call = [&](uint32_t first, uint32_t second, uint32_t third) { PushedCall(b, 106, first, second, third); };
    call(5, 10, 20);                // the short way, which arms the record
    call(kMarkPushA | 1, 11, 21);   // in place: 4
    call(kMarkPushA | 2, 12, 22);   // 8: full
    call(kMarkPushA | 3, 13, 23);   // no room: the whole function fails
    SystemCall(b, 104, 0);          // a function without a direct form, which never runs
    call(kMarkPop | 4, 0, 0);
    LoadImm(b, EDX, 0x77);
    ReturnEdx(b);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    PutCtx(kMarkWordAt, "\x00\x0A\x00\x00", 4);
    machine::Machine& m = machine::Machine::Get();
    for (const bool translating : {false, true}) {
        SCOPED_TRACE(translating ? "translated" : "interpreted");
        m.SetTranslating(translating);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            gMarkRecord.armedCount = ~uint64_t{0};
            std::fill(std::begin(gMarkSlots), std::end(gMarkSlots), 0);
            gMarkDepth = 0;
            gMarkLooks.clear();
            EXPECT_THROW(CallBlockCode(code, 0, context_, globals_), MarkStackFull);
            EXPECT_EQ(gMarkDepth, 8);
            EXPECT_TRUE(gMarkLooks.empty());
            EXPECT_EQ(gMarkRecord.deferredFirst, 0u);
        }
    }
    m.SetTranslating(true);
    StopQuickWay<FailingWhole>();
}

// A unit made while the record pushes A records and pops looks at the record's kinds as it
// runs: where they are cleared (as stepping out clears them), such calls take the short way,
// while B records are still pushed in place.
TEST_F(Programs, ARecordsKindsClearedAfterItsUnitWasMadeSendItsCallsTheShortWay) {
    Bind(106, UseStackWays());
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    auto call = [&](uint32_t first, uint32_t second, uint32_t third) { PushedCall(b, 106, first, second, third); };
    call(5, 10, 20);                // the short way, which arms the record
    call(kMarkPushA | 1, 11, 21);   // 4
    call(kMarkPushB | 2, 12, 22);   // 8
    call(kMarkPop | 3, 0, 0);       // B and A off: 0
    call(kMarkPushB | 4, 14, 24);   // 4
    call(6, 16, 26);
    LoadImm(b, EDX, 0x55);
    ReturnEdx(b);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    PutCtx(kMarkWordAt, "\x00\x0C\x00\x00", 4);
    const std::vector<int64_t> expected = {-77, 0x50000004, 14, 24, -77, 0x50000002, 12, 22,
                                           0,   0,          0,  0,  0,   0,          0,  0};
    // Interpreted, then translated: the unit is made with the kinds as they are.
    const auto made = RunStackingBothWays(code, context_, globals_, 0x55, {6, 0}, {0, 1});
    EXPECT_EQ(made[0].slots, expected);
    EXPECT_EQ(made[0].depth, 4);
    EXPECT_EQ(made[1], made[0]);
    // The same unit again, with the kinds cleared, then as they were.
    machine::Machine& m = machine::Machine::Get();
    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "cleared" : "as made");
        gMarkRecord.pushKindA = cleared ? 0 : kMarkPushA;
        gMarkRecord.popKind = cleared ? 0 : kMarkPop;
        gMarkRecord.armedCount = ~uint64_t{0};
        std::fill(std::begin(gMarkSlots), std::end(gMarkSlots), 0);
        gMarkDepth = 0;
        gMarked = {};
        gMarkWholeCalls = gMarkShortCalls = 0;
        const size_t units = m.TranslatedCount();
        const uint64_t before = m.InstructionCount();
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x55);
        EXPECT_EQ(m.TranslatedCount(), units);   // no unit made afresh
        EXPECT_EQ(gMarkWholeCalls, 0);
        EXPECT_EQ(gMarkShortCalls, cleared ? 3 : 1);
        const StackSeen again{std::vector<int64_t>(std::begin(gMarkSlots), std::end(gMarkSlots)), gMarkDepth, gMarked,
                              m.InstructionCount() - before};
        EXPECT_EQ(again, made[0]);
    }
    EXPECT_EQ(gReported.count, 0);
    StopQuickWay<StackWhole>();
}

// After a push or pop made in place the count, EDI and the context's word stand as its checks
// found them; after a store into the arena the next statement looks at the context's word
// again, and sees the store. A push whose ordinary way armed the record again is followed by a
// statement made in place.
TEST_F(Programs, AStatementAfterAPushOrPopLooksAtTheContextWordAgain) {
    Bind(106, UseStackWays());
    Bind(108, machine::RegisterHostCall(machine::Native<&MarkDisarming>, "MarkDisarming"));
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    StoreOnContext(b, kMarkWordAt, 0x700);
    auto call = [&](uint32_t first, uint32_t second, uint32_t third) { PushedCall(b, 106, first, second, third); };
    call(5, 10, 20);                // the short way, which arms the record
    call(kMarkPushA | 1, 11, 21);   // in place: 4
    call(6, 12, 22);                // in place
    call(kMarkPushB | 2, 12, 22);   // in place: 8
    StoreOnContext(b, kMarkWordAt, 0x800);
    call(7, 13, 23);                // the word changed: the short way
    call(kMarkPop | 3, 0, 0);       // in place: 0
    call(8, 14, 24);                // in place
    b.Put32(b.T(47) + 1, 41);       // a direct form that disarms the record
    SystemCall(b, 108, 4);
    call(kMarkPushA | 4, 15, 25);   // the short way, which arms it again: 4
    call(9, 16, 26);                // in place
    call(kMarkPushA | 5, 17, 27);   // in place: 8
    call(kMarkPushA | 6, 18, 28);   // in place: 12
    LoadImm(b, EDX, 0x77);
    ReturnEdx(b);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    const auto seen = RunStackingBothWays(code, context_, globals_, 0x77, {11, 0}, {0, 3});
    const std::vector<int64_t> expected = {-77, 0x60000004, 15, 25, -77, 0x60000005, 17, 27,
                                           -77, 0x60000006, 18, 28, 0,   0,          0,  0};
    EXPECT_EQ(seen[0].slots, expected);
    EXPECT_EQ(seen[0].depth, 12);
    EXPECT_EQ(seen[0].last, (MarkStores{9, 16, 26, 4, reinterpret_cast<void*>(uintptr_t{0x800})}));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(gReported.count, 0);
    StopQuickWay<StackWhole>();
}

// The words of a record's call that the next call's pushes store over are left out where the
// call is made in place, and given to its ordinary way: a push whose record is not armed, and
// a statement on a marked line between two made in place, see the frame pointer, the include
// and the line the code pushed, as interpreted; below ESP lie the last call's words.
std::vector<MarkStores> gMarkSeen;   // what each whole call and short way of a statement was given
bool PushOrSee(int32_t a, int32_t b, int32_t c, bool whole) {
    const MarkStores before = gMarked;
    const bool done = PushOrPop(a, b, c, whole);
    if ((static_cast<uint32_t>(a) & kMarkKindBits) == 0) {
        gMarkSeen.push_back(gMarked);
    } else {   // a push arms the record for the context's word too
        StoreMarks(a, b, c);
        gMarked = {before.first, before.second, before.third, before.copied, gMarked.pointer};
    }
    return done;
}
constexpr auto SeeWhole = &MarkWholeOf<&PushOrSee>;
constexpr auto SeeShort = &MarkShortOf<&PushOrSee>;

TEST_F(Programs, WordsTheNextCallStoresOverReachTheOrdinaryWayOfACallMadeInPlace) {
    AimStackRecord();
    machine::SetQuickWay<SeeWhole, SeeShort>(gMarkRecord);
    Bind(109, machine::RegisterHostCall(machine::Native<SeeWhole>, "SeeWhole"));
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    auto call = [&](uint32_t first, uint32_t include) {   // push ebp; push include; push first
        b.Bytes({0x55});
        b.Put32(b.T(47) + 1, include);
        b.Put32(b.T(47) + 1, first);
        SystemCall(b, 109, 12);
    };
    call(kMarkPushB | 1, 11);   // not armed: the short way, which pushes and arms
    call(2, 11);                // in place
    call(3, 12);                // marked: the short way
    call(4, 13);                // in place
    b.Bytes({0x8B, 0x54, 0x24, 0xF4});   // mov edx, [esp - 12]
    ReturnEdx(b);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    PutCtx(kMarkWordAt, "\x00\x0D\x00\x00", 4);
    gMarkRecord.stopLines = uint64_t{1} << 3;
    machine::Machine& m = machine::Machine::Get();
    struct Seen {
        std::vector<int64_t> slots;
        std::vector<MarkStores> statements;
        MarkStores last;
    };
    Seen seen[2];
    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "translated" : "interpreted");
        m.SetTranslating(translated);
        gMarkRecord.armedCount = ~uint64_t{0};
        std::fill(std::begin(gMarkSlots), std::end(gMarkSlots), 0);
        gMarkDepth = 0;
        gMarked = {};
        gMarkSeen.clear();
        gMarkWholeCalls = gMarkShortCalls = 0;
        // Words a way before left in the stack are not what the calls are given.
        const machine::StackArea stack = machine::Stack();
        std::memset(At(stack.low), 0xEE, stack.high - stack.low);
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 4);
        EXPECT_EQ(gMarkWholeCalls, translated ? 0 : 4);
        EXPECT_EQ(gMarkShortCalls, translated ? 2 : 0);
        seen[translated ? 1 : 0] = {std::vector<int64_t>(std::begin(gMarkSlots), std::end(gMarkSlots)), gMarkSeen,
                                    gMarked};
    }
    const int64_t frame = seen[0].slots[3];
    EXPECT_NE(frame, 0);
    EXPECT_EQ(std::vector<int64_t>(seen[0].slots.begin(), seen[0].slots.begin() + 4),
              (std::vector<int64_t>{-77, 0x50000001, 11, frame}));
    EXPECT_EQ(seen[1].slots, seen[0].slots);
    const auto word = reinterpret_cast<void*>(uintptr_t{0xD00});
    const MarkStores marked{3, 12, static_cast<int32_t>(frame), 4, word};
    ASSERT_EQ(seen[0].statements.size(), 3u);
    EXPECT_EQ(seen[0].statements[1], marked);
    EXPECT_EQ(seen[1].statements, std::vector<MarkStores>{marked});
    EXPECT_EQ(seen[1].last, seen[0].last);
    EXPECT_EQ(seen[0].last, (MarkStores{4, 13, static_cast<int32_t>(frame), 4, word}));
    gMarkRecord.stopLines = 0;
    EXPECT_EQ(gReported.count, 0);
    StopQuickWay<SeeWhole>();
}

// After a push made in place the trampoline's field and the function's hold (the record's
// stack lies apart from them); after one whose ordinary way ran, they hold where that way
// left them as they were. Here the short way of the second push binds MarkLook to the slot
// the calls go through, and the statement after it calls MarkLook.
uint32_t gRebindField = 0, gRebindTo = 0;   // where the push of line 2 binds what
bool PushAndRebind(int32_t a, int32_t b, int32_t c, bool whole) {
    if ((static_cast<uint32_t>(a) & kMarkKeep) == 2)
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(gRebindField)), &gRebindTo, 4);
    return PushOrSee(a, b, c, whole);
}
constexpr auto RebindWhole = &MarkWholeOf<&PushAndRebind>;
constexpr auto RebindShort = &MarkShortOf<&PushAndRebind>;

TEST_F(Programs, AStatementAfterAPushWhoseOrdinaryWayRanLooksAtItsSlotAgain) {
    // The globals below the machine stack, as the program's lie.
    globals_ = (machine::Stack().low - 0x8000) & ~0xFFFu;
    std::memset(At(globals_), 0, 13380);
    Bind(44, CallEveryOneAddress());
    AimStackRecord();
    machine::SetQuickWay<RebindWhole, RebindShort>(gMarkRecord);
    const uint32_t rebound = machine::RegisterHostCall(machine::Native<RebindWhole>, "RebindWhole");
    Bind(109, rebound);
    Bind(104, machine::RegisterHostCall(machine::Native<&MarkLook>, "MarkLook"));
    Bind(108, machine::RegisterHostCall(machine::Native<&MarkDisarming>, "MarkDisarming"));
    gRebindField = globals_ + kSlotField(109);
    std::memcpy(&gRebindTo, At(globals_ + kSlotField(104)), 4);
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    auto call = [&](uint32_t first, uint32_t include) {   // push ebp; push include; push first
        b.Bytes({0x55});
        b.Put32(b.T(47) + 1, include);
        b.Put32(b.T(47) + 1, first);
        SystemCall(b, 109, 12);
    };
    call(5, 10);                 // the short way, which arms the record
    call(kMarkPushB | 1, 11);    // in place
    call(6, 11);                 // in place, its function's slot as the push found it
    b.Put32(b.T(47) + 1, 41);    // a direct form that disarms the record
    SystemCall(b, 108, 4);
    call(kMarkPushB | 2, 12);    // the short way, which binds MarkLook and arms
    call(7, 12);                 // MarkLook
    LoadImm(b, EDX, 0x99);
    ReturnEdx(b);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    PutCtx(kMarkWordAt, "\x00\x0E\x00\x00", 4);
    machine::Machine& m = machine::Machine::Get();
    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "translated" : "interpreted");
        m.SetTranslating(translated);
        Bind(109, rebound);
        gMarkRecord.armedCount = ~uint64_t{0};
        std::fill(std::begin(gMarkSlots), std::end(gMarkSlots), 0);
        gMarkDepth = 0;
        gMarked = {};
        gMarkLooks.clear();
        gMarkWholeCalls = gMarkShortCalls = 0;
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x99);
        EXPECT_EQ(gMarkWholeCalls, translated ? 0 : 4);
        EXPECT_EQ(gMarkShortCalls, translated ? 2 : 0);
        EXPECT_EQ(gMarkLooks, (std::vector<MarkStores>{{6, 11, gMarked.third, 4, reinterpret_cast<void*>(uintptr_t{0xE00})}}));
        EXPECT_EQ(gMarkDepth, 8);
    }
    EXPECT_EQ(gReported.count, 0);
    StopQuickWay<RebindWhole>();
}

// A push whose ordinary way left the record armed for another word than the context's: the
// statement after it looks at the word and takes the short way, as it would after a push made
// in place had it found the word changed.
uint32_t gWordAt = 0;   // where the push of line 3 stores another word
bool PushAndChangeWord(int32_t a, int32_t b, int32_t c, bool whole) {
    const bool done = PushOrSee(a, b, c, whole);
    if ((static_cast<uint32_t>(a) & kMarkKeep) == 3) {
        const uint32_t other = 0xF80;
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(gWordAt)), &other, 4);
    }
    return done;
}
constexpr auto ChangeWhole = &MarkWholeOf<&PushAndChangeWord>;
constexpr auto ChangeShort = &MarkShortOf<&PushAndChangeWord>;

TEST_F(Programs, AStatementAfterAPushWhoseOrdinaryWayRanLooksAtTheContextWordAgain) {
    AimStackRecord();
    machine::SetQuickWay<ChangeWhole, ChangeShort>(gMarkRecord);
    Bind(109, machine::RegisterHostCall(machine::Native<ChangeWhole>, "ChangeWhole"));
    Bind(108, machine::RegisterHostCall(machine::Native<&MarkDisarming>, "MarkDisarming"));
    gWordAt = context_ + kMarkWordAt;
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    auto call = [&](uint32_t first, uint32_t include) {   // push ebp; push include; push first
        b.Bytes({0x55});
        b.Put32(b.T(47) + 1, include);
        b.Put32(b.T(47) + 1, first);
        SystemCall(b, 109, 12);
    };
    call(5, 10);                 // the short way, which arms the record
    call(kMarkPushB | 1, 11);    // in place
    call(2, 11);                 // in place
    b.Put32(b.T(47) + 1, 41);    // a direct form that disarms the record
    SystemCall(b, 108, 4);
    call(kMarkPushB | 3, 12);    // the short way, which arms it and then changes the word
    call(6, 12);                 // the word is not the record's: the short way
    LoadImm(b, EDX, 0xAA);
    ReturnEdx(b);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    machine::Machine& m = machine::Machine::Get();
    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "translated" : "interpreted");
        m.SetTranslating(translated);
        PutCtx(kMarkWordAt, "\x00\x0F\x00\x00", 4);
        gMarkRecord.armedCount = ~uint64_t{0};
        std::fill(std::begin(gMarkSlots), std::end(gMarkSlots), 0);
        gMarkDepth = 0;
        gMarked = {};
        gMarkSeen.clear();
        gMarkWholeCalls = gMarkShortCalls = 0;
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0xAA);
        EXPECT_EQ(gMarkWholeCalls, translated ? 0 : 5);
        EXPECT_EQ(gMarkShortCalls, translated ? 3 : 0);
        EXPECT_EQ(gMarked.first, 6);
        EXPECT_EQ(gMarked.pointer, reinterpret_cast<void*>(uintptr_t{0xF80}));
        EXPECT_EQ(gMarkDepth, 8);
    }
    EXPECT_EQ(gReported.count, 0);
    StopQuickWay<ChangeWhole>();
}

// A stretch of entries arms a record made ready for the entry's code as that code begins, so
// that its first call is made in place; where the record does not fit the code's state, or
// none is given, the first call takes the short way.
TEST_F(Programs, AnEntryArmsTheRecordMadeReadyForItsCode) {
    Bind(103, UseMarkWays());
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    b.Put32(b.T(47) + 1, 31);
    b.Put32(b.T(47) + 1, 21);
    b.Put32(b.T(47) + 1, 1);
    SystemCall(b, 103, 12);
    b.Put32(b.T(47) + 1, 32);
    b.Put32(b.T(47) + 1, 22);
    b.Put32(b.T(47) + 1, 2);
    SystemCall(b, 103, 12);
    LoadImm(b, EDX, 0x88);
    ReturnEdx(b);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    PutCtx(kMarkWordAt, "\x00\x0B\x00\x00", 4);
    machine::Machine& m = machine::Machine::Get();
    // An error reported while no block code runs (a library function the program calls
    // itself) has nothing to stop: the entries after it go their usual way.
    m.Abandon(36, "FFT");
    m.ClearError();
    gReported = {};
    struct Case {
        const char* name;
        bool given;
        uint32_t edi;   // the context it is made ready for
        bool translated;
        int shortCalls, wholeCalls;
    };
    const Case cases[] = {
        {"made ready for the code", true, context_, true, 0, 0},
        {"made ready for another context", true, context_ + 64, true, 1, 0},
        {"none given", false, context_, true, 1, 0},
        {"interpreted", true, context_, false, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.SetTranslating(c.translated);
        EXPECT_EQ(CallBlockCode(code, 0, context_, globals_), 0x88);   // the units the entries find
        gMarkRecord.armedCount = ~uint64_t{0};
        gMarkRecord.armedEdi = c.edi;
        gMarkRecord.armedWord = 0xB00;
        gMarkRecord.pointer = reinterpret_cast<void*>(uintptr_t{0xB00});
        gMarked = {};
        gMarkCounted = 7;
        gMarkWholeCalls = gMarkShortCalls = 0;
        {
            machine::HeldControlWord held;
            machine::EntryStretch entries;
            myEveryRa3 = globals_;
            myEveryRa4 = context_;
            machine::Machine::EntryPlan plan(code, 0);
            EXPECT_TRUE(entries.CallNext(plan, context_, globals_, c.given ? &gMarkRecord : nullptr));
        }
        EXPECT_EQ(m.Eax(), 0x88u);
        EXPECT_EQ(gMarkShortCalls, c.shortCalls);
        EXPECT_EQ(gMarkWholeCalls, c.wholeCalls);
        EXPECT_EQ(gMarked, (MarkStores{2, 22, 32, 7, reinterpret_cast<void*>(uintptr_t{0xB00})}));
    }
    m.SetTranslating(true);
    EXPECT_EQ(gReported.count, 0);
    StopMarking();
}

TEST_F(Programs, RunTimeErrorEndsTheBlockCall) {
    // A slot bound to nothing callable: the machine reports and the call answers 0.
    Block b(1);
    const size_t h = b.Size();
    Prologue(b);
    SystemCall(b, 77, 0);
    LoadImm(b, EDX, 5);
    ReturnEdx(b);
    b.Entry(0, h);
    Bind(77, 0x10);   // outside the arena
    EXPECT_EQ(Run(b, 0), 0);
    EXPECT_EQ(gReported.count, 1);
    EXPECT_EQ(gReported.number, 0);
}

}  // namespace
