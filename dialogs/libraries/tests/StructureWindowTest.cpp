// The block structure window opened from a library window: editing a block type's source,
// compiling it, saving it into its library and running a model with it; a compile error
// shown at its place; a save that cannot write leaving the library as it was; a new block
// type made from nothing.
#include "dialogs/libraries/tests/LibraryFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <signal.h>
#include <sys/resource.h>

#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/CHelpPane.h"
#include "devtools/structure/CStructureDoc.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "examples/BlockValues.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "framework/core/CList.h"
#include "framework/windows/CDesktop.h"
#include "framework/views/CView.h"
#include "framework/windows/CWindow.h"
#include "shell/ByteOrder.h"
#include "examples/SampleModels.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/run/RunLoop.h"
#include "devtools/structure/CScriptPane.h"
#include "framework/fastedit/CScrptScrollP.h"
#include "toolbox/memory/Memory.h"
#include "host/display/HeadlessDisplay.h"
#include "shell/help/CHelpBox.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/resources/Resources.h"

namespace {

using namespace libwindowtest;

constexpr int16_t kCompileErrorAlert = 137;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string PaneText(CScriptPane* pane) {
    Handle h = pane->GetTextHandle();
    return std::string(*h, *h + pane->GetLength());
}

class StructureWindow : public ProgramWithSample {
protected:
    void SetUp() override {
        ProgramWithSample::SetUp();
        app_->ExpandLibrary(library_);
        ASSERT_TRUE(member(library_->itsDoc, CVocabListDoc));
        libraryDoc_ = static_cast<CVocabListDoc*>(library_->itsDoc);
    }
    void TearDown() override {
        for (int guard = 0; guard < 8 && gStructureWindowsOpen > 0; ++guard) {
            CStructureDoc* open = nullptr;
            for (int32_t i = 1; CVocab* v = NthVocab(library_, i); ++i)
                if (v->itsStructureDoc != nullptr) open = static_cast<CStructureDoc*>(v->itsStructureDoc);
            if (open == nullptr) break;
            open->dirty = false;
            open->Dispose();
        }
        ProgramWithSample::TearDown();
    }
    // Opens the block type as the library window's Open command does.
    CStructureDoc* Open(const std::string& name) {
        CVocab* v = Vocab(library_, name);
        if (v == nullptr) return nullptr;
        UnselectAllVocabs(library_);
        v->selectedFlag = 1;
        libraryDoc_->DoCommand(kCmdLibOpen);
        return member(v->itsStructureDoc, CStructureDoc) ? static_cast<CStructureDoc*>(v->itsStructureDoc) : nullptr;
    }
    // Puts `text` in the source pane as a paste would, then types a blank after it.
    static void Edit(CStructureDoc* doc, const std::string& text) {
        doc->itsScriptPane->SetTextPtr(text.data(), static_cast<int32_t>(text.size()));
        doc->itsScriptPane->SelectEnd();
        EventRecord event{};
        event.what = keyDown;
        event.message = ' ';
        doc->itsScriptPane->DoKeyDown(' ', 0x31, &event);
    }
    int AlertsShown(int16_t id) {
        int n = 0;
        for (const dialogs::AlertShown& shown : dialogs::AlertLog()) n += shown.alert.alertID == id;
        return n;
    }
    // Runs the tank model; answers what its constant inflow block put out at the end.
    double RunTankInflowBase() {
        CWorkSht* ws = gActiveModelDoc->worksheet;
        RunSetupValues setup = sample::TankRunSetup();
        EXPECT_FALSE(RunSimulation(ws, setup));
        CBlock* constant = sample::FindBlock(ws, sample::kInflowBase);
        return constant != nullptr ? constant->GetIndexedConVal(0) : -1;
    }
    std::string LibraryPath() { return folder_.Path() + "/Sample.lik"; }

    CVocabListDoc* libraryDoc_ = nullptr;
};

TEST_F(StructureWindow, OpensTheBlockTypeWithItsSourceAndHelpAndCountsAsOpen) {
    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(gStructureWindowsOpen, 1);
    EXPECT_TRUE(gStructWindows) << "runs are refused while it is open";
    EXPECT_NE(PaneText(doc->itsScriptPane).find("ValueOut = ConstantValue;"), std::string::npos);
    Str255 title;
    doc->window->GetTitle(title);
    EXPECT_NE(Text(title).find("Constant (SAMPLE.LIK)"), std::string::npos) << Text(title);
    EXPECT_TRUE(doc->codeValid);
    EXPECT_FALSE(doc->dirty) << "nothing changed yet";
    // One caret, where the keys go, also after the window is activated again.
    doc->itsScriptPane->BecomeGopher(true);   // as a click in the source makes it
    for (int activations = 0; activations < 2; ++activations) {
        if (activations == 1) {
            doc->window->Deactivate();
            doc->window->Activate();
        }
        ASSERT_EQ(gGopher, doc->itsScriptPane);
        EXPECT_EQ((**doc->itsHelpPane->macTE).active, 0) << "the description shows no caret";
    }
    // Open again: the same window comes forward.
    EXPECT_EQ(Open("Constant"), doc);
    EXPECT_EQ(gStructureWindowsOpen, 1);
    doc->Close(false);
    EXPECT_EQ(gStructureWindowsOpen, 0);
    EXPECT_EQ(Vocab(library_, "Constant")->itsStructureDoc, nullptr);
}

TEST_F(StructureWindow, RevertShowsWhatTheLibraryHolds) {
    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    Edit(doc, "on simulate\r{\r}\r");
    ASSERT_TRUE(doc->dirty);
    dialogs::QueueAlertAnswer(1);
    doc->DoCommand(cmdRevert);
    CStructureDoc* again = static_cast<CStructureDoc*>(Vocab(library_, "Constant")->itsStructureDoc);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(PaneText(again->itsScriptPane).find("ValueOut = ConstantValue;"), std::string::npos);
    EXPECT_FALSE(again->dirty);
    EXPECT_EQ(gStructureWindowsOpen, 1);
}

TEST_F(StructureWindow, AnEditedCompiledAndSavedBlockRunsInTheModelAfterTheLibraryIsOpenedAgain) {
    const double before = RunTankInflowBase();
    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    const std::string source =
        "on checkdata\r{\r    ValueOut = ConstantValue + 1000;\r}\r"
        "on initsim\r{\r    ValueOut = ConstantValue + 1000;\r}\r"
        "on simulate\r{\r    ValueOut = ConstantValue + 1000;\r}\r";
    Edit(doc, source);
    EXPECT_TRUE(doc->sourceChanged);
    EXPECT_TRUE(doc->dirty);
    doc->DoCommand(kCmdCompileBlock);
    EXPECT_EQ(AlertsShown(kCompileErrorAlert), 0);
    EXPECT_TRUE(doc->codeFresh);
    EXPECT_FALSE(doc->sourceChanged) << "the compile took the source";
    // Closing asks; its first button saves with the fresh code.
    dialogs::QueueAlertAnswer(kCloseCompileAndSave);
    ASSERT_TRUE(doc->Close(false));
    EXPECT_EQ(AlertsShown(kStructureCloseAlert), 1);
    EXPECT_NE(ReadFile(LibraryPath()).find("ConstantValue + 1000"), std::string::npos) << "written to the file";

    // The model and the library are opened again from the files.
    while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
    library_->selected = true;
    ASSERT_EQ(gLibsHandler->CloseSelectedLibs(), 1);
    FSSpec fileSpec;
    ASSERT_EQ(PathToFSSpec(LibraryPath(), &fileSpec), noErr);
    fileGet where{};
    where.vRefNum = fileSpec.vRefNum;
    where.dirID = fileSpec.parID;
    ToP(where.fileName, "Sample.lik");
    library_ = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
    ASSERT_NE(library_, nullptr);
    CVocab* constant = Vocab(library_, "Constant");
    ASSERT_NE(constant, nullptr);
    EXPECT_NE(constant->Res(kVocabMCOD), nullptr) << "saved with its code";
    EXPECT_NE((*constant->blockHeader)[parm::kMachineFlags] & gMachineType, 0);
    ASSERT_TRUE(app_->OpenModelPath(folder_.Path() + "/Tank.mok"));
    const double after = RunTankInflowBase();
    EXPECT_EQ(after, before + 1000) << "the block ran its new code";
}

TEST_F(StructureWindow, ACompileErrorIsShownAtItsLineAndLeavesTheLibraryAsItWas) {
    const std::string file = ReadFile(LibraryPath());
    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    const std::string source = "on simulate\r{\r    ValueOut = ;\r}\r";
    Edit(doc, source);
    doc->DoCommand(kCmdCompileBlock);
    ASSERT_EQ(AlertsShown(kCompileErrorAlert), 1) << "the error is told in words";
    EXPECT_FALSE(dialogs::AlertLog().back().alert.items.empty());
    int32_t start = 0, end = 0;
    doc->itsScriptPane->GetSelection(&start, &end);
    EXPECT_EQ(start, static_cast<int32_t>(source.find(';'))) << "the caret stands on the offending token";
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), doc->window);
    EXPECT_FALSE(doc->codeFresh);

    // A save that must compile fails on the same error; nothing is written.
    dialogs::ClearAlertLog();
    saveNoCompile = false;
    EXPECT_FALSE(doc->DoSave());
    EXPECT_EQ(AlertsShown(kCompileErrorAlert), 1);
    EXPECT_TRUE(doc->dirty) << "the window keeps its changes";
    EXPECT_EQ(ReadFile(LibraryPath()), file) << "the library file is unchanged";
}

// Compile, then the plain Save: the block type keeps the code just compiled, the window is
// saved, and closing asks nothing.
TEST_F(StructureWindow, CompileThenSaveKeepsTheFreshCodeAndTheBlockRuns) {
    const double before = RunTankInflowBase();
    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    Edit(doc, "on simulate\r{\r    ValueOut = ConstantValue + 500;\r}\r"
              "on initsim\r{\r    ValueOut = ConstantValue + 500;\r}\r");
    doc->DoCommand(kCmdCompileBlock);
    ASSERT_EQ(AlertsShown(kCompileErrorAlert), 0);
    ASSERT_TRUE(saveNoCompile) << "a plain save does not compile";
    ASSERT_TRUE(doc->DoSave());
    CVocab* constant = Vocab(library_, "Constant");
    EXPECT_NE(constant->Res(kVocabMCOD), nullptr) << "the compiled code was saved";
    EXPECT_NE((*constant->blockHeader)[parm::kMachineFlags] & gMachineType, 0);
    EXPECT_TRUE(doc->codeValid);
    doc->SetDirty();
    EXPECT_FALSE(doc->dirty) << "nothing is left to save";
    dialogs::ClearAlertLog();
    ASSERT_TRUE(doc->Close(false));
    EXPECT_EQ(AlertsShown(kStructureCloseAlert), 0) << "closing asks nothing";
    EXPECT_EQ(RunTankInflowBase(), before + 500);
}

// A block type saved without code carries no compile date: its row in the library window
// says when it was modified and nothing of a compile, as a block type never compiled does.
// Saved with its fresh code it shows the compile and this computer's platform.
TEST_F(StructureWindow, OnlyABlockTypeSavedWithCodeShowsACompileDate) {
    auto row = [](CVocab* v) {
        Str255 text;
        BlockDateLine(v, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    };
    struct Case {
        const char* what;
        const char* opened;
        const char* saved;   // the block type saved, the one opened when null
        bool edit, compile;
        int16_t closeAnswer;   // the close prompt's button, 0 when it does not ask
    };
    const Case cases[] = {
        {"saved under another name, closed with Save Uncompiled", "Constant", "ConstantCopy", false, false,
         kCloseSaveOnly},
        {"edited and closed with Save Uncompiled", "Add", nullptr, true, false, kCloseSaveOnly},
        {"edited, compiled and saved", "Multiply", nullptr, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStructureDoc* doc = Open(c.opened);
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(Vocab(library_, c.opened)->Res(kVocabMCOD), nullptr) << "compiled to begin with";
        if (c.saved != nullptr) {
            Str255 name;
            ToP(name, c.saved);
            ASSERT_TRUE(doc->DoSaveBlockAs(library_, name));
        }
        if (c.edit) Edit(doc, "on simulate\r{\r}\r");
        if (c.compile) {
            doc->DoCommand(kCmdCompileBlock);
            ASSERT_EQ(AlertsShown(kCompileErrorAlert), 0);
            ASSERT_TRUE(doc->DoSave());
        }
        if (c.closeAnswer != 0) dialogs::QueueAlertAnswer(c.closeAnswer);
        ASSERT_TRUE(doc->Close(false));

        CVocab* saved = Vocab(library_, c.saved != nullptr ? c.saved : c.opened);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->Res(kVocabMCOD) != nullptr, c.compile);
        const auto* header = reinterpret_cast<const uint8_t*>(*saved->blockHeader);
        EXPECT_EQ(parm::Get32(header, parm::kCompileDate) != 0, c.compile);
        const std::string shown = row(saved);
        EXPECT_EQ(shown.rfind("Modified ", 0), 0u) << shown;
        EXPECT_EQ(shown.find("compiled") != std::string::npos, c.compile) << shown;
        EXPECT_EQ(shown.find("->") != std::string::npos, c.compile) << shown;
        if (c.compile) EXPECT_EQ(shown.substr(shown.size() - 7), " -> Win") << shown;
    }
}

// A save whose compile fails keeps the code the library holds: discarding the edits then
// leaves the block type as it was, and it runs.
TEST_F(StructureWindow, AFailedCompileInASaveKeepsTheStoredCodeForWhenTheEditsAreDiscarded) {
    const double before = RunTankInflowBase();
    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    Edit(doc, "on simulate\r{\r    ValueOut = ;\r}\r");
    saveNoCompile = false;
    EXPECT_FALSE(doc->DoSave());
    CVocab* constant = Vocab(library_, "Constant");
    EXPECT_NE(constant->Res(kVocabMCOD), nullptr) << "the stored code stays";
    dialogs::QueueAlertAnswer(2);   // Don't Save
    ASSERT_TRUE(doc->Close(false));
    EXPECT_EQ(RunTankInflowBase(), before) << "the block type runs as it was";
}

// Saved without compiling, a block type has no code: the run is refused with words that
// name it and say what to do.
TEST_F(StructureWindow, ARunRefusedForABlockTypeWithoutCodeNamesItAndSaysWhatToDo) {
    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    Edit(doc, "on simulate\r{\r    ValueOut = 7;\r}\r");
    ASSERT_TRUE(doc->DoSave());
    EXPECT_EQ(Vocab(library_, "Constant")->Res(kVocabMCOD), nullptr);
    dialogs::QueueAlertAnswer(2);
    doc->Close(false);
    dialogs::ClearAlertLog();
    RunSetupValues setup = sample::TankRunSetup();
    RunSimulation(gActiveModelDoc->worksheet, setup);
    EXPECT_EQ(gRunAlerts[0], kRunErrNoCode);
    const std::string said = testsupport::LastAlertText();
    EXPECT_NE(said.find("Constant (SAMPLE.LIK)"), std::string::npos) << said;
    EXPECT_NE(said.find("compile it and save it"), std::string::npos) << said;
}

// The help window shows the help a save wrote, not the text the save replaced.
TEST_F(StructureWindow, TheHelpWindowTakesTheSavedHelpText) {
    ASSERT_NE(theHelpBox, nullptr);
    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    const std::string help = "Constant\rPuts out its value, now said anew.";
    doc->itsHelpPane->SetTextPtr(help.data(), static_cast<int32_t>(help.size()));
    doc->MarkHelpChanged();
    ASSERT_TRUE(doc->DoSave());
    Handle saved = Vocab(library_, "Constant")->Res(kVocabHELP);
    ASSERT_NE(saved, nullptr);
    bool shown = false;
    for (const HelpTopic& topic : theHelpBox->topics) shown = shown || topic.helpText == saved;
    EXPECT_TRUE(shown) << "a topic holds the saved text";
}

// A long compile shows its lines dialog, and Ctrl+period typed meanwhile stops it without
// an error alert; the window keeps its edits.
TEST_F(StructureWindow, CtrlPeriodStopsACompileQuietly) {
    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    std::string source = "on simulate\r{\r";
    for (int i = 0; i < 600; ++i) source += "    ValueOut = ConstantValue + " + std::to_string(i) + ";\r";
    source += "}\r";
    Edit(doc, source);
    host::Headless().PostKey(0x2F, '.', cmdKey);
    doc->DoCommand(kCmdCompileBlock);
    EXPECT_FALSE(doc->codeFresh) << "the compile was stopped";
    EXPECT_EQ(AlertsShown(kCompileErrorAlert), 0) << "stopping is no error";
    EXPECT_TRUE(doc->dirty);
    doc->DoCommand(kCmdCompileBlock);
    EXPECT_TRUE(doc->codeFresh) << "left alone, the same source compiles";
}

// Keys typed and Ctrl+K in one burst, all handled before the loop is ever idle: the compile
// takes the text as typed, and the keys stay where they were typed.
TEST_F(StructureWindow, KeysTypedJustBeforeCtrlKAreCompiledWhereTheyWereTyped) {
    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    const std::string before = "on simulate\r{\r    ValueOut = ConstantValue\r}\r";
    doc->itsScriptPane->SetTextPtr(before.data(), static_cast<int32_t>(before.size()));
    const int32_t at = static_cast<int32_t>(before.find("Value\r") + 5);
    doc->itsScriptPane->SetSelect(at, at);
    doc->window->Select();   // in front of its dialog editor
    for (int turn = 0; turn < 5; ++turn) app_->Process1Event();
    ASSERT_EQ(gGopher, doc->itsScriptPane) << "typing goes to the source";
    // Without the typed semicolon the compile fails and selects the closing brace.
    for (char c : std::string(" + 1;")) host::Headless().PostKey(0, static_cast<uint8_t>(c));
    host::Headless().PostKey(0x28, 'k', cmdKey);
    for (int turn = 0; turn < 200 && host::Headless().Pending() > 0; ++turn) app_->Process1Event();
    for (int turn = 0; turn < 5; ++turn) app_->Process1Event();
    EXPECT_EQ(AlertsShown(kCompileErrorAlert), 0) << testing::PrintToString(AlertTexts());
    EXPECT_TRUE(doc->codeFresh) << "the typed semicolon was compiled";
    EXPECT_EQ(PaneText(doc->itsScriptPane), "on simulate\r{\r    ValueOut = ConstantValue + 1;\r}\r");
}

// The line box says "Compiled" only while the code matches the text: a compile that fails,
// and a key typed after a good one, take the note away.
TEST_F(StructureWindow, TheLineBoxSaysCompiledOnlyWhileTheCodeIsFresh) {
    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    CScrptScrollP* box = doc->itsScriptPane->itsScroll;
    ASSERT_NE(box, nullptr);
    Edit(doc, "on simulate\r{\r    ValueOut = 1;\r}\r");
    doc->DoCommand(kCmdCompileBlock);
    ASSERT_TRUE(doc->codeFresh);
    EXPECT_TRUE(box->HasLineBoxNote());
    Edit(doc, "on simulate\r{\r    ValueOut = ;\r}\r");
    doc->itsScriptPane->SetSelect(0, 0);
    doc->DoCommand(kCmdCompileBlock);
    ASSERT_FALSE(doc->codeFresh);
    EXPECT_FALSE(box->HasLineBoxNote()) << "a failed compile is not \"Compiled\"";
    Edit(doc, "on simulate\r{\r    ValueOut = 1;\r}\r");
    doc->DoCommand(kCmdCompileBlock);
    ASSERT_TRUE(box->HasLineBoxNote());
    EventRecord event{};
    event.what = keyDown;
    event.message = '2';
    doc->itsScriptPane->DoKeyDown('2', 0x13, &event);
    EXPECT_FALSE(box->HasLineBoxNote()) << "typed after the compile";
}

// Renaming a connector keeps every connector in the window's list and in the saved block.
TEST_F(StructureWindow, RenamingAConnectorKeepsTheWholeConnectorList) {
    CStructureDoc* doc = Open("Multiply");
    ASSERT_NE(doc, nullptr);
    CConnectorPane* pane = doc->itsConnectorPane;
    ASSERT_EQ(pane->count, 3);
    pane->ChangeSelection(2);
    pane->StartEditCon(Point{}, 0, 0);
    const std::string renamed = "OtherIn";
    pane->conNameEdit->SetTextPtr(renamed.data(), static_cast<int32_t>(renamed.size()));
    ASSERT_TRUE(pane->EndEditCon());
    std::vector<std::string> names;
    ASSERT_TRUE(ConnectorNamesOf(doc->conListCopy, names));
    EXPECT_EQ(names, (std::vector<std::string>{"FirstIn", "OtherIn", "ProductOut"}));
    ASSERT_TRUE(doc->DoSave());
    CVocab* multiply = Vocab(library_, "Multiply");
    EXPECT_EQ(multiply->NumConnectors(), 3);
    names.clear();
    ASSERT_TRUE(ConnectorNamesOf(multiply->Res(kVocabCLST), names));
    EXPECT_EQ(names, (std::vector<std::string>{"FirstIn", "OtherIn", "ProductOut"}));
}

TEST_F(StructureWindow, ASaveThatCannotWriteTheLibraryLeavesTheFileAsItWas) {
    const std::string file = ReadFile(LibraryPath());
    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    Edit(doc, "on simulate\r{\r    ValueOut = ConstantValue * 3;\r}\r");
    // Writes past half the library's size fail, as on a full disk: the whole file that
    // is written beside the library and renamed over it cannot be finished.
    rlimit kept{};
    getrlimit(RLIMIT_FSIZE, &kept);
    struct sigaction ignore{}, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);
    rlimit small = kept;
    small.rlim_cur = file.size() / 2;
    setrlimit(RLIMIT_FSIZE, &small);
    Boolean saved = true;
    TRY {
        saved = doc->DoSave();
    } CATCH {
        saved = false;
        NO_PROPAGATE;
    } ENDTRY
    setrlimit(RLIMIT_FSIZE, &kept);
    sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(LibraryPath()), file) << "the library file is unchanged";
    // With room again the same save goes through.
    EXPECT_TRUE(doc->DoSave());
    EXPECT_NE(ReadFile(LibraryPath()).find("ConstantValue * 3"), std::string::npos);
}

}  // namespace

namespace {

// The save-block dialog as a user answers it: this library, this name.
class ChoosesLibrary : public StructureServices {
public:
    Boolean PickLibrary(CObject*, CLibrary** library, Str255 name, Boolean) override {
        *library = chosen;
        ToP(name, "Doubler");
        return true;
    }
    CLibrary* chosen = nullptr;
};

TEST_F(StructureWindow, ANewBlockTypeWithAConnectorAndADialogItemIsSavedPlacedAndRun) {
    ChoosesLibrary user;
    user.chosen = library_;
    StructureServices& kept = TheStructureServices();
    SetStructureServices(user);
    struct Restore {
        StructureServices& kept;
        ~Restore() { SetStructureServices(kept); }
    } restore{kept};

    app_->DoCommand(kCmdNewBlockType);
    CVocab* made = Vocab(library_, "Doubler");
    ASSERT_NE(made, nullptr) << "the new block type is in the library at once";
    ASSERT_TRUE(member(made->itsStructureDoc, CStructureDoc));
    auto* doc = static_cast<CStructureDoc*>(made->itsStructureDoc);
    EXPECT_NE(PaneText(doc->itsScriptPane).find("on simulate"), std::string::npos) << "the template's source";

    // A number field "Gain" as item 3 after OK and Cancel, and an output connector "Out".
    Handle item = NewHandleClear(14);
    parm::Put16(*item, 4, 10);
    parm::Put16(*item, 6, 10);
    parm::Put16(*item, 8, 26);
    parm::Put16(*item, 10, 80);
    (*item)[12] = 16;   // an edit field
    Handle record = NewHandleClear(14);
    (*record)[0] = 5;   // a number
    (*record)[2] = 3;
    (*record)[8] = 4;
    std::memcpy(*record + 9, "Gain", 4);
    auto* itemPane = new CView;   // the dialog editor's pane of the new item
    itemPane->IView(nullptr, nullptr);
    itemPane->SetIndexTypeDMItems(0, -1, 3, -1);
    doc->InsertDlgItem(itemPane, item, record, 3);
    itemPane->Dispose();
    DisposeHandle(item);
    DisposeHandle(record);
    Str255 out;
    ToP(out, "Out");
    EXPECT_EQ(doc->AddNewConnector(0, out), 1);
    doc->SetIconConnectorDirection(1, 1);
    Str255 taken;
    ToP(taken, "gain");
    EXPECT_TRUE(doc->TestAllNames(taken, -1)) << "item names are taken, whatever their case";
    ToP(taken, "OUT");
    EXPECT_TRUE(doc->TestAllNames(taken, -1)) << "and connector names";
    ToP(taken, "Simulate");
    EXPECT_TRUE(doc->TestAllNames(taken, -1)) << "and message names";
    ToP(taken, "Factor");
    EXPECT_FALSE(doc->TestAllNames(taken, -1));

    Edit(doc, "on simulate\r{\r    Out = Gain * 2;\r}\r");
    doc->DoCommand(kCmdCompileBlock);
    ASSERT_EQ(AlertsShown(kCompileErrorAlert), 0);
    dialogs::QueueAlertAnswer(kCloseCompileAndSave);
    ASSERT_TRUE(doc->Close(false));
    made = Vocab(library_, "Doubler");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->NumConnectors(), 1);
    EXPECT_NE(made->Res(kVocabMCOD), nullptr);
    EXPECT_NE(ReadFile(LibraryPath()).find("Out = Gain * 2"), std::string::npos) << "in the library file";

    // On a new model, with its gain set, it runs.
    app_->DoCommand(2);
    CWorkSht* ws = gActiveModelDoc->worksheet;
    CBlock* block = sample::PlaceBlock(ws, "Doubler", Point{60, 60}, "D");
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(sample::SetNumber(block, "Gain", 21));
    RunSetupValues setup = sample::TankRunSetup();
    EXPECT_FALSE(RunSimulation(ws, setup));
    EXPECT_EQ(block->GetIndexedConVal(0), 42);
}

// The wires that touch connector `con` of `block` (0-based).
int32_t WiresAt(CBlock* block, uint8_t con) {
    CNetList* net = block->GetNetList(con);
    return net != nullptr ? net->GetNumItems() : 0;
}

TEST_F(StructureWindow, ConnectorsAddedAndDeletedInTheWindowReachThePlacedBlocksOnSave) {
    CWorkSht* ws = gActiveModelDoc->worksheet;
    CBlock* inflowBase = sample::FindBlock(ws, sample::kInflowBase);
    CBlock* demandRate = sample::FindBlock(ws, sample::kDemandRate);
    ASSERT_NE(inflowBase, nullptr);
    ASSERT_NE(demandRate, nullptr);
    ASSERT_EQ(inflowBase->numCons, 1);
    ASSERT_GT(WiresAt(inflowBase, 0), 0) << "the constant feeds the inflow";

    CStructureDoc* doc = Open("Constant");
    ASSERT_NE(doc, nullptr);
    CConnectorPane* pane = doc->itsConnectorPane;
    ASSERT_EQ(pane->count, 1);
    // A click below the last row makes a new input connector and opens its name; Return keeps it.
    pane->Prepare();
    pane->DoClick(Point{60, 20}, 0, 0);
    ASSERT_EQ(pane->count, 2);
    ASSERT_TRUE(pane->IsEditing());
    pane->conNameEdit->TypeChar(13, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pane->names[2] + 1), pane->names[2][0]), "Con1In");
    EXPECT_TRUE(doc->connectorsChanged);
    saveNoCompile = false;
    ASSERT_TRUE(doc->DoSave());
    EXPECT_EQ(Vocab(library_, "Constant")->NumConnectors(), 2);
    EXPECT_EQ(inflowBase->numCons, 2) << "the placed block shows the new connector";
    EXPECT_EQ(inflowBase->GetConInOut(1), 0) << "as an input";
    EXPECT_GT(WiresAt(inflowBase, 0), 0) << "a connector added at the end keeps the wires";

    // Wired in the model, then deleted in the window: on save every wire of the block is cut.
    ASSERT_TRUE(sample::Connect(ws, demandRate, 0, inflowBase, 1));
    ASSERT_GT(WiresAt(inflowBase, 1), 0);
    pane->ChangeSelection(2);
    pane->DoCommand(cmdClear);
    EXPECT_EQ(pane->count, 1);
    EXPECT_EQ(doc->ConnectorCount(), 1);
    saveNoCompile = false;
    ASSERT_TRUE(doc->DoSave());
    EXPECT_EQ(inflowBase->numCons, 1);
    EXPECT_EQ(WiresAt(inflowBase, 0), 0);
    EXPECT_EQ(WiresAt(demandRate, 0), 0) << "the wire to the deleted connector is gone";
    EXPECT_NE(Vocab(library_, "Constant")->Res(kVocabMCOD), nullptr) << "compiled for the new connectors";
}

}  // namespace
