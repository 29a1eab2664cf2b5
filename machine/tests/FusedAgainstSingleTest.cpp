// machine/tests/FusedAgainstSingleTest.cpp
// Programs built from the instruction shapes of the code generator's templates, run
// translated to host code, interpreted with fused ops and code epochs (the fast path), and
// interpreted with fusing off, where every instruction is decoded and run on its own. All
// runs must leave the same result, registers, flags, memory, instruction count, x87 stack
// and run-time error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "machine/Decoder.h"
#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/ArenaPoisoning.h"

namespace {

using machine::Machine;
using machine::EAX;
using machine::ECX;
using machine::EDX;
using machine::EBX;
using machine::ESP;
using machine::EBP;
using machine::ESI;
using machine::EDI;

// Condition codes as x86 numbers them.
enum Cc : uint8_t { O = 0, NO = 1, B = 2, AE = 3, E = 4, NE = 5, BE = 6, A = 7, S = 8, NS = 9, P = 10, L = 12, GE = 13, LE = 14, G = 15 };

// A small assembler: the instruction forms of the templates, memory operands as
// [base + disp32], branches to labels.
class Code {
public:
    Code& Bytes(std::initializer_list<uint8_t> b) {
        for (const uint8_t x : b) b_.push_back(x);
        return *this;
    }
    Code& D32(uint32_t v) {
        for (int k = 0; k < 4; ++k) b_.push_back(static_cast<uint8_t>(v >> (8 * k)));
        return *this;
    }
    Code& Mem(int reg, int base, int32_t disp) {   // mod 10, no SIB: base is never ESP
        b_.push_back(static_cast<uint8_t>(0x80 | reg << 3 | base));
        return D32(static_cast<uint32_t>(disp));
    }
    Code& MemIx(int reg, int base, int index, int scale, int32_t disp) {   // [base + index << scale + disp32]
        Bytes({static_cast<uint8_t>(0x84 | reg << 3), static_cast<uint8_t>(scale << 6 | index << 3 | base)});
        return D32(static_cast<uint32_t>(disp));
    }
    Code& MovRM(int reg, int base, int32_t disp) { Bytes({0x8B}); return Mem(reg, base, disp); }
    Code& MovMR(int base, int32_t disp, int reg) { Bytes({0x89}); return Mem(reg, base, disp); }
    // mov [base + disp8], imm32 (with a disp32 it would pass the 8 bytes of the vocabulary)
    Code& MovMI(int base, int8_t disp, uint32_t v) {
        Bytes({0xC7, static_cast<uint8_t>(0x40 | base), static_cast<uint8_t>(disp)});
        return D32(v);
    }
    Code& MovRI(int reg, uint32_t v) { Bytes({static_cast<uint8_t>(0xB8 + reg)}); return D32(v); }
    Code& ArithRI8(int digit, int reg, int8_t v) {   // 0 add, 5 sub, 7 cmp
        return Bytes({0x83, static_cast<uint8_t>(0xC0 | digit << 3 | reg), static_cast<uint8_t>(v)});
    }
    Code& CmpRR(int a, int b) { return Bytes({0x3B, static_cast<uint8_t>(0xC0 | a << 3 | b)}); }
    Code& AddRM(int reg, int base, int32_t disp) { Bytes({0x03}); return Mem(reg, base, disp); }
    Code& SetccMovzx(uint8_t cc, int r8, int dst) {
        return Bytes({0x0F, static_cast<uint8_t>(0x90 + cc), static_cast<uint8_t>(0xC0 | r8), 0x0F, 0xB6,
                      static_cast<uint8_t>(0xC0 | dst << 3 | r8)});
    }
    Code& DecM16(int base, int32_t disp) { Bytes({0x66, 0xFF}); return Mem(1, base, disp); }
    Code& CallM(int base, int32_t disp) { Bytes({0xFF}); return Mem(2, base, disp); }
    Code& PushM(int base, int32_t disp) { Bytes({0xFF}); return Mem(6, base, disp); }
    Code& X87(uint8_t opcode, int digit, int base, int32_t disp) { Bytes({opcode}); return Mem(digit, base, disp); }
    Code& ToFlags() { return Bytes({0x50, 0x9B, 0xDF, 0xE0, 0x9E, 0x58}); }   // push eax ... pop eax
    Code& LoadArg() { return Bytes({0x8B, 0x7C, 0x24, 0x04}); }                // mov edi, [esp + 4]

    Code& Label(int id) { labels_[id] = b_.size(); return *this; }
    Code& Jcc(uint8_t cc, int id) { Bytes({0x0F, static_cast<uint8_t>(0x80 + cc)}); return Rel(id); }
    Code& Jcc8(uint8_t cc, int8_t d) { return Bytes({static_cast<uint8_t>(0x70 + cc), static_cast<uint8_t>(d)}); }
    Code& Jmp(int id) { Bytes({0xE9}); return Rel(id); }
    Code& Call(int id) { Bytes({0xE8}); return Rel(id); }

    std::vector<uint8_t> Done() const {
        std::vector<uint8_t> b = b_;
        for (const auto& [at, id] : fixups_) {
            const uint32_t rel = static_cast<uint32_t>(labels_.at(id) - (at + 4));
            std::memcpy(&b[at], &rel, 4);
        }
        return b;
    }

private:
    Code& Rel(int id) {
        fixups_.emplace_back(b_.size(), id);
        return D32(0);
    }
    std::vector<uint8_t> b_;
    std::map<int, size_t> labels_;
    std::vector<std::pair<size_t, int>> fixups_;
};

// The data block the programs work on (EDI); the countdown's host call reloads the
// countdown word at offset 0x46 with 3, so that a loop calls it often.
constexpr size_t kDataBytes = 256;
uint8_t* gData = nullptr;
void ReloadCountdown() {
    const int16_t reload = 3;
    std::memcpy(gData + 0x46, &reload, 2);
}

template <typename T>
void Put(std::vector<uint8_t>& data, size_t at, T v) {
    std::memcpy(&data[at], &v, sizeof v);
}

// Where a test puts ESP, and whether its program runs there.
struct EspCase {
    const char* what;
    uint32_t esp;
    bool ok;
};

struct FusedOutcome {
    bool ok;
    uint32_t eax;
    std::vector<uint8_t> data;
    uint64_t instructions;
    size_t decoded;
    int depth;
    int16_t error;
    std::string text;
    uint32_t flags;
    uint16_t status;
};

class FusedAgainstSingle : public testing::Test {
protected:
    void SetUp() override {
        if (!gData) gData = static_cast<uint8_t*>(arena::Allocate(kDataBytes, true));
        poll_ = machine::RegisterHostCall(machine::Native<&ReloadCountdown>, "ReloadCountdown");
        machine::SetErrorReporter([](int16_t, const char*) {});
    }
    void TearDown() override {
        Machine::Get().SetFusing(true);
        machine::SetErrorReporter(nullptr);
    }
    // A fresh data block: zeros, the countdown's host address at 0x40 and the countdown.
    std::vector<uint8_t> Data() const {
        std::vector<uint8_t> d(kDataBytes, 0);
        Put(d, 0x40, poll_);
        Put<int16_t>(d, 0x46, 3);
        return d;
    }
    // Runs the program (copied to `code` afresh: a program may change itself) with the data
    // block's address as its argument, or with (message, data block, data block + 128) as
    // block code is called when `message` is given.
    static FusedOutcome RunOnce(uint32_t code, const std::vector<uint8_t>& program, const std::vector<uint8_t>& data,
                           int32_t message) {
        Machine& m = Machine::Get();
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(code)), program.data(), program.size());
        m.CodeChanged(code, static_cast<uint32_t>(program.size()));
        std::memcpy(gData, data.data(), kDataBytes);
        m.ClearError();
        const uint64_t before = m.InstructionCount();
        const size_t decodedBefore = m.DecodedCount();
        const uint32_t arg = arena::AddressOf(gData);
        const uint32_t blockArgs[] = {static_cast<uint32_t>(message), arg, arg + 128};
        const std::span<const uint32_t> args(blockArgs + (message < 0 ? 1 : 0), message < 0 ? 1 : 3);
        const bool ok = m.Call(code, args);
        return {ok, m.Eax(), std::vector<uint8_t>(gData, gData + kDataBytes), m.InstructionCount() - before,
                m.DecodedCount() - decodedBefore, m.Depth(), m.ErrorNumber(), m.ErrorText(), m.ConditionFlags(),
                m.StatusWord()};
    }
    // Runs the program fused and single; answers the fused outcome.
    static FusedOutcome ExpectSame(const std::vector<uint8_t>& program, const std::vector<uint8_t>& data,
                              int32_t message = -1) {
        void* p = arena::Allocate(program.size() + 128, true);
        const uint32_t code = arena::AddressOf(p);
        Machine& m = Machine::Get();
        const bool translating = m.Translating();
        m.SetTranslating(true);
        const size_t unitsBefore = m.TranslatedCount();
        const FusedOutcome translated = RunOnce(code, program, data, message);
        const FusedOutcome reused = RunOnce(code, program, data, message);   // the units run again
        // Code that runs to its end was translated (the entry stub alone runs as one op).
        if (translated.ok) {
            EXPECT_GT(m.TranslatedCount(), unitsBefore);
        }
        m.SetTranslating(false);
        m.SetFusing(true);
        const FusedOutcome fused = RunOnce(code, program, data, message);
        const FusedOutcome again = RunOnce(code, program, data, message);   // decoded code reused
        m.SetFusing(false);
        const FusedOutcome single = RunOnce(code, program, data, message);
        m.SetFusing(true);
        m.SetTranslating(translating);
        arena::Free(p);
        for (const FusedOutcome* o : {&translated, &reused, &fused, &again}) {
            EXPECT_EQ(o->ok, single.ok);
            EXPECT_EQ(o->eax, single.eax);
            EXPECT_EQ(o->data, single.data);
            EXPECT_EQ(o->depth, single.depth);
            EXPECT_EQ(o->error, single.error);
            EXPECT_EQ(o->text, single.text);
            EXPECT_EQ(o->status, single.status);
            // A fused op that faults counts the instructions it stands for.
            if (single.ok) {
                EXPECT_EQ(o->instructions, single.instructions);
                EXPECT_EQ(o->flags, single.flags);
            }
        }
        EXPECT_LE(fused.decoded, single.decoded);
        return translated;
    }
    // Runs a program whose ESP the data block's word at 0x24 gives, once with each of `cases`.
    // `fill` puts the program's own words into the data block; `ran` looks at an outcome
    // that ran.
    template <class Fill, class Ran>
    void WithEspMoved(const std::vector<uint8_t>& program, const std::vector<EspCase>& cases, Fill fill, Ran ran) {
        for (const EspCase& k : cases) {
            SCOPED_TRACE(k.what);
            auto d = Data();
            Put(d, 0x24, k.esp);
            fill(d);
            const FusedOutcome o = ExpectSame(program, d);
            EXPECT_EQ(o.ok, k.ok) << o.error << " " << o.text;
            if (o.ok) ran(o);
        }
    }
    // ESP well inside the stack, at its limit with room for `room` bytes (`roomWhat`), at the
    // limit itself, in the data block and outside the arena: a program that needs `room`
    // bytes of stack runs in the first, second and fourth.
    static std::vector<EspCase> EspPlaces(const char* roomWhat, uint32_t room) {
        const uint32_t low = machine::Stack().low;
        return {{"inside the stack", low + 0x1000, true},
                {roomWhat, low + room, true},
                {"at the stack's limit", low, false},
                {"in the data block", arena::AddressOf(gData) + 0xF0, true},
                {"outside the arena", 0x1000, false}};
    }
    uint32_t poll_ = 0;
};

// sum = 0; for (i = 1; i <= n; i++) sum += i * 0.5, with the countdown and its host call
// on every pass: n at [edi], the sum at [edi + 8], 0.5 at [edi + 16]; answers i.
std::vector<uint8_t> CountedLoop() {
    Code c;
    c.LoadArg().Bytes({0xC8, 0x20, 0x00, 0x00}).MovRI(EDX, 1).MovMR(EBP, -12, EDX);
    c.Label(0).DecM16(EDI, 0x46).Jcc8(NS, 6).CallM(EDI, 0x40);
    c.MovRM(EDX, EBP, -12).MovRM(EBX, EDI, 0).CmpRR(EDX, EBX).SetccMovzx(LE, EAX, EDX).ArithRI8(7, EDX, 0).Jcc(E, 1);
    c.X87(0xDB, 0, EBP, -12).X87(0xDC, 1, EDI, 16).X87(0xDC, 0, EDI, 8).X87(0xDD, 3, EDI, 8);
    c.MovRM(EDX, EBP, -12).ArithRI8(0, EDX, 1).MovMR(EBP, -12, EDX).Jmp(0);
    c.Label(1).MovRM(EAX, EBP, -12).Bytes({0xC9, 0xC3});
    return c.Done();
}

TEST_F(FusedAgainstSingle, CountedLoops) {
    for (const int32_t n : {0, 1, 2, 7, 300}) {
        SCOPED_TRACE(testing::Message() << "n " << n);
        auto data = Data();
        Put(data, 0, n);
        Put(data, 16, 0.5);
        const FusedOutcome o = ExpectSame(CountedLoop(), data);
        EXPECT_TRUE(o.ok);
        double sum;
        std::memcpy(&sum, &o.data[8], 8);
        EXPECT_EQ(sum, 0.25 * n * (n + 1.0));
        EXPECT_EQ(o.eax, static_cast<uint32_t>(n + 1));
    }
}

// The comparison run and the update run of the code generator with every condition,
// then the flags they leave, read by a setcc after the branch.
TEST_F(FusedAgainstSingle, BranchesOnComparisonsAndUpdates) {
    const uint32_t values[] = {0, 1, 5, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x100};
    const uint8_t ccs[] = {O, B, AE, E, NE, BE, A, S, NS, P, L, GE, LE, G};
    int runs = 0;
    for (const uint8_t set : ccs) {
        for (const uint8_t branch : {E, NE, L, A}) {
            for (const uint8_t after : {B, O, P, S}) {
                // mov edx, [edi]; mov ebx, [edi + 4]; cmp edx, ebx; setcc al; movzx edx, al;
                // cmp edx, 0; jcc; then setcc on the flags left, on both paths
                Code cmp;
                cmp.LoadArg().MovRM(EDX, EDI, 0).MovRM(EBX, EDI, 4).CmpRR(EDX, EBX).SetccMovzx(set, EAX, EDX);
                cmp.ArithRI8(7, EDX, 0).Jcc(branch, 1).MovMI(EDI, 8, 1).SetccMovzx(after, ECX, EAX).Bytes({0xC3});
                cmp.Label(1).MovMI(EDI, 8, 2).SetccMovzx(after, ECX, EAX).Bytes({0xC3});
                // mov edx, [edi]; add/sub edx, imm; mov [edi + 12], edx; jcc; setcc
                Code upd;
                upd.LoadArg().MovRM(EDX, EDI, 0).ArithRI8(set & 1 ? 0 : 5, EDX, set & 2 ? 1 : -1).MovMR(EDI, 12, EDX);
                upd.Jcc(set, 1).MovMI(EDI, 8, 1).SetccMovzx(after, ECX, EAX).Bytes({0xC3});
                upd.Label(1).MovMI(EDI, 8, 2).SetccMovzx(after, ECX, EAX).Bytes({0xC3});
                for (const uint32_t a : values) {
                    for (const uint32_t b : {values[1], values[4], values[6]}) {
                        SCOPED_TRACE(testing::Message() << a << " ? " << b << " setcc " << int(set) << " jcc "
                                                        << int(branch) << " then " << int(after));
                        auto data = Data();
                        Put(data, 0, a);
                        Put(data, 4, b);
                        EXPECT_TRUE(ExpectSame(cmp.Done(), data).ok);
                        if (branch == E && b == values[1]) {
                            EXPECT_TRUE(ExpectSame(upd.Done(), data).ok);
                        }
                        ++runs;
                    }
                }
            }
        }
    }
    EXPECT_GT(runs, 0);
}

// The same runs with index registers in their memory operands, and the countdown's
// dec word with every kind of branch after it; a setcc after each branch reads the flags
// left (dec keeps the carry of the compare before it).
TEST_F(FusedAgainstSingle, IndexedOperandsAndCountdowns) {
    struct Form { uint8_t set, branch, after; };
    const Form forms[] = {{L, E, B}, {G, NE, O}, {AE, L, S}, {BE, A, P}};
    const uint32_t values[] = {0, 1, 0xFFFFFFFF, 0x80000000, 0x7FFF8000};
    for (const Form& f : forms) {
        // esi = 1. mov edx, [edi + esi*4]; mov ebx, [edi + esi*8 - 8]; cmp; setcc; movzx; cmp; jcc;
        // mov edx, [edi + esi*4 + 8]; add edx, 1; mov [edi + esi*8 + 16], edx;
        // fild [edi + esi*4]; fmul [edi + esi*8 + 24]; fadd [edi + 40]; fstp [edi + esi*8 + 40]
        Code c;
        c.LoadArg().MovRI(ESI, 1);
        c.Bytes({0x8B}).MemIx(EDX, EDI, ESI, 2, 0).Bytes({0x8B}).MemIx(EBX, EDI, ESI, 3, -8).CmpRR(EDX, EBX);
        c.SetccMovzx(f.set, EAX, EDX).ArithRI8(7, EDX, 0).Jcc(f.branch, 1);
        c.Bytes({0x8B}).MemIx(EDX, EDI, ESI, 2, 8).ArithRI8(0, EDX, 1).Bytes({0x89}).MemIx(EDX, EDI, ESI, 3, 16);
        c.Bytes({0xDB}).MemIx(0, EDI, ESI, 2, 0).Bytes({0xDC}).MemIx(1, EDI, ESI, 3, 24).X87(0xDC, 0, EDI, 40);
        c.Bytes({0xDD}).MemIx(3, EDI, ESI, 3, 40);
        // mov edx, [edi + 4]; cmp edx, ebx; dec word [edi + 0x46]; js; setb; setcc; then the dec through esi with
        // the other branches
        c.Label(1).MovRM(EDX, EDI, 4).CmpRR(EDX, EBX).DecM16(EDI, 0x46).Jcc(S, 2);
        c.MovMI(EDI, 56, 1).Label(2).SetccMovzx(B, ECX, EAX).MovMR(EDI, 60, EAX);
        c.SetccMovzx(f.after, ECX, EAX).MovMR(EDI, 76, EAX);
        c.CmpRR(EBX, EDX).Bytes({0x66, 0xFF}).MemIx(1, EDI, ESI, 1, 0x44).Jcc(f.branch, 3).MovMI(EDI, 64, 1).Label(3);
        c.SetccMovzx(f.after, ECX, EAX).MovMR(EDI, 68, EAX).DecM16(EDI, 0x46).Jcc(f.set, 4).MovMI(EDI, 72, 1);
        c.Label(4).SetccMovzx(B, ECX, EAX).Bytes({0xC3});
        for (const uint32_t a : values) {
            for (const int16_t countdown : {int16_t{0}, int16_t{1}, int16_t{2}, int16_t{-32768}, int16_t{-32767}, int16_t{-1}}) {
                SCOPED_TRACE(testing::Message() << "setcc " << int(f.set) << " jcc " << int(f.branch) << " value " << a
                                                << " countdown " << countdown);
                auto data = Data();
                Put(data, 0, a);
                Put(data, 4, values[(a + 1) % 5]);
                Put(data, 12, a);
                Put(data, 32, 0.5);
                Put(data, 40, 2.25);
                Put<int16_t>(data, 0x46, countdown);
                EXPECT_TRUE(ExpectSame(c.Done(), data).ok);
            }
        }
    }
}

// A recursive sum through call, enter, push, compare-and-branch, leave and ret.
TEST_F(FusedAgainstSingle, Calls) {
    Code c;
    c.LoadArg().PushM(EDI, 0).Call(0).Bytes({0x81, 0xC4}).D32(4).MovMR(EDI, 4, EAX).Bytes({0xC3});
    c.Label(0).Bytes({0xC8, 0x00, 0x00, 0x00}).MovRM(EDX, EBP, 8).ArithRI8(7, EDX, 0).Jcc(NE, 1);
    c.MovRI(EAX, 0).Bytes({0xC9, 0xC3});
    c.Label(1).ArithRI8(5, EDX, 1).Bytes({0x52}).Call(0).Bytes({0x81, 0xC4}).D32(4).AddRM(EAX, EBP, 8);
    c.Bytes({0xC9, 0xC3});
    for (const int32_t n : {0, 1, 10, 200}) {
        SCOPED_TRACE(testing::Message() << "n " << n);
        auto data = Data();
        Put(data, 0, n);
        const FusedOutcome o = ExpectSame(c.Done(), data);
        EXPECT_TRUE(o.ok);
        uint32_t result;
        std::memcpy(&result, &o.data[4], 4);
        EXPECT_EQ(result, static_cast<uint32_t>(n * (n + 1) / 2));
    }
}

// A run of pushes and a call (checked for room once, at its first push) with ESP moved to
// where the program is told: well inside the stack, at its limit with room for every slot
// or for only some, outside the stack in the data block, and outside the arena; and a push
// of memory outside the arena in the middle of the run. What the pushes stored is copied
// into the data block.
TEST_F(FusedAgainstSingle, RunsOfPushesNearTheStacksEnds) {
    Code c;
    c.LoadArg().MovMR(EDI, 0x20, ESP).MovRM(ESP, EDI, 0x24).MovRM(ECX, EDI, 0x28);
    c.Bytes({0x68}).D32(0x11).MovRI(EAX, 0x22).Bytes({0x50}).PushM(ECX, 0).Bytes({0x68}).D32(0x44);
    c.Bytes({0x8B, 0xD4}).MovRM(EAX, EDX, 0).MovMR(EDI, 0x30, EAX).MovRM(EAX, EDX, 4).MovMR(EDI, 0x34, EAX);
    c.MovRM(EAX, EDX, 8).MovMR(EDI, 0x38, EAX).MovRM(EAX, EDX, 12).MovMR(EDI, 0x3C, EAX);
    c.Bytes({0x68}).D32(0x55).Call(0).Label(0).Bytes({0x5B, 0x5B}).MovMR(EDI, 0x2C, EBX);
    c.Bytes({0x8B, 0xC4, 0x2B, 0xC2}).MovMR(EDI, 0x48, EAX);   // mov eax, esp; sub eax, edx
    c.MovRM(ESP, EDI, 0x20).MovRI(EAX, 1).Bytes({0xC3});
    const uint32_t low = machine::Stack().low;
    const uint32_t data = arena::AddressOf(gData);
    struct Case {
        const char* what;
        uint32_t esp, pushed;
        bool ok;
    };
    const Case cases[] = {
        {"inside the stack", low + 0x1000, data, true},
        {"room for every slot", low + 24, data, true},
        {"no room for the call's slot", low + 20, data, false},
        {"no room for the third push", low + 8, data, false},
        {"at the stack's limit", low, data, false},
        {"in the data block", data + 0xF0, data, true},
        {"outside the arena", 0x1000, data, false},
        {"a push of memory outside the arena", low + 0x1000, 0x1000, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto d = Data();
        Put(d, 0, 0x33u);
        Put(d, 0x24, k.esp);
        Put(d, 0x28, k.pushed);
        const FusedOutcome o = ExpectSame(c.Done(), d);
        EXPECT_EQ(o.ok, k.ok) << o.error << " " << o.text;
        if (o.ok) {
            uint32_t slots[4];
            std::memcpy(slots, &o.data[0x30], 16);
            EXPECT_EQ(slots[0], 0x44u);
            EXPECT_EQ(slots[1], 0x33u);
            EXPECT_EQ(slots[2], 0x22u);
            EXPECT_EQ(slots[3], 0x11u);
        }
    }
}

// Pushes of immediates and registers side by side, `push esp` among them (it pushes ESP as
// the pushes before it left it), with ESP moved as in the test above. What they stored is
// copied into the data block, and how far below the pushed ESP the last push left ESP.
TEST_F(FusedAgainstSingle, PushesSideBySideNearTheStacksEnds) {
    Code c;
    c.LoadArg().MovMR(EDI, 0x20, ESP).MovRM(ESP, EDI, 0x24).MovRI(EAX, 0x22).MovRI(EBX, 0x33);
    c.Bytes({0x68}).D32(0x11).Bytes({0x50, 0x54, 0x53, 0x68}).D32(0x44);   // push 0x11; eax; esp; ebx; 0x44
    c.Bytes({0x8B, 0xD4});                                                  // mov edx, esp
    for (int k = 0; k < 5; ++k) c.MovRM(EAX, EDX, 4 * k).MovMR(EDI, 0x30 + 4 * k, EAX);
    c.MovRM(EAX, EDX, 8).Bytes({0x2B, 0xC2}).MovMR(EDI, 0x48, EAX);         // [edx + 8] - edx
    c.MovRM(ESP, EDI, 0x20).MovRI(EAX, 1).Bytes({0xC3});
    const uint32_t low = machine::Stack().low;
    const std::vector<EspCase> cases = {
        {"inside the stack", low + 0x1000, true},
        {"room for every push", low + 20, true},
        {"no room for the last push", low + 16, false},
        {"room for the first push alone", low + 4, false},
        {"in the data block", arena::AddressOf(gData) + 0xF0, true},
        {"outside the arena", 0x1000, false},
    };
    WithEspMoved(c.Done(), cases, [](std::vector<uint8_t>&) {}, [](const FusedOutcome& o) {
        uint32_t slots[5], below, esp;
        std::memcpy(slots, &o.data[0x30], sizeof slots);
        std::memcpy(&below, &o.data[0x48], 4);
        std::memcpy(&esp, &o.data[0x24], 4);
        EXPECT_EQ(slots[0], 0x44u);
        EXPECT_EQ(slots[1], 0x33u);
        EXPECT_EQ(slots[2], esp - 8);
        EXPECT_EQ(slots[3], 0x22u);
        EXPECT_EQ(slots[4], 0x11u);
        EXPECT_EQ(below, 12u);
    });
}

// The compiler's way to a real constant kept in its code: call over the 8 bytes to a pop
// of their address, then fld through it, with ESP moved as in the tests above. The real,
// the word the call left below ESP and its distance from the popped address are stored.
TEST_F(FusedAgainstSingle, AConstantsAddressTakenByACallAndAPop) {
    Code c;
    c.LoadArg().MovMR(EDI, 0x20, ESP).MovRM(ESP, EDI, 0x24);
    const double constant = 2.5;
    uint8_t bytes[8];
    std::memcpy(bytes, &constant, 8);
    c.Bytes({0xE8}).D32(8);
    for (const uint8_t b : bytes) c.Bytes({b});
    c.Bytes({0x5A, 0xDD, 0x02}).X87(0xDD, 3, EDI, 0x30);              // pop edx; fld qword [edx]; fstp
    c.Bytes({0x8B, 0xCC}).MovRM(EAX, ECX, -4).MovMR(EDI, 0x38, EAX);  // the word below ESP
    c.Bytes({0x2B, 0xD0}).MovMR(EDI, 0x3C, EDX);                      // edx - that word
    c.MovRM(ESP, EDI, 0x20).MovRI(EAX, 1).Bytes({0xC3});
    const auto nothing = [](std::vector<uint8_t>&) {};
    WithEspMoved(c.Done(), EspPlaces("room for the call's slot", 4), nothing, [&](const FusedOutcome& o) {
        double loaded;
        uint32_t distance;
        std::memcpy(&loaded, &o.data[0x30], 8);
        std::memcpy(&distance, &o.data[0x3C], 4);
        EXPECT_EQ(loaded, constant);
        EXPECT_EQ(distance, 0u);
    });
}

// A real compare's flags sequence (its push and pop of EAX) with ESP moved as in the tests
// above: the compare's outcome, and the word the push left below ESP, are stored.
TEST_F(FusedAgainstSingle, ARealComparesFlagsSequenceNearTheStacksEnds) {
    Code c;
    c.LoadArg().MovMR(EDI, 0x20, ESP).MovRM(ESP, EDI, 0x24).MovRI(EAX, 0x5A5A5A5A);
    c.X87(0xDD, 0, EDI, 0x30).X87(0xDC, 3, EDI, 0x38).ToFlags().SetccMovzx(B, EBX, EDX).MovMR(EDI, 0x40, EDX);
    c.Bytes({0x8B, 0xCC}).MovRM(EDX, ECX, -4).MovMR(EDI, 0x44, EDX);   // mov ecx, esp: the word below ESP
    c.MovRM(ESP, EDI, 0x20).MovRI(EAX, 1).Bytes({0xC3});
    const auto reals = [](std::vector<uint8_t>& d) {
        Put(d, 0x30, 1.0);
        Put(d, 0x38, 2.0);
    };
    WithEspMoved(c.Done(), EspPlaces("room for the push", 4), reals, [](const FusedOutcome& o) {
        uint32_t below, less;
        std::memcpy(&less, &o.data[0x40], 4);
        std::memcpy(&below, &o.data[0x44], 4);
        EXPECT_EQ(less, 1u);   // 1 < 2
        EXPECT_EQ(below, 0x5A5A5A5Au);
    });
}

// lea into each register, with a base, an index, both, ESP as the base and neither; a sum
// that wraps past 2^32. Each result is stored into the data block.
TEST_F(FusedAgainstSingle, LoadsOfAddressesIntoEachRegister) {
    Code c;
    c.LoadArg().MovRI(EBX, 0x1000).MovRI(ECX, 3);
    c.Bytes({0x8D}).MemIx(EAX, EBX, ECX, 2, 0x10).MovMR(EDI, 0x30, EAX);            // [ebx + ecx * 4 + 0x10]
    c.Bytes({0x8D, 0x04 | EDX << 3, 3 << 6 | ECX << 3 | 5}).D32(0xFFFFFFE0u);       // [ecx * 8 - 0x20]
    c.MovMR(EDI, 0x34, EDX);
    c.Bytes({0x8D, 0x05 | ESI << 3}).D32(0x12345678).MovMR(EDI, 0x38, ESI);         // [0x12345678]
    c.Bytes({0x8D}).MemIx(EBP, ESP, 4, 0, 8).Bytes({0x8B, 0xC5, 0x2B, 0xC4});       // [esp + 8]; eax = ebp - esp
    c.MovMR(EDI, 0x3C, EAX);
    c.Bytes({0x8D}).MemIx(ECX, ECX, EBX, 1, -8).MovMR(EDI, 0x40, ECX);               // [ecx + ebx * 2 - 8]
    c.Bytes({0x8D}).Mem(EBX, EBX, -0x1001).MovMR(EDI, 0x44, EBX);                    // wraps to -1
    c.Bytes({0x8D}).Mem(EDI, EDI, 0x50).MovMR(EDI, 0, EBX);                          // edi moves on
    c.MovRI(EAX, 1).Bytes({0xC3});
    const FusedOutcome o = ExpectSame(c.Done(), Data());
    ASSERT_TRUE(o.ok) << o.text;
    const uint32_t expected[] = {0x101C, 0xFFFFFFF8u, 0x12345678, 8, 0x1FFB, 0xFFFFFFFFu};
    for (size_t k = 0; k < std::size(expected); ++k) {
        uint32_t v;
        std::memcpy(&v, &o.data[0x30 + 4 * k], 4);
        EXPECT_EQ(v, expected[k]) << "lea " << k;
    }
    uint32_t moved;
    std::memcpy(&moved, &o.data[0x50], 4);
    EXPECT_EQ(moved, 0xFFFFFFFFu);
}

// x87 runs with real and integer memory operands, compares to flags, ftst and fistp, on
// ordinary values, zero divisors, infinities and not-a-number.
TEST_F(FusedAgainstSingle, X87Runs) {
    Code c;
    c.LoadArg();
    // fld a; fmul b; fadd c; fsub d; fdiv e; fchs; fstp [edi + 40]
    c.X87(0xDD, 0, EDI, 0).X87(0xDC, 1, EDI, 8).X87(0xDC, 0, EDI, 16).X87(0xDC, 4, EDI, 24).X87(0xDC, 6, EDI, 32);
    c.Bytes({0xD9, 0xE0}).X87(0xDD, 3, EDI, 40);
    // fild i; fiadd j; fimul k; fisub i; fidiv j; fstp [edi + 64]
    c.X87(0xDB, 0, EDI, 48).X87(0xDA, 0, EDI, 52).X87(0xDA, 1, EDI, 56).X87(0xDA, 4, EDI, 48).X87(0xDA, 6, EDI, 52);
    c.X87(0xDD, 3, EDI, 64);
    // fld a; fcomp b; to flags; setb; seta; sete; setp into bytes 72..75
    for (const uint8_t cc : {B, A, E, P}) {
        c.X87(0xDD, 0, EDI, 0).X87(0xDC, 3, EDI, 8).ToFlags().SetccMovzx(cc, EAX, EDX).MovMR(EDI, 72 + 4 * (cc & 3), EDX);
    }
    // fild i; ficomp j; to flags; setl... (jb over a store)
    c.X87(0xDB, 0, EDI, 48).X87(0xDA, 3, EDI, 52).ToFlags().Jcc(B, 0).MovMI(EDI, 88, 7).Label(0);
    // fld [edi + 40]; ftst; to flags; fstp st(0); setne bl; movzx edx, bl (template 74)
    c.X87(0xDD, 0, EDI, 40).Bytes({0xD9, 0xE4}).ToFlags().Bytes({0xDD, 0xD8}).SetccMovzx(NE, EBX, EDX);
    c.MovMR(EDI, 92, EDX);
    // fld [edi + 64]; fistp [edi + 96]
    c.X87(0xDD, 0, EDI, 64).X87(0xDB, 3, EDI, 96).MovRI(EAX, 1).Bytes({0xC3});

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double a, b, c, d, e; int32_t i, j, k; };
    const Case cases[] = {
        {1.5, 2.0, 3.0, 0.25, 7.0, 3, 4, 5},
        {-2.0, -2.0, 1e300, 1e300, 1e-300, -7, 2, 1000},
        {0.1, 0.2, 0.3, 0.4, 0.0, 0, 0, 0},          // divisions by zero
        {inf, 0.0, 1.0, inf, 2.0, INT32_MIN, -1, 3},   // inf * 0, overflow of fistp
        {nan, 1.0, 2.0, 3.0, 4.0, 1, 1, 1},            // unordered compares
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a << " " << k.b << " " << k.e << " " << k.i << " " << k.j);
        auto data = Data();
        Put(data, 0, k.a);
        Put(data, 8, k.b);
        Put(data, 16, k.c);
        Put(data, 24, k.d);
        Put(data, 32, k.e);
        Put(data, 48, k.i);
        Put(data, 52, k.j);
        Put(data, 56, k.k);
        const FusedOutcome o = ExpectSame(c.Done(), data);
        EXPECT_TRUE(o.ok) << o.text;
        EXPECT_EQ(o.depth, 0);
    }
}

// A shift by more than one: the overflow flag read by seto, and the flags written over by
// an add before anything reads them, for results that keep or change the sign and carries
// of 0 and 1.
TEST_F(FusedAgainstSingle, ShiftsByMoreThanOne) {
    Code read;
    read.LoadArg().MovRM(EAX, EDI, 0).Bytes({0xC1, 0xE0, 0x02}).SetccMovzx(O, EDX, EBX).MovMR(EDI, 8, EBX);
    read.SetccMovzx(B, EDX, EBX).MovMR(EDI, 12, EBX).MovMR(EDI, 4, EAX).MovRI(EAX, 1).Bytes({0xC3});
    Code dead;
    dead.LoadArg().MovRM(EAX, EDI, 0).Bytes({0xC1, 0xE0, 0x03, 0x8B, 0xC8}).ArithRI8(0, ECX, 5);
    dead.MovMR(EDI, 4, ECX).MovRI(EAX, 1).Bytes({0xC3});
    for (const Code* c : {&read, &dead}) {
        for (const uint32_t v : {1u, 0x20000000u, 0x40000000u, 0xC0000000u, 0xE0000000u, 0x7FFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << (c == &read ? "read " : "dead ") << std::hex << v);
            auto data = Data();
            Put(data, 0, v);
            const FusedOutcome o = ExpectSame(c->Done(), data);
            EXPECT_TRUE(o.ok) << o.text;
        }
    }
}

// A result stored into a temporary of the frame and loaded back soon after, as the compiler
// does: a*b, then +c, pass through [ebp - 8] and [ebp - 16], the sum is multiplied by d, and
// the first is compared with b; for ordinary doubles, ones that overflow or underflow on the
// store, denormals, -0, infinities and not-a-number, under each precision control. The load
// follows its store at once, after loads of addresses and arithmetic that leave both alone,
// or after a load through an address from [edi + 48] (inside the arena, or outside: the
// call ends there with the stored real off the x87 stack).
TEST_F(FusedAgainstSingle, AResultStoredIntoTheFrameAndLoadedBack) {
    enum class Between { Nothing, Registers, LoadThroughAddress };
    auto program = [](Between between) {
        Code c;
        c.LoadArg().Bytes({0xC8, 0x10, 0x00, 0x00});
        c.X87(0xDD, 0, EDI, 0).X87(0xDC, 1, EDI, 8).X87(0xDD, 3, EBP, -8);
        if (between == Between::Registers) c.MovRM(EAX, EDI, 48).ArithRI8(0, EAX, 8).CmpRR(EAX, EDX);
        if (between == Between::LoadThroughAddress) c.MovRM(ECX, EDI, 48).MovRM(EDX, ECX, 0);
        c.X87(0xDD, 0, EBP, -8);
        c.X87(0xDC, 0, EDI, 16).X87(0xDD, 3, EBP, -16);
        if (between != Between::Nothing) c.MovRM(EBX, EDI, 32).Bytes({0x8D, 0x5B, 0x04});   // lea ebx, [ebx + 4]
        c.X87(0xDD, 0, EBP, -16).X87(0xDC, 1, EDI, 40);
        c.X87(0xDD, 3, EDI, 24);
        c.X87(0xDD, 0, EBP, -8).X87(0xDC, 3, EDI, 8).ToFlags().SetccMovzx(B, EAX, EDX).MovMR(EDI, 32, EDX);
        c.MovRI(EAX, 1).Bytes({0xC9, 0xC3});
        return c.Done();
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double cases[][4] = {
        {1.5, 2.0, 0.25, 3.0},       {1.0 / 3, 3.0, -1.0, 1.0},   {1e300, 1e300, -inf, 1.0},
        {1e-300, 1e-300, 0.0, 1e300}, {1e-300, 1e-10, 0.0, 1.0},  {-0.0, 1.0, -0.0, 1.0},
        {inf, 2.0, -inf, 1.0},       {nan, 1.0, 2.0, 3.0},        {2.2250738585072014e-308, 1.0, 0.0, 0.5},
        {1.7976931348623157e308, 1.0, 1.0, 2.0},
    };
    struct Shape {
        Between between;
        bool addressInside;
    };
    const Shape shapes[] = {{Between::Nothing, true}, {Between::Registers, true},
                            {Between::LoadThroughAddress, true}, {Between::LoadThroughAddress, false}};
    Machine& m = Machine::Get();
    const uint16_t cw = m.ControlWord();
    for (const Shape& shape : shapes) {
        for (const uint16_t control : {uint16_t{0x027F}, uint16_t{0x037F}, uint16_t{0x007F}}) {
            for (const auto& k : cases) {
                SCOPED_TRACE(testing::Message() << "between " << static_cast<int>(shape.between) << " inside "
                                                << shape.addressInside << " " << std::hex << control << std::dec
                                                << " " << k[0] << " " << k[1] << " " << k[2] << " " << k[3]);
                auto data = Data();
                Put(data, 0, k[0]);
                Put(data, 8, k[1]);
                Put(data, 16, k[2]);
                Put(data, 40, k[3]);
                Put(data, 48, shape.addressInside ? arena::AddressOf(gData) + 128 : 0x1000u);
                m.SetControlWord(control);
                const FusedOutcome o = ExpectSame(program(shape.between), data);
                m.SetControlWord(cw);
                EXPECT_EQ(o.ok, shape.addressInside) << o.text;
                EXPECT_EQ(o.depth, 0);
            }
        }
    }
}

// The same store and load with reals held beneath it, up to the x87 stack's last free
// register: where one more would not fit, the load is made as written.
TEST_F(FusedAgainstSingle, AResultLoadedBackBeneathHeldReals) {
    auto program = [](int held) {
        Code c;
        c.LoadArg().Bytes({0xC8, 0x10, 0x00, 0x00});
        for (int k = 0; k < held; ++k) c.X87(0xDD, 0, EDI, 16);
        // fld a; fmul b; fstp [ebp - 8]; fld [ebp - 8]; fadd c; fstp [edi + 24]
        c.X87(0xDD, 0, EDI, 0).X87(0xDC, 1, EDI, 8).X87(0xDD, 3, EBP, -8).X87(0xDD, 0, EBP, -8);
        c.X87(0xDC, 0, EDI, 16).X87(0xDD, 3, EDI, 24);
        for (int k = 0; k < held; ++k) c.Bytes({0xDD, 0xD8});   // fstp st(0)
        c.MovRI(EAX, 1).Bytes({0xC9, 0xC3});
        return c.Done();
    };
    Machine& m = Machine::Get();
    const uint16_t cw = m.ControlWord();
    for (int held = 0; held <= 6; ++held) {
        for (const uint16_t control : {uint16_t{0x027F}, uint16_t{0x037F}}) {
            for (const double a : {1.5, 1.0 / 3, 1e-300}) {
                SCOPED_TRACE(testing::Message() << "held " << held << " " << std::hex << control << std::dec << " " << a);
                auto data = Data();
                Put(data, 0, a);
                Put(data, 8, 3.0);
                Put(data, 16, 1e-10);
                m.SetControlWord(control);
                const FusedOutcome o = ExpectSame(program(held), data);
                m.SetControlWord(cw);
                EXPECT_TRUE(o.ok) << o.text;
                EXPECT_EQ(o.depth, 0);
            }
        }
    }
}

// Faults inside fused runs end the call at the same instruction, with the same text, as
// the single instructions do; a store into the loop's own code changes what runs next.
TEST_F(FusedAgainstSingle, FaultsAndCodeChanges) {
    const uint32_t outside = 0x1000;
    // The second load of a comparison run reads through [edi + 4].
    Code load;
    load.LoadArg().MovRM(ECX, EDI, 4).MovRM(EDX, EDI, 0).MovRM(EBX, ECX, 0).CmpRR(EDX, EBX).SetccMovzx(L, EAX, EDX);
    load.ArithRI8(7, EDX, 0).Jcc(E, 0).Label(0).MovRI(EAX, 1).Bytes({0xC3});
    // The store of an update run writes through [edi + 4].
    Code store;
    store.LoadArg().MovRM(ECX, EDI, 4).MovRM(EDX, EDI, 0).ArithRI8(0, EDX, 1).MovMR(ECX, 0, EDX).Jmp(0);
    store.Label(0).MovRI(EAX, 1).Bytes({0xC3});
    // An x87 run's middle operand through [edi + 4].
    Code x87;
    x87.LoadArg().MovRM(ECX, EDI, 4).X87(0xDD, 0, EDI, 8).X87(0xDC, 0, ECX, 0).X87(0xDD, 3, EDI, 16);
    x87.MovRI(EAX, 1).Bytes({0xC3});
    const uint32_t inside = arena::AddressOf(gData) + 128;
    for (const Code* c : {&load, &store, &x87}) {
        for (const uint32_t at : {inside, outside}) {
            SCOPED_TRACE(testing::Message() << "program " << (c - &load) << " at " << at);
            auto data = Data();
            Put(data, 4, at);
            const FusedOutcome o = ExpectSame(c->Done(), data);
            EXPECT_EQ(o.ok, at == inside);
        }
    }

    // A loop that rewrites the condition of its own comparison run on its third pass
    // (setl becomes setg, past the run's first eight bytes). ECX counts five passes down;
    // [edi + 8] counts the passes that found [edi] < [edi + 4].
    Code self;
    self.LoadArg().Bytes({0xE8, 0, 0, 0, 0, 0x5B});   // call +0; pop ebx: ebx = this address
    const size_t popAt = self.Done().size() - 1;
    self.Bytes({0x81, 0xC3}).D32(0).MovMR(EDI, 12, EBX).MovRI(ECX, 5);
    self.Label(0).MovRM(EDX, EDI, 0).MovRM(EBX, EDI, 4).CmpRR(EDX, EBX);
    const size_t setAt = self.Done().size();
    self.SetccMovzx(L, EAX, EDX).ArithRI8(7, EDX, 0).Jcc(E, 1);
    self.MovRM(EDX, EDI, 8).ArithRI8(0, EDX, 1).MovMR(EDI, 8, EDX);
    self.Label(1).ArithRI8(7, ECX, 3).Jcc(NE, 2).MovRM(EDX, EDI, 12).MovRI(EAX, 0x0FC09F0F).MovMR(EDX, 0, EAX);
    self.Label(2).ArithRI8(5, ECX, 1).Jcc(NE, 0).MovRM(EAX, EDI, 8).Bytes({0xC3});
    std::vector<uint8_t> program = self.Done();
    const uint32_t offset = static_cast<uint32_t>(setAt - popAt);
    std::memcpy(&program[popAt + 3], &offset, 4);
    auto data = Data();
    Put(data, 0, 1);
    Put(data, 4, 2);
    const FusedOutcome o = ExpectSame(program, data);
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.eax, 3u);
}

}  // namespace

// The entry stub every block's code begins with, run as one op: each message reaches its
// handler with ESI and EDI loaded; a message past the table jumps through whatever lies
// there, here a table entry leading outside the arena.
TEST_F(FusedAgainstSingle, EntryStub) {
    Code c;
    for (const uint8_t b : machine::kEntryStub) c.Bytes({b});
    const size_t table = c.Done().size();
    c.D32(0).D32(0).D32(0).D32(0x40000000);   // entries 0-2 filled below; 3 leads outside
    std::vector<size_t> handlers;
    for (int k = 0; k < 3; ++k) {
        handlers.push_back(c.Done().size());
        // mov [edi + 4k], esi; mov [edi + 32 + 4k], ebx; mov eax, ecx; ret: what the stub left
        const uint8_t at = static_cast<uint8_t>(4 * k);
        c.Bytes({0x89, 0x77, at, 0x89, 0x5F, static_cast<uint8_t>(32 + at), 0x8B, 0xC1, 0xC3});
    }
    std::vector<uint8_t> program = c.Done();
    for (int k = 0; k < 3; ++k) {   // entries are offsets from the table's start
        const uint32_t rel = static_cast<uint32_t>(handlers[k] - table);
        std::memcpy(&program[table + 4 * k], &rel, 4);
    }
    for (const int32_t message : {0, 1, 2, 3, 0x10002}) {
        SCOPED_TRACE(testing::Message() << "message " << message);
        const FusedOutcome o = ExpectSame(program, Data(), message);
        EXPECT_EQ(o.ok, message != 3);
        if (o.ok) {
            const int k = message & 0xFFFF;   // only the message's low word is read
            uint32_t stored;
            std::memcpy(&stored, &o.data[4 * k], 4);
            EXPECT_EQ(stored, arena::AddressOf(gData) + 128);
            EXPECT_EQ(o.eax, 4u * k);   // ECX, the entry's offset in the table
        }
    }
}

namespace {

double HalfOfSeven() { return 3.5; }

uint32_t gFusedInner = 0;
// Runs the block code at gFusedInner from inside a host function, as messages to other blocks do.
int32_t FusedCallInner(int32_t v) {
    const uint32_t args[] = {static_cast<uint32_t>(v)};
    Machine::Get().Call(gFusedInner, args);
    return static_cast<int32_t>(Machine::Get().Eax()) + 1;
}

// Reals left on the x87 stack where translated code hands over to a host function, and a
// host function that runs block code again before the outer code goes on.
TEST_F(FusedAgainstSingle, HostCallsInsideTranslatedCode) {
    const uint32_t half = machine::RegisterHostCall(machine::Native<&HalfOfSeven>, "HalfOfSeven");
    const uint32_t nest = machine::RegisterHostCall(machine::Native<&FusedCallInner>, "CallInner");
    // fld [edi]; call [edi + 0x50] (pushes 3.5); fstp [edi + 8]; fstp [edi + 16]; ret
    Code reals;
    reals.LoadArg().X87(0xDD, 0, EDI, 0).CallM(EDI, 0x50).X87(0xDD, 3, EDI, 8).X87(0xDD, 3, EDI, 16);
    reals.MovRI(EAX, 1).Bytes({0xC3});
    auto data = Data();
    Put(data, 0, 1.25);
    Put(data, 0x50, half);
    const FusedOutcome o = ExpectSame(reals.Done(), data);
    ASSERT_TRUE(o.ok) << o.text;
    double first, second;
    std::memcpy(&first, &o.data[8], 8);
    std::memcpy(&second, &o.data[16], 8);
    EXPECT_EQ(first, 3.5);
    EXPECT_EQ(second, 1.25);

    // call [edi + 0x50] with an empty x87 stack; fstp [edi + 8]; ret: the translated code
    // takes the result and goes on, so the machine decodes nothing past the entry.
    Code result;
    result.LoadArg().CallM(EDI, 0x50).X87(0xDD, 3, EDI, 8).MovRI(EAX, 1).Bytes({0xC3});
    const FusedOutcome r = ExpectSame(result.Done(), data);
    ASSERT_TRUE(r.ok) << r.text;
    std::memcpy(&first, &r.data[8], 8);
    EXPECT_EQ(first, 3.5);
    EXPECT_EQ(r.decoded, 1u);

    // inner(v) = v * 2 (add eax, eax); outer: ebx = 40; push 20; call [edi + 0x54]; add esp, 4;
    // add eax, ebx; ret: the inner call leaves the outer registers as they were.
    Code inner;
    inner.Bytes({0x8B, 0x44, 0x24, 0x04, 0x03, 0xC0, 0xC3});
    void* innerAt = arena::Allocate(64, true);
    const auto innerCode = inner.Done();
    std::memcpy(innerAt, innerCode.data(), innerCode.size());
    gFusedInner = arena::AddressOf(innerAt);
    Code outer;
    outer.LoadArg().MovRI(EBX, 40).Bytes({0x68}).D32(20).CallM(EDI, 0x54).ArithRI8(0, ESP, 4);
    outer.Bytes({0x03, 0xC3, 0xC3});
    data = Data();
    Put(data, 0x54, nest);
    const FusedOutcome n = ExpectSame(outer.Done(), data);
    EXPECT_TRUE(n.ok) << n.text;
    EXPECT_EQ(n.eax, 20u * 2 + 1 + 40);
    arena::Free(innerAt);
}

// Code freed and its memory given to other code, or overwritten in place by the host: the
// next call runs the new code, not the translation of the old.
TEST_F(FusedAgainstSingle, ReusedCodeMemoryRunsTheNewCode) {
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    m.SetTranslating(true);
    auto returning = [](uint32_t v) {
        // mov eax, v; mov edx, 3; add eax, edx; ret
        Code c;
        c.MovRI(EAX, v).MovRI(EDX, 3).Bytes({0x03, 0xC2, 0xC3});
        return c.Done();
    };
    const auto first = returning(10);
    void* p = arena::Allocate(first.size(), true);
    std::memcpy(p, first.data(), first.size());
    const uint32_t at = arena::AddressOf(p);
    ASSERT_TRUE(m.Call(at, {}));
    EXPECT_EQ(m.Eax(), 13u);
    const size_t units = m.TranslatedCount();
    EXPECT_GT(units, 0u);
    arena::Free(p);
    arena::ReleaseQuarantine();
    const auto second = returning(20);
    void* q = arena::Allocate(second.size(), true);
    ASSERT_EQ(q, p);   // the same memory, other code
    std::memcpy(q, second.data(), second.size());
    ASSERT_TRUE(m.Call(at, {}));
    EXPECT_EQ(m.Eax(), 23u);
    const auto third = returning(30);
    std::memcpy(q, third.data(), third.size());   // written in place by the host, which says so
    m.CodeChanged(at, static_cast<uint32_t>(third.size()));
    ASSERT_TRUE(m.Call(at, {}));
    EXPECT_EQ(m.Eax(), 33u);
    arena::Free(q);
    m.SetTranslating(translating);
}

}  // namespace

namespace {

// call +0; pop ebx; add ebx, (label - the pop): EBX = the address of `label` in the program.
void AddressOf(Code& c, int label, std::vector<std::pair<size_t, int>>& fixups) {
    c.Bytes({0xE8, 0, 0, 0, 0, 0x5B, 0x81, 0xC3}).D32(0);
    fixups.emplace_back(c.Done().size() - 4, label);
}
std::vector<uint8_t> Resolved(const Code& c, const std::vector<std::pair<size_t, int>>& fixups,
                              const std::map<int, size_t>& labels) {
    std::vector<uint8_t> program = c.Done();
    for (const auto& [at, label] : fixups) {
        const uint32_t offset = static_cast<uint32_t>(labels.at(label) - (at - 3));   // from the pop
        std::memcpy(&program[at], &offset, 4);
    }
    return program;
}

// A call through memory into block code passes the caller's flags on: the function reads
// CF before it writes any flag.
TEST_F(FusedAgainstSingle, ACallThroughMemoryPassesTheFlagsOn) {
    // ebx = fn; [edi + 0x58] = fn; mov eax, 1; cmp eax, 2 (CF set); call [edi + 0x58]; ret
    // fn: setb al; movzx eax, al; ret
    Code c;
    std::vector<std::pair<size_t, int>> fixups;
    c.LoadArg();
    AddressOf(c, 1, fixups);
    c.MovMR(EDI, 0x58, EBX).MovRI(EAX, 1).ArithRI8(7, EAX, 2).CallM(EDI, 0x58).Bytes({0xC3});
    const size_t fn = c.Done().size();
    c.Bytes({0x0F, 0x92, 0xC0, 0x0F, 0xB6, 0xC0, 0xC3});
    const FusedOutcome o = ExpectSame(Resolved(c, fixups, {{1, fn}}), Data());
    ASSERT_TRUE(o.ok) << o.text;
    EXPECT_EQ(o.eax, 1u);
}

// A function called through memory again and again (units going on in one another, its
// return looked up), rewritten by a store of the caller halfway: the calls after the
// store run the new function.
TEST_F(FusedAgainstSingle, LinkedUnitsSeeAStoreIntoTheirTarget) {
    // ebx = fn; [edi + 0x58] = fn; ecx = 6
    // L0: call [edi + 0x58]; [edi + 8] += eax; cmp ecx, 3; jne L1; mov dword [ebx + 1], 100
    // L1: sub ecx, 1; jne L0; mov eax, [edi + 8]; ret
    // fn: mov eax, 7; ret
    Code c;
    std::vector<std::pair<size_t, int>> fixups;
    c.LoadArg();
    AddressOf(c, 2, fixups);
    c.MovMR(EDI, 0x58, EBX).MovRI(ECX, 6);
    c.Label(0).CallM(EDI, 0x58).MovRM(EDX, EDI, 8).Bytes({0x03, 0xD0}).MovMR(EDI, 8, EDX);
    c.ArithRI8(7, ECX, 3).Jcc(NE, 1).MovMI(EBX, 1, 100);
    c.Label(1).ArithRI8(5, ECX, 1).Jcc(NE, 0).MovRM(EAX, EDI, 8).Bytes({0xC3});
    const size_t fn = c.Done().size();
    c.MovRI(EAX, 7).Bytes({0xC3});
    const FusedOutcome o = ExpectSame(Resolved(c, fixups, {{2, fn}}), Data());
    ASSERT_TRUE(o.ok) << o.text;
    EXPECT_EQ(o.eax, 4u * 7 + 2 * 100);
}

// Code reached by `ret` and left by an indirect jump, freed by a host function and its
// memory given to other code between two passes of the same run: the second pass runs
// the new code.
uint8_t* gSwap = nullptr;
constexpr size_t kSwapBytes = 16;
void SwapCode() {
    // mov eax, v; jmp [edi + 0x60], v = 10, 20, 30, ... by the count at [data + 0x64]
    const uint32_t n = gData[0x64]++;
    uint8_t code[kSwapBytes] = {0xB8, 0, 0, 0, 0, 0xFF, 0xA7, 0x60, 0, 0, 0, 0xCC};
    const uint32_t v = 10 * (n + 1);
    std::memcpy(code + 1, &v, 4);
    if (gSwap) {
        arena::Free(gSwap);
        arena::ReleaseQuarantine();
    }
    uint8_t* fresh = static_cast<uint8_t*>(arena::Allocate(kSwapBytes, true));
    if (gSwap) {
        EXPECT_EQ(fresh, gSwap);   // the same memory, other code
    }
    gSwap = fresh;
    std::memcpy(gSwap, code, kSwapBytes);
    const uint32_t at = arena::AddressOf(gSwap);
    std::memcpy(gData + 0x58, &at, 4);
}

TEST_F(FusedAgainstSingle, ReturnsAndJumpsIntoReusedCodeMemory) {
    const uint32_t swap = machine::RegisterHostCall(machine::Native<&SwapCode>, "SwapCode");
    // [edi + 0x60] = cont; call [edi + 0x5C] (installs the code); esi = 3
    // L0: push [edi + 0x58]; ret (to the code, which jumps back to cont)
    // cont: [edi + 8] += eax; call [edi + 0x5C]; sub esi, 1; jne L0; mov eax, [edi + 8]; ret
    Code c;
    std::vector<std::pair<size_t, int>> fixups;
    c.LoadArg();
    AddressOf(c, 1, fixups);
    c.MovMR(EDI, 0x60, EBX).CallM(EDI, 0x5C).MovRI(ESI, 3);
    c.Label(0).PushM(EDI, 0x58).Bytes({0xC3});
    const size_t cont = c.Done().size();
    c.MovRM(EDX, EDI, 8).Bytes({0x03, 0xD0}).MovMR(EDI, 8, EDX).CallM(EDI, 0x5C);
    c.ArithRI8(5, ESI, 1).Jcc(NE, 0).MovRM(EAX, EDI, 8).Bytes({0xC3});
    auto data = Data();
    Put(data, 0x5C, swap);
    const FusedOutcome o = ExpectSame(Resolved(c, fixups, {{1, cont}}), data);
    ASSERT_TRUE(o.ok) << o.text;
    EXPECT_EQ(o.eax, 10u + 20 + 30);
    arena::Free(gSwap);
    gSwap = nullptr;
}

// A host function called from translated code that rewrites the code after its own call
// (the immediate of the `mov eax, imm32` it returns to) and says so: the caller goes on with
// the new code.
void PatchCaller(Machine& m) {
    const uint32_t back = m.Read32(m.R(ESP));
    const uint32_t v = 99;
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(back + 1)), &v, 4);
    m.CodeChanged(back + 1, 4);
}

TEST_F(FusedAgainstSingle, HostFunctionRewritesTheCodeAfterItsCall) {
    const uint32_t patch = machine::RegisterHostCall(&PatchCaller, "PatchCaller");
    // call [edi + 0x58]; mov eax, 5; add eax, 1; ret
    Code c;
    c.LoadArg().CallM(EDI, 0x58).MovRI(EAX, 5).ArithRI8(0, EAX, 1).Bytes({0xC3});
    auto data = Data();
    Put(data, 0x58, patch);
    const FusedOutcome o = ExpectSame(c.Done(), data);
    ASSERT_TRUE(o.ok) << o.text;
    EXPECT_EQ(o.eax, 100u);
}

// A host function that moves EBP to the address at [data].
void MoveFrame(Machine& m) { std::memcpy(&m.R(EBP), gData, 4); }

// Accesses inside the frame of an `enter`, and through EBP once it no longer heads that
// frame, set by block code or by a host function: the access reaches whatever EBP was set
// to, inside the arena or outside it.
TEST_F(FusedAgainstSingle, AccessesThroughEbpAfterItLeavesTheFrame) {
    const uint32_t move = machine::RegisterHostCall(&MoveFrame, "MoveFrame");
    // enter 16; mov [ebp - 4], edi; mov edx, [ebp - 16]; mov esi, ebp; mov ebp, [edi]
    // (or call [edi + 0x58]); mov eax, [ebp - 4]; mov ebp, esi; leave; ret
    for (const bool byHost : {false, true}) {
        Code c;
        c.LoadArg().Bytes({0xC8, 0x10, 0x00, 0x00}).MovMR(EBP, -4, EDI).MovRM(EDX, EBP, -16).Bytes({0x8B, 0xF5});
        if (byHost) c.CallM(EDI, 0x58);
        else c.MovRM(EBP, EDI, 0);
        c.MovRM(EAX, EBP, -4).Bytes({0x8B, 0xEE, 0xC9, 0xC3});
        const uint32_t inside = arena::AddressOf(gData) + 64;
        for (const uint32_t at : {inside, 0x1000u}) {
            SCOPED_TRACE(testing::Message() << "EBP " << at << (byHost ? " by a host function" : ""));
            auto data = Data();
            Put(data, 0, at);
            Put(data, 60, 0x1234u);
            Put(data, 0x58, move);
            const FusedOutcome o = ExpectSame(c.Done(), data);
            EXPECT_EQ(o.ok, at == inside);
            if (o.ok) {
                EXPECT_EQ(o.eax, 0x1234u);
            }
        }
    }
}

// Loads and stores through one base register, checked as a whole where the first is made:
// the base from [edi] inside the arena, near its start (the second load reaching below it or
// not) and near its end (the third reaching past it or not), or outside. The flags of a compare before them
// are read after them.
// mov ecx, [edi]; cmp ecx, [edi + 4]; mov eax, [ecx]; mov edx, [ecx - 32]; mov ebx, [ecx + 8]
// setb bl; movzx ebx, bl; mov [edi + 8], eax; mov [edi + 12], edx; mov [edi + 16], ebx
// mov [ecx + 4], edx; mov eax, 1; ret
TEST_F(FusedAgainstSingle, AccessesThroughOneRegisterCheckedAsAWhole) {
    Code c;
    c.LoadArg().MovRM(ECX, EDI, 0).Bytes({0x3B, 0x4F, 0x04}).MovRM(EAX, ECX, 0).MovRM(EDX, ECX, -32);
    c.MovRM(EBX, ECX, 8).SetccMovzx(B, EBX, EBX).MovMR(EDI, 8, EAX).MovMR(EDI, 12, EDX).MovMR(EDI, 16, EBX);
    c.MovMR(ECX, 4, EDX).MovRI(EAX, 1).Bytes({0xC3});
    const uint32_t inside = arena::AddressOf(gData) + 160;
    for (const uint32_t base : {inside, arena::Base() + 16, arena::Base() + 40, arena::Limit() - 12,
                                arena::Limit() - 4, 0x1000u}) {
        for (const uint32_t compared : {0u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << "base " << base << " compared with " << compared);
            auto data = Data();
            Put(data, 0, base);
            Put(data, 4, compared);
            const FusedOutcome o = ExpectSame(c.Done(), data);
            EXPECT_EQ(o.ok, base == inside || base == arena::Base() + 40 || base == arena::Limit() - 12);
        }
    }
}

// A function's `enter`, `leave` and `ret` with ESP moved to the ends of the machine stack and
// past them (where `enter` finds ESP at the top, its return address lies just above): the frame, the saved EBP and the return address are read where they lie, or
// the call ends with the error the stack gives there.
// mov ecx, [esp]; mov ebx, esp; mov esp, [edi]; push ecx; call fn; mov esp, ebx; mov eax, 1; ret
// fn: enter 8; mov [ebp - 8], edi; mov edx, [ebp - 8]; mov [edi + 8], edx; leave; ret
TEST_F(FusedAgainstSingle, AFrameMadeAtTheEndsOfTheStack) {
    Code c;
    c.LoadArg().Bytes({0x8B, 0x0C, 0x24, 0x8B, 0xDC}).MovRM(ESP, EDI, 0).Bytes({0x51}).Call(0);
    c.Bytes({0x8B, 0xE3}).MovRI(EAX, 1).Bytes({0xC3});
    c.Label(0).Bytes({0xC8, 0x08, 0x00, 0x00}).MovMR(EBP, -8, EDI).MovRM(EDX, EBP, -8).MovMR(EDI, 8, EDX);
    c.Bytes({0xC9, 0xC3});
    const machine::StackArea stack = machine::Stack();
    // Not between the top and the call's own slots just below it, which the pushes would overwrite.
    for (const uint32_t esp : {stack.high + 12, stack.high + 8, stack.high - 64, stack.low + 20, stack.low + 16,
                               stack.low + 12, stack.low + 8}) {
        SCOPED_TRACE(testing::Message() << "ESP " << esp << " (top " << stack.high << ", limit " << stack.low << ")");
        auto data = Data();
        Put(data, 0, esp);
        const FusedOutcome o = ExpectSame(c.Done(), data);
        if (o.ok) {
            EXPECT_EQ(o.eax, 1u);
        }
    }
}

// Code written into the frame of a function, below ESP, and run there; the same function
// (called through memory, so that its code is reached again the same way) writes other
// code there and it is run again. The frame lies in the machine stack, or in a data block
// when ESP was moved there.
TEST_F(FusedAgainstSingle, CodeWrittenIntoAFrameRunsAsWrittenLast) {
    // [edi + 0x58] = fn; [edi + 0x5C] = esp; (mov esp, edi; add esp, 0xC0)
    // mov edx, 7; call [edi + 0x58]; mov ecx, esp; sub ecx, 24; call ecx; mov [edi + 8], eax
    // mov edx, 9; call [edi + 0x58]; mov ecx, esp; sub ecx, 24; call ecx; add eax, [edi + 8]
    // mov esp, [edi + 0x5C]; ret
    // fn: enter 16; shl edx, 8; add edx, 0xB8; mov [ebp - 16], edx; mov dword [ebp - 12], 0xC300
    //     leave; ret (it writes mov eax, dl; ret at [ebp - 16])
    for (const bool inData : {false, true}) {
        SCOPED_TRACE(inData ? "the frame in a data block" : "the frame in the machine stack");
        Code c;
        std::vector<std::pair<size_t, int>> fixups;
        c.LoadArg();
        AddressOf(c, 1, fixups);
        c.MovMR(EDI, 0x58, EBX).MovMR(EDI, 0x5C, ESP);
        if (inData) c.Bytes({0x8B, 0xE7, 0x81, 0xC4}).D32(0xC0);
        auto writeAndRun = [&](uint32_t v) {
            c.MovRI(EDX, v).CallM(EDI, 0x58).Bytes({0x8B, 0xCC, 0x83, 0xE9, 24, 0xFF, 0xD1});
        };
        writeAndRun(7);
        c.MovMR(EDI, 8, EAX);
        writeAndRun(9);
        c.AddRM(EAX, EDI, 8).MovRM(ESP, EDI, 0x5C).Bytes({0xC3});
        const size_t fn = c.Done().size();
        c.Bytes({0xC8, 0x10, 0x00, 0x00, 0xC1, 0xE2, 0x08, 0x81, 0xC2}).D32(0xB8).MovMR(EBP, -16, EDX);
        c.MovMI(EBP, -12, 0xC300).Bytes({0xC9, 0xC3});
        const FusedOutcome o = ExpectSame(Resolved(c, fixups, {{1, fn}}), Data());
        ASSERT_TRUE(o.ok) << o.text;
        EXPECT_EQ(o.eax, 16u);
    }
}

// A failure raised by a host function that translated code called passes through the
// machine to the caller of block code; the machine runs the next call as usual.
struct TestFailure {};
void Fail() { throw TestFailure{}; }

TEST_F(FusedAgainstSingle, AFailureInAHostFunctionLeavesTranslatedCode) {
    const uint32_t fail = machine::RegisterHostCall(machine::Native<&Fail>, "Fail");
    // mov eax, [edi]; cmp eax, 0; je L0; call [edi + 0x58]; L0: mov eax, 7; ret
    Code c;
    c.LoadArg().MovRM(EAX, EDI, 0).ArithRI8(7, EAX, 0).Jcc(E, 0).CallM(EDI, 0x58).Label(0).MovRI(EAX, 7).Bytes({0xC3});
    const std::vector<uint8_t> program = c.Done();
    void* p = arena::Allocate(program.size(), true);
    std::memcpy(p, program.data(), program.size());
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    m.SetTranslating(true);
    const uint32_t esp = m.R(ESP);
    auto data = Data();
    Put(data, 0x58, fail);
    for (const uint32_t fails : {1u, 0u, 1u, 0u}) {
        SCOPED_TRACE(testing::Message() << "fails " << fails);
        Put(data, 0, fails);
        std::memcpy(gData, data.data(), kDataBytes);
        const uint32_t args[] = {arena::AddressOf(gData)};
        if (fails) {
            EXPECT_THROW(m.Call(arena::AddressOf(p), args), TestFailure);
        } else {
            EXPECT_TRUE(m.Call(arena::AddressOf(p), args));
            EXPECT_EQ(m.Eax(), 7u);
        }
        EXPECT_EQ(m.Depth(), 0);
        EXPECT_EQ(m.R(ESP), esp);
    }
    EXPECT_GT(m.TranslatedCount(), 0u);
    m.SetTranslating(translating);
    arena::Free(p);
}

}  // namespace

namespace {

// Where the loop below takes the address it stores i at: ECX as set before the loop, or
// reloaded every pass from another word.
enum class Aside { Fixed, Reloaded };

// Host functions that set the precision: block code asks for 53 bits first, and the
// countdown's host call widens it to 64 bits.
void Narrow() { Machine::Get().SetControlWord(0x027F); }
void Widen() {
    ReloadCountdown();
    Machine::Get().SetControlWord(0x037F);
}

// for (i = 1; i <= n; i++) { sum = sum * m + a; out = sum * [esi]; ratio = ([esi] - sum) / sum;
// below = [esi] < sum; total += sum; [ecx] = i; } with the countdown and its host call:
// n at [edi], sum [edi + 8], m [edi + 16], a [edi + 24], out [edi + 40], ratio [edi + 72],
// below [edi + 84], total [edi + 96], ECX from [edi + 48] (reloaded from [edi + 60]), ESI from
// [edi + 56]. Both sum and total may be kept.
// With `narrow`, the code calls [edi + 0x58] first.
std::vector<uint8_t> RealLoop(Aside aside, bool narrow) {
    Code c;
    c.LoadArg();
    if (narrow) c.CallM(EDI, 0x58);
    c.Bytes({0xC8, 0x20, 0x00, 0x00}).MovRM(ECX, EDI, 48).MovRM(ESI, EDI, 56);
    c.MovRI(EDX, 1).MovMR(EBP, -12, EDX);
    c.Label(0).DecM16(EDI, 0x46).Jcc8(NS, 6).CallM(EDI, 0x40);
    c.MovRM(EDX, EBP, -12).MovRM(EBX, EDI, 0).CmpRR(EDX, EBX).SetccMovzx(LE, EAX, EDX).ArithRI8(7, EDX, 0).Jcc(E, 1);
    c.X87(0xDD, 0, EDI, 8).X87(0xDC, 1, EDI, 16).X87(0xDC, 0, EDI, 24).X87(0xDD, 3, EDI, 8);
    c.X87(0xDD, 0, EDI, 8).X87(0xDC, 1, ESI, 0).X87(0xDD, 3, EDI, 40);
    c.X87(0xDD, 0, ESI, 0).X87(0xDC, 4, EDI, 8).X87(0xDC, 6, EDI, 8).X87(0xDD, 3, EDI, 72);
    c.X87(0xDD, 0, ESI, 0).X87(0xDC, 3, EDI, 8).ToFlags().SetccMovzx(B, EAX, EDX).MovMR(EDI, 84, EDX);
    c.X87(0xDD, 0, EDI, 96).X87(0xDC, 0, EDI, 8).X87(0xDD, 3, EDI, 96);
    if (aside == Aside::Reloaded) c.MovRM(ECX, EDI, 60);
    c.MovRM(EDX, EBP, -12).MovMR(ECX, 0, EDX);
    c.ArithRI8(0, EDX, 1).MovMR(EBP, -12, EDX).Jmp(0);
    c.Label(1).MovRM(EAX, EBP, -12).Bytes({0xC9, 0xC3});
    return c.Done();
}

}  // namespace

// A real a loop reads and stores back may stay in a host register across passes: the loop
// leaves the same bits, flags and counts where the register would not hold what memory
// does: a sum that turns denormal, infinite or not-a-number, 64-bit precision, a store
// through another register into the sum, a host call, a loop left at once.
TEST_F(FusedAgainstSingle, RealsKeptAcrossLoopPasses) {
    const double inf = std::numeric_limits<double>::infinity();
    const double denormal = std::numeric_limits<double>::denorm_min() * 3;
    const double snan = std::numeric_limits<double>::signaling_NaN();
    const uint32_t data = arena::AddressOf(gData);
    enum Target { Spare, SumHigh, Outside, Widening };
    struct Case {
        const char* what;
        int32_t n;
        double sum, m, a, k;
        uint16_t cw;
        Target aside;
        Aside how;
        bool ok;
        int16_t countdown = 3;   // passes until the first host call
    };
    const Case cases[] = {
        {"template loop", 300, 0.0, 1.0, 0.5, 2.0, 0x027F, Spare, Aside::Fixed, true},
        {"24-bit precision", 50, 1.0, 1.1, 0.1, 3.0, 0x007F, Spare, Aside::Fixed, true},
        {"turns denormal", 80, 1e-300, 1e-3, 0.0, 1e200, 0x027F, Spare, Aside::Fixed, true, 1000},
        {"overflows", 5, 1e300, 1e3, 0.0, 1e-200, 0x027F, Spare, Aside::Fixed, true, 1000},
        {"overflows, rounding toward zero", 5, 1e300, 1e3, 0.0, 1e-200, 0x0E7F, Spare, Aside::Fixed, true, 1000},
        {"not a number", 9, 1.0, -1.0, inf, 1.0, 0x027F, Spare, Aside::Fixed, true},
        {"64-bit precision", 50, 1.0, 1.1, 0.1, 1.0, 0x037F, Spare, Aside::Fixed, true},
        {"store into the sum", 20, 1.0, 1.1, 0.25, 1.0, 0x027F, SumHigh, Aside::Fixed, true, 1000},
        {"store moves into the sum", 20, 1.0, 1.1, 0.25, 1.0, 0x027F, SumHigh, Aside::Reloaded, true, 1000},
        {"left at once, denormal", 0, denormal, 1.0, 0.0, 1.0, 0x027F, Spare, Aside::Fixed, true},
        {"left at once, signaling", 0, snan, 1.0, 0.0, 1.0, 0x027F, Spare, Aside::Fixed, true},
        {"fault with a real pushed", 5, 1.0, 2.0, 1.0, 1.0, 0x027F, Outside, Aside::Fixed, false},
        {"host call widens the precision", 50, 1.0, 1.1, 0.1, 1.0, 0x027F, Widening, Aside::Fixed, true},
    };
    Machine& m = Machine::Get();
    const uint16_t cw = m.ControlWord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Data();
        Put(d, 0, c.n);
        Put(d, 0x46, c.countdown);
        Put(d, 8, c.sum);
        Put(d, 16, c.m);
        Put(d, 24, c.a);
        Put(d, 32, c.k);
        // ECX: the high half of the sum, or a spare word before a loop that reloads it with
        // the high half of the sum on every pass.
        Put(d, 48, data + (c.aside == SumHigh && c.how == Aside::Fixed ? 12 : 80));
        Put(d, 60, data + 12);
        Put(d, 56, c.aside == Outside ? 0x1000u : data + 32);
        if (c.aside == Widening) {
            Put(d, 0x40, machine::RegisterHostCall(machine::Native<&Widen>, "Widen"));
            Put(d, 0x58, machine::RegisterHostCall(machine::Native<&Narrow>, "Narrow"));
        }
        m.SetControlWord(c.cw);
        const FusedOutcome o = ExpectSame(RealLoop(c.how, c.aside == Widening), d);
        m.SetControlWord(cw);
        EXPECT_EQ(o.ok, c.ok) << o.text;
        if (c.ok) {
            EXPECT_EQ(o.eax, static_cast<uint32_t>(c.n + 1));
        }
    }
}

// The carry a compare before the loop leaves goes round a loop whose passes keep a real
// in a frame: dec keeps it, x87 code never touches it and the frame needs no checks that
// would move it, so the exit reads it still.
TEST_F(FusedAgainstSingle, FlagsGoRoundALoopThatKeepsAReal) {
    // enter 16; [ebp - 8] = [edi + 8]; [ebp - 16] = [edi + 16]; cmp [edi], 1;
    // L0: dec word [edi + 0x46]; js L1; fld [ebp - 8]; fadd [ebp - 16]; fstp [ebp - 8]; jmp L0;
    // L1: [edi + 8] = [ebp - 8]; setb; movzx eax; leave; ret
    Code c;
    c.LoadArg().Bytes({0xC8, 0x10, 0x00, 0x00});
    c.X87(0xDD, 0, EDI, 8).X87(0xDD, 3, EBP, -8).X87(0xDD, 0, EDI, 16).X87(0xDD, 3, EBP, -16);
    c.MovRM(EDX, EDI, 0).ArithRI8(7, EDX, 1);
    c.Label(0).DecM16(EDI, 0x46).Jcc(S, 1);
    c.X87(0xDD, 0, EBP, -8).X87(0xDC, 0, EBP, -16).X87(0xDD, 3, EBP, -8).Jmp(0);
    c.Label(1).X87(0xDD, 0, EBP, -8).X87(0xDD, 3, EDI, 8).SetccMovzx(B, EAX, EAX).Bytes({0xC9, 0xC3});
    for (const uint32_t first : {0u, 5u}) {
        for (const int16_t passes : {int16_t{0}, int16_t{20}}) {
            SCOPED_TRACE(testing::Message() << "first " << first << " passes " << passes);
            auto data = Data();
            Put(data, 0, first);
            Put(data, 0x46, passes);
            Put(data, 8, 1.0);
            Put(data, 16, 0.75);
            const FusedOutcome o = ExpectSame(c.Done(), data);
            EXPECT_TRUE(o.ok) << o.text;
            EXPECT_EQ(o.eax, first == 0 ? 1u : 0u);
            double sum;
            std::memcpy(&sum, &o.data[8], 8);
            EXPECT_EQ(sum, 1.0 + 0.75 * passes);
        }
    }
}

// The compiler's call to the next instruction (a constant's address into EAX) inside a
// loop that keeps a frame's sum, after a push: what they push lands at the same places on
// every pass, below the sum or, in a frame that reaches below ESP, on it (the pushed EBX
// at ESP - 4, the return address at ESP - 8, ESP as the loop begins).
TEST_F(FusedAgainstSingle, PushesInsideALoopThatKeepsAReal) {
    for (const int8_t sumAt : {int8_t{-8}, int8_t{-0x24}, int8_t{-0x2C}}) {
        SCOPED_TRACE(testing::Message() << "sum at ebp " << int(sumAt));
        // enter 0x20; sum = [edi + 8]; i = 1; L0: countdown; i <= n or L1; push ebx; call L2;
        // L2: pop eax; pop ebx; fild i; fmul [edi + 16]; fadd sum; fstp sum; i++; jmp L0;
        // L1: [edi + 8] = sum; eax = i
        Code c;
        c.LoadArg().Bytes({0xC8, 0x20, 0x00, 0x00}).X87(0xDD, 0, EDI, 8).X87(0xDD, 3, EBP, sumAt);
        c.MovRI(EDX, 1).MovMR(EBP, -12, EDX);
        c.Label(0).DecM16(EDI, 0x46).Jcc8(NS, 6).CallM(EDI, 0x40);
        c.MovRM(EDX, EBP, -12).MovRM(EBX, EDI, 0).CmpRR(EDX, EBX).SetccMovzx(LE, EAX, EDX);
        c.ArithRI8(7, EDX, 0).Jcc(E, 1).Bytes({0x53}).Call(2).Label(2).Bytes({0x58, 0x5B});
        c.X87(0xDB, 0, EBP, -12).X87(0xDC, 1, EDI, 16).X87(0xDC, 0, EBP, sumAt).X87(0xDD, 3, EBP, sumAt);
        c.MovRM(EDX, EBP, -12).ArithRI8(0, EDX, 1).MovMR(EBP, -12, EDX).Jmp(0);
        c.Label(1).X87(0xDD, 0, EBP, sumAt).X87(0xDD, 3, EDI, 8).MovRM(EAX, EBP, -12).Bytes({0xC9, 0xC3});
        auto data = Data();
        Put(data, 0, 40);
        Put(data, 0x46, int16_t{1000});
        Put(data, 8, 1.0);
        Put(data, 16, 0.5);
        const FusedOutcome o = ExpectSame(c.Done(), data);
        EXPECT_TRUE(o.ok) << o.text;
        EXPECT_EQ(o.eax, 41u);
    }
}

// Two reals a loop would keep, named through different registers: kept apart only where
// they are apart when the loop begins.
TEST_F(FusedAgainstSingle, ALoopKeepsTwoNamesOfOneRealAsOne) {
    // ebx = [edi + 48]; L0: dec word [edi + 0x46]; js L1; fld [edi + 8]; fadd [edi + 16];
    // fstp [edi + 8]; fld [ebx]; fmul [edi + 24]; fstp [ebx]; jmp L0; L1: ret
    Code c;
    c.LoadArg().MovRM(EBX, EDI, 48);
    c.Label(0).DecM16(EDI, 0x46).Jcc(S, 1);
    c.X87(0xDD, 0, EDI, 8).X87(0xDC, 0, EDI, 16).X87(0xDD, 3, EDI, 8);
    c.X87(0xDD, 0, EBX, 0).X87(0xDC, 1, EDI, 24).X87(0xDD, 3, EBX, 0).Jmp(0);
    c.Label(1).MovRI(EAX, 1).Bytes({0xC3});
    const uint32_t data = arena::AddressOf(gData);
    for (const uint32_t second : {data + 32, data + 8, data + 12}) {
        SCOPED_TRACE(testing::Message() << "second at " << second - data);
        auto d = Data();
        Put(d, 0x46, int16_t{30});
        Put(d, 8, 1.0);
        Put(d, 16, 0.375);
        Put(d, 24, 1.25);
        Put(d, 32, 3.0);
        Put(d, 48, second);
        EXPECT_TRUE(ExpectSame(c.Done(), d).ok);
    }
}

namespace {

// Loads, pushes and stores through a base register and through registers made from it by a
// constant (add, sub, lea, mov), where the first access checks all of them at once, and near
// misses whose register is made otherwise and is checked on its own. The base from [edi]
// lies inside the arena, near either end (some accesses reaching past it), outside it, or
// near 0 (an access below it wraps round). The flags of the last add or sub are read after
// the accesses.
TEST_F(FusedAgainstSingle, AccessesThroughARegisterMovedByAConstant) {
    auto lea = [](Code& c, int reg, int base, int32_t disp) -> Code& { c.Bytes({0x8D}); return c.Mem(reg, base, disp); };
    struct Snippet {
        const char* what;
        std::function<void(Code&)> body;   // ECX holds the base; stores into [edi + 8 ...]
    };
    const Snippet snippets[] = {
        {"pushes with an add between",
         [](Code& c) {
             c.PushM(ECX, 0).ArithRI8(0, ECX, -4).PushM(ECX, 0).SetccMovzx(B, EBX, EBX).Bytes({0x5A, 0x58});
             c.MovMR(EDI, 8, EDX).MovMR(EDI, 12, EAX).MovMR(EDI, 16, EBX);
         }},
        {"a lea and a sub",
         [&](Code& c) {
             c.MovRM(EAX, ECX, 0);
             lea(c, EDX, ECX, 8).MovRM(EBX, EDX, 0).ArithRI8(5, EDX, 16).MovRM(ESI, EDX, 0);
             c.SetccMovzx(B, ECX, ECX).MovMR(EDI, 8, EAX).MovMR(EDI, 12, EBX).MovMR(EDI, 16, ESI).MovMR(EDI, 20, ECX);
         }},
        {"a copy of the base",
         [](Code& c) { c.MovRM(EBX, ECX, 4).Bytes({0x8B, 0xD1}).MovRM(EAX, EDX, -4).MovMR(EDI, 8, EAX).MovMR(EDI, 12, EBX); }},
        {"a store through the moved base (of what lies there)",
         [](Code& c) { c.MovRM(EAX, ECX, 12).ArithRI8(0, ECX, 12).MovMR(ECX, 0, EAX).MovMR(EDI, 8, EAX); }},
        {"a lea made twice over",
         [&](Code& c) {
             c.MovRM(EAX, ECX, 0);
             lea(c, EDX, ECX, -8);
             lea(c, EDX, EDX, 4).MovRM(EBX, EDX, 0).MovMR(EDI, 8, EBX);
         }},
        // Near misses: the second register is not the base plus a constant.
        {"an add of a register",
         [](Code& c) { c.MovRI(EBX, 8).MovRM(EAX, ECX, 0).Bytes({0x03, 0xCB}).MovRM(EDX, ECX, 0).MovMR(EDI, 8, EDX); }},
        {"a lea with an index",
         [](Code& c) {
             c.MovRI(EBX, 8).MovRM(EAX, ECX, 0).Bytes({0x8D}).MemIx(EDX, ECX, EBX, 0, 0).MovRM(EDX, EDX, 0);
             c.MovMR(EDI, 8, EDX);
         }},
        {"a base overwritten by a constant",
         [](Code& c) { c.MovRM(EAX, ECX, 0).MovRI(ECX, 0x1000).ArithRI8(0, ECX, 4).MovRM(EDX, ECX, 0).MovMR(EDI, 8, EDX); }},
    };
    const uint32_t inside = arena::AddressOf(gData) + 128;
    // Near the ends, one access of the group or the other reaches past them.
    const uint32_t bases[] = {inside, arena::Base() + 2, arena::Base() + 6, arena::Base() + 12, arena::Limit() - 20,
                              arena::Limit() - 14, arena::Limit() - 6, 0x1000u, 4u};
    for (const Snippet& s : snippets) {
        Code c;
        c.LoadArg().MovRM(ECX, EDI, 0);
        s.body(c);
        c.MovRI(EAX, 1).Bytes({0xC3});
        for (const uint32_t base : bases) {
            SCOPED_TRACE(testing::Message() << s.what << ", base " << std::hex << base);
            auto d = Data();
            Put(d, 0, base);
            const FusedOutcome o = ExpectSame(c.Done(), d);
            if (base == inside && std::string(s.what) != "a base overwritten by a constant") {
                EXPECT_TRUE(o.ok) << o.text;
            }
        }
    }
}

// An `enter` of every size in a function whose ESP is moved near the ends of the machine
// stack, above it, or into a data block: the frame is made where it fits, and the call ends
// with the stack's error where it does not. The function stores ESP after its enter and the
// EBP it saved; the caller, ESP after the return.
// mov ecx, [esp]; mov ebx, esp; mov esp, [edi]; push ecx; call fn; mov [edi + 16], esp; mov esp, ebx
// mov eax, 1; ret
// fn: enter size; mov [edi + 8], esp; mov edx, [ebp]; mov [edi + 12], edx; leave; ret
TEST_F(FusedAgainstSingle, FramesOfEverySizeNearTheStacksEnds) {
    const machine::StackArea stack = machine::Stack();
    const uint32_t data = arena::AddressOf(gData);
    for (const uint32_t size : {0u, 8u, 0x100u, 0xFFFFu}) {
        Code c;
        c.LoadArg().Bytes({0x8B, 0x0C, 0x24, 0x8B, 0xDC}).MovRM(ESP, EDI, 0).Bytes({0x51}).Call(0);
        c.Bytes({0x89, 0x67, 0x10, 0x8B, 0xE3}).MovRI(EAX, 1).Bytes({0xC3});
        c.Label(0).Bytes({0xC8, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), 0x00});
        c.Bytes({0x89, 0x67, 0x08}).MovRM(EDX, EBP, 0).MovMR(EDI, 12, EDX).Bytes({0xC9, 0xC3});
        struct Case {
            const char* what;
            uint32_t esp;
            int ok;   // -1: as the machine finds it
        };
        // Below the given ESP: the pushed word, the return address, the saved EBP, the frame.
        const Case cases[] = {
            {"inside the stack", stack.high - 64, 1},
            {"a frame that ends at the limit", stack.low + 12 + size, 1},
            {"a frame a byte past the limit", stack.low + 11 + size, 0},
            {"no room for the saved EBP", stack.low + 8, 0},
            {"above the stack", stack.high + 16, -1},
            {"in the data block", data + 0xF0, -1},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "enter " << size << ", " << k.what);
            auto d = Data();
            Put(d, 0, k.esp);
            const FusedOutcome o = ExpectSame(c.Done(), d);
            if (k.ok >= 0) {
                EXPECT_EQ(o.ok, k.ok == 1) << o.text;
            }
            if (o.ok) {
                uint32_t esp, returned;
                std::memcpy(&esp, &o.data[8], 4);
                std::memcpy(&returned, &o.data[16], 4);
                EXPECT_EQ(esp, k.esp - 12 - size);
                EXPECT_EQ(returned, k.esp - 4);
            }
        }
    }
}

// Each form of store that checks the code map, writing into an instruction a little ahead
// of it, which then runs as written: the store ends the translated code that holds the old
// bytes.
// ebx = the address of `mov eax, 0x11223344; mov ecx, 0`; <store into [ebx + 1]>; the moves; ret
TEST_F(FusedAgainstSingle, StoresOfEveryFormIntoCodeAhead) {
    struct Form {
        const char* what;
        std::function<void(Code&)> store;
    };
    const Form forms[] = {
        {"mov of a register", [](Code& c) { c.MovRI(EDX, 0x55).MovMR(EBX, 1, EDX); }},
        {"mov of an immediate", [](Code& c) { c.MovMI(EBX, 1, 0x66); }},
        {"16-bit mov", [](Code& c) { c.MovRI(EDX, 0x77).Bytes({0x66, 0x89}).Mem(EDX, EBX, 1); }},
        {"add", [](Code& c) { c.Bytes({0x83}).Mem(0, EBX, 1).Bytes({0x05}); }},
        {"sub", [](Code& c) { c.Bytes({0x83}).Mem(5, EBX, 1).Bytes({0x05}); }},
        {"neg", [](Code& c) { c.Bytes({0xF7}).Mem(3, EBX, 1); }},
        {"shl by more than one (its OF made)", [](Code& c) { c.Bytes({0xC1}).Mem(4, EBX, 1).Bytes({0x02}); }},
        {"16-bit dec", [](Code& c) { c.DecM16(EBX, 1); }},
        {"setcc", [](Code& c) { c.MovRI(EDX, 1).ArithRI8(7, EDX, 1).Bytes({0x0F, 0x94}).Mem(0, EBX, 1); }},
        // The double's last four bytes make the second move `mov ecx, 0x00030201`.
        {"fstp", [](Code& c) { c.X87(0xDD, 0, EDI, 16).X87(0xDD, 3, EBX, 1); }},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.what);
        Code c;
        std::vector<std::pair<size_t, int>> fixups;
        c.LoadArg();
        AddressOf(c, 1, fixups);
        f.store(c);
        const size_t target = c.Done().size();
        c.MovRI(EAX, 0x11223344).MovRI(ECX, 0).MovMR(EDI, 8, ECX).Bytes({0xC3});
        auto d = Data();
        Put(d, 16, uint64_t{0x030201B912345678});
        const FusedOutcome o = ExpectSame(Resolved(c, fixups, {{1, target}}), d);
        EXPECT_TRUE(o.ok) << o.text;
        EXPECT_NE(o.eax, 0x11223344u);
    }
}

// A branch on the flags of a compare, both ways of which keep them for the code after it:
// past the branch a call through memory (of a host function that leaves the flags as it
// found them), a call through a register, a ret or a jump through a register, or a move
// that leaves them in the host flags. The compare goes either way; at the branch's target
// the flags are read, and they reach the caller.
// cmp esp, [edi + 0x50]; jb L; <way on>; L: setb bl; movzx ebx, bl; mov [edi + 8], ebx; mov eax, 1; ret
TEST_F(FusedAgainstSingle, ABranchWhoseBothWaysKeepTheFlags) {
    struct WayOn {
        const char* what;
        std::function<void(Code&)> emit;
    };
    const WayOn ways[] = {
        {"a call through memory", [](Code& c) { c.CallM(EDI, 0x40); }},
        {"a call through a register", [](Code& c) { c.MovRM(EDX, EDI, 0x40).Bytes({0xFF, 0xD2}); }},
        {"a ret", [](Code& c) { c.MovRI(EAX, 2).Bytes({0xC3}); }},
        {"a jump through a register", [](Code& c) { c.MovRM(EDX, EDI, 0x54).Bytes({0xFF, 0xE2}); }},
        {"a move", [](Code& c) { c.MovRI(EDX, 3); }},
    };
    for (const WayOn& w : ways) {
        Code c;
        std::vector<std::pair<size_t, int>> fixups;
        c.LoadArg();
        AddressOf(c, 1, fixups);
        c.MovMR(EDI, 0x54, EBX).Bytes({0x39}).Mem(ESP, EDI, 0x50).Jcc(B, 0);
        w.emit(c);
        c.Label(0);
        const size_t at = c.Done().size();
        c.Bytes({0x0F, 0x92, 0xC3, 0x0F, 0xB6, 0xDB}).MovMR(EDI, 8, EBX).MovRI(EAX, 1).Bytes({0xC3});
        const std::vector<uint8_t> program = Resolved(c, fixups, {{1, at}});
        for (const uint32_t limit : {0u, 0xFFFFFFF0u}) {
            SCOPED_TRACE(testing::Message() << w.what << ", limit " << std::hex << limit);
            auto d = Data();
            Put(d, 0x50, limit);
            const FusedOutcome o = ExpectSame(program, d);
            EXPECT_TRUE(o.ok) << o.text;
        }
    }
}

// Flags a compare leaves, carried through the unit's record (a branch's landing, a host
// call, a branch's stub, `dec word` keeping CF, a compare to flags keeping OF) and read
// back one by one: each condition the carrier leaves alone comes back as the compare left it.
// mov edx, [edi]; mov ebx, [edi + 4]; cmp edx, ebx; <carrier>; seto, setb, sete, sets, setp
// into bytes 16..20
TEST_F(FusedAgainstSingle, FlagsCarriedThroughTheRecordComeBackWhole) {
    enum Kept { kAll, kCarry, kOverflow };
    struct Carrier {
        const char* what;
        Kept kept;
        std::function<void(Code&)> emit;
    };
    const Carrier carriers[] = {
        {"a jump's landing", kAll, [](Code& c) { c.Jmp(0).Label(0); }},
        {"a host call", kAll, [](Code& c) { c.CallM(EDI, 0x40); }},
        {"a branch taken over a store", kAll, [](Code& c) { c.Jcc(O, 0).MovMI(EDI, 24, 1).Label(0); }},
        {"a branch not taken over a store", kAll, [](Code& c) { c.Jcc(NO, 0).MovMI(EDI, 24, 1).Label(0); }},
        {"dec word after a landing", kCarry, [](Code& c) { c.Jmp(0).Label(0).DecM16(EDI, 0x46); }},
        {"a compare to flags after a landing", kOverflow,
         [](Code& c) { c.Jmp(0).Label(0).X87(0xDD, 0, EDI, 8).X87(0xDC, 3, EDI, 8).ToFlags(); }},
    };
    const std::pair<uint32_t, uint32_t> operands[] = {
        {1, 2}, {2, 2}, {0x80000000u, 1}, {0x7FFFFFFFu, 0xFFFFFFFFu}, {5, 2}, {0, 0x7FFFFFFFu},
    };
    const uint8_t conditions[] = {O, B, E, S, P};
    for (const Carrier& k : carriers) {
        Code c;
        c.LoadArg().MovRM(EDX, EDI, 0).MovRM(EBX, EDI, 4).CmpRR(EDX, EBX);
        k.emit(c);
        for (size_t n = 0; n < std::size(conditions); ++n)
            c.Bytes({0x0F, static_cast<uint8_t>(0x90 + conditions[n])}).Mem(0, EDI, static_cast<int32_t>(16 + n));
        c.MovRI(EAX, 1).Bytes({0xC3});
        const std::vector<uint8_t> program = c.Done();
        for (const auto& [a, b] : operands) {
            SCOPED_TRACE(testing::Message() << k.what << ", cmp " << std::hex << a << ", " << b);
            auto d = Data();
            Put(d, 0, a);
            Put(d, 4, b);
            Put(d, 8, 1.0);
            const FusedOutcome o = ExpectSame(program, d);
            ASSERT_TRUE(o.ok) << o.text;
            const uint32_t diff = a - b;
            if (k.kept != kCarry) EXPECT_EQ(o.data[16], ((a ^ b) & (a ^ diff)) >> 31);   // OF
            if (k.kept != kOverflow) EXPECT_EQ(o.data[17], a < b);                       // CF
            if (k.kept == kAll) {
                EXPECT_EQ(o.data[18], a == b);       // ZF
                EXPECT_EQ(o.data[19], diff >> 31);   // SF
                EXPECT_EQ(o.data[20], __builtin_parity(diff & 0xFF) == 0);   // PF
            }
        }
    }
}

// Accesses of a group checked at its first, whose base plus displacement wraps round past
// 2^32 (or below 0) into the data block, as the guest's 32-bit addresses do: the loads
// after the first (a word, a byte and a real) reach the same bytes as the first. Also
// accesses through ESP, as block code reads its arguments.
// mov eax, [esp + 4]; mov edi, [esp + 8]; mov edx, [esp + 12]; mov [edi + 0x20], eax; mov [edi + 0x24], edx
// mov ecx, [edi]; mov eax, [ecx + d]; mov edx, [ecx + d + 4]; movzx ebx, byte [ecx + d + 1]
// fld qword [ecx + d]; fstp qword [edi + 16]; mov [edi + 8], eax; mov [edi + 12], edx; mov [edi + 4], ebx
TEST_F(FusedAgainstSingle, AccessesWhoseAddressesWrapRound) {
    const uint32_t target = arena::AddressOf(gData) + 0x60;
    for (const int32_t d : {0x7FFFFFF0, -0x7FFFFFF0, 0x10}) {
        Code c;
        c.Bytes({0x8B, 0x44, 0x24, 0x04, 0x8B, 0x7C, 0x24, 0x08, 0x8B, 0x54, 0x24, 0x0C});
        c.MovMR(EDI, 0x20, EAX).MovMR(EDI, 0x24, EDX);
        c.MovRM(ECX, EDI, 0).MovRM(EAX, ECX, d).MovRM(EDX, ECX, d + 4).Bytes({0x0F, 0xB6}).Mem(EBX, ECX, d + 1);
        c.X87(0xDD, 0, ECX, d).X87(0xDD, 3, EDI, 16).MovMR(EDI, 8, EAX).MovMR(EDI, 12, EDX).MovMR(EDI, 4, EBX);
        c.MovRI(EAX, 1).Bytes({0xC3});
        SCOPED_TRACE(testing::Message() << "displacement " << d);
        auto data = Data();
        Put(data, 0, target - static_cast<uint32_t>(d));
        Put(data, 0x60, uint64_t{0x400921FB54442D18});   // pi
        const FusedOutcome o = ExpectSame(c.Done(), data, 5);
        ASSERT_TRUE(o.ok) << o.text;
        uint32_t words[2], byte, args[2];
        std::memcpy(words, &o.data[8], 8);
        std::memcpy(&byte, &o.data[4], 4);
        std::memcpy(args, &o.data[0x20], 8);
        EXPECT_EQ(words[0], 0x54442D18u);
        EXPECT_EQ(words[1], 0x400921FBu);
        EXPECT_EQ(byte, 0x2Du);
        EXPECT_EQ(std::memcmp(&o.data[16], &o.data[0x60], 8), 0);
        EXPECT_EQ(args[0], 5u);
        EXPECT_EQ(args[1], arena::AddressOf(gData) + 128);
    }
}

}  // namespace
