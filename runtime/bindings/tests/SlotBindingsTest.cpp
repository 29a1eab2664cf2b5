// runtime/bindings/tests/SlotBindingsTest.cpp
// The jump tables as the bindings fill them: every slot leads to its function or to
// `undefined`, and block code reaches the run-time families' functions through them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "blockcall/Trampoline.h"
#include "blockcall/tests/TestAssembler.h"
#include "framework/core/Failure.h"
#include "machine/Machine.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/RuntimeErrors.h"
#include "runtime/bindings/SlotBindings.h"
#include "toolbox/memory/Arena.h"
#include "shell/Preferences.h"
#include "testsupport/Failures.h"
#include "testsupport/TempPath.h"
#include "testsupport/MachineErrors.h"
#include "testsupport/SlotCalls.h"
#include "toolbox/text/PascalStrings.h"

using namespace testasm;

namespace {

using testsupport::gReported;


// Fills the real jump tables and then calls run-time functions the way block code does, through
// generated machine code. The fixture initialises globals, binds the slots and captures machine
// errors before a test body runs; test data lives in the arena, because block code takes 32-bit
// addresses. CallSlot and CallReal build and run a one-call handler, and the tests compare its
// result with what the error capture left in gReported. Other tests inspect the tables directly,
// comparing the binding list with the targets stored in globals.
class Globals : public testing::Test {
protected:
    // The tables are part of globals, so they are filled after InitGlobals.
    void SetUp() override {
        InitGlobals();
        BindJumpTables();
        testsupport::CaptureMachineErrors();
        // CallReal reads eight bytes at offset 32, so the block must hold at least 40 bytes; 64
        // leaves room.
        context_ = arena::Allocate(64, true);
    }
    void TearDown() override {
        // The reporter is process-wide state, so it is taken out here and does not stay in force
        // after the test.
        machine::SetErrorReporter(nullptr);
        arena::Free(context_);
        for (void* p : blocks_) arena::Free(p);
    }
    // A raw byte view of globals, which lets a test index it with the offsets SlotTargetOffset
    // gives.
    static const uint8_t* Bytes() { return reinterpret_cast<const uint8_t*>(&globals); }

    // Block code whose message 0 pushes `args` words (in memory order) and calls `slot`
    // through the trampoline; a real result is stored at [edi + 32]. Answers EAX.
    int32_t CallSlot(int slot, const std::vector<uint32_t>& args = {}, bool real = false) {
        // The handler is generated for message 0, so 0 is passed as the message here. The context
        // address is what the generated code finds in edi when it stores a real result.
        return CallBlockCode(testsupport::SlotCallCode(slot, args, real), 0, arena::AddressOf(context_), GlobalsAddress());
    }
    double CallReal(int slot, const std::vector<uint32_t>& args) {
        // The integer answer is dropped, since the real result travels through the context block.
        // memcpy then reads it without any alignment or aliasing assumption.
        CallSlot(slot, args, true);
        double v;
        std::memcpy(&v, static_cast<uint8_t*>(context_) + 32, 8);
        return v;
    }
    // Arena copies of test data.
    template <typename T>
    uint32_t Place(const std::vector<T>& data) {
        // The extra byte keeps the request above zero for an empty vector. T must be trivially
        // copyable, because the elements are copied as raw bytes.
        void* p = arena::Allocate(data.size() * sizeof(T) + 1, true);
        std::memcpy(p, data.data(), data.size() * sizeof(T));
        // The fixture owns the block from here on and frees it in TearDown, so the returned
        // address is good until the test ends.
        blocks_.push_back(p);
        return arena::AddressOf(p);
    }
    uint32_t PString(const std::string& s) {
        // A length byte plus room for 255 characters. Callers must pass no more than 255, as
        // nothing here checks the size. The full-size buffer also lets a function lengthen the
        // string in place: "hello" uses 6 bytes and leaves 250 spare.
        std::vector<uint8_t> bytes(256, 0);
        bytes[0] = static_cast<uint8_t>(s.size());
        std::memcpy(bytes.data() + 1, s.data(), s.size());
        return Place(bytes);
    }
    static std::string FromP(uint32_t address) {
        // Widening the 32-bit address gives a usable host pointer because arena memory is
        // addressed by 32-bit values.
        const auto* p = reinterpret_cast<const unsigned char*>(static_cast<uintptr_t>(address));
        return FromPascal(p);
    }

    void* context_ = nullptr;
    // Blocks made by Place, and through it by PString, waiting to be freed in TearDown.
    std::vector<void*> blocks_;
};

// Lo and Hi split a double into two argument words, passed low word first to match its
// little-endian layout in memory. For -2.75, whose bits are 0xC006000000000000, Lo gives 0 and Hi
// gives 0xC0060000.
uint32_t Lo(double d) { return static_cast<uint32_t>(std::bit_cast<uint64_t>(d)); }
uint32_t Hi(double d) { return static_cast<uint32_t>(std::bit_cast<uint64_t>(d) >> 32); }

TEST_F(Globals, JumpTablesHoldEverySlot) {
    int slots = 0;
    // The numbering has gaps, so the whole range is scanned and IsSlot picks the real slots. The
    // count is compared with kSlotCount afterwards, which catches a slot lying beyond the scanned
    // range.
    for (int s = 0; s < 2200; ++s) {
        if (!IsSlot(s)) continue;
        ++slots;
        SCOPED_TRACE(s);
        // The offset points at the target address itself; the two bytes in front of it belong to
        // the same table entry and must be there in each one.
        EXPECT_EQ(Bytes()[SlotTargetOffset(s) - 2], 0xF9);
        EXPECT_EQ(Bytes()[SlotTargetOffset(s) - 1], 0x4E);
        // Holds for unbound slots too, since `undefined` is itself a named host call.
        EXPECT_NE(machine::HostCallName(SlotTarget(s)), nullptr);
    }
    EXPECT_EQ(slots, kSlotCount);

    std::set<int> bound;
    for (const SlotBinding& b : SlotBindings()) {
        EXPECT_TRUE(IsSlot(b.slot)) << b.slot;
        // insert reports false for a number already in the set, so a duplicate binding fails here
        // with its slot number.
        EXPECT_TRUE(bound.insert(b.slot).second) << "slot bound twice: " << b.slot;
    }
    // Counts distinct bound slots, including those whose function is null. Adding or removing a
    // binding means changing this number.
    EXPECT_EQ(bound.size(), 592u);
    // These are real slots with no entry in the binding list, and their targets must still be
    // filled in.
    for (int unbound : {66, 242, 1387, 1197, 1204, 1280, 1340, 1441, 1452, 1537, 1586, 2082, 2181}) {
        EXPECT_EQ(bound.count(unbound), 0u) << unbound;
        EXPECT_EQ(SlotTarget(unbound), UndefinedAddress()) << unbound;
    }
    EXPECT_EQ(SlotTarget(44), CallEveryOneAddress());
    EXPECT_STREQ(machine::HostCallName(SlotTarget(39)), "stackOver");
    // Functions with two slots reach the same address.
    EXPECT_EQ(SlotTarget(93), SlotTarget(1214));       // fileWrite
    EXPECT_EQ(SlotTarget(1161), SlotTarget(1229));     // IPCOpenFile
    // The limit lies kStackReserve above nothing but below the top of the machine stack, so the
    // stack check trips once ESP falls under that point.
    EXPECT_EQ(globals.stackLimit, machine::Stack().high - kStackReserve);
}

TEST_F(Globals, UnboundSlotsGiveRunTimeError2) {
    // Slot 0 differs from the others: it has an entry in the list, but with a null function, and
    // must behave exactly like a slot without an entry.
    std::vector<int> slots = {66, 242, 1387, 0 /* bound, not part of this system yet */};
    // Both ends are included, which adds 100 slots and makes 104 with the four above.
    for (int s = 2082; s <= 2181; ++s) slots.push_back(s);
    for (int s : slots) {
        SCOPED_TRACE(s);
        // Cleared on each pass, so a count of 1 means this call reported exactly once.
        gReported = {};
        EXPECT_EQ(CallSlot(s), 0);
        EXPECT_EQ(gReported.count, 1);
        EXPECT_EQ(gReported.number, kErrUndefined);
    }
}

TEST_F(Globals, BoundSlotsRun) {
    // When reports is 0, number is the -1 that a cleared gReported holds. The error cases expect a
    // result of 0, because the reported error ends the call.
    struct Case { int slot; std::initializer_list<uint32_t> args; int32_t result; int reports; int16_t number; };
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

// Block code sets and reads one preference flag by its number; only bit 0 of the value
// counts, and a number that names no flag reads 0.
TEST_F(Globals, BlockCodeChangesAndReadsPreferences) {
    const testsupport::TempFolder folder("prefslots");
    // The temporary folder is set before the preferences file is first opened, so the test works
    // on a file of its own.
    SetPreferencesFolder(folder.Path());
    int16_t ref = 0;
    ASSERT_EQ(GetPrefsFileRefNum(&ref), noErr);
    struct Case { int32_t number, value, read; };
    // The order matters for flag 14: 3 has bit 0 set and turns it on, then 2 has bit 0 clear and
    // must turn it off again. Number 13 names no flag, so storing 1 there still reads back 0.
    for (const Case c : {Case{14, 3, 1}, Case{14, 2, 0}, Case{21, 1, 1}, Case{13, 1, 0}}) {
        SCOPED_TRACE(c.number);
        CallSlot(1212, {static_cast<uint32_t>(c.number), static_cast<uint32_t>(c.value)});   // ChangePreference
        EXPECT_EQ(CallSlot(1481, {static_cast<uint32_t>(c.number)}), c.read);                 // getPreference
        // Reading once through the slot and once directly shows that both reach the same stored
        // flag.
        EXPECT_EQ(getPreference(c.number), c.read);
    }
    // Runs while folder is still in scope, so the preferences are let go before their directory
    // object is destroyed.
    DisposePreferences();
}

TEST_F(Globals, StackCheckReachesStackOver) {
    // A handler with the stack check, under a stack limit at ESP: run-time error 30.
    Block b(1);
    // The handler's start is noted before any code is emitted, because Entry needs it at the end
    // to direct message 0 there.
    const size_t h = b.Size();
    // T appends a code template and returns its offset, and the Put calls patch operands relative
    // to that offset.
    const size_t at = b.T(3);
    b.Put32(at + 2, 0x20);
    // The check finds stackOver through the offset of slot 39's target in globals, so it uses the
    // address BindJumpTables stored and not a fixed one.
    b.Put32(at + 10, SlotTargetOffset(39));
    b.Put16(at + 15, 16);
    // The 5 patched in here is the handler's answer, which shows below that the body ran past the
    // check.
    b.Put32(b.T(8) + 1, 5);
    b.ModRM(b.T(37) + 1, EAX, EDX);
    b.T(4);
    b.Entry(0, h);
    const uint32_t code = b.Place();
    // First run with the normal limit: the check passes, the body answers 5 and nothing is
    // reported.
    EXPECT_EQ(CallBlockCode(code, 0, 0, GlobalsAddress()), 5);
    EXPECT_EQ(gReported.count, 0);
    // The call ends by failure 1 even outside block code.
    globals.stackLimit = 0xFFFFFF00u;
    // With the limit near the top of the address space ESP is below it, so the same code now fails
    // the check. The call does not return a value: it leaves by a failure, which FailureOf catches
    // and gives back as a number.
    EXPECT_EQ(testsupport::FailureOf([&] { CallBlockCode(code, 0, 0, GlobalsAddress()); }), kSilentCancel);
    EXPECT_EQ(gReported.number, kErrStack);
}

// The slots of the numeric, random, matrix, string and queue families.
std::vector<int> FamilySlots() {
    // Numbers that do not form runs are listed singly; the ranges below add the rest. Slot 135
    // stands here because 129 to 134 and 136 to 164 are added separately.
    std::vector<int> s = {6, 7, 8, 9, 10, 27, 28, 135, 1206, 1241, 1357, 1362, 1511,      // maths
                          56, 57, 68, 236, 237, 1391, 1392, 1476, 1489,                      // random
                          40, 41, 43, 45, 79, 80, 182, 1172, 1264, 1304, 1305, 1432, 1484, 1524,  // strings
                          69, 165, 166, 167, 1507};                                          // queues
    // Adds both a and b, so range(13, 23) gives 11 slots.
    auto range = [&s](int a, int b) { for (int k = a; k <= b; ++k) s.push_back(k); };
    range(13, 23); range(30, 34); range(49, 54); range(58, 60); range(81, 85); range(106, 113);
    range(214, 218); range(220, 231);
    range(129, 134);
    range(136, 164); range(248, 251);
    range(98, 104);
    range(71, 75);
    return s;
}

TEST_F(Globals, FamilySlotsLeadToTheirFunctions) {
    const std::vector<int> slots = FamilySlots();
    // Guards the list itself: 41 single numbers and 106 from the ranges. A mistyped bound would
    // otherwise quietly test fewer slots.
    EXPECT_EQ(slots.size(), 147u);
    for (int s : slots) {
        SCOPED_TRACE(s);
        const SlotBinding* bound = nullptr;
        for (const SlotBinding& b : SlotBindings())
            if (b.slot == s) bound = &b;
        ASSERT_NE(bound, nullptr);
        EXPECT_NE(bound->fn, nullptr) << bound->name;
        EXPECT_NE(SlotTarget(s), UndefinedAddress()) << bound->name;
        // Compares two separate routes to the name: the binding entry, and the host call
        // registered at the address in the jump table. They agree only if the table was filled
        // from the right entry.
        EXPECT_STREQ(machine::HostCallName(SlotTarget(s)), bound->name);
    }
    EXPECT_STREQ(machine::HostCallName(SlotTarget(118)), "speak");   // the shell's
}

// The slots of model building, help and the environment, popup menus, dialog variables
// and windows, global arrays in dialogs and on the clipboard, and the shell's sound, help
// and frame-window slots: each leads to its function under the name block code knows.
TEST_F(Globals, UserInterfaceAndModelBuildingSlotsAreBound) {
    struct Slot {
        int slot;
        const char* name;
    };
    const Slot slots[] = {
        // Model building.
        {1302, "PlaceBlock"}, {1355, "PlaceTextBlock"}, {1426, "PlaceBlockInHBlock"}, {1309, "MoveBlock"},
        {1311, "MoveBlockTo"}, {1310, "GetWorksheetFrame"}, {1313, "MakeConnection"}, {1514, "SelectConnection"},
        {1361, "ClearConnection"}, {1515, "SetSelectedConnectionColor"}, {1516, "SetConnectionColor"},
        {1341, "ClearBlock"}, {1400, "ClearBlockUndo"}, {1398, "DuplicateBlock"}, {1342, "createHBlock"},
        {1346, "OpenKorvanFile"}, {1308, "ActivateWorksheet"}, {1307, "ExecuteMenuCommand"},
        // Help, user interface and environment.
        {70, "ShowHelp"}, {1191, "ShowBlockHelp"}, {213, "ShowFunctionHelp"}, {86, "beep"}, {1251, "GetMouseX"},
        {1252, "GetMouseY"}, {1253, "SpinCursor"}, {1351, "GetModifierKey"}, {175, "WaitNTicks"},
        {1389, "IsMenuItemOn"}, {1396, "DLLLoadLibrary"}, {1205, "DLLMakeProcInstance"},
        // Popup menus.
        {1321, "CreatePopupMenu"}, {1475, "PopupMenuArray"}, {1232, "SetPopupLabels"}, {1286, "AppendPopupLabels"},
        // Dialog variables by name.
        {1167, "GetDialogVariable"}, {1168, "SetDialogVariable"}, {1291, "SetDialogVariableNoMsg"},
        {1248, "GetDialogNames"}, {42, "getDStr"}, {1292, "WhichDialogItemClicked"}, {1322, "WhichDTCellClicked"},
        // Dialog windows and item appearance.
        {117, "openDialogBox"}, {1185, "OpenBlockDialogBox"}, {125, "closeDialogBox"}, {1186, "CloseBlockDialogBox"},
        {1233, "KvHideDialogItem"}, {1326, "DisableDialogItem"}, {1467, "OpenAndSelectDialogItem"},
        {1330, "DialogPicture"},
        // Global arrays in dialogs and on the clipboard; block numbers.
        {1347, "GAPopupMenu"}, {1394, "GADataTable"}, {1404, "GAClipboard"}, {1517, "LocalToGlobal2"},
        // The shell's sound, help and frame window.
        {185, "PlaySound"}, {1177, "__CrackTheMonitor"}, {1440, "CallHelp"}, {1495, "GetWindowsHndl"},
        {1518, "KorvanMaximize"}, {1519, "KorvanMinimize"},
    };
    for (const Slot& want : slots) {
        SCOPED_TRACE(want.slot);
        // The list entry is checked first and the filled table after it, so a failure shows
        // whether the binding or the table is at fault.
        const SlotBinding* bound = nullptr;
        for (const SlotBinding& b : SlotBindings())
            if (b.slot == want.slot) bound = &b;
        ASSERT_NE(bound, nullptr);
        EXPECT_STREQ(bound->name, want.name);
        EXPECT_NE(bound->fn, nullptr) << want.name;
        EXPECT_NE(SlotTarget(want.slot), UndefinedAddress()) << want.name;
        EXPECT_STREQ(machine::HostCallName(SlotTarget(want.slot)), want.name);
    }
}

TEST_F(Globals, BlockCodeCallsTheFamilies) {
    // Arguments are given in memory order, so the first word is the function's first argument.
    struct IntCase { const char* what; int slot; std::vector<uint32_t> args; int32_t result; };
    // Placed before the table of cases, because the cases store these addresses as plain argument
    // words.
    const uint32_t hello = PString("hello"), upper = PString("A");
    const IntCase ints[] = {
        {"longDiv", 8, {static_cast<uint32_t>(-7), 2}, -3},
        {"longMod", 9, {static_cast<uint32_t>(-7), 2}, -1},
        {"longDiv of the most negative by -1", 8, {0x80000000u, 0xFFFFFFFFu}, INT32_MIN},
        {"longMod of the most negative by -1", 9, {0x80000000u, 0xFFFFFFFFu}, 0},
        {"myBitSet", 107, {1, 4}, 0x08000001},   // bits count from the high bit
        {"myBitTst", 106, {1, 31}, 1},
        {"myStrlen", 99, {hello}, 5},
        {"strGetAscii", 104, {upper}, 65},
        {"myRandom of 1", 68, {1}, 0},
        {"myInt", 52, {Lo(-2.75), Hi(-2.75)}, -2},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.what);
        gReported = {};
        EXPECT_EQ(CallSlot(c.slot, c.args), c.result);
        EXPECT_EQ(gReported.count, 0);
    }

    // The data must stay in place while the cases run; the fixture keeps it until TearDown.
    const uint32_t values = Place(std::vector<double>{1, 2, 3, 6});
    const uint32_t u = Place(std::vector<double>{1, 2, 3}), v = Place(std::vector<double>{4, 5, 6});
    const uint32_t matrix = Place(std::vector<double>{1, 2, 3, 4});
    // The default tolerance allows only for rounding; a case that approximates its result gives a
    // wider one.
    struct RealCase { const char* what; int slot; std::vector<uint32_t> args; double result; double tolerance = 1e-12; };
    const RealCase reals[] = {
        {"sqrtExtended", 32, {Lo(2.0), Hi(2.0)}, std::sqrt(2.0)},
        {"atan2Extended", 16, {Lo(1.0), Hi(1.0), Lo(0.0), Hi(0.0)}, M_PI / 2},
        {"max2", 53, {Lo(3.0), Hi(3.0), Lo(-1.0), Hi(-1.0)}, 3.0},
        {"gammaFunction", 135, {Lo(5.0), Hi(5.0)}, 24.0, 1e-5},   // a series approximation
        {"mean", 58, {0, 6, 8, 32, values, 4}, 3.0},
        {"myInner", 140, {0, 6, 8, 24, u, 0, 6, 8, 24, v, 3}, 32.0},
        {"Determinant", 145, {0, 6, 16, 32, matrix, 2}, -2.0},
    };
    // The expected values can be worked by hand: the mean is 12 / 4 = 3, the inner product 4 + 10
    // + 18 = 32, and the determinant 1 * 4 - 2 * 3 = -2.
    for (const RealCase& c : reals) {
        SCOPED_TRACE(c.what);
        gReported = {};
        EXPECT_NEAR(CallReal(c.slot, c.args), c.result, c.tolerance);
        EXPECT_EQ(gReported.count, 0);
    }

    // A string result written into the caller's buffer.
    const uint32_t dest = PString("Kor"), tail = PString("van");
    // The function lengthens dest in place, so the outcome is read from the buffer and the call's
    // answer is ignored.
    CallSlot(41, {dest, tail});   // myStrcat
    EXPECT_EQ(FromP(dest), "Korvan");
}

TEST_F(Globals, FamilyErrorsEndTheCall) {
    // Bits run from 0 to 31, so 40 is out of range; the error ends the call, which then answers 0.
    EXPECT_EQ(CallSlot(107, {1, 40}), 0);   // myBitSet of bit 40
    EXPECT_EQ(gReported.count, 1);
    EXPECT_EQ(gReported.number, 62);
    // Cleared so that the number checked next can only come from the division.
    gReported = {};
    EXPECT_EQ(CallSlot(8, {5, 0}), 0);      // longDiv by zero
    EXPECT_EQ(gReported.number, 26);
}

}  // namespace
