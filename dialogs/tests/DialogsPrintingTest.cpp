// The block dialogs of a model printed into a PDF: they follow one another on continuous
// pages under the page header, so a page holds several small dialogs; with the option a
// dialog's data table follows it as a table of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CDialogsDoc.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/ItemMessage.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/SenseStuff.h"
#include "toolbox/dialogs/AlertLog.h"
#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "framework/core/CKorvanArray.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorksheetPrinter.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotViews.h"
#include "runtime/simcontrol/SimControl.h"
#include "shell/printing/CPrintDLOG.h"
#include "shell/Preferences.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/PrintToPdf.h"
#include "testsupport/TempPath.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/Printing.h"

namespace {

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

int PdfPages(const std::string& pdf) {
    const std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The block type whose dialog holds only OK and Cancel: before a run, when it has no plot,
// nothing of it prints.
constexpr const char* kNothingToShow = "Plotter";

int Count(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

class DialogsPrinting : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        const std::string model = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", model);
        ASSERT_TRUE(app_->OpenModelPath(model));
        doc_ = gActiveModelDoc;
        doc_->window->Select();
        printer_ = dynamic_cast<CWorksheetPrinter*>(doc_->printer);
        ASSERT_NE(printer_, nullptr);
        printer_->printWorksheetOption = false;
        printer_->printDialogsOption = true;
        printer_->printAllBlocks = true;
    }
    void TearDown() override {
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    std::string Print(const char* name) {
        const std::string pdf = folder_.Path() + "/" + name;
        PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
        THPrint record = printer_->GetPrintRecord();
        EXPECT_TRUE(PrJobDialog(record));
        printer_->firstPage = 1;
        printer_->lastPage = 9999;
        printer_->printKind = printer_->who();
        printer_->DoPrintAll();
        return pdf;
    }
    int DialogCount() {
        auto* dialogs = new CDialogsDoc;
        dialogs->IDialogsDoc(gApplication, doc_->worksheet);
        const int n = static_cast<int>(dialogs->BlocksToPrint().size());
        dialogs->Dispose();
        return n;
    }

    testsupport::TempFolder config_{"dpconfig"};
    testsupport::TempFolder folder_{"dpmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    CWorkShtDoc* doc_ = nullptr;
    CWorksheetPrinter* printer_ = nullptr;
};

TEST_F(DialogsPrinting, SmallDialogsShareThePages) {
    const int dialogs = DialogCount();
    ASSERT_GE(dialogs, 3);
    const std::string pdf = Print("dialogs.pdf");
    const int pages = PdfPages(pdf);
    EXPECT_GE(pages, 1);
    EXPECT_LT(pages, dialogs) << "several dialogs on a page";
    const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
    EXPECT_EQ(Count(text, "Block dialogs"), pages) << "the header on every page\n" << text;
    CKorvanArray* objects = doc_->worksheet->objects;
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i) {
        CObject* o = objects->NthItem(i);
        if (!member(o, CBlock)) continue;
        Str255 title;
        static_cast<CBlock*>(o)->GetName(title);
        const std::string name(reinterpret_cast<char*>(title + 1), title[0]);
        if (name == kNothingToShow) continue;
        EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
    }
}

// The print options as the dialog starts for a model, with Block dialogs checked and
// nothing else touched, print the dialog of every block though none is selected.
TEST_F(DialogsPrinting, BlockDialogsCheckedPrintEveryDialogWithNothingSelected) {
    doc_->worksheet->UnselectAll();
    auto* options = new CPrintDLOG;
    options->IPrintDLOG(gApplication, kPrintModel);
    options->ClickItem(kPrintDialogsItem);
    options->ClickItem(kPrintWorksheetItem);   // off: the pages hold only the dialogs
    printer_->TakeOptions(options);
    options->Dispose();
    ASSERT_TRUE(printer_->printDialogsOption);
    ASSERT_FALSE(printer_->printWorksheetOption);
    const std::string text = Shell("pdftotext -layout '" + Print("unselected.pdf") + "' -");
    int printed = 0, blocks = 0;
    CKorvanArray* objects = doc_->worksheet->objects;
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i) {
        CObject* o = objects->NthItem(i);
        if (!member(o, CBlock)) continue;
        Str255 title;
        static_cast<CBlock*>(o)->GetName(title);
        const std::string name(reinterpret_cast<char*>(title + 1), title[0]);
        if (name == kNothingToShow) continue;
        ++blocks;
        printed += text.find(name) != std::string::npos;
    }
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(printed, blocks) << text;
    EXPECT_NE(text.find("Block dialogs"), std::string::npos) << text;
}

TEST_F(DialogsPrinting, ADialogsDataTableFollowsItWhenAsked) {
    CBlock* lookup = sample::PlaceBlock(doc_->worksheet, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);
    const unsigned char* record = nullptr;
    const int32_t tableAt = ItemValueOffset(BlockMsta(lookup), 3, &record);
    ASSERT_GE(tableAt, 0);
    const double cell = 4242.75;
    std::memcpy(DialogValueAt(lookup, tableAt + 8, 8), &cell, 8);

    printer_->printDialogTables = false;
    const std::string without = Shell("pdftotext -layout '" + Print("without.pdf") + "' -");
    printer_->printDialogTables = true;
    const std::string with = Shell("pdftotext -layout '" + Print("with.pdf") + "' -");
    EXPECT_EQ(Count(with, "4242.75"), Count(without, "4242.75") + 1) << with;
    EXPECT_EQ(lookup->openDoc, nullptr) << "the dialog made for the print is closed again";
}

}  // namespace

namespace {

// After a run the plotter block holds its plot: its graph prints after its dialog, and
// with the option its data table too, the plot window made for the print closed again.
TEST_F(DialogsPrinting, APlottersGraphFollowsItsDialog) {
    ASSERT_EQ(vorlRunSimulation(0), 1);
    CBlock* plotter = nullptr;
    CKorvanArray* objects = doc_->worksheet->objects;
    for (int32_t i = 1; i <= objects->GetNumItems() && plotter == nullptr; ++i)
        if (CObject* o = objects->NthItem(i); member(o, CBlock) && static_cast<CBlock*>(o)->plotters[0] != nullptr)
            plotter = static_cast<CBlock*>(o);
    ASSERT_NE(plotter, nullptr);
    auto* plot = static_cast<CGrafData*>(plotter->plotters[0]);
    // The run showed the plot window; closed, the print has to make it.
    if (plot->plotWindow != nullptr) ThePlotViews().CloseWindow(plot->plotWindow, false);
    ASSERT_EQ(plot->plotWindow, nullptr);
    doc_->window->Select();

    printer_->printPlotTables = false;
    const std::string pdf = Print("plot.pdf");
    const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
    Str255 title;
    plotter->GetName(title);
    const std::string name(reinterpret_cast<char*>(title + 1), title[0]);
    // The dialog's title line, then the graph under its window's title.
    EXPECT_GE(Count(text, name), 2) << text;
    EXPECT_EQ(plot->plotWindow, nullptr) << "the window made for the print is closed again";

    printer_->printPlotTables = true;
    const std::string withTable = Shell("pdftotext -layout '" + Print("plottable.pdf") + "' -");
    EXPECT_GT(withTable.size(), text.size()) << withTable;
}

}  // namespace

namespace {

// After a run, with every option of the block dialogs on: the plotter, whose dialog holds
// only OK and Cancel, prints its graph and data but no empty box; the lookup's table,
// empty, prints nothing; no page holds only its header and footer, and nothing is printed
// over anything else: neither with the plotter's data on one page nor when they run over
// pages and the lookup's dialog follows their last rows.
TEST_F(DialogsPrinting, EachPartPrintsOnceInItsOwnPlaceAndNoPageIsEmpty) {
    ASSERT_NE(sample::PlaceBlock(doc_->worksheet, "Lookup", Point{300, 400}, "Lookup"), nullptr);
    const struct { double step; int32_t steps; } runs[] = {{1, 11}, {0.125, 81}, {0.0625, 161}};
    for (const auto& run : runs) {
        SCOPED_TRACE(testing::Message() << "step " << run.step);
        doc_->document.doc.endTime = 10;
        doc_->document.doc.timeStep = run.step;
        doc_->document.doc.numSteps = run.steps;
        ASSERT_EQ(vorlRunSimulation(0), 1);
        doc_->window->Select();
        printer_->printDialogTables = printer_->printPlotTables = printer_->printPlotPages = true;
        const int dialogs = DialogCount();
        const std::string pdf = Print("everything.pdf");
        const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
        EXPECT_EQ(Count(text, "Cancel"), dialogs - 1) << "every dialog but the plotter's\n" << text;

        const std::vector<testsupport::PdfWord> words = testsupport::PdfWords(pdf);
        const int pages = PdfPages(pdf);
        ASSERT_GT(pages, 1);
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            const std::string footerNumber = std::to_string(page);
            int shown = 0;
            for (const testsupport::PdfWord& w : words)
                if (w.page == page && w.text != "Block" && w.text != "dialogs" && w.text != "Tank.mok" && w.text != "-" &&
                    w.text != footerNumber)
                    ++shown;
            EXPECT_GT(shown, 0) << "a page with its header and footer alone";
        }
        for (size_t i = 0; i < words.size(); ++i)
            for (size_t j = i + 1; j < words.size() && words[j].page == words[i].page; ++j)
                EXPECT_FALSE(testsupport::PrintedOver(words[i], words[j]))
                    << "page " << words[i].page << ": " << words[i].text << " and " << words[j].text;
    }
}

// A sensitivity setting made in a block's dialog (the field's command, Return for OK) and
// a simulation of three runs: afterwards the field holds what was typed, the model's
// Sensitivity Settings command opens the block's dialog, and its dialog prints, without
// an alert.
TEST_F(DialogsPrinting, ASettingMadeInTheDialogLeavesItOpeningAndPrinting) {
    CBlock* factor = sample::FindBlock(doc_->worksheet, sample::kDemandFactor);
    ASSERT_NE(factor, nullptr);
    // A value whose low half is not zero: stored over the data's header, it would leave
    // no valid start of the dialog values.
    const double typed = 0.1;
    ASSERT_TRUE(sample::SetNumber(factor, "ConstantValue", typed));
    Handle msta = factor->itsVocab->Res(kVocabMSTA);
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t item = 0, position = 0;
    Str255 name;
    name[0] = 13;
    std::memcpy(name + 1, "ConstantValue", 13);
    GetMstaNameOffset(msta, name, &record, &offset, &item, &position);
    factor->DoubleClick(Point{0, 0}, 0, 1, false);
    auto* dialog = dynamic_cast<CKorvanDlgDoc*>(factor->openDoc);
    ASSERT_NE(dialog, nullptr);
    auto* field = dynamic_cast<CDialogTextKorvan*>(dialog->itsDialog->FindViewByID(item));
    ASSERT_NE(field, nullptr);
    constexpr uint8_t kReturnKey = 0x24;
    host::Headless().PostKey(kReturnKey, 13);
    field->DoCommand(kSensitivityCmd);
    host::Headless().Clear();
    ASSERT_NE(FindSensitivity(factor, item, nullptr), 0);
    ASSERT_TRUE(dialog->DlgOK(true));
    ASSERT_EQ(factor->openDoc, nullptr);
    doc_->document.doc.numRuns = 3;
    dialogs::ClearAlertLog();

    ASSERT_EQ(vorlRunSimulation(0), 1);
    EXPECT_EQ(sample::Number(factor, "ConstantValue"), typed);
    doc_->DoCommand(kSensitivityCommand);
    EXPECT_NE(factor->openDoc, nullptr) << "Sensitivity Settings opened the block's dialog";
    EXPECT_TRUE(dialogs::AlertLog().empty()) << dialogs::AlertLog().size() << " alert(s), the first "
                                             << (dialogs::AlertLog().empty() ? 0 : dialogs::AlertLog()[0].alert.alertID);

    doc_->window->Select();
    const std::string text = Shell("pdftotext -layout '" + Print("sensitive.pdf") + "' -");
    Str255 title;
    factor->GetName(title);
    EXPECT_NE(text.find(std::string(reinterpret_cast<char*>(title + 1), title[0])), std::string::npos) << text;
    // Only the notice that names the PDF file.
    for (const auto& shown : dialogs::AlertLog()) {
        std::string words;
        for (const auto& i : shown.alert.items) words += i.text + " ";
        EXPECT_NE(words.find("sensitive.pdf"), std::string::npos) << words;
    }
}

}  // namespace
