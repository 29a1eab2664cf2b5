// CPrinter: page numbering over the strips, page areas and breaks, the print record and
// the dialogs answered by script.
#include <gtest/gtest.h>

#include "framework/core/CRunArray.h"
#include "framework/printing/CPrinter.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Exercises a CPrinter with scripted dialogs: strip sizes go in, and the page numbers, areas and
// counts that come out are compared with values worked out by hand. The fixture starts a test with
// a printer that was given no print record and no strips, so a test that needs a record lets the
// printer make its default one. Dialog answers are scripted before the call that opens the dialog,
// and they are cleared on both sides of a test so that a leftover one cannot reach the next.
class Printer : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        InitGraf(&qd.thePort);
        PrClearScriptedAnswers();
        printer_ = new CPrinter;
        printer_->IPrinter(nullptr, nullptr);
    }
    void TearDown() override {
        // The printer goes before the base class tears down, the reverse of SetUp, so it lives
        // wholly inside the environment the base sets up.
        printer_->Dispose();
        PrClearScriptedAnswers();
        ProgramResourcesTest::TearDown();
    }
    CPrinter* printer_ = nullptr;
};

// A printer whose job only notes the range it was given.
class RangePrinter : public CPrinter {
public:
    // Stands in for the job that DoPrint starts once its dialog is confirmed. Pages count from 1,
    // so a printedFirst of 0 means that no job was started.
    void PrintPageRange(int16_t first, int16_t last) override {
        printedFirst = first;
        printedLast = last;
    }
    int16_t printedFirst = 0, printedLast = 0;
};

// Across first, page 4 of 3 columns is row (4-1)/3+1 = 2, column (4-1)%3+1 = 1. Down first, page 5
// of 2 rows is column (5-1)/2+1 = 3, row (5-1)%2+1 = 1.
TEST_F(Printer, PageNumToStripsNumbersAcrossOrDown) {
    struct Case {
        tPrintDirection direction;
        int16_t page, row, column;
    };
    // 3 columns, 2 rows.
    const Case cases[] = {
        {kPrintAcrossFirst, 1, 1, 1}, {kPrintAcrossFirst, 3, 1, 3}, {kPrintAcrossFirst, 4, 2, 1},
        {kPrintAcrossFirst, 6, 2, 3}, {kPrintDownFirst, 1, 1, 1},   {kPrintDownFirst, 2, 2, 1},
        {kPrintDownFirst, 4, 2, 2},   {kPrintDownFirst, 5, 1, 3},   {7, 6, 2, 3},   // any non-zero is down
    };
    printer_->SetStripWidth(1, 100);
    printer_->SetStripWidth(2, 100);
    printer_->SetStripWidth(3, 100);
    printer_->SetStripHeight(1, 100);
    printer_->SetStripHeight(2, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << int(c.direction) << " page " << c.page);
        printer_->SetPrintDir(c.direction);
        int16_t row = 0, column = 0;
        printer_->PageNumToStrips(c.page, &row, &column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
    // The direction is kept as it was given, not reduced to kPrintDownFirst.
    EXPECT_EQ(printer_->printDirection, 7);
}

TEST_F(Printer, PageAreasFollowTheStripSizes) {
    printer_->SetStripWidth(1, 500);
    printer_->SetHorizPageBreak(2, 650);       // column 2 is 150 wide
    EXPECT_EQ(printer_->hStrips->GetValue(2), 150);
    printer_->SetStripWidth(3, 300);            // a third column is added
    printer_->SetStripWidth(2, 500);            // an existing one is changed
    printer_->SetStripHeight(1, 700);
    // Row 1 is 700 high, so a break at 1400 makes row 2 another 700.
    printer_->SetVertPageBreak(2, 1400);
    int16_t columns = 0, rows = 0;
    printer_->GetStripCount(&columns, &rows);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 2);
    printer_->SetPrintDir(kPrintAcrossFirst);
    LongRect area{};
    // Page 5 across 3 columns is row 2, column 2: it starts after one column of 500 and one row of
    // 700.
    printer_->GetPageArea(5, &area);
    EXPECT_EQ(area.left, 500);
    EXPECT_EQ(area.top, 700);
    EXPECT_EQ(area.right, 1000);
    EXPECT_EQ(area.bottom, 1400);
    LongPt start{};
    printer_->GetPageStart(6, &start);
    EXPECT_EQ(start.h, 1000);
    EXPECT_EQ(start.v, 700);

    printer_->SetAllStripWidths(80);            // the count stays
    printer_->GetStripCount(&columns, &rows);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(printer_->hStrips->SumRange(1, 3), 240);
}

TEST_F(Printer, PaginationNeedsBothLists) {
    EXPECT_FALSE(printer_->HavePagination());
    printer_->SetStripWidth(1, 100);
    EXPECT_FALSE(printer_->HavePagination());
    printer_->SetStripHeight(1, 100);
    EXPECT_TRUE(printer_->HavePagination());
    printer_->ResetPagination();
    EXPECT_FALSE(printer_->HavePagination());

    // Without a record SetStrips leaves the lists empty; with one, pages of rPage.
    printer_->SetStrips(2, 3);
    EXPECT_FALSE(printer_->HavePagination());
    ASSERT_NE(printer_->GetPrintRecord(), nullptr);
    printer_->SetStrips(2, 3);
    int16_t columns = 0, rows = 0;
    printer_->GetStripCount(&columns, &rows);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(rows, 3);
    // At 72 units to the inch, the default page is 8 inches wide (576) and 10.5 high (756).
    EXPECT_EQ(printer_->hStrips->GetValue(2), 576);
    EXPECT_EQ(printer_->vStrips->GetValue(3), 756);
    EXPECT_FALSE(printer_->printMgrOpen);       // every use closes it again
}

TEST_F(Printer, PageInfoComesFromTheRecord) {
    // The places start at 1 because GetPageInfo leaves them alone on failure; a failed call would
    // show up as wrong sizes.
    Rect paper{1, 1, 1, 1}, page{1, 1, 1, 1};
    int16_t h = 1, v = 1;
    printer_->GetPageInfo(&paper, &page, &h, &v);
    EXPECT_EQ(paper.right - paper.left, 612);
    EXPECT_EQ(page.bottom, 756);
    EXPECT_EQ(h, 72);
    EXPECT_EQ(v, 72);
}

TEST_F(Printer, PageSetupResetsThePaginationWhenConfirmed) {
    printer_->SetStripWidth(1, 100);
    printer_->SetStripHeight(1, 100);
    // A cancelled page setup must leave the strips alone, since the page they were computed for
    // has not changed.
    PrScriptStyleAnswer(PrStyleAnswer{false, PaperSize::a4, true});
    EXPECT_FALSE(printer_->DoPageSetup());
    EXPECT_TRUE(printer_->HavePagination());
    PrScriptStyleAnswer(PrStyleAnswer{true, PaperSize::a4, true});
    EXPECT_TRUE(printer_->DoPageSetup());
    EXPECT_FALSE(printer_->HavePagination());
    // A4 is 595 by 842 points, so a width of 842 shows that both the paper and the sideways
    // orientation reached the record.
    EXPECT_EQ((**printer_->printRecord).rPaper.right - (**printer_->printRecord).rPaper.left, 842);
}

TEST_F(Printer, AJobForSomePagesLeavesTheNextDialogOfferingAll) {
    RangePrinter* printer = new RangePrinter;
    printer->IPrinter(nullptr, nullptr);
    PrScriptJobAnswer(PrJobAnswer{true, "", 3, 5, 1});
    printer->DoPrint();
    EXPECT_EQ(printer->printedFirst, 3);
    EXPECT_EQ(printer->printedLast, 5);
    // The range 3 to 5 went to the job, but the record is back at 1 to 9999, which the next dialog
    // starts from.
    EXPECT_EQ((**printer->printRecord).prJob.iFstPage, 1);
    EXPECT_EQ((**printer->printRecord).prJob.iLstPage, 9999);
    // A cancelled dialog prints nothing.
    printer->printedFirst = 0;
    PrScriptJobAnswer(PrJobAnswer{false, "", 1, 2, 1});
    printer->DoPrint();
    EXPECT_EQ(printer->printedFirst, 0);
    printer->Dispose();
}

}  // namespace
