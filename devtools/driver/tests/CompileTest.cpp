// devtools/driver/tests/CompileTest.cpp
// The compile driver's products: 'MCOD' layout byte for byte, the message table, the
// static-variable table, 'DBUG', include files, and what a failed compile leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "devtools/compiler/Tokenizer.h"
#include "devtools/driver/IncludeFiles.h"
#include "devtools/driver/tests/RunBlock.h"
#include "framework/core/Failure.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Arena.h"

using vorl::test::RunBlock;

namespace {

// The golden tests expect these 37 bytes at the start of a block's code, with the message table
// directly after them. Table entries count from the table's start, so each expected value is a
// handler's offset minus 37.
const std::vector<uint8_t> kStub = {0xe8, 0x00, 0x00, 0x00, 0x00, 0x5b, 0x8b, 0x74, 0x24, 0x0c, 0x8b, 0x7c, 0x24,
                                    0x08, 0x0f, 0xb7, 0x44, 0x24, 0x04, 0xc1, 0xe0, 0x02, 0x8b, 0xc8, 0x05, 0x20,
                                    0x00, 0x00, 0x00, 0x03, 0xc3, 0x03, 0x00, 0x2b, 0xc1, 0xff, 0xe0};

std::vector<uint8_t> Bytes(Handle h) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
    return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

// Writes the low byte first: 336 (0x150) becomes 50 01 00 00. The cast to unsigned keeps the
// shifts well defined for negative values.
void Append32(std::vector<uint8_t>& v, int32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * i)));
}

// The string table of a source without literals: the compiler's own "ERROR" entry.
const std::vector<uint8_t> kStrings = {'E', 'R', 'R', 'O', 'R', 0};

// Points the compiler's include lookup at a test folder, so it must run before a source with an
// #include is compiled. The setting is global and outlasts the test, and the tests that call this
// share one folder.
std::string Folder() {
    const std::string folder = testsupport::TempPath("vorl_compile_ext");
    std::filesystem::create_directories(folder);
    vorl::gExtensionsFolder = folder;
    return folder;
}

TEST(CompileDriver, BlockWithoutHandlersGoldenBytes) {
    RunBlock b("REAL a; INTEGER n;");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    std::vector<uint8_t> expected = kStub;
    // The table is 84 entries of 4 bytes, so the first code after it lies at 37 + 336 = 373. With
    // no handler written, that is the default handler.
    for (int m = 0; m < 84; ++m) Append32(expected, 373 - 37);   // every entry on the default handler
    const std::vector<uint8_t> ret0 = {0xb8, 0, 0, 0, 0, 0xc3};
    expected.insert(expected.end(), ret0.begin(), ret0.end());
    // 373 plus the 6 bytes of the default handler is 379, which rounds up to 384. The string table
    // comes after the padding and is not padded itself.
    expected.resize(384, 0);                                     // padded to a multiple of 8
    expected.insert(expected.end(), kStrings.begin(), kStrings.end());
    EXPECT_EQ(Bytes(b.block.code), expected);
    EXPECT_EQ(b.block.messageCount, 84);
    // The data is relinked past the 20-byte header even without handlers.
    EXPECT_EQ(b.block.dataSize, 20 + 8 + 4);
    EXPECT_EQ(b.block.dbug, nullptr);
    EXPECT_EQ(b.Send(6), 0);
    EXPECT_EQ(b.Send(0), 0);
}

TEST(CompileDriver, BlockWithOneHandlerGoldenBytes) {
    RunBlock b("on simulate { }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    std::vector<uint8_t> expected = kStub;
    // Entry 6 is simulate's and leads to the code at 373. That handler takes 18 + 7 = 25 bytes, so
    // the default handler shared by the other 83 entries starts at 398.
    for (int m = 0; m < 84; ++m) Append32(expected, (m == 6 ? 373 : 398) - 37);
    const std::vector<uint8_t> handler = {0x39, 0xa6, 0x20, 0x00, 0x00, 0x00, 0x72, 0x06, 0xff, 0x96,
                                          0x0c, 0x02, 0x00, 0x00, 0xc8, 0x00, 0x00, 0x00,   // checked prologue
                                          0xb8, 0, 0, 0, 0, 0xc9, 0xc3,                      // return 0
                                          0xb8, 0, 0, 0, 0, 0xc3};                           // default handler
    expected.insert(expected.end(), handler.begin(), handler.end());
    expected.resize(408, 0);
    expected.insert(expected.end(), kStrings.begin(), kStrings.end());
    EXPECT_EQ(Bytes(b.block.code), expected);
}

TEST(CompileDriver, HandlersAnswerTheirMessages) {
    RunBlock b("INTEGER n; on createmodule { n = 5; } on simulate { n += 2; RETURN; } on checkdata { n = -1; }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    // The same data serves all three calls, so the values build on each other: 5, then 7, then -1.
    // Messages 0, 6 and 3 reach createmodule, simulate and checkdata.
    EXPECT_EQ(b.Send(0), 0);
    EXPECT_EQ(b.At<int32_t>(20), 5);
    b.Send(6);
    EXPECT_EQ(b.At<int32_t>(20), 7);
    b.Send(3);
    EXPECT_EQ(b.At<int32_t>(20), -1);

    RunBlock twice("on createblock { } on createmodule { }");
    EXPECT_EQ(twice.errors, 1);
    EXPECT_EQ(twice.error.number, 68);
}

TEST(CompileDriver, MessageTableSizedByHighestItemNumber) {
    vorl::BlockSource src;
    const std::string text = "on second { second = 4.5; }";
    src.text = reinterpret_cast<const unsigned char*>(text.data());
    src.size = static_cast<int32_t>(text.size());
    // The item numbers have gaps and are listed out of order. The table has room up to the highest
    // number, 7, and not just for the two items given, plus one entry for each connector: 84 + 7 +
    // 2 = 93.
    src.items = {{5, 7, 0, 0, 0, "second"}, {2, 2, 0, 0, 0, "box"}};
    src.connectors = {"In", "Out"};
    vorl::CompiledBlock block;
    ASSERT_EQ(vorl::Compile(src, block), 0);
    EXPECT_EQ(block.messageCount, 84 + 7 + 2);
    EXPECT_EQ(vorl::HandlerOffset(block.code, block.messageCount, 84 + 7 + 2), -1);
    // Item 7's handler is entry 84 + 6; the other entries stay on the default handler.
    const int32_t handler = vorl::HandlerOffset(block.code, block.messageCount, 84 + 6);
    // The only handler written is the first code after the table: 37 + 4 * 93 = 409.
    EXPECT_EQ(handler, 37 + 4 * (84 + 7 + 2));
    EXPECT_NE(vorl::HandlerOffset(block.code, block.messageCount, 84 + 1), handler);
    // Data: header 20, two connector fields, the number field (8) and the check box (2).
    EXPECT_EQ(block.dataSize, 20 + 8 + 8 + 2);
    block.Dispose();
}

TEST(CompileDriver, ItemsReadFromMsta) {
    // Two records: a data table (item 700, 10 rows, 3 columns, message "t") and a number
    // field (item 2, message "nf").
    std::vector<uint8_t> m(18, 0);
    const int16_t count = 2;
    // The count of records sits at offset 16 of an 18-byte header, and the records follow it back
    // to back.
    std::memcpy(m.data() + 16, &count, 2);
    const int16_t rows = 10;
    // The item number is split: 700 is 0x2BC, so byte 2 holds BC and the top two bits of byte 7
    // hold the 2 (2 << 6 = 0x80). Byte 6 is the column count, and the name follows its length in
    // byte 8.
    std::vector<uint8_t> table = {7, 0, 700 & 0xFF, 0, 0, 0, 3, (700 >> 8) << 6, 1, 't'};
    std::memcpy(table.data() + 4, &rows, 2);
    std::vector<uint8_t> number = {5, 0, 2, 0, 0, 0, 0, 0, 2, 'n', 'f', 0};
    m.insert(m.end(), table.begin(), table.end());
    m.insert(m.end(), number.begin(), number.end());
    Handle h = NewHandle(static_cast<Size>(m.size()));
    BlockMoveData(m.data(), *h, static_cast<Size>(m.size()));
    const std::vector<vorl::DialogItemDescription> items = vorl::ItemsFromMsta(h);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, 7);
    EXPECT_EQ(items[0].itemNumber, 700);
    EXPECT_EQ(items[0].rows, 10);
    EXPECT_EQ(items[0].columns, 3);
    EXPECT_EQ(items[0].messageName, "t");
    EXPECT_EQ(items[1].itemNumber, 2);
    EXPECT_EQ(items[1].messageName, "nf");

    // Compiled with the handle: the sizes land in its header (10-byte count).
    const std::string text = "REAL x; on simulate { nf = 1; }";
    vorl::BlockSource src;
    src.text = reinterpret_cast<const unsigned char*>(text.data());
    src.size = static_cast<int32_t>(text.size());
    src.msta = h;
    vorl::CompiledBlock block;
    ASSERT_EQ(vorl::Compile(src, block), 0);
    int32_t staticSize = 0, dialogSize = 0;
    std::memcpy(&staticSize, *h + 8, 4);
    std::memcpy(&dialogSize, *h + 12, 4);
    // 10 rows times 3 columns times 10 bytes is 300, and the number field adds 10 more.
    EXPECT_EQ(dialogSize, 10 * 10 * 3 + 10);
    EXPECT_EQ(staticSize, 20 + 10);   // the header and x
    EXPECT_EQ(block.messageCount, 84 + 700);
    block.Dispose();

    // Losing two bytes cuts into the second record's name, so only the complete first record is
    // returned.
    SetHandleSize(h, static_cast<Size>(m.size() - 2));   // the second record cut short
    EXPECT_EQ(vorl::ItemsFromMsta(h).size(), 1u);
    DisposeHandle(h);
}

struct Hook { int32_t value, include; };
std::vector<Hook> hooks;
void CaptureDebuggerCall(int32_t value, int32_t include, int32_t /*frame*/) { hooks.push_back({value, include}); }

TEST(CompileDriver, DebuggerCallsAroundStatementsAndCalls) {
    hooks.clear();
    vorl::BlockSource src;
    const std::string text = "INTEGER n;\rINTEGER f(INTEGER x) { RETURN x + 1; }\ron simulate {\r n = f(1);\r}";
    src.text = reinterpret_cast<const unsigned char*>(text.data());
    src.size = static_cast<int32_t>(text.size());
    src.debugging = true;
    vorl::CompiledBlock block;
    ASSERT_EQ(vorl::Compile(src, block), 0);
    RunBlock runner("");
    // The slot is set after `runner` exists, because the first RunBlock of a run binds the jump
    // tables and would overwrite it. BindJumpTables after the call takes the capture out again.
    SetSlotTarget(1406, machine::RegisterHostCall(machine::Native<&CaptureDebuggerCall>, "test DebuggerCall"));
    Ptr data = NewPtrClear(block.dataSize);
    HLock(block.code);
    CallBlockCode(arena::AddressOf(*block.code), 6, arena::AddressOf(data), GlobalsAddress());
    BindJumpTables();
    std::vector<int32_t> kinds;
    for (const Hook& h : hooks) kinds.push_back(static_cast<int32_t>(static_cast<uint32_t>(h.value) >> 28));
    // Handler entry, its first line, the statement, before the call, the function's entry,
    // its first line, its RETURN, after the call.
    EXPECT_EQ(kinds, (std::vector<int32_t>{3, 0, 0, 1, 3, 0, 0, 2}));
    ASSERT_GE(hooks.size(), 3u);
    EXPECT_EQ(hooks[2].value & 0x0FFFFFFF, 4);
    int32_t n = 0;
    std::memcpy(&n, data + 20, 4);
    EXPECT_EQ(n, 2);
    DisposePtr(data);
    block.Dispose();
}

TEST(CompileDriver, FailedCompileLeavesThePreviousCodeUntouched) {
    RunBlock b("INTEGER n; on simulate { n = 1; }");
    ASSERT_EQ(b.errors, 0);
    // The same handle alone would not show code rewritten in place, so the bytes are kept for
    // comparison as well.
    const std::vector<uint8_t> before = Bytes(b.block.code);
    Handle code = b.block.code;
    const std::string bad = "on simulate { n = ; }";
    vorl::BlockSource src;
    src.text = reinterpret_cast<const unsigned char*>(bad.data());
    src.size = static_cast<int32_t>(bad.size());
    vorl::CompileErrorReport report;
    EXPECT_EQ(vorl::Compile(src, b.block, &report), 1);
    EXPECT_EQ(b.block.code, code);
    EXPECT_EQ(Bytes(b.block.code), before);
}

int gProgressCalls = 0;
// Fails from inside the hook on its second call. A count of exactly 2 afterwards shows that the
// compile did not carry on and call the hook again.
void AbandonOnSecondCall() {
    if (++gProgressCalls == 2) Failure(kSilentCancel, 0);
}

TEST(CompileDriver, AProgressHookMayAbandonTheCompile) {
    RunBlock b("INTEGER n;");
    ASSERT_EQ(b.errors, 0);
    Handle before = b.block.code;
    std::string text;
    for (int i = 0; i < 600; ++i) text += "INTEGER v" + std::to_string(i) + ";\r";
    vorl::BlockSource src;
    src.text = reinterpret_cast<const unsigned char*>(text.data());
    src.size = static_cast<int32_t>(text.size());
    src.progress = AbandonOnSecondCall;
    gProgressCalls = 0;
    EXPECT_EQ(vorl::Compile(src, b.block), 1);
    EXPECT_EQ(gProgressCalls, 2);
    EXPECT_EQ(b.block.code, before);
}

std::vector<int32_t> gProgressLines;
void NoteLinesRead() { gProgressLines.push_back(vorl::linesCompiled); }

// The lines dialog stands behind the error alert: before the alert it is told how far
// the compile read, not left at its first line.
TEST(CompileDriver, AnErrorReportsTheLinesReadBeforeItsAlert) {
    RunBlock b("INTEGER n;");
    ASSERT_EQ(b.errors, 0);
    std::string text;
    for (int i = 0; i < 40; ++i) text += "INTEGER v" + std::to_string(i) + ";\r";
    text += "on simulate { n = ; }\r";
    for (int i = 0; i < 20; ++i) text += "INTEGER w" + std::to_string(i) + ";\r";
    vorl::BlockSource src;
    src.text = reinterpret_cast<const unsigned char*>(text.data());
    src.size = static_cast<int32_t>(text.size());
    src.progress = NoteLinesRead;
    gProgressLines.clear();
    EXPECT_EQ(vorl::Compile(src, b.block), 1);
    ASSERT_FALSE(gProgressLines.empty());
    EXPECT_EQ(gProgressLines.front(), 1);
    EXPECT_GE(gProgressLines.back(), 41) << "the error lies on line 41";
    EXPECT_LT(gProgressLines.back(), 61) << "the compile stopped there";
}

TEST(CompileDriver, DebugInformation) {
    const std::string folder = Folder();
    std::ofstream(folder + "/one.h") << "INTEGER fromInclude;\r";
    RunBlock b("#include \"one.h\"\rINTEGER n;\ron simulate { n = 1; }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    // No debugging is asked for here; the include alone is enough for a 'DBUG' to be made.
    ASSERT_NE(b.block.dbug, nullptr);
    const std::vector<uint8_t> d = Bytes(b.block.dbug);
    // Three parts follow each other: a 'LINE' of 12 bytes without any pairs, a 'STAT' of 8, and an
    // 'INCL' of 12 + 64 with one 64-byte name record. 12 + 8 + 76 = 96.
    ASSERT_EQ(d.size(), 96u);
    // The top byte is widened to unsigned before its shift, since a value of 0x80 or more shifted
    // by 24 does not fit an int.
    auto word = [&](size_t at) { return static_cast<int32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t{d[at + 3]} << 24); };
    EXPECT_EQ(word(0), int32_t{'LINE'});
    EXPECT_EQ(word(4), 12);
    EXPECT_EQ(word(12), int32_t{'STAT'});
    EXPECT_EQ(word(20), int32_t{'INCL'});
    EXPECT_EQ(word(24), 12 + 64);
    EXPECT_EQ(word(28), 1);
    EXPECT_EQ(d[32], 5);
    EXPECT_EQ(std::string(d.begin() + 33, d.begin() + 37), "one.");

    // With debugging every statement gets a line record and a debugger call.
    vorl::BlockSource src;
    const std::string text = "INTEGER n;\ron simulate {\r n = 1;\r n = 2;\r}";
    src.text = reinterpret_cast<const unsigned char*>(text.data());
    src.size = static_cast<int32_t>(text.size());
    src.debugging = true;
    vorl::CompiledBlock block;
    ASSERT_EQ(vorl::Compile(src, block), 0);
    ASSERT_NE(block.dbug, nullptr);
    const std::vector<uint8_t> e = Bytes(block.dbug);
    auto eword = [&](size_t at) { return static_cast<int32_t>(e[at] | e[at + 1] << 8 | e[at + 2] << 16 | uint32_t{e[at + 3]} << 24); };
    EXPECT_EQ(eword(0), int32_t{'LINE'});
    const int32_t pairs = eword(8);
    EXPECT_EQ(eword(4), 12 + 8 * pairs);
    ASSERT_GE(pairs, 3);
    // Pairs start at offset 12 and take 8 bytes each, with the source line first. Counting from
    // the end leaves room for pairs recorded before the two statements.
    EXPECT_EQ(eword(12 + 8 * (pairs - 2)), 3);   // n = 1;
    EXPECT_EQ(eword(12 + 8 * (pairs - 1)), 4);   // n = 2;
    EXPECT_EQ(eword(eword(4)), int32_t{'STAT'});
    block.Dispose();
}

TEST(CompileDriver, IncludeNamesStayInTheExtensionsFolder) {
    struct Case { std::string name; bool allowed; };
    // The refused names climb out with .., start at a root or drive, run to 65 characters, or
    // contain a control character. The explicit length of 6 keeps the NUL inside the name, where a
    // plain C string would end at "lib".
    const Case cases[] = {
        {"lib.h", true}, {"sub\\lib.h", true}, {"..\\secret.h", false}, {"sub\\..\\..\\x.h", false},
        {"\\etc\\passwd", false}, {"/etc/passwd", false}, {"C:\\x.h", false},
        {"a123456789b123456789c123456789d123456789e123456789f123456789g12.h", false},
        {std::string("lib\0.h", 6), false}, {"tab\tname.h", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vorl::IncludeNameAllowed(c.name), c.allowed);
    }
    const std::string folder = Folder();
    std::filesystem::create_directories(folder + "/sub");
    std::ofstream(folder + "/sub/lib.h") << "INTEGER k;\r";
    RunBlock colon("#INCLUDE <sub:lib.h> ignored text\rINTEGER n;");
    EXPECT_EQ(colon.errors, 0) << colon.error.message;
    // The colon separates folders too, so .. is caught in this spelling as well and gives the same
    // number, 101, as a file that does not exist.
    RunBlock escape("#include \"..:vorl_compile_ext:sub:lib.h\"\rINTEGER n;");
    EXPECT_EQ(escape.errors, 1);
    EXPECT_EQ(escape.error.number, 101);
    RunBlock missing("#include \"nothere.h\"\r");
    EXPECT_EQ(missing.error.number, 101);
    RunBlock folderName("#include \"sub\"\r");   // a folder is no include file
    EXPECT_EQ(folderName.error.number, 101);
    RunBlock nul(std::string("#include \"\0sub\"\r", 16));   // NUL would cut the path to the folder
    EXPECT_EQ(nul.error.number, 101);
    RunBlock notInclude("#inclode \"x.h\"\r");
    EXPECT_EQ(notInclude.error.number, 100);
}

TEST(CompileDriver, IncludeLinesEndWithAnyLineEnd) {
    // Were the lines joined, the comment would swallow the declarations after it.
    const std::string folder = Folder();
    for (const char* end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        // Binary mode writes the line ends as given; text mode on Windows would turn each \n into
        // \r\n. The temporary stream closes at the end of the statement, so the file is complete
        // before the compile opens it.
        std::ofstream(folder + "/ends.h", std::ios::binary)
            << "// the shared counters" << end << "INTEGER first;" << end << "INTEGER second;" << end;
        RunBlock b("#include \"ends.h\"\ron simulate { first = 1; second = 2; }");
        EXPECT_EQ(b.errors, 0) << b.error.message;
    }
}

TEST(CompileDriver, ScrambledIncludesRoundTrip) {
    const std::string text = "INTEGER hidden;\r";
    Handle h = NewHandle(static_cast<Size>(text.size()));
    BlockMoveData(text.data(), *h, static_cast<Size>(text.size()));
    EXPECT_EQ(vorl::EncodeInclData(h), 0);
    EXPECT_NE(std::string(*h, text.size()), text);
    // A copy is needed, since decoding then restores the text in the same handle.
    const std::string scrambled(*h, text.size());
    const std::string folder = Folder();
    std::ofstream(folder + "/secret.hc", std::ios::binary) << scrambled;
    EXPECT_EQ(vorl::DecodeInclData(h), 0);
    EXPECT_EQ(std::string(*h, text.size()), text);
    DisposeHandle(h);
    EXPECT_EQ(vorl::EncodeInclData(nullptr), 1);
    // `hidden` is declared only in the scrambled file, so the compile succeeds only if the include
    // is decoded as it is read. The name's case differs from the file's and must not matter.
    RunBlock b("#include \"SECRET.HC\"\ron simulate { hidden = 3; }");
    EXPECT_EQ(b.errors, 0) << b.error.message;
}

TEST(CompileDriver, EquationCodeBeginsWithTheMarker) {
    const std::string text = "REAL f(REAL x) { RETURN x * 2 + 1; }";
    Handle code = vorl::CompileFreeStanding(reinterpret_cast<const unsigned char*>(text.data()),
                                            static_cast<int32_t>(text.size()));
    ASSERT_NE(code, nullptr);
    const std::vector<uint8_t> bytes = Bytes(code);
    EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24, 0x7FFFFFFEu);
    // Equation code has neither the stub nor a message table: the function follows the 4-byte
    // marker directly.
    EXPECT_EQ(bytes[4], 0xc8);   // the function's entry: enter
    EXPECT_EQ(GetHandleSize(code) % 8, 6);   // padded code, then the 6-byte string table
    DisposeHandle(code);
}

}  // namespace
