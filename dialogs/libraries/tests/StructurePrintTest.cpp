// Printing a block type's structure to PDF: the Print command's choice dialog and job
// dialog, the chosen sections as text the PDF reader finds, and a job with nothing chosen
// printing no page.
#include "dialogs/libraries/tests/LibraryFixture.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/CScriptPane.h"
#include "devtools/structure/CStructurePrinter.h"
#include "devtools/structure/DialogEditorPrinting.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "dialogs/tabs/CTabGrid.h"
#include "framework/core/StandardCommands.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

using namespace libwindowtest;

std::string StructurePrintShell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

int PdfPages(const std::string& pdf) {
    const std::string n = StructurePrintShell("pdfinfo '" + pdf + "' 2>/dev/null | sed -n 's/^Pages: *//p'");
    return n.empty() ? 0 : std::stoi(n);
}

std::string PdfText(const std::string& pdf, int page = 0) {
    const std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return StructurePrintShell("pdftotext -layout" + range + " '" + pdf + "' - 2>/dev/null");
}

// The dark pixels of a page rendered at 72 dpi (a pixel to a point) between `top` and
// `bottom`.
int DarkPixels(const std::string& pdf, int page, int top, int bottom) {
    const std::string pgm = StructurePrintShell("pdftoppm -gray -r 72 -f " + std::to_string(page) + " -l " +
                                                std::to_string(page) + " '" + pdf + "' 2>/dev/null");
    int w = 0, h = 0, max = 0, header = 0;
    if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &w, &h, &max, &header) != 3 || w <= 0) return -1;
    const size_t start = static_cast<size_t>(header) + 1;
    int dark = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, h); ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = start + size_t(y) * size_t(w) + size_t(x);
            if (at < pgm.size() && static_cast<unsigned char>(pgm[at]) < 128) ++dark;
        }
    return dark;
}

// A dialog editor as printing sees it: a dialog pane that shows which tab is selected.
class TabPane : public CPane {
public:
    void Draw(Rect*) override {
        TextFont(0);
        TextSize(12);
        MoveTo(4, 14);
        const std::string text = "Tab number " + std::to_string(tab) + " shown";
        DrawText(text.data(), 0, static_cast<int16_t>(text.size()));
    }
    int tab = 1;
};

class FakeDialogEditor : public CObject, public DialogEditorPrinting {
public:
    int16_t NumTabs() override { return tabs; }
    void SelectTab(int16_t t) override {
        pane->tab = t;
        selected.push_back(t);
    }
    CPane* DialogPane() override { return pane; }
    CPane* TabStrip() override { return nullptr; }
    int16_t tabs = 3;
    TabPane* pane = nullptr;
    std::vector<int16_t> selected;
};

class StructurePrint : public ProgramWithSample {
protected:
    void TearDown() override {
        if (doc_ != nullptr) {
            doc_->dirty = false;
            doc_->Dispose();
        }
        ProgramWithSample::TearDown();
    }
    CStructureDoc* Open(const std::string& name) {
        app_->ExpandLibrary(library_);
        CVocab* v = Vocab(library_, name);
        if (v == nullptr || !member(library_->itsDoc, CVocabListDoc)) return nullptr;
        UnselectAllVocabs(library_);
        v->selectedFlag = 1;
        static_cast<CVocabListDoc*>(library_->itsDoc)->DoCommand(kCmdLibOpen);
        doc_ = member(v->itsStructureDoc, CStructureDoc) ? static_cast<CStructureDoc*>(v->itsStructureDoc) : nullptr;
        return doc_;
    }
    // The chosen sections into `pdf`, as the Print command does after its two dialogs.
    void PrintChosen(CStructurePrinter* printer, const std::string& pdf) {
        PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
        THPrint record = printer->GetPrintRecord();
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(PrJobDialog(record));
        printer->firstPage = 1;
        printer->lastPage = 9999;
        printer->DoPrintStructure(printer->who());
        EXPECT_EQ((**record).prJob.iFstPage, 1);
        EXPECT_EQ((**record).prJob.iLstPage, 9999) << "the range is reset after the job";
    }

    CStructureDoc* doc_ = nullptr;
};

TEST_F(StructurePrint, TheTankBlockPrintsItsSourceAndConnectorsAsText) {
    CStructureDoc* doc = Open("Tank");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(member(doc->printer, CStructurePrinter)) << "the window prints on a printer of its own";
    // Closing every model leaves the window's printer as it was.
    while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
    doc->window->Select();

    // The Print command: Return takes the choice dialog's sections as they start, the job
    // dialog's answer sends the pages to a PDF file.
    const std::string pdf = folder_.Path() + "/tank-structure.pdf";
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
    host::Headless().PostKey(0x24, 13);
    doc->DoCommand(cmdPrint);
    ASSERT_EQ(PrError(), noErr);
    const std::string text = PdfText(pdf);
    ASSERT_FALSE(text.empty()) << "no PDF at " << pdf;
    for (const char* expected : {"Icon of Tank", "Connectors of Tank", "InflowIn", "OutflowIn", "LevelOut", "OutflowOut"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The source, line by line as the source pane holds it.
    Handle source = doc->itsScriptPane->GetTextHandle();
    const std::string all(*source, *source + doc->itsScriptPane->GetLength());
    int found = 0, lines = 0;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\r', at);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(at, end - at);
        at = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.size() - first < 12) continue;
        line = line.substr(first, 12);
        ++lines;
        found += text.find(line) != std::string::npos;
    }
    ASSERT_GT(lines, 10);
    EXPECT_EQ(found, lines) << text;
    // The item list names each dialog item's message.
    EXPECT_NE(text.find("Dialog items of Tank"), std::string::npos);
    EXPECT_NE(text.find("<3> InitialLevel"), std::string::npos);
    // Every page has the window's header and its own number in the footer.
    const int pages = PdfPages(pdf);
    ASSERT_GE(pages, 2) << "the source starts a page of its own";
    for (int page = 1; page <= pages; ++page)
        EXPECT_NE(PdfText(pdf, page).find("Tank - " + std::to_string(page)), std::string::npos) << page;
}

// Printed from the dialog editor, every item of the dialog carries its number in a box at
// its centre.
TEST_F(StructurePrint, TheDialogsItemsPrintWithTheirNumbers) {
    CStructureDoc* doc = Open("Tank");
    ASSERT_NE(doc, nullptr);
    auto* editor = dynamic_cast<DialogEditorPrinting*>(doc->itsDlgEditor);
    ASSERT_NE(editor, nullptr);
    CPane* dialog = editor->DialogPane();
    const int32_t items = dialog->subviews->GetNumItems();
    ASSERT_GT(items, 3);
    auto* printer = static_cast<CStructurePrinter*>(doc->printer);
    doc->window->Select();
    printer->wantIcon = printer->wantConnectors = printer->wantCode = printer->wantHelp = false;
    printer->wantDialog = true;
    const std::string pdf = folder_.Path() + "/tank-numbers.pdf";
    PrintChosen(printer, pdf);
    const std::string text = PdfText(pdf);
    ASSERT_FALSE(text.empty()) << "no PDF at " << pdf;
    std::istringstream words(text);
    std::set<std::string> tokens;
    for (std::string w; words >> w;) tokens.insert(w);
    for (int32_t n = 3; n <= items; ++n) EXPECT_TRUE(tokens.count(std::to_string(n)) == 1) << n << "\n" << text;
}

TEST_F(StructurePrint, TheChosenSectionsOnly) {
    CStructureDoc* doc = Open("Tank");
    ASSERT_NE(doc, nullptr);
    auto* printer = static_cast<CStructurePrinter*>(doc->printer);
    doc->window->Select();
    struct Case {
        const char* what;
        bool icon, connectors, dialog, code, help;
        std::vector<std::string> shown, absent;
    };
    const Case cases[] = {
        {"connectors only", false, true, false, false, false, {"InflowIn", "Connectors of Tank"}, {"Icon of", "on simulate"}},
        {"source and help", false, false, false, true, true, {"on simulate", "Holding tank"}, {"Connectors of", "Icon of"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printer->wantIcon = c.icon;
        printer->wantConnectors = c.connectors;
        printer->wantDialog = c.dialog;
        printer->wantCode = c.code;
        printer->wantHelp = c.help;
        const std::string pdf = folder_.Path() + "/chosen.pdf";
        std::remove(pdf.c_str());
        PrintChosen(printer, pdf);
        const std::string text = PdfText(pdf);
        for (const std::string& s : c.shown) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
        for (const std::string& s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
    }

    // From the source's second page to the help's page: those pages as in the whole job.
    printer->wantIcon = printer->wantConnectors = printer->wantDialog = printer->wantCode = printer->wantHelp = true;
    const std::string whole = folder_.Path() + "/whole.pdf";
    PrintChosen(printer, whole);
    const int wholePages = PdfPages(whole);
    int sourceFirst = 0, helpPage = 0;
    for (int page = 1; page <= wholePages; ++page) {
        const std::string text = PdfText(whole, page);
        if (sourceFirst == 0 && text.find("on checkdata") != std::string::npos) sourceFirst = page;
        if (text.find("Holding tank") != std::string::npos) helpPage = page;
    }
    ASSERT_GT(sourceFirst, 0);
    ASSERT_GT(helpPage, sourceFirst + 1) << "the source takes two pages or more";
    const std::string part = folder_.Path() + "/part.pdf";
    PrScriptJobAnswer(PrJobAnswer{true, part, static_cast<int16_t>(sourceFirst + 1), static_cast<int16_t>(helpPage), 1});
    THPrint record = printer->GetPrintRecord();
    ASSERT_TRUE(PrJobDialog(record));
    printer->firstPage = static_cast<int16_t>(sourceFirst + 1);
    printer->lastPage = static_cast<int16_t>(helpPage);
    printer->DoPrintStructure(printer->who());
    ASSERT_EQ(PdfPages(part), helpPage - sourceFirst);
    EXPECT_EQ(PdfText(part, 1).find("Connectors of"), std::string::npos) << PdfText(part, 1);
    // A page's body lies between its heading and its number, which counts the printed pages.
    auto body = [](const std::string& page) {
        const size_t from = page.find("\n\n"), to = page.rfind("Tank - ");
        return from == std::string::npos || to == std::string::npos || to < from ? page : page.substr(from, to - from);
    };
    EXPECT_EQ(body(PdfText(part, 1)), body(PdfText(whole, sourceFirst + 1))) << "the source's second page";
    EXPECT_EQ(PdfText(part, 1).find("on checkdata"), std::string::npos) << "not its first";
    EXPECT_NE(PdfText(part, helpPage - sourceFirst).find("Holding tank"), std::string::npos);

    // Nothing chosen: no page is printed.
    printer->wantIcon = printer->wantConnectors = printer->wantDialog = printer->wantCode = printer->wantHelp = false;
    const std::string none = folder_.Path() + "/none.pdf";
    PrintChosen(printer, none);
    EXPECT_EQ(PdfPages(none), 0);
}

// The icon section shows the icon: its frame and its text below the section's title.
TEST_F(StructurePrint, TheIconSectionDrawsTheIcon) {
    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    auto* printer = static_cast<CStructurePrinter*>(doc->printer);
    doc->window->Select();
    printer->wantIcon = true;
    printer->wantConnectors = printer->wantDialog = printer->wantCode = printer->wantHelp = false;
    const std::string pdf = folder_.Path() + "/icon.pdf";
    PrintChosen(printer, pdf);
    ASSERT_EQ(PdfPages(pdf), 1);
    ASSERT_NE(PdfText(pdf).find("Icon of Constant"), std::string::npos) << PdfText(pdf);
    // The page header and the section's title lie above 55 points; the footer far below.
    EXPECT_GT(DarkPixels(pdf, 1, 55, 250), 100) << "the icon is drawn";
}

TEST_F(StructurePrint, TheDialogPrintsTheFirstTabOrAllOfThem) {
    CStructureDoc* doc = Open("Tank");
    ASSERT_NE(doc, nullptr);
    auto* printer = static_cast<CStructurePrinter*>(doc->printer);
    doc->window->Select();
    auto* editor = new FakeDialogEditor;
    editor->pane = new TabPane;
    editor->pane->IPane(doc->window, doc, 300, 120, 2000, 0, sizFIXEDLEFT, sizFIXEDTOP);
    doc->itsDlgEditor = editor;
    printer->wantIcon = printer->wantConnectors = printer->wantCode = printer->wantHelp = false;
    printer->wantDialog = true;
    for (bool allTabs : {false, true}) {
        SCOPED_TRACE(allTabs ? "all tabs" : "first tab");
        printer->wantAllTabs = allTabs;
        editor->selected.clear();
        const std::string pdf = folder_.Path() + "/tabs.pdf";
        PrintChosen(printer, pdf);
        const std::string text = PdfText(pdf);
        EXPECT_NE(text.find("Tab number 1 shown"), std::string::npos) << text;
        EXPECT_EQ(text.find("Tab number 2 shown") != std::string::npos, allTabs) << text;
        EXPECT_EQ(text.find("Tab number 3 shown") != std::string::npos, allTabs) << text;
        EXPECT_NE(text.find("<4> Capacity"), std::string::npos) << "the item list follows the tabs";
        ASSERT_FALSE(editor->selected.empty());
        EXPECT_EQ(editor->selected.back(), 1) << "tab 1 is selected afterwards";
    }
    EXPECT_EQ(editor->pane->horizEncl, 2000) << "the pane is back in its place";
    // The window disposes of its dialog editor; the pane goes with the window.
}

}  // namespace

namespace {

using namespace libwindowtest;

// The Lookup block type has two tabs: the table on "Table", the popup on "Options". Its
// structure window opens with the program's dialog editor, which the print draws from.
TEST_F(StructurePrint, TheDialogEditorsTabsPrintWithTheirItems) {
    CStructureDoc* doc = Open("Lookup");
    ASSERT_NE(doc, nullptr);
    auto* editor = dynamic_cast<DialogEditorPrinting*>(doc->itsDlgEditor);
    ASSERT_NE(editor, nullptr) << "the dialog editor is what the print draws";
    ASSERT_EQ(editor->NumTabs(), 2);
    ASSERT_NE(editor->TabStrip(), nullptr);
    auto* printer = static_cast<CStructurePrinter*>(doc->printer);
    doc->window->Select();
    printer->wantIcon = printer->wantConnectors = printer->wantCode = printer->wantHelp = false;
    printer->wantDialog = true;
    for (bool allTabs : {false, true}) {
        SCOPED_TRACE(allTabs ? "all tabs" : "first tab");
        printer->wantAllTabs = allTabs;
        // The user left the second tab showing: the print starts with the first anyway.
        editor->SelectTab(2);
        const std::string pdf = folder_.Path() + "/lookup-tabs.pdf";
        std::remove(pdf.c_str());
        PrintChosen(printer, pdf);
        const std::string text = PdfText(pdf);
        ASSERT_FALSE(text.empty()) << "no PDF at " << pdf;
        for (const char* shown : {"Table", "Options", "Input and output pairs", "Dialog items of Lookup"})
            EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
        EXPECT_EQ(text.find("Stepped") != std::string::npos, allTabs) << "the second tab's popup\n" << text;
        EXPECT_EQ(static_cast<CTabGrid*>(editor->TabStrip())->GetSelection(), 1) << "tab 1 is selected afterwards";
    }
}

}  // namespace
