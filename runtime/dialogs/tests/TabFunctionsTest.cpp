// runtime/dialogs/tests/TabFunctionsTest.cpp
// Block code and dialog tabs: the tab of a dialog variable, the current tab's name and the
// tab a dialog opens on. (Disabling a tab of the open dialog is tested on the program's
// dialogs, with the block dialogs.)
#include <gtest/gtest.h>

#include "blockcall/Trampoline.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "runtime/dialogs/TabFunctions.h"
#include "toolbox/text/PascalStrings.h"

namespace {

class TabFunctionsTest : public blocktest::BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        // Items on tab 2 ("Options") and tab 1 ("Main").
        std::vector<modeltest::MstaItem> items = {{5, 1, "rate", 0, 0, 2}, {5, 2, "size", 0, 0, 1}};
        lib_.Add('PARM', "Tabbed", modeltest::MakePARM(2800, {}, 0, {"Kind", "Main", "Options"}));
        lib_.Add('MSTA', "Tabbed", modeltest::MakeMSTA(items));
        lib_.Add('DITL', "Tabbed", modeltest::MakeDITL({"Rate", "Count"}));
        Read();
        block_ = Place("Tabbed");
        gActiveModelWorkSht = ws_;
    }
    void TearDown() override {
        gActiveModelWorkSht = nullptr;
        myEveryRa4 = 0;
        ResetBlockDialogView();
        block_->Dispose();
        BlockFixture::TearDown();
    }
    static std::string S(const unsigned char* p) { return FromPascal(p); }
    CBlock* block_ = nullptr;
};

TEST_F(TabFunctionsTest, NamesOfTabs) {
    Str255 result;
    unsigned char rate[] = "\x04rate", count[] = "\x04size", none[] = "\x04none";
    EXPECT_EQ(S(VariableNameToTabName(result, rate, 0)), "Options");
    EXPECT_EQ(S(VariableNameToTabName(result, count, 0)), "Main");
    EXPECT_EQ(S(VariableNameToTabName(result, none, 0)), "");
    EXPECT_EQ(S(VariableNameToTabName(result, rate, 5)), "");        // no such block

    unsigned char options[] = "\x07OPTIONS", missing[] = "\x05Plots";
    SetDefaultTabName(options, 0);                                    // case does not matter
    EXPECT_EQ(block_->lastTab, 2);
    EXPECT_EQ(S(GetCurrentTabName(result, 0)), "Options");
    SetDefaultTabName(missing, 0);
    EXPECT_EQ(block_->lastTab, 0);
    EXPECT_EQ(S(GetCurrentTabName(result, 7)), "");
}

}  // namespace
