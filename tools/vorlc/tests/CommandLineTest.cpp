// tools/vorlc/tests/CommandLineTest.cpp
// vorlc as a block author runs it: its arguments, what it refuses, and how compile
// errors read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/text/PascalStrings.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;      // the exit status
    std::string output;   // what it wrote, standard error included
};

Outcome Vorlc(const std::string& program, const std::string& arguments) {
    Outcome run;
    FILE* out = popen((program + " " + arguments + " 2>&1").c_str(), "r");
    if (!out) return run;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, out)) run.output.append(buffer, n);
    const int status = pclose(out);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

Outcome Vorlc(const std::string& arguments) { return Vorlc(VORLC_PROGRAM, arguments); }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Entry `n` of the program's compile error texts.
std::string CompileErrorText(int16_t n) {
    const int16_t ref = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
    Str255 text;
    GetIndString(text, 320, n);
    CloseResFile(ref);
    return FromPascal(text);
}

class VorlcCommand : public testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories(fs::path(folder_.Path(name)).parent_path());
        std::ofstream(folder_.Path(name), std::ios::binary) << text;
    }
    std::string Library() const { return Quoted(folder_.Path("Blocks.lik")); }
    testsupport::TempFolder folder_{"vorlc"};
};

TEST_F(VorlcCommand, HelpExplainsEveryArgument) {
    const Outcome run = Vorlc("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* word : {"LIBRARY", "SOURCE", "BLOCKNAME", "-c CONNECTOR", "-i ITEM", "-icon CAPTION",
                             "-a T,L,B,R", "-help FILE", "-I FOLDER", "-r FILE", "-g ", "FILE:LINE:COLUMN"})
        EXPECT_NE(run.output.find(word), std::string::npos) << word;
}

TEST_F(VorlcCommand, WrongArgumentsAreRefusedWithTheUsage) {
    Write("Gain.vorl", "on simulate { }\n");
    const std::string source = Quoted(folder_.Path("Gain.vorl"));
    struct Case {
        std::string arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {Library() + " " + source, 2, "usage: vorlc"},
        {Library() + " " + source + " Gain -x", 2, "unknown option -x"},
        {Library() + " " + source + " Gain -c", 2, "-c needs a value"},
        {Library() + " " + source + " Gain -icon G -a 1,2,3", 2, "is not an animation object"},
        {Library() + " " + source + " Gain -icon G -a 10,2,4,8", 2, "is not an animation object"},
        {Library() + " " + source + " Gain -icon G -a 1,2,3,4x", 2, "is not an animation object"},
        {Library() + " " + source + " Gain -a 1,2,3,4", 1, "give the block an icon"},
        {Library() + " " + Quoted(folder_.Path()) + " Gain", 1, "is a folder, not a Vorl source file"},
        {Library() + " " + Quoted(folder_.Path("None.vorl")) + " Gain", 1, "cannot read"},
        {Quoted(folder_.Path()) + " " + source + " Gain", 1, "is a folder, not a library file"},
        {Library() + " " + source + " Gain -help " + Quoted(folder_.Path()), 1, "cannot read the help file"},
        {Library() + " " + source + " Gain -r " + Quoted(folder_.Path()), 1, "cannot open the resource file"},
        {Library() + " " + source + " Gain -c ValueIn -c valuein", 2, "the connector valuein is given twice"},
        {Library() + " " + source + " Gain -- " + source, 2, "after --"},
        {Library() + " " + source + " Gain -- " + source + " Other -x", 2, "unknown option -x"},
        {Library() + " " + source + " Gain -- " + Quoted(folder_.Path("None.vorl")) + " Other", 1, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome run = Vorlc(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists(folder_.Path("Blocks.lik")));
}

// Without -r the build's resource file gives the texts of semantic errors; each error
// reads FILE:LINE:COLUMN: with its number, the column of the token the compiler stopped at.
TEST_F(VorlcCommand, CompileErrorsGiveTheirPlaceNumberAndText) {
    Write("Twice.vorl", "REAL x;\n  REAL x;\non simulate { }\n");
    const std::string source = folder_.Path("Twice.vorl");
    Outcome run = Vorlc(Library() + " " + Quoted(source) + " Twice");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, source + ":2:9: error 78: " + CompileErrorText(78) + " (x)\n");
    EXPECT_FALSE(CompileErrorText(78).empty());

    // A syntax error has no number; its text says what is wrong.
    Write("Syntax.vorl", "on simulate\n{\n\tValueOut = ;\n}\n");
    run = Vorlc(Library() + " " + Quoted(folder_.Path("Syntax.vorl")) + " Syntax -c ValueOut");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output.rfind(folder_.Path("Syntax.vorl") + ":3:13: ", 0), 0u) << run.output;
    EXPECT_EQ(run.output.find("error 0"), std::string::npos);

    // An error in an include file names that file, in the Extensions folder beside the
    // source (include files keep the program's carriage returns).
    Write("Extensions/defs.h", "REAL y;\rREAL y;\r");
    Write("Inc.vorl", "#include \"defs.h\"\non simulate { }\n");
    run = Vorlc(Library() + " " + Quoted(folder_.Path("Inc.vorl")) + " Inc");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, folder_.Path("Extensions/defs.h") + ":2:7: error 78: " + CompileErrorText(78) + " (y)\n");
}

// Each error of a statement out of its place names that statement; the end of the
// source and a stray '#' read as a person expects.
TEST_F(VorlcCommand, CompileErrorsNameWhatIsWrongWhereItIs) {
    struct Case { const char* name; const char* source; std::string says; };
    const Case cases[] = {
        {"Break.vorl", "on simulate\n{\n  break;\n}\n",
         ":3:8: error 7: BREAK is only allowed inside a loop or a SWITCH.\n"},
        {"Continue.vorl", "on simulate\n{\n  continue;\n}\n",
         ":3:11: error 9: CONTINUE is only allowed inside a loop.\n"},
        {"InSwitch.vorl",
         "on simulate\n{\n  while (1)\n    switch (1)\n    {\n      case 1:\n        continue;\n    }\n}\n",
         ":7:17: error 8: CONTINUE does not reach a loop through a SWITCH.\n"},
        // The end of the input is named in UTF-8, its accent an acute accent (U+00B4).
        {"Empty.vorl", "", ":1:1: Found No Vorl\xC2\xB4 Script, expecting: "},
        // '#' always starts an include directive; one that is none is blamed on its line.
        {"Hash.vorl", "REAL x;\non simulate\n{\n  x = 1 # 2;\n}\n", ":4:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.source);
        const std::string source = folder_.Path(c.name);
        const Outcome run = Vorlc(Library() + " " + Quoted(source) + " B");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output.rfind(source + c.says, 0), 0u) << run.output;
    }
}

// CR LF, LF and a lone CR are each one line end: errors give the line an editor shows,
// and the source kept in the library has the program's one carriage return per line.
TEST_F(VorlcCommand, EveryKindOfLineEndIsOneLine) {
    Write("Mixed.vorl", "REAL x;\r\nREAL y;\rREAL z;\n\r\nREAL x;\r\n");
    Outcome run = Vorlc(Library() + " " + Quoted(folder_.Path("Mixed.vorl")) + " Mixed");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, folder_.Path("Mixed.vorl") + ":5:7: error 78: " + CompileErrorText(78) + " (x)\n");

    Write("Good.vorl", "REAL y;\r\non simulate\r{\n  y = 1;\r\n}\r\n");
    run = Vorlc(Library() + " " + Quoted(folder_.Path("Good.vorl")) + " Good");
    ASSERT_EQ(run.status, 0) << run.output;
    const int16_t ref = OpenResFileAtPath(folder_.Path("Blocks.lik"), 1);
    ASSERT_NE(ref, kResFileNotOpened);
    UseResFile(ref);
    Handle vorl = Get1NamedResource('VORL', reinterpret_cast<const unsigned char*>("\x04" "Good"));
    ASSERT_NE(vorl, nullptr);
    EXPECT_EQ(std::string(*vorl, GetHandleSize(vorl)), "REAL y;\ron simulate\r{\r  y = 1;\r}\r");
    CloseResFile(ref);
}

// vorlc starts as a compiler, not as the program: none of the libraries of the display,
// printing, the bus or pictures is loaded with it (each link reference from the compiler
// into the program's windows or services brings them all back).
// A handler of 400,000 statements is one long list for the compiler: it is compiled
// without running out of stack, and a library that cannot hold the code says so.
TEST_F(VorlcCommand, AHandlerOfHundredsOfThousandsOfStatementsIsAnsweredInWords) {
    std::string source = "REAL x;\ron simulate\r{\r";
    for (int i = 0; i < 400000; ++i) source += "    x = 1.0;\r";
    source += "}\r";
    Write("Long.txt", source);
    const Outcome run = Vorlc(Library() + " " + Quoted(folder_.Path("Long.txt")) + " Long");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("larger than the 16 MB a library can hold"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(folder_.Path("Blocks.lik"))) << "nothing half written";
}

TEST_F(VorlcCommand, LoadsNoneOfTheProgramsServiceLibraries) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer registers every global of a unit from the unit's constructor, so
    // the linker keeps them all, and the functions they point to, with their libraries.
    GTEST_SKIP() << "AddressSanitizer keeps every unit's globals linked";
#endif
    const Outcome run = Vorlc("readelf", std::string("-d ") + Quoted(VORLC_PROGRAM));
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_NE(run.output.find("(NEEDED)"), std::string::npos) << run.output;
    for (const char* library : {"libSDL2", "libcairo", "libcups", "libdbus", "libuemf", "libffi", "libX11"})
        EXPECT_EQ(run.output.find(library), std::string::npos) << library;
}

// Installed side by side with the program's resource file, vorlc finds it beside itself.
TEST_F(VorlcCommand, FindsTheResourceFileBesideItself) {
    fs::create_directories(folder_.Path("bin"));
    const std::string program = folder_.Path("bin/vorlc");
    fs::copy_file(VORLC_PROGRAM, program);
    fs::copy_file(testsupport::ProgramResourcePath(), folder_.Path("bin/Korvan.RSR"));
    Write("Twice.vorl", "REAL x;\nREAL x;\n");
    Outcome run = Vorlc(Quoted(program), Library() + " " + Quoted(folder_.Path("Twice.vorl")) + " Twice");
    EXPECT_EQ(run.output, folder_.Path("Twice.vorl") + ":2:7: error 78: " + CompileErrorText(78) + " (x)\n");

    Write("Fine.vorl", "REAL x;\non simulate { x = 1; }\n");
    run = Vorlc(Quoted(program), Library() + " " + Quoted(folder_.Path("Fine.vorl")) + " Fine");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(fs::exists(folder_.Path("Blocks.lik")));
}

// One run compiles a whole library: each -- starts another block type with options of its
// own; the first that fails ends the run with its error, the ones before it kept.
// A dialog has up to 16 tabs, but an item's record holds its tab in 4 bits: an item given
// after the 16th tab is refused in words that name it, and the library is left unwritten.
// It went onto tab 15 without a word.
TEST_F(VorlcCommand, AnItemAfterTheSixteenthTabIsRefused) {
    Write("Tabs.vorl", "on simulate { }\n");
    auto tabs = [](int from, int to) {
        std::string text;
        for (int t = from; t <= to; ++t) text += " -tab T" + std::to_string(t);
        return text;
    };
    struct Case {
        std::string options;
        int status;
        const char* says;   // null: it compiles
    };
    const Case cases[] = {
        {tabs(1, 15) + " -i number:Last:Last", 0, nullptr},
        {tabs(1, 15) + " -i number:Last:Last" + tabs(16, 16), 0, nullptr},   // a 16th tab of no items
        {tabs(1, 16) + " -i number:Late:Late", 1, "The dialog item \"Late\" lies on tab 16, T16: "},
        {tabs(1, 16) + " -i static::Words", 1, "The dialog item \"Words\" lies on tab 16, T16: "},
        {tabs(1, 17) + " -i number:Late:Late", 1, "at most 16 tabs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        fs::remove(folder_.Path("Blocks.lik"));
        const Outcome run = Vorlc(Library() + " " + Quoted(folder_.Path("Tabs.vorl")) + " Tabs" + c.options);
        EXPECT_EQ(run.status, c.status) << run.output;
        if (c.says == nullptr) {
            EXPECT_EQ(run.output, "");
            continue;
        }
        EXPECT_EQ(run.output.rfind("vorlc: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(folder_.Path("Blocks.lik")));
    }
}

TEST_F(VorlcCommand, CompilesSeveralBlockTypesInOneRun) {
    Write("One.vorl", "on simulate { ValueOut = 1; }\n");
    Write("Two.vorl", "on simulate { SumOut = FirstIn + 2; }\n");
    Write("Bad.vorl", "REAL x;\nREAL x;\n");
    Outcome run = Vorlc(Library() + " " + Quoted(folder_.Path("One.vorl")) + " One -c ValueOut -icon One -- " +
                        Quoted(folder_.Path("Two.vorl")) + " Two -c FirstIn -c SumOut -i number:Gain:Gain");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    auto mcodCount = [&] {
        const int16_t ref = OpenResFileAtPath(folder_.Path("Blocks.lik"), 1);
        const int16_t n = ref == kResFileNotOpened ? -1 : Count1Resources('MCOD');
        if (ref != kResFileNotOpened) CloseResFile(ref);
        return n;
    };
    EXPECT_EQ(mcodCount(), 2);

    run = Vorlc(Library() + " " + Quoted(folder_.Path("Bad.vorl")) + " Bad -- " + Quoted(folder_.Path("One.vorl")) +
                " Three -c ValueOut");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, folder_.Path("Bad.vorl") + ":2:7: error 78: " + CompileErrorText(78) + " (x)\n");
    EXPECT_EQ(mcodCount(), 2);

    // A failure after the first: the block types before it are in the library.
    run = Vorlc(Library() + " " + Quoted(folder_.Path("One.vorl")) + " Four -c ValueOut -- " +
                Quoted(folder_.Path("Bad.vorl")) + " Bad");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, folder_.Path("Bad.vorl") + ":2:7: error 78: " + CompileErrorText(78) + " (x)\n");
    EXPECT_EQ(mcodCount(), 3);
}

}  // namespace
