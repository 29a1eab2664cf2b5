// A model whose adder sits two levels down, inside a hierarchical block inside a
// hierarchical block, runs exactly as the same model with the adder on the worksheet.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "examples/SampleModels.h"
#include "framework/core/CList.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/hblocks/CHBlock.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "model/run/ContextOrder.h"
#include "model/run/ResolvedCalls.h"
#include "model/run/RunLoop.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/memory/Memory.h"

namespace {

constexpr uint8_t kIn = 0, kOut = 1;

// A hierarchical block type of its own with connectors in, in, out, as a block made
// from a selection has.
CVocab* AdderHolderType() {
    CVocab* type = new CVocab;
    int16_t none = 0;
    Str255 name = "\x06" "Summer";
    type->IVocab(name, nullptr, &none, &none);
    const uint8_t directions[] = {kIn, kIn, kOut};
    const int32_t count = 3;
    Handle record = NewHandleClear(parm::kHeaderSize + parm::kConnectorSize * count);
    uint8_t* p = reinterpret_cast<uint8_t*>(*record);
    p[parm::kBlockKind] = parm::kHierarchical;
    parm::Put16(p, parm::kVersion, parm::kCurrentVersion);
    p[parm::kMachineFlags] = 2;
    parm::Put16(p, parm::kNumConnectors, count);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* con = p + parm::kHeaderSize + parm::kConnectorSize * i;
        con[0] = directions[i];
        con[1] = 15;
        const int16_t sides[4] = {int16_t(10 * i), 0, int16_t(10 * i + 8), 8};
        std::memcpy(con + 2, sides, sizeof sides);
    }
    type->res[kVocabPARM] = record;
    type->blockHeader = NewHandle(GetHandleSize(record));
    std::memcpy(*type->blockHeader, *record, static_cast<size_t>(GetHandleSize(record)));
    return type;
}

CVocab* SampleType(const char* name) {
    Str255 pname;
    pname[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(pname + 1, name, pname[0]);
    CVocab* vocab = nullptr;
    for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems(); ++i)
        if (static_cast<CLibrary*>(gLibs->NthItem(i))->FindModName(pname, &vocab, 0)) return vocab;
    return nullptr;
}

bool Wire(CWorkSht* ws, CWorkShtObj* from, int fromCon, CWorkShtObj* to, int toCon) {
    NetRec2 wire = {kPlainConnection, from, to, static_cast<uint8_t>(fromCon), static_cast<uint8_t>(toCon), 0};
    return ws->MakeCon(&wire, false) != 0;
}

// A hierarchical block on `outer` whose contents name its three connectors with connector
// texts and wire them to connectors 0, 1 and 2 of `inside`, which `make` puts into the
// contents.
CHBlock* Holder(CWorkSht* outer, Point where, const std::function<CWorkShtObj*(CWorkSht*)>& make) {
    CHBlock* h = new CHBlock;
    CWorkSht* inner = new CWorkSht;
    inner->IWorkSht(outer->modelDoc, nullptr, outer->valueStore, outer->nodeTrack, outer->globalBlocks);
    h->IHBlock(AdderHolderType(), outer, where, inner);
    inner->parentBlock = h;
    h->PutInBlockLists(false);
    CConTextBlock* texts[3];
    for (int k = 0; k < 3; ++k) {
        texts[k] = new CConTextBlock;
        Rect frame = {int16_t(10 + 40 * k), 10, int16_t(30 + 40 * k), 90};
        texts[k]->ITextBlock(&frame, inner);
        texts[k]->parentCon = static_cast<uint8_t>(k + 1);
        texts[k]->PutInBlockLists(false);
    }
    CWorkShtObj* inside = make(inner);
    h->MakeConTextList();
    EXPECT_TRUE(Wire(inner, texts[0], 0, inside, 0));
    EXPECT_TRUE(Wire(inner, texts[1], 0, inside, 1));
    EXPECT_TRUE(Wire(inner, inside, 2, texts[2], 0));
    ChangedSimOrder(inner, outer, 0);
    return h;
}

class NestedAdder : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        dialogs::ClearAlertLog();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        const std::string library = folder_ + "/Sample.lik";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", library);
        ASSERT_NE(sample::OpenSampleLibrary(library), nullptr);
    }
    void TearDown() override {
        gActiveModelWorkSht = nullptr;
        sample::CloseLibraries();
        testsupport::StopHeadlessDesktop();
        dialogs::ClearAlertLog();
        program_.reset();
    }

    // A constant and a uniform random draw summed, the sum integrated, both shown. With
    // `nested`, the adder stands two hierarchical blocks down. With `padded`, the model is a
    // large one: unwired constants around it, and a slot among its objects left empty by one
    // taken out.
    CWorkSht* Build(bool nested, bool padded = false) {
        CWorkSht* ws = new CWorkSht;
        ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        auto at = [](int h, int v) { return Point{static_cast<int16_t>(v), static_cast<int16_t>(h)}; };
        const auto pad = [&](int first, int n) {
            for (int k = first; k < first + n; ++k) {
                CBlock* constant = sample::PlaceBlock(ws, "Constant", at(600 + k / 40 * 40, k % 40 * 60),
                                                      ("Pad " + std::to_string(k)).c_str());
                EXPECT_TRUE(constant != nullptr && sample::SetNumber(constant, "ConstantValue", k));
            }
        };
        if (padded) pad(0, kLargeStep / 2);
        CBlock* constant = sample::PlaceBlock(ws, "Constant", at(20, 20), "Base");
        CBlock* random = sample::PlaceBlock(ws, "RandomInput", at(20, 80), "Noise");
        CBlock* integral = sample::PlaceBlock(ws, "Integrator", at(320, 50), "Integral");
        CBlock* sumShown = sample::PlaceBlock(ws, "Display", at(320, 150), "Sum shown");
        CBlock* integralShown = sample::PlaceBlock(ws, "Display", at(420, 50), "Integral shown");
        EXPECT_TRUE(constant && random && integral && sumShown && integralShown);
        sample::SetNumber(constant, "ConstantValue", 2.5);
        sample::SetChoice(random, "UniformDist", 1);
        sample::SetNumber(random, "FirstArgument", -1.0);
        sample::SetNumber(random, "SecondArgument", 3.0);
        sample::SetNumber(integral, "InitialValue", 1.0);
        sample::SetChoice(integral, "Trapezoid", 1);

        CWorkShtObj* sum = nullptr;
        auto adder = [](CWorkSht* inner) -> CWorkShtObj* {
            CBlock* add = new CBlock;
            add->IBlock(SampleType("Add"), inner, Point{60, 200});
            add->PutInBlockLists(false);
            return add;
        };
        if (nested)
            sum = Holder(ws, at(120, 50), [&](CWorkSht* middle) -> CWorkShtObj* {
                return Holder(middle, Point{60, 200}, adder);
            });
        else
            sum = adder(ws);
        EXPECT_TRUE(Wire(ws, constant, 0, sum, 0));
        EXPECT_TRUE(Wire(ws, random, 0, sum, 1));
        EXPECT_TRUE(Wire(ws, sum, 2, integral, 0));
        EXPECT_TRUE(Wire(ws, sum, 2, sumShown, 0));
        EXPECT_TRUE(Wire(ws, integral, 1, integralShown, 0));
        ChangedSimOrder(ws, ws, 0);
        if (padded) {
            pad(kLargeStep / 2, kLargeStep / 2);
            CBlock* gone = sample::FindBlock(ws, "Pad 100");
            EXPECT_NE(gone, nullptr);
            if (gone != nullptr) gone->Dispose();
            ChangedSimOrder(ws, ws, 0);
            EXPECT_GE(static_cast<CList*>(ws->simOrder)->GetNumItems(), kLargeStep);
            bool empty = false;
            for (int32_t i = 0; i < ws->objects->GetNumItems(); ++i) empty = empty || ws->objects->Slot(i) == nullptr;
            EXPECT_TRUE(empty);
        }
        return ws;
    }
    // The values shown at the end of a run of 101 steps.
    std::vector<double> Run(bool nested, bool padded = false) {
        CWorkSht* ws = Build(nested, padded);
        gActiveModelWorkSht = ws;
        RunSetupValues setup = sample::TankRunSetup();
        EXPECT_FALSE(RunSimulation(ws, setup));
        std::vector<double> shown = {
            sample::StaticReal(sample::FindBlock(ws, "Sum shown"), sample::kShownValue),
            sample::StaticReal(sample::FindBlock(ws, "Integral shown"), sample::kShownValue)};
        gActiveModelWorkSht = nullptr;
        ws->Dispose();
        return shown;
    }

    std::unique_ptr<Program> program_;
    const testsupport::TempFolder temp_{"nested"};
    const std::string folder_ = temp_.Path();
};

TEST_F(NestedAdder, TwoLevelsDownTheAdderGivesTheFlatModelsResults) {
    const std::vector<double> flat = Run(false);
    const std::vector<double> nested = Run(true);
    ASSERT_EQ(nested.size(), flat.size());
    // A sum somewhere in 1.5 to 5.5, and an integral over 50 time units well past it.
    EXPECT_GT(flat[0], 1.5);
    EXPECT_GT(flat[1], 50.0);
    for (size_t i = 0; i < flat.size(); ++i) EXPECT_EQ(nested[i], flat[i]) << "value " << i;
    EXPECT_TRUE(dialogs::AlertLog().empty());
}

// In a large model, whose passes over the blocks read some blocks ahead of the one they
// are at, the hierarchical blocks and an empty slot among the objects are passed over as in
// a small model: the same values on the resolved calls and on the general ones.
TEST_F(NestedAdder, InALargeModelTheNestedAdderGivesTheSmallModelsResults) {
    const std::vector<double> small = Run(true);
    for (const bool resolved : {true, false}) {
        SCOPED_TRACE(resolved ? "resolved calls" : "general calls");
        gResolvedBlockCalls = resolved;
        EXPECT_EQ(Run(true, true), small);
        EXPECT_EQ(Run(false, true), small);
    }
    gResolvedBlockCalls = true;
    EXPECT_TRUE(dialogs::AlertLog().empty());
}

}  // namespace
