// framework/core/tests/FrameworkResourcesTest.cpp
// The framework's own alerts and texts as the build compiles them into Korvan.RSR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "framework/core/CError.h"
#include "framework/core/ErrorAlert.h"
#include "framework/core/tests/TestSupport.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/resources/Resources.h"

namespace {

// KORVAN_BUILD when ctest sets it, else the build folder this program was built in.
std::string BuildFolder() {
    if (const char* build = std::getenv("KORVAN_BUILD")) return build;
    return KORVAN_BUILD_DIR;
}

class ProgramResources : public testing::Test {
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
    int16_t refNum_ = -1;
};

// Every static text of the last alert, joined.
std::string ShownText() {
    const auto& log = dialogs::AlertLog();
    if (log.empty()) return "";
    std::string all;
    for (const dialogs::AlertItem& item : log.back().alert.items)
        if (item.type == statText) all += item.text + "|";
    return all;
}

TEST_F(ProgramResources, ErrorAlertShowsTheProgramsTexts) {
    struct Case {
        int16_t error;
        int32_t message;
        const char* text;
    };
    const Case cases[] = {
        {-43, 0, "The file was not found.|Error -43. Korvan cannot go on.|"},
        {-108, 0, "There is not enough memory.|Error -108. Korvan cannot go on.|"},
        {128, 4, "The document has more than 999 pages and cannot be printed.|Error 128. Korvan cannot go on.|"},
        {-12345, 0, "An error occurred.|Error -12345. Korvan cannot go on.|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "error " << c.error);
        ErrorAlert(c.error, c.message);
        ASSERT_FALSE(dialogs::AlertLog().empty());
        EXPECT_EQ(dialogs::AlertLog().back().alert.alertID, 252);
        EXPECT_EQ(dialogs::AlertLog().back().alert.kind, dialogs::AlertKind::kStop);
        EXPECT_EQ(ShownText(), c.text);
    }
}

TEST_F(ProgramResources, EveryFrameworkAlertCanBeShown) {
    for (int16_t id : {128, 200, 251, 252, 300}) {
        SCOPED_TRACE(testing::Message() << "alert " << id);
        ResetAlertStage();
        dialogs::ClearAlertLog();
        EXPECT_EQ(Alert(id, nullptr), 1);
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        EXPECT_EQ(dialogs::AlertLog()[0].alert.items[0].type, ctrlItem + btnCtrl);
    }
    Str255 name;
    GetIndString(name, 130, 14);
    EXPECT_EQ(coretest::ToString(name), "Typing");
    EXPECT_NE(GetString(300), nullptr);
}

}  // namespace
