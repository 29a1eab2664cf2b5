// runtime/compilerslots/tests/CompileAtRunTimeTest.cpp
// Block code that compiles equations and statements while it runs, through slots 194,
// 1235 and 1236, and runs what it compiled.
#include <gtest/gtest.h>

#include <string>

#include "blockcall/Trampoline.h"
#include "toolbox/memory/Arena.h"
#include "runtime/arrays/tests/CompiledBlockFixture.h"
#include "runtime/compilerslots/CompileAtRunTime.h"
#include "runtime/compilerslots/CompilerSlots.h"
#include "runtime/compilerslots/EquationDialog.h"

namespace {

using vorl::test::RunBlock;

constexpr int16_t kSimulate = 6;
// One dynamic array (handle 1): its {address, size} pair, then the statics.
constexpr int32_t kPair = 12 + 8 * 1;
constexpr int32_t kRunTimeFirstStatic = 12 + 8 * 2;

// Where a failed equation compile asked the dialog to put the caret.
struct RecordingDialog : EquationDialog {
    void ShowEquationError(CBlock* b, int16_t i, int32_t c) override {
        block = b;
        item = i;
        caret = c;
        ++calls;
    }
    CBlock* block = nullptr;
    int16_t item = -1;
    int32_t caret = -1;
    int calls = 0;
};

// Ten labels, the result name and the equation, as Vorl string arguments.
std::string Labels10(const std::string& first, const std::string& third) {
    std::string s = "\"" + first + "\", \"\", \"" + third + "\"";
    for (int i = 4; i <= 10; ++i) s += ", \"\"";
    return s;
}

// Twenty labels: `first`, then empty ones.
std::string Labels20(const std::string& first) {
    std::string s = "\"" + first + "\"";
    for (int i = 2; i <= 20; ++i) s += ", \"\"";
    return s;
}

class CompileAtRunTime : public runtimetest::CompiledBlockFixture {
protected:
    void SetUp() override {
        CompiledBlockFixture::SetUp();
        SetEquationDialog(&dialog_);
    }
    void TearDown() override {
        SetEquationDialog(nullptr);
        CompiledBlockFixture::TearDown();
    }
    // Compiles `source`, places its block and sends it SIMULATE.
    void Run(RunBlock& b) {
        ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message << " line " << b.error.line;
        BindCompilerSlots();   // after the first compiled block bound the run-time library's slots
        Attach(b);
        b.Send(kSimulate);
    }
    // Block code whose `call` fails to compile an equation into array 1 after a good one.
    void ExpectFailedCompile(const std::string& call, int16_t item, int32_t caret) {
        RunBlock b("REAL eq[], y; INTEGER n;\r"
                   "on simulate {\r"
                   "  n = EquationCompile(" + Labels10("x", "") + ", \"y\", \"y = x;\", -1, 1);\r"
                   "  " + call + "\r}\r");
        Run(b);
        EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
        EXPECT_EQ(b.At<int32_t>(kRunTimeFirstStatic + 8), 1) << "one compile error";
        EXPECT_EQ(block_->DataHandle(1), nullptr);
        EXPECT_EQ(b.At<uint32_t>(kPair), 0u);
        EXPECT_EQ(b.At<int32_t>(kPair + 4), 0);
        EXPECT_EQ(dialog_.calls, 1);
        EXPECT_EQ(dialog_.block, block_);
        EXPECT_EQ(dialog_.item, item);
        EXPECT_EQ(dialog_.caret, caret);
    }
    // Block code whose `call` is refused with run-time error `error` (and `text`, when
    // given), which ends the block's call.
    void ExpectRefused(const std::string& call, int16_t error, const std::string& text) {
        RunBlock b("REAL eq[], y; INTEGER n, after;\ron simulate { " + call + " after = 1; }\r");
        Run(b);
        EXPECT_EQ(vorl::test::gRuntimeError, error);
        if (!text.empty()) {
            EXPECT_EQ(vorl::test::gRuntimeText, text);
        }
        EXPECT_EQ(b.At<int32_t>(kRunTimeFirstStatic + 12), 0) << "the call ended";
        EXPECT_EQ(runtime::gCompiledEqnTextH, nullptr);
        EXPECT_EQ(dialog_.calls, 0);
    }
    RecordingDialog dialog_;
};

// Labels x, (empty), rate: the parameters are x, _d2, rate, _d4 ... _d10, in that order.
TEST_F(CompileAtRunTime, AnEquationCompiledIntoAnArrayRunsOnItsNamedValues) {
    RunBlock b("REAL eq[], y; INTEGER n;\r"
               "on simulate {\r"
               "  n = EquationCompile(" + Labels10("x", "rate") + ", \"y\", \"y = x * 2 + rate + _d2 + _d10;\", 3, 1);\r"
               "  y = EquationCalculate(3, 10, 0.5, 4, 5, 6, 7, 8, 9, 100, eq);\r"
               "}\r");
    Run(b);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    EXPECT_EQ(b.At<int32_t>(kRunTimeFirstStatic + 8), 0);
    EXPECT_DOUBLE_EQ(b.At<double>(kRunTimeFirstStatic), 3 * 2 + 0.5 + 10 + 100);
    Handle code = block_->DataHandle(1);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(b.At<uint32_t>(kPair), arena::AddressOf(*code)) << "the pair holds the code's address";
    EXPECT_EQ(b.At<int32_t>(kPair + 4), GetHandleSize(code));
    EXPECT_EQ(dialog_.calls, 0);
    EXPECT_EQ(runtime::gCompiledEqnTextH, nullptr) << "no text outlives the call";
}

TEST_F(CompileAtRunTime, TwentyValuesAndAnEquationInTwoTexts) {
    RunBlock b("REAL eq[], y; INTEGER n;\r"
               "on simulate {\r"
               "  n = EquationCompile20(" + Labels20("a") + ", \"y\", \"y = a * 10\", \" + _d20;\", 3, 4, 1);\r"
               "  y = EquationCalculate20(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, eq);\r"
               "}\r");
    Run(b);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    EXPECT_EQ(b.At<int32_t>(kRunTimeFirstStatic + 8), 0);
    EXPECT_DOUBLE_EQ(b.At<double>(kRunTimeFirstStatic), 30.0);
}

// A failed compile leaves the array without code (the equation compiled before is gone),
// answers the error count and puts the caret at the error in the item that shows it. The
// compiler reports the error of "y = x +;" at the "+" (position 7, caret 6); split as
// "y = x " and "+;" it lies at the start of the second text.
TEST_F(CompileAtRunTime, AFailedCompileEmptiesTheArrayAndPointsAtTheError) {
    ExpectFailedCompile("n = EquationCompile(" + Labels10("x", "") + ", \"y\", \"y = x +;\", 3, 1);", 3, 6);
}

TEST_F(CompileAtRunTime, AnErrorInTheSecondTextIsShownInTheSecondItem) {
    ExpectFailedCompile("n = EquationCompile20(" + Labels20("x") + ", \"y\", \"y = x \", \"+;\", 3, 4, 1);", 4, 0);
}

const std::string kInvalidName = "is not a valid name: 1 to 31 letters, digits or underscores, not beginning with a digit.";

TEST_F(CompileAtRunTime, ALabelThatIsNoNameEndsTheCall) {
    ExpectRefused("n = EquationCompile(" + Labels10("2x", "") + ", \"y\", \"y = 1;\", -1, 1);", 0,
                  "\"2x\" " + kInvalidName);
}

TEST_F(CompileAtRunTime, AResultNameOf32CharactersEndsTheCall) {
    const std::string name(32, 'r');
    ExpectRefused("n = EquationCompile(" + Labels10("x", "") + ", \"" + name + "\", \"y = 1;\", -1, 1);", 0,
                  "\"" + name + "\" " + kInvalidName);
}

TEST_F(CompileAtRunTime, AResultNameOf31CharactersCompiles) {
    const std::string name(31, 'r');
    RunBlock b("REAL eq[], y; INTEGER n;\ron simulate { n = EquationCompile(" + Labels10("x", "") + ", \"" + name +
               "\", \"" + name + " = 1;\", -1, 1); }\r");
    Run(b);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    EXPECT_EQ(b.At<int32_t>(kRunTimeFirstStatic + 8), 0);
}

TEST_F(CompileAtRunTime, AnEmptyResultNameIsError113) {
    ExpectRefused("n = EquationCompile(" + Labels10("x", "") + ", \"\", \"y = 1;\", -1, 1);", 113, "");
}

// Array number 0, and a number that is none of the block's arrays.
TEST_F(CompileAtRunTime, ANumberThatIsNoDynamicArrayIsError112) {
    ExpectRefused("n = EquationCompile(" + Labels10("x", "") + ", \"y\", \"y = 1;\", -1, 0);", 112, "");
}

TEST_F(CompileAtRunTime, AnArrayNumberPastTheBlocksArraysIsError112) {
    ExpectRefused("n = EquationCompile20(" + Labels20("x") + ", \"y\", \"y = 1;\", \"\", -1, -1, 5);", 112, "");
}

TEST_F(CompileAtRunTime, StatementsRunOnceAsCodeOfTheCallingBlock) {
    RunBlock b("INTEGER n, empty, bad, seed;\r"
               "on simulate {\r"
               "  n = CodeExecute(\"RandomSetSeed(4321);\");\r"
               "  seed = RandomGetSeed();\r"
               "  empty = CodeExecute(\"\");\r"
               "  bad = CodeExecute(\"RandomSetSeed(;\");\r"
               "}\r");
    Run(b);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    EXPECT_EQ(b.At<int32_t>(vorl::test::kFirstStatic), 0);
    EXPECT_EQ(b.At<int32_t>(vorl::test::kFirstStatic + 12), 4321);
    EXPECT_EQ(b.At<int32_t>(vorl::test::kFirstStatic + 4), 0) << "an empty text";
    EXPECT_EQ(b.At<int32_t>(vorl::test::kFirstStatic + 8), 1) << "a text that does not compile";
}

// Run with no current block, the text leaves the caller's block context as it was, whether
// it runs or fails to compile.
TEST_F(CompileAtRunTime, ATextRunWithoutTheBlockLeavesTheContextAlone) {
    BindCompilerSlots();
    const uint32_t context = 0x1234, ret = 0x5678;
    struct Case { const char* text; uint8_t errors; };
    const Case cases[] = {{"RandomSetSeed(99);", 0}, {"RandomSetSeed(;", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        myEveryRa4 = context;
        saveReturn = ret;
        EXPECT_EQ(runtime::CodeExecuteCString(c.text, 0), c.errors);
        EXPECT_EQ(myEveryRa4, context);
        EXPECT_EQ(saveReturn, ret);
    }
    myEveryRa4 = 0;
    saveReturn = 0;
}

}  // namespace
