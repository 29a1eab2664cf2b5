// modelwindow/tests/ModelWindowFixture.h
#pragma once
// The program started headless with its application object, and the sample tank model
// copied into a folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "examples/SampleProgram.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/Preferences.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/files/Files.h"

class ModelWindow : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        tank_ = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", tank_);
        dialogs::ClearAlertLog();
    }
    void TearDown() override {
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
        CloseWorkingDirsIn(folder_.Path());
    }
    // The program keeps a working directory for each folder it opened a model in; the
    // test's own folder goes with the test, so that many tests do not run out of them.
    static void CloseWorkingDirsIn(const std::string& folder) {
        int32_t gone = 0;
        if (DirIDForPath(folder, &gone) != noErr) return;
        for (int16_t wd = 1; wd <= kMaxWorkingDirs; ++wd) {
            int32_t dirID = 0;
            if (GetWDInfo(wd, nullptr, &dirID, nullptr) == noErr && dirID == gone) CloseWD(wd);
        }
    }
    CWorkShtDoc* OpenTank() {
        if (!app_->OpenModelPath(tank_)) return nullptr;
        return gActiveModelDoc;
    }
    static std::vector<char> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The text of the last alert shown, empty without one.
    static std::string LastAlertText() {
        if (dialogs::AlertLog().empty()) return {};
        const auto& items = dialogs::AlertLog().back().alert.items;
        std::string all;
        for (const auto& item : items) all += item.text + "|";
        return all;
    }

    testsupport::TempFolder config_{"mwconfig"};
    testsupport::TempFolder folder_{"mwmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    std::string tank_;
};
