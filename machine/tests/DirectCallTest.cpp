// machine/tests/DirectCallTest.cpp
// System functions reached through a trampoline as block code calls them: translated code
// runs their direct forms (or skips a function that does nothing at the time), the
// interpreter the ordinary way; both must leave the same results, errors and state.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "blockcall/RuntimeErrorHook.h"
#include "blockcall/math/Integration.h"
#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "machine/tests/TestTrampoline.h"
#include "testsupport/MachineErrors.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"

namespace {

using machine::Machine;
using testsupport::gReported;

using machine_tests::gKeptEdi;
using machine_tests::gKeptEsi;
using machine_tests::gKeptRet;
using machine_tests::TestTrampoline;

// What any larger host function may do: use the scratch registers the host's calling
// convention leaves to it, which translated code keeps guest registers in.
inline void UseScratchRegisters() {
    __asm__ volatile("mov $0x5EED, %%r9d\n\tmov $0x5EED, %%r10d\n\tmov $0x5EED, %%r11d" ::: "r9", "r10", "r11");
}

// One integrator step, with an error raised for a negative step and a failure for 99.
double Step(double* state, double x, double h) {
    UseScratchRegisters();
    if (h < 0) {
        Machine::Get().Abandon(9, "negative step");
        return 0;
    }
    if (h == 99) throw std::runtime_error("failed");
    state[0] += x * h;
    return state[0];
}
int32_t Truncated(double x) { return Machine::TruncateToInt32(x); }
// 1 where the real is no value (its exponent all ones), else 0; counted where it runs.
int gNoValueCalls = 0;
int32_t NoValue(double x) {
    ++gNoValueCalls;
    return std::isnan(x) || std::isinf(x) ? 1 : 0;
}
// Does nothing while both flags are clear.
int32_t gWord = 0;
uint8_t gByte = 0;
int gQuietCalls = 0, gQuietSum = 0;
void Quiet(int32_t n) {
    ++gQuietCalls;
    if (gWord == 0 && gByte == 0) return;
    gQuietSum += n;
}
// Gives 0 while both flags are clear, else three times its argument.
int32_t QuietValue(int32_t n) {
    ++gQuietCalls;
    if (gWord == 0 && gByte == 0) return 0;
    return n * 3;
}
// Gated by a word of the arena, which block code itself may set, and the byte.
int32_t* gArenaWord = nullptr;
void Switched(int32_t n) {
    ++gQuietCalls;
    if (*gArenaWord == 0 && gByte == 0) return;
    gQuietSum += n;
}
// Not gated: bound where a gated function was.
void Loud(int32_t n) {
    ++gQuietCalls;
    gQuietSum += n;
}
// Gated, with an address argument that it reads while the gate is open.
void Named(int32_t n, const uint8_t* text) {
    ++gQuietCalls;
    if (gWord == 0 && gByte == 0) return;
    gQuietSum += n + (text != nullptr ? text[0] : 0);
}
// The number in the object that the record EDI names keeps at 8: the object's word at 4,
// less one; -1 where there is no record or no object.
int gRecordNumberCalls = 0;
int32_t RecordNumber() {
    ++gRecordNumberCalls;
    const Machine& m = Machine::Get();
    if (gKeptEdi == 0 || !m.Readable(gKeptEdi + 8, 4)) return -1;
    const uint32_t object = m.Read32(gKeptEdi + 8);
    if (object == 0) return -1;
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const void*>(static_cast<uintptr_t>(object + 4)), 4);
    return static_cast<int32_t>(static_cast<uint32_t>(v) - 1u);   // wraps, as the machine's subtraction does
}
// Has no direct form: the ordinary way from translated code.
double Plain(double x) { return x * 2; }
// A direct form compiled into its call, with a double result.
double Scaled(double x, double by) {
    UseScratchRegisters();
    return x * by;
}

int gDirectSteps = 0;
bool CountedStep(Machine& m, machine::DirectResult& out) {
    ++gDirectSteps;
    return machine::Direct<&Step>(m, out);
}

uint32_t DirectCallPlace(const std::vector<uint8_t>& code) {
    void* p = arena::Allocate(code.size() + 32, true);
    std::memcpy(p, code.data(), code.size());
    return arena::AddressOf(p);
}
void DirectCallImm(std::vector<uint8_t>& code, uint32_t v) {
    for (int k = 0; k < 4; ++k) code.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void PushReal(std::vector<uint8_t>& code, double d) {
    uint32_t halves[2];
    std::memcpy(halves, &d, 8);
    code.push_back(0x68);
    DirectCallImm(code, halves[1]);
    code.push_back(0x68);
    DirectCallImm(code, halves[0]);
}

// What one call leaves: the result, the state, the trampoline's words, the error, and the
// machine's count of instructions and flags.
struct DirectCallOutcome {
    bool returned = false;
    bool threw = false;
    uint64_t result = 0;
    uint64_t state = 0;
    uint32_t eax = 0, keptEsi = 0, keptEdi = 0, keptRet = 0, flags = 0;
    uint64_t instructions = 0;
    int reported = 0;
    int16_t number = -1;
    std::string text;
    int quietSum = 0;
    uint64_t reals[6] = {};   // what the code stored from its x87 stack
};

class DirectCalls : public testing::Test {
protected:
    void SetUp() override {
        testsupport::CaptureMachineErrors();
        Machine::Get().ClearError();
        translating_ = Machine::Get().Translating();
        static const bool bound = [] {
            machine_tests::BindTestTrampoline();
            machine::RegisterDirect(&machine::Native<&Step>, &CountedStep);
            machine::BindDirect<&Truncated>();
            machine::BindDirect<&NoValue>();
            machine::BindNoValueTest<&NoValue>();
            machine::BindDirect<&Quiet>();
            machine::BindSkipWhileClear<&Quiet>(&gWord, &gByte);
            machine::BindDirect<&Scaled>();
            machine::BindSkipWhileClear<&QuietValue>(&gWord, &gByte, 0);
            machine::BindReadInPlace<&RecordNumber>({8, 4, -1, -1});
            gArenaWord = static_cast<int32_t*>(arena::Allocate(16, true));
            machine::BindSkipWhileClear<&Switched>(gArenaWord, &gByte);
            machine::BindSkipWhileClear<&Named>(&gWord, &gByte);
            machine::BindStepRule<&runtime::integrateEuler>(machine::StepRule::Euler, runtime::kIntegratorStateBytes);
            machine::BindStepRule<&runtime::integrateTrap>(machine::StepRule::Trapezoid,
                                                           runtime::kIntegratorStateBytes);
            return true;
        }();
        (void)bound;
        table_ = static_cast<uint32_t*>(arena::Allocate(15 * 4, true));
        table_[0] = machine::RegisterHostCall(&TestTrampoline, "TestTrampoline", true);
        table_[1] = machine::RegisterHostCall(&machine::Native<&Step>, "Step");
        table_[2] = machine::RegisterHostCall(&machine::Native<&Truncated>, "Truncated");
        table_[3] = machine::RegisterHostCall(&machine::Native<&Quiet>, "Quiet");
        table_[4] = machine::RegisterHostCall(&machine::Native<&Plain>, "Plain");
        table_[5] = 0x1000;   // a field naming nothing in the arena
        table_[6] = machine::RegisterHostCall(&machine::Native<&Scaled>, "Scaled");
        table_[7] = machine::RegisterHostCall(&machine::Native<&QuietValue>, "QuietValue");
        table_[8] = machine::RegisterHostCall(&machine::Native<&RecordNumber>, "RecordNumber");
        table_[9] = machine::RegisterHostCall(&machine::Native<&Switched>, "Switched");
        table_[10] = machine::RegisterHostCall(&machine::Native<&Loud>, "Loud");
        table_[11] = machine::RegisterHostCall(&machine::Native<&Named>, "Named");
        table_[12] = machine::RegisterHostCall(&machine::Native<&runtime::integrateEuler>, "integrateEuler");
        table_[13] = machine::RegisterHostCall(&machine::Native<&runtime::integrateTrap>, "integrateTrap");
        table_[14] = machine::RegisterHostCall(&machine::Native<&NoValue>, "NoValue");
        out_ = static_cast<uint64_t*>(arena::Allocate(16, true));
        reals_ = static_cast<uint64_t*>(arena::Allocate(8 * 12, true));
    }
    void TearDown() override {
        machine::SetErrorReporter(nullptr);
        Machine::Get().SetTranslating(translating_);
        gWord = 0;
        gByte = 0;
        *gArenaWord = 0;
    }

    // mov esi, table; the pushes; lea eax, [esi + 4 * slot]; call [esi]; add esp, bytes;
    // then the result stored (a real by fstp, else EAX) and ret.
    std::vector<uint8_t> CallCode(const std::vector<uint8_t>& pushes, int slot, uint8_t bytes, bool real) {
        std::vector<uint8_t> code{0xBE};
        DirectCallImm(code, arena::AddressOf(table_));
        code.insert(code.end(), pushes.begin(), pushes.end());
        code.insert(code.end(), {0x8D, 0x46, static_cast<uint8_t>(4 * slot), 0xFF, 0x16, 0x83, 0xC4, bytes});
        code.insert(code.end(), {static_cast<uint8_t>(real ? 0xDD : 0x89), static_cast<uint8_t>(real ? 0x1D : 0x05)});
        DirectCallImm(code, arena::AddressOf(out_));
        code.push_back(0xC3);
        return code;
    }

    // Runs the code at `at`: both ways run the same bytes at the same place.
    DirectCallOutcome Run(uint32_t at, bool translate, double state = 0) {
        Machine& m = Machine::Get();
        m.SetTranslating(translate);
        m.ClearError();
        gReported = {};
        gKeptEsi = gKeptEdi = gKeptRet = 0;
        gQuietSum = 0;
        std::memcpy(out_, "\xA5\xA5\xA5\xA5\xA5\xA5\xA5\xA5", 8);
        std::memcpy(out_ + 1, &state, 8);
        std::memset(reals_ + 6, 0x5A, 6 * 8);
        DirectCallOutcome o;
        const uint64_t before = m.InstructionCount();
        // Twice: the first run of fresh code may take another way than the unit it makes.
        for (int k = 0; k < 2; ++k) {
            try {
                o.returned = m.Call(at, {});
            } catch (const std::runtime_error&) {
                o.threw = true;
            }
        }
        o.instructions = m.InstructionCount() - before;
        o.result = out_[0];
        o.state = out_[1];
        o.eax = m.Eax();
        o.keptEsi = gKeptEsi;
        o.keptEdi = gKeptEdi;
        o.keptRet = gKeptRet;
        o.flags = m.ConditionFlags();
        o.reported = gReported.count;
        o.number = m.ErrorNumber();
        o.text = m.ErrorText();
        o.quietSum = gQuietSum;
        std::memcpy(o.reals, reals_ + 6, sizeof o.reals);
        return o;
    }

    void ExpectSame(const DirectCallOutcome& t, const DirectCallOutcome& i, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(t.returned, i.returned);
        EXPECT_EQ(t.threw, i.threw);
        EXPECT_EQ(t.result, i.result);
        EXPECT_EQ(t.state, i.state);
        EXPECT_EQ(t.eax, i.eax);
        EXPECT_EQ(t.keptEsi, i.keptEsi);
        EXPECT_EQ(t.keptEdi, i.keptEdi);
        EXPECT_EQ(t.keptRet, i.keptRet);
        EXPECT_EQ(t.flags, i.flags);
        // (The interpreter does not count the instructions of a call a failure leaves.)
        if (!i.threw) {
            EXPECT_EQ(t.instructions, i.instructions);
        }
        EXPECT_EQ(t.reported, i.reported);
        EXPECT_EQ(t.number, i.number);
        EXPECT_EQ(t.text, i.text);
        EXPECT_EQ(t.quietSum, i.quietSum);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(t.reals[k], i.reals[k]) << "real " << k;
    }

    // Code that calls with reals left on its x87 stack: loads `held` reals, then makes each
    // call (its pushes, then lea eax, [esi + 4 * slot]; call [esi]; add esp, bytes) and
    // stores what it gives at once (a real by fstp, as block code stores a result into a
    // temporary, else EAX), and at the end stores the reals still on the stack.
    struct HeldStep {
        std::vector<uint8_t> pushes;
        int slot;
        uint8_t bytes;
        bool real;
    };
    std::vector<uint8_t> HeldCode(const std::vector<double>& held, const std::vector<HeldStep>& steps) {
        std::vector<uint8_t> code{0xBE};
        DirectCallImm(code, arena::AddressOf(table_));
        for (size_t k = 0; k < held.size(); ++k) {
            std::memcpy(reals_ + k, &held[k], 8);
            code.insert(code.end(), {0xDD, 0x05});   // fld qword [in + 8k]
            DirectCallImm(code, arena::AddressOf(reals_ + k));
        }
        for (const HeldStep& c : steps) {
            code.insert(code.end(), c.pushes.begin(), c.pushes.end());
            code.insert(code.end(), {0x8D, 0x46, static_cast<uint8_t>(4 * c.slot), 0xFF, 0x16, 0x83, 0xC4, c.bytes});
            code.insert(code.end(), {static_cast<uint8_t>(c.real ? 0xDD : 0x89), static_cast<uint8_t>(c.real ? 0x1D : 0x05)});
            DirectCallImm(code, arena::AddressOf(out_));
        }
        for (size_t k = 0; k < held.size(); ++k) {
            code.insert(code.end(), {0xDD, 0x1D});   // fstp qword [out + 8k]
            DirectCallImm(code, arena::AddressOf(reals_ + 6 + k));
        }
        code.push_back(0xC3);
        return code;
    }

    bool translating_ = true;
    uint32_t* table_ = nullptr;
    uint64_t* out_ = nullptr;
    uint64_t* reals_ = nullptr;   // 6 reals loaded, then 6 stored
};

TEST_F(DirectCalls, AStepGivesTheSameResultsAndErrorsBothWays) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double state, x, h;
        bool returned, threw;
    };
    const Case cases[] = {
        {1.0, 2.0, 0.1, true, false},     {0.0, -0.0, 0.0, true, false},  {1e308, 1e308, 10.0, true, false},
        {inf, -1.0, 1.0, true, false},    {inf, -inf, 1.0, true, false},  {0.0, nan, 1.0, true, false},
        {5e-324, 5e-324, 0.5, true, false}, {1.0, 1.0, -1.0, false, false}, {1.0, 1.0, 99.0, false, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pushes;
        PushReal(pushes, c.h);
        PushReal(pushes, c.x);
        pushes.push_back(0x68);
        DirectCallImm(pushes, arena::AddressOf(out_ + 1));
        const uint32_t code = DirectCallPlace(CallCode(pushes, 1, 20, true));
        gDirectSteps = 0;
        const DirectCallOutcome t = Run(code, true, c.state);
        const int direct = gDirectSteps;
        gDirectSteps = 0;
        const DirectCallOutcome i = Run(code, false, c.state);
        const std::string what = std::to_string(c.state) + " " + std::to_string(c.x) + " " + std::to_string(c.h);
        ExpectSame(t, i, what);
        EXPECT_EQ(t.returned, c.returned) << what;
        EXPECT_EQ(t.threw, c.threw) << what;
        EXPECT_GT(direct, 0) << what;
        EXPECT_EQ(gDirectSteps, 0) << what;
    }
    // The error's text and number reach the reporter once per run, the same both ways.
    std::vector<uint8_t> pushes;
    PushReal(pushes, -1.0);
    PushReal(pushes, 1.0);
    pushes.push_back(0x68);
    DirectCallImm(pushes, arena::AddressOf(out_ + 1));
    const DirectCallOutcome t = Run(DirectCallPlace(CallCode(pushes, 1, 20, true)), true, 1.0);
    EXPECT_EQ(t.reported, 2);
    EXPECT_EQ(t.number, 9);
    EXPECT_EQ(t.text, "negative step");
}

// EBX, ECX and EDX hold values over a direct call (one registered on its own and one compiled
// into its call, the second after the first in one unit) and are stored after it.
TEST_F(DirectCalls, RegistersTheCallDoesNotUseKeepTheirValues) {
    std::vector<uint8_t> code{0xBE};
    DirectCallImm(code, arena::AddressOf(table_));
    for (const uint8_t mov : {0xBB, 0xB9, 0xBA}) {   // mov ebx / ecx / edx, imm
        code.push_back(mov);
        DirectCallImm(code, 0x11111111u * static_cast<uint32_t>(mov - 0xB8));
    }
    PushReal(code, 0.25);
    PushReal(code, 3.0);
    code.push_back(0x68);
    DirectCallImm(code, arena::AddressOf(out_ + 1));
    code.insert(code.end(), {0x8D, 0x46, 0x04, 0xFF, 0x16, 0x83, 0xC4, 20, 0xDD, 0x1D});   // Step
    DirectCallImm(code, arena::AddressOf(out_));
    PushReal(code, 2.0);
    PushReal(code, 1.5);
    code.insert(code.end(), {0x8D, 0x46, 0x18, 0xFF, 0x16, 0x83, 0xC4, 16, 0xDD, 0x1D});   // Scaled
    DirectCallImm(code, arena::AddressOf(reals_ + 9));
    for (const uint8_t store : {0x1D, 0x0D, 0x15}) {   // mov [reals + 6 ..], ebx / ecx / edx
        code.insert(code.end(), {0x89, store});
        DirectCallImm(code, arena::AddressOf(reals_ + 6 + (store == 0x1D ? 0 : store == 0x0D ? 1 : 2)));
    }
    code.push_back(0xC3);
    const uint32_t at = DirectCallPlace(code);
    const DirectCallOutcome t = Run(at, true, 1.0);
    const DirectCallOutcome i = Run(at, false, 1.0);
    ExpectSame(t, i, "registers");
    EXPECT_TRUE(t.returned);
    EXPECT_EQ(static_cast<uint32_t>(t.reals[0]), 0x33333333u);   // EBX
    EXPECT_EQ(static_cast<uint32_t>(t.reals[1]), 0x11111111u);   // ECX
    EXPECT_EQ(static_cast<uint32_t>(t.reals[2]), 0x22222222u);   // EDX
    double scaled;
    std::memcpy(&scaled, &t.reals[3], 8);
    EXPECT_EQ(scaled, 3.0);
}

TEST_F(DirectCalls, RefusedArgumentsAndUnknownFieldsTakeTheOrdinaryWay) {
    // An address outside the arena: the ordinary way's error, not the function.
    std::vector<uint8_t> pushes;
    PushReal(pushes, 0.1);
    PushReal(pushes, 1.0);
    pushes.push_back(0x68);
    DirectCallImm(pushes, 0x1000);
    const uint32_t outside = DirectCallPlace(CallCode(pushes, 1, 20, true));
    const DirectCallOutcome t = Run(outside, true);
    ExpectSame(t, Run(outside, false), "address outside");
    EXPECT_FALSE(t.returned);
    EXPECT_EQ(t.reported, 2);

    // A function without a direct form, and a field that names no function.
    std::vector<uint8_t> one;
    PushReal(one, 2.5);
    const uint32_t plain = DirectCallPlace(CallCode(one, 4, 8, true));
    const DirectCallOutcome p = Run(plain, true);
    ExpectSame(p, Run(plain, false), "no direct form");
    double d;
    std::memcpy(&d, &p.result, 8);
    EXPECT_EQ(d, 5.0);
    const uint32_t nothing = DirectCallPlace(CallCode(one, 5, 8, true));
    const DirectCallOutcome n = Run(nothing, true);
    ExpectSame(n, Run(nothing, false), "field naming nothing");
    EXPECT_FALSE(n.returned);
}

TEST_F(DirectCalls, AnIntegerResultArrivesInEax) {
    const double cases[] = {2.9, -2.9, 2147483647.0, 2147483648.0, -2147483649.0,
                            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (const double x : cases) {
        std::vector<uint8_t> pushes;
        PushReal(pushes, x);
        const uint32_t code = DirectCallPlace(CallCode(pushes, 2, 8, false));
        const DirectCallOutcome t = Run(code, true);
        ExpectSame(t, Run(code, false), std::to_string(x));
        EXPECT_EQ(static_cast<int32_t>(t.eax), Machine::TruncateToInt32(x)) << x;
    }
}

// A test of a real for no value, which translated code makes itself: the same answer and
// effects as the function's, for every kind of real, pushed as block code pushes a real and
// stored by the x87 unit below the stack.
TEST_F(DirectCalls, ATestForNoValueAnswersAsTheFunctionDoes) {
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[] = {0.0, -0.0, 1.5, -2.25, 5e-324, std::numeric_limits<double>::max(), inf, -inf,
                            std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                            std::bit_cast<double>(uint64_t{0x7FF0000000000001}), std::bit_cast<double>(uint64_t{0x7FEFFFFFFFFFFFFF})};
    for (const double x : cases) {
        const int32_t expected = std::isnan(x) || std::isinf(x) ? 1 : 0;
        std::vector<uint8_t> pushed;
        PushReal(pushed, x);
        // fld qword [in]; sub esp, 8; fstp qword [esp]
        std::memcpy(reals_, &x, 8);
        std::vector<uint8_t> stored{0xDD, 0x05};
        DirectCallImm(stored, arena::AddressOf(reals_));
        stored.insert(stored.end(), {0x83, 0xEC, 0x08, 0xDD, 0x1C, 0x24});
        for (const auto& pushes : {pushed, stored}) {
            const uint32_t code = DirectCallPlace(CallCode(pushes, 14, 8, false));
            gNoValueCalls = 0;
            const DirectCallOutcome t = Run(code, true);
            EXPECT_EQ(gNoValueCalls, 0) << "translated code tests " << x << " itself";
            ExpectSame(t, Run(code, false), std::to_string(x));
            EXPECT_EQ(static_cast<int32_t>(t.eax), expected) << x;
        }
    }
}

TEST_F(DirectCalls, AFunctionThatDoesNothingNowIsSkippedWithTheSameEffects) {
    std::vector<uint8_t> pushes{0x68};
    DirectCallImm(pushes, 7);
    const uint32_t code = DirectCallPlace(CallCode(pushes, 3, 4, false));
    struct Case {
        int32_t word;
        uint8_t byte;
        int sum;
        bool skipped;
    };
    for (const Case c : {Case{0, 0, 0, true}, Case{1, 0, 14, false}, Case{0, 1, 14, false}}) {
        gWord = c.word;
        gByte = c.byte;
        gQuietCalls = 0;
        const DirectCallOutcome t = Run(code, true);
        const int translatedCalls = gQuietCalls;
        gQuietCalls = 0;
        const DirectCallOutcome i = Run(code, false);
        ExpectSame(t, i, std::to_string(c.word) + " " + std::to_string(c.byte));
        EXPECT_EQ(t.quietSum, c.sum);
        EXPECT_EQ(gQuietCalls, 2);
        EXPECT_EQ(translatedCalls, c.skipped ? 0 : 2);
    }
}

TEST_F(DirectCalls, ASkippedFunctionGivesItsResultForNow) {
    std::vector<uint8_t> pushes{0x68};
    DirectCallImm(pushes, 7);
    const uint32_t code = DirectCallPlace(CallCode(pushes, 7, 4, false));
    struct Case {
        int32_t word;
        uint8_t byte;
        uint32_t eax;
        bool skipped;
    };
    for (const Case c : {Case{0, 0, 0, true}, Case{1, 0, 21, false}, Case{0, 1, 21, false}}) {
        gWord = c.word;
        gByte = c.byte;
        gQuietCalls = 0;
        const DirectCallOutcome t = Run(code, true);
        const int translatedCalls = gQuietCalls;
        const DirectCallOutcome i = Run(code, false);
        ExpectSame(t, i, std::to_string(c.word) + " " + std::to_string(c.byte));
        EXPECT_EQ(t.eax, c.eax);
        EXPECT_EQ(translatedCalls, c.skipped ? 0 : 2);
    }
}

TEST_F(DirectCalls, AResultReadInPlaceIsTheFunctionsOwn) {
    // Records with the object's address at 8, and objects with the number plus one at 4.
    auto* words = static_cast<uint32_t*>(arena::Allocate(8 * 4, true));
    const uint32_t at = arena::AddressOf(words);
    words[0] = words[1] = words[2] = 0;            // a record without an object
    words[3] = words[4] = 0;
    words[5] = at + 24;                            // a record whose object is words[6..7]
    words[6] = 0;
    words[7] = 6;
    struct Case {
        const char* what;
        uint32_t edi;
        int32_t object;   // the number plus one, where there is one
        int32_t number;
    };
    const Case cases[] = {
        {"no record", 0, 0, -1},
        {"a record without an object", at, 0, -1},
        {"a numbered object", at + 12, 6, 5},
        {"the first number", at + 12, 1, 0},
        {"a number that wraps", at + 12, INT32_MIN, INT32_MAX},
        {"a record outside the arena", 0x1000, 0, -1},
        {"a record whose object's address wraps", 0xFFFFFFF8u, 0, -1},
    };
    for (const Case& c : cases) {
        words[7] = static_cast<uint32_t>(c.object);
        std::vector<uint8_t> pushes{0xBF};   // mov edi, the record
        DirectCallImm(pushes, c.edi);
        const uint32_t code = DirectCallPlace(CallCode(pushes, 8, 0, false));
        gRecordNumberCalls = 0;
        const DirectCallOutcome t = Run(code, true);
        const int translatedCalls = gRecordNumberCalls;
        const DirectCallOutcome i = Run(code, false);
        ExpectSame(t, i, c.what);
        EXPECT_EQ(static_cast<int32_t>(t.eax), c.number) << c.what;
        EXPECT_EQ(translatedCalls, 0) << c.what;
        EXPECT_EQ(gRecordNumberCalls, 2) << c.what;
    }
    arena::Free(words);
}

// A direct form runs host code that the machine does not count as host code: it says that it
// ran, for callers that look at what host code may change only after some ran. A function
// skipped or read in place runs none.
TEST_F(DirectCalls, TranslatedCodeSaysWhenAFastFormRanHostCode) {
    std::vector<uint8_t> real;
    PushReal(real, 2.5);
    std::vector<uint8_t> seven{0x68};
    DirectCallImm(seven, 7);
    const std::vector<uint8_t> noRecord{0xBF, 0x00, 0x00, 0x00, 0x00};   // mov edi, 0
    struct Case {
        const char* what;
        uint32_t code;
        uint8_t ran;
    };
    const Case cases[] = {
        {"a direct form", DirectCallPlace(CallCode(real, 2, 8, false)), 1},
        {"a function skipped while its switches are clear", DirectCallPlace(CallCode(seven, 3, 4, false)), 0},
        {"a result read in place", DirectCallPlace(CallCode(noRecord, 8, 0, false)), 0},
    };
    Machine& m = Machine::Get();
    for (const Case& c : cases) {
        Run(c.code, true);   // translated, and the unit made
        m.FastFormsRan() = 0;
        Run(c.code, true);
        EXPECT_EQ(m.FastFormsRan(), c.ran) << c.what;
        m.FastFormsRan() = 0;
        Run(c.code, false);
        EXPECT_EQ(m.FastFormsRan(), 0) << c.what << ": interpreted, the ordinary way counts it";
    }
}

TEST_F(DirectCalls, ADoubleResultArrivesExactly) {
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[][2] = {{2.5, 3.0}, {5e-324, 0.5}, {1e308, 10.0}, {-0.0, 1.0},
                               {std::numeric_limits<double>::quiet_NaN(), 1.0}, {inf, -1.0}, {1.0 / 3, 3.0}};
    for (const auto& c : cases) {
        std::vector<uint8_t> pushes;
        PushReal(pushes, c[1]);
        PushReal(pushes, c[0]);
        const uint32_t code = DirectCallPlace(CallCode(pushes, 6, 16, true));
        const DirectCallOutcome t = Run(code, true);
        ExpectSame(t, Run(code, false), std::to_string(c[0]));
        const double expected = c[0] * c[1];
        EXPECT_EQ(std::memcmp(&t.result, &expected, 8), 0) << c[0];
        // And with reals left on the stack.
        const uint32_t held = DirectCallPlace(HeldCode({c[0], 7.0}, {HeldStep{pushes, 6, 16, true}}));
        const DirectCallOutcome th = Run(held, true);
        ExpectSame(th, Run(held, false), "held " + std::to_string(c[0]));
        EXPECT_EQ(std::memcmp(&th.result, &expected, 8), 0) << c[0];
    }
}

TEST_F(DirectCalls, CallsWithRealsLeftOnTheStackGiveTheSameResultsBothWays) {
    const auto step = [](double x, double h, uint32_t state) {
        std::vector<uint8_t> p;
        PushReal(p, h);
        PushReal(p, x);
        p.push_back(0x68);
        DirectCallImm(p, state);
        return HeldStep{p, 1, 20, true};
    };
    std::vector<uint8_t> onePush;
    PushReal(onePush, 2.9);
    std::vector<uint8_t> seven{0x68};
    DirectCallImm(seven, 7);
    const uint32_t state = arena::AddressOf(out_ + 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> held;
        std::vector<HeldStep> steps;
        bool direct;   // the direct form runs in translated code
        bool returned, threw;
    };
    const std::vector<Case> cases = {
        {"one real kept", {3.5}, {step(2.0, 0.1, state)}, true, true, false},
        {"six reals kept, one a NaN", {1.0, -0.0, nan, 1e308, 5e-324, -7.25}, {step(2.0, 0.5, state)}, true, true, false},
        {"two calls in one expression", {1.25, 2.5}, {step(2.0, 0.1, state), step(-3.0, 0.25, state)}, true, true, false},
        {"an error raised", {3.5, 4.5}, {step(1.0, -1.0, state)}, true, false, false},
        {"a failure", {3.5}, {step(1.0, 99.0, state)}, true, false, true},
        {"an address outside", {3.5}, {step(1.0, 0.1, 0x1000)}, false, false, false},
        {"no direct form", {3.5}, {HeldStep{onePush, 4, 8, true}}, false, true, false},
        {"an integer result", {3.5, 8.0}, {HeldStep{onePush, 2, 8, false}}, false, true, false},
        {"a function that does nothing now", {3.5}, {HeldStep{seven, 3, 4, false}}, false, true, false},
        {"a field naming nothing", {3.5}, {HeldStep{onePush, 5, 8, true}}, false, false, false},
    };
    for (const Case& c : cases) {
        const uint32_t code = DirectCallPlace(HeldCode(c.held, c.steps));
        gDirectSteps = 0;
        const DirectCallOutcome t = Run(code, true, 1.0);
        const int direct = gDirectSteps;
        gDirectSteps = 0;
        const DirectCallOutcome i = Run(code, false, 1.0);
        ExpectSame(t, i, c.what);
        EXPECT_EQ(t.returned, c.returned) << c.what;
        EXPECT_EQ(t.threw, c.threw) << c.what;
        if (c.direct) {
            EXPECT_GT(direct, 0) << c.what;
        }
        EXPECT_EQ(gDirectSteps, 0) << c.what;
        if (c.returned) {
            for (size_t k = 0; k < c.held.size(); ++k) {
                double d;
                std::memcpy(&d, &t.reals[c.held.size() - 1 - k], 8);
                EXPECT_EQ(std::memcmp(&d, &c.held[k], 8), 0) << c.what << " real " << k;
            }
        }
    }
}

// The calls of gated functions that a unit compiles in place, against the interpreter.

// mov ecx, address; mov dword [ecx], value
void StoreWord(std::vector<uint8_t>& code, uint32_t address, uint32_t value) {
    code.push_back(0xB9);
    DirectCallImm(code, address);
    code.insert(code.end(), {0xC7, 0x01});
    DirectCallImm(code, value);
}
// push value; lea eax, [esi + 4 * slot]; call [esi]; add esp, 4
void GatedCallOf(std::vector<uint8_t>& code, int slot, uint32_t value) {
    code.push_back(0x68);
    DirectCallImm(code, value);
    code.insert(code.end(), {0x8D, 0x46, static_cast<uint8_t>(4 * slot), 0xFF, 0x16, 0x83, 0xC4, 0x04});
}

TEST_F(DirectCalls, BlockCodeThatSwitchesTheGateBetweenTwoCallsIsFollowedAtTheNext) {
    // Three calls in one unit: the gate's word opened before the second and closed before
    // the third by the code itself.
    std::vector<uint8_t> code{0xBE};
    DirectCallImm(code, arena::AddressOf(table_));
    const uint32_t word = arena::AddressOf(gArenaWord);
    GatedCallOf(code, 9, 5);
    StoreWord(code, word, 1);
    GatedCallOf(code, 9, 7);
    StoreWord(code, word, 0);
    GatedCallOf(code, 9, 11);
    code.insert(code.end(), {0x89, 0x05});   // mov [out], eax
    DirectCallImm(code, arena::AddressOf(out_));
    code.push_back(0xC3);
    const uint32_t at = DirectCallPlace(code);
    struct Case {
        uint8_t byte;
        int sum, translatedCalls;
    };
    for (const Case c : {Case{0, 14, 2}, Case{1, 46, 6}}) {
        gByte = c.byte;
        gQuietCalls = 0;
        const DirectCallOutcome t = Run(at, true);
        const int translatedCalls = gQuietCalls;
        const DirectCallOutcome i = Run(at, false);
        ExpectSame(t, i, "byte " + std::to_string(c.byte));
        EXPECT_EQ(t.quietSum, c.sum);
        EXPECT_EQ(translatedCalls, c.translatedCalls) << "only the calls with the gate open run";
    }
}

TEST_F(DirectCalls, AGatedFunctionsAddressArgumentIsCheckedAsTheOrdinaryWayChecksIt) {
    auto* text = static_cast<uint8_t*>(arena::Allocate(16, true));
    text[0] = 40;
    struct Case {
        const char* what;
        uint32_t address;
        uint8_t byte;
        bool returned;
        int sum, translatedCalls;
    };
    const Case cases[] = {
        {"null, gate closed", 0, 0, true, 0, 0},
        {"in the arena, gate closed", arena::AddressOf(text), 0, true, 0, 0},
        {"outside, gate closed", 0x1000, 0, false, 0, 0},
        {"in the arena, gate open", arena::AddressOf(text), 1, true, 2 * (3 + 40), 2},
        {"null, gate open", 0, 1, true, 6, 2},
        {"outside, gate open", 0x1000, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pushes{0x68};
        DirectCallImm(pushes, c.address);
        pushes.push_back(0x68);
        DirectCallImm(pushes, 3);
        const uint32_t at = DirectCallPlace(CallCode(pushes, 11, 8, false));
        gByte = c.byte;
        gQuietCalls = 0;
        const DirectCallOutcome t = Run(at, true);
        const int translatedCalls = gQuietCalls;
        const DirectCallOutcome i = Run(at, false);
        ExpectSame(t, i, c.what);
        EXPECT_EQ(t.returned, c.returned) << c.what;
        EXPECT_EQ(t.reported, c.returned ? 0 : 2) << c.what;
        EXPECT_EQ(t.quietSum, c.sum) << c.what;
        EXPECT_EQ(translatedCalls, c.translatedCalls) << c.what;
    }
    arena::Free(text);
}

TEST_F(DirectCalls, ACallWhoseFieldNoLongerNamesTheGatedFunctionTakesTheOrdinaryWay) {
    // The code binds another function into the field before the call and puts the gated one
    // back after it: the unit was made while the field named the gated one.
    const uint32_t field = arena::AddressOf(table_ + 3);
    std::vector<uint8_t> code{0xBE};
    DirectCallImm(code, arena::AddressOf(table_));
    StoreWord(code, field, table_[10]);
    GatedCallOf(code, 3, 7);
    StoreWord(code, field, table_[3]);
    code.insert(code.end(), {0x89, 0x05});
    DirectCallImm(code, arena::AddressOf(out_));
    code.push_back(0xC3);
    const uint32_t at = DirectCallPlace(code);
    gQuietCalls = 0;
    const DirectCallOutcome t = Run(at, true);
    EXPECT_EQ(gQuietCalls, 2) << "the function now bound runs";
    ExpectSame(t, Run(at, false), "field rebound");
    EXPECT_EQ(t.quietSum, 14);
}

TEST_F(DirectCalls, ACallReachedWithAnotherRecordTakesTheOrdinaryWay) {
    // The unit of the call is made while ESI names the table; then the same code runs with
    // ESI naming another table, whose field binds a function that is not gated.
    auto* other = static_cast<uint32_t*>(arena::Allocate(4 * 4, true));
    std::memcpy(other, table_, 4 * 4);
    other[3] = table_[10];
    std::vector<uint8_t> callee;
    GatedCallOf(callee, 3, 7);
    callee.push_back(0xC3);
    const uint32_t y = DirectCallPlace(callee);
    auto entry = [&](const uint32_t* table) {   // mov esi, table; mov ecx, y; jmp ecx
        std::vector<uint8_t> code{0xBE};
        DirectCallImm(code, arena::AddressOf(table));
        code.push_back(0xB9);
        DirectCallImm(code, y);
        code.insert(code.end(), {0xFF, 0xE1});
        return DirectCallPlace(code);
    };
    const uint32_t first = entry(table_), second = entry(other);
    auto run = [&](bool translate) {
        Machine& m = Machine::Get();
        m.SetTranslating(translate);
        gQuietSum = 0;
        gKeptEsi = gKeptEdi = gKeptRet = 0;
        const uint64_t before = m.InstructionCount();
        const bool returned = m.Call(first, {}) && m.Call(second, {}) && m.Call(first, {});
        return std::tuple{returned, gQuietSum, gKeptEsi, gKeptRet, m.ConditionFlags(), m.InstructionCount() - before};
    };
    gQuietCalls = 0;
    const auto t = run(true);
    const int translatedCalls = gQuietCalls;
    EXPECT_EQ(t, run(false));
    EXPECT_EQ(std::get<1>(t), 7) << "only the function the other table binds adds";
    EXPECT_EQ(translatedCalls, 1);
    arena::Free(other);
}

TEST_F(DirectCalls, AGatedCallNearTheStacksEndOverrunsAsTheInterpreterDoes) {
    // mov ebx, esp; mov esp, the stack's limit + room; the call; mov esp, ebx
    const uint32_t low = machine::Stack().low;
    for (const uint32_t room : {8u, 4u, 0u}) {
        std::vector<uint8_t> pushes{0x89, 0xE3, 0xBC};
        DirectCallImm(pushes, low + room);
        pushes.push_back(0x68);
        DirectCallImm(pushes, 7);
        std::vector<uint8_t> code = CallCode(pushes, 3, 4, false);
        code.insert(code.end() - 7, {0x89, 0xDC});   // before the result's store
        const uint32_t at = DirectCallPlace(code);
        for (const uint8_t byte : {0, 1}) {
            gByte = byte;
            const DirectCallOutcome t = Run(at, true);
            const std::string what = "room " + std::to_string(room) + " byte " + std::to_string(byte);
            ExpectSame(t, Run(at, false), what);
            EXPECT_EQ(t.returned, room == 8) << what;
            EXPECT_EQ(t.quietSum, room == 8 && byte ? 14 : 0) << what;
            if (room != 8) {
                EXPECT_EQ(t.number, machine::kErrorStackOverrun) << what;
            }
        }
    }
}

TEST_F(DirectCalls, GatedCallsInARowNearTheStacksEndOverrunWhereTheInterpreterDoes) {
    // mov ebx, esp; mov esp, the stack's limit + room; Quiet(5), Named(7, null), each call
    // with its pushes, then mov esp, ebx. The second call reaches 4 bytes deeper.
    const uint32_t low = machine::Stack().low;
    struct Case {
        uint32_t room;
        bool returned;
        int sumOpen;   // with the gate open
    };
    for (const Case c : {Case{12, true, 12}, Case{8, false, 5}, Case{4, false, 0}}) {
        std::vector<uint8_t> code{0xBE};
        DirectCallImm(code, arena::AddressOf(table_));
        code.insert(code.end(), {0x89, 0xE3, 0xBC});
        DirectCallImm(code, low + c.room);
        GatedCallOf(code, 3, 5);
        code.insert(code.end(), {0x68, 0, 0, 0, 0, 0x68, 7, 0, 0, 0});   // push 0; push 7
        code.insert(code.end(), {0x8D, 0x46, 4 * 11, 0xFF, 0x16, 0x83, 0xC4, 0x08});
        code.insert(code.end(), {0x89, 0xDC, 0x89, 0x05});              // mov esp, ebx; mov [out], eax
        DirectCallImm(code, arena::AddressOf(out_));
        code.push_back(0xC3);
        const uint32_t at = DirectCallPlace(code);
        for (const uint8_t byte : {0, 1}) {
            gByte = byte;
            const DirectCallOutcome t = Run(at, true);
            const std::string what = "room " + std::to_string(c.room) + " byte " + std::to_string(byte);
            ExpectSame(t, Run(at, false), what);
            EXPECT_EQ(t.returned, c.returned) << what;
            EXPECT_EQ(t.quietSum, byte ? 2 * c.sumOpen : 0) << what;
            if (!c.returned) {
                EXPECT_EQ(t.number, machine::kErrorStackOverrun) << what;
            }
        }
    }
}

TEST_F(DirectCalls, ArgumentsPushedOverAGatedCallsReturnSlotStayBelowTheStack) {
    // Quiet(5), then Named(0, 2): the second call's pushes store into the first's return
    // address slot. Then the two words below ESP are copied out: what those pushes left.
    std::vector<uint8_t> code{0xBE};
    DirectCallImm(code, arena::AddressOf(table_));
    GatedCallOf(code, 3, 5);
    code.insert(code.end(), {0x68, 0, 0, 0, 0, 0x68, 2, 0, 0, 0});   // push 0; push 2
    code.insert(code.end(), {0x8D, 0x46, 4 * 11, 0xFF, 0x16, 0x83, 0xC4, 0x08});
    code.insert(code.end(), {0x8B, 0xCC});                           // mov ecx, esp
    for (int k = 1; k <= 2; ++k) {
        code.insert(code.end(), {0x8B, 0x41, static_cast<uint8_t>(-4 * k)});   // mov eax, [ecx - 4k]
        code.insert(code.end(), {0x89, 0x05});                                  // mov [out word k], eax
        DirectCallImm(code, arena::AddressOf(reals_ + 6) + 4 * static_cast<uint32_t>(k - 1));
    }
    code.push_back(0xC3);
    const uint32_t at = DirectCallPlace(code);
    for (const uint8_t byte : {0, 1}) {
        gByte = byte;
        const DirectCallOutcome t = Run(at, true);
        ExpectSame(t, Run(at, false), "byte " + std::to_string(byte));
        uint32_t words[2];
        std::memcpy(words, t.reals, sizeof words);
        EXPECT_EQ(words[0], 0u);
        EXPECT_EQ(words[1], 2u);
        EXPECT_EQ(t.quietSum, byte ? 2 * (5 + 2) : 0);
    }
}

TEST_F(DirectCalls, GatedCallsInARowAreSkippedOrMadeAsTheGateSays) {
    // Three gated calls one after another (the last giving a result), then the result stored.
    std::vector<uint8_t> code{0xBE};
    DirectCallImm(code, arena::AddressOf(table_));
    GatedCallOf(code, 3, 5);
    code.insert(code.end(), {0x68, 0, 0, 0, 0, 0x68, 2, 0, 0, 0});   // push 0; push 2
    code.insert(code.end(), {0x8D, 0x46, 4 * 11, 0xFF, 0x16, 0x83, 0xC4, 0x08});
    GatedCallOf(code, 7, 7);
    code.insert(code.end(), {0x89, 0x05});
    DirectCallImm(code, arena::AddressOf(out_));
    code.push_back(0xC3);
    const uint32_t at = DirectCallPlace(code);
    struct Case {
        int32_t word;
        uint8_t byte;
        uint32_t eax;
        int sum, translatedCalls;
    };
    for (const Case c : {Case{0, 0, 0, 0, 0}, Case{0, 1, 21, 2 * (5 + 2), 6}, Case{1, 0, 21, 2 * (5 + 2), 6}}) {
        gWord = c.word;
        gByte = c.byte;
        gQuietCalls = 0;
        const DirectCallOutcome t = Run(at, true);
        const int translatedCalls = gQuietCalls;
        const DirectCallOutcome i = Run(at, false);
        const std::string what = std::to_string(c.word) + " " + std::to_string(c.byte);
        ExpectSame(t, i, what);
        EXPECT_EQ(static_cast<uint32_t>(t.result), c.eax) << what;
        EXPECT_EQ(t.quietSum, c.sum) << what;
        EXPECT_EQ(translatedCalls, c.translatedCalls) << what;
    }
}

TEST_F(DirectCalls, WordsLaterPushesStoreOverAreInPlaceWhereverTheUnitIsLeft) {
    // Quiet(0x33) through EBX with two words more pushed above its argument, what lies
    // between, then through ESI Switched(0x44) and Quiet(0x66) with one word more; then
    // mov eax, 0x77. Each call's pushes store over words of the call before. The unit is made
    // with both registers naming the table and the fields as bound, then run once more as the
    // case says: the middle field rebound, or ESI outside the arena so that the middle call
    // fails to read its target. The eight words below ESP as the code began (ESP set near the
    // stack's limit where the case says) are compared with the interpreter's, wherever the
    // run ended. Each case runs again with a loop the unit keeps a real in ahead of the
    // calls (its kept copy is made after the calls' straight way).
    struct Between {
        const char* what;
        std::vector<uint8_t> bytes;
        bool faults;
    };
    const Between betweens[] = {
        {"nothing", {}, false},
        {"a move of a number", {0xB9, 1, 0, 0, 0}, false},
        {"a load from outside the arena", {0x8B, 0x0D, 0, 0x10, 0, 0}, true},
    };
    struct Later {
        const char* what;
        uint32_t field;   // what the middle field names
        uint32_t esi;     // 0: the table
    };
    const Later laters[] = {
        {"as made", table_[9], 0},
        {"middle field not gated", table_[10], 0},
        {"middle field naming nothing", 0x1000, 0},
        {"ESI outside the arena", table_[9], 0x1000},
    };
    const uint32_t low = machine::Stack().low;
    const uint32_t table = arena::AddressOf(table_);
    auto* espAt = static_cast<uint32_t*>(arena::Allocate(4, true));
    const uint32_t bound = table_[9];
    auto* real = static_cast<double*>(arena::Allocate(8, true));
    *real = 1.5;
    for (const bool keptLoop : {false, true})
    for (const Between& b : betweens) {
        for (const uint32_t room : {0u, 36u, 12u}) {   // 0: where the machine's stack is; 12: short of room
            std::vector<uint8_t> code;
            if (keptLoop) {
                // mov ecx, 3; L: fld qword [real]; fstp qword [real]; sub ecx, 1; jne L
                code.push_back(0xB9);
                DirectCallImm(code, 3);
                code.insert(code.end(), {0xDD, 0x05});
                DirectCallImm(code, arena::AddressOf(real));
                code.insert(code.end(), {0xDD, 0x1D});
                DirectCallImm(code, arena::AddressOf(real));
                code.insert(code.end(), {0x83, 0xE9, 0x01, 0x75, 0xEF});
            }
            if (room != 0) {
                code.insert(code.end(), {0x89, 0xE5, 0xBC});   // mov ebp, esp; mov esp, limit + room
                DirectCallImm(code, low + room);
            }
            code.insert(code.end(), {0x89, 0x25});             // mov [espAt], esp
            DirectCallImm(code, arena::AddressOf(espAt));
            code.insert(code.end(), {0x68, 0x11, 0, 0, 0, 0x68, 0x22, 0, 0, 0});
            code.insert(code.end(), {0x68, 0x33, 0, 0, 0, 0x8D, 0x43, 4 * 3, 0xFF, 0x13, 0x83, 0xC4, 0x0C});
            code.insert(code.end(), b.bytes.begin(), b.bytes.end());
            GatedCallOf(code, 9, 0x44);
            code.insert(code.end(), {0x68, 0x55, 0, 0, 0, 0x68, 0x66, 0, 0, 0});
            code.insert(code.end(), {0x8D, 0x46, 4 * 3, 0xFF, 0x16, 0x83, 0xC4, 0x08});
            code.insert(code.end(), {0xB8, 0x77, 0, 0, 0});    // mov eax, 0x77
            if (room != 0) code.insert(code.end(), {0x89, 0xEC});
            code.push_back(0xC3);
            const uint32_t y = DirectCallPlace(code);
            auto entry = [&](uint32_t esi) {   // mov esi, esi; mov ebx, table; mov ecx, y; jmp ecx
                std::vector<uint8_t> e{0xBE};
                DirectCallImm(e, esi);
                e.push_back(0xBB);
                DirectCallImm(e, table);
                e.push_back(0xB9);
                DirectCallImm(e, y);
                e.insert(e.end(), {0xFF, 0xE1});
                return DirectCallPlace(e);
            };
            const uint32_t made = entry(table);
            for (const Later& l : laters) {
                const uint32_t measured = entry(l.esi != 0 ? l.esi : table);
                for (const uint8_t byte : {0, 1}) {
                    gByte = byte;
                    auto run = [&](bool translate) {
                        Machine& m = Machine::Get();
                        m.SetTranslating(translate);
                        table_[9] = bound;
                        for (int k = 0; k < 2; ++k) {
                            m.ClearError();
                            (void)m.Call(made, {});
                        }
                        table_[9] = l.field;
                        const uint32_t top = *espAt;
                        const uint32_t n = std::min<uint32_t>(8, (top - low) / 4);   // within the stack
                        auto* below = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(top)) - n;
                        for (uint32_t k = 0; k < n; ++k) below[k] = 0xA5A5A5A5u;
                        m.ClearError();
                        gKeptEsi = gKeptEdi = gKeptRet = 0;
                        gQuietSum = 0;
                        const uint64_t before = m.InstructionCount();
                        bool returned = false;
                        try {
                            returned = m.Call(measured, {});
                        } catch (const std::runtime_error&) {
                        }
                        table_[9] = bound;
                        const std::vector<uint32_t> words(below, below + n);
                        return std::pair{std::tuple{returned, gKeptRet, gKeptEsi, gQuietSum, m.ErrorNumber(),
                                                    m.ConditionFlags(), m.Eax(), m.InstructionCount() - before},
                                         words};
                    };
                    const auto t = run(true);
                    const std::string what = std::string(keptLoop ? "kept loop, " : "") + b.what + ", room " +
                                             std::to_string(room) + ", " +
                                             l.what + ", byte " + std::to_string(byte);
                    const auto i = run(false);
                    EXPECT_EQ(t.first, i.first) << what;
                    // With the gate open the first call already takes the ordinary way, whose
                    // fast forms leave the return address in its slot, not the host's.
                    if (byte == 0) {
                        EXPECT_EQ(t.second, i.second) << what;
                    }
                    const bool reaches = !b.faults && room != 12;   // the middle call
                    const bool leftThere = l.field == 0x1000 || l.esi != 0;
                    EXPECT_EQ(std::get<0>(t.first), reaches && !leftThere) << what;
                    if (reaches && leftThere) {
                        // Left at the middle call: the words of the first call that its
                        // pushes and the last call's store over.
                        ASSERT_EQ(t.second.size(), 8u) << what;
                        EXPECT_EQ(t.second[7], 0x44u) << what;
                        EXPECT_EQ(t.second[5], 0x33u) << what;
                        if (l.esi != 0) {
                            EXPECT_EQ(t.second[6], 0x22u) << what << ": the middle call pushed nothing over it";
                        }
                    }
                }
            }
        }
    }
    arena::Free(espAt);
}

TEST_F(DirectCalls, TheTrampolinesReturnWordIsTheLastCallsWhateverWayTheNextCallTakes) {
    // Quiet(5); what lies between; Switched(7); ret. The unit is made with both fields as
    // bound, then run once more with the second field as the case says: the trampoline's
    // return word names the place after the last call that reached it.
    struct Case {
        const char* what;
        std::vector<uint8_t> between;
        bool rebound;   // the second field names a function that is not gated
        bool returned;
    };
    const Case cases[] = {
        {"nothing", {}, false, true},
        {"a move of a number", {0xB9, 1, 0, 0, 0}, false, true},
        {"nothing, the second call taking the ordinary way", {}, true, true},
        {"a load from outside the arena", {0x8B, 0x0D, 0, 0x10, 0, 0}, false, false},
    };
    const uint32_t bound = table_[9];
    for (const Case& c : cases) {
        std::vector<uint8_t> code{0xBE};
        DirectCallImm(code, arena::AddressOf(table_));
        GatedCallOf(code, 3, 5);
        const size_t afterFirst = code.size() - 3;
        code.insert(code.end(), c.between.begin(), c.between.end());
        GatedCallOf(code, 9, 7);
        const size_t afterSecond = code.size() - 3;
        code.push_back(0xC3);
        const uint32_t at = DirectCallPlace(code);
        for (const uint8_t byte : {0, 1}) {
            gByte = byte;
            auto run = [&](bool translate) {
                Machine& m = Machine::Get();
                m.SetTranslating(translate);
                table_[9] = bound;
                for (int k = 0; k < 2; ++k) {
                    m.ClearError();
                    (void)m.Call(at, {});
                }
                table_[9] = c.rebound ? table_[10] : bound;
                m.ClearError();
                gKeptEsi = gKeptEdi = gKeptRet = 0;
                gQuietSum = 0;
                const uint64_t before = m.InstructionCount();
                bool returned = false;
                try {
                    returned = m.Call(at, {});
                } catch (const std::runtime_error&) {
                }
                table_[9] = bound;
                return std::tuple{returned, gKeptRet, gKeptEsi, gQuietSum, m.ErrorNumber(), m.ConditionFlags(),
                                  m.InstructionCount() - before};
            };
            const auto t = run(true);
            const std::string what = std::string(c.what) + " byte " + std::to_string(byte);
            EXPECT_EQ(t, run(false)) << what;
            EXPECT_EQ(std::get<0>(t), c.returned) << what;
            EXPECT_EQ(std::get<1>(t), at + (c.returned ? afterSecond : afterFirst)) << what;
            const int sum = (byte ? 5 : 0) + (!c.returned ? 0 : c.rebound ? 7 : byte ? 7 : 0);
            EXPECT_EQ(std::get<3>(t), sum) << what;
        }
    }
}

// The integrator steps a unit computes itself, against the functions the interpreter calls.

// The arguments of a step, pushed right to left: h, x, then the array (data, byte size,
// bytes per row, type, number).
std::vector<uint8_t> StepPushes(double x, double h, uint32_t data, int32_t bytes) {
    std::vector<uint8_t> p;
    PushReal(p, h);
    PushReal(p, x);
    for (const uint32_t v : {data, static_cast<uint32_t>(bytes), 8u, 6u, 0u}) {
        p.push_back(0x68);
        DirectCallImm(p, v);
    }
    return p;
}
constexpr int kEulerSlot = 12, kTrapSlot = 13;
constexpr uint8_t kStepBytes = 36;

// The state after `steps` steps, as the rule defines it: s[0] and s[1].
std::pair<double, double> RuleSteps(bool trap, double s0, double s1, double x, double h, int steps) {
    for (int k = 0; k < steps; ++k) {
        if (trap) {
            s0 += (x + s1) * h * 0.5;
            s1 = x;
        } else {
            s0 += x * h;
        }
    }
    return {s0, s1};
}

uint64_t RealBits(double d) { return std::bit_cast<uint64_t>(d); }

// Equal bits, or both NaN where a NaN comes of the operation itself (its payload the host's).
bool SameReal(uint64_t bits, double expected) {
    return std::isnan(expected) ? std::isnan(std::bit_cast<double>(bits)) : bits == RealBits(expected);
}

class IntegratorSteps : public DirectCalls {
protected:
    void SetUp() override {
        DirectCalls::SetUp();
        previous_ = runtime::SetRuntimeErrorHandler(
            [](int32_t number, const char* context) { Machine::Get().Abandon(static_cast<int16_t>(number), context ? context : ""); });
        state_ = static_cast<uint64_t*>(arena::Allocate(4 * 8, true));
    }
    void TearDown() override {
        arena::Free(state_);
        runtime::SetRuntimeErrorHandler(previous_);
        DirectCalls::TearDown();
    }
    // Runs the code both ways from the same state (s[2] and s[3] marked) and compares them;
    // answers the translated run, its state in `state`, and whether a third run of its unit
    // made no host call (the step computed in place).
    DirectCallOutcome RunBoth(uint32_t at, double s0, double s1, const std::string& what, uint64_t (&state)[4],
                              bool& inPlace) {
        const auto reset = [&] {
            state_[0] = RealBits(s0);
            state_[1] = RealBits(s1);
            state_[2] = state_[3] = 0xA5A5A5A5A5A5A5A5u;
        };
        reset();
        const DirectCallOutcome t = Run(at, true);
        std::memcpy(state, state_, sizeof state);
        reset();
        const DirectCallOutcome i = Run(at, false);
        ExpectSame(t, i, what);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(state[k], state_[k]) << what << " s[" << k << "]";
        Machine& m = Machine::Get();
        m.SetTranslating(true);
        reset();
        (void)m.Call(at, {});   // the unit made
        reset();
        m.ClearError();
        const uint64_t runs = m.HostRuns();
        (void)m.Call(at, {});
        inPlace = m.HostRuns() == runs;
        return t;
    }
    runtime::RuntimeErrorHandler previous_ = nullptr;
    uint64_t* state_ = nullptr;   // the integrator's state: four reals
};

TEST_F(IntegratorSteps, AStepInPlaceGivesTheFunctionsResultsAndErrors) {
    const double inf = std::numeric_limits<double>::infinity();
    double nan1, nan2;
    const uint64_t payload1 = 0x7FF8000000000123u, payload2 = 0xFFF8000000000456u;
    std::memcpy(&nan1, &payload1, 8);
    std::memcpy(&nan2, &payload2, 8);
    const uint32_t state = arena::AddressOf(state_);
    constexpr uint32_t kOutside = 0x1000;
    struct Case {
        const char* what;
        bool trap;
        double s0, s1, x, h;
        uint32_t data;   // 1: the state
        int32_t bytes;
        bool inPlace;    // else the function runs (a NaN result among them)
        int16_t error;   // -1: none
    };
    const Case cases[] = {
        {"Euler", false, 1.0, 0.0, 2.0, 0.1, 1, 32, true, -1},
        {"Euler, negative", false, -3.5, 0.0, -2.0, 0.3, 1, 32, true, -1},
        {"Euler, negative zeros", false, -0.0, 0.0, -0.0, 1.0, 1, 32, true, -1},
        {"Euler, subnormal", false, 5e-324, 0.0, 5e-324, 0.5, 1, 32, true, -1},
        {"Euler, huge to infinity", false, 1e308, 0.0, 1e308, 10.0, 1, 32, true, -1},
        {"Euler, infinities meeting", false, inf, 0.0, -inf, 1.0, 1, 32, false, -1},
        {"Euler, zero times infinity", false, 1.0, 0.0, inf, 0.0, 1, 32, false, -1},
        {"Euler, a byte size with the sign bit", false, 1.0, 0.0, 2.0, 0.5, 1, -1, true, -1},
        {"Euler, a NaN input", false, 1.0, 0.0, nan1, 0.5, 1, 32, false, -1},
        {"Euler, NaN input and step", false, 1.0, 0.0, nan1, nan2, 1, 32, false, -1},
        {"Euler, a NaN state", false, nan2, 0.0, 1.0, 1.0, 1, 32, false, -1},
        {"Euler, a short array", false, 1.0, 0.0, 2.0, 0.1, 1, 31, false, 38},
        {"Euler, a null array", false, 1.0, 0.0, 2.0, 0.1, 0, 32, false, 0},
        {"Euler, an array outside the arena", false, 1.0, 0.0, 2.0, 0.1, kOutside, 32, false, 0},
        {"trapezoid", true, 1.0, 0.5, 2.0, 0.1, 1, 32, true, -1},
        {"trapezoid, negative and subnormal", true, 5e-324, -5e-324, 5e-324, 0.5, 1, 32, true, -1},
        {"trapezoid, huge to infinity", true, 1e308, 1e308, 1e308, 4.0, 1, 32, true, -1},
        {"trapezoid, infinities meeting", true, 0.0, inf, -inf, 1.0, 1, 32, false, -1},
        {"trapezoid, a NaN previous input", true, 1.0, nan1, 2.0, 0.1, 1, 32, false, -1},
        {"trapezoid, NaN sum and step", true, 1.0, nan1, 2.0, nan2, 1, 32, false, -1},
        {"trapezoid, a short array", true, 1.0, 0.5, 2.0, 0.1, 1, 24, false, 39},
        {"trapezoid, a null array", true, 1.0, 0.5, 2.0, 0.1, 0, 32, false, 0},
    };
    for (const Case& c : cases) {
        const uint32_t data = c.data == 1 ? state : c.data;
        const uint32_t at = DirectCallPlace(
            CallCode(StepPushes(c.x, c.h, data, c.bytes), c.trap ? kTrapSlot : kEulerSlot, kStepBytes, true));
        uint64_t s[4];
        bool inPlace = false;
        const DirectCallOutcome t = RunBoth(at, c.s0, c.s1, c.what, s, inPlace);
        EXPECT_EQ(inPlace, c.inPlace) << c.what;
        EXPECT_EQ(t.returned, c.error < 0) << c.what;
        EXPECT_EQ(t.reported, c.error < 0 ? 0 : 2) << c.what;   // once a run
        EXPECT_EQ(s[2], 0xA5A5A5A5A5A5A5A5u) << c.what;
        if (c.error >= 0) {
            EXPECT_EQ(t.number, c.error) << c.what;
            EXPECT_EQ(s[0], RealBits(c.s0)) << c.what;
            continue;
        }
        // Run twice: two steps.
        const auto [s0, s1] = RuleSteps(c.trap, c.s0, c.s1, c.x, c.h, 2);
        EXPECT_TRUE(SameReal(t.result, s0)) << c.what;
        EXPECT_EQ(s[0], t.result) << c.what;
        EXPECT_TRUE(SameReal(s[1], s1)) << c.what;
    }
}

TEST_F(IntegratorSteps, AStepWithRealsLeftOnTheStackKeepsThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const uint32_t state = arena::AddressOf(state_);
    struct Case {
        const char* what;
        int slot;
        double x;
        int32_t bytes;
        bool inPlace, returned;
    };
    const Case cases[] = {
        {"Euler", kEulerSlot, 2.0, 32, true, true},
        {"trapezoid", kTrapSlot, 2.0, 32, true, true},
        {"a NaN input: the function's way, back into the unit", kEulerSlot, nan, 32, false, true},
        {"a short array: the function's error", kTrapSlot, 2.0, 8, false, false},
    };
    const std::vector<double> held = {1.5, -0.0, 1e308};
    for (const Case& c : cases) {
        const uint32_t at =
            DirectCallPlace(HeldCode(held, {HeldStep{StepPushes(c.x, 0.25, state, c.bytes), c.slot, kStepBytes, true}}));
        uint64_t s[4];
        bool inPlace = false;
        const DirectCallOutcome t = RunBoth(at, 1.0, 3.0, c.what, s, inPlace);
        EXPECT_EQ(inPlace, c.inPlace) << c.what;
        EXPECT_EQ(t.returned, c.returned) << c.what;
        if (!c.returned) continue;
        const auto [s0, s1] = RuleSteps(c.slot == kTrapSlot, 1.0, 3.0, c.x, 0.25, 2);
        EXPECT_TRUE(SameReal(t.result, s0)) << c.what;
        for (size_t k = 0; k < held.size(); ++k)
            EXPECT_EQ(t.reals[held.size() - 1 - k], RealBits(held[k])) << c.what << " real " << k;
    }
}

}  // namespace
