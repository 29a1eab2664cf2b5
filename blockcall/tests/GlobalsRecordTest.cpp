// blockcall/tests/GlobalsRecordTest.cpp
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "blockcall/Trampoline.h"
#include "machine/Machine.h"
#include "blockcall/GlobalDefs.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/RuntimeErrorHook.h"
#include "blockcall/RuntimeErrors.h"
#include "toolbox/memory/Arena.h"
#include "testsupport/MachineErrors.h"

namespace {

using testsupport::gReported;

class Globals : public testing::Test {
protected:
    // The record is set up anew for each test, so values written by one test do not reach the
    // next. The error capture must be in place before a test raises an error; TearDown removes it
    // again.
    void SetUp() override {
        InitGlobals();
        testsupport::CaptureMachineErrors();
    }
    void TearDown() override { machine::SetErrorReporter(nullptr); }
    static const uint8_t* Bytes() { return reinterpret_cast<const uint8_t*>(&globals); }
};

// Record offsets are fixed, and the slot targets checked here all lie at 290 + 6 * index: slot 44
// is at 290 + 264 = 554, slot 2181 at 13376. A target is 4 bytes long and follows 2 leading bytes,
// hence the + 2. Inserting or resizing a field shifts everything behind it and fails here.
TEST_F(Globals, RecordLayout) {
    EXPECT_EQ(sizeof(globRec), 13380u);
    EXPECT_EQ(SlotTargetOffset(0), 0x120u + 2);
    EXPECT_EQ(SlotTargetOffset(1156), 7226u);
    EXPECT_EQ(SlotTargetOffset(1263), 0x1EBAu + 2);
    EXPECT_EQ(SlotTargetOffset(1387), 0x21A2u + 2);
    EXPECT_EQ(SlotTargetOffset(2082), 0x31ECu + 2);
    EXPECT_EQ(SlotTargetOffset(2181), 13376u);
    EXPECT_EQ(SlotTargetOffset(2181) + 4, sizeof(globRec));          // the record ends with it
    EXPECT_EQ(SlotTargetOffset(44), 554u);
    EXPECT_EQ(0x1B38u + 256u, offsetof(globRec, T1));                 // GLOBALSTR9 ends at T1
    EXPECT_EQ(offsetof(globRec, GLOBALSTR0_9) + 9 * 256, 0x1B38u);
    EXPECT_EQ(GlobalsAddress() % 16, 0u);
    EXPECT_TRUE(arena::Contains(&globals, sizeof(globRec)));
    EXPECT_EQ(myEveryRa3, GlobalsAddress());

    // Doubles at offsets that are no multiple of 4 are read and written in place.
    globals.ZRDSTARTDATE = 1.25;
    globals.SYSGLOBAL10_19[0] = -2.5;
    double a, b;
    // Copying the bytes reads the doubles without an aligned access and proves the offsets
    // independently of the field names.
    std::memcpy(&a, Bytes() + 0x2652, 8);
    std::memcpy(&b, Bytes() + 0x2112, 8);
    EXPECT_EQ(a, 1.25);
    EXPECT_EQ(b, -2.5);
}

// Array elements are checked by base plus index times size: GLOBAL19 is the tenth double, 9 * 8 =
// 72 bytes in, and SYSGLOBALINT29 the tenth 4-byte integer, 36 bytes in.
TEST_F(Globals, PredefinedGlobals) {
    struct Case { int index; const char* name; int16_t type; uint32_t offset; };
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
        EXPECT_EQ(static_cast<const uint8_t*>(g.field) - Bytes(), static_cast<ptrdiff_t>(c.offset));
    }
    // A null name ends the table right after the last predefined entry. The set drops duplicates,
    // so a repeated name would lower the count below.
    EXPECT_EQ(globalDefs[kPredefinedGlobalCount].name, nullptr);
    std::set<std::string> names;
    for (int k = 0; k < kPredefinedGlobalCount; ++k) names.insert(globalDefs[k].name);
    EXPECT_EQ(names.size(), 147u);
}

TEST_F(Globals, LibraryErrorsReachTheMachinesReporter) {
    runtime::RaiseRuntimeError(36, "FFT");
    EXPECT_EQ(gReported.number, 36);
    EXPECT_EQ(machine::Machine::Get().ErrorText(), "FFT");
}

// The loop runs past slot 2181, which ends the record, and skips indexes that are not slots; the
// tally must then equal kSlotCount. A freshly set up slot holds its two fixed leading bytes and
// the address of the undefined handler.
TEST_F(Globals, EverySlotLeadsToUndefinedBeforeBinding) {
    int slots = 0;
    for (int s = 0; s < 2200; ++s) {
        if (!IsSlot(s)) continue;
        ++slots;
        SCOPED_TRACE(s);
        EXPECT_EQ(Bytes()[SlotTargetOffset(s) - 2], 0xF9);
        EXPECT_EQ(Bytes()[SlotTargetOffset(s) - 1], 0x4E);
        EXPECT_EQ(SlotTarget(s), UndefinedAddress());
    }
    EXPECT_EQ(slots, kSlotCount);
    EXPECT_EQ(globals.stackLimit, machine::Stack().high - kStackReserve);
}

}  // namespace
