// Finding open models: the open document of a file name (an untitled model stands for no
// file), the worksheet of the front window, and a model named without a folder, which
// lies in the program's folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WinOpenMok.h"
#include "app/WindowedStart.h"
#include "framework/core/CList.h"
#include "model/blocks/BlockCallState.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/TopWorkSheet.h"
#include "shell/OpenDocuments.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "shell/host/HostPaths.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"

#include "app/tests/BuiltProgram.h"

namespace {

// Makes a Pascal string, so "Tank.mok" is stored as the byte 8 and then its characters. The text
// may have at most 255 characters. All calls share one buffer, so a result must be used before the
// next call overwrites it.
const unsigned char* OpenModelsP(const std::string& text) {
    static Str255 buffer;
    buffer[0] = static_cast<unsigned char>(text.size());
    std::memcpy(buffer + 1, text.data(), text.size());
    return buffer;
}

// Unlike a start with a model, this fixture leaves none open: the active model and worksheet are
// null, and commands go first to the application through gGopher.
class OpenModels : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        gInitializing = 0;
        gGopher = app_;
        gActiveModelDoc = nullptr;
        gActiveModelWorkSht = nullptr;
    }
    // The globals are cleared after Exit so that the next test cannot see pointers to this test's
    // documents.
    void TearDown() override {
        app_->Exit();
        gActiveModelDoc = nullptr;
        gActiveModelWorkSht = nullptr;
    }
    testsupport::TempFolder config_{"openmodelsconfig"};
    testsupport::TempFolder folder_{"openmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

TEST_F(OpenModels, AnOpenModelIsFoundByItsFileNameAndAnUntitledOneNever) {
    EXPECT_EQ(GetTopWorkSheet(), nullptr) << "no window is in front";
    app_->CreateDocument();
    CWorkShtDoc* untitled = gActiveModelDoc;
    ASSERT_NE(untitled, nullptr);
    Str255 name;
    untitled->GetName(name);
    const std::string untitledName(reinterpret_cast<char*>(name + 1), name[0]);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the name begins with "Model-".
    ASSERT_EQ(untitledName.rfind("Model-", 0), 0u) << untitledName;
    EXPECT_EQ(FindOpenDoc(folder_.Path() + "/" + untitledName, "CWorkShtDoc"), nullptr)
        << "a file named like an untitled model is not that model";
    EXPECT_EQ(GetTopWorkSheet(), untitled->worksheet);

    const std::string path = folder_.Path() + "/Tank.mok";
    std::filesystem::copy_file(kTank, path);
    ASSERT_TRUE(app_->OpenModelPath(path));
    CWorkShtDoc* tank = gActiveModelDoc;
    ASSERT_NE(tank, untitled);
    // The folder differs from the one the model was opened from, so only the last part of the path
    // can have matched.
    EXPECT_EQ(FindOpenDoc("/elsewhere/TANK.MOK", "CWorkShtDoc"), tank) << "the file name, ignoring case";
    // A backslash separates folders here too, leaving tank.mok as the name to compare.
    EXPECT_EQ(FindOpenDoc(OpenModelsP("C:\\Models\\tank.mok"), "CWorkShtDoc"), tank) << "a stored path";
    EXPECT_EQ(FindOpenDoc(path, "CTextDoc"), nullptr) << "another class";
    EXPECT_EQ(FindOpenDoc(path, "CDocument"), nullptr) << "the class name exactly, not a base";
    // The whole name has to match; sharing the beginning "Tank" is not enough.
    EXPECT_EQ(FindOpenDoc(folder_.Path() + "/Tank2.mok", "CWorkShtDoc"), nullptr);
    EXPECT_EQ(GetTopWorkSheet(), tank->worksheet) << "the front window's worksheet";
}

TEST_F(OpenModels, AModelNamedWithoutAFolderLiesInTheProgramsFolder) {
    // Makes the temporary folder the program's folder, which is put before bare file names.
    SetAppPath(folder_.Path());
    EXPECT_EQ(ModelPathOf(OpenModelsP("Tank.mok")), folder_.Path() + "/Tank.mok");
    EXPECT_EQ(ModelPathOf(OpenModelsP("/models/Tank.mok")), "/models/Tank.mok");
    // One separator of either kind is enough to leave the name as given, even when the path is
    // relative.
    EXPECT_EQ(ModelPathOf(OpenModelsP("sub/Tank.mok")), "sub/Tank.mok");
    EXPECT_EQ(ModelPathOf(OpenModelsP("C:\\Models\\Tank.mok")), "C:\\Models\\Tank.mok");

    std::filesystem::copy_file(kTank, folder_.Path() + "/Tank.mok");
    EXPECT_EQ(WinOpenMok(OpenModelsP("Tank.mok")), 0);
    ASSERT_NE(gActiveModelDoc, nullptr);
    // Compared as paths rather than strings, so a doubled separator would make no difference.
    EXPECT_EQ(std::filesystem::path(gActiveModelDoc->path), std::filesystem::path(folder_.Path() + "/Tank.mok"));
}

}  // namespace
