// Printing a library window to PDF: the page header, the status line and every block
// type's row once, whole rows on each page, and the window as it was afterwards.
#include "dialogs/libraries/tests/LibraryFixture.h"

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

#include "dialogs/libraries/CVocabListDoc.h"
#include "dialogs/libraries/CVocabSelector.h"
#include "framework/controls/CScrollPane.h"
#include "framework/text/CStaticText.h"
#include "shell/printing/CTextPrinter.h"
#include "toolbox/printing/PrintDialogs.h"

namespace {

using namespace libwindowtest;

std::string LibraryPrintShell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// The pages the list asks for.
class CountedPages : public PrinterPages {
public:
    void SetStrips(int16_t h, int16_t v) override { across = h, down = v; }
    void SetAllStripWidths(int16_t) override {}
    void SetAllStripHeights(int16_t) override {}
    void GetPageArea(int16_t, LongRect*) override {}
    int16_t across = 0, down = 0;
};

class LibraryWindowPrint : public ProgramWithSample {
protected:
    CVocabListDoc* OpenWindow() {
        app_->ExpandLibrary(library_);
        return member(library_->itsDoc, CVocabListDoc) ? static_cast<CVocabListDoc*>(library_->itsDoc) : nullptr;
    }
};

TEST_F(LibraryWindowPrint, PagesHoldWholeRowsUnderTheHeader) {
    CVocabListDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    // Pages: (rows x 30 + 20) / (page height - 52) + 1.
    struct Case {
        int16_t rows, pageHeight, pages;
    };
    const Case cases[] = {{0, 720, 1}, {21, 720, 1}, {22, 720, 2}, {44, 720, 3}, {10, 152, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, page " << c.pageHeight);
        CountedPages pages;
        doc->itsSelector->numItems = c.rows;
        doc->itsSelector->Paginate(&pages, 500, c.pageHeight);
        EXPECT_EQ(pages.across, 1);
        EXPECT_EQ(pages.down, c.pages);
    }
    doc->itsSelector->Refresh();
}

TEST_F(LibraryWindowPrint, PrintsTheListToPdfWithEveryBlockTypeOnce) {
    // Three times the sample's block types, for more than one page.
    CVocabListDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    for (int round = 0; round < 2; ++round) {
        doc->itsSelector->SelectAll();
        doc->DuplicateSelectedVocabs();
        UnselectAllVocabs(library_);
    }
    const std::vector<std::string> names = Names(library_);
    ASSERT_GT(names.size(), 30u);
    ASSERT_TRUE(member(doc->printer, CTextPrinter)) << "the window prints on its own printer";

    const std::string pdf = folder_.Path() + "/library.pdf";
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
    doc->DoCommand(kCmdLibPrint);
    ASSERT_EQ(PrError(), noErr);
    const std::string all = LibraryPrintShell("pdftotext -layout '" + pdf + "' -");
    ASSERT_FALSE(all.empty()) << "no PDF at " << pdf;
    const int pages = std::stoi(LibraryPrintShell("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'"));
    EXPECT_GE(pages, 2);
    // Every row's name once, on a line of its own right of the icon (some icons show their
    // block's name too, further left; the dates have lines of their own).
    std::map<std::string, int> seen;
    std::istringstream lines(all);
    const std::regex nameLine("^ {6,}(\\S.*?)\\s*$");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, nameLine)) ++seen[m[1]];
    }
    for (const std::string& name : names) EXPECT_EQ(seen[name], 1) << name << "\n" << all;
    // On each page the header, the status line and the footer with the page number.
    for (int page = 1; page <= pages; ++page) {
        const std::string text = LibraryPrintShell("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                       " '" + pdf + "' -");
        EXPECT_NE(text.find("Library SAMPLE.LIK"), std::string::npos) << text;
        EXPECT_NE(text.find("Version"), std::string::npos) << text;
        EXPECT_NE(text.find("SAMPLE.LIK - " + std::to_string(page)), std::string::npos) << text;
    }
    // The window is as it was.
    EXPECT_EQ(doc->itsStatusText->vertEncl, 0);
    EXPECT_EQ(doc->itsScrollPane->vertEncl, kStatusLineHeight);
    EXPECT_FALSE(doc->itsStatusText->printing);
}

}  // namespace
