// The slider, switch and meter blocks: their values and connectors message by message,
// placing them, a run of a model in which a slider drives a meter, and that model
// through its file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "blockcall/BlockMessages.h"
#include "blockcall/GlobalsRecord.h"
#include "modelwindow/controls/ControlBlocks.h"
#include "modelwindow/controls/ControlTypes.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "model/blocks/PlaceBlocks.h"
#include "model/files/ModelFile.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/NetRec2.h"
#include "model/blocks/BlockCallState.h"
#include "runtime/dialogs/DialogVariables.h"
#include "testsupport/Failures.h"
#include "testsupport/PascalStrings.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"

namespace {

class ControlBlocks : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        UseResFile(refNum_);
        InitGlobals();
        InstallControlBlocks();
        ws_ = NewSheet();
    }
    void TearDown() override {
        for (CWorkSht*& ws : sheets_) __ForgetObject(ws);
        ProgramResourcesTest::TearDown();
    }
    CWorkSht* NewSheet() {
        auto* ws = new CWorkSht;
        ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        sheets_.push_back(ws);
        return ws;
    }
    template <typename T>
    T* Place(int32_t command, Point where = {0, 0}) {
        auto* block = static_cast<T*>(MakeControlBlock(command, ws_, where));
        block->PutInBlockLists(false);
        block->CallMod(CREATEBLOCK, false, true);
        return block;
    }
    unsigned char Connect(CWorkShtObj* a, int conA, CWorkShtObj* b, int conB) {
        NetRec2 w = {kPlainConnection, a, b, static_cast<uint8_t>(conA), static_cast<uint8_t>(conB), 0};
        return ws_->MakeCon(&w, false);
    }
    static std::vector<CWorkShtObj*> Objects(CWorkSht* ws) {
        std::vector<CWorkShtObj*> all;
        for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
            if (CObject* o = ws->objects->NthItem(i)) all.push_back(static_cast<CWorkShtObj*>(o));
        return all;
    }

    CWorkSht* ws_ = nullptr;
    std::vector<CWorkSht*> sheets_;
};

TEST_F(ControlBlocks, ANewSliderPutsItsThreeValuesOnItsConnectors) {
    auto* slider = Place<CBlockSlider>(1301);
    slider->CallMod(INITSIM, false, true);
    EXPECT_EQ(slider->GetIndexedConVal(0), 0.0);
    EXPECT_EQ(slider->GetIndexedConVal(1), 1.0);
    EXPECT_EQ(slider->GetIndexedConVal(2), 0.5);
    EXPECT_EQ(slider->objKind, kObjControl);
    EXPECT_EQ(slider->GetConInOut(2), 1);
    Str255 name;
    slider->GetTypeName(name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Slider");
}

// Block code reads and writes a control's values by its item name, as it does a library
// block's dialog items: the slider's three values by column, the switch's position.
TEST_F(ControlBlocks, BlockCodeReadsAndWritesAControlByItsItemName) {
    auto* slider = Place<CBlockSlider>(1301);
    auto* toggle = Place<CBlockSwitch>(1302);
    gActiveModelWorkSht = ws_;
    struct Read {
        int32_t block;
        const char* name;
        int32_t column;
        const char* text;
    };
    const Read reads[] = {
        {0, "Slider", 0, "0"}, {0, "Slider", 1, "1"}, {0, "slider", 2, "0.5"},   // any letter case
        {1, "Switch", 0, "0"},
        {0, "Meter", 0, ""},   // not an item of the slider
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(testing::Message() << r.name << " column " << r.column);
        Str255 result;
        EXPECT_EQ(testsupport::Text(GetDialogVariable(result, r.block, testsupport::PName(r.name).s, 0, r.column)), r.text);
    }

    // Writing the value with its message puts it on the slider's value connector at once,
    // as dragging the thumb does; without the message only the value changes.
    SetDialogVariable(0, testsupport::PName("Slider").s, testsupport::PName("0.8").s, 0, 2);
    EXPECT_EQ(reinterpret_cast<SliderValues*>(slider->Values())->value, 0.8);
    EXPECT_EQ(slider->GetIndexedConVal(2), 0.8);
    SetDialogVariableNoMsg(0, testsupport::PName("Slider").s, testsupport::PName("3").s, 0, 1);
    EXPECT_EQ(reinterpret_cast<SliderValues*>(slider->Values())->maximum, 3.0);
    EXPECT_EQ(slider->GetIndexedConVal(1), 1.0);
    Str255 result;
    EXPECT_EQ(testsupport::Text(GetDialogVariable(result, 0, testsupport::PName("Slider").s, 0, 1)), "3");

    SetDialogVariable(1, testsupport::PName("Switch").s, testsupport::PName("1").s, 0, 0);
    EXPECT_EQ(reinterpret_cast<SwitchValues*>(toggle->Values())->position, 1);
    EXPECT_EQ(toggle->GetIndexedConVal(0), 1.0);
    gActiveModelWorkSht = nullptr;
}

// Each row is one step: the two inputs, whether the user turns the switch off before the
// step, and the position after it.
TEST_F(ControlBlocks, TheSwitchActsOnRisingEdgesOnly) {
    struct Step { double off, on; bool userOff; int16_t position; };
    const Step steps[] = {
        {0, 0, false, 0},
        {0, 1, false, 1},     // on input rises: on
        {0, 1, true, 0},      // held high, turned off by the user: stays off
        {0, 1, false, 0},
        {0, 0.4, false, 0},   // below 0.5: the latch opens
        {0, 0.5, false, 1},   // exactly 0.5 is high
        {1, 0.5, false, 0},   // off input rises: off
        {0, 0, false, 0},
        {1, 1, false, 1},     // both rise at once: ends on
    };
    auto* sw = Place<CBlockSwitch>(1302);
    auto* values = reinterpret_cast<SwitchValues*>(sw->Values());
    sw->CallMod(CHECKDATA, false, true);
    int row = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(row++);
        if (s.userOff) values->position = 0;
        sw->SetIndexedConVal(1, s.off);
        sw->SetIndexedConVal(2, s.on);
        sw->CallMod(SIMULATE, false, true);
        EXPECT_EQ(values->position, s.position);
        EXPECT_EQ(sw->GetIndexedConVal(0), double(s.position));
    }
}

// Which connectors are wired decides which values the meter takes from them.
TEST_F(ControlBlocks, TheMeterTakesOnlyTheValuesOfItsWiredConnectors) {
    struct Case { bool wired[3]; double expect[3]; };
    const Case cases[] = {
        {{false, false, true}, {0, 1, 7}},
        {{true, true, true}, {-5, 5, 7}},
        {{false, false, false}, {0, 1, 0}},
        {{true, false, true}, {-5, 1, 7}},
    };
    const double onConnectors[3] = {-5, 5, 7};
    for (const Case& c : cases) {
        auto* meter = Place<CBlockMeter>(1303);
        // CHECKDATA sees 1 on wired connectors and 0 on the others.
        for (int k = 0; k < 3; ++k) meter->SetIndexedConVal(k, c.wired[k] ? 1 : 0);
        meter->CallMod(CHECKDATA, false, true);
        for (int k = 0; k < 3; ++k) meter->SetIndexedConVal(k, onConnectors[k]);
        meter->CallMod(INITSIM, false, true);
        auto* values = reinterpret_cast<MeterValues*>(meter->Values());
        EXPECT_EQ(values->minimum, c.expect[0]);
        EXPECT_EQ(values->maximum, c.expect[1]);
        EXPECT_EQ(values->value, c.expect[2]);
    }
}

TEST_F(ControlBlocks, TheControlCommandsPlaceTheirBlocks) {
    CWorkShtObj* slider = ws_->NewControl(1301);
    CWorkShtObj* sw = ws_->NewControl(1302);
    CWorkShtObj* meter = ws_->NewControl(1303);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(sw, nullptr);
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(member(slider, CBlockSlider));
    EXPECT_TRUE(member(sw, CBlockSwitch));
    EXPECT_TRUE(member(meter, CBlockMeter));
    Rect r;
    meter->GetModWhere(&r, false, true);
    EXPECT_EQ(r.right - r.left, 99);
    EXPECT_EQ(r.bottom - r.top, 46);
    EXPECT_EQ(reinterpret_cast<SliderValues*>(static_cast<CBlockSlider*>(slider)->Values())->value, 0.5);
    EXPECT_EQ(ws_->NewControl(1304), nullptr);
}

TEST_F(ControlBlocks, ASliderDrivesAMeterInARunAndThroughTheModelFile) {
    auto* slider = static_cast<CBlockSlider*>(ws_->NewControl(1301));
    auto* meter = static_cast<CBlockMeter*>(ws_->NewControl(1303));
    meter->Move(200, 0, false);
    ws_->UnselectAll();
    reinterpret_cast<SliderValues*>(slider->Values())->value = 0.25;
    ASSERT_TRUE(Connect(slider, 2, meter, 2));
    RunSetupValues setup;
    setup.endTime = 2;
    setup.numSteps = 3;
    setup.randomSeed = 1;
    EXPECT_FALSE(RunSimulation(ws_, setup));
    auto* shown = reinterpret_cast<MeterValues*>(meter->Values());
    EXPECT_EQ(shown->value, 0.25);
    EXPECT_EQ(shown->minimum, 0.0);   // not wired: its own
    EXPECT_EQ(shown->maximum, 1.0);

    const std::string first = testsupport::TempPath("controls.mok");
    const std::string second = testsupport::TempPath("controls-again.mok");
    WriteModelFile(first, ws_, ModelDocument());
    ModelDocument doc;
    CWorkSht* read = nullptr;
    ASSERT_EQ(testsupport::FailureOf([&] { read = ReadModelFile(first, &doc); }), 0);
    ASSERT_NE(read, nullptr);
    sheets_.push_back(read);
    CBlockSlider* readSlider = nullptr;
    CBlockMeter* readMeter = nullptr;
    for (CWorkShtObj* o : Objects(read)) {
        if (member(o, CBlockSlider)) readSlider = static_cast<CBlockSlider*>(o);
        if (member(o, CBlockMeter)) readMeter = static_cast<CBlockMeter*>(o);
    }
    ASSERT_NE(readSlider, nullptr);
    ASSERT_NE(readMeter, nullptr);
    EXPECT_EQ(readSlider->itsVocab, gBlockSliderVocab);
    EXPECT_EQ(reinterpret_cast<SliderValues*>(readSlider->Values())->value, 0.25);
    EXPECT_EQ(reinterpret_cast<MeterValues*>(readMeter->Values())->value, 0.25);

    // What reading works out again (connection states, numbering) is settled after one
    // reading: from then on the file comes back byte for byte.
    WriteModelFile(second, read, doc);
    ModelDocument againDoc;
    CWorkSht* again = nullptr;
    ASSERT_EQ(testsupport::FailureOf([&] { again = ReadModelFile(second, &againDoc); }), 0);
    sheets_.push_back(again);
    const std::string third = testsupport::TempPath("controls-third.mok");
    WriteModelFile(third, again, againDoc);
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytes(second), bytes(third));

    reinterpret_cast<SliderValues*>(readSlider->Values())->value = 0.75;
    EXPECT_FALSE(RunSimulation(read, setup));
    EXPECT_EQ(reinterpret_cast<MeterValues*>(readMeter->Values())->value, 0.75);

}

}  // namespace
