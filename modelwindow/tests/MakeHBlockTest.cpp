// modelwindow/tests/MakeHBlockTest.cpp
// Three blocks of the tank model made into a hierarchical block: the connector labels
// inside, the block type's connector record and icon, the wires outside, and a run that
// gives the same results as the model did before.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "framework/core/CKorvanArray.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/hblocks/CHBlock.h"
#include "model/run/ReportTrace.h"
#include "model/run/tests/ReportFileAnswer.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CHWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "runtime/simcontrol/SimControl.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"

namespace {

class MakeHBlock : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        ws_ = doc_->worksheet;
        pane_ = doc_->pane;
        doc_->window->Select();
    }
    CBlock* Block(const char* label) { return sample::FindBlock(ws_, label); }
    // The tank's level and what spilled, after a run.
    std::pair<double, double> Run() {
        EXPECT_EQ(vorlRunSimulation(0), 1);
        CBlock* tank = Block(sample::kTank);
        return {sample::StaticReal(tank, sample::kTankLevel), sample::StaticReal(tank, sample::kTankSpilled)};
    }
    static std::string Text(CWorkShtObj* o) {
        auto* t = static_cast<CTextBlock*>(o);
        return t->text == nullptr ? std::string() : std::string(*t->text, *t->text + GetHandleSize(t->text));
    }

    CWorkShtDoc* doc_ = nullptr;
    CWorkSht* ws_ = nullptr;
    CWorkShtPane* pane_ = nullptr;
};

TEST_F(MakeHBlock, TheDemandBlocksBecomeOneBlockWithOneOutputAndTheRunIsUnchanged) {
    const auto before = Run();
    CBlock* rate = Block(sample::kDemandRate);
    CBlock* factor = Block(sample::kDemandFactor);
    CBlock* demand = Block(sample::kDemand);
    ASSERT_TRUE(rate && factor && demand);
    int32_t objects = 0;
    for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i) objects += ws_->objects->NthItem(i) != nullptr;
    ws_->UnselectAll();
    for (CBlock* b : {rate, factor, demand}) b->SelectWkObj(false, true);

    const unsigned char name[] = "\x06" "Demand";
    CHBlock* h = pane_->MakeIntoHBlock(name);
    ASSERT_NE(h, nullptr);
    int32_t after = 0;
    for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i) after += ws_->objects->NthItem(i) != nullptr;
    EXPECT_EQ(after, objects - 2) << "three blocks gave way to one";
    EXPECT_EQ(Block(sample::kDemandRate), nullptr);
    EXPECT_GE(h->modWhere.left, 20);
    EXPECT_GE(h->modWhere.top, 20);

    // One connector, an output: its label inside, its record in the block type.
    ASSERT_EQ(h->numCons, 1);
    CWorkSht* inner = h->Inner();
    ASSERT_NE(inner, nullptr);
    int32_t blocks = 0;
    CWorkShtObj* label = nullptr;
    for (int32_t i = 1; i <= inner->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(inner->objects->NthItem(i))) {
            if (member(o, CConTextBlock)) label = o;
            else ++blocks;
        }
    EXPECT_EQ(blocks, 3);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Text(label), "Con1Out");
    EXPECT_EQ(label->GetHCon(), 1);
    const uint8_t* parmRecord = reinterpret_cast<const uint8_t*>(*h->itsVocab->Res(kVocabPARM));
    EXPECT_EQ(GetHandleSize(h->itsVocab->Res(kVocabPARM)), 48 + 10);
    EXPECT_EQ(parmRecord[1], 1) << "hierarchical";
    EXPECT_EQ(parm::Get16(parmRecord, parm::kVersion), 2800);
    EXPECT_EQ(parmRecord[16], 2);
    EXPECT_EQ(parmRecord[17], 0x54);
    EXPECT_EQ(parm::Get16(parmRecord, parm::kNumConnectors), 1);
    EXPECT_NE(parmRecord[48], 0) << "an output";
    // The icon: 44 by 44 with the connector on the right.
    const int16_t conLeft = parm::Get16(parmRecord, 52), conRight = parm::Get16(parmRecord, 56);
    EXPECT_EQ(conRight - conLeft, 6);
    // Its frame: the white rectangle (14 to 62) and the connector's square outside it on
    // one side (61 to 67).
    const int width = h->modWhere.right - h->modWhere.left, height = h->modWhere.bottom - h->modWhere.top;
    EXPECT_EQ(std::min(width, height), 62 - 14);
    EXPECT_EQ(std::max(width, height), 67 - 14);

    // The wire outside runs from the new block to the tank.
    CNetList* net = h->GetNetList(0);
    ASSERT_NE(net, nullptr);
    bool toTank = false;
    for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
        NetRec2 w;
        net->GetNet(i, &w);
        toTank |= (w.objA == Block(sample::kTank) || w.objB == Block(sample::kTank));
    }
    EXPECT_TRUE(toTank);

    const auto made = Run();
    EXPECT_DOUBLE_EQ(made.first, before.first);
    EXPECT_DOUBLE_EQ(made.second, before.second);

    // Saved and opened again, it still runs the same.
    ASSERT_TRUE(doc_->DoSave());
    doc_->Dispose();
    doc_ = OpenTank();
    ASSERT_NE(doc_, nullptr);
    ws_ = doc_->worksheet;
    const auto reopened = Run();
    EXPECT_DOUBLE_EQ(reopened.first, before.first);
}

std::string sReportPath;

// The report lists each marked block once, also where it sits inside a hierarchical block:
// the hierarchical block passes no report message on to the blocks the run reports itself.
TEST_F(MakeHBlock, MarkedBlocksInsideReportOnceEach) {
    sReportPath = testsupport::TempPath("hblock_report.txt");
    const runtest::ReportFileAnswer dialog([](const char*, const char*) { return sReportPath; });
    gReportTraceSettings = ReportTraceSettings{};
    gReportTraceSettings.reportOn = true;
    ws_->UnselectAll();
    for (const char* label : {sample::kTank, sample::kLevelDisplay}) {
        CBlock* b = Block(label);
        ASSERT_NE(b, nullptr) << label;
        b->SelectWkObj(false, true);
    }
    const unsigned char name[] = "\x05" "Inner";
    ASSERT_NE(pane_->MakeIntoHBlock(name), nullptr);
    Run();
    gReportTraceSettings = ReportTraceSettings{};
    std::ifstream in(sReportPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string report = text.str();
    const auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = report.find(line); at != std::string::npos; at = report.find(line, at + 1)) ++n;
        return n;
    };
    // The sample tank's report: the tank's two lines, the level shown, what drained, the alarm.
    EXPECT_EQ(count("Tank level\t"), 1u) << report;
    EXPECT_EQ(count("Tank spilled\t"), 1u) << report;
    EXPECT_EQ(count("Level\t"), 1u) << report;
    EXPECT_EQ(count("Drained\t"), 1u) << report;
}

TEST_F(MakeHBlock, AnEmptySelectionGivesABlockWithoutConnectorsAtThePlacePoint) {
    ws_->UnselectAll();
    const unsigned char name[] = "\x05" "Empty";
    CHBlock* h = pane_->MakeIntoHBlock(name);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->numCons, 0);
    EXPECT_EQ(h->modWhere.right - h->modWhere.left, 62 - 14) << "the bare white rectangle of the icon";
}

TEST_F(MakeHBlock, ADoubleClickOpensTheContentsInTheirOwnWindowWhereTheyAreEdited) {
    ws_->UnselectAll();
    for (const char* label : {sample::kDemandRate, sample::kDemandFactor, sample::kDemand})
        Block(label)->SelectWkObj(false, true);
    const unsigned char name[] = "\x06" "Demand";
    CHBlock* h = pane_->MakeIntoHBlock(name);
    ASSERT_NE(h, nullptr);
    h->DoubleClick(Point{0, 0}, 0, 0, false);
    auto* window = dynamic_cast<CHWorkShtDoc*>(h->itsWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->worksheet, h->Inner());
    EXPECT_EQ(window->block, h);
    EXPECT_EQ(gActiveModelDoc, doc_) << "the model stays the one that runs";
    Str255 title;
    window->GetName(title);
    const std::string shown(title + 1, title + 1 + title[0]);
    EXPECT_NE(shown.find("   Demand"), std::string::npos) << shown;
    // A second double click brings the same window forward.
    h->DoubleClick(Point{0, 0}, 0, 0, false);
    EXPECT_EQ(h->itsWindow, window);

    // Editing inside: a block cleared in the window is gone from the contents, and the
    // window's undo brings it back.
    CWorkSht* inner = h->Inner();
    auto count = [&] {
        int n = 0;
        for (int32_t i = 1; i <= inner->objects->GetNumItems(); ++i) n += inner->objects->NthItem(i) != nullptr;
        return n;
    };
    const int before = count();
    CBlock* rate = sample::FindBlock(inner, sample::kDemandRate);
    ASSERT_NE(rate, nullptr);
    inner->UnselectAll();
    rate->SelectWkObj(false, true);
    window->pane->DoCommand(21);
    EXPECT_EQ(count(), before - 1);
    ASSERT_NE(window->lastTask, nullptr);
    window->DoCommand(cmdUndo);
    EXPECT_EQ(count(), before);

    // Closing leaves the contents with the block.
    window->Dispose();
    EXPECT_EQ(h->itsWindow, nullptr);
    EXPECT_EQ(h->Inner(), inner);
    EXPECT_EQ(inner->pane, nullptr);
    const auto after = Run();
    EXPECT_GT(after.first, 0.0);
}

}  // namespace

namespace {

// Blocks with inputs fed from outside and outputs that leave the selection side by side
// (the tank's level and outflow, to the plotter's inputs close together among others)
// give a block whose every connector is wired outside, an input where the value comes from
// outside, and connector labels that lie apart inside: no label covers another.
TEST_F(MakeHBlock, InputsAndOutputsKeepTheirWiresAndTheLabelsInsideLieApart) {
    struct Case { std::vector<const char*> selected; };
    const Case cases[] = {
        {{sample::kTank}},
        {{sample::kTank, sample::kDrained}},
        {{sample::kInflowBase, sample::kRandomInflow, sample::kInflow, sample::kTank}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.size());
        // Each case starts from the model as saved.
        doc_->dirty = false;
        doc_->Dispose();
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        ws_ = doc_->worksheet;
        pane_ = doc_->pane;
        ws_->UnselectAll();
        for (const char* label : c.selected) {
            CBlock* b = Block(label);
            ASSERT_NE(b, nullptr) << label;
            b->SelectWkObj(false, true);
        }
        dialogs::ClearAlertLog();
        CHBlock* h = pane_->MakeIntoHBlock(reinterpret_cast<const unsigned char*>("\x04" "Part"));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(LastAlertText(), "") << "every wire that crossed is joined to the new block";
        // Each connector of the new block is wired outside, inputs and outputs alike.
        ASSERT_GT(h->numCons, 0);
        for (int16_t k = 0; k < h->numCons; ++k) EXPECT_NE(h->GetNetList(static_cast<uint8_t>(k)), nullptr) << "connector " << k;
        std::vector<Rect> labels;
        CKorvanArray* inside = h->Inner()->objects;
        for (int32_t i = 1; i <= inside->GetNumItems(); ++i)
            if (CObject* o = inside->NthItem(i); o != nullptr && member(o, CTextBlock))
                labels.push_back(static_cast<CTextBlock*>(o)->modWhere);
        ASSERT_GE(labels.size(), 2u);
        for (size_t a = 0; a < labels.size(); ++a)
            for (size_t b = a + 1; b < labels.size(); ++b) {
                Rect both;
                EXPECT_FALSE(SectRect(&labels[a], &labels[b], &both))
                    << "labels " << a << " (" << labels[a].left << "," << labels[a].top << ") and " << b << " ("
                    << labels[b].left << "," << labels[b].top << ")";
            }
        doc_->dirty = false;
    }
}

}  // namespace
