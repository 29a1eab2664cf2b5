// runtime/tests/GlobalsRecordTest.cpp
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "devtools/emit/Trampoline.h"
#include "devtools/emit/tests/TestAssembler.h"
#include "framework/core/Failure.h"
#include "machine/Machine.h"
#include "runtime/GlobalDefs.h"
#include "runtime/GlobalsRecord.h"
#include "runtime/RuntimeErrorHook.h"
#include "runtime/RuntimeErrors.h"
#include "runtime/SlotBindings.h"

using namespace testasm;

namespace {

// Checks the layout of the globals record, the slot jump tables inside it and the way small pieces
// of generated block code call through them. The fixture sets up the globals anew for each test
// and installs Capture as the error reporter, which counts reports in gReported. CallSlot
// assembles a handler, runs it and returns its result, so tests can compare that result with the
// reports it caused. The expected offsets are fixed numbers because block code addresses the
// record by offset.
struct Reported {
    int count = 0;
    int16_t number = -1;
};
// Lives outside the fixture because the reporter is a plain function with no pointer to the test
// object.
Reported gReported;
void Capture(int16_t number, const char*) {
    ++gReported.count;
    gReported.number = number;
}

class Globals : public testing::Test {
protected:
    // The counts are cleared last, so a test starts from zero reports whatever the setup did.
    void SetUp() override {
        InitGlobals();
        machine::SetErrorReporter(Capture);
        gReported = {};
    }
    // Takes Capture out again, so later tests outside this fixture do not report into gReported.
    void TearDown() override { machine::SetErrorReporter(nullptr); }
    static const uint8_t* Bytes() { return reinterpret_cast<const uint8_t*>(&globals); }

    // Block code whose message 0 pushes `args` words and calls `slot` through the
    // trampoline, then returns EAX.
    int32_t CallSlot(int slot, std::initializer_list<uint32_t> args = {}) {
        Block b(1);
        const size_t h = b.Size();
        b.Put16(b.T(62) + 1, 16);
        // Pushed from last to first, which leaves the first argument on top of the stack.
        for (auto it = std::rbegin(args); it != std::rend(args); ++it) b.Put32(b.T(47) + 1, *it);
        const size_t at = b.T(34);
        // The call sequence takes three values: the offset of the wanted slot, the offset of slot
        // 44, which holds the trampoline, and the size of the arguments in bytes, 12 for three
        // words.
        b.Put32(at + 2, SlotTargetOffset(slot));
        b.Put32(at + 8, SlotTargetOffset(44));
        b.Put32(at + 14, static_cast<uint32_t>(4 * args.size()));
        b.T(4);
        b.Entry(0, h);
        // Block code receives the context as a 32-bit address, so it comes from the arena. It is
        // freed only after the call has returned.
        void* ctx = arena::Allocate(64, true);
        const int32_t r = CallBlockCode(b.Place(), 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ctx)),
                                        GlobalsAddress());
        arena::Free(ctx);
        return r;
    }
};

TEST_F(Globals, RecordLayout) {
    EXPECT_EQ(sizeof(globRec), 13380u);
    EXPECT_EQ(SlotTargetOffset(0), 0x120u + 2);
    EXPECT_EQ(SlotTargetOffset(1156), 7226u);
    EXPECT_EQ(SlotTargetOffset(1263), 0x1EBAu + 2);
    EXPECT_EQ(SlotTargetOffset(1387), 0x21A2u + 2);
    EXPECT_EQ(SlotTargetOffset(2082), 0x31ECu + 2);
    EXPECT_EQ(SlotTargetOffset(2181), 13376u);
    EXPECT_EQ(SlotTargetOffset(2181) + 4, sizeof(globRec));          // the record ends with it
    // Entries in a table are 6 bytes apart: slot 0 has its target at 290, and 290 + 44 * 6 = 554.
    EXPECT_EQ(SlotTargetOffset(44), 554u);
    EXPECT_EQ(0x1B38u + 256u, offsetof(globRec, T1));                 // GLOBALSTR9 ends at T1
    // Ten strings of 256 bytes lie in a row, so the last begins nine strings after the first.
    // Together with the line above this fixes both ends of the array.
    EXPECT_EQ(offsetof(globRec, GLOBALSTR0_9) + 9 * 256, 0x1B38u);
    EXPECT_EQ(GlobalsAddress() % 16, 0u);
    EXPECT_TRUE(arena::Contains(&globals, sizeof(globRec)));
    EXPECT_EQ(myEveryRa3, GlobalsAddress());

    // Doubles at offsets that are no multiple of 4 are read and written in place.
    globals.ZRDSTARTDATE = 1.25;
    globals.SYSGLOBAL10_19[0] = -2.5;
    double a, b;
    // Reads the raw bytes at the expected offsets instead of the fields, so a field that has moved
    // is noticed.
    std::memcpy(&a, Bytes() + 0x2652, 8);
    std::memcpy(&b, Bytes() + 0x2112, 8);
    EXPECT_EQ(a, 1.25);
    EXPECT_EQ(b, -2.5);
}

TEST_F(Globals, JumpTablesHoldEverySlot) {
    int slots = 0;
    for (int s = 0; s < 2200; ++s) {
        // The slot numbers have gaps; numbers that are no slot have no entry to look at.
        if (!IsSlot(s)) continue;
        ++slots;
        SCOPED_TRACE(s);
        // Two fixed bytes stand in front of each target, which is why the target offsets above are
        // written as the entry's start plus 2.
        EXPECT_EQ(Bytes()[SlotTargetOffset(s) - 2], 0xF9);
        EXPECT_EQ(Bytes()[SlotTargetOffset(s) - 1], 0x4E);
        EXPECT_NE(machine::HostCallName(SlotTarget(s)), nullptr);
    }
    EXPECT_EQ(slots, kSlotCount);

    std::set<int> bound;
    for (const SlotBinding& b : SlotBindings()) {
        EXPECT_TRUE(IsSlot(b.slot)) << b.slot;
        // insert reports false in `second` for a number already in the set, which reveals a slot
        // bound twice.
        EXPECT_TRUE(bound.insert(b.slot).second) << "slot bound twice: " << b.slot;
    }
    EXPECT_EQ(bound.size(), 592u);
    for (int unbound : {66, 242, 1387, 1197, 1204, 1280, 1340, 1441, 1452, 1537, 1586, 2082, 2181}) {
        EXPECT_EQ(bound.count(unbound), 0u) << unbound;
        // Slots without a binding still have a usable entry; it leads to the common address for
        // undefined functions.
        EXPECT_EQ(SlotTarget(unbound), UndefinedAddress()) << unbound;
    }
    EXPECT_EQ(SlotTarget(44), CallEveryOneAddress());
    EXPECT_STREQ(machine::HostCallName(SlotTarget(39)), "stackOver");
    // Functions with two slots reach the same address.
    EXPECT_EQ(SlotTarget(93), SlotTarget(1214));       // fileWrite
    EXPECT_EQ(SlotTarget(1161), SlotTarget(1229));     // IPCOpenFile
    // The limit lies kStackReserve bytes above no fixed address but below the stack's high end, so
    // it follows wherever the stack was placed.
    EXPECT_EQ(globals.stackLimit, machine::Stack().high - kStackReserve);
}

TEST_F(Globals, PredefinedGlobals) {
    struct Case { int index; const char* name; int16_t type; uint32_t offset; };
    // Offsets inside arrays are written as the array's start plus the distance: GLOBAL19 lies nine
    // 8-byte reals past 0x720, and ZRDGLOBALSTR6 six 256-byte strings past 0x29DE.
    const Case cases[] = {
        {0, "CURRENTSTEP", kGlobalInteger, 0x60},
        {6, "CURRENTTIME", kGlobalReal, 0xB8},
        {15, "ANTITHETICRANDOMVARIATES", kGlobalInteger, 0x90},
        {35, "GLOBAL19", kGlobalReal, 0x720 + 72},
        {55, "GLOBALSTR9", kGlobalString, 0x1B38},
        {105, "SYSGLOBALINT29", kGlobalInteger, 0x2176 + 36},
        {116, "MAXATTRIBS", kGlobalInteger, 0x219E},
        {117, "ZRDSTARTDATE", kGlobalReal, 0x2652},
        {139, "ZRDGLOBALTIMESTR", kGlobalString, 0x28DE},
        {146, "ZRDGLOBALSTR6", kGlobalString, 0x29DE + 6 * 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const globalStruct& g = globalDefs[c.index];
        EXPECT_STREQ(g.name, c.name);
        EXPECT_EQ(g.type, c.type);
        // The table holds pointers, so the record's start is subtracted to get an offset that does
        // not depend on where the record lies.
        EXPECT_EQ(static_cast<const uint8_t*>(g.field) - Bytes(), static_cast<ptrdiff_t>(c.offset));
    }
    // A null name follows the last predefined global and marks the end of the table.
    EXPECT_EQ(globalDefs[kPredefinedGlobalCount].name, nullptr);
    std::set<std::string> names;
    for (int k = 0; k < kPredefinedGlobalCount; ++k) names.insert(globalDefs[k].name);
    // A set drops duplicates, so two globals with one name would lower this count.
    EXPECT_EQ(names.size(), 147u);
}

TEST_F(Globals, UnboundSlotsGiveRunTimeError2) {
    std::vector<int> slots = {66, 242, 1387, 0 /* bound, not part of this system yet */};
    for (int s = 2082; s <= 2181; ++s) slots.push_back(s);
    for (int s : slots) {
        SCOPED_TRACE(s);
        // Cleared for every slot, so the check below means exactly one report for each call.
        gReported = {};
        EXPECT_EQ(CallSlot(s), 0);
        EXPECT_EQ(gReported.count, 1);
        EXPECT_EQ(gReported.number, kErrUndefined);
    }
}

TEST_F(Globals, BoundSlotsRun) {
    struct Case { int slot; std::initializer_list<uint32_t> args; int32_t result; int reports; int16_t number; };
    // labs of 0x80000000 stays INT32_MIN, as its positive value does not fit in 32 bits. Rows with
    // no report expect number -1, the value a cleared Reported holds.
    const Case cases[] = {
        {25, {static_cast<uint32_t>(-17)}, 17, 0, -1},                  // labs
        {25, {0x80000000u}, INT32_MIN, 0, -1},
        {11, {}, 0, 1, kErrIndex},                                      // dimError
        {38, {}, 0, 1, kErrNilArray},                                   // nilArray
        {24, {0x41424344, 12, 0}, 0, 1, kErrIndex},                     // dimError2
        {29, {1, 12, 0}, 0, 1, kErrNilArray},                           // nilArrayV5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        gReported = {};
        EXPECT_EQ(CallSlot(c.slot, c.args), c.result);
        EXPECT_EQ(gReported.count, c.reports);
        EXPECT_EQ(gReported.number, c.number);
    }
}

TEST_F(Globals, LibraryErrorsReachTheMachinesReporter) {
    // Raised directly from C++ without block code; number and text must still arrive at the
    // machine, the number through Capture and the text through ErrorText.
    runtime::RaiseRuntimeError(36, "FFT");
    EXPECT_EQ(gReported.number, 36);
    EXPECT_EQ(machine::Machine::Get().ErrorText(), "FFT");
}

TEST_F(Globals, StackCheckReachesStackOver) {
    // A handler with the stack check, under a stack limit at ESP: run-time error 30.
    Block b(1);
    const size_t h = b.Size();
    const size_t at = b.T(3);
    b.Put32(at + 2, 0x20);
    // Slot 39 is stackOver, the function the handler's check calls when the stack is too low.
    b.Put32(at + 10, SlotTargetOffset(39));
    b.Put16(at + 15, 16);
    // The handler's result, which shows below that the body ran once the check had passed.
    b.Put32(b.T(8) + 1, 5);
    b.ModRM(b.T(37) + 1, EAX, EDX);
    b.T(4);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    // Runs first under the limit InitGlobals set, which proves that the handler by itself returns
    // 5 and reports nothing.
    EXPECT_EQ(CallBlockCode(code, 0, 0, GlobalsAddress()), 5);
    EXPECT_EQ(gReported.count, 0);
    // The call ends by failure 1 even outside block code.
    globals.stackLimit = 0xFFFFFF00u;
    // Stays 0 if no failure is raised, so the comparison after the block also catches a call that
    // returns normally.
    int16_t failed = 0;
    TRY {
        CallBlockCode(code, 0, 0, GlobalsAddress());
    } CATCH {
        failed = gLastError;
        NO_PROPAGATE;
    } ENDTRY
    EXPECT_EQ(failed, kSilentCancel);
    // The failure itself is the silent one; the reason for it arrives separately, through the
    // reporter.
    EXPECT_EQ(gReported.number, kErrStack);
}

}  // namespace
