// The run-time error reporter: messages with and without the block context, the array
// checks, and errors raised by block code running on the machine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blockcall/Trampoline.h"
#include "blockcall/tests/TestAssembler.h"
#include "framework/core/Failure.h"
#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "model/blocks/ArrayCheckErrors.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "blockcall/BlockMessages.h"
#include "model/blocks/ErrorReporter.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/RuntimeErrorHook.h"
#include "blockcall/RuntimeErrors.h"
#include "shell/ErrorState.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/resources/Resources.h"
#include "testsupport/Failures.h"
#include "testsupport/SlotCalls.h"
#include "toolbox/text/PascalStrings.h"

using namespace testasm;

namespace {

// Arena addresses fit in 32 bits; widening one gives the host pointer to the same byte.
uint8_t* Address(uint32_t a) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(a)); }
uint32_t Alloc(size_t n) { return arena::AddressOf(arena::Allocate(n, true)); }

// Base classes are constructed in the order listed, so the program's resources are set up before
// the block fixture.
class RuntimeErrors : private testsupport::ProgramResourcesFirst, public blocktest::BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        // Without the program's resource file there are no message texts to compare. A fatal
        // failure in SetUp skips the test body and prints the path that was tried.
        ASSERT_GT(program, 0) << testsupport::ProgramResourcePath();
        blocktest::BlockTypeDescription gain;
        gain.name = "Gain";
        gain.items = {{kMstaDataTable, 1, "table", 2, 2}};
        AddType(gain);
        // The order of the variables counts: ArrayNames expects code 2 to give "buffer", the
        // second one.
        lib_.Add('MSTT', "Gain", modeltest::MakeMSTT(0, 0, {{1, 0, 1, "count"}, {1, 0, 4, "buffer"}}));
        Read();
        block_ = Place("Gain");
        // The expected texts name this message as "message SIMULATE".
        block_->currentMessage = SIMULATE;
        Str255 index;
        block_->GetIndexString(index);
        // The reporter describes a block by its index string followed by its type name, so the
        // expected texts are built in the same way.
        description_ = FromPascal(index) + "Gain";
        // The slots these tests call (the full table is bound by runtime/bindings).
        SetSlotTarget(44, CallEveryOneAddress());
        // Slot 66 is given no target here; ArrayChecksFailTheBlockCall uses it to see what a call
        // to an unbound slot reports.
        SetSlotTarget(24, machine::RegisterHostCall(machine::Native<&dimError2>, "dimError2"));
        SetSlotTarget(26, machine::RegisterHostCall(machine::Native<&nilArray2>, "nilArray2"));
        SetSlotTarget(29, machine::RegisterHostCall(machine::Native<&nilArrayV5>, "nilArrayV5"));
        SetSlotTarget(219, machine::RegisterHostCall(machine::Native<&dimErrorV5>, "dimErrorV5"));
        InstallRuntimeErrorReporting();
        context_ = Alloc(256);
        const uint32_t blockAddress = arena::AddressOf(block_);
        // Block code finds its block through the 32-bit address at offset 8 of the context. The
        // reporter follows the same path when myEveryRa4 holds context_. Program uses the bytes
        // from offset 16 on.
        std::memcpy(Address(context_ + 8), &blockAddress, 4);
    }
    // These globals decide whether an error counts as raised in block code, so a value left over
    // would change the texts and failures of the next test.
    void TearDown() override {
        machine::SetErrorReporter(nullptr);
        gInBlock = false;
        gAbortedBlock = nullptr;
        gSimulateMsgsPhase = false;
        myEveryRa4 = 0;
        BlockFixture::TearDown();
    }
    // The text of the latest alert, or "(none)" when no alert was shown, so that a missing message
    // gives a readable mismatch.
    static std::string Shown() {
        const auto& log = dialogs::AlertLog();
        return log.empty() ? "(none)" : log.back().alert.items[1].text;
    }
    CBlock* TheBlock() const { return block_; }

    CBlock* block_ = nullptr;
    std::string description_;
    uint32_t context_ = 0;
};

TEST_F(RuntimeErrors, EveryRaisedNumberHasItsMessage) {
    // Every number of list 310 that the program posts: through postError and postErrorJmp,
    // the library's RaiseRuntimeError and its families (global arrays, plotter, matrices,
    // statistics, distributions), the machine, and the prefixes read with GetIndString.
    // A number without its text stops a run with an empty message.
    const int16_t numbers[] = {
        2, 3, 4, 5, 6, 7, 8, 9, 11, 14, 15, 16, 18, 21, 22, 25, 26, 27, 28, 29, 30, 31, 32, 33, 35, 36, 37, 38, 39,
        40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 54, 55, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 70, 71,
        72, 73, 74, 78, 79, 80, 81, 82, 84, 85, 87, 88, 89, 90, 91, 92, 94, 109, 110, 111, 112, 113, 114, 120, 122,
        123, 125, 128, 129, 130, 131, 132, 133, 134, 135, 137, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151,
        152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 168, 169, 170, 171, 174, 175,
        176, 177, 178, 179, 181, 182, 183, 184, 185, 187, 188, 189, 190, 191, 193, 194, 195, 196, 197, 198, 199,
        200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 218, 220, 221, 222,
        223, 224, 225, 227, 228, 229, 231, 232, 233, 234, 240, 300
    };
    for (int16_t n : numbers) {
        SCOPED_TRACE(n);
        Str255 text;
        GetIndString(text, kRuntimeErrorList, n);
        // The first byte of a Pascal string is its length, and GetIndString gives an empty string
        // for an index the list does not have.
        EXPECT_GT(text[0], 0);
    }
    for (int16_t n : {54, 55, 56, 57, 100, 101, 102}) {
        SCOPED_TRACE(n);
        Str255 text;
        GetIndString(text, kRuntimeFragmentList, n);
        EXPECT_GT(text[0], 0);
    }
}

TEST_F(RuntimeErrors, OutsideBlockCodeOnlyTheMessage) {
    // Number 0 without a text is no error and shows no alert.
    postError(0, nullptr);
    EXPECT_TRUE(dialogs::AlertLog().empty());
    // With gInBlock false there is no block call to end, so even the jumping form shows its
    // message and returns. FailureOf gives 0 when nothing failed.
    EXPECT_EQ(testsupport::FailureOf([] { postErrorJmp(28, nullptr); }), 0);
    EXPECT_EQ(Shown(), "Array index out of range.");
    EXPECT_EQ(gAbortedBlock, nullptr);
    EXPECT_EQ(testsupport::FailureOf([] { checkArray(nullptr, "MatInvert"); }), 0);
    EXPECT_EQ(Shown(), "Calling MatInvert with an unallocated dynamic array");
    // Any pointer that is not null passes; the address of gInBlock is merely one at hand.
    EXPECT_TRUE(checkArray(&gInBlock, "MatInvert"));
}

TEST_F(RuntimeErrors, BlockContextOfTheMessage) {
    struct Case { const char* what; bool block; bool simulating; std::string text; };
    const Case cases[] = {
        {"no current block", false, false, "Oops\rBlock Unknown Block., message ."},
        {"block, not simulating", true, false, "Oops\rBlock " + description_ + ", message SIMULATE."},
        {"block, simulating", true, true, "Oops\rBlock " + description_ + ", message SIMULATE, at time 12.5"},
    };
    globals.CURRENTTIME = 12.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The context line is added only while gInBlock is set. Without a context address the
        // block becomes "Unknown Block." and the message name stays empty; the time follows only
        // in the simulation phase.
        gInBlock = true;
        myEveryRa4 = c.block ? context_ : 0;
        gSimulateMsgsPhase = c.simulating;
        char buffer[256];
        const unsigned char* p = makeErrStr(buffer, sizeof buffer, "Oops");
        EXPECT_EQ(FromPascal(p), c.text);
    }
}

TEST_F(RuntimeErrors, MessageNames) {
    Str255 name;
    // This call comes before gInBlock is set, and the same arguments give "dialog operation" once
    // it is.
    makeMsgNameStr(TheBlock(), -1, name);
    EXPECT_EQ(name[0], 0);   // outside block code
    gInBlock = true;
    makeMsgNameStr(TheBlock(), -1, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "dialog operation");
    makeMsgNameStr(TheBlock(), 7, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "ENDSIM");
    makeMsgNameStr(TheBlock(), 84, name);   // the first dialog item's message
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "table");
    // Message 7 was named ENDSIM above, but without a block even a numbered message has no name.
    makeMsgNameStr(nullptr, 7, name);
    EXPECT_EQ(name[0], 0);
}

TEST_F(RuntimeErrors, MessagesAreBounded) {
    // Longer than a Pascal string can hold: one length byte counts up to 255, and a buffer of 256
    // takes that byte and 255 characters.
    const std::string longText(400, 'x');
    char buffer[256];
    EXPECT_EQ(makeErrStr(buffer, sizeof buffer, longText.c_str())[0], 255);
    gInBlock = true;   // the context is cut too
    EXPECT_EQ(makeErrStr(buffer, sizeof buffer, longText.c_str())[0], 255);
    // Ten bytes leave room for the length byte and nine characters, so the text ends at "i".
    char small[10];
    const unsigned char* p = makeErrStr(small, sizeof small, "abcdefghijklmnop");
    EXPECT_EQ(FromPascal(p), "abcdefghi");
}

TEST_F(RuntimeErrors, ArrayNames) {
    struct Case { bool inBlock; int32_t code; const char* name; };
    // A code is read in one of three ways. Large values are characters packed high byte first,
    // with zero bytes left out: 0x58590000 gives "XY", and 0x8000 gives the single character 0x80.
    // In block code a small positive number counts the static variables and a negative one the
    // dialog items, both from 1. A number that matches nothing gives an empty name.
    const Case cases[] = {
        {false, 0x41424344, "ABCD"}, {false, 0x58590000, "XY"}, {false, 0x8000, "\x80"}, {false, 0, ""},
        {false, -1, ""},             // a dialog item needs the running block
        {true, -1, "table"},         // the block type's first dialog item
        {true, 2, "buffer"},         // its second static variable
        {true, -7, ""},              // no such item
        {true, 0x41424344, "ABCD"},
    };
    // The context is set for every case, so the empty name for -1 outside block code comes from
    // gInBlock alone.
    myEveryRa4 = context_;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << (c.inBlock ? " in block code" : ""));
        gInBlock = c.inBlock;
        EXPECT_EQ(ArrayNameFromCode(c.code), std::string(c.name));
    }
}

TEST_F(RuntimeErrors, StackOverEndsTheCallEvenOutsideBlockCode) {
    // gInBlock is false here, where postErrorJmp would return normally; a stack overflow fails all
    // the same, since the code that ran out of stack cannot go on.
    EXPECT_EQ(testsupport::FailureOf([] { stackOver(); }), kSilentCancel);
    EXPECT_EQ(gLastMessage, 1);
    EXPECT_EQ(Shown(), "Stack overflow: too many nested calls or local variables.");
}

// Block code that pushes (include, line, name code) and calls `slot`, then returns 5.
class BlockCodeErrors : public RuntimeErrors {
protected:
    uint32_t Program(int slot, int32_t nameCode, int32_t line, int32_t include) {
        const int32_t words[] = {include, line, nameCode};
        // The words lie at offsets 16, 20 and 24 of the context as include, line and name code,
        // and the generated code pushes them from there in that order. The name code is pushed
        // last and so becomes the first argument of the slot's function.
        std::memcpy(Address(context_ + 16), words, sizeof words);
        Block b(1);
        // The entry point is set to this offset further down, so it must be taken before the first
        // instruction is laid down.
        const size_t h = b.Size();
        b.Put16(b.T(62) + 1, 16);
        for (uint32_t off : {16u, 20u, 24u}) {
            const size_t at = b.T(32);   // push [edi + off]
            b.RmOnly(at + 1, EDI);
            b.Put32(at + 2, off);
        }
        // 12 is the size of the three pushed words.
        testsupport::EmitSlotCall(b, slot, 12);
        // This part is reached only if the slot call comes back. Its result 5 lets a test tell a
        // finished program from one that was ended early.
        const size_t load = b.T(8);
        b.OpReg(load, EDX);
        b.Put32(load + 1, 5);
        b.ModRM(b.T(37) + 1, EAX, EDX);
        b.T(4);
        b.Entry(0, h);
        return b.Place();
    }
};

TEST_F(BlockCodeErrors, ArrayChecksFailTheBlockCall) {
    struct Case { int slot; int32_t include; const char* text; };
    // The text is the message, the name from the code 0x41424344, the line, and the include file
    // only when its number is not 0. The unbound slot reports a message of its own without these
    // details.
    const Case cases[] = {
        {24, 0, "Array index out of range. Array ABCD, line 12"},
        {26, 2, "The dynamic array has not been given a size. Array ABCD, line 12, include file 2"},
        {219, 2, "Array index out of range. Array ABCD, line 12, include file "},   // no debug information
        {29, 0, "The dynamic array has not been given a size. Array ABCD, line 12"},
        {66, 0, "A system function that this version does not have was called."},   // unbound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const uint32_t code = Program(c.slot, 0x41424344, 12, c.include);
        gInBlock = true;
        // Cleared for each case, or the block noted by the case before would satisfy the check
        // below.
        gAbortedBlock = nullptr;
        // Marker values that a failing call has to put back. 0x222 is not the address of a
        // context, so the block named in the message must come from the context passed to
        // CallBlockCode.
        myEveryRa3 = 0x111;
        myEveryRa4 = 0x222;
        saveReturn = 0x333;
        EXPECT_EQ(testsupport::FailureOf([&] { CallBlockCode(code, 0, context_, GlobalsAddress()); }), kSilentCancel);
        EXPECT_EQ(gLastMessage, 1);
        EXPECT_EQ(Shown(), std::string(c.text) + "\rBlock " + description_ + ", message SIMULATE.");
        EXPECT_EQ(gAbortedBlock, TheBlock());
        EXPECT_EQ(myEveryRa3, 0x111u);
        EXPECT_EQ(myEveryRa4, 0x222u);
        EXPECT_EQ(saveReturn, 0x333u);
        // The failure leaves through the machine, which must not keep the ended call on its stack
        // of nested runs.
        EXPECT_EQ(machine::Machine::Get().Depth(), 0);
    }
}

TEST_F(BlockCodeErrors, OutsideBlockCodeTheCallEndsWithoutFailure) {
    const uint32_t code = Program(24, 0x41424344, 7, 0);
    // Starts at a value that neither outcome gives: an ended call returns 0 and a finished program
    // 5.
    int32_t result = -1;
    EXPECT_EQ(testsupport::FailureOf([&] { result = CallBlockCode(code, 0, context_, GlobalsAddress()); }), 0);
    EXPECT_EQ(result, 0);   // the code after the call did not run
    EXPECT_EQ(Shown(), "Array index out of range. Array ABCD, line 7");
    EXPECT_EQ(gAbortedBlock, nullptr);
}

TEST_F(BlockCodeErrors, LibraryErrorsTakeTheSameWay) {
    gInBlock = true;
    // No block code runs in this test, so nothing sets the context; it is put in place by hand for
    // the reporter to find the block.
    myEveryRa4 = context_;
    // The second argument fills the open place in the text of message 62, giving "in myBitSet".
    EXPECT_EQ(testsupport::FailureOf([] { runtime::RaiseRuntimeError(62, "myBitSet"); }), kSilentCancel);
    const std::string context = "\rBlock " + description_ + ", message SIMULATE.";
    EXPECT_EQ(Shown(), "The bit number must be from 0 to 31 in myBitSet" + context);
    EXPECT_EQ(gAbortedBlock, TheBlock());
    // With number 0 the second argument is itself the whole message, and the block context is
    // still added.
    EXPECT_EQ(testsupport::FailureOf([] { runtime::RaiseRuntimeError(0, "Whole text"); }), kSilentCancel);
    EXPECT_EQ(Shown(), "Whole text" + context);
    EXPECT_EQ(testsupport::FailureOf([] { runtime::RaiseRuntimeError(175); }), kSilentCancel);
    EXPECT_EQ(Shown(), "The number of significant digits must be from 1 to 16." + context);
}

}  // namespace
