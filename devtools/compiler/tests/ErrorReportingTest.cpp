// devtools/compiler/tests/ErrorReportingTest.cpp
// Compile errors as the user sees them: the alert with the texts of the program's
// resource file (when the build has made it).
#include "devtools/compiler/tests/CompilerTestSupport.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/resources/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vorl::test {
namespace {

// KORVAN_BUILD, else three folders above this program (build/devtools/compiler/<program>).
std::string BuildFolder() {
    if (const char* build = std::getenv("KORVAN_BUILD")) return build;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    std::string path(exe, static_cast<size_t>(n));
    for (int i = 0; i < 3; ++i) path = path.substr(0, path.rfind('/'));
    return path;
}

class CompileErrorAlert : public testing::Test {
protected:
    void SetUp() override {
        std::string path = BuildFolder() + "/app/Korvan.RSR";
        struct stat st;
        if (stat(path.c_str(), &st) != 0) GTEST_SKIP() << path << " is not built";
        refNum_ = OpenResFileAtPath(path, 1);
        ASSERT_GT(refNum_, 0);
        dialogs::ClearAlertLog();
    }
    void TearDown() override {
        if (refNum_ > 0) CloseResFile(refNum_);
        dialogs::ClearAlertLog();
    }
    // The static texts of the last alert, joined with "|".
    static std::string Shown() {
        const auto& log = dialogs::AlertLog();
        if (log.empty()) return "";
        std::string all;
        for (const dialogs::AlertItem& item : log.back().alert.items)
            if (item.type == statText) all += item.text + "|";
        return all;
    }
    int16_t refNum_ = -1;
    WithMessages messages_;
};

TEST_F(CompileErrorAlert, ShowsTheMessageAndTheSymbol) {
    struct Case { const char* src; const char* shown; };
    const Case cases[] = {
        {"REAL x; REAL x;", "This variable is already declared.|name x|"},
        {"REAL f(REAL @a);", "Parameters of Vorl functions are passed by value and cannot be procedures.|function f|"},
        {"REAL x = 1;", "Found =, expecting: , ;| |"},
        {"ON simulate { x = 1 / 0; }", "Division by zero.| |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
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
        EXPECT_GT(text[0], 0);
    }
    const int16_t kinds[] = {kKindPredefinedGlobal, kKindSystemFunction, kKindName, kKindFunction};
    for (int16_t k : kinds) {
        Str255 text;
        GetIndString(text, kCompileErrorList, k);
        EXPECT_GT(text[0], 0) << k;
    }
}

}  // namespace
}  // namespace vorl::test
