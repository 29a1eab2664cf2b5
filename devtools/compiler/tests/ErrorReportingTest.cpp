// devtools/compiler/tests/ErrorReportingTest.cpp
// Compile errors as the user sees them: the alert with the texts of the program's
// resource file.
#include "devtools/compiler/tests/CompilerTestSupport.h"
#include "testsupport/ProgramResources.h"

#include <gtest/gtest.h>

namespace vorl::test {
namespace {

// Compiles short faulty sources and checks the alert that results against the strings of the
// program's resource file, which the base fixture supplies. A failing Compile puts one alert in
// the dialog log, and Shown gives its text with a bar after each part: message, symbol, line. The
// second test does without the compiler and reads the same string list by number.
class CompileErrorAlert : public testsupport::ProgramResourcesTest {
protected:
    static std::string Shown() { return testsupport::LastAlertText(); }
    WithMessages messages_;
};

TEST_F(CompileErrorAlert, ShowsTheMessageAndTheSymbol) {
    struct Case { const char* src; const char* shown; };
    const Case cases[] = {
        {"REAL x; REAL x;", "This variable is already declared.|name x|Line 1.|"},
        {"REAL f(REAL @a);", "Parameters of Vorl functions are passed by value and cannot be procedures.|function f|Line 1.|"},
        {"REAL x = 1;", "Found =, expecting: , ;| |Line 1.|"},
        {"ON simulate { x = 1 / 0; }", "Division by zero.| |Line 1.|"},
        // The line is the offending token's, counted in the text.
        {"REAL x;\rREAL y;\r\rREAL x;", "This variable is already declared.|name x|Line 4.|"},
        {"ON simulate\r{\r    x = 1 / 0;\r}", "Division by zero.| |Line 3.|"},
        // A CONSTANT is made from a literal only.
        {"REAL x; CONSTANT K IS x;",
         "The value of a CONSTANT must be a number or a string known when compiling.|name K|Line 1.|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        // Emptied for each case, so that the size of 1 below counts this compile's alert alone.
        // That check is an ASSERT because back() needs an entry.
        dialogs::ClearAlertLog();
        EXPECT_FALSE(Compile(c.src));
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        EXPECT_EQ(dialogs::AlertLog().back().alert.alertID, kCompileErrorAlert);
        EXPECT_EQ(dialogs::AlertLog().back().alert.kind, dialogs::AlertKind::kNote);
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(CompileErrorAlert, EveryErrorOfTheFrontHalfHasItsText) {
    const int16_t errors[] = {40, 47, 48, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78,
                              79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 97, 117};
    for (int16_t e : errors) {
        SCOPED_TRACE(e);
        Str255 text;
        GetIndString(text, kCompileErrorList, e);
        // GetIndString gives an empty string for a number the list lacks, so the Pascal length
        // byte tells whether there is a text.
        EXPECT_GT(text[0], 0);
    }
    // The words for the kinds of symbol, such as "name" and "function" above, are in the same list
    // as the messages.
    const int16_t kinds[] = {kKindPredefinedGlobal, kKindSystemFunction, kKindName, kKindFunction};
    for (int16_t k : kinds) {
        Str255 text;
        GetIndString(text, kCompileErrorList, k);
        EXPECT_GT(text[0], 0) << k;
    }
}

}  // namespace
}  // namespace vorl::test
