// A data table printed through its document's printer: every page carries the window's
// title and repeats the title row over the next band of data rows, and the pages end with
// the last row of data.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/datatables/CDataTable.h"
#include "framework/docs/CDocument.h"
#include "framework/printing/CPrinter.h"
#include "framework/windows/CDirectorOwner.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "testsupport/TempPath.h"
#include "toolbox/printing/PrintDialogs.h"

namespace {

// Collects what the command writes to standard output, read in blocks until fread returns 0. The
// exit status is dropped and a failed popen gives an empty string, so a tool that can't run shows
// up as text not found in the checks below.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Must stay below 1000, so that the cell values of one column never run into those of the next:
// 1000 to 1149, then 2000 to 2149.
constexpr int32_t kRows = 150;

class NumberedTable : public CDataTable {
public:
    // Rows and columns count from 1 with the titles first, so data row 0 is absRow 2 and data
    // column 0 is col 2. Data row 5 of that column gives 1000 * 1 + 5 = 1005.
    double getValue(int32_t visRow, int32_t col, int32_t absRow, Boolean drawing, int16_t* format) override {
        *format = 2;
        if (drawing && visRow == 1) return CellCode(kCellText);
        // While drawing, the row-number column is asked for as hpos() + 1, which moves with
        // horizontal scrolling; otherwise it is column 1.
        if ((drawing && col == hpos() + 1) || (!drawing && col == 1)) return absRow - 2;
        return 1000 * (col - 1) + (absRow - 2);
    }
    void getTitle(int32_t, int32_t col, Str255 text, Boolean) override {
        // A Pascal string: the characters start at text + 1 and the length goes into text[0].
        const int n = std::snprintf(reinterpret_cast<char*>(text + 1), 254, "Title%d", col - 2);
        text[0] = static_cast<unsigned char>(n);
    }
};

class JobPrinter : public CPrinter {
public:
    void PrintPageRange(int16_t first, int16_t last) override {
        // Passed by address and called before the loop, so the document can change the range that
        // gets printed.
        document->AboutToPrint(&first, &last);
        OpenPrintMgr(false);
        printPort = PrOpenDoc(printRecord, nullptr, nullptr);
        docOpen = printPort != nullptr;
        // Without a port no page is printed, but the print manager is still closed and the
        // document still told that printing is done.
        for (int16_t page = first; docOpen && page <= last; ++page) {
            PrOpenPage(printPort, nullptr);
            pageOpen = true;
            document->PrintPageOfDoc(page);
            pageOpen = false;
            PrClosePage(printPort);
        }
        ClosePrintMgr();
        document->DonePrinting();
    }
};

class TableDoc : public CDocument {
public:
    void ITableDoc(CDirectorOwner* owner, CView* root) {
        IDirector(owner);
        MakePrinter();
        table = new NumberedTable;
        table->IDataTable(root, this, nullptr, 0, 0, kRows, 3, 76, 12, 1, 1, false);
        mainPane = table;
    }
    void MakePrinter() override {
        printer = new JobPrinter;
        printer->IPrinter(this, nullptr);
    }
    NumberedTable* table = nullptr;
};

class TopOwner : public CDirectorOwner {};

TEST(DataTablePrint, PagesRepeatTheTitlesOverBandsOfRows) {
    testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
    const testsupport::TempFolder temp("tableprint");
    Rect windowBounds{60, 40, 360, 440};
    WindowPtr w = NewWindow(nullptr, &windowBounds, testsupport::P("Levels by hour"), true, documentProc,
                            reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
    auto* root = new viewtest::WindowView;
    root->IWindowView(w);
    auto* owner = new TopOwner;
    owner->IDirectorOwner(nullptr);
    auto* doc = new TableDoc;
    doc->ITableDoc(owner, root);
    // Scrolled down 40 rows first, so the pages must not depend on the scroll position and
    // printing has to restore it.
    const LongPt scrolled{40, 0};
    doc->table->ScrollTo(&scrolled, false);

    const int pageCount = doc->PageCount();
    ASSERT_GT(doc->pageHeight, 0);
    const int32_t perPage = doc->table->RowsPerPage(doc->pageHeight);
    // Rounds up, so a partly filled last page counts: at 60 rows a page, (150 + 59) / 60 = 3.
    const int expectedPages = static_cast<int>((kRows + perPage - 1) / perPage);
    EXPECT_EQ(pageCount, expectedPages);
    // The text checks below read page 2.
    ASSERT_GT(expectedPages, 1);
    const std::string pdf = temp.Path("table.pdf");
    // The range runs far past the last page, so the page count of the PDF shows that printing
    // stops with the data.
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
    doc->DoCommand(cmdPrint);
    ASSERT_EQ(PrError(), noErr);
    EXPECT_EQ(doc->table->vpos(), 40) << "the table goes back to where it was";

    const std::string info = Shell("pdfinfo '" + pdf + "'");
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // Skips the six characters of "Pages:"; atoi passes over the blanks that follow.
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), expectedPages) << info;
    const std::string second = Shell("pdftotext -f 2 -l 2 '" + pdf + "' -");
    EXPECT_NE(second.find("Title0"), std::string::npos) << second;
    // The window's title heads every page, above the band of cells.
    const size_t heading = second.find("Levels by hour");
    ASSERT_NE(heading, std::string::npos) << second;
    EXPECT_LT(heading, second.find("Title0")) << second;
    // Data rows count from 0: at 60 rows a page, page 1 ends with 1059 and page 2 starts with
    // 1060.
    const std::string firstOfPage2 = std::to_string(1000 + perPage);      // data column 0 of row perPage
    const std::string lastOfPage1 = std::to_string(1000 + perPage - 1);
    EXPECT_NE(second.find(firstOfPage2), std::string::npos) << second;
    EXPECT_EQ(second.find(lastOfPage1), std::string::npos) << second;

    // The root view was set up on the window, so it is disposed before it.
    root->Dispose();
    owner->Dispose();
    DisposeWindow(w);
    testsupport::StopHeadlessDesktop();
}

}  // namespace
