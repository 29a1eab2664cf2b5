// XCMD calls from compiled block code to a test library of the Extensions folder, and the
// host services its commands call back for.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/arrays/tests/CompiledBlockFixture.h"
#include "runtime/xcmd/XCMDHost.h"
#include "shell/Preferences.h"
#include "shell/dll/DLLs.h"
#include "shell/host/HostPaths.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/sound/Sound.h"

using vorl::test::RunBlock;

namespace {

// Exercises the XCMD host against echo.so, copied into the Extensions folder of a temporary
// application path. Some tests compile a block and send it the simulate message, so that its
// script gathers parameters and calls commands; others call the host's functions directly or play
// the export's part by filling in a request. They all share the one global parameter block, which
// SetUp installs and TearDown empties. Run-time errors are read back from gRuntimeError and
// gRuntimeText.
constexpr int16_t kSimulate = 6;

uint32_t Word(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// The resources base is listed first, so it is constructed before the compiled-block fixture.
class XCMDCalls : private testsupport::ProgramResourcesFirst, public runtimetest::CompiledBlockFixture {
protected:
    void SetUp() override {
        ASSERT_GT(program, 0);
        CompiledBlockFixture::SetUp();
        ResetDLLs();
        SetAppPath(folder_.Path());
        std::filesystem::create_directories(folder_.Path() + "/Extensions");
        std::filesystem::copy_file(std::string(KORVAN_TEST_LIBS) + "/echo.so", folder_.Path() + "/Extensions/echo.so");
        // The length byte 7 counts "echo.so". The literal is split because e and c are hex digits
        // and would otherwise join the escape.
        mySaveLibName(reinterpret_cast<const unsigned char*>("\x07" "echo.so"));
        runtime::InstallXCMDHost();
    }
    void TearDown() override {
        // Frees texts a test leaves in the block, such as the fifteen of the refusal test.
        runtime::XCMDErase();
        ResetDLLs();
        SetAppPath("");
        CompiledBlockFixture::TearDown();
    }
    testsupport::TempFolder folder_{"xcmd"};
};

// Two sequences: the first passes a text and the block's live array storage, the second
// starts again at parameter 0; then a command that no library has.
TEST_F(XCMDCalls, BlockCodeCallsAnExportWithItsParametersAndGetsItsResult) {
    RunBlock b("REAL d[]; STRING first, second, none; INTEGER after;\r"
               "on simulate {\r"
               "  makeArray(d, 2); d[1] = 21;\r"
               "  XCMDParam(\"hello\"); XCMDArray(d);\r"
               "  first = XCMD(\"Echo\", 0);\r"
               "  XCMDParam(\"ab\");\r"
               "  second = XCMD(\"Echo\", 0);\r"
               "  none = XCMD(\"NoSuchCommand\", 0);\r"
               "  after = 1;\r"
               "}\r");
    ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message << " line " << b.error.line;
    Attach(b);
    b.Send(kSimulate);
    // One dynamic array (handle 1) puts the statics after 12 + 8 x 2 bytes.
    const int32_t first = 12 + 8 * 2;
    // Echo appends "!" and the parameter count: the text and the array make 2.
    EXPECT_EQ(b.StringAt(first), "hello!2");
    EXPECT_EQ(b.StringAt(first + 256), "ab!1") << "the second sequence starts at parameter 0";
    // The word at offset 20, 12 + 8 x 1 for handle 1, holds the address of the array's rows.
    const auto* rows = reinterpret_cast<const double*>(uintptr_t{b.At<uint32_t>(12 + 8)});
    ASSERT_NE(rows, nullptr);
    // Echo stores the length of "hello", 5, in row 0 and doubles row 1 from 21 to 42.
    EXPECT_EQ(rows[0], 5.0) << "the export wrote into the block's storage";
    EXPECT_EQ(rows[1], 42.0);
    EXPECT_EQ(vorl::test::gRuntimeError, runtime::kErrXCmdNotFound);
    EXPECT_NE(vorl::test::gRuntimeText.find("NoSuchCommand"), std::string::npos) << vorl::test::gRuntimeText;
    // Three 256-byte strings from offset 28 put "after" at 796; it is still 0 because the
    // assignment was not reached.
    EXPECT_EQ(b.At<int32_t>(first + 3 * 256), 0) << "the missing export abandoned the block's call";
    // XCMD empties the block before it raises the error, so even an abandoned call leaves no
    // parameters.
    EXPECT_EQ(runtime::gXCmdBlock.paramCount, 0);
}

TEST_F(XCMDCalls, FixedArraysAndASixteenthParameterAreRefused) {
    RunBlock b("REAL x[3]; INTEGER after;\r"
               "on simulate { XCMDArray(x); after = 1; }\r");
    // A fixed array passes the compiler; the refusal comes only at run time, from its array number
    // 0.
    ASSERT_EQ(b.errors, 0) << b.error.message;
    Attach(b);
    b.Send(kSimulate);
    EXPECT_EQ(vorl::test::gRuntimeError, runtime::kErrXCmdFixedArray);
    EXPECT_EQ(runtime::gXCmdBlock.paramCount, 0);

    Str255 text = "\x01" "p";
    // Fills the slots in use without an export call, which would empty the block again.
    for (int k = 0; k < 15; ++k) runtime::XCMDParam(text);
    // Cleared so that the fixed array's error cannot pass for the one expected next.
    vorl::test::gRuntimeError = 0;
    // This handler records the number and returns, so XCMDParam runs on to its own early return.
    runtime::SetRuntimeErrorHandler([](int32_t n, const char*) { vorl::test::gRuntimeError = static_cast<int16_t>(n); });
    runtime::XCMDParam(text);
    runtime::SetRuntimeErrorHandler(nullptr);
    EXPECT_EQ(vorl::test::gRuntimeError, runtime::kErrTooManyXCmdParams);
    EXPECT_EQ(runtime::gXCmdBlock.paramCount, 15);
}

// Outside block code the missing export's alert returns and the result says why; a
// command with no parameters is called with none; a result handle that is a parameter's
// own is read and freed once.
TEST_F(XCMDCalls, CallsOutsideBlockCode) {
    Str255 result;
    runtime::XCMD(result, const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>("\x04" "Gone")), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(result + 1), result[0]), "Procedure not found.");

    runtime::XCMD(result, const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>("\x04" "Echo")), 0);
    // Echo without parameters asks for the length of address 0 and returns before setting a
    // result, so the text is empty.
    EXPECT_EQ(result[0], 0);

    Str255 text = "\x04" "mine";
    runtime::XCMDParam(text);
    // GiveBack returns the handle of "mine" itself, which takes the branch of TakeReturnValue that
    // reads without freeing; XCMDErase then disposes of it.
    runtime::XCMD(result, const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>("\x08" "GiveBack")), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(result + 1), result[0]), "mine");
    EXPECT_EQ(runtime::gXCmdBlock.paramCount, 0);
    // The packed field stands off its alignment: it is compared by value, not by reference.
    EXPECT_EQ(uint32_t{runtime::gXCmdBlock.returnValue}, 0u);
}

// The callback's services, each asked as an export asks it.
TEST_F(XCMDCalls, CallbackRequests) {
    // One block holds all the buffers: 64 bytes of plain text, 256 each for the source and
    // destination texts, then the real at 640.
    Ptr space = NewPtrClear(1024);
    ASSERT_NE(space, nullptr);
    char* zText = space;                                          // zero-terminated
    unsigned char* pText = reinterpret_cast<unsigned char*>(space + 64);    // length-prefixed
    unsigned char* dest = reinterpret_cast<unsigned char*>(space + 320);
    double* real = reinterpret_cast<double*>(space + 640);
    std::strcpy(zText, "a needle here");
    auto ask = [&](int16_t request, uint32_t a0, uint32_t a1 = 0) {
        runtime::gXCmdBlock.request = request;
        runtime::gXCmdBlock.inArgs[0] = a0;
        runtime::gXCmdBlock.inArgs[1] = a1;
        // A filler no request here should answer, so an output left unwritten is not mistaken for
        // 0.
        runtime::gXCmdBlock.outArgs[0] = 0xDEAD;
        // Calls through the 32-bit word as an export does, so the stub is covered too where one is
        // needed.
        reinterpret_cast<void (*)()>(uintptr_t{runtime::gXCmdBlock.entryPoint})();
        EXPECT_EQ(runtime::gXCmdBlock.result, kXCmdDone) << "request " << request;
        return runtime::gXCmdBlock.outArgs[0];
    };
    auto setP = [&](const char* s) { pText[0] = static_cast<unsigned char>(std::strlen(s)); std::memcpy(pText + 1, s, pText[0]); };
    auto destText = [&] { return std::string(reinterpret_cast<char*>(dest + 1), dest[0]); };

    EXPECT_EQ(ask(3, Word(zText)), 13u);
    setP("needle");
    // The answer is an address inside the searched text, here 2 bytes in, not an offset.
    EXPECT_EQ(ask(4, Word(pText), Word(zText)), Word(zText + 2));
    setP("hay");
    EXPECT_EQ(ask(4, Word(pText), Word(zText)), 0u);
    setP("copied");
    Handle h = reinterpret_cast<Handle>(uintptr_t{ask(7, Word(pText))});
    ASSERT_NE(h, nullptr);
    // The handle has the fixed text size whatever the text's length, and the caller has to dispose
    // of it.
    EXPECT_EQ(GetHandleSize(h), 256);
    EXPECT_STREQ(*h, "copied");
    DisposeHandle(h);
    ask(8, Word(zText), Word(dest));
    EXPECT_EQ(destText(), "a needle here");
    setP("-1234");
    EXPECT_EQ(static_cast<int32_t>(ask(9, Word(pText))), -1234);
    EXPECT_EQ(static_cast<int32_t>(ask(10, Word(pText))), -1234);
    setP("yes it is true");
    // A single t or T anywhere is enough; here the one in "it" already decides.
    EXPECT_EQ(ask(11, Word(pText)), 1u);
    setP("nope");
    EXPECT_EQ(ask(11, Word(pText)), 0u);
    setP("2.5e3");
    ask(12, Word(pText), Word(real));
    EXPECT_EQ(*real, 2500.0);
    // The negative number travels as an unsigned word and is cast back before the conversion.
    ask(13, static_cast<uint32_t>(-77), Word(dest));
    EXPECT_EQ(destText(), "-77");
    ask(16, 0, Word(dest));
    EXPECT_EQ(dest[0], 5);
    EXPECT_EQ(destText(), "FALSE");
    // Any nonzero word counts as true, not just 1.
    ask(16, 3, Word(dest));
    EXPECT_EQ(destText(), "TRUE");
    *real = 0.1;
    ask(17, Word(real), Word(dest));
    // Fifteen significant digits hide the binary rounding of 0.1.
    EXPECT_EQ(destText(), "0.1");
    std::memset(space + 700, 0x55, 8);
    // Six of the eight filled bytes are cleared: 705 is the last zero and 706 must keep its 0x55.
    ask(6, Word(space + 700), 6);
    EXPECT_EQ(space[705], 0);
    EXPECT_EQ(space[706], 0x55);
    DisposePtr(space);
}

// An unserved request answers "not implemented"; with the preference on (its default)
// the host beeps and reports error 130, and the export's call goes on.
TEST_F(XCMDCalls, UnservedRequestsAreReportedWhileThePreferenceIsOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "preference on" : "preference off");
        initializePreferences();
        const uint8_t flags = PrefsByte(prefsfield::kFlags0);
        // Changes only the bit 0x10, which the next line shows to be preference 16, and keeps the
        // byte's other flags.
        SetPrefsByte(prefsfield::kFlags0, on ? flags | 0x10 : flags & ~0x10);
        ASSERT_EQ(getPreference(16), on ? 1 : 0);
        dialogs::ClearAlertLog();
        // The beep count runs on across tests, so only the difference is compared.
        const int32_t beeps = SysBeepCount();
        // Request 5 has no case in XCMDCallBack and falls to its default branch.
        runtime::gXCmdBlock.request = 5;
        runtime::XCMDCallBack();
        // The answer is the same in both passes; the preference governs only the beep and the
        // alert.
        EXPECT_EQ(runtime::gXCmdBlock.result, kXCmdNotImplemented);
        EXPECT_EQ(SysBeepCount() - beeps, on ? 1 : 0);
        EXPECT_EQ(dialogs::AlertLog().size(), on ? 1u : 0u);
        if (on) {
            EXPECT_NE(testsupport::LastAlertText().find("XCMD"), std::string::npos) << testsupport::LastAlertText();
        }
        DisposePreferences();
    }
}

}  // namespace
