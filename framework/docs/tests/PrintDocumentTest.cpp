// A document printed through its printer: three pages of its main pane become a PDF of
// three Letter pages whose text can be read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/docs/CDocument.h"
#include "framework/printing/CPrinter.h"
#include "framework/views/CPanorama.h"
#include "framework/windows/CDirectorOwner.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

namespace {

// Prints a three-page report to a PDF and reads it back with pdfinfo and pdftotext, whose output a
// shell helper collects. The test's document builds the report pane and supplies its own printer;
// the print command ends in that printer's page loop, which calls back into the document to draw
// each page. The desktop must be running before the window is made, and the print dialog's answer
// must be queued before the command is sent.
std::string Shell(const std::string& command) {
    std::string out;
    // If the pipe cannot be opened the result stays empty, which the test then sees as a missing
    // "Pages:" line.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The window's own view: its port, its content as frame and aperture.
class WindowView : public CView {
public:
    // With neither enclosure nor supervisor passed to IView, the port and the visible and active
    // flags are set here by hand. The port must be set before GetFrame or Prepare runs, as both
    // dereference it.
    void IWindowView(WindowPtr w) {
        IView(nullptr, nullptr);
        macPort = w;
        visible = active = true;
    }
    void GetFrame(LongRect* r) override { QDToLongRect(&macPort->portRect, r); }
    void GetAperture(LongRect* r) override { GetFrame(r); }
    void Prepare() override {
        MacSetPort(macPort);
        SetOrigin(0, 0);
        ClipRect(&macPort->portRect);
        CView::Prepare();
    }
};

// A report two and a half Letter pages long, with a heading at the top of each page.
class ReportPane : public CPanorama {
public:
    // Ignores the update rectangle and draws all three pages on each call, so keeping other pages'
    // headings off a printed page is left to the caller's origin and clipping. For page 2, top is
    // 756, the heading's baseline 796 and the box runs from 816 to 876.
    void Draw(Rect*) override {
        for (int page = 1; page <= 3; ++page) {
            const int16_t top = static_cast<int16_t>((page - 1) * kPageHeight);
            MoveTo(20, static_cast<int16_t>(top + 40));
            const std::string heading = "Report page " + std::to_string(page);
            DrawString(testsupport::P(heading.c_str()));
            const Rect box{static_cast<int16_t>(top + 60), 20, static_cast<int16_t>(top + 120), 300};
            FrameRect(&box);
        }
    }
    static constexpr int16_t kPageHeight = 756;     // Letter less the margins
};

// The job the program's printers run: every page of the range through the document.
class JobPrinter : public CPrinter {
public:
    // AboutToPrint gets the addresses of both bounds, so the loop uses the range as the document
    // leaves it. If no port is opened, the loop is skipped but the closing calls still run.
    void PrintPageRange(int16_t first, int16_t last) override {
        document->AboutToPrint(&first, &last);
        OpenPrintMgr(false);
        printPort = PrOpenDoc(printRecord, nullptr, nullptr);
        docOpen = printPort != nullptr;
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

class ReportDoc : public CDocument {
public:
    void IReportDoc(CDirectorOwner* owner, CView* root) {
        IDirector(owner);
        MakePrinter();
        ReportPane* pane = new ReportPane;
        pane->IPanorama(root, this, 400, 300, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, true, false);
        // The bottom is 2 * 756 + 300 = 1812, so the last page is only partly filled and still has
        // to count as the third.
        const LongRect bounds{0, 0, 2 * ReportPane::kPageHeight + 300, 400};
        pane->SetBounds(&bounds);
        mainPane = pane;
    }
    void MakePrinter() override {
        printer = new JobPrinter;
        printer->IPrinter(this, nullptr);
    }
};

class PrintTopOwner : public CDirectorOwner {};

TEST(PrintDocument, ThreePagesBecomeAThreePagePdf) {
    testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
    const testsupport::TempFolder temp("printdoc");
    Rect windowBounds{60, 40, 360, 440};
    WindowPtr w = NewWindow(nullptr, &windowBounds, testsupport::P("Report"), true, documentProc,
                            reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
    WindowView* root = new WindowView;
    root->IWindowView(w);
    PrintTopOwner* owner = new PrintTopOwner;
    owner->IDirectorOwner(nullptr);
    ReportDoc* doc = new ReportDoc;
    doc->IReportDoc(owner, root);

    EXPECT_EQ(doc->PageCount(), 3);
    const std::string pdf = temp.Path("report.pdf");
    // The upper bound of 9999 lies far past the last page, so the PDF has three pages only if the
    // range is cut to the document's own.
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
    doc->DoCommand(cmdPrint);
    ASSERT_EQ(PrError(), noErr);

    const std::string info = Shell("pdfinfo '" + pdf + "'");
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // Skips the six characters of "Pages:"; atoi passes over the blanks that follow. The assertion
    // above keeps npos out of this sum.
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 3) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
    const std::string first = Shell("pdftotext -f 1 -l 1 '" + pdf + "' -");
    EXPECT_NE(first.find("Report page 1"), std::string::npos) << first;
    // The pane draws every heading each time, so this shows that page 1 was clipped to its own
    // part.
    EXPECT_EQ(first.find("Report page 2"), std::string::npos) << first;
    const std::string third = Shell("pdftotext -f 3 -l 3 '" + pdf + "' -");
    EXPECT_NE(third.find("Report page 3"), std::string::npos) << third;

    root->Dispose();            // the window's views first: the document does not own its pane
    owner->Dispose();
    DisposeWindow(w);
    testsupport::StopHeadlessDesktop();
}

}  // namespace
