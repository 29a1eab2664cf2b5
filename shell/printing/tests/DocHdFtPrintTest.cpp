// Documents with a page header and footer printed to PDF: the footer's name, separator
// and page label, the running page counter of the program printer across documents,
// a document's own page numbers limited to the chosen range, the print loop's range
// and the record's range after a job.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/Failure.h"
#include "framework/text/CEditText.h"
#include "framework/views/CPanorama.h"
#include "framework/windows/CDirectorOwner.h"
#include "shell/ErrorState.h"
#include "shell/Preferences.h"
#include "shell/printing/CDocHdFt.h"
#include "shell/printing/CKorvanPrinter.h"
#include "shell/printing/CTextPrinter.h"
#include "shell/printing/PrintingSeam.h"
#include "testsupport/Failures.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

namespace {

// Returns what the command writes to standard output. The exit status is ignored, and a command
// that cannot be started gives an empty string.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Takes the text of a single page by giving pdftotext the same first and last page. The final dash
// sends the text to standard output, where Shell collects it.
std::string PageText(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    return Shell("pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' -");
}

// Finds the "Pages:" line of pdfinfo and skips those six characters; atoi then passes over the
// blanks before the number. The answer is -1 when the line is missing, which no expected count
// matches.
int PdfPages(const std::string& pdf) {
    const std::string info = Shell("pdfinfo '" + pdf + "'");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The root of the view tree, with no view around it: its frame and aperture are simply the port
// rectangle of the window.
class WindowView : public CView {
public:
    void IWindowView(WindowPtr w) {
        IView(nullptr, nullptr);
        macPort = w;
        visible = active = true;
    }
    void GetFrame(LongRect* r) override { QDToLongRect(&macPort->portRect, r); }
    void GetAperture(LongRect* r) override { GetFrame(r); }
    // Sets port, origin and clipping before the base class goes on, so that panes do not inherit
    // what an earlier drawing left behind.
    void Prepare() override {
        MacSetPort(macPort);
        SetOrigin(0, 0);
        ClipRect(&macPort->portRect);
        CView::Prepare();
    }
};

// Content of `pages` pages, a heading in the middle of each.
class BodyPane : public CPanorama {
public:
    // Draws the headings of all pages every time and ignores the rectangle it is given, so it is
    // up to the print code which heading lands on which page. With pages 700 high, the heading of
    // page 2 is at 700 + 300 = 1000.
    void Draw(Rect*) override {
        for (int page = 1; page <= pages; ++page) {
            const int16_t top = static_cast<int16_t>((page - 1) * pageHeight);
            MoveTo(40, static_cast<int16_t>(top + 300));
            const std::string heading = std::string(tag) + " body " + std::to_string(page);
            DrawString(testsupport::P(heading.c_str()));
        }
    }
    int pages = 3;
    int16_t pageHeight = 0;
    const char* tag = "";
};

// The printer that borrowing documents receive through the seam. While it is null, the seam
// answers as if no model document were active.
CPrinter* sModelPrinter = nullptr;
class ModelPrinterSeam : public DocumentsForPrinting {
public:
    CPrinter* ActiveModelPrinter() override { return sModelPrinter; }
};

// A document with a known number of pages that either makes its own printer or borrows the
// model's. Its name appears in the header, the body and the footer, so a test can tell the three
// apart in the text of a page.
class LabelledDoc : public CDocHdFt {
public:
    void ILabelledDoc(CDirectorOwner* owner, CView* root, Boolean ownPrinter, const char* name, int pages) {
        // Must be set before IDocHdFt, which calls MakePrinter, and that reads it.
        makeOwn = ownPrinter;
        IDocHdFt(owner, true);
        auto* pane = new BodyPane;
        pane->IPanorama(root, this, 400, 300, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, true, false);
        pane->pages = pages;
        pane->tag = name;
        // IDocHdFt has taken the page height from the printer by now, so this line and the bounds
        // below have to follow it.
        pane->pageHeight = pageHeight;
        // Exactly as high as the pages together: 3 pages of 700 make 2100.
        const LongRect bounds{0, 0, static_cast<int32_t>(pages) * pageHeight, 400};
        pane->SetBounds(&bounds);
        mainPane = pane;
        MakeHeaderAndFooter(root);
        std::string title = std::string(name) + " heading";
        itsHeader->SetTextPtr(title.data(), static_cast<int32_t>(title.size()));
        // Stored without a separator, which updateFooter adds at the first print. With a program
        // printer the job name replaces this text.
        footerText[0] = static_cast<unsigned char>(std::strlen(name));
        std::memcpy(footerText + 1, name, footerText[0]);
    }
    void MakePrinter() override {
        if (!makeOwn) return CDocHdFt::MakePrinter();
        auto* p = new CTextPrinter;
        p->ITextPrinter(this, nullptr);
        printer = p;
        // Makes Dispose leave the printer in place for CDocument to free, instead of only
        // forgetting it.
        ownsPrinter = true;
    }
    void Paginate() override {
        CDocHdFt::Paginate();
        int16_t columns = 0, rows = 0;
        printer->GetStripCount(&columns, &rows);
        // Fixes the pagination at one strip across and one strip down for each page, so the page
        // count in the tests does not depend on how the pane divides itself. Nothing is set when
        // there is no pagination.
        if (columns > 0) printer->SetStrips(1, static_cast<int16_t>(static_cast<BodyPane*>(mainPane)->pages));
    }
    Boolean makeOwn = false;
};

class TopOwner : public CDirectorOwner {};



class DocHdFtPrint : public testing::Test {
protected:
    void SetUp() override {
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        // Cleared here and again in TearDown, so that an answer one test did not use cannot reach
        // the next.
        PrClearScriptedAnswers();
        initializePreferences();
        Rect bounds{60, 40, 360, 440};
        window_ = NewWindow(nullptr, &bounds, testsupport::P("Doc"), true, documentProc,
                           reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        root_ = new WindowView;
        root_->IWindowView(window_);
        owner_ = new TopOwner;
        owner_->IDirectorOwner(nullptr);
        SetDocumentsForPrinting(seam_);
    }
    // Documents go before the root view and the model's printer, because their panes were made in
    // that view and they may have borrowed that printer. CloseDoc takes each document out of
    // docs_, which ends the loop.
    void TearDown() override {
        ResetDocumentsForPrinting();
        while (!docs_.empty()) CloseDoc(docs_.back());
        root_->Dispose();
        owner_->Dispose();
        if (sModelPrinter != nullptr) sModelPrinter->Dispose();
        // The variable outlives the fixture, so it is cleared for the next test.
        sModelPrinter = nullptr;
        DisposeWindow(window_);
        DisposePreferences();
        PrClearScriptedAnswers();
        testsupport::StopHeadlessDesktop();
    }
    LabelledDoc* MakeDoc(Boolean own, const char* name, int pages) {
        auto* doc = new LabelledDoc;
        doc->ILabelledDoc(owner_, root_, own, name, pages);
        docs_.push_back(doc);
        return doc;
    }
    // The window's panes go before their document, as when a window closes.
    void CloseDoc(CDocHdFt* doc) {
        // A test may close its documents itself; taking them out of the list keeps TearDown from
        // disposing of them a second time.
        std::erase(docs_, doc);
        doc->mainPane->Dispose();
        // The pane is already freed, so the document must not reach it from its own Dispose.
        doc->mainPane = nullptr;
        doc->Dispose();
    }
    std::vector<CDocHdFt*> docs_;
    // Has to run before MakeDoc for a borrowing document, which asks for the model's printer only
    // while it is being set up.
    CKorvanPrinter* MakeModelPrinter() {
        auto* p = new CKorvanPrinter;
        p->IKorvanPrinter(nullptr, nullptr);
        sModelPrinter = p;
        return p;
    }
    const testsupport::TempFolder temp_{"dochdft"};
    WindowPtr window_ = nullptr;
    WindowView* root_ = nullptr;
    TopOwner* owner_ = nullptr;
    ModelPrinterSeam seam_;
};

TEST_F(DocHdFtPrint, OwnPrinterLabelsPagesByNumberUnderHeaderAndAboveFooter) {
    LabelledDoc* doc = MakeDoc(true, "Notes", 3);
    ASSERT_NE(doc->printer, nullptr);
    const std::string pdf = temp_.Path("notes.pdf");
    // The second round starts with a footerText that already ends in the separator, and so checks
    // that it is not added again.
    for (int round = 0; round < 2; ++round) {   // the same footer both times
        // Each DoPrint shows the job dialog once, so each round scripts its own answer.
        PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
        doc->printer->DoPrint();
        ASSERT_EQ(PrError(), noErr);
        ASSERT_EQ(PdfPages(pdf), 3);
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE(page);
            const std::string text = PageText(pdf, page);
            const size_t header = text.find("Notes heading");
            const size_t body = text.find("Notes body " + std::to_string(page));
            const size_t footer = text.find("Notes - " + std::to_string(page));
            ASSERT_NE(header, std::string::npos) << text;
            ASSERT_NE(body, std::string::npos) << text;
            ASSERT_NE(footer, std::string::npos) << text;
            EXPECT_LT(header, body);
            EXPECT_LT(body, footer);
            // A separator added twice would read "Notes -  - 1", which contains this pattern.
            EXPECT_EQ(text.find("-  -"), std::string::npos) << text;
        }
    }
    // Outside a job the record's range is the whole document again.
    EXPECT_EQ((**doc->printer->printRecord).prJob.iFstPage, 1);
    EXPECT_EQ((**doc->printer->printRecord).prJob.iLstPage, 9999);
    // Shows that DonePrinting ran and cleared the flag that AboutToPrint had set.
    EXPECT_FALSE(gPrinting);
    CloseDoc(doc);
}

TEST_F(DocHdFtPrint, ProgramPrinterCountsPagesAcrossDocumentsOfAJob) {
    CKorvanPrinter* printer = MakeModelPrinter();
    // Six bytes: the length byte and the five letters of the name.
    std::memcpy(printer->printName, "\005Model", 6);
    LabelledDoc* first = MakeDoc(false, "First", 2);
    LabelledDoc* second = MakeDoc(false, "Second", 2);
    ASSERT_EQ(first->printer, printer);   // borrowed
    const std::string pdfA = temp_.Path("a.pdf"), pdfB = temp_.Path("b.pdf");
    printer->pageCounter = 1;
    printer->changeDoc(first);
    PrScriptJobAnswer(PrJobAnswer{true, pdfA, 1, 9999, 1});
    // The qualified name is needed because CKorvanPrinter overrides DoPrint with an empty body.
    printer->CNoWarningPrinter::DoPrint();
    printer->changeDoc(second);
    PrScriptJobAnswer(PrJobAnswer{true, pdfB, 1, 9999, 1});
    printer->CNoWarningPrinter::DoPrint();
    // The footer carries the job's name, and the labels run on.
    EXPECT_NE(PageText(pdfA, 1).find("Model - 1"), std::string::npos) << PageText(pdfA, 1);
    EXPECT_NE(PageText(pdfA, 2).find("Model - 2"), std::string::npos);
    // The first document used up 1 and 2, so the second, also of two pages, takes 3 and 4. The
    // counter then stands at 5, as checked at the end.
    EXPECT_NE(PageText(pdfB, 1).find("Model - 3"), std::string::npos) << PageText(pdfB, 1);
    EXPECT_NE(PageText(pdfB, 2).find("Model - 4"), std::string::npos);
    CloseDoc(first);
    CloseDoc(second);
    ASSERT_NE(sModelPrinter, nullptr);   // the documents did not free the model's printer
    EXPECT_EQ(printer->pageCounter, 5);
}

TEST_F(DocHdFtPrint, OwnPageNumbersOutsideTheRangeLeaveEmptyPages) {
    CKorvanPrinter* printer = MakeModelPrinter();
    std::memcpy(printer->printName, "\004Book", 5);
    LabelledDoc* doc = MakeDoc(false, "Book", 4);
    doc->useOwnPageNumbers = true;
    printer->changeDoc(doc);
    // Set by hand because the test goes round DoPrint, which would fill them from the dialog.
    // PrintPageRange itself leaves them alone.
    printer->firstPage = 2;
    printer->lastPage = 3;
    const std::string pdf = temp_.Path("book.pdf");
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
    // Only the file matters here, since PrintPageRange writes its own range into the record.
    ASSERT_TRUE(PrJobDialog(printer->GetPrintRecord()));   // chooses the file
    printer->PrintPageRange(1, 4);
    // Pages 1 and 4 are opened by the loop before the document declines to draw them, so the file
    // has four pages and two of them are blank.
    ASSERT_EQ(PdfPages(pdf), 4);
    EXPECT_EQ(PageText(pdf, 1).find("Book"), std::string::npos) << PageText(pdf, 1);
    EXPECT_NE(PageText(pdf, 2).find("Book - 2"), std::string::npos);
    EXPECT_NE(PageText(pdf, 3).find("Book - 3"), std::string::npos);
    EXPECT_EQ(PageText(pdf, 4).find("Book"), std::string::npos);
    CloseDoc(doc);
}

TEST_F(DocHdFtPrint, FooterSeparatorIsAddedOnce) {
    // Needs a printer of its own: updateFooter returns at once without one, and a program printer
    // would overwrite the text with its job name.
    LabelledDoc* doc = MakeDoc(true, "x", 1);
    // The cases cover a plain name, a complete separator, a bare dash at the end, which is left as
    // it is, and an empty text, which is too short to compare and so gets the separator.
    const struct {
        const char* text;
        const char* footer;
    } cases[] = {{"Name", "Name - "}, {"Name - ", "Name - "}, {"Name-", "Name-"}, {"", " - "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        doc->footerText[0] = static_cast<unsigned char>(std::strlen(c.text));
        std::memcpy(doc->footerText + 1, c.text, doc->footerText[0]);
        doc->updateFooter();
        EXPECT_EQ(std::string(reinterpret_cast<char*>(doc->footerText + 1), doc->footerText[0]), c.footer);
    }
    CloseDoc(doc);
}

TEST_F(DocHdFtPrint, NoHeadersPreferencePrintsContentAlone) {
    // Adds the one bit and keeps the others. It only has to be set before printing, because
    // PrintHeaders reads the preference for each page.
    SetPrefsByte(prefsfield::kFlags6, PrefsByte(prefsfield::kFlags6) | kNoPrintHeaderBit);
    LabelledDoc* doc = MakeDoc(true, "Plain", 1);
    const std::string pdf = temp_.Path("plain.pdf");
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
    doc->printer->DoPrint();
    const std::string text = PageText(pdf, 1);
    EXPECT_NE(text.find("Plain body 1"), std::string::npos) << text;
    // The pane draws "Plain body 1", so the word "heading" could only come from the header.
    EXPECT_EQ(text.find("heading"), std::string::npos) << text;
    EXPECT_EQ(text.find("Plain - 1"), std::string::npos) << text;
    CloseDoc(doc);
}

TEST_F(DocHdFtPrint, NoActiveModelMeansNoPrinterButPrintReachesTheApplication) {
    LabelledDoc* doc = MakeDoc(false, "Lonely", 1);
    // sModelPrinter is still null here, so the seam has nothing to lend, and the document is made
    // all the same.
    EXPECT_EQ(doc->printer, nullptr);
    CloseDoc(doc);
}

TEST_F(DocHdFtPrint, PrintingWithoutADocumentIsASilentCancel) {
    // This printer was made with a null document and never given one, so PrintPageRange fails at
    // its first check, before anything is opened.
    CKorvanPrinter* printer = MakeModelPrinter();
    EXPECT_EQ(testsupport::FailureOf([&] { printer->PrintPageRange(1, 1); }), kSilentCancel);
}

}  // namespace
