// The model printed into one PDF: the worksheet with the worksheets inside its
// hierarchical blocks down to the levels asked for, the block dialogs, the header title;
// a block dialog in front printed alone; Return in the print options dialog prints.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>
#include <filesystem>
#include <string>

#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/CDrawText.h"
#include "draw/DrawShapes.h"
#include "draw/DrawTools.h"
#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "framework/core/StandardCommands.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/hblocks/CHBlock.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CHWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/CWorksheetPrinter.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "shell/printing/CDocHdFt.h"
#include "shell/printing/PrintingSeam.h"
#include "testsupport/PrintToPdf.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/Printing.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

std::string ModelPrintingShell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

int ModelPrintingPdfPages(const std::string& pdf) {
    const std::string info = ModelPrintingShell("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

class ModelPrinting : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        doc_->window->Select();
        printer_ = dynamic_cast<CWorksheetPrinter*>(doc_->printer);
        ASSERT_NE(printer_, nullptr);
    }
    // "Outer" holds the demand blocks; inside it "Nested" holds the rate and the factor.
    void MakeTwoLevels() {
        CWorkSht* ws = doc_->worksheet;
        ws->UnselectAll();
        for (const char* label : {sample::kDemandRate, sample::kDemandFactor, sample::kDemand})
            sample::FindBlock(ws, label)->SelectWkObj(false, true);
        CHBlock* outer = doc_->pane->MakeIntoHBlock(reinterpret_cast<const unsigned char*>("\x05" "Outer"));
        ASSERT_NE(outer, nullptr);
        outer->DoubleClick(Point{0, 0}, 0, 0, false);
        auto* window = dynamic_cast<CHWorkShtDoc*>(outer->itsWindow);
        ASSERT_NE(window, nullptr);
        CWorkSht* inner = outer->Inner();
        inner->UnselectAll();
        for (const char* label : {sample::kDemandRate, sample::kDemandFactor})
            sample::FindBlock(inner, label)->SelectWkObj(false, true);
        ASSERT_NE(window->pane->MakeIntoHBlock(reinterpret_cast<const unsigned char*>("\x06" "Nested")), nullptr);
        window->Dispose();
        doc_->window->Select();
    }
    // The job dialog's answer, then the parts the options name.
    void PrintAll(const std::string& pdf) {
        testsupport::PrintModelToPdf(printer_, pdf);
        THPrint record = printer_->GetPrintRecord();
        EXPECT_EQ((**record).prJob.iFstPage, 1);
        EXPECT_EQ((**record).prJob.iLstPage, 9999) << "the range is reset after every print";
    }

    CWorkShtDoc* doc_ = nullptr;
    CWorksheetPrinter* printer_ = nullptr;
};

// Once the pages are written the user is told the file they went to.
TEST_F(ModelPrinting, AfterPrintingTheProgramSaysWhereThePagesWent) {
    printer_->printWorksheetOption = true;
    printer_->printDialogsOption = false;
    const std::string pdf = folder_.Path("said.pdf");
    dialogs::ClearAlertLog();
    PrintAll(pdf);
    ASSERT_GT(ModelPrintingPdfPages(pdf), 0);
    EXPECT_NE(LastAlertText().find(pdf), std::string::npos) << LastAlertText();
}

TEST_F(ModelPrinting, HierarchyLevelsAndDialogsGoIntoOneFileWithTheTitleInTheFooters) {
    MakeTwoLevels();
    printer_->printWorksheetOption = true;
    printer_->printHierarchyOption = true;
    printer_->printDialogsOption = false;

    printer_->SetLevels(1);
    const std::string one = folder_.Path("one.pdf");
    PrintAll(one);
    printer_->SetLevels(2);
    const std::string two = folder_.Path("two.pdf");
    PrintAll(two);
    const int onePages = ModelPrintingPdfPages(one), twoPages = ModelPrintingPdfPages(two);
    EXPECT_GE(onePages, 2) << "the model's worksheet and Outer's";
    EXPECT_GT(twoPages, onePages) << "Nested's worksheet as well";
    const std::string oneText = ModelPrintingShell("pdftotext -layout '" + one + "' -");
    const std::string twoText = ModelPrintingShell("pdftotext -layout '" + two + "' -");
    EXPECT_NE(oneText.find(sample::kTank), std::string::npos) << oneText;
    EXPECT_NE(oneText.find(sample::kDemand), std::string::npos) << "Outer's contents show";
    EXPECT_EQ(oneText.find(sample::kDemandFactor), std::string::npos) << "only one level deep";
    EXPECT_NE(twoText.find(sample::kDemandFactor), std::string::npos) << twoText;
    EXPECT_NE(twoText.find("Tank.mok - 1"), std::string::npos) << "the title and the running page number";
    EXPECT_NE(twoText.find("Tank.mok - " + std::to_string(twoPages)), std::string::npos) << twoText;
    EXPECT_EQ(printer_->document, doc_) << "the printer's document is put back";
    EXPECT_FALSE(doc_->pane->printing);

    // With the block dialogs: a page for each, titled with its block.
    printer_->printDialogsOption = true;
    const std::string all = folder_.Path("all.pdf");
    PrintAll(all);
    const std::string allText = ModelPrintingShell("pdftotext -layout '" + all + "' -");
    EXPECT_GT(ModelPrintingPdfPages(all), twoPages);
    EXPECT_NE(allText.find("Block dialogs"), std::string::npos) << allText;
    EXPECT_NE(allText.find(sample::kInflowBase), std::string::npos) << allText;
    CBlock* tank = sample::FindBlock(doc_->worksheet, sample::kTank);
    EXPECT_EQ(tank->openDoc, nullptr) << "a dialog made for the print is closed again";

    // Levels out of range print one level.
    for (int32_t count : {0, 1000}) {
        printer_->SetLevels(count);
        EXPECT_EQ(printer_->levels, 1) << count;
    }
}

TEST_F(ModelPrinting, TheFrontBlockDialogPrintsAlone) {
    CBlock* tank = sample::FindBlock(doc_->worksheet, sample::kTank);
    ASSERT_NE(tank, nullptr);
    tank->OpenDialogBox(false);
    ASSERT_NE(tank->openDoc, nullptr);
    ASSERT_EQ(printer_->who(), kWhoBlockDialog);
    printer_->printWorksheetOption = true;   // not read for a dialog in front
    const std::string pdf = folder_.Path("dialog.pdf");
    PrintAll(pdf);
    EXPECT_EQ(ModelPrintingPdfPages(pdf), 1);
    const std::string text = ModelPrintingShell("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find(sample::kTank), std::string::npos) << text;
    EXPECT_EQ(text.find(sample::kInflowBase), std::string::npos) << "no other block's dialog";
    EXPECT_TRUE(printer_->topDocOnly);
    EXPECT_NE(tank->openDoc, nullptr) << "the dialog that was open stays open";
}

TEST_F(ModelPrinting, ReturnInTheOptionsDialogPrintsTheModelsChoices) {
    // Return keeps the choices shown: the worksheet alone, one level.
    const std::string printed = folder_.Path("printed.pdf");
    PrScriptJobAnswer(PrJobAnswer{true, printed, 1, 9999, 1});
    host::Headless().PostKey(0x24, 0x0D);
    doc_->DoCommand(cmdPrint);
    EXPECT_TRUE(printer_->printWorksheetOption);
    EXPECT_FALSE(printer_->printDialogsOption);
    EXPECT_GE(ModelPrintingPdfPages(printed), 1);
}

// A page of a printed file at 72 dots per inch (one pixel to a point), as pdftoppm gives it.
struct PrintedPage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool Dark(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return rgb[i] < 128 && rgb[i + 1] < 128 && rgb[i + 2] < 128;
    }
};

PrintedPage RenderPrintedPage(const std::string& pdf, int page) {
    const std::string stem = pdf + ".page";
    ModelPrintingShell("pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                       " -singlefile '" + pdf + "' '" + stem + "'");
    PrintedPage r;
    std::ifstream in(stem + ".ppm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> r.width >> r.height >> maxval;
    in.get();
    if (magic == "P6" && r.width > 0 && r.height > 0) {
        r.rgb.resize(static_cast<size_t>(r.width) * r.height * 3);
        in.read(reinterpret_cast<char*>(r.rgb.data()), static_cast<std::streamsize>(r.rgb.size()));
    }
    std::remove((stem + ".ppm").c_str());
    return r;
}

// The worksheet with a text drawing, a typed text and a checkered rectangle at its left
// edge, printed with the block dialogs and the notebook: the texts are in the file as text,
// the rectangle prints as its pattern from the printable edge on, and the page numbers run
// on through the notebook's page.
TEST_F(ModelPrinting, DrawingsPrintAsDrawnAndThePagesRunOn) {
    CDrawList* list = doc_->worksheet->drawList;
    ASSERT_NE(list, nullptr);
    auto* text = static_cast<CDrawText*>(list->MakeObject(kDrawText));
    text->bounds = text->refRect = Rect{400, 100, 420, 260};
    const char words[] = "Hello drawing";
    text->data1 = NewHandle(sizeof words - 1);
    std::memcpy(*text->data1, words, sizeof words - 1);
    list->Append(text);
    CDrawObj* checker = list->MakeObject(kDrawRect);
    checker->bounds = checker->refRect = Rect{440, 0, 500, 80};
    checker->variant = 1;       // no frame: only the pattern
    int16_t grey = 0;           // the palette's checker, alternate bits in every row
    for (int16_t n = 1; n <= kPaletteSize && grey == 0; ++n)
        if (const Pattern* p = PaletteEntry(n); p != nullptr && p->pat[0] == 0xAA && p->pat[1] == 0x55) grey = n;
    ASSERT_NE(grey, 0) << "the palette has a checker";
    checker->patternNum = static_cast<uint8_t>(grey);
    list->Append(checker);

    // A text made with the text tool is a worksheet text object; shown once on the screen,
    // as a person sees it before printing.
    const Rect wordsFrame{400, 300, 416, 420};
    auto* typed = static_cast<CTextBlock*>(doc_->worksheet->NewTextBlock(&wordsFrame));
    ASSERT_NE(typed, nullptr);
    typed->MakeStringBlock(reinterpret_cast<const unsigned char*>("\x0b" "Hello words"), 1, 12, 0, false);
    typed->PutInBlockLists(false);
    doc_->pane->Prepare();
    typed->DrawBlockText(nullptr, false);
    CView::ForceNextPrepare();

    // A notebook with a note of its own, closed again before the print.
    doc_->worksheet->OpenNotebook(0, true);
    auto* book = static_cast<CNotebook*>(doc_->worksheet->notebook);
    ASSERT_NE(book, nullptr);
    ASSERT_NE(book->drawList, nullptr);
    auto* note = static_cast<CDrawText*>(book->drawList->MakeObject(kDrawText));
    note->bounds = note->refRect = Rect{40, 40, 60, 200};
    note->data1 = NewHandle(13);
    std::memcpy(*note->data1, "Notebook note", 13);
    book->drawList->Append(note);
    if (book->itsDoc != nullptr) book->itsDoc->Close(false);
    doc_->window->Select();

    printer_->printWorksheetOption = true;
    printer_->printDialogsOption = true;
    printer_->printNotebookOption = true;
    const std::string pdf = folder_.Path("drawn.pdf");
    PrintAll(pdf);
    const int pages = ModelPrintingPdfPages(pdf);
    ASSERT_GE(pages, 3) << "worksheet, dialogs and notebook";
    const std::string all = ModelPrintingShell("pdftotext '" + pdf + "' -");
    EXPECT_NE(all.find("Hello drawing"), std::string::npos) << all;
    EXPECT_NE(all.find("Notebook note"), std::string::npos) << all;
    EXPECT_NE(all.find("Hello words"), std::string::npos) << all;

    // The checker on page 1: its leftmost column is the printable edge (18 points in),
    // and along a row its points alternate.
    const PrintedPage first = RenderPrintedPage(pdf, 1);
    ASSERT_EQ(first.width, 612);
    auto changesAlong = [&](int y) {
        int n = 0;
        for (int x = 18; x < 18 + 78; ++x) n += first.Dark(x, y) != first.Dark(x + 1, y);
        return n;
    };
    int row = -1;
    for (int y = 18; y < first.height - 18 && row < 0; ++y)
        if (changesAlong(y) >= 70) row = y;
    ASSERT_GE(row, 0) << "no row where the checker's points alternate: a flat grey";
    EXPECT_TRUE(first.Dark(18, row) || first.Dark(18, row + 1)) << "the worksheet's x 0 prints at the printable edge";
    EXPECT_FALSE(first.Dark(17, row) || first.Dark(17, row + 1)) << "nothing left of it";
    // Every page's footer ends with its own number in the run, the notebook's page too, and
    // a page of block dialogs holds a dialog, not only its header.
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const std::string words = ModelPrintingShell("pdftotext -f " + std::to_string(page) + " -l " +
                                                     std::to_string(page) + " -layout '" + pdf + "' -");
        EXPECT_NE(words.find("- " + std::to_string(page) + "\n"), std::string::npos) << words;
        if (words.find("Block dialogs") != std::string::npos)
            EXPECT_NE(words.find("["), std::string::npos) << "a page of dialogs without a dialog";
    }
}

// The tank model printed whole: every page carries something of the model between its
// header and its footer. An edge that draws no ink past the last column of what is drawn
// takes no page of its own.
TEST_F(ModelPrinting, NoPageOfTheTankModelIsBlankButForItsHeaderAndFooter) {
    printer_->printWorksheetOption = true;
    printer_->printDialogsOption = true;
    printer_->printNotebookOption = true;
    const std::string pdf = folder_.Path("tank.pdf");
    PrintAll(pdf);
    const int pages = ModelPrintingPdfPages(pdf);
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const PrintedPage printed = RenderPrintedPage(pdf, page);
        ASSERT_GT(printed.width, 0);
        // Between the header band at the top and the footer band at the bottom of the
        // printable area (18 points in from the paper's edges).
        int ink = 0;
        for (int y = 18 + kHeaderHeight + 2; y < printed.height - 18 - kHeaderHeight - 2; ++y)
            for (int x = 0; x < printed.width; ++x) ink += printed.Dark(x, y);
        EXPECT_GT(ink, 0) << "page " << page << " of " << pages << " holds only its header and footer";
    }

    // Asked for the blank edge alone, the worksheet still prints that page rather than
    // nothing.
    printer_->printDialogsOption = false;
    printer_->printNotebookOption = false;
    testsupport::PrintModelToPdf(printer_, folder_.Path("edge.pdf"), 2, 2);
    EXPECT_EQ(ModelPrintingPdfPages(folder_.Path("edge.pdf")), 1);
    const std::string edge = ModelPrintingShell("pdftotext '" + folder_.Path("edge.pdf") + "' -");
    EXPECT_NE(edge.find("Tank.mok - 1"), std::string::npos) << "the page printed, with its footer: " << edge;
}

// The printing port is gone once the pages are written: the port printing began in is
// current again, and a text drawing shown before printing is saved after it.
TEST_F(ModelPrinting, AfterPrintingThePortItBeganInIsCurrentAndTheModelSaves) {
    CDrawList* list = doc_->worksheet->drawList;
    ASSERT_NE(list, nullptr);
    auto* text = static_cast<CDrawText*>(list->MakeObject(kDrawText));
    text->bounds = text->refRect = Rect{20, 20, 40, 160};
    const std::string words = "Hello drawing";
    text->data1 = NewHandle(static_cast<int32_t>(words.size()));
    std::memcpy(*text->data1, words.data(), words.size());
    list->Append(text);
    doc_->window->Show();
    doc_->window->Update();
    doc_->pane->Prepare();
    Rect all;
    LongRect f = doc_->pane->aperture;
    doc_->pane->FrameToQDR(&f, &all);
    doc_->pane->Draw(&all);
    ASSERT_NE(text->liveText, nullptr) << "shown, the text is held in its edit record";

    GrafPtr before = nullptr;
    GetPort(&before);
    ASSERT_NE(before, nullptr);
    printer_->printWorksheetOption = true;
    printer_->printDialogsOption = true;   // their windows are opened and closed to print them
    const std::string pdf = folder_.Path("text.pdf");
    PrintAll(pdf);
    ASSERT_GT(ModelPrintingPdfPages(pdf), 0);
    GrafPtr after = nullptr;
    GetPort(&after);
    EXPECT_EQ(after, before);

    ASSERT_TRUE(doc_->DoSave());
    doc_->Dispose();
    doc_ = OpenTank();
    ASSERT_NE(doc_, nullptr);
    list = doc_->worksheet->drawList;
    bool found = false;
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        CDrawObj* o = list->ObjectAt(i);
        if (o->kind == kDrawText && o->data1 != nullptr)
            found = found || std::string(*o->data1, static_cast<size_t>(GetHandleSize(o->data1))) == words;
    }
    EXPECT_TRUE(found) << "the text drawing is saved";
}

}  // namespace
