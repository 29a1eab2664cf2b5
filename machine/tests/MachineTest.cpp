// machine/tests/MachineTest.cpp
// The machine on raw instruction bytes: flags, the x87 unit, run-time errors, the code
// cache and host calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "machine/Decoder.h"
#include "machine/EntryRun.h"
#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/ArenaPoisoning.h"
#include "toolbox/memory/Memory.h"
#include "testsupport/MachineErrors.h"

namespace {

using machine::Machine;

using testsupport::gReported;

uint32_t MachinePlace(const std::vector<uint8_t>& code) {
    void* p = arena::Allocate(code.size() + 32, true);
    std::memcpy(p, code.data(), code.size());
    return arena::AddressOf(p);
}

std::vector<uint8_t> MachineImm(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
}
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Places a handler as the one message of an entry of its own: the entry stub, its table of
// one word, room that keeps the table off the code, the handler.
uint32_t PlaceAtAnEntry(const std::vector<uint8_t>& handler) {
    std::vector<uint8_t> code(std::begin(machine::kEntryStub), std::end(machine::kEntryStub));
    const size_t table = code.size();
    code.resize(table + 4 + 32, 0x90);
    const auto word = static_cast<uint32_t>(code.size() - table);
    std::memcpy(&code[table], &word, 4);
    return MachinePlace(code + handler);
}

class MachineTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::CaptureMachineErrors();
        Machine::Get().ClearError();
    }
    void TearDown() override { machine::SetErrorReporter(nullptr); }
    // Runs code as a function without arguments; answers EAX.
    static uint32_t Run(const std::vector<uint8_t>& code, bool* ok = nullptr) {
        const bool done = Machine::Get().Call(MachinePlace(code), {});
        if (ok) *ok = done;
        return Machine::Get().Eax();
    }
};

TEST_F(MachineTest, ComparisonsSetTheConditions) {
    // mov edx, a; mov ebx, b; cmp edx, ebx; setcc al; movzx eax, al; ret
    struct Case { uint32_t a, b; uint8_t setcc; uint32_t expected; };
    const Case cases[] = {
        {1, 2, 0x9C, 1}, {2, 1, 0x9C, 0}, {0xFFFFFFFF, 1, 0x9C, 1},      // setl: signed
        {0xFFFFFFFF, 1, 0x92, 0}, {1, 0xFFFFFFFF, 0x92, 1},               // setb: unsigned
        {0x80000000, 1, 0x9C, 1}, {0x7FFFFFFF, 0xFFFFFFFF, 0x9F, 1},      // overflow cases
        {5, 5, 0x94, 1}, {5, 5, 0x9E, 1}, {5, 5, 0x9D, 1}, {5, 5, 0x95, 0},
        {4, 5, 0x9E, 1}, {6, 5, 0x9F, 1}, {6, 5, 0x96, 0}, {4, 5, 0x96, 1},
        {3, 0, 0x9A, 1}, {1, 0, 0x9A, 0}, {0x100, 0, 0x9A, 1}, {7, 0, 0x9B, 1},  // parity of the low byte
        {0, 1, 0x98, 1}, {0x80000000, 1, 0x90, 1}, {1, 1, 0x90, 0},               // sign, overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " ? " << c.b << " setcc " << int(c.setcc));
        const auto code = std::vector<uint8_t>{0xBA} + MachineImm(c.a) + std::vector<uint8_t>{0xBB} + MachineImm(c.b) +
                          std::vector<uint8_t>{0x3B, 0xD3, 0x0F, c.setcc, 0xC0, 0x0F, 0xB6, 0xC0, 0xC3};
        EXPECT_EQ(Run(code), c.expected);
    }
}

// A subroutine's compare reaches its caller through its frame's leave and ret: the flags the
// caller's setcc reads are the compare's.
TEST_F(MachineTest, FlagsSetBeforeARetReachTheCaller) {
    struct Case { uint32_t a, b; uint8_t setcc; uint32_t expected; };
    const Case cases[] = {
        {1, 2, 0x92, 1}, {2, 1, 0x92, 0},                  // setb
        {5, 5, 0x94, 1}, {5, 6, 0x94, 0},                  // sete
        {0x80000000, 1, 0x90, 1}, {1, 2, 0x90, 0},         // seto
        {1, 2, 0x98, 1}, {3, 0, 0x9A, 1}, {1, 0, 0x9A, 0}, // sets, setp
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " ? " << c.b << " setcc " << int(c.setcc));
        // call sub; setcc al; movzx eax, al; ret; (padding)
        // sub: enter 0, 0; mov ecx, a; cmp ecx, b; leave; ret
        const auto code = std::vector<uint8_t>{0xE8} + MachineImm(11) +
                          std::vector<uint8_t>{0x0F, c.setcc, 0xC0, 0x0F, 0xB6, 0xC0, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3} +
                          std::vector<uint8_t>{0xC8, 0x00, 0x00, 0x00, 0xB9} + MachineImm(c.a) +
                          std::vector<uint8_t>{0x81, 0xF9} + MachineImm(c.b) + std::vector<uint8_t>{0xC9, 0xC3};
        const uint32_t at = MachinePlace(code);
        for (int round = 0; round < 3; ++round) {   // the first run makes the units
            EXPECT_TRUE(Machine::Get().Call(at, {})) << Machine::Get().ErrorText();
            EXPECT_EQ(Machine::Get().Eax(), c.expected) << "round " << round;
        }
    }
}

// Functions of the code's own called from several places, from a loop, from one another, one
// that leaves a real and one that returns past what its caller pushed: translated, the units
// go on after each call where the return comes back to them, and the results, the real stored
// and the count are the interpreter's.
TEST_F(MachineTest, ReturnsFromTheCodesOwnFunctionsGoOnWhereTheyCameBack) {
    auto* half = static_cast<double*>(arena::Allocate(16, true));
    half[0] = 0.5;
    const uint32_t in = arena::AddressOf(half), out = in + 8;
    std::vector<uint8_t> code;
    const auto at = [&] { return static_cast<uint32_t>(code.size()); };
    const auto add = [&](std::initializer_list<uint8_t> bytes) { code.insert(code.end(), bytes); };
    std::vector<std::pair<size_t, int>> calls;   // rel32 at, the function it calls
    const auto call = [&](int function) {
        add({0xE8});
        calls.emplace_back(code.size(), function);
        add({0, 0, 0, 0});
    };
    add({0xB8, 0, 0, 0, 0, 0xB9, 3, 0, 0, 0});        // mov eax, 0; mov ecx, 3
    const uint32_t loop = at();
    add({0x51});                                      // push ecx
    call(0);                                          // eax = 2 eax + 1
    add({0x59, 0x83, 0xE9, 0x01});                    // pop ecx; sub ecx, 1
    add({0x75, static_cast<uint8_t>(loop - (at() + 2))});   // jne loop
    call(1);                                          // eax = 2 eax + 1 + 5
    call(3);                                          // returns past the next instruction
    add({0xB8, 0xE7, 0x03, 0, 0});                    // mov eax, 999 (passed over)
    call(2);                                          // st0 = 0.5
    add({0xDD, 0x1D}) ;                               // fstp qword [out]
    for (const uint8_t b : MachineImm(out)) code.push_back(b);
    add({0xC3});
    std::vector<uint32_t> functions(4);
    functions[0] = at();
    add({0x03, 0xC0, 0x83, 0xC0, 0x01, 0xC3});        // add eax, eax; add eax, 1; ret
    functions[1] = at();
    call(0);
    add({0x83, 0xC0, 0x05, 0xC3});                    // add eax, 5; ret
    functions[2] = at();
    add({0xDD, 0x05});                                // fld qword [in]; ret
    for (const uint8_t b : MachineImm(in)) code.push_back(b);
    add({0xC3});
    functions[3] = at();
    add({0x5A, 0x83, 0xC2, 0x05, 0x52, 0xC3});        // pop edx; add edx, 5; push edx; ret
    for (const auto& [rel, function] : calls) {
        const uint32_t d = functions[static_cast<size_t>(function)] - static_cast<uint32_t>(rel + 4);
        std::memcpy(&code[rel], &d, 4);
    }
    const uint32_t placed = MachinePlace(code);
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    uint64_t counts[2] = {};
    for (const bool translate : {false, true}) {
        SCOPED_TRACE(translate ? "translated" : "interpreted");
        m.SetTranslating(translate);
        for (int round = 0; round < 3; ++round) {   // the first run makes the units
            half[1] = 0;
            const uint64_t before = m.InstructionCount();
            EXPECT_TRUE(m.Call(placed, {})) << m.ErrorText();
            counts[translate] = m.InstructionCount() - before;
            EXPECT_EQ(m.Eax(), 20u) << "round " << round;   // 0 -> 1 -> 3 -> 7 -> 15 + 5
            EXPECT_EQ(half[1], 0.5) << "round " << round;
        }
    }
    EXPECT_EQ(counts[1], counts[0]);
    m.SetTranslating(translating);
}

TEST_F(MachineTest, ArithmeticAndEightBitRegisters) {
    struct Case { const char* what; std::vector<uint8_t> code; uint32_t expected; };
    const Case cases[] = {
        // mov edx, 5; neg edx; mov eax, edx
        {"neg", std::vector<uint8_t>{0xBA} + MachineImm(5) + std::vector<uint8_t>{0xF7, 0xDA, 0x8B, 0xC2, 0xC3}, 0xFFFFFFFBu},
        // mov ecx, 3; shl ecx, 2; mov eax, ecx
        {"shl", std::vector<uint8_t>{0xB9} + MachineImm(3) + std::vector<uint8_t>{0xC1, 0xE1, 0x02, 0x8B, 0xC1, 0xC3}, 12},
        // mov eax, 0x1234; mov ebx, 0x10; add eax, ebx; sub eax, 4; add eax, 0x7FFFFFFF
        {"add sub", std::vector<uint8_t>{0xB8} + MachineImm(0x1234) + std::vector<uint8_t>{0xBB} + MachineImm(0x10) +
                        std::vector<uint8_t>{0x03, 0xC3, 0x83, 0xE8, 0x04, 0x81, 0xC0} + MachineImm(1) + std::vector<uint8_t>{0xC3},
         0x1241},
        // mov eax, 0xFFFF8001; movsx eax, ax
        {"movsx", std::vector<uint8_t>{0xB8} + MachineImm(0x00018001) + std::vector<uint8_t>{0x0F, 0xBF, 0xC0, 0xC3}, 0xFFFF8001u},
        // mov eax, 0x11223344; mov ebx, 0; cmp ebx, 0; sete ah; movzx eax, ah... (0f b6 c4)
        {"sete ah", std::vector<uint8_t>{0xB8} + MachineImm(0x11223344) + std::vector<uint8_t>{0xBB} + MachineImm(0) +
                        std::vector<uint8_t>{0x83, 0xFB, 0x00, 0x0F, 0x94, 0xC4, 0x0F, 0xB6, 0xC4, 0xC3},
         1},
        // mov ecx, 0x10000; dec cx; mov eax, ecx
        {"dec cx", std::vector<uint8_t>{0xB9} + MachineImm(0x10000) + std::vector<uint8_t>{0x66, 0xFF, 0xC9, 0x8B, 0xC1, 0xC3},
         0x1FFFF},
        // mov ecx, 4; mov eax, 0; loop: add eax, 3; loop
        {"loop", std::vector<uint8_t>{0xB9} + MachineImm(4) + std::vector<uint8_t>{0xB8} + MachineImm(0) +
                     std::vector<uint8_t>{0x83, 0xC0, 0x03, 0xE2, 0xFB, 0xC3},
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.code), c.expected);
    }
}

TEST_F(MachineTest, RunTimeErrorsEndTheCallWithoutACrash) {
    const uint32_t outside = 0x1000;   // below the arena
    struct Case { const char* what; std::vector<uint8_t> code; int16_t number; };
    const Case cases[] = {
        {"instruction outside the vocabulary", {0x90, 0xC3}, 0},            // nop is not in it
        {"load outside the arena", std::vector<uint8_t>{0x8B, 0x15} + MachineImm(outside) + std::vector<uint8_t>{0xC3}, 0},
        {"jump outside the arena", std::vector<uint8_t>{0xB8} + MachineImm(outside) + std::vector<uint8_t>{0xFF, 0xE0}, 0},
        {"endless recursion", {0xE8, 0xFB, 0xFF, 0xFF, 0xFF}, 30},           // call self
        {"huge frame", {0xC8, 0xFF, 0xFF, 0x00, 0xC8, 0xFF, 0xFF, 0x00, 0xEB, 0xF6}, 30},
        {"unbalanced return", {0x50, 0x50, 0x8B, 0x44, 0x24, 0x08, 0x50, 0xC3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gReported = {};
        bool ok = true;
        EXPECT_EQ(Run(c.code, &ok), 0u);
        EXPECT_FALSE(ok);
        EXPECT_EQ(gReported.count, 1);
        EXPECT_EQ(gReported.number, c.number);
        EXPECT_EQ(Machine::Get().ErrorNumber(), c.number);
    }
    // The machine runs normally afterwards.
    EXPECT_EQ(Run(std::vector<uint8_t>{0xB8} + MachineImm(9) + std::vector<uint8_t>{0xC3}), 9u);
}

// An access through a base register outside the arena names the address it reached, as the
// interpreter does, whether its instruction loads or stores, checked alone or with others
// through the base.
TEST_F(MachineTest, AnAccessOutsideTheArenaNamesTheAddressItReached) {
    const auto ebx = [](uint32_t v) { return std::vector<uint8_t>{0xBB} + MachineImm(v); };   // mov ebx, v
    struct Case { const char* what; std::vector<uint8_t> code; };
    const Case cases[] = {
        {"a load", ebx(0x1000) + std::vector<uint8_t>{0x8B, 0x43, 0x08, 0xC3}},                      // mov eax, [ebx + 8]
        {"a real", ebx(0x1000) + std::vector<uint8_t>{0xDD, 0x43, 0xFC, 0xDD, 0xD8, 0xC3}},          // fld qword [ebx - 4]
        {"a compare", ebx(0x1000) + std::vector<uint8_t>{0x39, 0x43, 0x04, 0xC3}},                   // cmp [ebx + 4], eax
        {"a wrapped address", ebx(0xFFFFFFF8) + std::vector<uint8_t>{0x8B, 0x43, 0x10, 0xC3}},       // mov eax, [ebx + 16]
        {"two loads", ebx(0x1000) + std::vector<uint8_t>{0x8B, 0x43, 0x04, 0x03, 0x43, 0x08, 0xC3}},  // and add eax, [ebx + 8]
        {"a store", ebx(0x1000) + std::vector<uint8_t>{0x89, 0x43, 0x08, 0xC3}},                     // mov [ebx + 8], eax
        {"a constant stored", ebx(0x1000) + std::vector<uint8_t>{0xC7, 0x43, 0x08} + MachineImm(5) + std::vector<uint8_t>{0xC3}},
        {"a real stored", ebx(0x1000) + std::vector<uint8_t>{0xDD, 0x04, 0x24, 0xDD, 0x5B, 0x08, 0xC3}},  // fld qword [esp]; fstp qword [ebx + 8]
    };
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t code = MachinePlace(c.code);
        std::string interpreted;
        for (const bool translate : {false, true})
            for (int round = 0; round < 3; ++round) {   // the first translated run makes the unit
                m.SetTranslating(translate);
                gReported = {};
                EXPECT_FALSE(m.Call(code, {}));
                EXPECT_EQ(gReported.count, 1);
                if (!translate && round == 0) interpreted = gReported.text;
                EXPECT_EQ(gReported.text, interpreted) << (translate ? "translated" : "interpreted") << " " << round;
            }
        EXPECT_NE(interpreted.find("outside its space"), std::string::npos) << interpreted;
    }
    m.SetTranslating(translating);
}

TEST_F(MachineTest, ChangedCodeIsDecodedAgain) {
    auto code = std::vector<uint8_t>{0xB8} + MachineImm(1) + std::vector<uint8_t>{0xC3};
    const uint32_t at = MachinePlace(code);
    EXPECT_TRUE(Machine::Get().Call(at, {}));
    EXPECT_EQ(Machine::Get().Eax(), 1u);
    // The same address now holds other code: mov edx, 7; mov eax, edx; ret
    const auto other = std::vector<uint8_t>{0xBA} + MachineImm(7) + std::vector<uint8_t>{0x8B, 0xC2, 0xC3};
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(at)), other.data(), other.size());
    Machine::Get().CodeChanged(at, static_cast<uint32_t>(other.size()));
    EXPECT_TRUE(Machine::Get().Call(at, {}));
    EXPECT_EQ(Machine::Get().Eax(), 7u);
    // Copied in by the Memory Manager, which tells the machine itself: mov eax, 9; ret
    const auto third = std::vector<uint8_t>{0xB8} + MachineImm(9) + std::vector<uint8_t>{0xC3};
    BlockMove(third.data(), reinterpret_cast<void*>(static_cast<uintptr_t>(at)), static_cast<Size>(third.size()));
    EXPECT_TRUE(Machine::Get().Call(at, {}));
    EXPECT_EQ(Machine::Get().Eax(), 9u);

    // A change past the eighth byte of a fused pair (dec word [m]; jns): the branch
    // offset of the jns is byte 8.
    int16_t* counter = static_cast<int16_t*>(arena::Allocate(4, true));
    *counter = 5;
    const uint32_t c = arena::AddressOf(counter);
    const auto loop = std::vector<uint8_t>{0x66, 0xFF, 0x0D} + MachineImm(c) +
                      std::vector<uint8_t>{0x79, 0x06, 0xB8, 7, 0, 0, 0, 0xC3, 0xB8, 9, 0, 0, 0, 0xC3};
    const uint32_t at2 = MachinePlace(loop);
    EXPECT_TRUE(Machine::Get().Call(at2, {}));
    EXPECT_EQ(Machine::Get().Eax(), 9u);
    reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(at2))[8] = 0;   // jns +0
    Machine::Get().CodeChanged(at2 + 8, 1);
    EXPECT_TRUE(Machine::Get().Call(at2, {}));
    EXPECT_EQ(Machine::Get().Eax(), 7u);
    EXPECT_EQ(*counter, 3);
}

// Code near the end of its block, with a freed block after it: looking for the block entry
// stub (longer than what is left) reads nothing past the code's own bytes.
TEST_F(MachineTest, CodeAtTheEndOfItsBlockIsRunWithoutReadingPastIt) {
    constexpr size_t kSize = 32;   // the stub is 37 bytes long
    // Earlier tests of the program may have left holes that a new block fills: a pair is
    // taken until the freed one lies right after the code.
    uint8_t* code = nullptr;
    for (int tries = 0; tries < 256; ++tries) {
        code = static_cast<uint8_t*>(arena::Allocate(kSize, true));
        void* after = arena::Allocate(64, false);
        arena::Free(after);
        if (!arena::kArenaPoisoning || arena::IsPoisoned(code + sizeof machine::kEntryStub - 1)) break;
    }
    if (arena::kArenaPoisoning)
        ASSERT_TRUE(arena::IsPoisoned(code + sizeof machine::kEntryStub - 1)) << "the freed block lies right after";
    // mov eax, 7; ret (the rest of the block zero, as data after code is)
    const auto ret7 = std::vector<uint8_t>{0xB8} + MachineImm(7) + std::vector<uint8_t>{0xC3};
    std::memcpy(code, ret7.data(), ret7.size());
    EXPECT_TRUE(Machine::Get().Call(arena::AddressOf(code), {}));
    EXPECT_EQ(Machine::Get().Eax(), 7u);
}

// A damaged block's address may reach a freed block: that is guest memory still, and its
// loads and stores of every width work there as anywhere, interpreted or translated. What
// they write there is no one's: the arena hands out blocks as before.
TEST_F(MachineTest, BlockCodeLoadsAndStoresInAFreedBlockAsInAnyOther) {
    // A block after it keeps the freed one from going back to the top, where the next
    // allocation would take it.
    auto* freed = static_cast<uint8_t*>(arena::Allocate(64, false));
    void* after = arena::Allocate(64, false);
    const uint32_t f = arena::AddressOf(freed);
    arena::Free(freed);
    auto* kept = static_cast<double*>(arena::Allocate(16, true));
    const uint32_t k = arena::AddressOf(kept);
    // mov eax, f; mov edx, k; mov dword [eax], 0x29; mov ecx, 0x100; mov [eax+4], cx;
    // fld qword [edx+8]; fstp qword [eax+8]; fld qword [eax+8]; fadd qword [eax+8];
    // fstp qword [edx]; movzx ecx, word [eax+4]; mov eax, [eax]; add eax, ecx; ret
    const auto code = std::vector<uint8_t>{0xB8} + MachineImm(f) + std::vector<uint8_t>{0xBA} + MachineImm(k) +
                      std::vector<uint8_t>{0xC7, 0x00, 0x29, 0, 0, 0, 0xB9, 0x00, 0x01, 0, 0, 0x66, 0x89, 0x48, 0x04,
                                           0xDD, 0x42, 0x08, 0xDD, 0x58, 0x08, 0xDD, 0x40, 0x08, 0xDC, 0x40, 0x08,
                                           0xDD, 0x1A, 0x0F, 0xB7, 0x48, 0x04, 0x8B, 0x00, 0x03, 0xC1, 0xC3};
    Machine& m = Machine::Get();
    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "translated" : "interpreted");
        m.SetTranslating(translated);
        kept[0] = 0;
        kept[1] = 1.0;
        bool ok = false;
        EXPECT_EQ(Run(code, &ok), 0x129u);
        EXPECT_TRUE(ok) << gReported.text;
        EXPECT_EQ(kept[0], 2.0);
    }
    m.SetTranslating(true);
    arena::ReleaseQuarantine();
    void* again = arena::Allocate(64, true);
    void* next = arena::Allocate(64, true);
    EXPECT_EQ(again, freed);
    ASSERT_TRUE(arena::Contains(next, 64));
    EXPECT_NE(next, again);
    for (void* p : {again, next, after, static_cast<void*>(kept)}) arena::Free(p);
}

TEST_F(MachineTest, RealToIntegerConversion) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct Case { long double v; int32_t expected; };
    const Case cases[] = {{2.9L, 2}, {-2.9L, -2}, {2147483647.9L, 2147483647}, {2147483648.0L, INT32_MIN},
                          {-2147483648.5L, INT32_MIN}, {-2147483649.0L, INT32_MIN}, {nan, INT32_MIN}, {1e30L, INT32_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.v));
        EXPECT_EQ(Machine::TruncateToInt32(c.v), c.expected);
    }
}

TEST_F(MachineTest, X87ArithmeticUsesTheControlWord) {
    // fld [a]; fdiv [b]; fstp [r]; ret. With 53-bit precision 1/3 rounds to the double
    // nearest; the stored double is the same under 64-bit precision, so check the result
    // of 1 + 2^-60 - 1 instead: under 53-bit precision the sum rounds to 1.
    double* data = static_cast<double*>(arena::Allocate(32, true));
    const uint32_t d = arena::AddressOf(data);
    data[0] = 1.0;
    data[1] = 0x1p-60;
    // fld [d]; fadd [d+8]; fsub [d]; fstp [d+16]; ret
    const auto code = std::vector<uint8_t>{0xDD, 0x05} + MachineImm(d) + std::vector<uint8_t>{0xDC, 0x05} + MachineImm(d + 8) +
                      std::vector<uint8_t>{0xDC, 0x25} + MachineImm(d) + std::vector<uint8_t>{0xDD, 0x1D} + MachineImm(d + 16) +
                      std::vector<uint8_t>{0xC3};
    Machine& m = Machine::Get();
    const uint16_t saved = m.ControlWord();
    m.SetControlWord(0x027F);
    Run(code);
    EXPECT_EQ(data[2], 0.0);
    m.SetControlWord(0x037F);
    Run(code);
    EXPECT_EQ(data[2], 0x1p-60);
    m.SetControlWord(saved);
    EXPECT_EQ(m.Depth(), 0);
}

uint16_t UnitControlWord() {
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw) : : "memory");
    return cw;
}
void LoadUnitControlWord(uint16_t cw) { __asm__ volatile("fldcw %0" : : "m"(cw) : "memory"); }

// A system function that switches block code to 64-bit precision.
void WidenPrecision() { Machine::Get().SetControlWord(0x037F); }

TEST_F(MachineTest, AHeldControlWordIsSetOnceAndFollowsChangesByBlockCode) {
    double* data = static_cast<double*>(arena::Allocate(48, true));
    const uint32_t d = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
    data[0] = 1.0;
    data[1] = 0x1p-60;
    const uint32_t widen = machine::RegisterHostCall(machine::Native<&WidenPrecision>, "WidenPrecision");
    // 1 + 2^-60 - 1 into [d+16]; when asked, call the system function and do it again into
    // [d+24]: the second sum sees the control word that the function set.
    const auto sum = [&](uint32_t to) {
        return std::vector<uint8_t>{0xDD, 0x05} + MachineImm(d) + std::vector<uint8_t>{0xDC, 0x05} + MachineImm(d + 8) +
               std::vector<uint8_t>{0xDC, 0x25} + MachineImm(d) + std::vector<uint8_t>{0xDD, 0x1D} + MachineImm(to);
    };
    const auto plain = sum(d + 16) + std::vector<uint8_t>{0xC3};
    std::memcpy(data + 4, &widen, 4);
    // call [d+32]
    const auto changing = sum(d + 16) + std::vector<uint8_t>{0xFF, 0x15} + MachineImm(d + 32) + sum(d + 24) +
                          std::vector<uint8_t>{0xC3};

    Machine& m = Machine::Get();
    const uint16_t savedMachine = m.ControlWord();
    const uint16_t host = UnitControlWord();
    LoadUnitControlWord(0x037F);   // the host's own: 64-bit precision
    m.SetControlWord(0x027F);
    {
        machine::HeldControlWord held;
        EXPECT_EQ(UnitControlWord(), 0x027F);   // set once, when the hold begins
        Run(plain);
        EXPECT_EQ(data[2], 0.0);
        EXPECT_EQ(UnitControlWord(), 0x027F);   // kept between calls
        Run(changing);
        EXPECT_EQ(data[2], 0.0);
        EXPECT_EQ(data[3], 0x1p-60);           // in effect at once, inside the call
        EXPECT_EQ(UnitControlWord(), 0x027F);  // the hold's word is put back after the call
        Run(plain);
        EXPECT_EQ(data[2], 0x1p-60);           // the next call runs with block code's new word
        m.SetControlWord(0x027F);
        Run(plain);
        EXPECT_EQ(data[2], 0.0);
    }
    EXPECT_EQ(UnitControlWord(), 0x037F);      // the host's own back when the hold ends
    // Without a hold the same holds call by call.
    data[2] = data[3] = -1;
    Run(changing);
    EXPECT_EQ(data[2], 0.0);
    EXPECT_EQ(data[3], 0x1p-60);
    EXPECT_EQ(UnitControlWord(), 0x037F);
    LoadUnitControlWord(host);
    m.SetControlWord(savedMachine);
    EXPECT_EQ(m.Depth(), 0);
}

TEST_F(MachineTest, ExceptionFlagsStartClearAtEachOutermostCallOrHold) {
    double* data = static_cast<double*>(arena::Allocate(32, true));
    const uint32_t d = arena::AddressOf(data);
    data[0] = 1.0;
    data[1] = 0.0;
    constexpr uint32_t kZeroDivide = 0x04;
    // fld [d]; fdiv [d+8]; fstp [d+16]; fnstsw ax; ret: 1/0 raises the zero-divide flag.
    const auto divide = std::vector<uint8_t>{0xDD, 0x05} + MachineImm(d) + std::vector<uint8_t>{0xDC, 0x35} + MachineImm(d + 8) +
                        std::vector<uint8_t>{0xDD, 0x1D} + MachineImm(d + 16) + std::vector<uint8_t>{0xDF, 0xE0, 0xC3};
    const auto status = std::vector<uint8_t>{0xDF, 0xE0, 0xC3};   // fnstsw ax; ret
    EXPECT_EQ(Run(status) & kZeroDivide, 0u);
    EXPECT_EQ(Run(divide) & kZeroDivide, kZeroDivide);
    EXPECT_TRUE(std::isinf(data[2]));
    EXPECT_EQ(Run(status) & kZeroDivide, 0u);   // the next call does not see the last one's flag

    // In a hold (a run) the flags are cleared when it begins and gather over its calls;
    // the program gets none of them back when it ends.
    volatile double one = 1.0, zero = 0.0;
    volatile long double left = static_cast<long double>(one) / zero;   // the program's own flag
    (void)left;
    {
        machine::HeldControlWord held;
        EXPECT_EQ(Run(status) & kZeroDivide, 0u);
        EXPECT_EQ(Run(divide) & kZeroDivide, kZeroDivide);
        EXPECT_EQ(Run(status) & kZeroDivide, kZeroDivide);
    }
    uint16_t sw;
    __asm__ volatile("fnstsw %0" : "=m"(sw));
    EXPECT_EQ(sw & kZeroDivide, 0u);
}

TEST_F(MachineTest, X87StackOverflowGivesTheIndefiniteValue) {
    double* data = static_cast<double*>(arena::Allocate(32, true));
    const uint32_t d = arena::AddressOf(data);
    data[0] = 1.5;
    data[1] = 2.0;
    std::vector<uint8_t> code;
    for (int k = 0; k < 8; ++k) code = code + std::vector<uint8_t>{0xDD, 0x05} + MachineImm(d);   // fld [d] x 8
    // fld [d]; fmul [d + 8]; fstp [d + 16]: the ninth push overflows
    code = code + std::vector<uint8_t>{0xDD, 0x05} + MachineImm(d) + std::vector<uint8_t>{0xDC, 0x0D} + MachineImm(d + 8) +
           std::vector<uint8_t>{0xDD, 0x1D} + MachineImm(d + 16);
    // fstp [d + 24]: the top of the stack is still the eighth value
    code = code + std::vector<uint8_t>{0xDD, 0x1D} + MachineImm(d + 24);
    for (int k = 0; k < 6; ++k) code = code + std::vector<uint8_t>{0xDD, 0xD8};   // fstp st(0)
    code.push_back(0xC3);
    Machine& m = Machine::Get();
    Run(code);
    EXPECT_TRUE(std::isnan(data[2]));
    EXPECT_EQ(data[3], 1.5);
    EXPECT_EQ(m.Depth(), 0);
    // Without the overflow the same run multiplies.
    const auto plain = std::vector<uint8_t>{0xDD, 0x05} + MachineImm(d) + std::vector<uint8_t>{0xDC, 0x0D} + MachineImm(d + 8) +
                       std::vector<uint8_t>{0xDD, 0x1D} + MachineImm(d + 16) + std::vector<uint8_t>{0xC3};
    Run(plain);
    EXPECT_EQ(data[2], 3.0);
}

// A run calls block entries (message, context, globals) through CallEntry while the control
// word is held: whichever way it takes, the caller sees what Call would leave.
TEST_F(MachineTest, ABlockEntryInAHoldLeavesWhatACallLeaves) {
    double* data = static_cast<double*>(arena::Allocate(48, true));
    const uint32_t d = arena::AddressOf(data);
    data[0] = 2.5;
    const uint32_t widen = machine::RegisterHostCall(machine::Native<&WidenPrecision>, "WidenPrecision");
    std::memcpy(data + 4, &widen, 4);
    // mov eax, [esp+4]; add eax, [esp+8]; add eax, [esp+12]
    const std::vector<uint8_t> sum = {0x8B, 0x44, 0x24, 0x04, 0x03, 0x44, 0x24, 0x08, 0x03, 0x44, 0x24, 0x0C};
    const std::vector<uint8_t> ret = {0xC3};
    struct Case { const char* what; std::vector<uint8_t> code; bool ok; uint16_t controlWord; };
    const Case cases[] = {
        // mov ebx, 7; mov esi, 9; mov edi, 11; mov ebp, 13; cmp ebx, esi
        {"overwrites registers and flags", sum + std::vector<uint8_t>{0xBB} + MachineImm(7) + std::vector<uint8_t>{0xBE} + MachineImm(9) +
                                               std::vector<uint8_t>{0xBF} + MachineImm(11) + std::vector<uint8_t>{0xBD} + MachineImm(13) +
                                               std::vector<uint8_t>{0x3B, 0xDE} + ret,
         true, 0x027F},
        {"leaves a real on the x87 stack", sum + std::vector<uint8_t>{0xDD, 0x05} + MachineImm(d) + ret, true, 0x027F},
        // mov ebx, 16; mov eax, [ebx]
        {"reaches outside the arena", sum + std::vector<uint8_t>{0xBB} + MachineImm(16) + std::vector<uint8_t>{0x8B, 0x03} + ret,
         false, 0x027F},
        // call [d+32]: block code's own control word, 64-bit precision
        {"changes the control word", sum + std::vector<uint8_t>{0xFF, 0x15} + MachineImm(d + 32) + ret, true, 0x037F},
    };
    Machine& m = Machine::Get();
    const uint16_t savedMachine = m.ControlWord();
    const uint16_t host = UnitControlWord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t code = MachinePlace(c.code);
        for (const bool entry : {false, true}) {
            SCOPED_TRACE(entry ? "CallEntry" : "Call");
            // Three calls: the first makes the unit that the others find.
            for (int k = 0; k < 3; ++k) {
                m.SetControlWord(0x027F);
                machine::HeldControlWord held;
                m.R(machine::EBX) = 0x1111;
                m.R(machine::ECX) = 0x2222;
                m.R(machine::EDX) = 0x3333;
                m.R(machine::ESI) = 0x4444;
                m.R(machine::EDI) = 0x5555;
                m.R(machine::EBP) = 0x6666;
                const uint32_t flags = m.ConditionFlags();
                const uint32_t args[] = {1, 2, 3};
                const bool ok = entry ? m.CallEntry(code, 1, 2, 3) : m.Call(code, args);
                EXPECT_EQ(ok, c.ok);
                EXPECT_EQ(m.Eax(), c.ok ? 6u : 0u);
                EXPECT_EQ(m.R(machine::EBX), 0x1111u);
                EXPECT_EQ(m.R(machine::ECX), 0x2222u);
                EXPECT_EQ(m.R(machine::EDX), 0x3333u);
                EXPECT_EQ(m.R(machine::ESI), 0x4444u);
                EXPECT_EQ(m.R(machine::EDI), 0x5555u);
                EXPECT_EQ(m.R(machine::EBP), 0x6666u);
                EXPECT_EQ(m.ConditionFlags(), flags);
                EXPECT_EQ(m.Depth(), 0);
                EXPECT_EQ(m.ControlWord(), c.controlWord);
                EXPECT_EQ(UnitControlWord(), 0x027F);   // the hold's, whatever block code set
            }
        }
    }
    EXPECT_EQ(UnitControlWord(), host);
    m.SetControlWord(savedMachine);
}

// A caller that sees HostRuns unchanged over a call knows that no host code ran in it: each
// host function block code reaches counts once, and so does a run-time error, interpreted or
// translated, through Call and through an entry.
int gHostRunsNoted = 0;
void NoteHostRun() { ++gHostRunsNoted; }

TEST_F(MachineTest, HostRunsCountTheHostFunctionsAndErrorsOfACall) {
    uint32_t* slot = static_cast<uint32_t*>(arena::Allocate(8, true));
    *slot = machine::RegisterHostCall(machine::Native<&NoteHostRun>, "NoteHostRun");
    const std::vector<uint8_t> callHost = std::vector<uint8_t>{0xFF, 0x15} + MachineImm(arena::AddressOf(slot));
    const std::vector<uint8_t> ret = {0xC3};
    struct Case { const char* what; std::vector<uint8_t> code; uint64_t runs; };
    const Case cases[] = {
        // mov eax, [esp+4]; add eax, 1
        {"plain code", std::vector<uint8_t>{0x8B, 0x44, 0x24, 0x04, 0x83, 0xC0, 0x01} + ret, 0},
        {"two host calls", callHost + callHost + ret, 2},
        // mov ebx, 16; mov eax, [ebx]
        {"a run-time error", std::vector<uint8_t>{0xBB} + MachineImm(16) + std::vector<uint8_t>{0x8B, 0x03} + ret, 1},
    };
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    for (const Case& c : cases) {
        const uint32_t code = MachinePlace(c.code);
        for (const bool translated : {false, true})
            for (const bool entry : {false, true})
                for (int k = 0; k < 2; ++k) {   // the first translated call makes the unit
                    SCOPED_TRACE(testing::Message() << c.what << (translated ? ", translated" : ", interpreted")
                                                    << (entry ? ", entry " : ", call ") << k);
                    m.SetTranslating(translated);
                    machine::HeldControlWord held;
                    const uint64_t before = m.HostRuns();
                    const int noted = gHostRunsNoted;
                    const uint32_t args[] = {1, 2, 3};
                    const bool ok = entry ? m.CallEntry(code, 1, 2, 3) : m.Call(code, args);
                    EXPECT_EQ(ok, c.runs != 1);
                    EXPECT_EQ(m.HostRuns() - before, c.runs);
                    EXPECT_EQ(gHostRunsNoted - noted, c.what == cases[1].what ? 2 : 0);
                }
    }
    m.SetTranslating(translating);
}

// What the entries' code of the stretch tests reaches, 48 bytes in the arena: the real 2.5 at 0,
// and the host calls' addresses of WidenPrecision at 32 and NoteHostRun at 40.
uint32_t EntriesData() {
    double* data = static_cast<double*>(arena::Allocate(48, true));
    data[0] = 2.5;
    const uint32_t widen = machine::RegisterHostCall(machine::Native<&WidenPrecision>, "WidenPrecision");
    std::memcpy(data + 4, &widen, 4);
    const uint32_t note = machine::RegisterHostCall(machine::Native<&NoteHostRun>, "NoteHostRun");
    std::memcpy(data + 5, &note, 4);
    return arena::AddressOf(data);
}

// Entries made one after another through a stretch (CallNext) check the machine and keep
// what they give back once, while each ends with no host code run: whatever the entries in
// between do (overwrite registers and flags, leave a real, fault, run host code, change the
// control word), each leaves what Call leaves, and the stretch as a whole runs as many
// instructions and host functions as the same calls made one by one. Registers the caller
// changes between two entries (after Cool) are the ones the next entry gives back.
TEST_F(MachineTest, EntriesMadeOneAfterAnotherLeaveWhatACallLeaves) {
    const uint32_t d = EntriesData();
    // mov eax, [esp+4]; add eax, [esp+8]; add eax, [esp+12]
    const std::vector<uint8_t> sum = {0x8B, 0x44, 0x24, 0x04, 0x03, 0x44, 0x24, 0x08, 0x03, 0x44, 0x24, 0x0C};
    const std::vector<uint8_t> ret = {0xC3};
    struct Entry { const char* what; uint32_t code; bool ok; };
    // mov ebx, 7; mov esi, 9; mov edi, 11; mov ebp, 13; mov edx, 15; cmp ebx, esi
    const uint32_t overwrite = MachinePlace(sum + std::vector<uint8_t>{0xBB} + MachineImm(7) + std::vector<uint8_t>{0xBE} +
                                            MachineImm(9) + std::vector<uint8_t>{0xBF} + MachineImm(11) +
                                            std::vector<uint8_t>{0xBD} + MachineImm(13) + std::vector<uint8_t>{0xBA} +
                                            MachineImm(15) + std::vector<uint8_t>{0x3B, 0xDE} + ret);
    const uint32_t real = MachinePlace(sum + std::vector<uint8_t>{0xDD, 0x05} + MachineImm(d) + ret);
    // mov ebx, 16; mov eax, [ebx]
    const uint32_t outside = MachinePlace(sum + std::vector<uint8_t>{0xBB} + MachineImm(16) + std::vector<uint8_t>{0x8B, 0x03} + ret);
    // call [d+40]: a host function that changes nothing of the machine's
    const uint32_t host = MachinePlace(sum + std::vector<uint8_t>{0xFF, 0x15} + MachineImm(d + 40) + ret);
    // call [d+32]: block code's own control word, 64-bit precision
    const uint32_t widens = MachinePlace(sum + std::vector<uint8_t>{0xFF, 0x15} + MachineImm(d + 32) + ret);
    const Entry entries[] = {
        {"overwrites", overwrite, true}, {"overwrites again", overwrite, true}, {"leaves a real", real, true},
        {"overwrites after a real", overwrite, true}, {"faults", outside, false}, {"overwrites after a fault", overwrite, true},
        {"runs host code", host, true}, {"overwrites after host code", overwrite, true},
        {"changes the control word", widens, true}, {"overwrites after the change", overwrite, true},
    };
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    const uint16_t savedMachine = m.ControlWord();
    const uint32_t first[] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666};
    const uint32_t later[] = {0x1234, 0x2345, 0x3456, 0x4567, 0x5678, 0x6789};
    const machine::Reg kept[] = {machine::EBX, machine::ECX, machine::EDX, machine::ESI, machine::EDI, machine::EBP};
    auto set = [&](const uint32_t (&values)[6]) {
        for (size_t k = 0; k < 6; ++k) m.R(kept[k]) = values[k];
    };
    // The whole sequence, the registers set anew (with Cool) before entry `change`; answers
    // the instructions and host functions it ran.
    auto sequence = [&](bool stretch, size_t change) {
        m.SetControlWord(0x027F);
        machine::HeldControlWord held;
        set(first);
        const uint32_t flags = m.ConditionFlags();
        const uint64_t instructions = m.InstructionCount(), runs = m.HostRuns();
        machine::EntryStretch stretchOf;
        uint16_t controlWord = 0x027F;
        const uint32_t* now = first;
        for (size_t k = 0; k < std::size(entries); ++k) {
            const Entry& e = entries[k];
            SCOPED_TRACE(testing::Message() << k << ": " << e.what);
            if (k == change) {
                set(later);
                now = later;
                if (stretch) stretchOf.Cool();
            }
            const uint32_t args[] = {1, 2, 3};
            const bool ok = stretch ? stretchOf.CallNext(e.code, 1, 2, 3) : m.Call(e.code, args);
            if (e.code == widens) controlWord = 0x037F;
            EXPECT_EQ(ok, e.ok);
            EXPECT_EQ(m.Eax(), e.ok ? 6u : 0u);
            for (size_t r = 0; r < 6; ++r) EXPECT_EQ(m.R(kept[r]), now[r]) << "register " << static_cast<int>(kept[r]);
            EXPECT_EQ(m.ConditionFlags(), flags);
            EXPECT_EQ(m.Depth(), 0);
            EXPECT_EQ(m.ControlWord(), controlWord);
            EXPECT_EQ(UnitControlWord(), 0x027F);   // the hold's, whatever block code set
        }
        return std::pair{m.InstructionCount() - instructions, m.HostRuns() - runs};
    };
    for (const bool translated : {false, true}) {
        m.SetTranslating(translated);
        // Registers set anew at the start, after a plain entry, after a fault, after host code.
        for (const size_t change : {size_t{0}, size_t{2}, size_t{5}, size_t{7}}) {
            SCOPED_TRACE(testing::Message() << (translated ? "translated" : "interpreted") << ", registers set before "
                                            << change);
            const auto calls = sequence(false, change);
            // Twice: the first time makes the units that the second finds.
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(testing::Message() << "stretch, round " << round);
                EXPECT_EQ(sequence(true, change), calls);
            }
        }
    }
    m.SetTranslating(translating);
    m.SetControlWord(savedMachine);
}

// A step's entries into block code share one record (EntryStretch) and take the block entry
// stub on the host's side: the handler sees the registers and flags the stub leaves, the
// instruction count and a run-time error in the handler are the same as Call's, whether
// the code is interpreted or translated.
TEST_F(MachineTest, AStretchOfBlockEntriesDoesWhatTheEntryStubDoes) {
    uint8_t* seen = static_cast<uint8_t*>(arena::Allocate(64, true));
    const uint32_t d = arena::AddressOf(seen);
    std::vector<uint8_t> code(std::begin(machine::kEntryStub), std::end(machine::kEntryStub));
    const size_t table = code.size();
    code = code + MachineImm(0) + MachineImm(0) + MachineImm(0x40000000);   // entry 2 leads outside the arena
    const uint32_t handler = static_cast<uint32_t>(code.size() - table);
    std::memcpy(&code[table], &handler, 4);
    std::memcpy(&code[table + 4], &handler, 4);
    // setb, sete, sets, seto, setp into seen[20..24] first (the handler reads the flags the
    // stub left), then EAX, EBX, ECX, ESI, EDI into seen[0..16]; eax = [esp+4] + 1; ret
    const std::pair<uint8_t, uint32_t> setcc[] = {{0x92, 20}, {0x94, 21}, {0x98, 22}, {0x90, 23}, {0x9A, 24}};
    for (const auto& [cc, to] : setcc) code = code + std::vector<uint8_t>{0x0F, cc, 0x05} + MachineImm(d + to);
    const std::pair<uint8_t, uint32_t> stores[] = {{0x05, 0}, {0x1D, 4}, {0x0D, 8}, {0x35, 12}, {0x3D, 16}};
    for (const auto& [reg, to] : stores) code = code + std::vector<uint8_t>{0x89, reg} + MachineImm(d + to);
    code = code + std::vector<uint8_t>{0x8B, 0x44, 0x24, 0x04, 0x83, 0xC0, 0x01, 0xC3};
    const uint32_t at = MachinePlace(code);
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    struct Seen { bool ok; uint32_t eax; std::vector<uint8_t> bytes; uint64_t instructions; std::string error; };
    auto enter = [&](bool stretch, uint32_t message) {
        std::memset(seen, 0, 64);
        gReported = {};
        machine::HeldControlWord held;
        const uint64_t before = m.InstructionCount();
        bool ok;
        if (stretch) {
            machine::EntryStretch entries;
            ok = entries.Call(at, message, 0x5000, 0x6000);
        } else {
            const uint32_t args[] = {message, 0x5000, 0x6000};
            ok = m.Call(at, args);
        }
        return Seen{ok, m.Eax(), std::vector<uint8_t>(seen, seen + 25), m.InstructionCount() - before,
                    std::to_string(gReported.count) + " " + std::to_string(gReported.number) + " " + gReported.text};
    };
    for (const uint32_t message : {0u, 1u, 0x10001u, 2u}) {
        SCOPED_TRACE(testing::Message() << "message " << message);
        m.SetTranslating(false);
        const Seen want = enter(false, message);
        EXPECT_EQ(want.ok, message != 2) << want.error;
        if (want.ok) {
            uint32_t eax, esi;
            std::memcpy(&eax, &want.bytes[0], 4);
            std::memcpy(&esi, &want.bytes[12], 4);
            EXPECT_EQ(eax, at + static_cast<uint32_t>(table) + handler);
            EXPECT_EQ(esi, 0x6000u);
            EXPECT_EQ(want.eax, message + 1);
        }
        m.SetTranslating(true);
        // The first calls make the units that the later ones find.
        for (int k = 0; k < 3; ++k) {
            for (const bool stretch : {false, true}) {
                SCOPED_TRACE(testing::Message() << (stretch ? "stretch " : "call ") << k);
                const Seen got = enter(stretch, message);
                EXPECT_EQ(got.ok, want.ok);
                EXPECT_EQ(got.eax, want.eax);
                EXPECT_EQ(got.bytes, want.bytes);
                EXPECT_EQ(got.instructions, want.instructions);
                EXPECT_EQ(got.error, want.error);
            }
        }
    }
    m.SetTranslating(translating);
}

// Entries made through a held stretch (CallHeld) keep the depth of calls and most registers
// between them; each still gives what Call gives (the result, the instructions, an error),
// whatever one in between does: overwrite every register and its arguments' slots (reading
// them as the one before left them), fault, run host code, leave a real, change the control word, store
// another handler's word into the table. When the hold ends the registers and flags are the
// caller's again. So too for a stretch held before its first entry (EntryStretch::Hold).
TEST_F(MachineTest, HeldEntriesGiveWhatCallsGive) {
    const uint32_t d = EntriesData();
    // mov eax, [esp+4]; add eax, edx; add eax, ebp; add eax, ebx; add eax, esi; add eax, ecx;
    // add eax, [esp+12]
    const std::vector<uint8_t> sum = {0x8B, 0x44, 0x24, 0x04, 0x03, 0xC2, 0x03, 0xC5, 0x03, 0xC3,
                                      0x03, 0xC6, 0x03, 0xC1, 0x03, 0x44, 0x24, 0x0C};
    const std::vector<uint8_t> ret = {0xC3};
    // mov edx, 15; mov ebp, 13; mov ebx, 7; mov esi, 9; mov edi, 11; mov ecx, 5; cmp ebx, esi;
    // mov [esp+4], ecx; mov [esp+12], ecx (the arguments' slots too)
    const std::vector<uint8_t> overwrite = std::vector<uint8_t>{0xBA} + MachineImm(15) + std::vector<uint8_t>{0xBD} +
                                           MachineImm(13) + std::vector<uint8_t>{0xBB} + MachineImm(7) +
                                           std::vector<uint8_t>{0xBE} + MachineImm(9) + std::vector<uint8_t>{0xBF} +
                                           MachineImm(11) + std::vector<uint8_t>{0xB9} + MachineImm(5) +
                                           std::vector<uint8_t>{0x3B, 0xDE, 0x89, 0x4C, 0x24, 0x04, 0x89, 0x4C, 0x24, 0x0C};
    const std::vector<uint8_t> handlers[] = {
        sum + overwrite + ret,
        sum + std::vector<uint8_t>{0xBB} + MachineImm(16) + std::vector<uint8_t>{0x8B, 0x03} + ret,   // faults
        sum + std::vector<uint8_t>{0xFF, 0x15} + MachineImm(d + 40) + overwrite + ret,              // host code
        sum + std::vector<uint8_t>{0xDD, 0x05} + MachineImm(d) + ret,                                // leaves a real
        sum + std::vector<uint8_t>{0xFF, 0x15} + MachineImm(d + 32) + ret,                          // control word
        {},                                                  // stores handler 0's word into entry 6 (below)
        sum + std::vector<uint8_t>{0x05} + MachineImm(1000) + ret,   // entry 6 as placed: add eax, 1000
    };
    // The stub, the table, room that keeps the table off the handlers' code, the handlers.
    std::vector<uint8_t> code(std::begin(machine::kEntryStub), std::end(machine::kEntryStub));
    const size_t table = code.size();
    code.resize(table + 4 * std::size(handlers) + 32, 0x90);
    const uint32_t at = MachinePlace(std::vector<uint8_t>(512, 0x90));
    const uint32_t entry6 = at + static_cast<uint32_t>(table) + 24;
    uint32_t words[std::size(handlers)];
    for (size_t k = 0; k < std::size(handlers); ++k) {
        words[k] = static_cast<uint32_t>(code.size() - table);
        std::memcpy(&code[table + 4 * k], &words[k], 4);
        // mov eax, handler 0's word; mov [entry6], eax
        code = code + (k == 5 ? std::vector<uint8_t>{0xB8} + MachineImm(words[0]) + std::vector<uint8_t>{0x89, 0x05} +
                                        MachineImm(entry6) + sum + ret
                              : handlers[k]);
    }
    ASSERT_LE(code.size(), 512u);
    uint8_t* const host = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(at));
    std::memcpy(host, code.data(), code.size());
    const struct { const char* what; uint32_t message; } calls[] = {
        {"overwrites", 0}, {"overwrites again", 0}, {"faults", 1}, {"overwrites after a fault", 0},
        {"runs host code", 2}, {"overwrites after host code", 0}, {"leaves a real", 3}, {"overwrites after a real", 0},
        {"overwrites once more", 0}, {"changes the control word", 4}, {"overwrites after the change", 0},
        {"entry 6 as placed", 6}, {"overwrites", 0}, {"stores another word into the table", 5},
        {"entry 6 leads to handler 0", 6}, {"the same again", 6}, {"overwrites at the end", 0},
    };
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    const uint16_t savedMachine = m.ControlWord();
    const machine::Reg kept[] = {machine::EBX, machine::ECX, machine::EDX, machine::ESI, machine::EDI, machine::EBP};
    const uint32_t values[] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666};
    struct Seen {
        bool ok;
        uint32_t eax;
        uint64_t instructions;
        int errors;
        bool operator==(const Seen&) const = default;
    };
    // Held: by its first entry, or before it (EntryStretch::Hold).
    auto sequence = [&](bool heldStretch, bool holdFirst = false) {
        std::memcpy(host + table + 24, &words[6], 4);
        m.CodeChanged(entry6, 4);
        m.SetControlWord(0x027F);
        machine::HeldControlWord held;
        for (size_t r = 0; r < std::size(kept); ++r) m.R(kept[r]) = values[r];
        const uint32_t flags = m.ConditionFlags();
        std::vector<Seen> out;
        {
            machine::EntryStretch entries;
            Machine::EntryPlan plans[std::size(handlers)];
            for (uint32_t k = 0; k < std::size(handlers); ++k) plans[k] = Machine::EntryPlan(at, k);
            // Only where the machine is as a first entry finds it: translating.
            if (holdFirst) EXPECT_EQ(entries.Hold(), m.Translating());
            for (const auto& call : calls) {
                SCOPED_TRACE(call.what);
                const uint64_t count = m.InstructionCount();
                const int errors = gReported.count;
                const uint32_t args[] = {call.message, 0x5000, 0x6000};
                const bool ok = heldStretch ? entries.CallHeld(plans[call.message], 0x5000, 0x6000) : m.Call(at, args);
                out.push_back(Seen{ok, m.Eax(), m.InstructionCount() - count, gReported.count - errors});
            }
        }
        for (size_t r = 0; r < std::size(kept); ++r) EXPECT_EQ(m.R(kept[r]), values[r]) << "register " << r;
        EXPECT_EQ(m.ConditionFlags(), flags);
        EXPECT_EQ(m.Depth(), 0);
        return out;
    };
    for (const bool translated : {false, true}) {
        m.SetTranslating(translated);
        SCOPED_TRACE(translated ? "translated" : "interpreted");
        const std::vector<Seen> want = sequence(false);
        EXPECT_EQ(want[2].ok, false);
        EXPECT_EQ(want[2].errors, 1);
        EXPECT_NE(want[14].eax, want[11].eax);   // the store took entry 6 elsewhere
        // Twice: the first time makes the units that the second finds.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << "held, round " << round);
            EXPECT_EQ(sequence(true), want);
            EXPECT_EQ(sequence(true, true), want) << "held before the first entry";
        }
    }
    {
        // Without the control word held, a stretch is not held before its first entry.
        machine::EntryStretch entries;
        EXPECT_FALSE(entries.Hold());
        EXPECT_FALSE(entries.Held());
    }
    m.SetTranslating(translating);
    m.SetControlWord(savedMachine);
}

// A word beside the machine's own, and one far from it (on the stack of the test).
uint64_t gRunNear = 0;
uint16_t gRunNearSmall = 0;
uint64_t gRunNearZeros[4] = {};

// A run of held entries makes its words in order around each call's entry, for every size
// of word and every place (in the call's object, in the arena, near the machine, far from
// it), and hands a call back where a word says so: before its entry, nothing of it done, or
// after an entry that did not end plain, for the caller to finish. What the run leaves is
// what the same words made around held calls leave, to the instruction (8-byte words set to
// 0 one after another among them, which the run clears 16 bytes at a time), whether each call
// has code of its own or a record (asking ahead for lines of its object and context), and
// whether an entry held the stretch before the run or the run's first call is its first.
TEST_F(MachineTest, ARunOfHeldEntriesMakesItsWordsAroundEachEntry) {
    using machine::EntryRunOutcome;
    using machine::RunWord;
    const uint32_t d = EntriesData();
    // mov eax, [esp+8]; add eax, [esp+12]; ret: the context and the globals
    const std::vector<uint8_t> sum = {0x8B, 0x44, 0x24, 0x08, 0x03, 0x44, 0x24, 0x0C, 0xC3};
    const std::vector<uint8_t> handlers[] = {
        sum,
        std::vector<uint8_t>{0xFF, 0x15} + MachineImm(d + 40) + sum,                            // host code
        std::vector<uint8_t>{0xBB} + MachineImm(16) + std::vector<uint8_t>{0x8B, 0x03} + sum,   // faults
    };
    // Each handler at an entry of its own, for the one message.
    uint32_t entryAt[std::size(handlers)];
    for (size_t k = 0; k < std::size(handlers); ++k) entryAt[k] = PlaceAtAnEntry(handlers[k]);
    struct Object {
        uint8_t skip;    // 0: the call is over
        uint8_t small;
        uint16_t kept;
        int32_t count;   // not above 0: handed back
        uint64_t wide;
    };
    auto* objects = static_cast<Object*>(arena::Allocate(3 * sizeof(Object), true));
    auto* arenaWords = static_cast<uint32_t*>(arena::Allocate(16, true));
    // Three words cleared one after another and a fourth left alone, in each place.
    auto* arenaZeros = static_cast<uint64_t*>(arena::Allocate(32, true));
    uint64_t farZeros[4] = {};
    uint64_t* const zeroGroups[] = {arenaZeros, gRunNearZeros, farZeros};
    uint64_t far = 0, begun = 0;
    uint32_t farContext = 0, farSettled = 0;
    uint16_t begunSmall = 0;
    int16_t countdown = 0;
    const auto word = [](RunWord::Kind kind, const void* where, uint8_t bytes, uint64_t value = 0,
                         RunWord::From from = RunWord::kValue) {
        return RunWord{kind, bytes, false, from, reinterpret_cast<uintptr_t>(where), value};
    };
    const auto field = [](RunWord::Kind kind, size_t offset, uint8_t bytes, uint64_t value = 0) {
        return RunWord{kind, bytes, true, RunWord::kValue, offset, value};
    };
    constexpr uint64_t kFar = 0x100000005;   // past 31 bits
    const std::vector<RunWord> words = {
        word(RunWord::kBackUnless, &far, 8, kFar),
        field(RunWord::kSkipWhenZero, offsetof(Object, skip), 1),
        field(RunWord::kBackUnlessPositive, offsetof(Object, count), 4),
        word(RunWord::kBackUnless, &arenaWords[0], 2, 7),
        {RunWord::kEntryChecks},
        word(RunWord::kDecrementUnlessSpent, &countdown, 2),
        field(RunWord::kDecrement, offsetof(Object, count), 4),
        field(RunWord::kDecrement, offsetof(Object, wide), 8),
        field(RunWord::kDecrement, offsetof(Object, small), 1),
        word(RunWord::kDecrement, &gRunNearSmall, 2),
        field(RunWord::kKeep, offsetof(Object, kept), 2, 0),
        word(RunWord::kKeep, &gRunNear, 8, 1),
        field(RunWord::kSet, offsetof(Object, kept), 2, 0xBEEF),
        word(RunWord::kSet, &gRunNear, 8, 0, RunWord::kObject),
        word(RunWord::kSet, &farContext, 4, 0, RunWord::kContext),
        word(RunWord::kSet, &arenaWords[1], 4, 0, RunWord::kTag),
        word(RunWord::kSet, &arenaWords[2], 8, 0x123456789A),
        // Settled: a word mostly so already (stored at the first call only), one that never is,
        // and a value too wide to be compared in line.
        word(RunWord::kSettle, &arenaWords[3], 4, 0x55),
        word(RunWord::kSettle, &farSettled, 4, 0, RunWord::kContext),
        field(RunWord::kSettle, offsetof(Object, wide), 8, kFar),
        {RunWord::kEntry},
        field(RunWord::kGiveBack, offsetof(Object, kept), 2, 0),
        word(RunWord::kGiveBack, &gRunNear, 8, 1),
        word(RunWord::kSet, &arenaZeros[0], 8), word(RunWord::kSet, &arenaZeros[1], 8),
        word(RunWord::kSet, &arenaZeros[2], 8),
        word(RunWord::kSet, &gRunNearZeros[0], 8), word(RunWord::kSet, &gRunNearZeros[1], 8),
        word(RunWord::kSet, &gRunNearZeros[2], 8),
        word(RunWord::kSet, &farZeros[0], 8), word(RunWord::kSet, &farZeros[1], 8),
        word(RunWord::kSet, &farZeros[2], 8),
        // Looked at once, as the run begins (here or anywhere in the list): a value compared
        // in line, and one too wide for that.
        word(RunWord::kBackUnlessAsBegins, &begunSmall, 2, 9),
        word(RunWord::kBackUnlessAsBegins, &begun, 8, kFar),
    };
    constexpr uint32_t kGlobals = 0x6000;
    struct Call {
        uint32_t handler, context;
        int object;
    };
    // A plain call, a call that is over, a plain one, host code, a fault: each stretch from
    // the first call on until one is handed back.
    const Call calls[] = {{0, 0x5000, 0}, {0, 0x5100, 1}, {0, 0x5200, 2}, {1, 0x5300, 0}, {0, 0x5400, 1}, {2, 0x5500, 2}};
    struct Case {
        const char* what;
        std::function<void()> set;
        EntryRunOutcome::Kind kind;
        int32_t at, word;
    };
    const Case cases[] = {
        {"every call plain", [&] { objects[1].skip = 1; }, EntryRunOutcome::kAfter, 3, 20},
        {"a call that is over", [] {}, EntryRunOutcome::kAfter, 3, 20},
        {"the far word changed", [&] { far = 1; }, EntryRunOutcome::kBefore, 0, 0},
        {"a count run out", [&] { objects[2].count = 0; }, EntryRunOutcome::kBefore, 2, 2},
        {"an arena word changed", [&] { arenaWords[0] = 8; }, EntryRunOutcome::kBefore, 0, 3},
        {"from the call after host code to the fault", [] {}, EntryRunOutcome::kAfter, 5, 20},
        {"from the call that runs host code", [] {}, EntryRunOutcome::kAfter, 3, 20},
        {"a word looked at as the run begins changed", [&] { begunSmall = 8; }, EntryRunOutcome::kBefore, 0, -1},
        {"a wide word looked at as the run begins changed", [&] { begun = 5; }, EntryRunOutcome::kBefore, 0, -1},
        {"a word looked at as the run begins changed, from a later call", [&] { begun = 5; },
         EntryRunOutcome::kBefore, 3, -1},
        // A countdown spent, handed back with the word as it was: at once, after two calls
        // (the one between them is over), and at the least value, which the decrement wraps.
        {"a countdown spent", [&] { countdown = 0; }, EntryRunOutcome::kBefore, 0, 5},
        {"a countdown spent within the run", [&] { countdown = 2; }, EntryRunOutcome::kBefore, 3, 5},
        {"a countdown at its least", [&] { countdown = INT16_MIN; }, EntryRunOutcome::kBefore, 0, 5},
    };
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    m.SetTranslating(true);
    machine::HeldControlWord held;
    struct Seen {
        EntryRunOutcome::Kind kind;
        int32_t at, word;
        uint32_t eax;
        uint64_t instructions;
        int errors;
        std::vector<uint8_t> objects;
        uint64_t near, far;
        uint16_t nearSmall;
        int16_t countdown;
        uint32_t farContext, farSettled, arena[4];
        uint64_t zeros[3][4];
        bool operator==(const Seen&) const = default;
    };
    const std::vector<machine::RunFetch> fetch = {{false, offsetof(Object, wide), true}, {true, 64, false}};
    for (const machine::RunForm form : {machine::RunForm::kCode, machine::RunForm::kInline, machine::RunForm::kRecords})
    for (const Case& c : cases)
    for (const bool holdFirst : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.what << (form == machine::RunForm::kRecords ? ", records" : form == machine::RunForm::kInline ? ", in line" : ", code"));
        SCOPED_TRACE(holdFirst ? "held before any entry" : "held by an entry");
        const int32_t from = c.what == cases[5].what ? 4 : c.what == cases[6].what || c.what == cases[9].what ? 3 : 0;
        const auto sequence = [&](bool run) {
            for (int k = 0; k < 3; ++k) objects[k] = Object{static_cast<uint8_t>(k == 1 ? 0 : 1), 1, 0x1111, 5, 0};
            far = begun = kFar;
            begunSmall = 9;
            countdown = 100;
            gRunNear = gRunNearSmall = 0;
            farContext = farSettled = 0;
            arenaWords[0] = 7;
            arenaWords[1] = arenaWords[2] = arenaWords[3] = 0;
            for (uint64_t* group : zeroGroups)
                for (int k = 0; k < 4; ++k) group[k] = 0xA5A5A5A5A5A5A5A5u + static_cast<uint64_t>(k);
            c.set();
            machine::EntryStretch stretch;
            Machine::EntryPlan plans[std::size(handlers)];
            for (uint32_t k = 0; k < std::size(handlers); ++k) plans[k] = Machine::EntryPlan(entryAt[k], 0);
            // Every plan worked out, and the stretch held. Twice: the first entries translate
            // the code, and the later ones find it.
            for (int round = 0; round < 2; ++round) {
                for (uint32_t k = 0; k < std::size(handlers); ++k) {
                    stretch.Cool();
                    stretch.CallNext(plans[k], 0x4000, kGlobals);
                }
            }
            if (holdFirst) {
                // The run's first call is the stretch's first entry.
                stretch.Cool();
                EXPECT_TRUE(stretch.Hold());
            } else {
                stretch.CallHeld(plans[0], 0x4000, kGlobals);
            }
            EXPECT_TRUE(stretch.Held());
            const uint64_t count = m.InstructionCount();
            const int errors = gReported.count;
            Seen seen{};
            if (run) {
                std::vector<machine::RunCall> list;
                for (const Call& call : calls)
                    list.push_back({plans[call.handler], call.context, arena::AddressOf(&objects[call.object]),
                                    0x7000u + call.context, false});
                machine::EntryRun entryRun;
                EXPECT_TRUE(entryRun.Make(list, {words}, 0, kGlobals, form, fetch));
                EntryRunOutcome out = stretch.Run(entryRun, from);
                if (out.kind == EntryRunOutcome::kAfter) {
                    // The caller ends the entry, and gives back the words the run kept.
                    stretch.FinishHandedBack(out);
                    objects[calls[out.at].object].kept = static_cast<uint16_t>(entryRun.Kept(0));
                    gRunNear = entryRun.Kept(1);
                }
                seen.kind = out.kind;
                seen.at = out.at;
                seen.word = out.word;
            } else {
                // The same words around held calls.
                seen.kind = EntryRunOutcome::kDone;
                seen.at = static_cast<int32_t>(std::size(calls));
                seen.word = -1;
                if (begunSmall != 9 || begun != kFar) {
                    seen.kind = EntryRunOutcome::kBefore;
                    seen.at = from;
                }
                const auto callCount = static_cast<int32_t>(std::size(calls));
                for (int32_t i = from; seen.kind == EntryRunOutcome::kDone && i < callCount; ++i) {
                    const Call& call = calls[i];
                    Object& o = objects[call.object];
                    auto back = [&](int32_t w) {
                        seen.kind = EntryRunOutcome::kBefore;
                        seen.at = i;
                        seen.word = w;
                    };
                    if (far != kFar) { back(0); break; }
                    if (o.skip == 0) continue;
                    if (o.count <= 0) { back(2); break; }
                    if (static_cast<uint16_t>(arenaWords[0]) != 7) { back(3); break; }
                    if (countdown <= 0) { back(5); break; }
                    --countdown;
                    --o.count; --o.wide; --o.small; --gRunNearSmall;
                    const uint16_t kept = o.kept;
                    const uint64_t nearKept = gRunNear;
                    o.kept = 0xBEEF;
                    gRunNear = arena::AddressOf(&o);
                    farContext = call.context;
                    arenaWords[1] = 0x7000u + call.context;
                    const uint64_t wide = 0x123456789A;
                    std::memcpy(&arenaWords[2], &wide, 8);
                    arenaWords[3] = 0x55;
                    farSettled = call.context;
                    o.wide = kFar;
                    const uint64_t hostRuns = m.HostRuns();
                    stretch.CallHeld(plans[call.handler], call.context, kGlobals);
                    o.kept = kept;
                    gRunNear = nearKept;
                    if (!stretch.Held() || m.HostRuns() != hostRuns) {
                        seen.kind = EntryRunOutcome::kAfter;
                        seen.at = i;
                        seen.word = 20;
                        break;
                    }
                    for (uint64_t* group : zeroGroups) group[0] = group[1] = group[2] = 0;
                }
            }
            seen.eax = m.Eax();
            seen.instructions = m.InstructionCount() - count;
            seen.errors = gReported.count - errors;
            const auto* bytes = reinterpret_cast<const uint8_t*>(objects);
            seen.objects.assign(bytes, bytes + 3 * sizeof(Object));
            seen.near = gRunNear;
            seen.nearSmall = gRunNearSmall;
            seen.countdown = countdown;
            seen.far = far;
            seen.farContext = farContext;
            seen.farSettled = farSettled;
            std::memcpy(seen.arena, arenaWords, 16);
            for (int g = 0; g < 3; ++g) std::memcpy(seen.zeros[g], zeroGroups[g], sizeof seen.zeros[g]);
            return seen;
        };
        const Seen want = sequence(false);
        EXPECT_EQ(want.kind, c.kind);
        EXPECT_EQ(want.at, c.at);
        EXPECT_EQ(want.word, c.word);
        const Seen got = sequence(true);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.at, want.at);
        EXPECT_EQ(got.word, want.word);
        EXPECT_EQ(got.eax, want.eax);
        EXPECT_EQ(got.instructions, want.instructions);
        EXPECT_EQ(got.errors, want.errors);
        EXPECT_EQ(got.objects, want.objects);
        EXPECT_EQ(got.near, want.near);
        EXPECT_EQ(got.nearSmall, want.nearSmall);
        EXPECT_EQ(got.countdown, want.countdown);
        EXPECT_EQ(got.far, want.far);
        EXPECT_EQ(got.farContext, want.farContext);
        EXPECT_EQ(got.farSettled, want.farSettled);
        EXPECT_EQ(std::vector<uint32_t>(got.arena, got.arena + 4), std::vector<uint32_t>(want.arena, want.arena + 4));
        for (int g = 0; g < 3; ++g) {
            SCOPED_TRACE(g == 0 ? "zeros in the arena" : g == 1 ? "zeros near the machine" : "zeros far from it");
            EXPECT_EQ(std::vector<uint64_t>(got.zeros[g], got.zeros[g] + 4),
                      std::vector<uint64_t>(want.zeros[g], want.zeros[g] + 4));
        }
    }
    m.SetTranslating(translating);
}

// Words made only while a gate word is set: passed over where it is 0, made where it is not,
// a word among them handing its call back as any word before the entry does. A gate over
// anything but words that look or set, over the entry, or past the list's end is refused.
TEST_F(MachineTest, ARunMakesGatedWordsOnlyWhileTheirGateIsSet) {
    using machine::EntryRunOutcome;
    using machine::RunWord;
    // mov eax, [esp+8]; ret
    const uint32_t entryAt = PlaceAtAnEntry({0x8B, 0x44, 0x24, 0x08, 0xC3});
    auto* objects = static_cast<uint32_t*>(arena::Allocate(16, true));
    uint8_t gate = 0;
    uint32_t looked = 0, set = 0;
    const auto word = [](RunWord::Kind kind, const void* where, uint8_t bytes, uint64_t value = 0) {
        return RunWord{kind, bytes, false, RunWord::kValue, reinterpret_cast<uintptr_t>(where), value};
    };
    const std::vector<RunWord> words = {
        {RunWord::kEntryChecks},
        word(RunWord::kOnlyWhileSet, &gate, 1, 3),
        word(RunWord::kBackUnless, &looked, 4, 5),
        word(RunWord::kSet, &set, 4, 9),
        word(RunWord::kSet, &gate, 1, 0),
        {RunWord::kEntry},
    };
    struct Case {
        const char* what;
        uint8_t gate;
        uint32_t looked;
        EntryRunOutcome::Kind kind;
        int32_t word;
        uint8_t gateAfter;
        uint32_t set;
    };
    const Case cases[] = {
        {"the gate clear: nothing gated is looked at or set", 0, 6, EntryRunOutcome::kDone, -1, 0, 0},
        {"the gate set: the gated words made, the gate cleared among them", 1, 5, EntryRunOutcome::kDone, -1, 0, 9},
        {"the gate set and a gated word otherwise: handed back at it", 1, 6, EntryRunOutcome::kBefore, 2, 1, 0},
    };
    constexpr uint32_t kGlobals = 0x6000;
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    m.SetTranslating(true);
    machine::HeldControlWord held;
    const Machine::EntryPlan plan(entryAt, 0);
    for (const machine::RunForm form : {machine::RunForm::kCode, machine::RunForm::kInline, machine::RunForm::kRecords})
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << (form == machine::RunForm::kRecords ? ", records" : form == machine::RunForm::kInline ? ", in line" : ", code"));
        machine::EntryStretch stretch;
        Machine::EntryPlan warm = plan;
        for (int round = 0; round < 2; ++round) {
            stretch.Cool();
            stretch.CallNext(warm, 0x4000, kGlobals);
        }
        stretch.Cool();
        ASSERT_TRUE(stretch.Hold());
        std::vector<machine::RunCall> calls;
        for (uint32_t k = 0; k < 3; ++k)
            calls.push_back({warm, 0x5000 + 0x100 * k, arena::AddressOf(&objects[k]), 0x7000 + k, false});
        gate = c.gate;
        looked = c.looked;
        set = 0;
        machine::EntryRun run;
        ASSERT_TRUE(run.Make(calls, {words}, 0, kGlobals, form));
        const EntryRunOutcome out = stretch.Run(run, 0);
        EXPECT_EQ(out.kind, c.kind);
        if (c.kind == EntryRunOutcome::kBefore) {
            EXPECT_EQ(out.at, 0);
            EXPECT_EQ(out.word, c.word);
        } else {
            EXPECT_EQ(out.at, 3);
            EXPECT_EQ(m.Eax(), 0x5200u) << "the last call made";
        }
        EXPECT_EQ(gate, c.gateAfter);
        EXPECT_EQ(set, c.set);
    }
    // Refused: over the entry's checks, over the entry, none at all, past the end.
    const std::vector<std::vector<RunWord>> refused = {
        {word(RunWord::kOnlyWhileSet, &gate, 1, 1), {RunWord::kEntryChecks}, {RunWord::kEntry}},
        {{RunWord::kEntryChecks}, word(RunWord::kOnlyWhileSet, &gate, 1, 1), {RunWord::kEntry}},
        {{RunWord::kEntryChecks}, word(RunWord::kOnlyWhileSet, &gate, 1, 0), {RunWord::kEntry}},
        {{RunWord::kEntryChecks}, {RunWord::kEntry}, word(RunWord::kSet, &set, 4, 1),
         word(RunWord::kOnlyWhileSet, &gate, 1, 1), word(RunWord::kSet, &set, 4, 2)},
        {{RunWord::kEntryChecks}, word(RunWord::kOnlyWhileSet, &gate, 1, 2), word(RunWord::kSet, &set, 4, 1)},
    };
    for (size_t k = 0; k < refused.size(); ++k) {
        machine::EntryRun run;
        EXPECT_FALSE(run.Make({{plan, 0x5000, arena::AddressOf(objects), 0x7000, false}}, {refused[k]}, 0, kGlobals))
                << "list " << k;
    }
    arena::Free(objects);
    m.SetTranslating(translating);
}

// A run's calls each made with the list of words they name. A word may take the machine's
// instruction count: just before the entry, plus the stub's instructions, it is the count a
// record the entry arms is armed with (EntryStretch::CallHeld with one), and after it the
// count the entry left; or a word of the call's object. A word after the entry hands the
// call back made through it, its instructions counted once.
TEST_F(MachineTest, ARunsCallsTakeTheirOwnWordsAndTheMachinesCount) {
    using machine::EntryRunOutcome;
    using machine::RunWord;
    // mov eax, [esp+8]; add eax, [esp+12]; ret
    const std::vector<uint8_t> sum = {0x8B, 0x44, 0x24, 0x08, 0x03, 0x44, 0x24, 0x0C, 0xC3};
    const uint32_t entry = PlaceAtAnEntry(sum);
    uint64_t expected = 0, armed = 0, after = 0;
    uint32_t flag = 0, copied = 0;
    auto* object = static_cast<uint32_t*>(arena::Allocate(16, true));
    object[2] = 0x5EED;
    const auto word = [](RunWord::Kind kind, const void* where, uint8_t bytes, uint64_t value = 0,
                         RunWord::From from = RunWord::kValue) {
        return RunWord{kind, bytes, false, from, reinterpret_cast<uintptr_t>(where), value};
    };
    const std::vector<std::vector<RunWord>> lists = {
        {{RunWord::kEntryChecks}, {RunWord::kEntry}, word(RunWord::kMadeUnless, &flag, 4, 0)},
        {word(RunWord::kBackUnless, &expected, 8, 0, RunWord::kCount),
         {RunWord::kEntryChecks},
         word(RunWord::kSet, &armed, 8, machine::kEntryStubInstructions, RunWord::kCount),
         word(RunWord::kSet, &copied, 4, 8, RunWord::kObjectWord),
         {RunWord::kEntry},
         word(RunWord::kSet, &after, 8, 0, RunWord::kCount)},
    };
    struct Case {
        const char* what;
        uint64_t expectedOff;   // from the count the run starts at
        uint32_t flag;
        EntryRunOutcome::Kind kind;
        int32_t at, word;
    };
    const Case cases[] = {
        {"every call made", 0, 0, EntryRunOutcome::kDone, 2, -1},
        {"the count not the word's", 1, 0, EntryRunOutcome::kBefore, 0, 0},
        {"a word after the entry not so", 0, 1, EntryRunOutcome::kMade, 1, 2},
    };
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    m.SetTranslating(true);
    machine::HeldControlWord held;
    for (const machine::RunForm form : {machine::RunForm::kCode, machine::RunForm::kInline, machine::RunForm::kRecords})
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << (form == machine::RunForm::kRecords ? ", records" : form == machine::RunForm::kInline ? ", in line" : ", code"));
        machine::EntryStretch stretch;
        Machine::EntryPlan plan(entry, 0);
        for (int round = 0; round < 2; ++round) {
            stretch.Cool();
            stretch.CallNext(plan, 0x4000, 0x6000);
        }
        stretch.CallHeld(plan, 0x4000, 0x6000);
        ASSERT_TRUE(stretch.Held());
        // The same calls held, the first arming a record as a debugged entry does.
        const uint64_t start = m.InstructionCount();
        machine::QuickRecord record;
        stretch.CallHeld(plan, 0x5000, 0x6000, &record);
        const uint64_t afterFirst = m.InstructionCount();
        stretch.CallHeld(plan, 0x5100, 0x6000);
        const uint64_t both = m.InstructionCount() - start;
        const uint64_t runStart = m.InstructionCount();
        expected = runStart + c.expectedOff;
        armed = after = 0;
        copied = 0;
        flag = c.flag;
        const uint32_t objectAt = arena::AddressOf(object);
        const std::vector<machine::RunCall> calls = {{plan, 0x5000, objectAt, 0x2000, false, 1},
                                                     {plan, 0x5100, objectAt, 0x2000, false, 0}};
        machine::EntryRun run;
        ASSERT_TRUE(run.Make(calls, lists, 0, 0x6000, form));
        const EntryRunOutcome out = stretch.Run(run, 0);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.at, c.at);
        if (out.kind != EntryRunOutcome::kDone) EXPECT_EQ(out.word, c.word);
        EXPECT_EQ(m.Eax(), 0x5100u + 0x6000u) << "the last call's context and globals";
        if (out.kind == EntryRunOutcome::kBefore) {
            EXPECT_EQ(m.InstructionCount(), runStart) << "nothing of the call made";
            EXPECT_EQ(armed, 0u);
            EXPECT_EQ(copied, 0u);
            continue;
        }
        EXPECT_EQ(m.InstructionCount() - runStart, both);
        EXPECT_EQ(armed - runStart, record.armedCount - start) << "armed as the entry arms a record";
        EXPECT_EQ(after - runStart, afterFirst - start);
        EXPECT_EQ(copied, 0x5EEDu) << "the object's word";
        EXPECT_TRUE(stretch.Held());
    }
    arena::Free(object);
    m.SetTranslating(translating);
}

// A run keeps a word as each call finds it, where the calls' own code changes it: 16 bytes
// (two slots) as well as 2, in a run of code and of records. The call handed back after its
// entry (host code ran in it) has in the slots what it found, not what the run's first call did.
TEST_F(MachineTest, ARunKeepsWordsAsEachCallFindsThem) {
    using machine::EntryRunOutcome;
    using machine::RunWord;
    const uint32_t d = EntriesData();
    // A wide word of four 32-bit parts, then a small one, well away from any code.
    auto* words = static_cast<uint32_t*>(arena::Allocate(64 * 1024, true)) + 8 * 1024;
    const uint32_t w = arena::AddressOf(words);
    // mov eax, w; add dword [eax], 1; add dword [eax + 12], 1; add dword [eax + 16], 1; ret: both
    // halves of the wide word, and the small one
    const std::vector<uint8_t> changes = std::vector<uint8_t>{0xB8} + MachineImm(w) +
                                         std::vector<uint8_t>{0x83, 0x00, 0x01, 0x83, 0x40, 0x0C, 0x01, 0x83, 0x40, 0x10, 0x01, 0xC3};
    const uint32_t plain = PlaceAtAnEntry(changes);
    const uint32_t host = PlaceAtAnEntry(std::vector<uint8_t>{0xFF, 0x15} + MachineImm(d + 40) + changes);
    const std::vector<RunWord> list = {
        {RunWord::kEntryChecks},
        RunWord{RunWord::kKeep, 16, false, RunWord::kValue, reinterpret_cast<uintptr_t>(words), 2},
        RunWord{RunWord::kKeep, 2, false, RunWord::kValue, reinterpret_cast<uintptr_t>(&words[4]), 0},
        {RunWord::kEntry},
    };
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    m.SetTranslating(true);
    machine::HeldControlWord held;
    for (const machine::RunForm form : {machine::RunForm::kCode, machine::RunForm::kInline, machine::RunForm::kRecords}) {
        SCOPED_TRACE(form == machine::RunForm::kRecords ? "records" : form == machine::RunForm::kInline ? "in line" : "code");
        machine::EntryStretch stretch;
        Machine::EntryPlan plans[] = {Machine::EntryPlan(plain, 0), Machine::EntryPlan(host, 0)};
        for (int round = 0; round < 2; ++round) {
            for (Machine::EntryPlan& plan : plans) {
                stretch.Cool();
                stretch.CallNext(plan, 0x4000, 0x6000);
            }
        }
        const uint32_t start[] = {0x11, 0x22, 0x33, 0x44, 0x55};
        std::memcpy(words, start, sizeof start);
        stretch.Cool();
        ASSERT_TRUE(stretch.Hold());
        std::vector<machine::RunCall> calls;
        for (const Machine::EntryPlan& plan : {plans[0], plans[0], plans[0], plans[1]})
            calls.push_back({plan, 0x5000, w, w, false, 0});
        machine::EntryRun run;
        ASSERT_TRUE(run.Make(calls, {list}, 0, 0x6000, form));
        const EntryRunOutcome out = stretch.Run(run, 0);
        ASSERT_EQ(out.kind, EntryRunOutcome::kAfter);
        EXPECT_EQ(out.at, 3);
        stretch.FinishHandedBack(out);
        // The three calls before it changed the words once each.
        EXPECT_EQ(run.Kept(2), 0x22'00000014u);
        EXPECT_EQ(run.Kept(3), 0x47'00000033u);
        EXPECT_EQ(run.Kept(0), 0x58u);
        EXPECT_EQ(words[0], 0x15u) << "the last call's code ran";
    }
    m.SetTranslating(translating);
}

// A run's entry checks: the code stamp its calls' plans were made in, looked at once as the
// run begins, hands back the call it begins from whole; a handler-table word stored into
// since, looked at for each call, hands back that call alone.
TEST_F(MachineTest, ARunLooksAtTheCodeStampAsItBeginsAndAtEachCallsTableWord) {
    using machine::EntryRunOutcome;
    using machine::RunWord;
    // mov eax, [esp+8]; add eax, [esp+12]; ret
    const std::vector<uint8_t> sum = {0x8B, 0x44, 0x24, 0x08, 0x03, 0x44, 0x24, 0x0C, 0xC3};
    const uint32_t entries[] = {PlaceAtAnEntry(sum), PlaceAtAnEntry(sum)};
    const std::vector<RunWord> list = {{RunWord::kEntryChecks}, {RunWord::kEntry}};
    // The second entry's table word stored into, to lead to the first entry's handler.
    // The word sits where the code put it, on no 4-byte boundary: read and written by bytes.
    auto* const tableBytes = reinterpret_cast<unsigned char*>(static_cast<uintptr_t>(Machine::EntryPlan(entries[1], 0).Table()));
    const auto setTable = [tableBytes](uint32_t w) { std::memcpy(tableBytes, &w, sizeof w); };
    uint32_t word = 0;
    std::memcpy(&word, tableBytes, sizeof word);
    struct Case {
        const char* what;
        std::function<void()> change;
        int32_t from;
        EntryRunOutcome::Kind kind;
        int32_t at, word;
    };
    Machine& m = Machine::Get();
    const Case cases[] = {
        {"nothing changed", [] {}, 0, EntryRunOutcome::kDone, 3, -1},
        {"code changed", [&] { m.CodeChanged(entries[0], 1); }, 1, EntryRunOutcome::kBefore, 1,
         EntryRunOutcome::kStampChanged},
        {"a table word stored into", [&] { setTable(word + entries[0] - entries[1]); }, 0, EntryRunOutcome::kBefore,
         1, 0},
    };
    const bool translating = m.Translating();
    m.SetTranslating(true);
    machine::HeldControlWord held;
    for (const machine::RunForm form : {machine::RunForm::kCode, machine::RunForm::kInline, machine::RunForm::kRecords})
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << (form == machine::RunForm::kRecords ? ", records" : form == machine::RunForm::kInline ? ", in line" : ", code"));
        setTable(word);
        machine::EntryStretch stretch;
        Machine::EntryPlan plans[] = {Machine::EntryPlan(entries[0], 0), Machine::EntryPlan(entries[1], 0)};
        for (int round = 0; round < 2; ++round) {
            for (Machine::EntryPlan& plan : plans) {
                stretch.Cool();
                stretch.CallNext(plan, 0x4000, 0x6000);
            }
        }
        stretch.Cool();
        ASSERT_TRUE(stretch.Hold());
        std::vector<machine::RunCall> calls;
        for (const Machine::EntryPlan& plan : {plans[0], plans[1], plans[0]})
            calls.push_back({plan, 0x5000, 0, 0, false, 0});
        machine::EntryRun run;
        ASSERT_TRUE(run.Make(calls, {list}, 0, 0x6000, form));
        c.change();
        const EntryRunOutcome out = stretch.Run(run, c.from);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.at, c.at);
        if (out.kind != EntryRunOutcome::kDone) EXPECT_EQ(out.word, c.word);
        // The call handed back, made held: its plan made again, it goes to the same sum.
        if (out.kind == EntryRunOutcome::kBefore) {
            EXPECT_TRUE(stretch.CallHeld(plans[out.at == 1 ? 1 : 0], 0x5100, 0x6000));
            EXPECT_EQ(m.Eax(), 0x5100u + 0x6000u);
        }
    }
    setTable(word);
    m.SetTranslating(translating);
}

// A run may leave what its caller sets around each call's entry to be made only where the
// call leaves block code: the maker runs once, with the call's object, before the first host
// function or run-time error of the call (which see what it made), never for a call that
// runs none, and the words after the entry that give back what it made are made only where
// it ran. A run of records skips a call whose byte in a copy by call is 0, and hands back a
// call where a word is not the word another address holds as the call begins.
struct PendingSeen {
    std::vector<uint32_t> made;   // the objects the maker was given, in order
    uint32_t objectWordAtHost = 0, objectWordAtError = 0;
};
PendingSeen gPendingSeen;
uint32_t* gPendingObject = nullptr;
void MakePendingForTest(void* owner, uint32_t object) {
    gPendingSeen.made.push_back(object);
    static_cast<machine::EntryRun*>(owner)->Keep(0, *reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(object)));
    *reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(object)) = 0x3ADE;
}
void SeePendingAtHost() { gPendingSeen.objectWordAtHost = *gPendingObject; }
void SeePendingAtError(int16_t number, const char* text) {
    gPendingSeen.objectWordAtError = *gPendingObject;
    testsupport::KeepReportedError(number, text);
}

TEST_F(MachineTest, ARunMakesACallsWaitingWordsOnlyWhereTheCallLeavesBlockCode) {
    using machine::EntryRunOutcome;
    using machine::RunWord;
    uint32_t* slot = static_cast<uint32_t*>(arena::Allocate(8, true));
    *slot = machine::RegisterHostCall(machine::Native<&SeePendingAtHost>, "SeePendingAtHost");
    const std::vector<uint8_t> ret = {0xC3};
    // mov eax, [esp+8]; add eax, [esp+12]
    const std::vector<uint8_t> plain = std::vector<uint8_t>{0x8B, 0x44, 0x24, 0x08, 0x03, 0x44, 0x24, 0x0C} + ret;
    const std::vector<uint8_t> host = std::vector<uint8_t>{0xFF, 0x15} + MachineImm(arena::AddressOf(slot)) + ret;
    // mov ebx, 16; mov eax, [ebx]
    const std::vector<uint8_t> fault = std::vector<uint8_t>{0xBB} + MachineImm(16) + std::vector<uint8_t>{0x8B, 0x03} + ret;
    auto* objects = static_cast<uint32_t*>(arena::Allocate(16, true));
    gPendingObject = &objects[1];
    uint64_t changes = 0, seenChanges = 0;
    uint32_t made = 0, given = 0;
    uint8_t simulate[3] = {1, 1, 1};
    bool secondHandedBack = false;
    const auto word = [](RunWord::Kind kind, const void* where, uint8_t bytes, uint64_t value = 0,
                         RunWord::From from = RunWord::kValue) {
        return RunWord{kind, bytes, false, from, reinterpret_cast<uintptr_t>(where), value};
    };
    const std::vector<RunWord> words = {
        word(RunWord::kBackUnless, &changes, 8, reinterpret_cast<uintptr_t>(&seenChanges), RunWord::kWordAt),
        word(RunWord::kSkipWhenZeroByCall, simulate, 1),
        {RunWord::kEntryChecks},
        word(RunWord::kDecrement, &made, 4),
        {RunWord::kPending},
        {RunWord::kEntry},
        {RunWord::kOverUnlessMade},
        word(RunWord::kGiveBack, &given, 4, 0),
    };
    struct Case {
        const char* what;
        const std::vector<uint8_t>* second;   // the code of the second of three calls
        std::function<void()> change;
        EntryRunOutcome::Kind kind;
        int32_t at, word;
        uint32_t made;            // calls entered
        bool makes;               // the maker ran for the second call
        uint32_t atHost, atError;
    };
    const Case cases[] = {
        {"no call leaves block code", &plain, [] {}, EntryRunOutcome::kDone, 3, -1, 3, false, 0, 0},
        {"a host function run", &host, [] {}, EntryRunOutcome::kAfter, 1, 5, 2, true, 0x3ADE, 0},
        {"a run-time error", &fault, [] {}, EntryRunOutcome::kAfter, 1, 5, 2, true, 0, 0x3ADE},
        {"a call skipped", &host, [&] { simulate[1] = 0; }, EntryRunOutcome::kDone, 3, -1, 2, false, 0, 0},
        {"the other word changed", &plain, [&] { changes = 1; }, EntryRunOutcome::kBefore, 0, 0, 0, false, 0, 0},
        // The first call's words, left waiting as it ends, are not made for it on the way out.
        {"the second call handed back whole", &host, [&] { secondHandedBack = true; }, EntryRunOutcome::kBefore, 1, -1,
         1, false, 0, 0},
    };
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    machine::SetErrorReporter(SeePendingAtError);
    m.SetTranslating(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine::HeldControlWord held;
        const uint32_t entries[] = {PlaceAtAnEntry(plain), PlaceAtAnEntry(*c.second)};
        Machine::EntryPlan plans[] = {Machine::EntryPlan(entries[0], 0), Machine::EntryPlan(entries[1], 0)};
        machine::EntryStretch stretch;
        for (int round = 0; round < 2; ++round) {
            for (Machine::EntryPlan& plan : plans) {
                stretch.Cool();
                stretch.CallNext(plan, 0x4000, 0x6000);
            }
        }
        stretch.CallHeld(plans[0], 0x4000, 0x6000);
        ASSERT_TRUE(stretch.Held());
        objects[0] = objects[1] = objects[2] = 0x1111;
        simulate[0] = simulate[1] = simulate[2] = 1;
        changes = seenChanges = 0;
        made = 0;
        given = 0x7777;
        gPendingSeen = {};
        secondHandedBack = false;
        c.change();
        const std::vector<machine::RunCall> calls = {
                {plans[0], 0x5000, arena::AddressOf(&objects[0]), 0x2000},
                {plans[1], 0x5100, arena::AddressOf(&objects[1]), 0x2000, secondHandedBack},
                {plans[0], 0x5200, arena::AddressOf(&objects[2]), 0x2000}};
        machine::EntryRun run;
        run.SetPendingMaker(&MakePendingForTest, &run);
        if (&c == &cases[0]) {
            // Beside a list that names its calls' words, one that names none is refused: its
            // call would enter with the call before it still named.
            std::vector<RunWord> unnamed = words;
            std::erase_if(unnamed, [](const RunWord& w) {
                return w.kind == RunWord::kPending || w.kind == RunWord::kOverUnlessMade || w.kind == RunWord::kGiveBack;
            });
            EXPECT_FALSE(run.Make(calls, {words, unnamed}, 0, 0x6000, machine::RunForm::kRecords));
        }
        ASSERT_TRUE(run.Make(calls, {words}, 0, 0x6000, machine::RunForm::kRecords));
        const EntryRunOutcome out = stretch.Run(run, 0);
        if (out.kind == EntryRunOutcome::kAfter) stretch.FinishHandedBack(out);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.at, c.at);
        if (out.kind != EntryRunOutcome::kDone) EXPECT_EQ(out.word, c.word);
        EXPECT_EQ(0u - made, c.made);
        const std::vector<uint32_t> wantMade =
                c.makes ? std::vector<uint32_t>{arena::AddressOf(&objects[1])} : std::vector<uint32_t>{};
        EXPECT_EQ(gPendingSeen.made, wantMade) << "made once, for the call that left block code, and only there";
        EXPECT_EQ(objects[0], 0x1111u);
        EXPECT_EQ(objects[2], 0x1111u);
        EXPECT_EQ(objects[1], c.makes ? 0x3ADEu : 0x1111u);
        EXPECT_EQ(gPendingSeen.objectWordAtHost, c.atHost);
        EXPECT_EQ(gPendingSeen.objectWordAtError, c.atError);
        // Handed back after the entry, the caller gives back what the maker kept.
        EXPECT_EQ(given, 0x7777u) << "nothing given back where nothing was made";
        if (c.makes) EXPECT_EQ(run.Kept(0), 0x1111u);
        // Nothing waits once the run is over: a host function run later makes nothing.
        const uint32_t args[] = {0};
        EXPECT_TRUE(m.Call(MachinePlace(host), args));
        EXPECT_EQ(gPendingSeen.made, wantMade);
    }
    machine::SetErrorReporter(nullptr);
    m.SetTranslating(translating);
    arena::Free(objects);
}

// The registers a host function and the error reporter find inside a call of block code.
std::vector<uint32_t> gRunRegistersSeen;
void SeeRunRegisters() {
    for (int k = 0; k < 8; ++k) gRunRegistersSeen.push_back(Machine::Get().R(static_cast<machine::Reg>(k)));
}
void SeeRunRegistersAtError(int16_t number, const char* text) {
    SeeRunRegisters();
    testsupport::KeepReportedError(number, text);
}

// A run's calls hand their units every register in host registers, and the usual return to
// the host hands them back so: each call's code finds every register as a held call finds it
// (the ones the entry sets, EDX and EBP as the hold gives them back), whether the call before
// wrote them all or none, left a real, or returned from another unit it went on in; a host
// function and the error reporter (after a fault, after a return a word short) find the
// machine's registers as they are in the guest; and
// the run leaves what the hold defines (the last result, the hold's EDX and EBP) as held
// calls leave it, and every register after the hold. All of it the same interpreted,
// translated and through the run, of code or of records.
TEST_F(MachineTest, ARunsCallsFindAndLeaveEveryRegisterAsHeldCallsDo) {
    using machine::EntryRunOutcome;
    // Each call's context: 32 bytes of its own, where its code keeps the registers it found
    // (the calls' stores clear of the code map's stretches), then the host function's address.
    constexpr size_t kCalls = 17;
    auto* const contexts = static_cast<uint32_t*>(arena::Allocate(32 * kCalls + 48, true));
    const uint32_t first = (arena::AddressOf(contexts) + 31) & ~31u;
    uint32_t* const slot = contexts + kCalls * 8 + 8;
    *slot = machine::RegisterHostCall(machine::Native<&SeeRunRegisters>, "SeeRunRegisters");
    // mov [edi + 4r], r for EAX..EDI: reads every register and writes none
    std::vector<uint8_t> readAll;
    for (uint8_t r = 0; r < 8; ++r) readAll = readAll + std::vector<uint8_t>{0x89, static_cast<uint8_t>(0x47 | r << 3), static_cast<uint8_t>(4 * r)};
    // mov edx, 15; mov ebp, 13; mov ebx, 7; mov esi, 9; mov edi, 11; mov ecx, 5
    const std::vector<uint8_t> writeAll = std::vector<uint8_t>{0xBA} + MachineImm(15) + std::vector<uint8_t>{0xBD} +
                                          MachineImm(13) + std::vector<uint8_t>{0xBB} + MachineImm(7) +
                                          std::vector<uint8_t>{0xBE} + MachineImm(9) + std::vector<uint8_t>{0xBF} +
                                          MachineImm(11) + std::vector<uint8_t>{0xB9} + MachineImm(5);
    const std::vector<uint8_t> ret = {0xC3};
    double* const real = static_cast<double*>(arena::Allocate(8, true));
    *real = 2.5;
    // mov ebx, 7; ret: where the last handler goes on
    const uint32_t goesOn = MachinePlace(std::vector<uint8_t>{0xBB} + MachineImm(7) + ret);
    const std::vector<uint8_t> handlers[] = {
        readAll + ret,
        readAll + writeAll + ret,
        // mov ebx, 7; call [slot]: some registers written, the others not, in the machine
        readAll + std::vector<uint8_t>{0xBB} + MachineImm(7) + std::vector<uint8_t>{0xFF, 0x15} + MachineImm(arena::AddressOf(slot)) + ret,
        // mov edx, 15; mov ebx, 16; mov eax, [ebx]: faults
        readAll + std::vector<uint8_t>{0xBA} + MachineImm(15) + std::vector<uint8_t>{0xBB} + MachineImm(16) +
                std::vector<uint8_t>{0x8B, 0x03} + ret,
        readAll + std::vector<uint8_t>{0xDD, 0x05} + MachineImm(arena::AddressOf(real)) + ret,   // fld [real]
        readAll + std::vector<uint8_t>{0x68} + MachineImm(goesOn) + ret,                          // push goesOn; ret
        readAll + std::vector<uint8_t>{0xFF, 0x34, 0x24} + ret,   // push [esp]; ret: to the host, a word short
    };
    enum { kRead, kWrite, kHost, kFault, kReal, kGoesOn, kShort };
    uint32_t entryAt[std::size(handlers)];
    for (size_t k = 0; k < std::size(handlers); ++k) entryAt[k] = PlaceAtAnEntry(handlers[k]);
    const int calls[kCalls] = {kRead, kWrite, kRead, kHost, kRead,  kWrite, kReal, kRead,
                               kGoesOn, kRead, kFault, kRead, kShort, kRead, kWrite, kRead, kWrite};
    constexpr uint32_t kGlobals = 0x6000;
    const auto context = [first](size_t k) { return first + 32 * static_cast<uint32_t>(k); };
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    machine::SetErrorReporter(SeeRunRegistersAtError);
    struct Seen {
        std::vector<uint32_t> found;   // by the calls' code
        uint64_t instructions;
        int errors;
        std::vector<uint32_t> held, after, seen;   // the registers in the hold, after it, inside
        bool operator==(const Seen&) const = default;
    };
    const auto sequence = [&](bool translated, bool run, machine::RunForm form = machine::RunForm::kCode) {
        m.SetTranslating(translated);
        machine::HeldControlWord held;
        for (const machine::Reg r : {machine::ECX, machine::EDX, machine::EBX, machine::EBP, machine::ESI, machine::EDI})
            m.R(r) = 0x1000u * (r + 1);
        Seen seen{};
        machine::EntryStretch stretch;
        Machine::EntryPlan plans[std::size(handlers)];
        for (uint32_t k = 0; k < std::size(handlers); ++k) plans[k] = Machine::EntryPlan(entryAt[k], 0);
        // Every plan worked out, twice (the first entries translate the code), and the stretch held.
        for (int round = 0; round < 2; ++round) {
            for (uint32_t k = 0; k < std::size(handlers); ++k) {
                stretch.Cool();
                stretch.CallNext(plans[k], context(0), kGlobals);
            }
        }
        stretch.CallHeld(plans[kRead], context(0), kGlobals);
        EXPECT_EQ(stretch.Held(), translated) << "entries are held where they run translated";
        std::memset(contexts, 0, 32 * kCalls + 32);
        gRunRegistersSeen.clear();
        const uint64_t count = m.InstructionCount();
        const int errors = gReported.count;
        machine::EntryRun entryRun;
        if (run) {
            std::vector<machine::RunCall> list;
            for (size_t k = 0; k < std::size(calls); ++k) list.push_back({plans[calls[k]], context(k), 0, 0, false});
            EXPECT_TRUE(entryRun.Make(list, {{{machine::RunWord::kEntryChecks}, {machine::RunWord::kEntry}}}, 0, kGlobals,
                                      form));
        }
        int handedBack = 0;
        for (int32_t k = 0; k < static_cast<int32_t>(std::size(calls));) {
            if (run && stretch.Held()) {
                const EntryRunOutcome out = stretch.Run(entryRun, k);
                k = out.at;
                if (out.kind == EntryRunOutcome::kDone) break;
                ++handedBack;
                if (out.kind == EntryRunOutcome::kAfter) {
                    stretch.FinishHandedBack(out);
                    ++k;
                    continue;
                }
            }
            stretch.CallHeld(plans[calls[k]], context(static_cast<size_t>(k)), kGlobals);
            ++k;
        }
        if (run) EXPECT_EQ(handedBack, 3) << "the host function's call, the fault and the short return";
        EXPECT_EQ(stretch.Held(), translated);
        for (int k = 0; k < 8; ++k) seen.held.push_back(m.R(static_cast<machine::Reg>(k)));
        stretch.Release();
        for (int k = 0; k < 8; ++k) seen.after.push_back(m.R(static_cast<machine::Reg>(k)));
        const auto* found = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(first));
        seen.found.assign(found, found + 8 * kCalls);
        seen.instructions = m.InstructionCount() - count;
        seen.errors = gReported.count - errors;
        seen.seen = gRunRegistersSeen;
        return seen;
    };
    const Seen want = sequence(false, false), held = sequence(true, false), got = sequence(true, true),
               records = sequence(true, true, machine::RunForm::kRecords),
               inlined = sequence(true, true, machine::RunForm::kInline);
    EXPECT_EQ(want.errors, 2) << "the fault, and the stack out of balance";
    EXPECT_EQ(want.seen.size(), 24u) << "the host function's registers and the two errors'";
    // Held, the result is the last call's, EDX and EBP the hold's.
    EXPECT_EQ(held.held[machine::EDX], 0x3000u);
    EXPECT_EQ(held.held[machine::EBP], 0x6000u);
    for (const Seen* translated : {&held, &got, &records, &inlined}) {
        SCOPED_TRACE(translated == &held     ? "translated, held calls"
                     : translated == &got    ? "through the run of code"
                     : translated == &inlined ? "through the run of code in line"
                                             : "through the run of records");
        EXPECT_EQ(translated->found, want.found);
        EXPECT_EQ(translated->instructions, want.instructions);
        EXPECT_EQ(translated->errors, want.errors);
        EXPECT_EQ(translated->after, want.after);
        EXPECT_EQ(translated->seen, want.seen);
    }
    for (const machine::Reg r : {machine::EAX, machine::EDX, machine::EBP}) {
        EXPECT_EQ(got.held[r], held.held[r]) << "register " << r;
        EXPECT_EQ(records.held[r], held.held[r]) << "register " << r;
    }
    m.SetTranslating(translating);
    arena::Free(contexts);
    arena::Free(real);
}

// An entry kept from call to call (a plan, as a step's call of a block keeps it) goes where
// the entry stub would go at every call: after block code in the entry before stored another
// handler's word into the table, after the host did, after the handler's code changed and
// after the decoded code was forgotten; each entry gives what Call gives, to the instruction.
TEST_F(MachineTest, AKeptEntryFollowsTheHandlerTableAndTheCode) {
    uint8_t* seen = static_cast<uint8_t*>(arena::Allocate(16, true));
    const uint32_t d = arena::AddressOf(seen);
    constexpr uint32_t kMessage = 3, kContext = 0x5000, kGlobals = 0x6000;
    // The stub, a table of four words, room that keeps the table off the handlers' code, and
    // three handlers: setb [d]; mov eax, [esp+4]; add eax, k; add eax, ebx; add eax, ecx;
    // add eax, esi; add eax, edi; ret. The last first stores B's word into the table.
    std::vector<uint8_t> code(std::begin(machine::kEntryStub), std::end(machine::kEntryStub));
    const size_t table = code.size();
    code.resize(table + 16 + 32, 0x90);
    auto handler = [&](uint8_t k, const std::vector<uint8_t>& first) {
        const uint32_t word = static_cast<uint32_t>(code.size() - table);
        code = code + first + std::vector<uint8_t>{0x0F, 0x92, 0x05} + MachineImm(d) +
               std::vector<uint8_t>{0x8B, 0x44, 0x24, 0x04, 0x83, 0xC0, k, 0x03, 0xC3, 0x03, 0xC1, 0x03, 0xC6, 0x03, 0xC7, 0xC3};
        return word;
    };
    const uint32_t a = handler(1, {});
    const size_t aK = code.size() - 10;   // handler A's k
    const uint32_t b = handler(2, {});
    // Placed on a 16-byte boundary, so that the table's words lie apart from decoded code.
    uint8_t* room = static_cast<uint8_t*>(arena::Allocate(256, true));   // the code with the last handler
    const uint32_t at = (arena::AddressOf(room) + 15) & ~15u;
    const uint32_t entry = at + static_cast<uint32_t>(table) + 4 * kMessage;
    // mov eax, b; mov [entry], eax
    const uint32_t flip = handler(3, std::vector<uint8_t>{0xB8} + MachineImm(b) + std::vector<uint8_t>{0x89, 0x05} + MachineImm(entry));
    uint8_t* const host = room + (at - arena::AddressOf(room));
    Machine& m = Machine::Get();
    auto place = [&] {
        std::memcpy(host, code.data(), code.size());
        m.CodeChanged(at, static_cast<uint32_t>(code.size()));
    };
    const uint32_t registers = kMessage + (at + 5) + 4 * kMessage + kGlobals + kContext;
    struct Step {
        const char* what;
        std::function<void()> before;
        bool cool;            // it touches the machine: the stretch is cooled first
        uint32_t eax;
    };
    auto word = [&](uint32_t w) { return [&, w] { std::memcpy(host + table + 4 * kMessage, &w, 4); }; };
    // The first entries find each handler in the code's epoch; then the entry made right
    // after one whose block code stored another word is warm and its plan out of date.
    const Step steps[] = {
        {"the host stores A's word", word(a), false, registers + 1},
        {"the host stores B's word", word(b), false, registers + 2},
        {"the host stores the word of the handler that stores B's", word(flip), false, registers + 3},
        {"the same again", word(flip), false, registers + 3},
        {"the entry after block code stored B's word", [] {}, false, registers + 2},
        {"the host stores A's word again", word(a), false, registers + 1},
        {"A's code changes", [&] {
             host[aK] = 7;
             m.CodeChanged(at + static_cast<uint32_t>(aK), 1);
         }, false, registers + 7},
        {"the decoded code is forgotten", [&] { m.FlushCode(); }, true, registers + 7},
    };
    struct Seen {
        bool ok;
        uint32_t eax;
        uint8_t carry;
        uint64_t instructions;
        bool operator==(const Seen&) const = default;
    };
    // What the caller keeps in the registers the stub sets and the others: each entry gives
    // them back, and the flags.
    const machine::Reg kept[] = {machine::EBX, machine::ECX, machine::EDX, machine::ESI, machine::EDI, machine::EBP};
    const uint32_t values[] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666};
    // The steps' entries made through one stretch with a kept plan, or each through Call.
    auto sequence = [&](bool stretch) {
        place();
        std::vector<Seen> out;
        machine::HeldControlWord held;
        for (size_t r = 0; r < std::size(kept); ++r) m.R(kept[r]) = values[r];
        const uint32_t flags = m.ConditionFlags();
        machine::EntryStretch entries;
        Machine::EntryPlan plan(at, kMessage);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            if (stretch && step.cool) entries.Cool();
            step.before();
            seen[0] = 0xFF;
            const uint64_t count = m.InstructionCount();
            const uint32_t args[] = {kMessage, kContext, kGlobals};
            const bool ok = stretch ? entries.CallNext(plan, kContext, kGlobals) : m.Call(at, args);
            out.push_back(Seen{ok, m.Eax(), seen[0], m.InstructionCount() - count});
            EXPECT_EQ(m.Eax(), step.eax);
            for (size_t r = 0; r < std::size(kept); ++r) EXPECT_EQ(m.R(kept[r]), values[r]) << "register " << r;
            EXPECT_EQ(m.ConditionFlags(), flags);
            // Block code's store into the table did not end the entry's short way.
            if (stretch && m.Translating() && &step == &steps[3]) EXPECT_TRUE(entries.Warm());
        }
        return out;
    };
    const bool translating = m.Translating();
    for (const bool translated : {false, true}) {
        m.SetTranslating(translated);
        SCOPED_TRACE(translated ? "translated" : "interpreted");
        const std::vector<Seen> calls = sequence(false);
        for (int round = 0; round < 2; ++round) {   // the first makes the units the second finds
            SCOPED_TRACE(testing::Message() << "stretch, round " << round);
            EXPECT_EQ(sequence(true), calls);
        }
    }
    m.SetTranslating(translating);
}

int16_t gLastShort;
double gLastReal;
const unsigned char* gLastText;
int32_t Mixed(int16_t s, double r, const unsigned char* text) {
    gLastShort = s;
    gLastReal = r;
    gLastText = text;
    return text ? text[0] : -1;
}
long double Pi() { return 3.25L; }

TEST_F(MachineTest, HostCallsReadTheirArgumentsBySignature) {
    const uint32_t mixed = machine::RegisterHostCall(machine::Native<&Mixed>, "Mixed");
    const uint32_t pi = machine::RegisterHostCall(machine::Native<&Pi>, "Pi");
    EXPECT_STREQ(machine::HostCallName(mixed), "Mixed");
    unsigned char* text = static_cast<unsigned char*>(arena::Allocate(8, true));
    text[0] = 3;
    const uint32_t textAt = arena::AddressOf(text);
    double r = -1.5;
    uint32_t halves[2];
    std::memcpy(halves, &r, 8);
    const uint32_t args[] = {0x0001FFFE, halves[0], halves[1], textAt};
    Machine& m = Machine::Get();
    EXPECT_TRUE(m.Call(mixed, args));
    EXPECT_EQ(m.Eax(), 3u);
    EXPECT_EQ(gLastShort, -2);
    EXPECT_EQ(gLastReal, -1.5);
    EXPECT_EQ(gLastText, text);

    // An address argument outside the arena is refused before the function runs.
    gLastShort = 0;
    const uint32_t bad[] = {1, 0, 0, 0x1000};
    EXPECT_FALSE(m.Call(mixed, bad));
    EXPECT_EQ(gLastShort, 0);
    EXPECT_EQ(gReported.count, 1);

    // A real result arrives in ST0: call pi; fstp [d]; ret
    double* out = static_cast<double*>(arena::Allocate(8, true));
    const uint32_t o = arena::AddressOf(out);
    std::vector<uint8_t> code{0xB8};
    code = code + MachineImm(pi) + std::vector<uint8_t>{0xFF, 0xD0, 0xDD, 0x1D} + MachineImm(o) + std::vector<uint8_t>{0xC3};
    Run(code);
    EXPECT_EQ(*out, 3.25);
    EXPECT_EQ(m.Depth(), 0);
}

// Keeps its arguments without reading through the address.
void KeepArguments(int16_t s, double r, const unsigned char* text) {
    gLastShort = s;
    gLastReal = r;
    gLastText = text;
}

// An address argument is checked as an address wherever it stands among the arguments; a
// refused call leaves the function unrun and says why.
TEST_F(MachineTest, HostCallsRefuseAddressesOutsideTheArena) {
    const uint32_t keep = machine::RegisterHostCall(machine::Native<&KeepArguments>, "KeepArguments");
    unsigned char* text = static_cast<unsigned char*>(arena::Allocate(8, true));
    text[0] = 5;
    struct Case {
        const char* name;
        uint32_t address;
        bool runs;
    };
    const Case cases[] = {
        {"null stays null", 0, true},
        {"a block in the arena", arena::AddressOf(text), true},
        {"the arena's last byte", arena::Limit() - 1, true},
        {"just past the arena", arena::Limit(), false},
        {"just below the arena", arena::Base() - 1, false},
        {"far above", 0xFFFFFFF0u, false},
    };
    Machine& m = Machine::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gLastShort = 0;
        gReported.count = 0;
        m.ClearError();
        const uint32_t args[] = {7, 0, 0, c.address};
        EXPECT_EQ(m.Call(keep, args), c.runs);
        EXPECT_EQ(gLastShort, c.runs ? 7 : 0);
        if (c.runs) {
            EXPECT_EQ(gLastText, reinterpret_cast<const unsigned char*>(static_cast<uintptr_t>(c.address)));
            EXPECT_EQ(gReported.count, 0);
        } else {
            EXPECT_EQ(gReported.count, 1);
            EXPECT_EQ(m.ErrorText(), "A system function was given an address outside the block code's space.");
        }
    }
}

// Block code run in place (as a statement text is) that reaches a system function which
// itself calls block code (as opening a dialog does): the inner call must go on below the
// outer code's frames, which still hold its return address and what it pushed.
uint32_t gMachineInner = 0;
bool gInnerDone = false;
void MachineCallInner() { gInnerDone = Machine::Get().Call(gMachineInner, {}); }

TEST_F(MachineTest, ACallFromCodeRunInPlaceKeepsThatCodesFrames) {
    const uint32_t callInner = machine::RegisterHostCall(machine::Native<&MachineCallInner>, "CallInner");
    // push 0x11111111; push 0x22222222; pop eax; pop eax; ret
    gMachineInner = MachinePlace(std::vector<uint8_t>{0x68} + MachineImm(0x11111111) + std::vector<uint8_t>{0x68} + MachineImm(0x22222222) +
                   std::vector<uint8_t>{0x58, 0x58, 0xC3});
    // push 0x0BADC0DE; mov eax, CallInner; call eax; pop eax; ret
    const uint32_t outer = MachinePlace(std::vector<uint8_t>{0x68} + MachineImm(0x0BADC0DE) + std::vector<uint8_t>{0xB8} +
                                 MachineImm(callInner) + std::vector<uint8_t>{0xFF, 0xD0, 0x58, 0xC3});
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    for (const bool translate : {true, false}) {
        m.SetTranslating(translate);
        for (int round = 0; round < 2; ++round) {   // decoded once, then from the cache
            gInnerDone = false;
            gReported.count = 0;
            m.R(machine::ESP) = machine::Stack().high;
            EXPECT_TRUE(m.CallInPlace(outer)) << translate << " " << m.ErrorText();
            EXPECT_TRUE(gInnerDone);
            EXPECT_EQ(m.Eax(), 0x0BADC0DEu) << "the outer code's own word, not the inner call's";
            EXPECT_EQ(m.R(machine::ESP), machine::Stack().high);
            EXPECT_EQ(gReported.count, 0) << m.ErrorText();
        }
    }
    m.SetTranslating(translating);
    EXPECT_EQ(m.Depth(), 0);
}

// Translated code keeps in host registers only the registers it uses: a host function it
// calls and the unit it goes on in find every register as the interpreter leaves it, whether
// the way there wrote a register or not, and whether the unit before ever loaded it.
std::vector<uint32_t> gRegistersSeen;
void SeeRegisters(Machine& m) {
    for (int r = machine::EAX; r <= machine::EDI; ++r) gRegistersSeen.push_back(m.R(static_cast<machine::Reg>(r)));
}

TEST_F(MachineTest, HostCodeAndTheNextUnitSeeEveryRegister) {
    uint32_t* slot = static_cast<uint32_t*>(arena::Allocate(8, true));
    *slot = machine::RegisterHostCall(&SeeRegisters, "SeeRegisters");
    uint8_t* const bytes = static_cast<uint8_t*>(arena::Allocate(64, true));
    const uint32_t first = arena::AddressOf(bytes), second = first + 32;
    // mov eax, [esp + 4]; cmp eax, 0; je over; mov edx, 0x77; over: mov ebx, 0x33;
    // push second; ret: touches neither ECX, EBP, ESI nor EDI, and writes EDX on one way only
    const std::vector<uint8_t> firstCode = std::vector<uint8_t>{0x8B, 0x44, 0x24, 0x04, 0x83, 0xF8, 0x00, 0x74, 0x05, 0xBA} +
                                           MachineImm(0x77) + std::vector<uint8_t>{0xBB} + MachineImm(0x33) +
                                           std::vector<uint8_t>{0x68} + MachineImm(second) + std::vector<uint8_t>{0xC3};
    // call [slot]; mov eax, esi; add eax, edi; add eax, ecx; add eax, ebp; ret
    const std::vector<uint8_t> secondCode = std::vector<uint8_t>{0xFF, 0x15} + MachineImm(arena::AddressOf(slot)) +
                                            std::vector<uint8_t>{0x8B, 0xC6, 0x03, 0xC7, 0x03, 0xC1, 0x03, 0xC5, 0xC3};
    ASSERT_LE(firstCode.size(), 32u);
    std::memcpy(bytes, firstCode.data(), firstCode.size());
    std::memcpy(bytes + 32, secondCode.data(), secondCode.size());
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    for (const uint32_t way : {0u, 1u}) {
        // Each round runs the code again: the first translated ones make the units, later ones
        // go from the first unit straight into the second.
        std::vector<std::vector<uint32_t>> seen[2];
        std::vector<uint32_t> results[2];
        for (const bool translate : {false, true}) {
            m.SetTranslating(translate);
            for (int round = 0; round < 4; ++round) {
                gRegistersSeen.clear();
                const uint32_t args[] = {way};
                ASSERT_TRUE(m.Call(first, args)) << m.ErrorText();
                seen[translate].push_back(gRegistersSeen);
                results[translate].push_back(m.Eax());
            }
        }
        SCOPED_TRACE(testing::Message() << "way " << way);
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_EQ(results[1], results[0]);
        ASSERT_EQ(seen[0][0].size(), 8u);
        EXPECT_EQ(seen[0][0][machine::EBX], 0x33u);
        EXPECT_EQ(seen[0][0][machine::EDX] == 0x77u, way != 0);
    }
    m.SetTranslating(translating);
}

// A real compare's flags sequence (push eax; wait; fnstsw ax; sahf; pop eax) leaves EAX in the
// slot below ESP, in code that otherwise never touches EAX.
TEST_F(MachineTest, TheCompareSequenceLeavesEaxBelowTheStack) {
    uint8_t* const data = static_cast<uint8_t*>(arena::Allocate(16, true));
    const double one = 1.0;
    std::memcpy(data, &one, 8);
    const uint32_t real = arena::AddressOf(data), out = real + 8;
    // fld qword [real]; fcomp qword [real]; push eax; wait; fnstsw ax; sahf; pop eax;
    // mov ecx, [esp - 4]; mov [out], ecx; ret
    const uint32_t code = MachinePlace(std::vector<uint8_t>{0xDD, 0x05} + MachineImm(real) + std::vector<uint8_t>{0xDC, 0x1D} +
                                       MachineImm(real) + std::vector<uint8_t>{0x50, 0x9B, 0xDF, 0xE0, 0x9E, 0x58} +
                                       std::vector<uint8_t>{0x8B, 0x4C, 0x24, 0xFC, 0x89, 0x0D} + MachineImm(out) +
                                       std::vector<uint8_t>{0xC3});
    const uint32_t setEax = MachinePlace(std::vector<uint8_t>{0xB8} + MachineImm(0x12345678) + std::vector<uint8_t>{0xC3});
    Machine& m = Machine::Get();
    for (int round = 0; round < 3; ++round) {   // the first run makes the unit
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_TRUE(m.Call(setEax, {}));   // a call gives EAX back as the code left it
        std::memset(data + 8, 0, 4);
        ASSERT_TRUE(m.Call(code, {})) << m.ErrorText();
        uint32_t kept = 0;
        std::memcpy(&kept, data + 8, 4);
        EXPECT_EQ(kept, 0x12345678u);
    }
}

// Code run in place with no call around it that ends in a run-time error: the error is
// reported once, and the next such code runs.
TEST_F(MachineTest, ARunTimeErrorInCodeRunInPlaceDoesNotStopTheNext) {
    const uint32_t faulty = MachinePlace({0x0F, 0x0B});                                        // no instruction
    const uint32_t good = MachinePlace(std::vector<uint8_t>{0xB8} + MachineImm(42) + std::vector<uint8_t>{0xC3});   // mov eax, 42; ret
    Machine& m = Machine::Get();
    const bool translating = m.Translating();
    for (const bool translate : {true, false}) {
        m.SetTranslating(translate);
        gReported.count = 0;
        m.R(machine::ESP) = machine::Stack().high;
        EXPECT_FALSE(m.CallInPlace(faulty));
        EXPECT_EQ(gReported.count, 1);
        m.R(machine::ESP) = machine::Stack().high;
        m.R(machine::EAX) = 0;
        EXPECT_TRUE(m.CallInPlace(good)) << translate;
        EXPECT_EQ(m.Eax(), 42u) << translate;
        EXPECT_EQ(gReported.count, 1);
    }
    m.SetTranslating(translating);
}


// The runs the code generator emits for a comparison and for an update of a variable are
// run as one op each; the same instructions with a `wait` between them are run one by
// one. Both must leave the same registers, memory and flags (seen through the branch).
class FusedRuns : public MachineTest {
protected:
    // Fusing is the interpreter's: the decoded-op counts are seen with translation off.
    void SetUp() override {
        MachineTest::SetUp();
        translating_ = Machine::Get().Translating();
        Machine::Get().SetTranslating(false);
    }
    void TearDown() override {
        Machine::Get().SetTranslating(translating_);
        MachineTest::TearDown();
    }
    bool translating_ = true;
    // Runs `body` followed by `tail`; answers EAX, and how many ops were decoded for it.
    static std::pair<uint32_t, size_t> RunCounted(const std::vector<uint8_t>& code) {
        const size_t before = Machine::Get().DecodedCount();
        const uint32_t eax = Run(code);
        return {eax, Machine::Get().DecodedCount() - before};
    }
    // The instructions with a wait after each: decoded and run singly.
    static std::vector<uint8_t> Unfused(const std::vector<std::vector<uint8_t>>& instructions) {
        std::vector<uint8_t> code;
        for (const auto& i : instructions) code = code + i + std::vector<uint8_t>{0x9B};
        return code;
    }
    static std::vector<uint8_t> Fused(const std::vector<std::vector<uint8_t>>& instructions) {
        std::vector<uint8_t> code;
        for (const auto& i : instructions) code = code + i;
        return code;
    }
};

TEST_F(FusedRuns, ComparisonMatchesSingleInstructions) {
    uint32_t* data = static_cast<uint32_t*>(arena::Allocate(8, true));
    const uint32_t d = arena::AddressOf(data);
    const uint32_t values[] = {0, 1, 5, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x100};
    const uint8_t setccs[] = {0x9C, 0x9E, 0x9F, 0x9D, 0x94, 0x95, 0x92, 0x97, 0x98, 0x9A, 0x90};
    const uint8_t jccs[] = {0x74, 0x75, 0x7A, 0x7B, 0x78, 0x70, 0x7C, 0x7F};
    // not taken: mov eax, edx; add eax, 10; ret.  taken: mov eax, ebx; add eax, 20; ret
    const std::vector<uint8_t> tails{0x8B, 0xC2, 0x83, 0xC0, 0x0A, 0xC3, 0x8B, 0xC3, 0x83, 0xC0, 0x14, 0xC3};
    int cases = 0;
    for (const uint32_t a : values) {
        for (const uint32_t b : values) {
            for (const uint8_t setcc : setccs) {
                for (const uint8_t jcc : jccs) {
                    SCOPED_TRACE(testing::Message() << a << " ? " << b << " setcc " << int(setcc) << " jcc " << int(jcc));
                    data[0] = a;
                    data[1] = b;
                    // mov edx, [d]; mov ebx, [d + 4]; cmp edx, ebx; setcc dl; movzx edx, dl; cmp edx, 0
                    const std::vector<std::vector<uint8_t>> body{
                        std::vector<uint8_t>{0x8B, 0x15} + MachineImm(d), std::vector<uint8_t>{0x8B, 0x1D} + MachineImm(d + 4),
                        {0x3B, 0xD3}, {0x0F, setcc, 0xC2}, {0x0F, 0xB6, 0xD2}, {0x83, 0xFA, 0x00}};
                    const std::vector<uint8_t> branch{jcc, 0x06};
                    const auto fused = RunCounted(Fused(body) + branch + tails);
                    const auto single = RunCounted(Unfused(body) + branch + tails);
                    EXPECT_EQ(fused.first, single.first);
                    EXPECT_LT(fused.second, single.second);
                    ++cases;
                }
            }
        }
    }
    EXPECT_EQ(gReported.count, 0);
    EXPECT_GT(cases, 0);
}

TEST_F(FusedRuns, UpdateMatchesSingleInstructions) {
    uint32_t* data = static_cast<uint32_t*>(arena::Allocate(8, true));
    const uint32_t d = arena::AddressOf(data);
    const uint32_t values[] = {0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0xFF, 0x7F};
    struct Step { const char* what; uint8_t modrm; uint8_t imm; };
    const Step steps[] = {{"add 1", 0xC2, 1}, {"add -1", 0xC2, 0xFF}, {"add 127", 0xC2, 0x7F},
                          {"sub 1", 0xEA, 1}, {"sub -1", 0xEA, 0xFF}};
    // jcc forms and a jmp: the branch is part of the run.
    const std::vector<uint8_t> branches[] = {{0x70, 0x06}, {0x72, 0x06}, {0x74, 0x06}, {0x78, 0x06},
                                             {0x7A, 0x06}, {0x7C, 0x06}, {0x7E, 0x06}, {0x77, 0x06},
                                             {0xEB, 0x06}, {0x9B, 0x9B}};
    // mov eax, edx; add eax, 10; ret   /   mov eax, edx; add eax, 20; ret
    const std::vector<uint8_t> tails{0x8B, 0xC2, 0x83, 0xC0, 0x0A, 0xC3, 0x8B, 0xC2, 0x83, 0xC0, 0x14, 0xC3};
    for (const uint32_t v : values) {
        for (const Step& s : steps) {
            for (const auto& branch : branches) {
                SCOPED_TRACE(testing::Message() << v << " " << s.what << " branch " << int(branch[0]));
                // mov edx, [d]; add/sub edx, imm8; mov [d + 4], edx
                const std::vector<std::vector<uint8_t>> body{std::vector<uint8_t>{0x8B, 0x15} + MachineImm(d),
                                                             {0x83, s.modrm, s.imm},
                                                             std::vector<uint8_t>{0x89, 0x15} + MachineImm(d + 4)};
                data[0] = v;
                data[1] = 0;
                const auto fused = RunCounted(Fused(body) + branch + tails);
                const uint32_t fusedStored = data[1];
                data[1] = 0;
                const auto single = RunCounted(Unfused(body) + branch + tails);
                EXPECT_EQ(fused.first, single.first);
                EXPECT_EQ(fusedStored, data[1]);
                EXPECT_LT(fused.second, single.second);
            }
        }
    }
    EXPECT_EQ(gReported.count, 0);
}

TEST_F(FusedRuns, CodeChangesAndFaultsInsideARun) {
    uint32_t* data = static_cast<uint32_t*>(arena::Allocate(8, true));
    const uint32_t d = arena::AddressOf(data);
    data[0] = 3;
    data[1] = 4;
    // mov edx, [d]; mov ebx, [d + 4]; cmp edx, ebx; setl dl; movzx edx, dl; cmp edx, 0;
    // je +6; mov eax, 7; ret; mov eax, 9; ret
    const auto compare = [&](uint32_t second) {
        return std::vector<uint8_t>{0x8B, 0x15} + MachineImm(d) + std::vector<uint8_t>{0x8B, 0x1D} + MachineImm(second) +
               std::vector<uint8_t>{0x3B, 0xD3, 0x0F, 0x9C, 0xC2, 0x0F, 0xB6, 0xD2, 0x83, 0xFA, 0x00, 0x74, 0x06,
                                    0xB8, 7, 0, 0, 0, 0xC3, 0xB8, 9, 0, 0, 0, 0xC3};
    };
    const uint32_t at = MachinePlace(compare(d + 4));
    uint8_t* code = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(at));
    Machine& m = Machine::Get();
    EXPECT_TRUE(m.Call(at, {}));
    EXPECT_EQ(m.Eax(), 7u);   // 3 < 4
    // The setl (byte 15) becomes setg, past the run's first eight bytes: decoded again.
    code[15] = 0x9F;
    m.CodeChanged(at + 15, 1);
    EXPECT_TRUE(m.Call(at, {}));
    EXPECT_EQ(m.Eax(), 9u);

    // The second load addresses through the register the first one loaded: mov edx, 0;
    // mov edx, [c + 8]; mov ebx, [edx + 4]; cmp edx, ebx; setb dl; ... with [c + 8] = c, so
    // ebx = [c + 4] = 0xFFFFFFFF and the address in edx is below it.
    uint32_t* chained = static_cast<uint32_t*>(arena::Allocate(12, true));
    chained[1] = 0xFFFFFFFF;
    chained[2] = arena::AddressOf(chained);
    const auto through = std::vector<uint8_t>{0xBA, 0, 0, 0, 0, 0x8B, 0x15} + MachineImm(arena::AddressOf(chained) + 8) +
                         std::vector<uint8_t>{0x8B, 0x5A, 0x04, 0x3B, 0xD3, 0x0F, 0x92, 0xC2, 0x0F, 0xB6, 0xD2, 0x83,
                                              0xFA, 0x00, 0x74, 0x06, 0xB8, 7, 0, 0, 0, 0xC3, 0xB8, 9, 0, 0, 0, 0xC3};
    EXPECT_TRUE(m.Call(MachinePlace(through), {}));
    EXPECT_EQ(m.Eax(), 7u);
    EXPECT_EQ(gReported.count, 0);

    // A load outside the arena in the run's second instruction faults at that instruction.
    const uint32_t bad = MachinePlace(compare(0x1000));
    EXPECT_FALSE(m.Call(bad, {}));
    EXPECT_EQ(gReported.count, 1);
    char where[16];
    std::snprintf(where, sizeof where, "0x%08X", bad + 6);
    EXPECT_NE(m.ErrorText().find(std::string("instruction at ") + where), std::string::npos) << m.ErrorText();

    // A store into the run's own branch: mov eax, 3; mov edx, [d]; add edx, 0;
    // mov [jmp], edx; jmp +5; mov eax, 7; ret. The stored EB 00 makes the jmp fall
    // through to mov eax, 7, which the run must notice before it branches.
    gReported = {};
    data[0] = 0x07B800EB;
    std::vector<uint8_t> self = std::vector<uint8_t>{0xB8} + MachineImm(3) + std::vector<uint8_t>{0x8B, 0x15} + MachineImm(d) +
                                std::vector<uint8_t>{0x83, 0xC2, 0x00, 0x89, 0x15};
    const size_t storeAt = self.size();
    self = self + MachineImm(0) + std::vector<uint8_t>{0xEB, 0x05, 0xB8, 0x07, 0, 0, 0, 0xC3};
    const uint32_t selfAt = MachinePlace(self);
    const uint32_t jmpAt = selfAt + static_cast<uint32_t>(storeAt) + 4;
    std::memcpy(reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(selfAt)) + storeAt, &jmpAt, 4);
    EXPECT_TRUE(m.Call(selfAt, {}));
    EXPECT_EQ(m.Eax(), 7u);
    EXPECT_EQ(gReported.count, 0);
}

}  // namespace
