// runtime/dialogs/tests/DialogVariablesTest.cpp
// Dialog items and static variables of another block reached by name from compiled block
// code, the item's own message, the fallback to the user globals, and equation statics.
#include <gtest/gtest.h>

#include <bit>

#include "blockcall/BlockMessages.h"
#include "runtime/dialogs/DialogVariables.h"
#include "runtime/dialogs/EquationStatics.h"
#include "runtime/dialogs/tests/DialogFixture.h"
#include "model/blocks/BlockDialogView.h"

namespace dialogtest {
namespace {

constexpr int16_t kSimulate = 6;

// Items: number field, text table 5 x 3, meter, text field of 32 bytes, static text,
// check box, and the equation statics' table.
const std::vector<modeltest::MstaItem> kItems = {
    {5, 1, "amount"}, {13, 2, "names", 5, 3}, {4, 3, "gauge"}, {8, 4, "title", 32},
    {9, 5, "caption"}, {2, 6, "check"},       {7, 7, "EquationStaticValues", 1, 100},
};

// Statics: heard (0), total (4), note (12), grid (268, 2 x 3 reals), got (316), text (324),
// low (580), back (584).
const char* const kSource =
    "INTEGER heard; REAL total; STRING note; REAL grid[2][3]; REAL got; STRING text; INTEGER low; REAL back;\r"
    "on amount { heard += 1; }\r"
    "on checkdata { EquationSetStatic(100, 2.0); back = EquationGetStatic(-1); }\r"
    "on title { userAbort(); heard = 50; }\r"
    "on abortdialogmessage { heard += 7; }\r"
    "on simulate {\r"
    "  SetDialogVariable(1, \"amount\", \"2.5\", 0, 0);\r"
    "  SetDialogVariableNoMsg(1, \"names\", \"abcdefghijklmnopqrst\", 2, 1);\r"
    "  text = GetDialogVariable(1, \"names\", 2, 1);\r"
    "  got = strToReal(GetDialogVariable(1, \"amount\", 0, 0));\r"
    "  SetDialogVariable(1, \"total\", \"7.25\", 0, 0);\r"
    "  SetDialogVariableNoMsg(1, \"grid\", \"4.5\", 1, 2);\r"
    "  SetDialogVariable(1, \"note\", \"hello\", 0, 0);\r"
    "  SetDialogVariable(1, \"check\", \"65537\", 0, 0);\r"
    "  low = strToReal(GetDialogVariable(1, \"check\", 0, 0));\r"
    "  EquationSetStatic(5, 0.1);\r"
    "  back = EquationGetStatic(5);\r"
    "}";

constexpr int32_t kHeard = 0, kTotal = 4, kNote = 12, kGrid = 268, kGot = 316, kText = 324, kCheck = 580,
                  kBack = 584;

class DialogVariablesTest : public CompiledBlocks {
protected:
    void SetUp() override {
        CompiledBlocks::SetUp();
        AddCompiled("Eq", kSource, kItems);
        Ready();
        a_ = PlaceBlock("Eq");
        b_ = PlaceBlock("Eq");
    }
    std::string Get(int32_t block, const std::string& name, int32_t row = 0, int32_t column = 0) {
        Str255 result;
        GetDialogVariable(result, block, PText(name).s, row, column);
        return Text(result);
    }
    void Set(int32_t block, const std::string& name, const std::string& value, int32_t row = 0, int32_t column = 0) {
        SetDialogVariableNoMsg(block, PText(name).s, PText(value).s, row, column);
    }
    CBlock* a_ = nullptr;
    CBlock* b_ = nullptr;
};

TEST_F(DialogVariablesTest, BlockCodeSetsAndReadsAnotherBlocksItemsAndStatics) {
    ASSERT_FALSE(Send(a_, kSimulate));
    EXPECT_TRUE(errors_.None());
    // The number field's own message ran in the target only, once.
    EXPECT_EQ(Static<int32_t>(b_, kHeard), 1);
    EXPECT_EQ(Static<int32_t>(a_, kHeard), 0);
    EXPECT_EQ(Get(1, "amount"), "2.5");
    EXPECT_EQ(Static<double>(a_, kGot), 2.5);
    // A text-table cell keeps 15 characters; it is cell 2 x 3 + 1 of the table.
    EXPECT_EQ(StaticText(a_, kText), "abcdefghijklmno");
    EXPECT_EQ(Get(1, "names", 2, 1), "abcdefghijklmno");
    // Static variables of the target, no message for them.
    EXPECT_EQ(Static<double>(b_, kTotal), 7.25);
    EXPECT_EQ(Static<double>(b_, kGrid + 8 * (1 * 3 + 2)), 4.5);
    EXPECT_EQ(StaticText(b_, kNote), "hello");
    // A check box keeps the low 16 bits.
    EXPECT_EQ(Static<int32_t>(a_, kCheck), 1);
    // Equation statics of the calling block itself: 0.1 comes back as it went.
    EXPECT_EQ(Static<double>(a_, kBack), 0.1);
    EXPECT_EQ(Get(0, "EquationStaticValues", 0, 5), "0.1");
    EXPECT_EQ(Get(1, "EquationStaticValues", 0, 5), "");
}

TEST_F(DialogVariablesTest, ItemKindsAsText) {
    Set(1, "gauge", "3.5", 0, 2);
    Set(1, "title", std::string(40, 'x'));
    Set(1, "amount", "no number");
    Set(1, "caption", "shown");
    struct Case {
        const char* name;
        int32_t row, column;
        std::string text;
    };
    const Case cases[] = {
        {"gauge", 0, 2, "3.5"},
        {"title", 0, 0, std::string(31, 'x')},    // the field keeps 32 bytes
        {"amount", 0, 0, ""},                     // NoValue reads as the empty text
        {"caption", 0, 0, "Label 5"},             // the label defined for the item
        {"check", 0, 0, "0"},
        {"AMOUNT", 9, 9, ""},                     // names ignore case; a number has no cells
        {"nothing", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Get(1, c.name, c.row, c.column), c.text);
    }
    EXPECT_TRUE(errors_.None());
}

TEST_F(DialogVariablesTest, CellsOutsideTheirItemAreErrors) {
    struct Case {
        const char* name;
        int32_t row, column;
        int32_t error;
    };
    const Case cases[] = {
        {"gauge", 1, 0, kErrMeterCell},  {"gauge", 0, 3, kErrMeterCell},   {"names", 5, 0, kErrTableCell},
        {"names", 0, 3, kErrTableCell},  {"names", -1, 0, kErrTableCell},  {"total", 0, 1, kErrStaticElement},
        {"grid", 2, 0, kErrStaticElement}, {"grid", 0, -1, kErrStaticElement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.row << "," << c.column);
        errors_.Clear();
        EXPECT_EQ(Get(1, c.name, c.row, c.column), "");
        EXPECT_EQ(errors_.Only(), c.error);
        errors_.Clear();
        const uint32_t context = myEveryRa4 = 0x1234;
        Set(1, c.name, "1", c.row, c.column);
        EXPECT_EQ(errors_.Only(), c.error);
        EXPECT_EQ(myEveryRa4, context);   // the caller's context is back before the error
    }
    myEveryRa4 = 0;
    // Equation statics take indexes 0 to 99 only.
    for (int32_t index : {-1, 100}) {
        SCOPED_TRACE(index);
        errors_.Clear();
        EquationSetStatic(index, 1.0);
        EXPECT_EQ(errors_.Only(), kErrStaticIndex);
        errors_.Clear();
        EquationGetStatic(index);
        EXPECT_EQ(errors_.Only(), kErrStaticIndex);
    }
}

TEST_F(DialogVariablesTest, BlockCodeGivingAStaticIndexOutside0To99IsError222) {
    Send(a_, CHECKDATA);
    ASSERT_EQ(runtime::test::ErrorRecorder::Errors().size(), 2u);
    for (const runtime::test::RaisedError& e : runtime::test::ErrorRecorder::Errors()) EXPECT_EQ(e.number, kErrStaticIndex);
}

// A handler that stops ends its call; the block then hears ABORTDIALOGMESSAGE, and the
// value stays set.
TEST_F(DialogVariablesTest, AStoppedItemMessageIsFollowedByAbortDialogMessage) {
    SetDialogVariable(1, PText("title").s, PText("stop").s, 0, 0);
    EXPECT_EQ(Static<int32_t>(b_, kHeard), 7);
    EXPECT_EQ(Get(1, "title"), "stop");
    EXPECT_EQ(myEveryRa4, 0u);
    EXPECT_FALSE(gAnimationOn);   // switched on for the message only
}

TEST_F(DialogVariablesTest, NamesThatAreNoItemFallBackToTheUserGlobals) {
    globals.GLOBAL0_9[3] = 0.0;
    // No such block: the name is a user global.
    SetDialogVariable(7, PText("GLOBAL3").s, PText("1.5").s, 0, 0);
    EXPECT_EQ(globals.GLOBAL0_9[3], 1.5);
    EXPECT_EQ(Get(7, "global3"), "1.5");
    // An item whose value is empty reads the global of that name instead.
    EXPECT_EQ(Get(1, "GLOBAL3"), "");   // a static-variable table without the name
    // A block type with statics but without that name: writing does nothing.
    Set(1, "GLOBAL3", "9");
    EXPECT_EQ(globals.GLOBAL0_9[3], 1.5);
    EXPECT_TRUE(errors_.None());
}

TEST_F(DialogVariablesTest, TheItemsPanesAreToldWhatChanged) {
    struct Told {
        int32_t item;
        std::string text;
    };
    static std::vector<Told> told;
    told.clear();
    class Clones : public BlockDialogView {
    public:
        void UpdatePaneList(CBlock*, int16_t item, void* value) override {
            told.push_back({item, item == 5 || item == 2 ? Text(static_cast<unsigned char*>(value)) : ""});
        }
    } clones;
    SetBlockDialogView(clones);
    Set(1, "caption", "shown");
    Set(1, "names", "cell", 1, 1);
    Set(1, "total", "3");   // a static variable: no pane
    ResetBlockDialogView();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].item, 5);
    EXPECT_EQ(told[0].text, "shown");
    EXPECT_EQ(told[1].item, 2);
    EXPECT_EQ(told[1].text, "cell");
}

// A block's own static text and button read by name in its code: their titles in the item
// list, whatever the static text shows now.
class DialogItemTitles : public CompiledBlocks {
protected:
    void SetUp() override {
        CompiledBlocks::SetUp();
        AddCompiled("Titles",
                    "STRING shown, pressed; INTEGER same;\r"
                    "on simulate { shown = caption; pressed = OK + \"!\"; same = caption == \"Label 3\"; }",
                    {{1, 1, "OK"}, {1, 2, "Cancel"}, {9, 3, "caption"}, {5, 4, "amount"}});
        Ready();
        b_ = PlaceBlock("Titles");
    }
    CBlock* b_ = nullptr;
};

TEST_F(DialogItemTitles, BlockCodeReadsItsOwnStaticTextAndButtonTitles) {
    SetDialogVariableNoMsg(0, PText("caption").s, PText("now shown").s, 0, 0);
    EXPECT_FALSE(Send(b_, kSimulate));
    EXPECT_TRUE(errors_.None()) << "run-time error " << errors_.Only();
    EXPECT_EQ(StaticText(b_, 0), "Label 3");
    EXPECT_EQ(StaticText(b_, 256), "Label 1!");
    EXPECT_EQ(Static<int32_t>(b_, 512), 1);
}

}  // namespace
}  // namespace dialogtest
