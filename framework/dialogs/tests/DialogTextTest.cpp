// Dialog text fields: validation and its messages in alert 129, integer conversion, the
// range and default value, keys passed to the dialog, and display-only fields.
#include <climits>

#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/dialogs/tests/HandDialog.h"
#include "framework/views/CPaneBorder.h"
#include "framework/views/CPane.h"

namespace {

using namespace dialogtest;
using testsupport::LastAlertText;
using testsupport::P;

// The tests here work on the fields of an open hand-built dialog by direct calls, without a modal
// loop. SetUp needs the application made by the base fixture, because the dialog's director is
// owned by it. Validate() carries most of the checks: it sets a text, validates the field, and
// ties the returned flag to the alert log, so a field that fails silently or complains about a
// good value fails the test. Text() reads back what a field really holds.
class DialogText : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        d_ = new HandDialogDirector;
        d_->IHandDialog(app_);
        d_->BeginDialog();
    }
    void TearDown() override {
        // The dialog goes first, while the application and desktop it was built on still exist;
        // the base TearDown disposes of both.
        d_->Dispose();
        DialogTest::TearDown();
    }
    static std::string Text(CDialogText* field) {
        Str255 s;
        field->GetTextString(s);
        // Byte 0 of a Str255 is its length and the characters start at byte 1, so "55" is stored
        // as 2, '5', '5'.
        return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
    }
    // The message shown by the last alert, or "" when the field was valid.
    std::string Validate(CDialogText* field, const char* text) {
        // An alert from an earlier call would otherwise be taken for this one's, as tests call
        // this several times in a row.
        dialogs::ClearAlertLog();
        field->SetTextString(P(text));
        const Boolean ok = field->Validate();
        const std::string shown = LastAlertText();
        EXPECT_EQ(ok, shown.empty()) << shown;
        if (!shown.empty()) {
            EXPECT_EQ(dialogs::AlertLog().back().alert.alertID, 129);
        }
        return shown;
    }
    HandDialogDirector* d_ = nullptr;
};

constexpr const char* kRequired = "A value is required here.";
constexpr const char* kNotInteger = "Please type a whole number.";

TEST_F(DialogText, IntegerFieldsAcceptWholeNumbersOnly) {
    CIntegerText* f = d_->count;
    f->SpecifyRange(INT_MIN, INT_MAX);   // the whole range: the message does not name it
    EXPECT_FALSE(f->showRange);
    struct Case {
        const char* text;
        const char* message;   // nullptr: valid
        int32_t value;
    };
    // 2147483648 is INT_MAX + 1 and must be refused, not wrapped to a negative number. A single
    // space counts as text, so it gets the whole-number message, while the empty string gets the
    // one for a missing value.
    const Case cases[] = {
        {"12", nullptr, 12},
        {"-2147483648", nullptr, INT_MIN},
        {"2147483647", nullptr, INT_MAX},
        {"2147483648", kNotInteger, 0},
        {"12.5", kNotInteger, 0},
        {"12a", kNotInteger, 0},
        {" ", kNotInteger, 0},
        {"", kRequired, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string shown = Validate(f, c.text);
        if (c.message == nullptr) {
            EXPECT_EQ(shown, "");
            EXPECT_EQ(f->GetIntValue(), c.value);
        } else {
            // A search rather than a comparison, so the alert may hold more than the expected
            // words.
            EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        }
    }
}

TEST_F(DialogText, ARangeNamesItsBoundsInTheMessage) {
    CIntegerText* f = d_->count;   // 0 to 100
    EXPECT_TRUE(f->showRange);
    EXPECT_EQ(Validate(f, "100"), "");
    EXPECT_EQ(Validate(f, "0"), "");
    EXPECT_NE(Validate(f, "101").find("Please type a whole number from 0 to 100."), std::string::npos);
    EXPECT_NE(Validate(f, "-1").find("from 0 to 100"), std::string::npos);
    EXPECT_NE(Validate(f, "x").find("from 0 to 100"), std::string::npos);
    // The field's text is selected for correction.
    int32_t start = -1, end = -1;
    f->GetSelection(&start, &end);
    // The last text validated was "x", one character long, so a selection from 0 to 1 covers all
    // of it.
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 1);
}

TEST_F(DialogText, ADefaultValueMakesAnEmptyFieldValid) {
    CIntegerText* f = d_->count;
    EXPECT_NE(Validate(f, "").find(kRequired), std::string::npos);
    f->SpecifyDefaultValue(42);
    // The field's text stays empty here; 42 comes from the default and not from anything typed.
    EXPECT_EQ(Validate(f, ""), "");
    EXPECT_EQ(f->GetIntValue(), 42);
}

TEST_F(DialogText, SetIntValueWithAnInvalidValueShowsTheAlertAndKeepsTheText) {
    CIntegerText* f = d_->count;
    f->SetIntValue(55);
    EXPECT_EQ(Text(f), "55");
    EXPECT_TRUE(dialogs::AlertLog().empty());
    // The dialog gave this field the range 0 to 100, so -7 is refused with one alert and the
    // earlier 55 stays.
    f->SetIntValue(-7);
    EXPECT_EQ(Text(f), "55");
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
}

TEST_F(DialogText, LengthLimitAndRequiredText) {
    CDialogText* f = d_->name;
    // With the first argument false an empty text passes; 5 is the longest length allowed, so
    // "12345" passes and "123456" does not.
    f->SetConstraints(false, 5);
    EXPECT_EQ(Validate(f, "12345"), "");
    EXPECT_EQ(Validate(f, ""), "");
    EXPECT_NE(Validate(f, "123456").find("at most 5 characters"), std::string::npos);
    f->SetConstraints(true, 5);
    EXPECT_NE(Validate(f, "").find(kRequired), std::string::npos);
}

TEST_F(DialogText, GetTextStringGivesAtMost255Characters) {
    // A Str255 has a single length byte, so of these 300 characters only the first 255 can be
    // returned.
    const std::string longText(300, 'k');
    d_->name->SetTextPtr(longText.data(), static_cast<int32_t>(longText.size()));
    EXPECT_EQ(Text(d_->name), std::string(255, 'k'));
}

TEST_F(DialogText, DialogKeysGoToTheDialogAndTheClearKeyStaysInTheField) {
    CDialogText* f = d_->name;
    // The Tab step at the end expects the focus to go from this field to the count field, so the
    // test stops here if it starts elsewhere.
    ASSERT_EQ(gGopher, f);
    f->SetTextString(P("abc"));
    f->SelectAll(true);
    EventRecord e{};
    // The Clear key also gives character 27, but it is not the Escape key: the field takes it.
    f->DoKeyDown(kEscapeChar, 0x47, &e);
    EXPECT_EQ(d_->dismissCommand, 0);
    // Escape reaches the dialog, which clicks Cancel.
    f->DoKeyDown(kEscapeChar, kEscapeKey, &e);
    EXPECT_EQ(d_->dismissCommand, 101);
    // Tab moves the focus instead of being typed.
    f->DoKeyDown(kTabChar, kTabKey, &e);
    EXPECT_EQ(gGopher, d_->count);
    EXPECT_EQ(Text(f).find('\t'), std::string::npos);
}

TEST_F(DialogText, DisplayOnlyFieldsAreDimmedAndCannotBeEdited) {
    CDialogText* f = d_->name;
    f->MakeDisplayOnly(true);
    Pattern p;
    // The state shows in the border's pattern: gray while display-only, black when editable again.
    // Pattern has no comparison of its own, so its bytes are compared.
    f->GetBorder()->GetPattern(&p);
    EXPECT_EQ(std::memcmp(&p, &gCarbonGray, sizeof p), 0);
    EXPECT_FALSE(f->editable);
    f->MakeDisplayOnly(false);
    f->GetBorder()->GetPattern(&p);
    EXPECT_EQ(std::memcmp(&p, &gCarbonBlack, sizeof p), 0);
    EXPECT_TRUE(f->editable);
}

TEST_F(DialogText, FieldsAreFramedWithAnInsetBorderTwoPixelsOut) {
    CPaneBorder* b = d_->name->GetBorder();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetBorderFlags(), kBorderFrame);
    Rect margin;
    b->GetMargin(&margin);
    // Negative at the top and left, positive at the bottom and right: each side of the frame moves
    // two pixels away from the field.
    EXPECT_EQ(margin.top, -2);
    EXPECT_EQ(margin.left, -2);
    EXPECT_EQ(margin.bottom, 2);
    EXPECT_EQ(margin.right, 2);
}

}  // namespace
