// model/hblocks/tests/HBlockPrintingTest.cpp
// Printing nested hierarchical blocks: each level's window is printed with the model's
// printer and the job's page range, opened and closed again when it was closed, and no
// deeper than asked.
#include "model/hblocks/HBlockPrinting.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "framework/docs/CDocument.h"
#include "framework/printing/CPrinter.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/hblocks/CHBlock.h"
#include "model/hblocks/tests/HBlockTestSupport.h"
#include "model/worksheet/WorksheetView.h"
#include "toolbox/memory/Memory.h"

namespace {

using namespace blocktest;

// One call to PrintPageRange. The lent mark is true when the printed document's own printer field
// pointed to the recording printer at that moment.
struct Printed { CDocument* doc; int16_t first, last; bool lent; };

// Stands in for the real printer: it prints nothing, but counts pagination resets and notes the
// document and pages of each request, in order, for the test to compare.
class RecordingPrinter : public CPrinter {
public:
    void ResetPagination() override { ++resets; }
    void PrintPageRange(int16_t first, int16_t last) override {
        printed.push_back({document, first, last, document->printer == this});
    }
    int resets = 0;
    std::vector<Printed> printed;
};

// Window documents stand for themselves: the worksheet's window pointer is the document.
// A block's window is a bare document without a printer of its own.
// The model's own document (no window pointer here) has the printer.
struct Windows : WorksheetView {
    // A null window pointer means the model's own document. Any other pointer is cast straight
    // back to the document that the open hook stored in the worksheet.
    CDocument* WindowDocument(CWorkShtDoc* windowDoc) override {
        return windowDoc == nullptr ? model : reinterpret_cast<CDocument*>(windowDoc);
    }
    CDocument* model = nullptr;
};

// Filled by the hooks set in SetUp, in order of opening and closing. They are globals because the
// hooks are lambdas without captures, so SetUp has to empty them for each test.
std::vector<CHBlock*> gOpened, gClosed;
// The window open for each block now, and the one it last had.
std::map<CHBlock*, CDocument*> gWindowOf, gLastWindowOf;

class HBlockPrinting : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        AddType({.name = "Gain", .cons = {{0, 15}, {1, 15}}, .icon = {0, 0, 20, 20}});
        AddType({.name = "Holder", .cons = {{0, 15}}, .icon = {0, 0, 30, 30}});
        Read();
        InstallHBlocks();
        // The window hooks are global, so the earlier ones are kept here and put back by TearDown.
        saved_ = gHBlockWindows;
        gOpened.clear();
        gClosed.clear();
        gWindowOf.clear();
        gLastWindowOf.clear();
        gHBlockWindows.open = [](CHBlock* block) -> CObject* {
            gOpened.push_back(block);
            CDocument* window = new CDocument;
            // Both maps get the window, but closing clears only gWindowOf. The pointer left in
            // gLastWindowOf may then name a disposed document, so it is good for comparing and not
            // for use.
            gWindowOf[block] = gLastWindowOf[block] = window;
            block->Inner()->windowDoc = reinterpret_cast<CWorkShtDoc*>(window);
            return window;
        };
        gHBlockWindows.close = [](CObject* window) {
            // The hook is given only the window, so its block is found by searching the map. The
            // entry is set to null after disposal, which keeps TearDown from disposing the same
            // document twice.
            for (auto& [block, doc] : gWindowOf) {
                if (doc != window) continue;
                gClosed.push_back(block);
                block->Inner()->windowDoc = nullptr;
                EXPECT_EQ(doc->printer, nullptr) << "the lent printer goes back before the window closes";
                doc->CObject::Dispose();
                doc = nullptr;
            }
        };
        printer_ = new RecordingPrinter;
        // The job asks for pages 2 to 5, values unlike a cleared record's zeros, so the test can
        // tell that the range was really passed on.
        printer_->printRecord = reinterpret_cast<THPrint>(NewHandleClear(sizeof(TPrint)));
        (**printer_->printRecord).prJob.iFstPage = 2;
        (**printer_->printRecord).prJob.iLstPage = 5;
        model_ = new CDocument;
        // Printer and model document point to each other, the state the test expects to find again
        // after printing.
        printer_->document = model_;
        model_->printer = printer_;
        windows_.model = model_;
        SetWorksheetView(windows_);
    }
    void TearDown() override {
        ResetWorksheetView();
        gHBlockWindows = saved_;
        DisposeHandle(reinterpret_cast<Handle>(printer_->printRecord));
        // The record is disposed by hand and the field cleared before the printer itself goes, so
        // the printer is not left holding a dead handle.
        printer_->printRecord = nullptr;
        printer_->CObject::Dispose();
        model_->CObject::Dispose();
        BlockFixture::TearDown();
        for (auto& [block, doc] : gWindowOf)
            if (doc != nullptr) doc->CObject::Dispose();
    }
    // Three levels: top inside ws_, middle inside top, bottom inside middle.
    std::vector<CHBlock*> ThreeLevels() {
        // The count of 2 asks for two further blocks below the top one. The loop then looks inside
        // the last block found, and ends only when three are listed, so each level must hold a
        // hierarchical block.
        CBlock* gain = nullptr;
        CHBlock* top = blocktest_hb::Nest(Type("Holder"), Type("Gain"), ws_, Point{40, 200}, 2, &gain);
        std::vector<CHBlock*> levels = {top};
        while (levels.size() < 3) {
            CWorkSht* inner = levels.back()->Inner();
            for (int32_t i = 1; i <= inner->objects->GetNumItems(); ++i)
                if (member(inner->objects->NthItem(i), CHBlock))
                    levels.push_back(static_cast<CHBlock*>(inner->objects->NthItem(i)));
        }
        return levels;
    }
    HBlockWindows saved_;
    RecordingPrinter* printer_ = nullptr;
    CDocument* model_ = nullptr;
    Windows windows_;
};

TEST_F(HBlockPrinting, EachLevelPrintsItsWindowDownToTheDepthAsked) {
    const std::vector<CHBlock*> levels = ThreeLevels();
    // The middle block's window is open already: it is printed and stays open.
    levels[1]->DoubleClick(Point{0, 0}, 0, 0, false);
    ASSERT_EQ(gOpened.size(), 1u);
    gOpened.clear();

    // Taken from gWindowOf because this window is open now and must be the same one that gets
    // printed.
    CDocument* middle = gWindowOf[levels[1]];
    // At depth 1 the top block's window is printed, then the middle one's at depth 0, where the
    // descent stops; the bottom block is left out.
    printDeeper(levels[0]->Inner(), 1);
    ASSERT_EQ(printer_->printed.size(), 2u) << "two levels: depth 1 means one further level";
    EXPECT_EQ(printer_->printed[0].doc, gLastWindowOf[levels[0]]);
    EXPECT_EQ(printer_->printed[1].doc, middle);
    EXPECT_TRUE(printer_->printed[0].lent && printer_->printed[1].lent) << "each window prints with the model's printer";
    // A window that was already open never passes through the close hook, so the return of its
    // printer is checked here.
    EXPECT_EQ(middle->printer, nullptr);
    EXPECT_EQ(printer_->printed[0].first, 2);
    EXPECT_EQ(printer_->printed[0].last, 5);
    EXPECT_EQ(printer_->resets, 2);
    EXPECT_EQ(printer_->document, model_) << "the printer goes back to the model";
    // Opening the middle window was cleared from the list above, so only the top block's window,
    // opened for printing, may appear in both lists.
    EXPECT_EQ(gOpened, std::vector<CHBlock*>{levels[0]});
    EXPECT_EQ(gClosed, std::vector<CHBlock*>{levels[0]});
    EXPECT_EQ(levels[0]->itsWindow, nullptr);
    EXPECT_NE(levels[1]->itsWindow, nullptr);

    printer_->printed.clear();
    // Depth 5 exceeds the three levels: the descent ends at the bottom block, whose contents hold
    // no further hierarchical block.
    printDeeper(levels[0]->Inner(), 5);
    EXPECT_EQ(printer_->printed.size(), 3u) << "no deeper than the model goes";
    printer_->printed.clear();
    printDeeper(ws_, 5);
    EXPECT_TRUE(printer_->printed.empty()) << "the top-level worksheet prints nothing here";
}

}  // namespace
