// The application's documents: what each file type opens as, a model opened twice, the
// untitled model that takes the first file, a changed model that keeps its window, and a
// library opened from a file with the automatic search restored afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "framework/core/CList.h"
#include "framework/windows/CDesktop.h"
#include "model/blocks/BlockCallState.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/PreferenceGlobals.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"
#include "toolbox/stdfile/StandardFile.h"

namespace {

const std::string kTank = std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok";
std::string ProgramFolder() { return BuiltProgramFolder(KORVAN_BUILD_DIR); }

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

TEST_F(AppDocuments, OtherTypesMakeANewModelOnlyWhenNoneIsActive) {
    const std::string data = Copy("Tank.mok");
    ASSERT_EQ(gActiveModelDoc, nullptr);
    SFReply rd = ReplyFor(data, 'DATA');
    app_->OpenDocument(&rd);
    ASSERT_NE(gActiveModelDoc, nullptr) << "a data file makes a new empty model";
    EXPECT_TRUE(gActiveModelDoc->path.empty());
    const int windows = WindowCount();
    SFReply lay = ReplyFor(data, 'LAY ');
    app_->OpenDocument(&lay);
    EXPECT_EQ(WindowCount(), windows) << "with a model active, nothing is made";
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

}  // namespace
