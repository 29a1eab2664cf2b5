// The Size menu's other size: sizes typed into dialog 504 (whole numbers from 3 to 32760
// are taken, others are refused with error 107 and the dialog stays), the menu entry
// after "Other…" that shows the size, and the outline marks of a font's real sizes.
#include <gtest/gtest.h>

#include <string>

#include "framework/menus/CBartender.h"
#include "shell/FontSizes.h"
#include "shell/TextSettings.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/menus/Menus.h"

namespace {

constexpr int16_t kOtherSizeItem = 8;   // "Other…"; its size shows in item 9
constexpr uint8_t kReturnKey = 0x24, kDeleteKey = 0x33;

bool Says(const dialogs::AlertRequest& alert, const std::string& text) {
    for (const dialogs::AlertItem& item : alert.items)
        if (item.text.find(text) != std::string::npos) return true;
    return false;
}

class OtherSize : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        bar_ = new CBartender;
        gBartender = bar_;
        bar_->IBartender(1);   // the framework's bar, whose text menu holds the Size menu
        sizeMenu_ = bar_->FindMacMenu(kSizeMenuID);
        ASSERT_NE(sizeMenu_, nullptr);
        dialogs::ClearAlertLog();
        gFontSize = 12;
        gSizeItem = 3;
    }
    void TearDown() override {
        gBartender = nullptr;
        bar_->Dispose();
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
        gFontSize = 12;
        gSizeItem = 0;
    }
    // Types into the dialog's field (its text starts all selected) and presses Return.
    static void Type(const std::string& text) {
        for (char c : text) host::Headless().PostKey(0, static_cast<uint8_t>(c));
        host::Headless().PostKey(kReturnKey, 0x0D);
    }
    static void Erase(size_t count) {
        for (size_t i = 0; i < count; ++i) host::Headless().PostKey(kDeleteKey, 0x08);
    }
    std::string ItemText(int16_t item) {
        Str255 text;
        GetMenuItemText(sizeMenu_, item, text);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    }
    CBartender* bar_ = nullptr;
    MenuHandle sizeMenu_ = nullptr;
};

TEST_F(OtherSize, TakesWholeSizesFrom3To32760) {
    ASSERT_EQ(CountMItems(sizeMenu_), kOtherSizeItem + 1);
    struct Case {
        const char* typed;
        bool taken;
    } cases[] = {{"2", false}, {"3", true}, {"32760", true}, {"32761", false}, {"256", true},
                 {"12.5", false}, {"abc", false}, {"-4", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs::ClearAlertLog();
        gFontSize = 12;
        gSizeItem = 3;
        Type(c.typed);
        // A refused size leaves the dialog open on its text; 10 is then taken.
        if (!c.taken) {
            Erase(std::string(c.typed).size());
            Type("10");
        }
        ASSERT_TRUE(textOtherSize(true));
        const std::string expected = c.taken ? c.typed : "10";
        EXPECT_EQ(gFontSize, std::stoi(expected));
        EXPECT_EQ(gSizeItem, kOtherSizeItem + 1);
        EXPECT_EQ(ItemText(kOtherSizeItem + 1), expected);
        ASSERT_EQ(dialogs::AlertLog().size(), c.taken ? 0u : 1u);
        if (!c.taken) {
            EXPECT_TRUE(Says(dialogs::AlertLog()[0].alert, "A font size must be a whole number from 3 to 32760."));
        }
    }
}

TEST_F(OtherSize, WithoutAskingTheCurrentSizeIsShown) {
    gFontSize = 17;
    EXPECT_TRUE(textOtherSize(false));
    EXPECT_EQ(ItemText(kOtherSizeItem + 1), "17");
    EXPECT_EQ(gSizeItem, kOtherSizeItem + 1);
    EXPECT_EQ(gFontSize, 17);
}

TEST_F(OtherSize, RealSizesOfAFontAreOutlined) {
    Style style = 0;
    SetItemStyle(sizeMenu_, kOtherSizeItem, bold);
    adjustRealFont(0);   // the system font has every size
    for (int16_t item : {1, 2, 6, 9}) {
        GetItemStyle(sizeMenu_, item, &style);
        EXPECT_EQ(style, outline) << item;
    }
    adjustRealFont(31999);   // no such font
    for (int16_t item : {1, 2, 6, 9}) {
        GetItemStyle(sizeMenu_, item, &style);
        EXPECT_EQ(style, normal) << item;
    }
    GetItemStyle(sizeMenu_, kOtherSizeItem, &style);
    EXPECT_EQ(style, bold) << "an item that is no size is left alone";
}

}  // namespace
