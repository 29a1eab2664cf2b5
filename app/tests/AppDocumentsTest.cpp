// The application's documents: what each file type opens as, a model opened twice, the
// untitled model that takes the first file, a changed model that keeps its window, and a
// library opened from a file with the automatic search restored afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "framework/windows/CDirector.h"
#include "framework/fastedit/BTextEnvirons.h"
#include "host/display/HeadlessDisplay.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "framework/core/CList.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "model/run/ProfileFile.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/run/RunWindowApplication.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/documents/CTextPane.h"
#include "devtools/driver/Compile.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "devtools/driver/IncludeFiles.h"
#include "devtools/include/CIncludeDoc.h"
#include "devtools/structure/CScriptPane.h"
#include "devtools/structure/IncludeWindows.h"
#include "shell/documents/CTextDoc.h"
#include "framework/docs/CDocument.h"
#include "framework/text/CStaticText.h"
#include "runtime/files/FileFunctions.h"
#include "shell/PreferenceGlobals.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "host/display/HeadlessDisplay.h"
#include "testsupport/HeadlessDesktop.h"
#include "toolbox/quickdraw/Screen.h"
#include "testsupport/PaneOnScreen.h"
#include "testsupport/EventTurns.h"
#include "shell/help/CHelpBox.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/files/Files.h"
#include "toolbox/stdfile/StandardFile.h"

#include "app/tests/BuiltProgram.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "model/worksheet/CWorkSht.h"

namespace {

void SetName(Str255 name, const std::string& text) {
    name[0] = static_cast<unsigned char>(text.size());
    std::memcpy(name + 1, text.data(), text.size());
}

// The reply the open dialog gives for a file of `type` at a host path.
SFReply ReplyFor(const std::string& path, OSType type) {
    SFReply reply{};
    FSSpec fileSpec;
    EXPECT_EQ(PathToFSSpec(path, &fileSpec), noErr);
    int16_t wd = 0;
    EXPECT_EQ(OpenWD(fileSpec.vRefNum, fileSpec.parID, 'KORV', &wd), noErr);
    reply.good = true;
    reply.fType = type;
    reply.vRefNum = wd;
    SetName(reply.fName, std::filesystem::path(path).filename().string());
    return reply;
}

// The text windows open, front first.
std::vector<CTextDoc*> TextWindows() {
    std::vector<CTextDoc*> texts;
    for (int32_t i = 1; i <= TheKorvanApp()->directors->GetNumItems(); ++i)
        if (CObject* d = TheKorvanApp()->directors->NthItem(i); member(d, CTextDoc))
            texts.push_back(static_cast<CTextDoc*>(d));
    return texts;
}

std::string PaneText(CTextDoc* doc) {
    return std::string(reinterpret_cast<const char*>(doc->textPane->Text()),
                       static_cast<size_t>(doc->textPane->textLength));
}

int WindowCount() {
    // Every document of the application has its window.
    return static_cast<int>(TheKorvanApp()->directors->GetNumItems());
}

class AppDocuments : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(ProgramFolder());
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(ProgramFolder(), {});
        gInitializing = 0;
        gGopher = app_;
        gActiveModelDoc = nullptr;
        gActiveModelWorkSht = nullptr;
    }
    void TearDown() override {
        app_->Exit();
        gActiveModelDoc = nullptr;
        gActiveModelWorkSht = nullptr;
    }
    std::string Copy(const std::string& name) {
        const std::string to = folder_.Path() + "/" + name;
        std::filesystem::copy_file(kTank, to);
        return to;
    }
    testsupport::TempFolder config_{"appdocconfig"};
    testsupport::TempFolder folder_{"appdocmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

TEST(DocumentKinds, ByTypeAndName) {
    struct Case {
        OSType type;
        const char* name;
        DocumentKind kind;
    } cases[] = {
        {'KV2S', "a", DocumentKind::model},       {'KVTS', "a", DocumentKind::model},
        {'AD08', "a", DocumentKind::model},       {'TEXT', "Tank.mok", DocumentKind::model},
        {'TEXT', "TANK.MOK", DocumentKind::model}, {'?\?\?\?', "x.Mok", DocumentKind::model},
        {'BINA', "b.mok", DocumentKind::model},   {'pBIN', "b.mok", DocumentKind::model},
        {'TEXT', "mok", DocumentKind::text},      {'TEXT', "notes.txt", DocumentKind::text},
        {'HTML', "x.mok", DocumentKind::text},    {'DATA', "Tank.mok", DocumentKind::other},
        {'KV2L', "Lib.lik", DocumentKind::library}, {'KVTL', "a", DocumentKind::library},
        {'AD09', "a", DocumentKind::library},     {'LAY ', "a", DocumentKind::other},
        {'ATF ', "a", DocumentKind::other},       {'?\?\?\?', "readme", DocumentKind::other},
        {'TEXT', "Shared.h", DocumentKind::include}, {'TEXT', "Codes.HC", DocumentKind::include},
        {'TEXT', "notes.hc.txt", DocumentKind::text}, {'TEXT', "plainhc", DocumentKind::text},
    };
    for (const Case& c : cases) {
        Str255 name;
        SetName(name, c.name);
        EXPECT_EQ(DocumentKindOf(c.type, name), c.kind) << c.name;
    }
    EXPECT_EQ(kOpenFileTypes[0], OSType('KV2S'));
    EXPECT_EQ(kOpenFileTypes[7], OSType('KVTS'));
    EXPECT_EQ(kOpenFileTypes[8], OSType('AD08'));
}

// The open dialog lists only what Open opens: the model and the text file, not a data
// file nor a file of no known kind (the program itself is one).
TEST_F(AppDocuments, TheOpenDialogListsOnlyWhatOpenOpens) {
    for (const char* name : {"a data.dat", "b model.mok", "c notes.txt", "korvan"})
        std::ofstream(folder_.Path() + "/" + name) << "x";
    gLastVRefNum = kHostVRefNum;
    ASSERT_EQ(DirIDForPath(folder_.Path(), &gLastDirID), noErr);
    struct Case {
        int downs;
        const char* chosen;
    };
    for (const Case& c : {Case{1, "b model.mok"}, Case{2, "c notes.txt"}, Case{3, "c notes.txt"}, Case{4, "c notes.txt"}}) {
        SCOPED_TRACE(c.downs);
        host::Headless().Clear();
        for (int i = 0; i < c.downs; ++i) host::Headless().PostKey(0x7D, 0x1F);
        host::Headless().PostKey(0x24, 0x0D);
        SFReply reply{};
        app_->ChooseFile(&reply);
        ASSERT_TRUE(reply.good);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.fName + 1), reply.fName[0]), c.chosen);
    }
}

TEST_F(AppDocuments, AModelOpenedTwiceKeepsOneWindow) {
    const std::string a = Copy("A.mok"), b = Copy("B.mok");
    SFReply ra = ReplyFor(a, 'TEXT');
    app_->OpenDocument(&ra);
    ASSERT_FALSE(myOpenFailed);
    ASSERT_NE(gActiveModelDoc, nullptr);
    CWorkShtDoc* first = gActiveModelDoc;
    EXPECT_EQ(first->path, a) << "a .mok file of type TEXT opens as a model";
    SFReply rb = ReplyFor(b, 'KV2S');
    app_->OpenDocument(&rb);
    const int windows = WindowCount();
    ASSERT_NE(gActiveModelDoc, first);

    SFReply again = ReplyFor(a, 'KV2S');
    app_->OpenDocument(&again);
    EXPECT_EQ(gActiveModelDoc, first) << "the open model is made active again";
    EXPECT_EQ(WindowCount(), windows) << "and no second window is made";
}

TEST_F(AppDocuments, TheUntouchedUntitledModelTakesTheFile) {
    app_->CreateDocument();
    CWorkShtDoc* untitled = gActiveModelDoc;
    ASSERT_NE(untitled, nullptr);
    const int windows = WindowCount();
    const std::string a = Copy("A.mok");
    SFReply ra = ReplyFor(a, 'KV2S');
    app_->OpenDocument(&ra);
    EXPECT_EQ(gActiveModelDoc, untitled);
    EXPECT_EQ(untitled->path, a);
    EXPECT_EQ(WindowCount(), windows);

    // A changed model stays as it is; the next file gets a window of its own.
    untitled->dirty = true;
    const std::string b = Copy("B.mok");
    SFReply rb = ReplyFor(b, 'KV2S');
    app_->OpenDocument(&rb);
    EXPECT_NE(gActiveModelDoc, untitled);
    EXPECT_EQ(WindowCount(), windows + 1);
    EXPECT_EQ(untitled->path, a);
}

// A file that is none of the program's documents (text without a text type, random
// bytes, an empty file, a program) is named and refused in words; nothing is opened, not
// even an empty model.
TEST_F(AppDocuments, AFileThatIsNoDocumentIsNamedAndNothingOpens) {
    struct Case {
        const char* name;
        std::string content;
        OSType type;
    } cases[] = {
        {"notes", "just a few words of text\n", '?\?\?\?'},
        {"noise.bin", std::string("\x93\x07\xff\x00\x41\xc8\x11", 7), 'BINA'},
        {"empty", "", '?\?\?\?'},
        {"layout.lay", "LAY", 'LAY '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.Path() + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.content;
        const int windows = WindowCount();
        dialogs::ClearAlertLog();
        SFReply reply = ReplyFor(path, c.type);
        app_->OpenDocument(&reply);
        EXPECT_TRUE(myOpenFailed);
        EXPECT_EQ(WindowCount(), windows) << "nothing was opened";
        EXPECT_EQ(gActiveModelDoc, nullptr) << "not even an empty model";
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        std::string said;
        for (const auto& item : dialogs::AlertLog()[0].alert.items) said += item.text;
        EXPECT_NE(said.find("is not a model"), std::string::npos) << said;
        EXPECT_NE(said.find(c.name), std::string::npos) << said;
    }
    // The program itself, as a user might pick it.
    SFReply program = ReplyFor(KORVAN_PROGRAM, '?\?\?\?');
    dialogs::ClearAlertLog();
    app_->OpenDocument(&program);
    EXPECT_EQ(gActiveModelDoc, nullptr);
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
}

TEST_F(AppDocuments, AModelThatCannotBeReadIsReportedAndTheActiveOneStays) {
    const std::string a = Copy("A.mok");
    SFReply ra = ReplyFor(a, 'KV2S');
    app_->OpenDocument(&ra);
    CWorkShtDoc* good = gActiveModelDoc;
    ASSERT_NE(good, nullptr);
    good->dirty = true;
    const std::string bad = folder_.Path() + "/Bad.mok";
    { FILE* f = std::fopen(bad.c_str(), "wb"); std::fputs("not a model", f); std::fclose(f); }
    const int windows = WindowCount();
    SFReply rb = ReplyFor(bad, 'KV2S');
    app_->OpenDocument(&rb);
    EXPECT_TRUE(myOpenFailed);
    EXPECT_EQ(WindowCount(), windows) << "the half-made window is gone";
}

// The preferences' default model opens at start-up; one that has since been moved or
// deleted is passed over without a word and without a window.
TEST_F(AppDocuments, TheDefaultModelOpensAndAMissingOneIsPassedOverSilently) {
    SetPrefsString(prefsfield::kDefaultModel, 256, folder_.Path() + "/Gone.mok");
    const size_t alerts = dialogs::AlertLog().size();
    const int windows = WindowCount();
    app_->Preload();
    EXPECT_EQ(dialogs::AlertLog().size(), alerts) << "no alert about the missing default model";
    EXPECT_EQ(WindowCount(), windows);
    EXPECT_EQ(gActiveModelDoc, nullptr);

    const std::string there = Copy("Start.mok");
    SetPrefsString(prefsfield::kDefaultModel, 256, there);
    app_->Preload();
    ASSERT_NE(gActiveModelDoc, nullptr);
    EXPECT_EQ(std::filesystem::path(gActiveModelDoc->path), std::filesystem::path(there));
}

TEST_F(AppDocuments, ALibraryOpensWithTheAutomaticSearchRestored) {
    const std::string lib = std::string(KORVAN_BUILD_DIR) + "/Sample.lik";
    ASSERT_TRUE(std::filesystem::exists(lib)) << lib;
    gAutoSearch = false;
    const int32_t before = gLibs->GetNumItems();
    SFReply reply = ReplyFor(lib, 'KV2L');
    app_->OpenDocument(&reply);
    EXPECT_EQ(gLibs->GetNumItems(), before + 1);
    EXPECT_FALSE(gAutoSearch);
}

TEST_F(AppDocuments, ATextFileOpensInOneTextWindow) {
    const std::string path = folder_.Path() + "/notes.txt";
    { FILE* f = std::fopen(path.c_str(), "wb"); std::fputs("one\rtwo\r", f); std::fclose(f); }
    SFReply reply = ReplyFor(path, 'TEXT');
    app_->OpenDocument(&reply);
    ASSERT_EQ(TextWindows().size(), 1u);
    EXPECT_EQ(PaneText(TextWindows()[0]), "one\rtwo\r");
    EXPECT_EQ(gActiveModelDoc, nullptr) << "a text file makes no model";
    const int windows = WindowCount();
    app_->OpenDocument(&reply);
    EXPECT_EQ(WindowCount(), windows) << "the open window comes forward instead";
    SFReply none = reply;
    none.good = false;
    app_->OpenTextDocument(&none);
    EXPECT_EQ(WindowCount(), windows);

    app_->DoCommand(cmdNewText);
    ASSERT_EQ(TextWindows().size(), 2u);
    EXPECT_EQ(WindowCount(), windows + 1);
}

// Block code opening the file of a text window with unsaved edits asks first: Cancel
// keeps the window and its edits and opens nothing; Don't Save closes it and opens.
TEST_F(AppDocuments, BlockCodeOpeningAnEditedTextFileAsksFirst) {
    const std::string path = folder_.Path() + "/edited.txt";
    { FILE* f = std::fopen(path.c_str(), "wb"); std::fputs("1\t2\n", f); std::fclose(f); }
    SFReply reply = ReplyFor(path, 'TEXT');
    app_->OpenDocument(&reply);
    ASSERT_EQ(TextWindows().size(), 1u);
    TextWindows()[0]->SetDirty();
    Str255 name;
    name[0] = static_cast<unsigned char>(path.size());
    std::memcpy(name + 1, path.data(), path.size());
    static const unsigned char kNoPrompt[1] = {0};
    dialogs::ClearAlertLog();
    dialogs::QueueAlertAnswer(kSaveChangesCancel);
    EXPECT_EQ(runtime::fileOpen(name, kNoPrompt), 0) << "cancelled: nothing opened";
    EXPECT_EQ(dialogs::AlertLog().size(), 1u) << "the user was asked";
    ASSERT_EQ(TextWindows().size(), 1u);
    EXPECT_TRUE(TextWindows()[0]->dirty) << "the edits stay";
    dialogs::QueueAlertAnswer(2);   // Don't Save
    const int32_t file = runtime::fileOpen(name, kNoPrompt);
    EXPECT_NE(file, 0);
    EXPECT_TRUE(TextWindows().empty());
    runtime::fileClose(file);
}

// An include file opens in an include window from File > Open, and from the structure
// window's panes by name, with the caret where they ask; a compile error in it is selected
// in that window, its line in the window's line box.
TEST_F(AppDocuments, IncludeFilesOpenInIncludeWindows) {
    testsupport::TempFolder extensions{"appdocext"};
    const std::string saved = vorl::gExtensionsFolder;
    vorl::gExtensionsFolder = extensions.Path();
    const std::string shared = "REAL a;\rREAL b;\rREAL c d;\r";
    { FILE* f = std::fopen((extensions.Path() + "/Shared.h").c_str(), "wb"); std::fputs(shared.c_str(), f); std::fclose(f); }
    SFReply reply = ReplyFor(extensions.Path() + "/Shared.h", 'TEXT');
    app_->OpenDocument(&reply);
    ASSERT_EQ(TextWindows().size(), 1u);
    EXPECT_TRUE(member(TextWindows()[0], CIncludeDoc));
    EXPECT_EQ(PaneText(TextWindows()[0]), shared);

    TheIncludeWindows().OpenInclude(reinterpret_cast<ConstStr255Param>("\x08" "Shared.h"), 8);
    ASSERT_EQ(TextWindows().size(), 1u) << "the open window comes forward";
    EXPECT_EQ(TextWindows()[0]->textPane->selStart, 8);

    const std::string source = "#include \"Shared.h\"\r";
    vorl::BlockSource src;
    src.text = reinterpret_cast<const unsigned char*>(source.data());
    src.size = static_cast<int32_t>(source.size());
    vorl::CompiledBlock block;
    vorl::CompileErrorReport report;
    ASSERT_EQ(vorl::Compile(src, block, &report), 1);
    ShowCompileErrorPlace(report);
    ASSERT_EQ(TextWindows().size(), 1u);
    ASSERT_TRUE(member(TextWindows()[0]->textPane, CScriptPane)) << "the source editor, with its line box";
    auto* pane = static_cast<CScriptPane*>(TextWindows()[0]->textPane);
    EXPECT_EQ(pane->FindLine(pane->selStart), 2) << "the error's line";
    EXPECT_GT(pane->selEnd, pane->selStart) << "the offending token is selected";
    EXPECT_EQ(pane->lineShown, 3) << "the line box shows it";
    block.Dispose();
    vorl::gExtensionsFolder = saved;
}

// The application's report side, with the file named here instead of in the put dialog.
class ReportHere : public RunWindowApplication {
public:
    explicit ReportHere(std::string path) : path_(std::move(path)) {}
    std::string ChooseReportFile(const char*, const char*) override { return path_; }
    void ShowTextFile(const std::string& path) override { KorvanRunWindowApplication().ShowTextFile(path); }

private:
    std::string path_;
};

TEST_F(AppDocuments, TheReportOfASimulationOpensAsATextWindowAtItsEnd) {
    const std::string path = folder_.Path() + "/Tank Report.txt";
    ReportHere here(path);
    SetRunWindowApplication(here);
    gReportTraceSettings = ReportTraceSettings{};
    gReportTraceSettings.reportOn = true;
    ReportTraceOpen();
    WriteRunHeaders();
    EXPECT_TRUE(TextWindows().empty()) << "not while the simulation runs";
    ReportTraceClose();
    ResetRunWindowApplication();
    gReportTraceSettings = ReportTraceSettings{};
    ASSERT_EQ(TextWindows().size(), 1u);
    CTextDoc* report = TextWindows()[0];
    // The window shows the file's lines, each ending (in a return and a line feed in the
    // file) in one return.
    EXPECT_EQ(PaneText(report), [&] {
        std::ifstream in(path, std::ios::binary);
        std::string lines;
        for (char c : std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))
            if (c != '\n') lines += c;
        return lines;
    }());
    EXPECT_NE(PaneText(report).find("Report"), std::string::npos) << PaneText(report);
    Str255 title;
    report->window->GetTitle(title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Text \"Tank Report.txt\"");
}

// A simulation run with Profile Block Code on shows the block profile in a text window at
// its end, as it shows its report.
TEST_F(AppDocuments, TheProfileOfAProfiledSimulationOpensAsATextWindowAtItsEnd) {
    ASSERT_NE(sample::OpenSampleLibrary(std::string(KORVAN_BUILD_DIR) + "/Sample.lik"), nullptr);
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    CBlock* source = sample::PlaceBlock(ws, "Constant", Point{40, 60}, "Source");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(sample::SetNumber(source, "ConstantValue", 2.0));
    const std::string saved = gProfilePath;
    gProfilePath = folder_.Path() + "/Profile.txt";
    gReportTraceSettings = ReportTraceSettings{};
    gUseProfile = true;
    RunSetupValues setup;
    setup.endTime = 1;
    setup.numSteps = 2;
    setup.numSims = 1;
    const size_t alerts = dialogs::AlertLog().size();
    EXPECT_FALSE(RunSimulation(ws, setup));
    for (size_t k = alerts; k < dialogs::AlertLog().size(); ++k)
        for (const auto& item : dialogs::AlertLog()[k].alert.items) ADD_FAILURE() << item.text;
    gUseProfile = false;
    gProfilePath = saved;
    ws->Dispose();
    sample::CloseLibraries();
    ASSERT_EQ(TextWindows().size(), 1u);
    Str255 title;
    TextWindows()[0]->window->GetTitle(title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Text \"Profile.txt\"");
    EXPECT_NE(PaneText(TextWindows()[0]).find("Block profile"), std::string::npos) << PaneText(TextWindows()[0]);
}

// Untitled models and texts take their numbers from one counter: a new text after a new
// model is numbered one higher, and the next model one higher again.
TEST_F(AppDocuments, UntitledModelsAndTextsAreNumberedByOneCounter) {
    auto title = [](CDirector* d) {
        Str255 t;
        static_cast<CDocument*>(d)->window->GetTitle(t);
        return std::string(reinterpret_cast<char*>(t + 1), t[0]);
    };
    auto front = [] { return static_cast<CDirector*>(gDesktop->GetTopTCLWindow()->supervisor); };
    app_->CreateDocument();
    const std::string model = title(front());
    ASSERT_EQ(model.rfind("Model-", 0), 0u) << model;
    const int n = std::stoi(model.substr(6));
    app_->CreateTextDocument();
    EXPECT_EQ(title(front()), "Text \"Text-" + std::to_string(n + 1) + ".txt\"");
    app_->CreateDocument();
    EXPECT_EQ(title(front()), "Model-" + std::to_string(n + 2) + ".mok");
}

// A library window takes its place in the two columns at the frame's right edge, at the
// library-window width, not a spot of the models' cascade.
TEST_F(AppDocuments, ALibraryWindowOpensAtTheRightEdge) {
    CLibrary* library = sample::OpenSampleLibrary(std::string(KORVAN_BUILD_DIR) + "/Sample.lik");
    ASSERT_NE(library, nullptr);
    library->selected = true;   // as the library menu's first item marks it
    ::ExpandLibrary(library);
    auto* doc = dynamic_cast<CDocument*>(library->itsDoc);
    ASSERT_NE(doc, nullptr);
    const Rect port = doc->window->GetMacPort()->portRect;
    EXPECT_EQ(port.right - port.left, 140);
    Point origin{0, 0};
    doc->window->Prepare();
    LocalToGlobal(&origin);
    const Rect screen = qd.screenBits.bounds;
    EXPECT_EQ(origin.h, screen.right - 158) << "the first spot of the right-hand column";
    auto* list = static_cast<CVocabListDoc*>(doc);
    ASSERT_NE(list->itsStatusText, nullptr);
    EXPECT_EQ(list->itsStatusText->GetNumLines(), 1) << "the status line stays one line, cut at the window's edge";
    sample::CloseLibraries();
}

// Find in a help topic: the match is scrolled into view and the part of the text that the
// find dialog covered is drawn again where it now stands, so that the window shows what a
// full redraw shows.
TEST_F(AppDocuments, FindInAHelpTopicLeavesNoHoleWhereTheDialogWas) {
    testsupport::KeepTurnsAwake(app_);
    auto* box = new CHelpBox;
    box->IHelpBox(app_);
    Handle topic = nullptr;
    for (const HelpTopic& t : box->topics)
        if (std::string(reinterpret_cast<const char*>(t.topicName + 1), t.topicName[0]) == "Getting started")
            topic = t.helpText;
    ASSERT_NE(topic, nullptr);
    box->ShowTopicOf(topic);
    for (int i = 0; i < 5; ++i) app_->Process1Event();
    const Rect at = testsupport::PaneOnScreen(box->textPane);
    auto shown = [&] {
        std::vector<uint32_t> pixels;
        for (int v = at.top; v < at.bottom; ++v)
            for (int h = at.left; h < at.right; ++h) pixels.push_back(ScreenPixels()[v * ScreenWidth() + h]);
        return pixels;
    };
    for (char c : std::string("Plots")) host::Headless().PostKey(0, static_cast<uint8_t>(c));
    host::Headless().PostKey(0x24, 0x0D);   // Return
    box->textPane->DoCommand(1512);
    int32_t start = 0, end = 0;
    box->textPane->GetSelection(&start, &end);
    Handle h = box->textPane->GetTextHandle();
    const std::string text(*h, static_cast<size_t>(box->textPane->GetLength()));
    ASSERT_EQ(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)), "Plots");
    for (int i = 0; i < 5; ++i) app_->Process1Event();
    const std::vector<uint32_t> afterFind = shown();
    box->textPane->Refresh();
    for (int i = 0; i < 5; ++i) app_->Process1Event();
    const std::vector<uint32_t> redrawn = shown();
    size_t differ = 0;
    for (size_t i = 0; i < redrawn.size(); ++i) differ += afterFind[i] != redrawn[i];
    EXPECT_EQ(differ, 0u) << "pixels of the text pane that the find left unlike a full redraw";
    box->Discard();
}

// Size > Other... in a text window: the size typed into the other-size dialog becomes the
// editor's, and the document counts as changed.
TEST_F(AppDocuments, OtherSizeInATextWindowTakesTheTypedSize) {
    app_->CreateTextDocument();
    auto* doc = dynamic_cast<CTextDoc*>(static_cast<CDirector*>(gDesktop->GetTopTCLWindow()->supervisor));
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->textPane, nullptr);
    ASSERT_EQ(gGopher, static_cast<CBureaucrat*>(doc->textPane));
    ASSERT_NE(doc->textPane->Environs()->textSize, 27);
    for (char c : std::string("27")) host::Headless().PostKey(0, static_cast<uint8_t>(c));
    host::Headless().PostKey(0x24, 0x0D);   // Return
    gGopher->DoCommand(3000);
    EXPECT_EQ(doc->textPane->Environs()->textSize, 27);
    EXPECT_TRUE(doc->dirty);
    doc->dirty = false;
}

}  // namespace
