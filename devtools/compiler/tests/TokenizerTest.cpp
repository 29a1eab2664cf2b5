// devtools/compiler/tests/TokenizerTest.cpp
#include "devtools/compiler/tests/CompilerTestSupport.h"

#include <gtest/gtest.h>

#include "framework/core/CSpinner.h"
#include "blockcall/GlobalsRecord.h"
#include "model/blocks/AbortPoll.h"

namespace vorl::test {
namespace {

// Checks the compiler's scanner by feeding it short source texts and comparing token codes,
// values, error numbers, error places, line counts and the checksum. Each test goes through Scan,
// which returns the tokens and can hand back an error number, -1 for none. A scan that succeeds
// ends its list with token 29. The rest of the outcome lies in globals such as strtab,
// linesCompiled and gCompileError, so it must be read before the next Scan. Hooks are global as
// well: a test sets them before scanning and resets them afterwards.
std::vector<int16_t> Codes(const std::vector<Scanned>& toks) {
    std::vector<int16_t> codes;
    for (const Scanned& s : toks) codes.push_back(s.token);
    return codes;
}

TEST(Tokenizer, TokenCodesOfFragments) {
    struct Case { const char* src; std::vector<int16_t> codes; };
    const Case cases[] = {
        {"x<>y", {26, 23, 26, 29}},
        {"a=-1", {26, 31, 14, 27, 29}},
        {"a // remark\r", {26, 29}},
        {"a ** remark\r", {26, 29}},
        {"a /* b", {26, 17, 8, 26, 29}},
        {"Real REAL real double", {58, 58, 58, 58, 29}},
        {"Long void string255 str255", {51, 57, 26, 64, 29}},
        {"<= >= == != && || ++ -- += -= *= /=", {22, 34, 32, 2, 5, 74, 11, 15, 12, 16, 9, 18, 29}},
        {"$%(),:;@[]^{}", {3, 4, 6, 7, 13, 19, 20, 35, 70, 71, 72, 73, 75, 29}},
        {"!!a", {1, 1, 26, 29}},
        {"a\r\rb\r", {26, 26, 29}},
        {"", {29}},
        {"   \t  ", {29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        int error = 0;
        EXPECT_EQ(Codes(Scan(c.src, &error)), c.codes);
        // The token list alone would not show an error raised after the last expected token.
        EXPECT_EQ(error, -1);
    }
}

TEST(Tokenizer, NumberValues) {
    struct Case { const char* src; int16_t token; int32_t fixed; double flt; };
    // 2147483647 is the largest 32-bit integer; one more doesn't fail but turns the token into a
    // real (28). A decimal point or an exponent makes a real as well, even when the value is
    // whole, as in 1e3.
    const Case cases[] = {
        {"0", 27, 0, 0},
        {"2147483647", 27, 2147483647, 0},
        {"2147483648", 28, 0, 2147483648.0},
        {"1e3", 28, 0, 1000.0},
        {"1E+3", 28, 0, 1000.0},
        {"2.5e-2", 28, 0, 0.025},
        {".5", 28, 0, 0.5},
        {"5.", 28, 0, 5.0},
        {"1e308", 28, 0, 1e308},
        {"1e-308", 28, 0, 1e-308},
        {"3.14159", 28, 0, 3.14159},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        std::vector<Scanned> toks = Scan(c.src);
        // The number and the end token: the whole text must have been taken as one number.
        ASSERT_EQ(toks.size(), 2u);
        EXPECT_EQ(toks[0].token, c.token);
        // Only the field that belongs to the token kind is compared.
        if (c.token == 27) EXPECT_EQ(toks[0].fixed, c.fixed);
        else EXPECT_DOUBLE_EQ(toks[0].flt, c.flt);
    }
}

TEST(Tokenizer, ErrorsEndTheScan) {
    struct Case { std::string src; int error; };
    // 82 is an exponent out of range, 83 an exponent without digits, 47 a character that starts no
    // token, 48 a single & or |, 87 a string still open at the line end or the end of the text, 88
    // a number text that is too long.
    const Case cases[] = {
        {"1e309", 82},
        {"1e-309", 82},
        {"1e", 83},
        {"1e+", 83},
        {"1e-x", 83},
        {"a ~ b", 47},
        {"a \xA5 b", 47},
        {"a & b", 48},
        {"a | b", 48},
        {"\"open string\r\"", 87},
        {"\"open at the end", 87},
        {std::string(256, '1'), 88},   // a number text longer than 255 characters
        {"1." + std::string(300, '5'), 88},
        {"# include", 47},             // no include reader installed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src.substr(0, 20));
        int error = 0;
        Scan(c.src, &error);
        EXPECT_EQ(error, c.error);
    }
    int error = 0;
    // The longest number text allowed. It is far beyond 32 bits, so it comes back as a real.
    std::vector<Scanned> toks = Scan(std::string(255, '9'), &error);
    EXPECT_EQ(error, -1) << "255 digits still form a number";
    EXPECT_EQ(toks[0].token, 28);
}

TEST(Tokenizer, StringLiterals) {
    struct Case { std::string src; std::string text; };
    // A doubled quote stands for one quote, and a backslash before the line end joins the two
    // lines. The bytes D2 and D3 open and close a string like plain quotes. A literal over 255
    // characters is cut without an error, unlike a number text of that length.
    const Case cases[] = {
        {"\"abc\"", "abc"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"\"one \\\rtwo\"", "one two"},
        {"\"one \\\r\ntwo\"", "one  two"},   // the line feed reads as a space
        {"\"a\tb\"", "a b"},
        {"\xD2quoted\xD3", "quoted"},
        {"\"\"", ""},
        {"\"" + std::string(300, 'x') + "\"", std::string(255, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src.substr(0, 20));
        std::vector<Scanned> toks = Scan(c.src);
        ASSERT_EQ(toks.size(), 2u);
        EXPECT_EQ(toks[0].token, 30);
        EXPECT_EQ(toks[0].text, c.text);
    }
}

TEST(Tokenizer, StringTableStartsWithErrorAndFillsUp) {
    Scan("\"ab\" \"cd\"");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(strtab)), "ERROR");
    // "ERROR" and its zero byte fill 0 to 5. "ab" follows with its length at 6 and its text at 7
    // and 8, "cd" with its length at 9, so the next free byte is 12.
    EXPECT_EQ(strtab[6], 2);
    EXPECT_EQ(strtab[9], 2);
    EXPECT_EQ(strtabx, 12);
    // 128,001 bytes: "ERROR" takes 6, each 255-character literal 256.
    std::string src;
    std::string literal = "\"" + std::string(255, 's') + "\"\r";
    // After 499 literals 6 + 499 * 256 = 127,750 bytes are used. The 500th would need 128,006, so
    // it is the one that raises the error.
    for (int i = 0; i < 500; ++i) src += literal;
    int error = 0;
    Scan(src, &error);
    EXPECT_EQ(error, 86);
}

TEST(Tokenizer, IdentifiersKeepSixtyTwoCharacters) {
    std::string long70(70, 'q');
    std::string first62(62, 'q');
    // 70 and 63 characters are both cut to the same 62. The cut characters are skipped and don't
    // start a second identifier, hence three tokens with the end.
    std::vector<Scanned> toks = Scan(long70 + " " + first62 + "x");
    ASSERT_EQ(toks.size(), 3u);
    EXPECT_EQ(toks[0].text, first62);
    EXPECT_EQ(toks[1].text, first62);
    // Same symbol record: the name matched without regard to case.
    std::vector<Scanned> mixed = Scan("Alpha ALPHA alpha");
    // Later spellings report the text of the first one.
    EXPECT_EQ(mixed[0].text, "Alpha");
    EXPECT_EQ(mixed[2].text, "Alpha");
}

TEST(Tokenizer, LineCountsAndChecksum) {
    struct Case { std::string src; int lines; };
    const Case cases[] = {
        {"", 0},
        {"a\r", 1},
        {"a\rb", 2},        // the last line gets its line end
        {"a\r\nb\r\n", 3},   // the final line feed reads as a last line of its own
        {std::string(300, ' ') + "x\r", 1},   // a cut line is counted once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src.substr(0, 10));
        Scan(c.src);
        EXPECT_EQ(linesCompiled, c.lines);
        // The two counters agree here because no include is open.
        EXPECT_EQ(errorLinesCompiled, c.lines);
    }
    // The checksum: XOR with each byte that is not a space, then rotate left by one.
    Scan("ab c\r");
    // Traced for the first letter: 0 XOR 0x61 is 0x61, rotated to 0xC2. The next, 0x62, gives
    // 0xA0, rotated to 0x140. The carriage return at the line end counts as a byte too.
    uint32_t crc = 0;
    for (unsigned char b : std::string("abc\r")) {
        crc ^= b;
        crc = (crc << 1) | (crc >> 31);
    }
    EXPECT_EQ(calcCodeCRC, crc);
    // The line feed stands inside the line and doesn't end it, so both texts are one line with the
    // same bytes once spaces are left out.
    Scan("a\tb\nc\r");   // tabs and line feeds read as spaces
    uint32_t same = calcCodeCRC;
    Scan("a b c\r");
    EXPECT_EQ(calcCodeCRC, same);
}

TEST(Tokenizer, IncludeLevelsReturnToTheIncludingText) {
    // Static, so that the lambda reaches it without a capture and the bytes outlive the scan that
    // reads them.
    static const std::string include = "inner1\rinner2";
    // Called when the scanner meets a # directive. The directive's line is read up to its carriage
    // return before the new level is pushed, so the outer text goes on with the following line.
    gOpenIncludeFile = [] {
        while (ch != 13) nextch();   // the directive's own text
        PushInputLevel(reinterpret_cast<const unsigned char*>(include.data()),
                       static_cast<int32_t>(include.size()), 3);
    };
    std::vector<Scanned> toks = Scan("outer1\r#include \"x.h\"\router2 ~\r");
    gOpenIncludeFile = nullptr;
    std::vector<std::string> names;
    for (const Scanned& s : toks) names.push_back(s.text);
    // The error stops the scan, so there is no end token. "inner2" is complete although its text
    // has no line end.
    EXPECT_EQ(names, (std::vector<std::string>{"outer1", "inner1", "inner2", "outer2"}));
    EXPECT_EQ(gCompileError.number, 47);
    EXPECT_EQ(gCompileError.level, 0);
    EXPECT_EQ(gCompileError.line, 3);
    EXPECT_EQ(gCompileError.offset, 29);
}

TEST(Tokenizer, ErrorInsideAnIncludeNamesItsLine) {
    static const std::string include = "ok\rbad ~\r";
    gOpenIncludeFile = [] {
        while (ch != 13) nextch();
        // The last argument is the number by which the error report names this include.
        PushInputLevel(reinterpret_cast<const unsigned char*>(include.data()),
                       static_cast<int32_t>(include.size()), 2);
    };
    int error = 0;
    Scan("a\rb\r#x\rc\r", &error);
    gOpenIncludeFile = nullptr;
    EXPECT_EQ(error, 47);
    EXPECT_EQ(gCompileError.level, 1);
    EXPECT_EQ(gCompileError.includeNumber, 2);
    EXPECT_EQ(gCompileError.line, 2);
    EXPECT_EQ(gCompileError.offset, 7);
}

}  // namespace
}  // namespace vorl::test

namespace vorl::test {
namespace {

TEST(Tokenizer, TenIncludeLevelsAtMost) {
    // The included text includes itself again, so the nesting grows until the limit stops it.
    static const std::string include = "#again\r";
    gOpenIncludeFile = [] {
        while (ch != 13) nextch();
        PushInputLevel(reinterpret_cast<const unsigned char*>(include.data()),
                       static_cast<int32_t>(include.size()), 1);
    };
    int error = 0;
    Scan("#first\r", &error);
    gOpenIncludeFile = nullptr;
    EXPECT_EQ(error, 102);
    // Ten levels were open when the next include was refused.
    EXPECT_EQ(gCompileError.level, 10);
}

}  // namespace
}  // namespace vorl::test

namespace vorl::test {
namespace {

int gProgressCalls = 0;
// At namespace scope so that the hook can add to it without a capture.
std::vector<int32_t> gProgressLines;

TEST(Tokenizer, ProgressIsReportedEvery256LinesAndAtTheEnd) {
    gCompileProgress = [] {
        ++gProgressCalls;
        gProgressLines.push_back(linesCompiled);
    };
    std::string src;
    for (int i = 0; i < 600; ++i) src += "a\r";
    gProgressCalls = 0;
    gProgressLines.clear();
    Scan(src);
    gCompileProgress = nullptr;
    EXPECT_EQ(gProgressLines, (std::vector<int32_t>{1, 257, 513, 600}));
}

// Reading lines holds off block code's abort poll for a full period (the countdown is
// reloaded at the same points as the progress report) and turns the busy cursor once a line.
TEST(Tokenizer, LineReadingReloadsTheAbortCountdownAndSpinsTheCursor) {
    // The period and the spinner are shared globals; both are put back at the end.
    const int32_t savedPeriod = gResetCmdAbortPeriod;
    CSpinner* savedSpinner = gSpinCursor;
    CSpinner* spinner = new CSpinner;   // no frames: Spin only keeps its time
    gSpinCursor = spinner;
    gResetCmdAbortPeriod = 300;
    // A value that no reload gives, so finding 300 later proves that the scan set it.
    globals.abortCountdown = -1;
    int32_t countdownAtProgress = 0;
    // The hook can't capture the local, so it writes through this static pointer. It must not run
    // after the test returns, which is why the hook is cleared right after the scan.
    static int32_t* seen = nullptr;
    seen = &countdownAtProgress;
    gCompileProgress = [] { *seen = globals.abortCountdown; };
    Scan("a\rb\r");
    gCompileProgress = nullptr;
    EXPECT_EQ(countdownAtProgress, 300);
    EXPECT_EQ(globals.abortCountdown, 300);
    EXPECT_NE(spinner->nextTick, 0) << "the cursor was never spun";
    // The old spinner goes back before the test's own is disposed, so the global never points to a
    // freed object.
    gSpinCursor = savedSpinner;
    gResetCmdAbortPeriod = savedPeriod;
    spinner->Dispose();
}

TEST(Tokenizer, TheErrorPlaceIsShownBeforeTheAlert) {
    static CompileErrorReport seen;
    // The hook copies the report, so the comparison below checks what was handed to it and not the
    // global error.
    gShowCompileErrorPlace = [](const CompileErrorReport& r) { seen = r; };
    int error = 0;
    Scan("a\r  b ~", &error);
    gShowCompileErrorPlace = nullptr;
    EXPECT_EQ(error, 47);
    EXPECT_EQ(seen.number, 47);
    EXPECT_EQ(seen.line, 2);
    // "a" and its line end are bytes 0 and 1, two spaces follow, b is at 4, a space at 5 and the ~
    // at 6.
    EXPECT_EQ(seen.offset, 6);
}

}  // namespace
}  // namespace vorl::test
