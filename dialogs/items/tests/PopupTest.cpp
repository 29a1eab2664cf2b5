// dialogs/items/tests/PopupTest.cpp
// The popup item: labels from the ';' text across its ten strings, setting and appending
// labels, the value, and a pick from the menu written to the block.
#include <string>

#include "dialogs/items/CKorvanPopupPane.h"
#include "dialogs/items/tests/ItemFixture.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/BlockDialogView.h"
#include "toolbox/menus/Menus.h"

namespace {

using itemtest::ItemTest;

std::string Str(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class PopupTest : public ItemTest {
protected:
    CKorvanPopupPane* Make(const std::string& labels) {
        auto* p = new CKorvanPopupPane;
        p->IKorvanPopupPane(root_, 100, 16, 40, 50, false);
        p->SetLabels(testsupport::P(labels.c_str()));
        return p;
    }
    static std::string Label(CKorvanPopupPane* p, int32_t n) {
        Str255 label;
        PopupLabel(p->labelText, n, label);
        return Str(label);
    }
};

TEST_F(PopupTest, LabelsOfALabelText) {
    struct Case { const char* text; int32_t count; int32_t n; const char* label; };
    const Case cases[] = {
        {"Low;Medium;High", 3, 2, "Medium"},
        {"Low;Medium;High", 3, 3, "High"},
        {"Low;Medium;High", 3, 4, ""},         // past the last label
        {"A;;B", 3, 2, " "},                   // an empty label is one blank
        {"A;B;", 2, 2, "B"},                   // a final ';' opens no label
        {";", 1, 1, " "},
        {"Only", 1, 1, "Only"},
        {"", 0, 1, ""},
        {"A;B", 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" label " << c.n);
        CKorvanPopupPane* p = Make(c.text);
        EXPECT_EQ(PopupLabelCount(p->labelText), c.count);
        EXPECT_EQ(Label(p, c.n), c.label);
        p->Dispose();
    }
}

TEST_F(PopupTest, SettingAndAppendingLabels) {
    CKorvanPopupPane* p = Make("x");
    Str255 longText;
    longText[0] = 255;
    for (int i = 1; i <= 255; ++i) longText[i] = static_cast<unsigned char>('a' + i % 26);
    p->SetLabels(longText);             // cut to 253 characters and a ';'
    EXPECT_EQ(p->labelText[0][0], 254);
    EXPECT_EQ(p->labelText[0][254], ';');
    EXPECT_EQ(p->labelText[0][253], longText[253]);
    Str255 first;
    p->GetLabels(first);
    EXPECT_EQ(first[0], 254);

    p->SetLabels(testsupport::P("One;"));
    EXPECT_FALSE(p->AppendLabels(testsupport::P(";Two")));   // no empty label between them
    EXPECT_EQ(Str(p->labelText[0]), "One;Two");
    EXPECT_EQ(PopupLabelCount(p->labelText), 2);

    p->SetLabels(testsupport::P(std::string(200, 'a').c_str()));
    const std::string hundred = ";" + std::string(99, 'b');
    EXPECT_FALSE(p->AppendLabels(testsupport::P(hundred.c_str())));   // starts the second string
    EXPECT_EQ(p->labelText[0][0], 200);
    EXPECT_EQ(Str(p->labelText[1]), hundred);
    EXPECT_EQ(Label(p, 2), std::string(99, 'b'));
    // The check for a doubled ';' looks at the string appended to, wherever it is.
    p->labelText[1][0] = 10;
    p->labelText[1][10] = ';';
    EXPECT_FALSE(p->AppendLabels(testsupport::P(";c")));
    EXPECT_EQ(p->labelText[1][0], 11);

    for (int k = 0; k < kLabelStrings; ++k) p->labelText[k][0] = 252;   // full
    EXPECT_TRUE(p->AppendLabels(testsupport::P(";more")));
    EXPECT_EQ(p->labelText[kLabelStrings - 1][0], 252);
}

TEST_F(PopupTest, Values) {
    CKorvanPopupPane* p = Make("A;B");
    EXPECT_EQ(p->choice, 1);
    struct Case { int32_t value; int32_t choice; };
    for (const Case& c : {Case{2, 2}, Case{0, 2}, Case{-4, 2}, Case{600, 500}, Case{3, 3}}) {
        p->SetValue(c.value);
        EXPECT_EQ(p->choice, c.choice) << "value " << c.value;
    }
}

class PopupClickTest : public PopupTest {
protected:
    CKorvanPopupPane* Bound() {
        CKorvanPopupPane* p = Make("Low;Medium;High");
        p->itsBlock = block_;
        p->dataOffset = 50;
        p->itemMessage = 45;
        p->dmItem1 = 6;
        p->SetValue(2);
        return p;
    }
    // Presses the mouse at the pane's (v, h) and moves it `down` pixels before letting go.
    void Press(CKorvanPopupPane* p, int16_t v, int16_t h, int16_t down) {
        LongPt f{v, h};
        Point w{};
        p->FrameToWind(&f, &w);
        MacSetPort(window_);
        SetOrigin(0, 0);
        Point g = w;
        LocalToGlobal(&g);
        CView::ForceNextPrepare();
        host::Headless().PostMouseMove(g.h, g.v);
        host::Headless().PostMouseDown(g.h, g.v);
        host::Headless().PostMouseMove(static_cast<int16_t>(g.h + 5), static_cast<int16_t>(g.v + down));
        host::Headless().PostMouseUp(static_cast<int16_t>(g.h + 5), static_cast<int16_t>(g.v + down));
        EventRecord e;
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        p->DoClick(Point{v, h}, 0, 0);
    }
};

TEST_F(PopupClickTest, PickingALabelStoresItAndSendsTheMessage) {
    CKorvanPopupPane* p = Bound();
    Press(p, 8, 30, 16);                 // the menu opens with Medium under the pointer
    EXPECT_EQ(CountMItems(p->Menu()), 3);
    Str255 text;
    GetMenuItemText(p->Menu(), 2, text);
    EXPECT_EQ(Str(text), "Medium");
    EXPECT_EQ(p->choice, 3);             // one item down: High
    int16_t mark = 0;
    GetItemMark(p->Menu(), 3, &mark);
    EXPECT_NE(mark, 0);                  // the check follows the label picked
    GetItemMark(p->Menu(), 2, &mark);
    EXPECT_EQ(mark, 0);
    EXPECT_EQ(Word(50), 3);
    EXPECT_EQ(block_->messages, (std::vector<int16_t>{45}));
    EXPECT_EQ(gActiveClonePane, nullptr);
}

TEST_F(PopupClickTest, DismissingTheMenuStillSendsTheMessageOnce) {
    CKorvanPopupPane* p = Bound();
    const int16_t stored = Word(50);
    Press(p, 8, 30, 200);                // let go far below the menu
    EXPECT_EQ(p->choice, 2);
    EXPECT_EQ(Word(50), stored);
    EXPECT_EQ(block_->messages, (std::vector<int16_t>{45}));

    p->Deactivate();                     // an inactive popup ignores clicks
    p->DoClick(Point{8, 30}, 0, 0);
    EXPECT_EQ(block_->messages.size(), 1u);
}

TEST_F(PopupClickTest, LabelsAreTakenLiterallyInTheMenu) {
    CKorvanPopupPane* p = Make("(Off;A/B;C!");
    p->RebuildMenu();
    ASSERT_EQ(CountMItems(p->Menu()), 3);
    Str255 text;
    GetMenuItemText(p->Menu(), 1, text);
    EXPECT_EQ(Str(text), "(Off");
    GetMenuItemText(p->Menu(), 2, text);
    EXPECT_EQ(Str(text), "A/B");
}

// Two popup items share the framework's menu 2000; each puts its own labels in before it
// pops up. (A right click's menu is the program's: its test runs on the program's shell,
// in the application's tests.)
TEST_F(PopupClickTest, PopupsShareTheMenu) {
    CKorvanPopupPane* p = Bound();
    CKorvanPopupPane* other = Make("North;South");
    ASSERT_TRUE(member(p, CPopupPane));
    EXPECT_EQ(p->Menu(), other->Menu()) << "one menu 2000, kept by the bartender";
    other->RebuildMenu();
    EXPECT_EQ(CountMItems(p->Menu()), 2);
    Press(p, 8, 30, 16);
    EXPECT_EQ(CountMItems(p->Menu()), 3) << "the clicked pane's labels";
    EXPECT_EQ(p->choice, 3);

    p->Dispose();
    EXPECT_NE(other->Menu(), nullptr) << "the menu stays while another popup uses it";
}

}  // namespace
