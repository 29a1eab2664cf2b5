// framework/core/tests/FrameworkResourcesTest.cpp
// The framework's own alerts and texts as the build compiles them into Korvan.RSR.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/CError.h"
#include "framework/core/ErrorAlert.h"
#include "framework/core/tests/TestSupport.h"
#include "testsupport/ProgramResources.h"

namespace {

using ProgramResources = testsupport::ProgramResourcesTest;
using testsupport::LastAlertText;

// ErrorAlert is called directly and returns once the alert has been answered, so one test can go
// through several errors.
TEST_F(ProgramResources, ErrorAlertShowsTheProgramsTexts) {
    struct Case {
        int16_t error;
        int32_t message;
        const char* text;
    };
    // LastAlertText ends each text with a bar. The 999 pages text belongs to message 4, while the
    // cases with message 0 take theirs from the error number; -12345 has none and gets the general
    // sentence.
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
        EXPECT_EQ(LastAlertText(), c.text);
    }
}

TEST_F(ProgramResources, EveryFrameworkAlertCanBeShown) {
    for (int16_t id : {128, 139, 160, 200, 251, 252, 300}) {
        SCOPED_TRACE(testing::Message() << "alert " << id);
        // Alerts count repeated showings in stages, and the stage decides how one appears.
        // Resetting it, and clearing the log, makes each pass independent of the one before.
        ResetAlertStage();
        dialogs::ClearAlertLog();
        // The result is the number of the item chosen, so item 1 must be the default, and the
        // check below requires it to be a button.
        EXPECT_EQ(Alert(id, nullptr), 1);
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        EXPECT_EQ(dialogs::AlertLog()[0].alert.items[0].type, ctrlItem + btnCtrl);
    }
    Str255 name;
    GetIndString(name, 130, 14);
    EXPECT_EQ(coretest::ToString(name), "Typing");
    EXPECT_NE(GetString(300), nullptr);
    for (int16_t item : {1, 2, 3, 4, 8}) {
        SCOPED_TRACE(testing::Message() << "'STR#' 128 item " << item);
        GetIndString(name, 128, item);
        // GetIndString gives an empty string for a missing item, so a length byte above 0 shows
        // that the item exists and has text.
        EXPECT_GT(name[0], 0);
    }
}

}  // namespace
