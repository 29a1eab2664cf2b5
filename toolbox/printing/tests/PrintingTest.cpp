#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/Printing.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "testsupport/TempPath.h"

namespace {

std::string PrintingShell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

int PdfPages(const std::string& path) {
    const std::string info = PrintingShell("pdfinfo '" + path + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// A page of the file rendered at 72 dots per inch, read back from the PPM pdftoppm writes.
struct Rendered {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Dark when all three channels are below the middle.
    bool Dark(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return rgb[i] < 128 && rgb[i + 1] < 128 && rgb[i + 2] < 128;
    }
};

Rendered RenderPage(const std::string& pdf, int page) {
    const std::string stem = pdf + ".page";
    PrintingShell("pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile '" + pdf +
        "' '" + stem + "'");
    Rendered r;
    std::ifstream in(stem + ".ppm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> r.width >> r.height >> maxval;
    in.get();
    if (magic != "P6" || r.width <= 0 || r.height <= 0) return Rendered{};
    r.rgb.resize(static_cast<size_t>(r.width) * r.height * 3);
    in.read(reinterpret_cast<char*>(r.rgb.data()), static_cast<std::streamsize>(r.rgb.size()));
    std::remove((stem + ".ppm").c_str());
    return r;
}

class Printing : public testing::Test {
protected:
    void SetUp() override {
        static bool started = false;
        if (!started) {
            InitGraf(&qd.thePort);
            started = true;
        }
        PrClearScriptedAnswers();
        record_ = reinterpret_cast<THPrint>(NewHandleClear(kPrintRecordSize));
        ASSERT_NE(record_, nullptr);
        PrOpen();
        PrintDefault(record_);
    }
    void TearDown() override {
        PrClose();
        DisposeHandle(reinterpret_cast<Handle>(record_));
    }
    std::string Path(const char* name) const { return dir_ + "/" + name; }

    // Runs the job dialog for the file, then three pages: a black rectangle whose
    // position tells the page (page n at n * 100 points from the page's left edge).
    void PrintThreePages(const std::string& pdf, int16_t copies = 1) {
        PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 3, copies});
        ASSERT_TRUE(PrJobDialog(record_));
        TPPrPort port = PrOpenDoc(record_, nullptr, nullptr);
        ASSERT_NE(port, nullptr);
        ASSERT_EQ(PrError(), noErr);
        for (int16_t page = 1; page <= 3; ++page) {
            PrOpenPage(port, nullptr);
            ASSERT_EQ(qd.thePort, &port->gPort);
            const Rect r{20, static_cast<int16_t>(page * 100), 120, static_cast<int16_t>(page * 100 + 60)};
            PaintRect(&r);
            MoveTo(10, 200);
            Line(300, 0);
            PrClosePage(port);
        }
        PrCloseDoc(port);
    }
    // Checks the three pages the job above drew, seen on paper (18 points of margin).
    // With copies, the file holds the three pages that many times, in page order each time.
    void CheckThreePages(const std::string& pdf, int copies = 1) {
        ASSERT_EQ(PdfPages(pdf), 3 * copies);
        for (int sheet = 1; sheet <= 3 * copies; ++sheet) {
            SCOPED_TRACE(sheet);
            const int page = (sheet - 1) % 3 + 1;
            const Rendered r = RenderPage(pdf, sheet);
            ASSERT_EQ(r.width, 612);
            ASSERT_EQ(r.height, 792);
            for (int n = 1; n <= 3; ++n)
                EXPECT_EQ(r.Dark(18 + n * 100 + 30, 18 + 70), n == page) << "rectangle of page " << n;
            EXPECT_TRUE(r.Dark(18 + 150, 18 + 200));    // the line
            EXPECT_FALSE(r.Dark(18 + 150, 18 + 203));
        }
    }

    const testsupport::TempFolder temp_{"print"};
    const std::string dir_ = temp_.Path();
    THPrint record_ = nullptr;
};

}  // namespace

TEST_F(Printing, RecordDefaultsAndValidation) {
    const TPrint& r = **record_;
    EXPECT_EQ(r.prInfo.iHRes, 72);
    EXPECT_EQ(r.rPaper.right - r.rPaper.left, 612);    // US Letter
    EXPECT_EQ(r.rPaper.bottom - r.rPaper.top, 792);
    EXPECT_EQ(r.prInfo.rPage.left, 0);
    EXPECT_EQ(r.prJob.iFstPage, 1);
    EXPECT_EQ(r.prJob.iLstPage, 9999);
    EXPECT_FALSE(PrValidate(record_));                // the defaults need nothing
    (**record_).prInfo.rPage.right = 5000;            // a page larger than its paper
    (**record_).prJob.iCopies = 0;
    EXPECT_TRUE(PrValidate(record_));
    EXPECT_EQ((**record_).prInfo.rPage.right, 576);
    EXPECT_EQ((**record_).prJob.iCopies, 1);
    EXPECT_FALSE(PrValidate(record_));
}

TEST_F(Printing, PageSetupTurnsThePaper) {
    PrScriptStyleAnswer(PrStyleAnswer{true, PaperSize::a4, true});
    EXPECT_TRUE(PrStlDialog(record_));
    const TPrint& r = **record_;
    EXPECT_EQ(r.rPaper.right - r.rPaper.left, 842);   // A4 on its side
    EXPECT_EQ(r.rPaper.bottom - r.rPaper.top, 595);
    EXPECT_FALSE(PrValidate(record_));                // the setup is a valid record

    Handle rotation = NewHandleClear(sizeof(TGetRotnBlk));
    auto* b = reinterpret_cast<TGetRotnBlk*>(*rotation);
    b->iOpCode = getRotnOp;
    b->hPrint = record_;
    PrGeneral(rotation);
    EXPECT_EQ(b->iError, noErr);
    EXPECT_TRUE(b->fLandscape);
    DisposeHandle(rotation);

    PrScriptStyleAnswer(PrStyleAnswer{false, PaperSize::letter, false});
    EXPECT_FALSE(PrStlDialog(record_));               // cancelled: the record stays
    EXPECT_EQ((**record_).rPaper.right - (**record_).rPaper.left, 842);
}

TEST_F(Printing, GeneralCallOperations) {
    struct Case { int16_t op; int16_t error; };
    const Case cases[] = {{getRslDataOp, noErr}, {noDraftBitsOp, noErr}, {draftBitsOp, noErr}, {99, opNotImpl}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        Handle h = NewHandleClear(sizeof(TGetRslBlk));
        reinterpret_cast<TGnlData*>(*h)->iOpCode = c.op;
        PrGeneral(h);
        EXPECT_EQ(reinterpret_cast<TGnlData*>(*h)->iError, c.error);
        if (c.op == getRslDataOp) {
            EXPECT_EQ(reinterpret_cast<TGetRslBlk*>(*h)->rgRslRec[0].iXRsl, 72);
        }
        DisposeHandle(h);
    }
    Handle set = NewHandleClear(sizeof(TSetRslBlk));
    auto* s = reinterpret_cast<TSetRslBlk*>(*set);
    *s = TSetRslBlk{setRslOp, 0, 0, record_, 300, 300};
    PrGeneral(set);
    EXPECT_EQ(s->iError, noSuchRsl);
    DisposeHandle(set);
}

TEST_F(Printing, JobDialogChoosesRangeAndFile) {
    PrScriptJobAnswer(PrJobAnswer{true, Path("a.pdf"), 5, 3, 2});
    EXPECT_TRUE(PrJobDialog(record_));
    EXPECT_EQ((**record_).prJob.iFstPage, 3);         // a backward range is put in order
    EXPECT_EQ((**record_).prJob.iLstPage, 5);
    EXPECT_EQ((**record_).prJob.iCopies, 2);
    EXPECT_EQ(PrOutputPath(), Path("a.pdf"));
    PrScriptJobAnswer(PrJobAnswer{false, Path("b.pdf"), 1, 1, 1});
    EXPECT_FALSE(PrJobDialog(record_));               // cancelled: nothing changes
    EXPECT_EQ((**record_).prJob.iFstPage, 3);
    EXPECT_EQ(PrOutputPath(), Path("a.pdf"));
    EXPECT_FALSE(PrJobDialog(record_));               // no script and no presenter: cancel
}

TEST_F(Printing, ThreePageJobMakesThreePagePdf) {
    const std::string pdf = Path("three.pdf");
    PrintThreePages(pdf);
    ASSERT_EQ(PrError(), noErr);
    CheckThreePages(pdf);
}

TEST_F(Printing, TheFileHoldsEveryCopyAskedFor) {
    struct Case {
        const char* what;
        SignedByte loop;
    };
    const Case cases[] = {{"pages written as they close", bDraftLoop}, {"spooled pages", bSpoolLoop}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (**record_).prJob.bJDocLoop = c.loop;
        const std::string pdf = Path(c.loop == bSpoolLoop ? "copies-spooled.pdf" : "copies.pdf");
        PrintThreePages(pdf, 2);
        if (c.loop == bSpoolLoop) PrPicFile(record_, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(PrError(), noErr);
        CheckThreePages(pdf, 2);
    }
}

// The job writes beside the file and replaces it only when whole: a job stopped or
// failed leaves the earlier file as it was, and no scratch file stays behind.
TEST_F(Printing, OnlyAWholeJobReplacesTheFile) {
    const std::string pdf = Path("kept.pdf");
    auto contents = [&] {
        std::ifstream in(pdf, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto filesInFolder = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) n += e.is_regular_file() ? 1 : 0;
        return n;
    };
    struct Case {
        const char* what;
        OSErr error;        // set while the page is open; noErr: the job runs through
    };
    const Case cases[] = {{"stopped by the user", iPrAbort}, {"failed", ioErr}, {"whole", noErr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(pdf, std::ios::binary) << "the earlier print";
        PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 1, 1});
        ASSERT_TRUE(PrJobDialog(record_));
        TPPrPort port = PrOpenDoc(record_, nullptr, nullptr);
        ASSERT_NE(port, nullptr);
        PrOpenPage(port, nullptr);
        const Rect r{20, 20, 120, 120};
        PaintRect(&r);
        if (c.error != noErr) PrSetError(c.error);
        PrClosePage(port);
        PrCloseDoc(port);
        EXPECT_EQ(PrError(), c.error);
        if (c.error != noErr) EXPECT_EQ(contents(), "the earlier print");
        else EXPECT_EQ(PdfPages(pdf), 1);
        EXPECT_EQ(filesInFolder(), 1);
    }
}

TEST_F(Printing, SpooledPagesReachTheFileThroughPrPicFile) {
    (**record_).prJob.bJDocLoop = bSpoolLoop;
    const std::string pdf = Path("spooled.pdf");
    PrintThreePages(pdf);
    ASSERT_EQ(PrError(), noErr);
    EXPECT_NE(PdfPages(pdf), 3);                      // nothing printed before PrPicFile
    TPrStatus status{};
    PrPicFile(record_, nullptr, nullptr, nullptr, &status);
    ASSERT_EQ(PrError(), noErr);
    EXPECT_EQ(status.iTotPages, 3);
    EXPECT_EQ(status.iCurPage, 3);
    CheckThreePages(pdf);
}

TEST_F(Printing, PageFrameScalesThePage) {
    // Drawn in a frame twice the page's size, everything lands at half size.
    const std::string pdf = Path("scaled.pdf");
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 1, 1});
    ASSERT_TRUE(PrJobDialog(record_));
    TPPrPort port = PrOpenDoc(record_, nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    const Rect page = (**record_).prInfo.rPage;
    const Rect frame{0, 0, static_cast<int16_t>(page.bottom * 2), static_cast<int16_t>(page.right * 2)};
    PrOpenPage(port, &frame);
    const Rect r{200, 200, 400, 400};
    PaintRect(&r);
    PrClosePage(port);
    PrCloseDoc(port);
    ASSERT_EQ(PrError(), noErr);
    ASSERT_EQ(PdfPages(pdf), 1);
    const Rendered out = RenderPage(pdf, 1);
    ASSERT_EQ(out.width, 612);
    EXPECT_TRUE(out.Dark(18 + 150, 18 + 150));
    EXPECT_FALSE(out.Dark(18 + 250, 18 + 250));     // where it would be unscaled
    EXPECT_FALSE(out.Dark(18 + 95, 18 + 95));
}

TEST_F(Printing, FailuresLeaveNoFile) {
    // A folder that does not exist: the document cannot open.
    PrScriptJobAnswer(PrJobAnswer{true, Path("missing/x.pdf"), 1, 1, 1});
    ASSERT_TRUE(PrJobDialog(record_));
    EXPECT_EQ(PrOpenDoc(record_, nullptr, nullptr), nullptr);
    EXPECT_EQ(PrError(), ioErr);

    // A job the user stops writes nothing.
    const std::string pdf = Path("stopped.pdf");
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 1, 1});
    ASSERT_TRUE(PrJobDialog(record_));
    TPPrPort port = PrOpenDoc(record_, nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    PrOpenPage(port, nullptr);
    PrSetError(iPrAbort);
    PrClosePage(port);
    PrCloseDoc(port);
    EXPECT_EQ(access(pdf.c_str(), F_OK), -1);

    // A handle too small for a print record.
    Handle small = NewHandleClear(20);
    PrOpen();
    PrintDefault(reinterpret_cast<THPrint>(small));
    EXPECT_EQ(PrError(), paramErr);
    PrClose();
    DisposeHandle(small);
}

// What a page draws reaches the file as it was drawn: text as text in the port's font,
// shapes as paths, bit images as images; nothing becomes a picture of the whole page.
TEST_F(Printing, PagesHoldTextPathsAndImages) {
    struct Case {
        const char* what;
        bool withBits;
        int images;
    };
    const Case cases[] = {{"text and shapes", false, 0}, {"with a bit image", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pdf = Path(c.withBits ? "bits.pdf" : "vectors.pdf");
        PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 1, 1});
        ASSERT_TRUE(PrJobDialog(record_));
        TPPrPort port = PrOpenDoc(record_, nullptr, nullptr);
        ASSERT_NE(port, nullptr);
        PrOpenPage(port, nullptr);
        TextFont(times);
        TextSize(14);
        MoveTo(40, 60);
        DrawString(reinterpret_cast<const unsigned char*>("\x0F" "Caf\x8E" " at 12 noon"));   // Mac Roman e-acute
        const Rect oval{100, 40, 180, 200};
        PaintOval(&oval);
        const Rect frame{200, 40, 260, 300};
        FrameRect(&frame);
        if (c.withBits) {
            uint8_t rows[32] = {};                       // 16 rows of 2 bytes: every other row set
            for (int row = 0; row < 16; row += 2) rows[row * 2] = 0xFF;
            BitMap bits{reinterpret_cast<Ptr>(rows), 2, Rect{0, 0, 16, 8}};
            const Rect dst{300, 40, 380, 200};
            CopyBits(&bits, &port->gPort.portBits, &bits.bounds, &dst, srcCopy, nullptr);
        }
        PrClosePage(port);
        PrCloseDoc(port);
        ASSERT_EQ(PrError(), noErr);

        const std::string text = PrintingShell("pdftotext '" + pdf + "' -");
        EXPECT_NE(text.find("Café at 12 noon"), std::string::npos) << text;
        EXPECT_NE(PrintingShell("pdffonts '" + pdf + "'").find("DejaVuSerif"), std::string::npos);
        const std::string images = PrintingShell("pdfimages -list '" + pdf + "' | tail -n +3");
        EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), c.images) << images;
        const Rendered r = RenderPage(pdf, 1);
        ASSERT_EQ(r.width, 612);
        EXPECT_TRUE(r.Dark(18 + 120, 18 + 140));       // inside the oval
        EXPECT_FALSE(r.Dark(18 + 42, 18 + 102));       // outside it, inside its rectangle
        EXPECT_TRUE(r.Dark(18 + 40, 18 + 230));        // the frame's left edge
        EXPECT_FALSE(r.Dark(18 + 42, 18 + 230));       // one pixel wide
        if (c.withBits) {
            EXPECT_TRUE(r.Dark(18 + 100, 18 + 302));   // a set row, five times as tall
            EXPECT_FALSE(r.Dark(18 + 100, 18 + 307));  // a clear one prints the background
        }
    }
}

// A patterned fill prints as its pattern, one point to a bit, not as the grey it averages
// to: the checker of qd.gray alternates dark and white along a row and a column of the
// page; a solid pattern stays solid.
TEST_F(Printing, PatternsPrintAsPatterns) {
    const std::string pdf = Path("patterns.pdf");
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 1, 1});
    ASSERT_TRUE(PrJobDialog(record_));
    TPPrPort port = PrOpenDoc(record_, nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    PrOpenPage(port, nullptr);
    const Rect checker{40, 40, 120, 200}, solid{40, 240, 120, 400};
    FillRect(&checker, &qd.gray);
    FillRect(&solid, &qd.black);
    PrClosePage(port);
    PrCloseDoc(port);
    ASSERT_EQ(PrError(), noErr);
    const Rendered r = RenderPage(pdf, 1);
    ASSERT_EQ(r.width, 612);
    int changesAlongRow = 0, changesDownColumn = 0, solidDark = 0;
    for (int k = 0; k < 16; ++k) {
        changesAlongRow += r.Dark(18 + 80 + k, 18 + 80) != r.Dark(18 + 81 + k, 18 + 80);
        changesDownColumn += r.Dark(18 + 80, 18 + 80 + k) != r.Dark(18 + 80, 18 + 81 + k);
        solidDark += r.Dark(18 + 300 + k, 18 + 80);
    }
    EXPECT_EQ(changesAlongRow, 16) << "every point of the row changes";
    EXPECT_EQ(changesDownColumn, 16);
    EXPECT_EQ(solidDark, 16);
}
