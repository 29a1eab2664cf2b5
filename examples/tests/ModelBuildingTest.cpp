// examples/tests/ModelBuildingTest.cpp
// A block whose code builds a model from nothing with the model-building functions: the
// model it makes (blocks, places, values, connections) and its run equal the same model
// put together by hand; and what those functions refuse or do not find.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/Program.h"
#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "examples/SampleProgram.h"
#include "framework/core/CKorvanArray.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/RunFlags.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "runtime/dialogs/DialogVariables.h"
#include "runtime/messages/BlockNumbers.h"
#include "runtime/modelbuilding/ModelBuilding.h"
#include "testsupport/HeadlessDesktop.h"
#include "toolbox/dialogs/AlertLog.h"
#include "testsupport/PascalStrings.h"
#include "testsupport/TempPath.h"
#include "tools/vorlc/LibraryWriter.h"

namespace {

// Places two constants, their product, its integral and a display, sets their values and
// wires them, all when its check box "Build" is set.
constexpr const char* kBuilderSource =
    "integer first, second, product, total, shown;\r"
    "on Build\r{\r"
    "    first = PlaceBlock(\"Constant\", \"Sample.lik\", 20, 30, -1, 0);\r"
    "    second = PlaceBlock(\"Constant\", \"sample.LIK\", 0, 60, first, 3);\r"
    "    product = PlaceBlock(\"Multiply\", \"Sample.lik\", 80, 0, first, 2);\r"
    "    total = PlaceBlock(\"Integrator\", \"Sample.lik\", 80, 0, product, 2);\r"
    "    shown = PlaceBlock(\"Display\", \"Sample.lik\", 80, 0, total, 2);\r"
    "    SetDialogVariable(first, \"ConstantValue\", \"2\", 0, 0);\r"
    "    SetDialogVariable(second, \"ConstantValue\", \"3.5\", 0, 0);\r"
    "    SetDialogVariable(product, \"Gain\", \"1\", 0, 0);\r"
    "    SetDialogVariable(total, \"InitialValue\", \"10\", 0, 0);\r"
    "    MakeConnection(first, 0, product, 0);\r"
    "    MakeConnection(second, 0, product, 1);\r"
    "    MakeConnection(product, 2, total, 0);\r"
    "    MakeConnection(total, 1, shown, 0);\r"
    "}\r";

// Clears itself, with or without Undo, or the block after it, when a check box is set.
constexpr const char* kRemoverSource =
    "integer answer;\r"
    "on Self\r{\r    answer = ClearBlock(MyBlockNumber());\r}\r"
    "on SelfUndo\r{\r    answer = ClearBlockUndo(MyBlockNumber());\r}\r"
    "on Next\r{\r    answer = ClearBlock(MyBlockNumber() + 1);\r}\r";

// Fixture for the tests of the building functions, which take no worksheet argument and act on
// gActiveModelWorkSht, so a test sets that before calling them. SetUp opens the sample library and
// compiles two more, one block type each, into a scratch folder. Tests set off that compiled code
// by setting a check box. Worksheets come from NewWorksheet and are released in TearDown.
class ModelBuilding : public testing::Test {
protected:
    // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs and so must
    // cope with a setup that got only part of the way.
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        const std::string sample = folder_.Path("Sample.lik");
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", sample);
        ASSERT_NE(sample::OpenSampleLibrary(sample), nullptr);
        vorlc::BlockTypeFiles builder;
        builder.libraryPath = folder_.Path("Builder.lik");
        builder.blockName = "Builder";
        builder.source = kBuilderSource;
        builder.sourceName = "Builder.vorl";
        vorlc::DialogItem build;
        // The middle part, "Build", is the name that `on Build` in the source answers to and that
        // the test passes to SetDialogVariable.
        ASSERT_TRUE(vorlc::ParseDialogItem("check:Build:Build the model", build));
        builder.items = {build};
        ASSERT_EQ(vorlc::CompileIntoLibrary(builder), "");
        ASSERT_NE(sample::OpenSampleLibrary(builder.libraryPath), nullptr);
        vorlc::BlockTypeFiles remover;
        remover.libraryPath = folder_.Path("Remover.lik");
        remover.blockName = "Remover";
        remover.source = kRemoverSource;
        remover.sourceName = "Remover.vorl";
        // Self, SelfUndo and Next must match the `on` handlers in kRemoverSource.
        for (const char* item : {"check:Self:Clear me", "check:SelfUndo:Clear me with Undo", "check:Next:Clear the next"}) {
            vorlc::DialogItem parsed;
            ASSERT_TRUE(vorlc::ParseDialogItem(item, parsed));
            remover.items.push_back(parsed);
        }
        ASSERT_EQ(vorlc::CompileIntoLibrary(remover), "");
        ASSERT_NE(sample::OpenSampleLibrary(remover.libraryPath), nullptr);
    }
    // Undoes SetUp in reverse: worksheets go first, while the libraries that hold their blocks'
    // types are still open, and the program goes last.
    void TearDown() override {
        for (CWorkSht* ws : sheets_) ws->Dispose();
        gActiveModelWorkSht = nullptr;
        // A test that stops at a failed ASSERT while it has this set would otherwise leave the
        // next test in a run.
        gSimulation = false;
        sample::CloseLibraries();
        testsupport::StopHeadlessDesktop();
        program_.reset();
    }
    // Returns an empty worksheet that sheets_ keeps for TearDown, so callers must not dispose of
    // it. It does not become the active model.
    CWorkSht* NewWorksheet() {
        auto* ws = new CWorkSht;
        ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        sheets_.push_back(ws);
        return ws;
    }
    // The model as the builder's code makes it, without the builder.
    CWorkSht* BuildByHand() {
        CWorkSht* ws = NewWorksheet();
        // A Point is vertical first, so top 30 and left 20 here match the 20, 30 in the builder's
        // source, where PlaceBlock takes horizontal first.
        CBlock* first = sample::PlaceBlock(ws, "Constant", Point{30, 20}, "");
        const Rect& f = first->modWhere;
        // Offset 0, 60 with `where` 3 counts from the reference block's bottom left corner;
        // `where` 2, used for the next three blocks, counts from its top right. The sum is an int,
        // and the braces of Point refuse to narrow it without the cast.
        CBlock* second = sample::PlaceBlock(ws, "Constant", Point{static_cast<int16_t>(f.bottom + 60), f.left}, "");
        CBlock* product = sample::PlaceBlock(ws, "Multiply", Point{f.top, static_cast<int16_t>(f.right + 80)}, "");
        const Rect& p = product->modWhere;
        CBlock* total = sample::PlaceBlock(ws, "Integrator", Point{p.top, static_cast<int16_t>(p.right + 80)}, "");
        const Rect& t = total->modWhere;
        CBlock* shown = sample::PlaceBlock(ws, "Display", Point{t.top, static_cast<int16_t>(t.right + 80)}, "");
        EXPECT_TRUE(sample::SetNumber(first, "ConstantValue", 2));
        EXPECT_TRUE(sample::SetNumber(second, "ConstantValue", 3.5));
        EXPECT_TRUE(sample::SetNumber(product, "Gain", 1));
        EXPECT_TRUE(sample::SetNumber(total, "InitialValue", 10));
        // Connectors count from 0: Multiply takes inputs at 0 and 1 and gives its product at 2,
        // and the Integrator takes 0 and gives 1.
        EXPECT_TRUE(sample::Connect(ws, first, 0, product, 0));
        EXPECT_TRUE(sample::Connect(ws, second, 0, product, 1));
        EXPECT_TRUE(sample::Connect(ws, product, 2, total, 0));
        EXPECT_TRUE(sample::Connect(ws, total, 1, shown, 0));
        return ws;
    }

    // What makes two models the same: each block's type and frame, in placing order, and
    // every wire as (block, connector) pairs by those positions.
    using Wire = std::tuple<int, int, int, int>;
    struct Shape {
        // Entry i of types and entry i of frames describe the same block, and i is also the number
        // a Wire uses for it.
        std::vector<std::string> types;
        std::vector<Rect> frames;
        std::vector<Wire> wires;
    };
    // Leaves out the Builder and whatever is not a library block, then numbers the rest from 0.
    // The first Constant is object 2 on the built worksheet and object 1 on the other, yet
    // position 0 in both shapes, so the two can be compared directly.
    static Shape ShapeOf(CWorkSht* ws) {
        Shape s;
        std::vector<CWorkShtObj*> blocks;
        // NthItem counts from 1 and may give null for an empty slot, hence the test before use.
        for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i) {
            auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
            if (o == nullptr || o->objKind != kObjLibraryBlock) continue;
            // A Pascal string: byte 0 holds the length and the characters follow without a closing
            // zero.
            const unsigned char* name = static_cast<CBlock*>(o)->itsVocab->vocabName;
            const std::string type(reinterpret_cast<const char*>(name + 1), name[0]);
            if (type == "Builder") continue;
            blocks.push_back(o);
            s.types.push_back(type);
            s.frames.push_back(o->modWhere);
        }
        // Turns an object into its position. One that was left out gives blocks.size(), so a stray
        // wire to the Builder would show up as block 5 and not be lost.
        auto at = [&](CWorkShtObj* o) { return int(std::find(blocks.begin(), blocks.end(), o) - blocks.begin()); };
        for (int32_t n = 1; n <= ws->nets->GetNumItems(); ++n) {
            auto* net = static_cast<CNetList*>(ws->nets->NthItem(n));
            for (int32_t i = 1; net != nullptr && i <= net->GetNumItems(); ++i) {
                NetRec2 w;
                net->GetNet(i, &w);
                s.wires.emplace_back(at(w.objA), w.conA, at(w.objB), w.conB);
            }
        }
        // Wires are gathered net by net; sorting makes the comparison independent of the order in
        // which they are stored.
        std::sort(s.wires.begin(), s.wires.end());
        return s;
    }
    // The step count includes the start: times 0, 1, 2, 3 and 4 make 5 steps for an end time of 4.
    static RunSetupValues FourSteps() {
        RunSetupValues setup;
        setup.startTime = 0.0;
        setup.endTime = 4.0;
        setup.numSteps = 5;
        setup.deltaTime = 1.0;
        setup.numSims = 1;
        return setup;
    }

    std::unique_ptr<Program> program_;
    // Made before SetUp and destroyed after TearDown, so the folder outlasts the open libraries
    // copied or compiled into it.
    const testsupport::TempFolder folder_{"building"};
    std::vector<CWorkSht*> sheets_;
};

TEST_F(ModelBuilding, ABlocksCodeBuildsTheModelAUserWouldBuildByHand) {
    CWorkSht* built = NewWorksheet();
    CBlock* builder = sample::PlaceBlock(built, "Builder", Point{200, 20}, "Builder");
    ASSERT_NE(builder, nullptr);
    gActiveModelWorkSht = built;
    // The Builder was placed first, so its block number is 0. Setting its check box runs `on
    // Build` before this call returns, as the count on the next line relies on.
    SetDialogVariable(0, testsupport::PName("Build").s, testsupport::PName("1").s, 0, 0);
    ASSERT_EQ(built->objects->GetNumItems(), 6);

    CWorkSht* byHand = BuildByHand();
    const Shape a = ShapeOf(built), b = ShapeOf(byHand);
    // Checked against a written list first, since two empty shapes would also equal each other.
    ASSERT_EQ(a.types, (std::vector<std::string>{"Constant", "Constant", "Multiply", "Integrator", "Display"}));
    EXPECT_EQ(a.types, b.types);
    // The loop indexes both vectors by a's size, so a difference in length must stop the test
    // here.
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.frames[i].top, b.frames[i].top);
        EXPECT_EQ(a.frames[i].left, b.frames[i].left);
        EXPECT_EQ(a.frames[i].bottom, b.frames[i].bottom);
        EXPECT_EQ(a.frames[i].right, b.frames[i].right);
    }
    EXPECT_EQ(a.wires.size(), 4u);
    EXPECT_EQ(a.wires, b.wires);

    // Both run to the same values: the integral at time 4, 10 and 2 x 3.5 for each of the
    // 4 steps before it.
    RunSetupValues setup = FourSteps();
    gActiveModelWorkSht = built;
    // RunSimulation gives true when the run was stopped, so false means it reached the end.
    EXPECT_FALSE(RunSimulation(built, setup));
    // The Display is object 6 here because the Builder takes the first place; on the worksheet
    // made by hand it is object 5.
    const double builtShown = sample::StaticReal(static_cast<CBlock*>(built->objects->NthItem(6)), sample::kShownValue);
    setup = FourSteps();
    gActiveModelWorkSht = byHand;
    EXPECT_FALSE(RunSimulation(byHand, setup));
    const double handShown = sample::StaticReal(static_cast<CBlock*>(byHand->objects->NthItem(5)), sample::kShownValue);
    // The same blocks in the same order must give the same bits, so this comparison allows no
    // tolerance; the next one, against 10 + 4 * 7 = 38, allows for rounding.
    EXPECT_EQ(builtShown, handShown);
    EXPECT_DOUBLE_EQ(builtShown, 10 + 4 * 7.0);
}

// A palette of two colours equally far from pure red, and black everywhere else.
class TwoReds : public WorksheetView {
public:
    // Entries 5 and 9 miss pure red by 0x1000, one in green and the other in blue. Black misses it
    // by 0xFFFF, so only these two compete.
    RGBColor GetColor(int32_t i) override {
        if (i == 5) return RGBColor{0xFFFF, 0x1000, 0};
        if (i == 9) return RGBColor{0xFFFF, 0, 0x1000};
        return RGBColor{0, 0, 0};
    }
};

// The steps build on each other. BuildByHand gives block numbers 0 and 1 to the Constants, 2 to
// Multiply, 3 to the Integrator and 4 to the Display. The Tank added here becomes 5, is wired, cut
// loose, moved and at last cleared.
TEST_F(ModelBuilding, RefusalsAndWhatIsNotFound) {
    CWorkSht* ws = BuildByHand();
    gActiveModelWorkSht = ws;
    CWorkSht* other = NewWorksheet();   // shares nothing with the model
    (void)other;

    // A library of that name that lacks the block type places nothing.
    EXPECT_EQ(PlaceBlock(testsupport::PName("Tank").s, testsupport::PName("Builder.lik").s, 0, 0, -1, 0), kBuildNotMade);
    // A library that is not open gets the same answer, and the count below shows that neither
    // attempt left an object behind.
    EXPECT_EQ(PlaceBlock(testsupport::PName("Tank").s, testsupport::PName("None.lik").s, 0, 0, -1, 0), kBuildNotMade);
    EXPECT_EQ(ws->objects->GetNumItems(), 5);
    // Without a reference block the point is absolute, whatever `where` says.
    const int32_t tank = PlaceBlock(testsupport::PName("Tank").s, testsupport::PName("Sample.lik").s, 300, 200, -1, 2);
    // Block numbers start at 0, so the sixth block is 5. Later calls write 5 outright for the
    // Tank, which is why this must hold before going on.
    ASSERT_EQ(tank, 5);
    EXPECT_EQ(ws->objects->GetNumItems(), 6);
    // The list counts from 1 and block numbers from 0, hence the added 1.
    CWorkShtObj* t = static_cast<CWorkShtObj*>(ws->globalBlocks->NthItem(tank + 1));
    EXPECT_EQ(t->modWhere.left, 300);
    EXPECT_EQ(t->modWhere.top, 200);

    // One call of MakeConnection: block and connector of both ends, and the number of wires it
    // should report as made.
    struct Case {
        const char* what;
        int32_t b1, c1, b2, c2, made;
    };
    const Case cases[] = {
        {"connector equal to the count", 0, 1, 2, 0, 0},
        {"no such block", 0, 0, 42, 0, 0},
        {"negative connector", 0, -1, 2, 0, 0},
        {"a new wire", 0, 0, 5, 0, 1},
    };
    // The last case leaves a wire from the first Constant to the Tank, which ClearConnection cuts
    // further down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MakeConnection(c.b1, c.c1, c.b2, c.c2), c.made);
    }
    // Selecting and cutting find the wires between two connectors.
    EXPECT_EQ(SelectConnection(0, 0, 2, 0), 1);
    ASSERT_NE(ws->selectedWires, nullptr);
    EXPECT_EQ(ws->selectedWires->GetNumItems(), 1);
    // Block 0 reaches block 3 only by way of Multiply; a path through another block does not count
    // as a connection.
    EXPECT_EQ(SelectConnection(0, 0, 3, 0), 0);
    EXPECT_EQ(ClearConnection(0, 0, 5, 0), 1);
    // The same call again finds nothing, which shows that the first one really removed the wire.
    EXPECT_EQ(ClearConnection(0, 0, 5, 0), 0);

    // Moving follows the frame; a missing block is no error.
    const Rect before = t->modWhere;
    EXPECT_EQ(MoveBlock(tank, 10, -5), 0);
    EXPECT_EQ(t->modWhere.left, before.left + 10);
    EXPECT_EQ(t->modWhere.top, before.top - 5);
    EXPECT_EQ(MoveBlockTo(tank, 40, 400), 0);
    EXPECT_EQ(t->modWhere.left, 40);
    EXPECT_EQ(t->modWhere.top, 400);
    // Unlike ClearBlock, which answers kBuildRefused for a number without a block, moving one
    // gives 0.
    EXPECT_EQ(MoveBlock(77, 1, 1), 0);

    // No pane shows the worksheet; a short array is refused before anything else.
    int32_t rect[4] = {7, 7, 7, 7};
    // Both calls give -1, so it is the untouched 7 that shows nothing was written. The size counts
    // bytes: 12 holds three of the four int32_t values, 16 holds them all.
    EXPECT_EQ(GetWorksheetFrame(0, 1, 3, 4, 12, rect), -1);
    EXPECT_EQ(rect[0], 7);
    EXPECT_EQ(GetWorksheetFrame(0, 1, 3, 4, 16, rect), -1);

    // Equal distances: the lower palette index wins.
    TwoReds palette;
    // The palette is a local of this test; ResetWorksheetView below takes it out of use again.
    SetWorksheetView(palette);
    EXPECT_EQ(runtime::FindColorIndex(0, 65535, 65535), 5);
    EXPECT_EQ(SetConnectionColor(0, 0, 2, 0, 0, 65535, 65535), 1);
    // The ends are filled in with t for the moment and then replaced by blocks 0 and 2.
    // FindNetList finds the net and the place in it by these ends, and GetNet overwrites the
    // record with the stored one. Attributes start at 0, so the 5 checked below can only come from
    // the worksheet.
    NetRec2 wire = {0, t, t, 0, 0, 0};
    wire.objA = static_cast<CWorkShtObj*>(ws->globalBlocks->NthItem(1));
    wire.objB = static_cast<CWorkShtObj*>(ws->globalBlocks->NthItem(3));
    int32_t index = 0;
    CNetList* net = ws->FindNetList(&wire, &index);
    ASSERT_NE(net, nullptr);
    net->GetNet(index, &wire);
    EXPECT_EQ(netattr::ColorIndex(wire.attributes), 5);
    EXPECT_EQ(SetConnectionColor(0, 0, 3, 0, 0, 65535, 65535), 0);
    ResetWorksheetView();

    // During a run the model is not edited, but blocks still move.
    gSimulation = true;
    // Emptied so that the single alert counted below is the one from ClearBlock.
    dialogs::ClearAlertLog();
    EXPECT_EQ(ClearBlock(tank), kBuildRefused);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    std::string shown;
    // An alert's words may be spread over several items, so they are joined before the search.
    for (const dialogs::AlertItem& item : dialogs::AlertLog()[0].alert.items) shown += item.text;
    EXPECT_NE(shown.find("cannot be changed while it runs"), std::string::npos) << shown;
    EXPECT_EQ(PlaceBlock(testsupport::PName("Tank").s, testsupport::PName("Sample.lik").s, 0, 0, -1, 0), kBuildRefused);
    // This wire was cut above and could be made again, so the refusal comes from the run and not
    // from the ends.
    EXPECT_EQ(MakeConnection(0, 0, 5, 0), kBuildRefused);
    EXPECT_EQ(MoveBlock(tank, 1, 0), 0);
    gSimulation = false;
    // The refused calls neither added nor removed an object.
    EXPECT_EQ(ws->objects->GetNumItems(), 6);

    // Cleared: the object and its number go.
    EXPECT_EQ(ClearBlock(tank), 0);
    EXPECT_EQ(ClearBlock(tank), kBuildRefused);
    EXPECT_EQ(runtime::BlockObject(tank), nullptr);
}

// A block's code that clears its own block would free the variables it is still writing:
// refused in words, and the block stays; another block is cleared.
TEST_F(ModelBuilding, ABlockDoesNotClearItself) {
    // The Remover gets number 0 and the Constant 1, the block that `on Next` reaches as
    // MyBlockNumber() + 1.
    CWorkSht* ws = NewWorksheet();
    gActiveModelWorkSht = ws;
    ASSERT_NE(sample::PlaceBlock(ws, "Remover", Point{40, 20}, "Remover"), nullptr);
    ASSERT_NE(sample::PlaceBlock(ws, "Constant", Point{40, 200}, ""), nullptr);
    for (const char* item : {"Self", "SelfUndo"}) {
        SCOPED_TRACE(item);
        dialogs::ClearAlertLog();
        // Runs the handler inside this call; ClearBlock and ClearBlockUndo must both refuse while
        // the block's own code is running.
        SetDialogVariable(0, testsupport::PName(item).s, testsupport::PName("1").s, 0, 0);
        EXPECT_NE(runtime::BlockObject(0), nullptr) << "the block is still there";
        EXPECT_EQ(ws->objects->GetNumItems(), 2);
        std::string shown;
        for (const dialogs::AlertShown& alert : dialogs::AlertLog())
            for (const dialogs::AlertItem& text : alert.alert.items) shown += text.text;
        EXPECT_NE(shown.find("cannot clear itself"), std::string::npos) << shown;
    }
    // Drops the refusals from the loop, so that an empty log at the end means clearing the
    // neighbour raised no alert.
    dialogs::ClearAlertLog();
    SetDialogVariable(0, testsupport::PName("Next").s, testsupport::PName("1").s, 0, 0);
    EXPECT_EQ(runtime::BlockObject(1), nullptr) << "another block is cleared";
    EXPECT_NE(runtime::BlockObject(0), nullptr);
    EXPECT_TRUE(dialogs::AlertLog().empty());
}

}  // namespace
