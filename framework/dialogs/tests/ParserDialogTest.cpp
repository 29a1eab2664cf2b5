// The program-dialog parser: the field that takes Return as text, and the plainer look of
// its "@" items.
#include "framework/dialogs/CDLOGParser.h"
#include "framework/dialogs/CDLOGParserDir.h"
#include "framework/dialogs/CIntegerText.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/dialogs/tests/TestResources.h"

namespace {

using namespace dialogtest;

// Dialogs are made by the parser from a test resource file and run modally with scripted focus
// changes and keys. The static crOkID names the item that takes Return as text; since making a
// dialog clears it, a test must set it after SetUp. The views are looked up by item ID on each
// use.
class ParserDialogs : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        testRef_ = OpenTestDialogResources(path_);
        ASSERT_GT(testRef_, 0);
        CDLOGParser::crOkID = 77;   // any value: making the dialog clears it
        d_ = new CDLOGParserDir;
        d_->IDLOGParserDir(kTestDLOG, app_);
        count()->SetIntValue(5);
    }
    void TearDown() override {
        // The dialog is disposed of before its resource file is closed, and the file is deleted
        // only once closed.
        d_->Dispose();
        DialogTest::TearDown();
        CloseResFile(testRef_);
        std::remove(path_.c_str());
    }
    // The casts here and in notes() are unchecked, so items 4 and 14 of the test dialog must keep
    // these types.
    CIntegerText* count() { return static_cast<CIntegerText*>(d_->FindViewByID(4)); }
    CDialogText* notes() { return static_cast<CDialogText*>(d_->FindViewByID(14)); }
    std::function<void()> FocusNotes() {
        // Runs later, as a step inside the modal loop, so the key posted by the next step reaches
        // this field.
        return [this] {
            notes()->BecomeGopher(true);
            notes()->Activate();
        };
    }
    static std::string Text(CDialogText* f) {
        Str255 s;
        f->GetTextString(s);
        return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
    }
    std::string path_ = testsupport::TempPath("parser-dialogs.rsrc");
    int16_t testRef_ = -1;
    CDLOGParserDir* d_ = nullptr;
};

TEST_F(ParserDialogs, ReturnClicksTheDefaultButtonUnlessTheFieldTakesIt) {
    EXPECT_EQ(CDLOGParser::crOkID, 0);
    EXPECT_EQ(RunModal(d_, {FocusNotes(), Key(kReturnKey, kReturnChar)}), 100);
}

TEST_F(ParserDialogs, TheChosenFieldTypesALineBreakAndEnterStillEndsTheDialog) {
    CDLOGParser::crOkID = 14;
    int32_t afterReturn = -1;
    // Each turn runs one step and then serves events, so the third step sees the dialog after
    // Return was handled: a dismissCommand of 0 means it is still open. Enter then ends it with
    // 100.
    const int32_t result = RunModal(d_, {FocusNotes(), Key(kReturnKey, kReturnChar),
                                         [&] { afterReturn = d_->dismissCommand; }, Key(kEnterKey, kEnterChar)});
    EXPECT_EQ(afterReturn, 0);
    EXPECT_EQ(result, 100);
    // The line break is stored as a carriage return, character 13, the same one the Return key
    // gives.
    EXPECT_NE(Text(notes()).find('\r'), std::string::npos) << Text(notes());
}

TEST_F(ParserDialogs, OverloadedItemsArePlainAndRadioGroupsUnframedButClickable) {
    EXPECT_EQ((*count()->macTE)->txFace, normal);
    EXPECT_EQ((*static_cast<CDialogText*>(d_->FindViewByID(5))->macTE)->txFace, normal);
    EXPECT_EQ(static_cast<CPane*>(d_->FindViewByID(6))->GetBorder(), nullptr);
    EXPECT_TRUE(d_->FindViewByID(16)->GetWantsClicks()) << "even though the item is disabled";
    EXPECT_TRUE(d_->window->IsActive()) << "the director activates the window";
}

}  // namespace
