// machine/tests/RunUnitTest.cpp
// Handlers entered by a run of held entries, made by the units made for runs (RunUnit.h)
// against the handlers' own units and the interpreter: every way through them leaves the same
// results, memory, errors, instruction count and machine state (the x87's exception flags among
// it, and nothing on the host's x87 stack), whether the unit goes through
// to the handler's return or leaves the call to the machine on the way (a fault, a store into
// code, a host call, a branch back, a return elsewhere, a real left on the x87 stack).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "blockcall/math/Integration.h"
#include "machine/EntryRun.h"
#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "machine/RunUnit.h"
#include "machine/tests/TestTrampoline.h"
#include "testsupport/MachineErrors.h"
#include "toolbox/memory/Arena.h"

// Named: the machine's tests are built together, and other files have helpers of these names.
namespace run_units_test {

using machine::Machine;
using testsupport::gReported;

// Guest code, written as the compiler's templates write it.
struct Code {
    std::vector<uint8_t> b;
    Code& operator()(std::initializer_list<uint8_t> bytes) {
        b.insert(b.end(), bytes);
        return *this;
    }
    Code& operator()(const std::vector<uint8_t>& bytes) {
        b.insert(b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Code& D(uint32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
        return *this;
    }
    size_t Size() const { return b.size(); }
    // A rel32 branch's displacement, written once its target is known.
    void Patch(size_t at, size_t target) {
        const auto rel = static_cast<uint32_t>(static_cast<int64_t>(target) - static_cast<int64_t>(at + 4));
        std::memcpy(&b[at], &rel, 4);
    }
};

int gHostCalls = 0;
void CountHostCall() { ++gHostCalls; }

// The world the handlers work on: a globals record, three contexts, a block of data they
// point at, all in the arena.
struct World {
    uint8_t* globals;
    uint8_t* contexts[3];
    double* data;
    static constexpr uint32_t kGlobalsBytes = 0x800, kContextBytes = 0x100;
};

// What a sequence of steps leaves.
struct Outcome {
    uint32_t eax = 0;
    uint64_t instructions = 0;
    int errors = 0;
    int16_t number = -1;
    std::string text;
    int hostCalls = 0;
    std::vector<uint8_t> memory;
    uint32_t registers[8] = {};
    uint32_t flags = 0;
    int depth = 0;
    uint16_t status = 0;      // with the exception flags the calls raised
    int hostReals = 0;        // left on the host's x87 stack
};

// The registers in use on the host's x87 stack (fnstenv's tag word; fldenv puts back the
// control word fnstenv masks).
int HostReals() {
    uint8_t env[28];
    __asm__ volatile("fnstenv %0\n\tfldenv %0" : "=m"(env));
    uint16_t tags;
    std::memcpy(&tags, env + 8, 2);
    int n = 0;
    for (int k = 0; k < 8; ++k) n += (tags >> (2 * k) & 3) != 3;
    return n;
}

class RunUnits : public testing::Test {
protected:
    void SetUp() override {
        testsupport::CaptureMachineErrors();
        Machine::Get().ClearError();
        translating_ = Machine::Get().Translating();
        runUnits_ = machine::gRunUnits;
        world_.globals = static_cast<uint8_t*>(arena::Allocate(World::kGlobalsBytes, true));
        for (uint8_t*& c : world_.contexts) c = static_cast<uint8_t*>(arena::Allocate(World::kContextBytes, true));
        world_.data = static_cast<double*>(arena::Allocate(8 * 8, true));
        host_ = machine::RegisterHostCall(machine::Native<&CountHostCall>, "CountHostCall");
    }
    void TearDown() override {
        machine::SetErrorReporter(nullptr);
        Machine::Get().SetTranslating(translating_);
        machine::gRunUnits = runUnits_;
    }
    static constexpr size_t kStackTopBytes = 4096;
    static uint8_t* StackTop() {
        return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(machine::Stack().high - kStackTopBytes));
    }
    uint32_t G() const { return arena::AddressOf(world_.globals); }
    uint32_t C(int k) const { return arena::AddressOf(world_.contexts[k]); }
    uint32_t Data(int k) const { return arena::AddressOf(world_.data + k); }

    // Places the handler as the one message of an entry of its own: the entry stub, its table
    // of one word, room that keeps the table off the code, the handler at kHandlerAt.
    static constexpr uint32_t kHandlerAt = sizeof machine::kEntryStub + 4 + 32;
    static std::vector<uint8_t> AtAnEntry(const Code& handler) {
        std::vector<uint8_t> code(std::begin(machine::kEntryStub), std::end(machine::kEntryStub));
        const size_t table = code.size();
        code.resize(kHandlerAt, 0x90);
        const auto word = static_cast<uint32_t>(code.size() - table);
        std::memcpy(&code[table], &word, 4);
        code.insert(code.end(), handler.b.begin(), handler.b.end());
        return code;
    }
    static uint32_t PlaceAtAnEntry(const Code& handler) {
        const std::vector<uint8_t> code = AtAnEntry(handler);
        void* p = arena::Allocate(code.size() + 96, true);
        std::memcpy(p, code.data(), code.size());
        return arena::AddressOf(p);
    }

    // `steps` steps of one call for each context, from a world `set` makes: interpreted, by
    // the handlers' own units, or by the units made for runs. The first step's calls are made
    // one at a time (they make the units); each later step's calls as a run.
    Outcome RunSteps(uint32_t entry, const std::function<void(World&)>& set, int steps, bool translated,
                     bool runUnits, machine::RunForm form = machine::RunForm::kCode) {
        Machine& m = Machine::Get();
        m.SetTranslating(translated);
        machine::gRunUnits = runUnits;
        m.ClearError();
        gReported = {};
        gHostCalls = 0;
        std::memset(world_.globals, 0, World::kGlobalsBytes);
        for (uint8_t* c : world_.contexts) std::memset(c, 0, World::kContextBytes);
        std::memset(world_.data, 0, 8 * 8);
        set(world_);
        // The top of the machine stack, where the calls' frames and the words they push lie,
        // the same at every way's start: each way leaves there what the interpreter leaves.
        uint8_t* const frames = StackTop();
        std::memset(frames, 0xC3, kStackTopBytes);
        const uint32_t kept[] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666};
        const machine::Reg regs[] = {machine::EBX, machine::ECX, machine::EDX, machine::ESI, machine::EDI, machine::EBP};
        for (size_t r = 0; r < 6; ++r) m.R(regs[r]) = kept[r];
        m.SetControlWord(controlWord_);
        Outcome o;
        const uint64_t before = m.InstructionCount();
        {
            machine::HeldControlWord held;
            machine::EntryStretch stretch;
            Machine::EntryPlan plan(entry, 0);
            for (int k = 0; k < 3; ++k) stretch.CallHeld(plan, C(k), G());
            // The exception flags the outcome shows are those of the later steps, which the
            // runs make: those of the first would hide them.
            __asm__ volatile("fnclex");
            const std::vector<machine::RunWord> words = {{machine::RunWord::kEntryChecks}, {machine::RunWord::kEntry}};
            machine::EntryRun run;
            for (int step = 1; step < steps; ++step) {
                // Made anew at each step, from the plan as it stands (a store into code makes
                // the machine look at its code again, and the plan no longer holds).
                if (translated) m.WorkOutPlan(plan);
                std::vector<machine::RunCall> calls;
                for (int k = 0; k < 3; ++k) calls.push_back({plan, C(k), C(k), C(k), false});
                const bool made = run.Make(calls, {words}, 0, G(), form);
                for (int32_t from = 0; from < 3;) {
                    // A stretch that an unusual end let go is held again before the run goes on.
                    if (made && !stretch.Held()) stretch.Hold();
                    if (!made || !stretch.Held()) {
                        stretch.CallHeld(plan, C(from), G());
                        ++from;
                        continue;
                    }
                    const machine::EntryRunOutcome out = stretch.Run(run, from);
                    if (out.kind == machine::EntryRunOutcome::kDone) break;
                    if (out.kind == machine::EntryRunOutcome::kAfter) stretch.FinishHandedBack(out);
                    else stretch.CallHeld(plan, C(out.at), G());
                    from = out.at + 1;
                }
            }
            // Read while the run holds the control word: its end clears the exception flags.
            o.status = m.StatusWord();
            o.hostReals = HostReals();
        }
        o.eax = m.Eax();
        o.instructions = m.InstructionCount() - before;
        o.errors = gReported.count;
        o.number = m.ErrorNumber();
        o.text = m.ErrorText();
        o.hostCalls = gHostCalls;
        const auto keep = [&o](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            o.memory.insert(o.memory.end(), b, b + n);
        };
        keep(world_.globals, World::kGlobalsBytes);
        for (const uint8_t* c : world_.contexts) keep(c, World::kContextBytes);
        keep(world_.data, 8 * 8);
        keep(frames, kStackTopBytes);
        for (int r = 0; r < 8; ++r) o.registers[r] = r == machine::ESP ? 0 : m.R(static_cast<machine::Reg>(r));
        o.flags = m.ConditionFlags();
        o.depth = m.Depth();
        return o;
    }

    // The three ways, compared, each from the handler's code as placed (a way may store into
    // it); answers the way of the units made for runs. `set` is given the entry's address.
    Outcome ExpectSameEveryWay(const Code& handler, const std::function<void(World&, uint32_t)>& set, int steps = 4,
                               machine::RunForm form = machine::RunForm::kCode) {
        const std::vector<uint8_t> code = AtAnEntry(handler);
        const uint32_t entry = PlaceAtAnEntry(handler);
        const auto way = [&](bool translated, bool runUnits) {
            std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(entry)), code.data(), code.size());
            Machine::Get().CodeChanged(entry, static_cast<uint32_t>(code.size()));
            return RunSteps(entry, [&](World& w) { set(w, entry); }, steps, translated, runUnits, form);
        };
        const Outcome interpreted = way(false, false);
        const Outcome own = way(true, false);
        const Outcome made = way(true, true);

        // Translated code does not count an instruction that faults, which the interpreter does.
        EXPECT_EQ(made.instructions, own.instructions);
        EXPECT_EQ(interpreted.hostReals, 0);
        for (const Outcome* o : {&own, &made}) {
            SCOPED_TRACE(o == &own ? "the handler's own unit" : "the unit made for runs");
            EXPECT_EQ(o->eax, interpreted.eax);
            if (interpreted.errors == 0) {
                EXPECT_EQ(o->instructions, interpreted.instructions);
            }
            EXPECT_EQ(o->errors, interpreted.errors);
            EXPECT_EQ(o->number, interpreted.number);
            EXPECT_EQ(o->text, interpreted.text);
            EXPECT_EQ(o->hostCalls, interpreted.hostCalls);
            EXPECT_EQ(o->memory, interpreted.memory);
            for (int r = 0; r < 8; ++r) EXPECT_EQ(o->registers[r], interpreted.registers[r]) << "register " << r;
            EXPECT_EQ(o->flags, interpreted.flags);
            EXPECT_EQ(o->depth, interpreted.depth);
            EXPECT_EQ(o->status, interpreted.status);
            EXPECT_EQ(o->hostReals, 0);
        }
        return made;
    }

    // The first steps' calls of the three contexts one at a time, which make the units: the
    // plan worked out and the handler's unit made for runs.
    void MakeUnitsForRuns(machine::EntryStretch& stretch, Machine::EntryPlan& plan, uint32_t entry) {
        for (int step = 0; step < 4; ++step)
            for (int k = 0; k < 3; ++k) stretch.CallHeld(plan, C(k), G());
        ASSERT_TRUE(Machine::Get().WorkOutPlan(plan));
        ASSERT_TRUE(MadeForRuns(entry, C(0), G()));
    }

    // Whether the run called the unit made for the handler at `entry` (and made one).
    static bool MadeForRuns(uint32_t entry, uint32_t context, uint32_t globals) {
        Machine& m = Machine::Get();
        Machine::EntryPlan plan(entry, 0);
        if (!m.WorkOutPlan(plan)) return false;
        const void* code = m.RunCode(plan, context, globals);
        return code != plan.unit->FromRun();
    }

    World world_{};
    uint16_t controlWord_ = 0x027F;   // the x87's as the steps run: 53-bit precision
    uint32_t host_ = 0;
    bool translating_ = true;
    bool runUnits_ = true;
};

// The handler's entry as the compiler writes it (template 3): the stack checked against the
// globals' limit (slot 39's call where it is reached), then a frame of `frame` bytes.
void Entry(Code& c, uint16_t frame) {
    c({0x39, 0xA6}).D(0x20)({0x72, 0x06, 0xFF, 0x96}).D(0x20C)({0xC8, static_cast<uint8_t>(frame),
                                                                 static_cast<uint8_t>(frame >> 8), 0x00});
}
// mov eax, 0; leave; ret (template 2)
void Exit(Code& c) { c({0xB8}).D(0)({0xC9, 0xC3}); }

// The handler's end as the compiler writes it after the constant 0 is loaded: the globals'
// real at 0x794 compared with it (templates 72 and 87), where it is not 0 a host call, then
// the exit. `readsOf`: the compare's outcome read from OF instead of template 87.
void TraceTestAndExit(Code& c, uint32_t host, bool readsOf = false) {
    c({0xDD, 0x9D}).D(0xFFFFFFF8);                                 // fstp [ebp-8]
    c({0x9B, 0xDD, 0x86}).D(0x794)({0xDC, 0x9D}).D(0xFFFFFFF8);    // wait; fld [esi+0x794]; fcomp [ebp-8]
    c({0x50, 0x9B, 0xDF, 0xE0, 0x9E, 0x58});                       // push eax; wait; fnstsw ax; sahf; pop eax
    if (readsOf) c({0x0F, 0x90, 0xC2, 0x0F, 0xB6, 0xD2});          // seto dl; movzx edx, dl
    else c({0x7A, 0x02, 0x74, 0x07, 0xBA, 0x01, 0x00, 0x00, 0x00, 0xEB, 0x05, 0xBA, 0x00, 0x00, 0x00, 0x00});   // template 87
    c({0x83, 0xFA, 0x00, 0x0F, 0x84});                             // cmp edx, 0; je over the call
    const size_t over = c.Size();
    c.D(0);
    c({0xFF, 0x15}).D(host);                                       // call [host]
    c.Patch(over, c.Size());
    Exit(c);
}

// A gain's simulate handler as the compiler writes it: the product of two inputs reached
// through pointers in the context and a factor of the context, through a frame temporary,
// stored through a third pointer; then the globals' real at 0x794 compared with the constant
// 0 (template 5's constant, templates 72 and 87), and where it is not 0, a host call.
// `constantAt`: where the constant lies in the handler.
Code Gain(uint32_t host, uint32_t* constantAt = nullptr) {
    Code c;
    Entry(c, 0x208);
    c({0x8B, 0x87}).D(0x14)({0x8B, 0x8F}).D(0x18);                 // mov eax, [edi+0x14]; mov ecx, [edi+0x18]
    c({0xDD, 0x80}).D(0)({0xDC, 0x89}).D(0);                       // fld [eax]; fmul [ecx]
    c({0xDD, 0x9D}).D(0xFFFFFFF8)({0xDD, 0x85}).D(0xFFFFFFF8);     // fstp [ebp-8]; fld [ebp-8]
    c({0xDC, 0x8F}).D(0x28)({0xDD, 0x9D}).D(0xFFFFFFF8);           // fmul [edi+0x28]; fstp [ebp-8]
    c({0x8B, 0x87}).D(0x1C)({0xDD, 0x85}).D(0xFFFFFFF8);           // mov eax, [edi+0x1c]; fld [ebp-8]
    c({0xDD, 0x98}).D(0);                                          // fstp [eax]
    c({0xE8}).D(8);                                                // call over the constant 0.0
    if (constantAt != nullptr) *constantAt = static_cast<uint32_t>(c.Size());
    c.D(0).D(0)({0x58, 0xDD, 0x00});                               // pop eax; fld [eax]
    TraceTestAndExit(c, host);
    return c;
}

// Sets the gain's inputs: its pointers at data[0], data[1] and the output at data[2] (or
// `out`), the factor in the context.
void GainWorld(World& w, double a, double b, double factor, uint32_t out = 0) {
    w.data[0] = a;
    w.data[1] = b;
    for (uint8_t* c : w.contexts) {
        const uint32_t in0 = arena::AddressOf(w.data), in1 = arena::AddressOf(w.data + 1);
        const uint32_t to = out != 0 ? out : arena::AddressOf(w.data + 2);
        std::memcpy(c + 0x14, &in0, 4);
        std::memcpy(c + 0x18, &in1, 4);
        std::memcpy(c + 0x1C, &to, 4);
        std::memcpy(c + 0x28, &factor, 8);
    }
}

TEST_F(RunUnits, AGainLeavesWhatItsOwnUnitAndTheInterpreterLeave) {
    const uint32_t host = arena::AddressOf(arena::Allocate(8, true));
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(host)), &host_, 4);
    uint32_t constantAt = 0;
    const Code gain = Gain(host, &constantAt);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(World&, uint32_t)> set;
    };
    const Case cases[] = {
        {"plain", [](World& w, uint32_t) { GainWorld(w, 1.5, -2.0, 0.5); }},
        {"overflow and underflow", [](World& w, uint32_t) { GainWorld(w, 1e300, 1e300, 1e-320); }},
        // A product that is a denormal exactly (loaded back, it raises the denormal's flag), and
        // one rounded into the denormals by its store.
        {"a denormal product", [](World& w, uint32_t) { GainWorld(w, 0x1p-537, 0x1p-537, 1.0); }},
        {"a product rounded into the denormals", [](World& w, uint32_t) { GainWorld(w, 0x3p-540, 0x1p-536, 1.0); }},
        {"a NaN input", [nan](World& w, uint32_t) { GainWorld(w, nan, 2.0, 3.0); }},
        // The globals' real not 0: the host call on every call (the unit leaves for it).
        {"the host call", [](World& w, uint32_t) {
             GainWorld(w, 1.0, 2.0, 3.0);
             const double one = 1.0;
             std::memcpy(w.globals + 0x794, &one, 8);
         }},
        {"a NaN compared", [nan](World& w, uint32_t) {
             GainWorld(w, 1.0, 2.0, 3.0);
             std::memcpy(w.globals + 0x794, &nan, 8);
         }},
        // -0 is 0; a denormal is not, and its load raises its flag.
        {"-0 compared", [](World& w, uint32_t) {
             GainWorld(w, 1.0, 2.0, 3.0);
             const double zero = -0.0;
             std::memcpy(w.globals + 0x794, &zero, 8);
         }},
        {"a denormal compared", [](World& w, uint32_t) {
             GainWorld(w, 1.0, 2.0, 3.0);
             const double tiny = 0x1p-1074;
             std::memcpy(w.globals + 0x794, &tiny, 8);
         }},
        // An input pointer outside the arena: the interpreter's fault.
        {"an input outside the arena", [](World& w, uint32_t) {
             GainWorld(w, 1.0, 2.0, 3.0);
             const uint32_t outside = 16;
             std::memcpy(w.contexts[1] + 0x18, &outside, 4);
         }},
        // The output stored over the constant in the handler's code: the next compare reads the
        // product, and takes the host call.
        {"an output into the code", [constantAt](World& w, uint32_t entry) {
             GainWorld(w, 1.0, 2.0, 3.0, entry + kHandlerAt + constantAt);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the input outside the arena faults (once a step).
        EXPECT_EQ(ExpectSameEveryWay(gain, c.set).errors, std::string(c.what) == "an input outside the arena" ? 4 : 0);
    }
    // The plain gain goes through its unit for runs.
    const uint32_t entry = PlaceAtAnEntry(gain);
    RunSteps(entry, [](World& w) { GainWorld(w, 1.5, -2.0, 0.5); }, 2, true, true);
    EXPECT_TRUE(MadeForRuns(entry, C(0), G()));
}

// Under each precision control: 24 bits, where a product is a double though not SSE's
// product, 53, and 64, where it is not a double.
TEST_F(RunUnits, AGainUnderEachPrecisionLeavesWhatItsOwnUnitAndTheInterpreterLeave) {
    const uint32_t host = arena::AddressOf(arena::Allocate(8, true));
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(host)), &host_, 4);
    const Code gain = Gain(host);
    for (const uint16_t control : {0x007F, 0x027F, 0x037F}) {
        SCOPED_TRACE(testing::Message() << "control word " << std::hex << control);
        controlWord_ = control;
        EXPECT_EQ(ExpectSameEveryWay(gain, [](World& w, uint32_t) { GainWorld(w, 0.1, 0.7, 1.3); }).errors, 0);
        EXPECT_EQ(ExpectSameEveryWay(gain, [](World& w, uint32_t) { GainWorld(w, 0x1p-537, 0x3p-538, 1.0); }).errors, 0);
    }
}

// An integrator's simulate handler without its system call: the step from the globals (0
// at step 0), the rule from a check box of the context, the input through a pointer pushed
// word by word as the compiler pushes a real (and popped again), the state in the context,
// the result stored through a pointer.
Code Integrating() {
    Code c;
    Entry(c, 0x414);
    c({0xDD, 0x86}).D(0xB0)({0xDD, 0x9D}).D(0xFFFFFEF8);            // fld [esi+0xb0]; fstp [ebp-0x108]
    c({0xB8}).D(0)({0x8B, 0x8E}).D(0x60);                           // mov eax, 0; mov ecx, [esi+0x60]
    c({0x3B, 0xC8, 0x0F, 0x94, 0xC0, 0x0F, 0xB6, 0xC0});            // cmp ecx, eax; sete al; movzx eax, al
    c({0x83, 0xF8, 0x00, 0x0F, 0x84});                              // cmp eax, 0; je past the zero step
    const size_t pastZero = c.Size();
    c.D(0);
    c({0xE8}).D(8).D(0).D(0)({0x58, 0xDD, 0x00});                   // the constant 0.0; pop eax; fld [eax]
    c({0xDD, 0x9D}).D(0xFFFFFEF0)({0x9B, 0xDD, 0x85}).D(0xFFFFFEF0);   // fstp [ebp-0x110]; wait; fld [ebp-0x110]
    c({0xDD, 0x9D}).D(0xFFFFFEF8);                                  // fstp [ebp-0x108]
    c.Patch(pastZero, c.Size());
    c({0x0F, 0xBF, 0x87}).D(0x26)({0x83, 0xF8, 0x00, 0x0F, 0x84});  // movsx eax, word [edi+0x26]; cmp eax, 0; je
    const size_t euler = c.Size();
    c.D(0);
    // The trapezoid: s0 += (x + s1) * h * 0.5 as x87 code, s1 = x
    c({0x8B, 0x87}).D(0x14)({0xDD, 0x00, 0xDC, 0x87}).D(0x30);      // mov eax, [edi+0x14]; fld [eax]; fadd [edi+0x30]
    c({0xDC, 0x8D}).D(0xFFFFFEF8)({0xDC, 0x8F}).D(0x38);            // fmul [ebp-0x108]; fmul [edi+0x38] (0.5)
    c({0xDC, 0x87}).D(0x28)({0xDD, 0x9F}).D(0x28);                  // fadd [edi+0x28]; fstp [edi+0x28]
    c({0xDD, 0x00, 0xDD, 0x9F}).D(0x30);                            // fld [eax]; fstp [edi+0x30]
    c({0xE9});
    const size_t done = c.Size();
    c.D(0);
    c.Patch(euler, c.Size());
    // Euler: the input pushed as two words and popped into a frame temporary
    c({0x8B, 0x87}).D(0x14)({0x8D, 0x80}).D(4);                     // mov eax, [edi+0x14]; lea eax, [eax+4]
    c({0xFF, 0x30, 0x83, 0xC0, 0xFC, 0xFF, 0x30});                  // push [eax]; add eax, -4; push [eax]
    c({0x5A, 0x89, 0x95}).D(0xFFFFFEE8)({0x5A, 0x89, 0x95}).D(0xFFFFFEEC);   // pop edx; mov [ebp-0x118], edx; twice
    c({0xDD, 0x85}).D(0xFFFFFEE8)({0xDC, 0x8D}).D(0xFFFFFEF8);      // fld [ebp-0x118]; fmul [ebp-0x108]
    c({0xDC, 0x87}).D(0x28)({0xDD, 0x9F}).D(0x28);                  // fadd [edi+0x28]; fstp [edi+0x28]
    c.Patch(done, c.Size());
    c({0x8B, 0x87}).D(0x18)({0xDD, 0x87}).D(0x28)({0xDD, 0x18});    // mov eax, [edi+0x18]; fld [edi+0x28]; fstp [eax]
    Exit(c);
    return c;
}

void IntegratingWorld(World& w, double x, double h, int32_t step, int16_t trapezoid, uint32_t in = 0) {
    w.data[0] = x;
    std::memcpy(w.globals + 0xB0, &h, 8);
    std::memcpy(w.globals + 0x60, &step, 4);
    for (uint8_t* c : w.contexts) {
        const uint32_t from = in != 0 ? in : arena::AddressOf(w.data), to = arena::AddressOf(w.data + 1);
        std::memcpy(c + 0x14, &from, 4);
        std::memcpy(c + 0x18, &to, 4);
        std::memcpy(c + 0x26, &trapezoid, 2);
        const double s0 = 1.0, s1 = 0.25, half = 0.5;
        std::memcpy(c + 0x28, &s0, 8);
        std::memcpy(c + 0x30, &s1, 8);
        std::memcpy(c + 0x38, &half, 8);
    }
}

TEST_F(RunUnits, AnIntegratorLeavesWhatItsOwnUnitAndTheInterpreterLeave) {
    const Code integrating = Integrating();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<void(World&, uint32_t)> set;
    };
    const Case cases[] = {
        {"Euler", [](World& w, uint32_t) { IntegratingWorld(w, 2.0, 0.1, 3, 0); }},
        {"Euler at step 0", [](World& w, uint32_t) { IntegratingWorld(w, 2.0, 0.1, 0, 0); }},
        {"trapezoid", [](World& w, uint32_t) { IntegratingWorld(w, 2.0, 0.1, 3, 1); }},
        {"trapezoid at step 0", [](World& w, uint32_t) { IntegratingWorld(w, 2.0, 0.1, 0, 1); }},
        {"infinities", [inf](World& w, uint32_t) { IntegratingWorld(w, inf, -inf, 5, 0); }},
        // The input's pointer one word short of the arena's end: its high word's push faults.
        {"an input at the arena's end", [](World& w, uint32_t) {
             IntegratingWorld(w, 2.0, 0.1, 3, 0, arena::Base() + (arena::Limit() - arena::Base()) - 6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the input at the arena's end faults (at every call).
        EXPECT_EQ(ExpectSameEveryWay(integrating, c.set).errors, std::string(c.what) == "an input at the arena's end" ? 12 : 0);
    }
    const uint32_t entry = PlaceAtAnEntry(integrating);
    RunSteps(entry, [](World& w) { IntegratingWorld(w, 2.0, 0.1, 3, 0); }, 2, true, true);
    EXPECT_TRUE(MadeForRuns(entry, C(0), G()));
}

// Paths that bring EAX and ECX in as different values, to a load of the context into EAX: the
// unit goes on without having put EAX's values into its register, and ECX's are the paths' own.
TEST_F(RunUnits, PathsMeetingBeforeALoadIntoARegisterKeepTheOthers) {
    Code c;
    c({0xB8}).D(0)({0x8B, 0x8F}).D(0x40);                  // mov eax, 0; mov ecx, [edi+0x40]
    c({0x3B, 0xC8, 0x0F, 0x94, 0xC0, 0x0F, 0xB6, 0xC0});   // cmp ecx, eax; sete al; movzx eax, al
    c({0x83, 0xF8, 0x00, 0x74, 0x05, 0xB9}).D(7);           // cmp eax, 0; je over; mov ecx, 7
    c({0x8B, 0x87}).D(0x48);                                // over: mov eax, [edi+0x48]
    c({0x03, 0xC1, 0x89, 0x87}).D(0x58)({0xC3});             // add eax, ecx; mov [edi+0x58], eax; ret
    ExpectSameEveryWay(c, [](World& w, uint32_t) {
        for (uint8_t* x : w.contexts) {
            // 0, 5, 0: the calls take the two paths by turns.
            const int32_t step = x == w.contexts[1] ? 5 : 0, word = 9;
            std::memcpy(x + 0x40, &step, 4);
            std::memcpy(x + 0x48, &word, 4);
        }
    });
    int32_t sums[3];
    for (int k = 0; k < 3; ++k) std::memcpy(&sums[k], world_.contexts[k] + 0x58, 4);
    EXPECT_EQ(sums[0], 9 + 7);
    EXPECT_EQ(sums[1], 9 + 5);
    EXPECT_EQ(sums[2], 9 + 7);
    const uint32_t entry = PlaceAtAnEntry(c);
    RunSteps(entry, [](World&) {}, 2, true, true);
    EXPECT_TRUE(MadeForRuns(entry, C(0), G()));
}

// An adder's simulate handler as the compiler writes it: a word of the context chooses the
// difference or the sum of two inputs reached through pointers of the context (the two ways
// meet after a jump on one of them, one instruction more than the other), stored through a
// third pointer; then the globals' real at 0x794 compared with 0 through sahf, which keeps OF.
// The flags of the choice are not read after it where the sahf's template follows (OF read
// nowhere), so the unit does not keep them over the loads' checks; where OF is read after the
// sahf (seto), they are kept. The third context's first pointer lies outside the arena: its
// load faults right after the choice, on either way. Each call of the first two runs to the
// end, the sum on one and the difference on the other: the count the two ways bring to where
// they meet is made the same, exactly.
TEST_F(RunUnits, AnAddersChoiceLeavesItsCountAndFlagsExactOnEitherWayAndAtAFault) {
    const uint32_t host = arena::AddressOf(arena::Allocate(8, true));
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(host)), &host_, 4);
    const auto adder = [host](bool readsOf) {
        Code c;
        Entry(c, 0x208);
        c({0x0F, 0xBF, 0x87}).D(0x20);                               // movsx eax, word [edi+0x20]
        if (readsOf) c({0x81, 0xF8}).D(0x7FFFFFFF)({0x0F, 0x80});     // cmp eax, 0x7fffffff; jo the sum
        else c({0x83, 0xF8, 0x00, 0x0F, 0x84});                      // cmp eax, 0; je the sum
        const size_t toSum = c.Size();
        c.D(0);
        const auto way = [&c](uint8_t operation) {
            c({0x8B, 0x87}).D(0x14)({0x8B, 0x8F}).D(0x18);             // mov eax, [edi+0x14]; mov ecx, [edi+0x18]
            c({0xDD, 0x80}).D(0)({0xDC, operation}).D(0);              // fld [eax]; fsub or fadd [ecx]
            c({0xDD, 0x9D}).D(0xFFFFFFF8)({0x8B, 0x87}).D(0x1C);       // fstp [ebp-8]; mov eax, [edi+0x1c]
            c({0xDD, 0x85}).D(0xFFFFFFF8)({0xDD, 0x98}).D(0);          // fld [ebp-8]; fstp [eax]
        };
        way(0xA1);
        c({0xE9});                                                   // jmp to where the ways meet
        const size_t toMeet = c.Size();
        c.D(0);
        c.Patch(toSum, c.Size());
        way(0x81);
        c.Patch(toMeet, c.Size());
        c({0xE8}).D(8).D(0).D(0)({0x58, 0xDD, 0x00});                  // call over the constant 0.0; pop eax; fld [eax]
        TraceTestAndExit(c, host, readsOf);
        return c;
    };
    struct Case {
        const char* what;
        bool readsOf;
        int16_t choices[3];   // the word at 0x20 of each context
        int hostCalls;        // where OF is read: one at each of the four steps of the call that sets it
    };
    const Case cases[] = {
        {"the flags read nowhere after the choice", false, {1, 0, 0}, 0},
        {"OF read after the sahf", true, {1, -2, -2}, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Code c = adder(k.readsOf);
        const Outcome made = ExpectSameEveryWay(c, [&k](World& w, uint32_t) {
            w.data[0] = 1.25;
            w.data[1] = 0.5;
            for (int n = 0; n < 3; ++n) {
                uint8_t* x = w.contexts[n];
                const uint32_t in0 = n == 2 ? 16 : arena::AddressOf(w.data), in1 = arena::AddressOf(w.data + 1);
                const uint32_t out = arena::AddressOf(w.data + 2 + n);
                std::memcpy(x + 0x14, &in0, 4);
                std::memcpy(x + 0x18, &in1, 4);
                std::memcpy(x + 0x1C, &out, 4);
                std::memcpy(x + 0x20, &k.choices[n], 2);
            }
        });
        EXPECT_EQ(made.errors, 4);   // the third context's call, at every step
        EXPECT_EQ(made.hostCalls, k.hostCalls);
        // The first context takes the difference, the second the sum.
        EXPECT_EQ(world_.data[2], 1.25 - 0.5);
        EXPECT_EQ(world_.data[3], 1.25 + 0.5);
        const uint32_t entry = PlaceAtAnEntry(c);
        RunSteps(entry, [](World&) {}, 2, true, true);
        EXPECT_TRUE(MadeForRuns(entry, C(0), G()));
    }
}

// A real worked out, stored into a frame temporary and loaded back with a load through a
// pointer of the context between them, which faults where the pointer lies outside the arena
// (for the third context): the machine takes the call over there with the real in the
// temporary alone. The real is a product by a double, which the unit makes in SSE too, or a
// quotient by an integer, which it keeps on the x87 stack over the load: a double, a denormal
// (whose load raises its flag) and one the store rounds to 0. The real loaded is multiplied
// by the operand again and stored.
TEST_F(RunUnits, ALoadThatFaultsBetweenARealsStoreAndItsLoadLeavesTheStoreMade) {
    struct Case {
        const char* what;
        uint8_t opcode, digit;   // of the operation on [edi+0x40] before the store
        double value;
    };
    const Case cases[] = {
        {"a product", 0xDC, 1, 2.5},                       // fmul qword
        {"a quotient", 0xDA, 6, 2.5},                      // fidiv dword
        {"a denormal quotient", 0xDA, 6, 0x1p-1021},
        {"a quotient the store rounds to 0", 0xDA, 6, 0x1p-1074},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto operation = static_cast<uint8_t>(0x87 | k.digit << 3);   // [edi + disp32]
        Code c;
        Entry(c, 0x10);
        c({0xDD, 0x87}).D(0x48)({k.opcode, operation}).D(0x40);             // fld [edi+0x48]; the operation
        c({0xDD, 0x9D}).D(0xFFFFFFF8);                                     // fstp [ebp-8]
        c({0x8B, 0x97}).D(0x30)({0x8B, 0x02});                             // mov edx, [edi+0x30]; mov eax, [edx]
        c({0xDD, 0x85}).D(0xFFFFFFF8)({k.opcode, 0x8F}).D(0x40);            // fld [ebp-8]; fmul or fimul [edi+0x40]
        c({0xDD, 0x9F}).D(0x50)({0x89, 0x87}).D(0x58);                     // fstp [edi+0x50]; mov [edi+0x58], eax
        Exit(c);
        const Outcome made = ExpectSameEveryWay(c, [&k](World& w, uint32_t) {
            for (uint8_t* x : w.contexts) {
                const double factor = 3.0;
                const int32_t divisor = 4;
                const uint32_t at = x == w.contexts[2] ? 16 : arena::AddressOf(x + 0x60);
                if (k.opcode == 0xDC) std::memcpy(x + 0x40, &factor, 8);
                else std::memcpy(x + 0x40, &divisor, 4);
                std::memcpy(x + 0x48, &k.value, 8);
                std::memcpy(x + 0x30, &at, 4);
            }
        });
        EXPECT_EQ(made.errors, 4);   // the third context's call, at every step
        const uint32_t entry = PlaceAtAnEntry(c);
        RunSteps(entry, [](World&) {}, 2, true, true);
        EXPECT_TRUE(MadeForRuns(entry, C(0), G()));
    }
}

// An integrator's simulate handler with its step through the trampoline, as the compiler
// writes the Euler rule's call: the step from the globals into a frame temporary and pushed as
// two words, the input through a pointer of the context pushed the same way, the state's array
// (the data in the context, 32 bytes, 8 a row, reals, number 0), the call through the
// trampoline, and its result into a frame temporary and from there through the context's
// output pointer.
constexpr uint32_t kStepField = 0x300, kTrampolineField = 0x304;
Code Stepping() {
    Code c;
    Entry(c, 0x118);
    c({0xDD, 0x86}).D(0xB0)({0xDD, 0x9D}).D(0xFFFFFEF8);            // fld [esi+0xb0]; fstp [ebp-0x108]
    c({0x8D, 0x95}).D(0xFFFFFEFC)({0xFF, 0x32, 0x83, 0xC2, 0xFC, 0xFF, 0x32});   // lea edx, [ebp-0x104]; push [edx]; add edx, -4; push [edx]
    c({0x8B, 0x97}).D(0x14)({0x8D, 0x92}).D(4);                     // mov edx, [edi+0x14]; lea edx, [edx+4]
    c({0xFF, 0x32, 0x83, 0xC2, 0xFC, 0xFF, 0x32});                  // push [edx]; add edx, -4; push [edx]
    c({0x8D, 0x97}).D(0x28)({0x52});                                // lea edx, [edi+0x28]; push edx
    c({0x68}).D(0x20)({0x68}).D(8)({0x68}).D(6)({0x68}).D(0);      // push 32; push 8; push 6; push 0
    c({0x8D, 0x86}).D(kStepField)({0xFF, 0x96}).D(kTrampolineField);   // lea eax, [esi+field]; call [esi+trampoline]
    c({0x81, 0xC4}).D(36)({0xDD, 0x9D}).D(0xFFFFFEF0);              // add esp, 36; fstp [ebp-0x110]
    c({0x8B, 0x87}).D(0x18)({0xDD, 0x85}).D(0xFFFFFEF0);            // mov eax, [edi+0x18]; fld [ebp-0x110]
    c({0xDD, 0x18});                                                // fstp [eax]
    Exit(c);
    return c;
}

// The rule Euler's, or the trapezoid's where `trap`; the state s0 and s1.
void SteppingWorld(World& w, double x, double h, double s0, bool trap = false, double s1 = 0.25, uint32_t in = 0) {
    const uint32_t rule = trap ? machine::RegisterHostCall(&machine::Native<&runtime::integrateTrap>, "integrateTrap")
                               : machine::RegisterHostCall(&machine::Native<&runtime::integrateEuler>, "integrateEuler");
    const uint32_t trampoline = machine_tests::BindTestTrampoline();
    std::memcpy(w.globals + kStepField, &rule, 4);
    std::memcpy(w.globals + kTrampolineField, &trampoline, 4);
    std::memcpy(w.globals + 0xB0, &h, 8);
    w.data[0] = x;
    for (uint8_t* c : w.contexts) {
        const uint32_t from = in != 0 ? in : arena::AddressOf(w.data), out = arena::AddressOf(w.data + 1);
        std::memcpy(c + 0x14, &from, 4);
        std::memcpy(c + 0x18, &out, 4);
        std::memcpy(c + 0x28, &s0, 8);
        std::memcpy(c + 0x30, &s1, 8);
    }
}

// The step made in place by the unit made for runs, its result kept in an XMM register and
// stored from there: the same results, memory and flags raised (a denormal's among them) as
// the function's own call; a NaN goes the function's way.
TEST_F(RunUnits, AnIntegratorsStepInPlaceLeavesWhatTheFunctionLeaves) {
    machine::BindStepRule<&runtime::integrateEuler>(machine::StepRule::Euler, runtime::kIntegratorStateBytes);
    machine::BindStepRule<&runtime::integrateTrap>(machine::StepRule::Trapezoid, runtime::kIntegratorStateBytes);
    const Code stepping = Stepping();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double x, h, s0;
        bool trap;
        double s1 = 0.25;
    };
    const Case cases[] = {
        {"Euler", 2.0, 0.1, 1.0, false},
        {"a denormal result", 5e-324, 1.0, 0.0, false},
        {"a denormal result from the second step on", 0x1p-1074, 1.0, -0x1p-1074, false},
        {"a denormal step and input", 0x1p-1060, 0x1p-3, -0.0, false},
        {"to infinity", 1e308, 10.0, 1e308, false},
        {"a NaN input", nan, 0.5, 1.0, false},
        {"infinity times a step of 0", inf, 0.0, 1.0, false},
        {"the trapezoid", 2.0, 0.1, 1.0, true},
        {"the trapezoid, a denormal result from the second step on", 0x1p-1074, 1.0, 0.0, true, -0x1p-1074},
        {"the trapezoid, a NaN input", nan, 0.5, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExpectSameEveryWay(stepping, [&c](World& w, uint32_t) { SteppingWorld(w, c.x, c.h, c.s0, c.trap, c.s1); }).errors, 0);
    }
    // The input's pointer one word short of the arena's end: its high word's push faults, at
    // every call.
    const uint32_t end = arena::Base() + (arena::Limit() - arena::Base()) - 6;
    EXPECT_EQ(ExpectSameEveryWay(stepping, [end](World& w, uint32_t) { SteppingWorld(w, 2.0, 0.1, 1.0, false, 0.25, end); }).errors, 12);
    // The step is made in place: no host function runs.
    const uint32_t entry = PlaceAtAnEntry(stepping);
    const auto plain = [](World& w) { SteppingWorld(w, 2.0, 0.1, 1.0); };
    RunSteps(entry, plain, 2, true, true);
    EXPECT_TRUE(MadeForRuns(entry, C(0), G()));
    const uint64_t runs = Machine::Get().HostRuns();
    RunSteps(entry, plain, 4, true, true);
    EXPECT_EQ(Machine::Get().HostRuns(), runs);
}

// A test of the input for no value through the trampoline, as the compiler writes the call
// of mNoValue in a condition: the input through a pointer of the context pushed as two words,
// the call, its answer into the context, then made the condition's 0 or 1 and stored too.
constexpr uint32_t kNoValueField = 0x308;
Code NoValueTest() {
    Code c;
    Entry(c, 0x118);
    c({0x8B, 0x97}).D(0x14)({0x8D, 0x92}).D(4);                     // mov edx, [edi+0x14]; lea edx, [edx+4]
    c({0xFF, 0x32, 0x83, 0xC2, 0xFC, 0xFF, 0x32});                  // push [edx]; add edx, -4; push [edx]
    c({0x8D, 0x86}).D(kNoValueField)({0xFF, 0x96}).D(kTrampolineField);   // lea eax, [esi+field]; call [esi+trampoline]
    c({0x83, 0xC4, 0x08, 0x89, 0x87}).D(0x58);                      // add esp, 8; mov [edi+0x58], eax
    c({0x83, 0xF8, 0x00, 0x0F, 0x95, 0xC0, 0x0F, 0xB6, 0xC0});      // cmp eax, 0; setne al; movzx eax, al
    c({0x89, 0x87}).D(0x5C);                                        // mov [edi+0x5c], eax
    Exit(c);
    return c;
}

int gNoValueCalls = 0;
int32_t IsNoValue(double x) {
    ++gNoValueCalls;
    return std::isnan(x) || std::isinf(x) ? 1 : 0;
}

// The test made in place by the unit made for runs: the same answers, memory and flags as the
// function's call, for every kind of real, and no host function run.
TEST_F(RunUnits, ATestForNoValueInPlaceLeavesWhatTheFunctionLeaves) {
    machine::BindDirect<&IsNoValue>();
    machine::BindNoValueTest<&IsNoValue>();
    const Code testing = NoValueTest();
    const double cases[] = {1.5, -0.0, 5e-324, std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    const auto world = [](double x) {
        return [x](World& w) {
            const uint32_t test = machine::RegisterHostCall(&machine::Native<&IsNoValue>, "IsNoValue");
            const uint32_t trampoline = machine_tests::BindTestTrampoline();
            std::memcpy(w.globals + kNoValueField, &test, 4);
            std::memcpy(w.globals + kTrampolineField, &trampoline, 4);
            w.data[0] = x;
            const uint32_t in = arena::AddressOf(w.data);
            for (uint8_t* c : w.contexts) std::memcpy(c + 0x14, &in, 4);
        };
    };
    for (const double x : cases) {
        SCOPED_TRACE(x);
        EXPECT_EQ(ExpectSameEveryWay(testing, [&](World& w, uint32_t) { world(x)(w); }).errors, 0);
    }
    const uint32_t entry = PlaceAtAnEntry(testing);
    RunSteps(entry, world(std::numeric_limits<double>::quiet_NaN()), 2, true, true);
    EXPECT_TRUE(MadeForRuns(entry, C(0), G()));
    gNoValueCalls = 0;
    const uint64_t runs = Machine::Get().HostRuns();
    RunSteps(entry, world(std::numeric_limits<double>::quiet_NaN()), 4, true, true);
    EXPECT_EQ(Machine::Get().HostRuns(), runs);
    EXPECT_EQ(gNoValueCalls, 0);
    for (const uint8_t* c : world_.contexts) EXPECT_EQ(c[0x5C], 1);
}

// The ways out of a unit made for runs that go on in the machine: the guest state it leaves is
// the one the rest of the handler reads (its flags among it). Each handler leaves that way
// where the context's word at 0x4c is set (for the second and third contexts), and otherwise
// returns to the run (for the first); it keeps its result in the context's word at 0x58.
TEST_F(RunUnits, AHandlerGoesOnInTheMachineWhereItsUnitLeaves) {
    const uint32_t hostLo = arena::ReservedStretch(1).base;
    // Elsewhere: mov [edi+0x58], eax; mov eax, 7; push hostLo; ret (back to the host from
    // another place)
    Code elsewhere;
    elsewhere({0x89, 0x87}).D(0x58)({0xB8}).D(7)({0x68}).D(hostLo)({0xC3});
    void* other = arena::Allocate(elsewhere.Size() + 32, true);
    std::memcpy(other, elsewhere.b.data(), elsewhere.Size());
    // mov ecx, [edi+0x4c]; cmp ecx, 0; jne over the plain way; the plain way: mov eax, 9;
    // mov [edi+0x58], eax; ret
    const auto unlessSet = [](Code& c) {
        c({0x8B, 0x8F}).D(0x4C)({0x83, 0xF9, 0x00, 0x75, 0x0C});
        c({0xB8}).D(9)({0x89, 0x87}).D(0x58)({0xC3});
    };
    const std::vector<uint8_t> keep = {0x89, 0x87, 0x58, 0x00, 0x00, 0x00};   // mov [edi+0x58], eax
    struct Case {
        const char* what;
        Code handler;
    };
    std::vector<Case> cases;
    {
        // The stack's check, then loop, which the unit leaves to the machine (it writes no
        // flags): the flags of the check, made again where it leaves, are the ones setb reads.
        Code c;
        unlessSet(c);
        Entry(c, 0x10);
        c({0xB9}).D(1)({0xE2, 0x00});                         // mov ecx, 1; loop to the next
        c({0x0F, 0x92, 0xC1, 0x0F, 0xB6, 0xC1});              // setb cl; movzx eax, cl
        c(keep)({0xC9, 0xC3});                                // leave; ret
        cases.push_back({"an instruction it leaves to the machine", c});
    }
    {
        // A compare with memory, whose flags the unit makes again where it leaves for loop, and
        // setl reads them in the machine.
        Code c;
        unlessSet(c);
        c({0xB9}).D(5)({0x39, 0x8F}).D(0x40)({0xB9}).D(1);  // mov ecx, 5; cmp [edi+0x40], ecx; mov ecx, 1
        c({0xE2, 0x00, 0x0F, 0x9C, 0xC1, 0x0F, 0xB6, 0xC1});   // loop; setl cl; movzx eax, cl
        c(keep)({0xC3});
        cases.push_back({"a compare's flags made again where the unit leaves", c});
    }
    {
        // A compare, then a load through a pointer of the context (a check), then the compare's
        // flags read: kept over the check.
        Code c;
        unlessSet(c);
        c({0x8B, 0x8F}).D(0x40)({0x81, 0xF9}).D(5);          // mov ecx, [edi+0x40]; cmp ecx, 5
        c({0x8B, 0x97}).D(0x44)({0x8B, 0x02});                // mov edx, [edi+0x44]; mov eax, [edx]
        c({0x0F, 0x9C, 0xC2, 0x0F, 0xB6, 0xD2, 0x03, 0xC2});  // setl dl; movzx edx, dl; add eax, edx
        c(keep)({0xC3});
        cases.push_back({"flags kept over a check", c});
    }
    {
        // Back to the host from elsewhere: the return address replaced.
        Code c;
        unlessSet(c);
        c({0xB8}).D(5)({0xB9}).D(arena::AddressOf(other))({0x89, 0x0C, 0x24, 0xC3});   // mov [esp], ecx; ret
        cases.push_back({"a return elsewhere", c});
    }
    {
        // A real left on the x87 stack at the return.
        Code c;
        unlessSet(c);
        c({0xDD, 0x87}).D(0x48)({0xB8}).D(9)({0xC3});         // fld [edi+0x48]; mov eax, 9; ret
        cases.push_back({"a real left at the return", c});
    }
    {
        // A loop: a branch back.
        Code c;
        unlessSet(c);
        c({0xB8}).D(0)({0xB9}).D(4);                          // mov eax, 0; mov ecx, 4
        c({0x03, 0xC1, 0x83, 0xE9, 0x01, 0x75, 0xF9});        // add eax, ecx; sub ecx, 1; jne back
        c(keep)({0xC3});
        cases.push_back({"a loop", c});
    }
    {
        // The word the entry stub's call leaves below the stack, read after the unit leaves
        // before any push (where the context's word at 0x4c is set), or in the unit, then
        // written over by a push before the next call: mov ecx, [edi+0x4c]; cmp ecx, 0; je
        // over; loop; over: mov eax, [esp-4]; mov [edi+0x58], eax; push 5A5A5A5Ah; pop ecx; ret
        Code c;
        c({0x8B, 0x8F}).D(0x4C)({0x83, 0xF9, 0x00, 0x74, 0x02, 0xE2, 0x00, 0x8B, 0x44, 0x24, 0xFC});
        c(keep)({0x68}).D(0x5A5A5A5A)({0x59, 0xC3});
        cases.push_back({"the word below the stack, read before any push", c});
    }
    {
        // Stores into the globals record and the context, and EDI and ESI changed.
        Code c;
        c({0xB8}).D(0x1234)({0x89, 0x86}).D(0x100);         // mov eax, 0x1234; mov [esi+0x100], eax
        c({0xB8}).D(0x5678)({0x89, 0x87}).D(0x50);          // mov eax, 0x5678; mov [edi+0x50], eax
        c({0x8D, 0x7F, 0x10, 0x8B, 0x47, 0x40});             // lea edi, [edi+0x10]; mov eax, [edi+0x40]
        c({0x8D, 0x76, 0x08, 0x03, 0x86}).D(0x100)({0xC3}); // lea esi, [esi+8]; add eax, [esi+0x100]; ret
        cases.push_back({"stores, and ESI and EDI changed", c});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome made = ExpectSameEveryWay(c.handler, [](World& w, uint32_t) {
            for (uint8_t* x : w.contexts) {
                // 7, 3, 7: each call's compares come out otherwise than the call's before.
                const int32_t small = x == w.contexts[1] ? 3 : 7, leaves = x == w.contexts[0] ? 0 : 1;
                const uint32_t at = arena::AddressOf(x + 0x60);
                const double real = 2.5;
                std::memcpy(x + 0x40, &small, 4);
                std::memcpy(x + 0x44, &at, 4);
                std::memcpy(x + 0x48, &real, 8);
                std::memcpy(x + 0x4C, &leaves, 4);
            }
        });
        EXPECT_EQ(made.errors, 0);
        // Made for runs: each of these has a way back to the run.
        const uint32_t entry = PlaceAtAnEntry(c.handler);
        RunSteps(entry, [](World&) {}, 2, true, true);
        EXPECT_TRUE(MadeForRuns(entry, C(0), G()));
    }
}

// The word the entry stub's call leaves below the stack, which the run leaves to the unit: read
// where the first context's call goes one way and the others another, and written over by
// each call before the next one's. The unit stores it on a way out before any push, and on a
// branch that owes it to a landing that does not.
TEST_F(RunUnits, TheWordBelowTheStackIsThereWhereTheUnitLeavesBeforeAnyPush) {
    // over: mov eax, [esp-4]; mov [edi+0x58], eax; push 5A5A5A5Ah; pop ecx; ret
    const auto readAndOverwrite = [](Code& c) {
        c({0x8B, 0x44, 0x24, 0xFC, 0x89, 0x87}).D(0x58)({0x68}).D(0x5A5A5A5A)({0x59, 0xC3});
    };
    struct Case {
        const char* what;
        Code handler;
    };
    std::vector<Case> cases;
    uint32_t over = 0;
    {
        // mov ecx, [edi+0x4c]; mov eax, [edi+0x50]; cmp ecx, 0; je over; jmp eax (to over)
        Code c;
        c({0x8B, 0x8F}).D(0x4C)({0x8B, 0x87}).D(0x50)({0x83, 0xF9, 0x00, 0x74, 0x02, 0xFF, 0xE0});
        over = static_cast<uint32_t>(c.Size());
        readAndOverwrite(c);
        cases.push_back({"left to the machine at a jump the unit always leaves at", c});
    }
    {
        // mov ecx, [edi+0x4c]; cmp ecx, 0; je over; mov [edi+0x5c], ecx (a store, after which the
        // word is stored); over: the two ways meet
        Code c;
        c({0x8B, 0x8F}).D(0x4C)({0x83, 0xF9, 0x00, 0x74, 0x06, 0x89, 0x8F}).D(0x5C);
        readAndOverwrite(c);
        cases.push_back({"two ways that meet, one of which stored it", c});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto world = [over](World& w, uint32_t entry) {
            for (uint8_t* x : w.contexts) {
                const uint32_t leaves = x == w.contexts[0] ? 0 : 1, to = entry + kHandlerAt + over;
                std::memcpy(x + 0x4C, &leaves, 4);
                std::memcpy(x + 0x50, &to, 4);
            }
        };
        const Outcome made = ExpectSameEveryWay(c.handler, world);
        EXPECT_EQ(made.errors, 0);
        for (int k = 0; k < 3; ++k) {
            uint32_t read = 0;
            std::memcpy(&read, made.memory.data() + World::kGlobalsBytes + k * World::kContextBytes + 0x58, 4);
            EXPECT_NE(read, 0x5A5A5A5Au) << "context " << k;
        }
        const uint32_t entry = PlaceAtAnEntry(c.handler);
        RunSteps(entry, [&](World& w) { world(w, entry); }, 2, true, true);
        EXPECT_TRUE(MadeForRuns(entry, C(0), G()));
    }
}

// A store into the handler's own code, over the immediate of an instruction after it: the
// instruction runs with the value stored. Each call counts its context's word at 0x48 down and
// stores its next value into its context, but where the count reaches 0 (at the last step, for
// the third context), into the code.
TEST_F(RunUnits, AStoreIntoItsCodeIsSeenByTheCodeAfterIt) {
    Code c;
    c({0x8B, 0x8F}).D(0x48)({0x83, 0xE9, 0x01, 0x89, 0x8F}).D(0x48);   // mov ecx, [edi+0x48]; sub ecx, 1; mov [edi+0x48], ecx
    c({0x83, 0xF9, 0x00, 0x75, 0x08});                                  // cmp ecx, 0; jne elsewhere
    c({0x8B, 0x8F}).D(0x44)({0xEB, 0x06});                              // mov ecx, [edi+0x44]; jmp store
    c({0x8D, 0x8F}).D(0x60);                                            // elsewhere: lea ecx, [edi+0x60]
    c({0x8B, 0x87}).D(0x40)({0x83, 0xC0, 0x01, 0x89, 0x87}).D(0x40);   // store: mov eax, [edi+0x40]; add eax, 1; mov [edi+0x40], eax
    c({0x89, 0x01, 0xB8});                                              // mov [ecx], eax; mov eax, imm32 (below)
    const auto imm = static_cast<uint32_t>(c.Size());
    c.D(0x11111111)({0x89, 0x87}).D(0x58)({0xC3});                     // mov [edi+0x58], eax; ret
    constexpr int kSteps = 4;
    const Outcome made = ExpectSameEveryWay(c, [imm](World& w, uint32_t entry) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t at = entry + kHandlerAt + imm;
            const int32_t value = 0x2000 + k, count = k == 2 ? kSteps : 1000;
            std::memcpy(w.contexts[k] + 0x40, &value, 4);
            std::memcpy(w.contexts[k] + 0x44, &at, 4);
            std::memcpy(w.contexts[k] + 0x48, &count, 4);
        }
    }, kSteps);
    EXPECT_EQ(made.errors, 0);
    int32_t last;
    std::memcpy(&last, world_.contexts[2] + 0x58, 4);
    EXPECT_EQ(last, 0x2002 + kSteps);   // the last step's value, stored into the code
}

// A handler that reads the words its entry laid on the stack through an address it works out
// (the host's return address, the message, the context, the globals, and below them the word
// of the stub's call) finds them as the interpreter lays them, in every form of the run.
TEST_F(RunUnits, AHandlerReadsTheWordsOfItsEntryAsTheInterpreterLaysThem) {
    Code c;
    c({0x8B, 0xCC, 0x03, 0x4F, 0x40});   // mov ecx, esp; add ecx, [edi+0x40] (0)
    const uint8_t at[] = {0x00, 0x04, 0x08, 0x0C, 0xFC};
    for (size_t k = 0; k < std::size(at); ++k) {
        c({0x8B, 0x41, at[k]});                                        // mov eax, [ecx + at]
        c({0x89, 0x47, static_cast<uint8_t>(0x10 + 4 * k)});          // mov [edi + 0x10 + 4k], eax
    }
    c({0xB8}).D(0)({0xC3});   // mov eax, 0; ret
    for (const machine::RunForm form : {machine::RunForm::kCode, machine::RunForm::kInline, machine::RunForm::kRecords}) {
        SCOPED_TRACE(static_cast<int>(form));
        const Outcome made = ExpectSameEveryWay(c, [](World&, uint32_t) {}, 4, form);
        EXPECT_EQ(made.errors, 0) << made.text;
        const uint32_t entry = PlaceAtAnEntry(c);
        RunSteps(entry, [](World&) {}, 2, true, true, form);
        EXPECT_TRUE(MadeForRuns(entry, C(0), G()));
        // The words are the entry's own: each context holds its own address.
        for (int k = 0; k < 3; ++k) {
            uint32_t context = 0;
            std::memcpy(&context, world_.contexts[k] + 0x18, 4);
            EXPECT_EQ(context, C(k));
        }
    }
}

// A unit made for runs that leaves a call to the machine at every step gives way to the
// handler's own unit after a few dozen, and the results stay the same: the handler calls the
// host where its context's word is set (for the first of the three contexts).
TEST_F(RunUnits, AUnitThatLeavesItsCallsEarlyGivesWay) {
    const uint32_t host = arena::AddressOf(arena::Allocate(8, true));
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(host)), &host_, 4);
    Code c;
    c({0x83, 0xBF}).D(0x40)({0x00, 0x74, 0x06});   // cmp dword [edi+0x40], 0; je over the call
    c({0xFF, 0x15}).D(host)({0xB8}).D(0)({0xC3});   // call [host]; mov eax, 0; ret
    const auto first = [](World& w, uint32_t) {
        const int32_t set = 1;
        std::memcpy(w.contexts[0] + 0x40, &set, 4);
    };
    constexpr int kSteps = 80;
    const Outcome made = ExpectSameEveryWay(c, first, kSteps);
    EXPECT_EQ(made.errors, 0);
    EXPECT_EQ(made.hostCalls, kSteps);
    const uint32_t entry = PlaceAtAnEntry(c);
    RunSteps(entry, [&](World& w) { first(w, entry); }, 8, true, true);
    EXPECT_TRUE(MadeForRuns(entry, C(0), G()));
    RunSteps(entry, [&](World& w) { first(w, entry); }, kSteps, true, true);
    EXPECT_FALSE(MadeForRuns(entry, C(0), G()));
}

// A handler that calls the host on every way before it could return (a branch lands short of
// the call, none past it) gets no unit made for runs, which would leave every call there: its
// calls go to its own unit from the first, with the same results.
TEST_F(RunUnits, AHandlerThatCallsTheHostBeforeItCouldReturnGetsNoUnitForRuns) {
    const uint32_t host = arena::AddressOf(arena::Allocate(8, true));
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(host)), &host_, 4);
    Code c;
    c({0x83, 0xBF}).D(0x40)({0x00, 0x74, 0x04});   // cmp dword [edi+0x40], 0; je over two moves
    c({0x89, 0xC0, 0x89, 0xC0});                    // mov eax, eax; mov eax, eax
    c({0xFF, 0x15}).D(host)({0xB8}).D(0)({0xC3});               // call [host]; mov eax, 0; ret
    constexpr int kSteps = 8;
    const Outcome made = ExpectSameEveryWay(c, [](World&, uint32_t) {}, kSteps);
    EXPECT_EQ(made.errors, 0);
    EXPECT_EQ(made.hostCalls, kSteps * static_cast<int>(std::size(world_.contexts)));   // every call of every context
    const uint32_t entry = PlaceAtAnEntry(c);
    RunSteps(entry, [](World&) {}, kSteps, true, true);
    EXPECT_FALSE(MadeForRuns(entry, C(0), G()));
}

// Words only host code reads (RunWord::hostOnly), and the object whose words wait: a call of a
// unit made for runs leaves them to its ways back. Handed back after its entry (the handler
// calls the host where its context's word is set: the second context), the call finds them
// made with its own values, and its object's words made by the pending maker; where every
// call is made, the run's end makes the last call's, and a run from past its last call none.
// Alike in every form of the run.
TEST_F(RunUnits, ACallOfAUnitForRunsFindsTheWordsOnlyHostCodeReadsMadeWhereItIsHandedBack) {
    using machine::EntryRunOutcome;
    using machine::RunWord;
    const uint32_t host = arena::AddressOf(arena::Allocate(8, true));
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(host)), &host_, 4);
    Code c;
    c({0x83, 0xBF}).D(0x40)({0x00, 0x74, 0x06});   // cmp dword [edi+0x40], 0; je over the call
    c({0xFF, 0x15}).D(host)({0xB8}).D(0)({0xC3});   // call [host]; mov eax, 0; ret
    const uint32_t entry = PlaceAtAnEntry(c);
    Machine& m = Machine::Get();
    m.SetTranslating(true);
    machine::gRunUnits = true;
    std::memset(world_.globals, 0, World::kGlobalsBytes);
    for (uint8_t* x : world_.contexts) std::memset(x, 0, World::kContextBytes);
    static uint64_t objectWord;
    static uint32_t tagWord, contextWord, settled;
    static std::vector<uint32_t> pendingMade;
    const auto hostOnly = [](RunWord::Kind kind, const void* at, uint8_t bytes, RunWord::From from, uint64_t value = 0) {
        RunWord w{kind, bytes, false, from, reinterpret_cast<uintptr_t>(at), value};
        w.hostOnly = true;
        return w;
    };
    const std::vector<RunWord> words = {
        {RunWord::kEntryChecks},
        {RunWord::kPending},
        hostOnly(RunWord::kSet, &objectWord, 8, RunWord::kObject),
        hostOnly(RunWord::kSet, &tagWord, 4, RunWord::kTag),
        hostOnly(RunWord::kSet, &contextWord, 4, RunWord::kContext),
        hostOnly(RunWord::kSettle, &settled, 4, RunWord::kValue, 0x55),
        {RunWord::kEntry},
        {RunWord::kOverUnlessMade},
    };
    const auto object = [this](int k) { return C(k) + 0x80; };
    const auto tag = [this](int k) { return C(k) + 0x90; };
    machine::HeldControlWord held;
    machine::EntryStretch stretch;
    Machine::EntryPlan plan(entry, 0);
    ASSERT_NO_FATAL_FAILURE(MakeUnitsForRuns(stretch, plan, entry));
    std::vector<machine::RunCall> calls;
    for (int k = 0; k < 3; ++k) calls.push_back({plan, C(k), object(k), tag(k), false});
    for (const machine::RunForm form : {machine::RunForm::kCode, machine::RunForm::kInline, machine::RunForm::kRecords}) {
        SCOPED_TRACE(static_cast<int>(form));
        machine::EntryRun run;
        run.SetPendingMaker([](void*, uint32_t o) { pendingMade.push_back(o); }, nullptr);
        ASSERT_TRUE(run.Make(calls, {words}, 0, G(), form));
        const int32_t set = 1, clear = 0;
        std::memcpy(world_.contexts[1] + 0x40, &set, 4);
        objectWord = tagWord = contextWord = settled = 0;
        pendingMade.clear();
        gHostCalls = 0;
        if (!stretch.Held()) stretch.Hold();
        EntryRunOutcome out = stretch.Run(run, 0);
        EXPECT_EQ(out.kind, EntryRunOutcome::kAfter);
        EXPECT_EQ(out.at, 1);
        EXPECT_EQ(objectWord, object(1));
        EXPECT_EQ(tagWord, tag(1));
        EXPECT_EQ(contextWord, C(1));
        EXPECT_EQ(settled, 0x55u);
        EXPECT_EQ(pendingMade, std::vector<uint32_t>{object(1)});
        stretch.FinishHandedBack(out);
        EXPECT_EQ(gHostCalls, 1);
        // Every call made.
        std::memcpy(world_.contexts[1] + 0x40, &clear, 4);
        objectWord = tagWord = contextWord = 0;
        pendingMade.clear();
        if (!stretch.Held()) stretch.Hold();
        out = stretch.Run(run, 0);
        EXPECT_EQ(out.kind, EntryRunOutcome::kDone);
        EXPECT_EQ(objectWord, object(2));
        EXPECT_EQ(tagWord, tag(2));
        EXPECT_EQ(contextWord, C(2));
        EXPECT_TRUE(pendingMade.empty());
        // A run from past its last call makes none, and leaves the words alone.
        objectWord = tagWord = contextWord = 0;
        if (!stretch.Held()) stretch.Hold();
        out = stretch.Run(run, 3);
        EXPECT_EQ(out.kind, EntryRunOutcome::kDone);
        EXPECT_EQ(objectWord, 0u);
        EXPECT_EQ(tagWord, 0u);
        EXPECT_EQ(contextWord, 0u);
    }
}

// A run of calls of units made for runs whose words begin with a gate (the word set where
// something may have changed what the gate's checks look at): the call the run begins from
// makes the gate as its body would, whichever call it is, and hands the call back at the
// check that fails, with its word. After a call of a unit made for runs, which sets no such
// word, a call finds it clear. Alike in every form of the run.
TEST_F(RunUnits, ARunBeginsWithTheGateOfItsFirstCallWhereverItBegins) {
    using machine::EntryRunOutcome;
    using machine::RunWord;
    Code c;
    c({0xB8}).D(0)({0xC3});   // mov eax, 0; ret
    const uint32_t entry = PlaceAtAnEntry(c);
    Machine& m = Machine::Get();
    m.SetTranslating(true);
    machine::gRunUnits = true;
    static uint8_t gate;
    static uint64_t checked;
    constexpr uint64_t kAsItMust = 0x1234;
    const auto word = [](RunWord::Kind kind, const void* at, uint8_t bytes, uint64_t value) {
        return RunWord{kind, bytes, false, RunWord::kValue, reinterpret_cast<uintptr_t>(at), value};
    };
    const std::vector<RunWord> words = {
        word(RunWord::kOnlyWhileSet, &gate, 1, 2),
        word(RunWord::kBackUnless, &checked, 8, kAsItMust),
        word(RunWord::kSet, &gate, 1, 0),
        {RunWord::kEntryChecks},
        {RunWord::kEntry},
    };
    machine::HeldControlWord held;
    machine::EntryStretch stretch;
    Machine::EntryPlan plan(entry, 0);
    ASSERT_NO_FATAL_FAILURE(MakeUnitsForRuns(stretch, plan, entry));
    std::vector<machine::RunCall> calls;
    for (int k = 0; k < 3; ++k) calls.push_back({plan, C(k), C(k), C(k), false});
    struct Case {
        uint8_t gate;
        uint64_t checked;
        EntryRunOutcome::Kind kind;
        int32_t word;       // of a call handed back
        uint8_t gateAfter;
    };
    const Case cases[] = {
        {1, kAsItMust + 1, EntryRunOutcome::kBefore, 1, 1},   // the check fails: handed back at it
        {1, kAsItMust, EntryRunOutcome::kDone, 0, 0},         // the check holds: the gate cleared
        {0, kAsItMust + 1, EntryRunOutcome::kDone, 0, 0},     // clear: nothing looked at
    };
    for (const machine::RunForm form : {machine::RunForm::kCode, machine::RunForm::kInline, machine::RunForm::kRecords}) {
        machine::EntryRun run;
        ASSERT_TRUE(run.Make(calls, {words}, 0, G(), form));
        for (const Case& k : cases) {
            for (const int32_t from : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "form " << static_cast<int>(form) << ", gate " << int{k.gate}
                                                << ", from " << from);
                gate = k.gate;
                checked = k.checked;
                if (!stretch.Held()) stretch.Hold();
                const EntryRunOutcome out = stretch.Run(run, from);
                EXPECT_EQ(out.kind, k.kind);
                if (k.kind == EntryRunOutcome::kBefore) {
                    EXPECT_EQ(out.at, from);
                    EXPECT_EQ(out.word, k.word);
                }
                EXPECT_EQ(gate, k.gateAfter);
            }
        }
    }
}

}  // namespace run_units_test
