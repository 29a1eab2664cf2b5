// dialogs/libraries/tests/LibraryFixture.h
#pragma once
// The program with the sample tank model open (which opens the sample library) in a
// scratch folder, on the headless desktop.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "devtools/structure/CStructureDoc.h"
#include "framework/core/CList.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/libraries/OpenLibraries.h"
#include "model/run/ReportTrace.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/Preferences.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"
#include "toolbox/dialogs/AlertLog.h"

namespace libwindowtest {

inline std::string Text(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }
inline void ToP(Str255 p, const std::string& s) {
    p[0] = static_cast<unsigned char>(s.size());
    std::memcpy(p + 1, s.data(), s.size());
}

// The static texts of the alerts shown since the log was cleared, one string per alert.
inline std::vector<std::string> AlertTexts() {
    std::vector<std::string> texts;
    for (const dialogs::AlertShown& shown : dialogs::AlertLog()) {
        std::string all;
        for (const dialogs::AlertItem& item : shown.alert.items)
            if (item.type == statText) all += item.text;
        texts.push_back(all);
    }
    return texts;
}

class ProgramWithSample : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        const std::string build = KORVAN_BUILD_DIR;
        std::filesystem::copy_file(build + "/Sample.lik", folder_.Path() + "/Sample.lik");
        std::filesystem::copy_file(build + "/examples/models/Tank.mok", folder_.Path() + "/Tank.mok");
        ChangeLibrary(folder_.Path() + "/Sample.lik");
        // The copy of the library is opened first, so the model binds to it: the one in the
        // build folder is shared with every other test run through its registry.
        FSSpec fileSpec;
        ASSERT_EQ(PathToFSSpec(folder_.Path() + "/Sample.lik", &fileSpec), noErr);
        fileGet where{};
        where.vRefNum = fileSpec.vRefNum;
        where.dirID = fileSpec.parID;
        ToP(where.fileName, "Sample.lik");
        ASSERT_NE(gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false), nullptr);
        ASSERT_TRUE(app_->OpenModelPath(folder_.Path() + "/Tank.mok"));
        model_ = gActiveModelDoc;
        ASSERT_NE(gLibs, nullptr);
        ASSERT_GE(gLibs->GetNumItems(), 1);
        library_ = static_cast<CLibrary*>(gLibs->NthItem(1));
        dialogs::ClearAlertLog();
        // A run started here writes no report unless a test asks for one: a model window
        // run before in this process leaves its settings, and a new model's report would be
        // put in the current folder.
        gReportTraceSettings = ReportTraceSettings{};
    }
    void TearDown() override {
        // Structure windows left open (a block that did not compile keeps its own) go
        // without asking.
        for (bool any = true; any && app_ != nullptr && app_->directors != nullptr;) {
            any = false;
            for (int32_t i = 1; i <= app_->directors->GetNumItems() && !any; ++i)
                if (CObject* d = app_->directors->NthItem(i); member(d, CStructureDoc)) {
                    d->Dispose();
                    any = true;
                }
        }
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        if (app_ != nullptr) app_->Exit();
        testsupport::StopHeadlessDesktop();
        dialogs::ClearAlertLog();
    }
    // A fixture may change the copy of the library before it is opened.
    virtual void ChangeLibrary(const std::string&) {}
    CVocab* Vocab(CLibrary* lib, const std::string& name) {
        Str255 p;
        ToP(p, name);
        CVocab* v = nullptr;
        lib->FindModName(p, &v, -1);
        return v;
    }
    static std::vector<std::string> Names(CLibrary* lib) {
        std::vector<std::string> names;
        for (int32_t i = 1; CVocab* v = NthVocab(lib, i); ++i) names.push_back(Text(v->vocabName));
        return names;
    }

    testsupport::TempFolder config_{"lwconfig"};
    testsupport::TempFolder folder_{"lwmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    CWorkShtDoc* model_ = nullptr;
    CLibrary* library_ = nullptr;
};

}  // namespace libwindowtest
