// Block code's help calls on the tank model: a library block shows its block type's topic,
// the language's two topics come from the program's resources, a text block shows
// nothing, and a help file of the Help folder named by block code opens the topic list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "framework/controls/CGridSelector.h"
#include "framework/core/CKorvanArray.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "runtime/help/HelpFunctions.h"
#include "shell/Preferences.h"
#include "shell/help/CHelpBox.h"
#include "shell/help/HelpCalls.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/resources/Resources.h"

namespace {

std::string Text(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

class HelpFunctions : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        ASSERT_TRUE(app_->OpenModelPath(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok"));
        ASSERT_NE(theHelpBox, nullptr);
    }
    void TearDown() override {
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    // The topic the window shows, or "" in list mode or when hidden.
    static std::string Shown() {
        if (!theHelpBox->window->visible || theHelpBox->helpMode != 1) return "";
        const int16_t n = theHelpBox->chooser->GetSelection();
        return n >= 1 ? Text(theHelpBox->topics[n - 1].topicName) : "?";
    }
    static void Hide() { theHelpBox->CloseWind(theHelpBox->window); }
    // The global number of the first object of the tank model that `pick` takes.
    template <typename Pick>
    int32_t NumberOf(Pick pick) {
        CKorvanArray* all = gActiveModelWorkSht->globalBlocks;
        for (int32_t i = 0; i < all->GetNumItems(); ++i)
            if (CObject* o = all->Slot(i); o != nullptr && pick(static_cast<CWorkShtObj*>(o))) return i;
        return -1;
    }

    testsupport::TempFolder config_{"helpfuncs"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

TEST_F(HelpFunctions, BlocksAndTheLanguageShowTheirTopics) {
    const int32_t tank = NumberOf([](CWorkShtObj* o) {
        return member(o, CBlock) && o->objKind == kObjLibraryBlock && Text(static_cast<CBlock*>(o)->itsVocab->vocabName) == "Tank";
    });
    ASSERT_GE(tank, 0);
    ShowBlockHelp(tank);
    EXPECT_EQ(Shown().rfind("Tank (", 0), 0u) << Shown();
    Hide();

    const struct {
        int32_t which;
        int16_t id;
    } cases[] = {{0, kFunctionHelpID}, {1, kMoreFunctionHelpID}, {7, kMoreFunctionHelpID}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        ShowFunctionHelp(c.which);
        Str255 name;
        short id = 0;
        ResType type = 0;
        GetResInfo(GetResource('HELP', c.id), &id, &type, name);
        EXPECT_EQ(Shown(), Text(name));
        Hide();
    }

    // Objects without a block type's help: nothing comes up.
    const int32_t other = NumberOf([](CWorkShtObj* o) { return o->objKind != kObjLibraryBlock && o->objKind != kObjHBlock; });
    if (other >= 0) ShowBlockHelp(other);
    ShowBlockHelp(100000);
    EXPECT_FALSE(theHelpBox->window->visible);
}

TEST_F(HelpFunctions, CallHelpOpensAHelpFileOfTheHelpFolder) {
    CallHelpFromBlock(gMainHelpFile, kHelpContents, reinterpret_cast<const unsigned char*>("\x01" "0"), 0);
    EXPECT_TRUE(theHelpBox->window->visible);
    EXPECT_EQ(theHelpBox->helpMode, 0) << "the contents are the topic list";
    Hide();
    const std::string name = "Vorl language";
    Str255 key;
    key[0] = static_cast<unsigned char>(name.size());
    std::copy(name.begin(), name.end(), key + 1);
    CallHelpFromBlock(gMainHelpFile, kHelpKey, key, 0);
    EXPECT_EQ(Shown(), name);
}

}  // namespace
