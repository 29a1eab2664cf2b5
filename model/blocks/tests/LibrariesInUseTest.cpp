// model/blocks/tests/LibrariesInUseTest.cpp
// Libraries as the blocks of an open model use them: the used-library scan, the model's
// library list, closing, and finding a missing block type through the user's choice.
#include <gtest/gtest.h>

#include <cstring>

#include "model/blocks/BlockBinding.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/CSubBlockList.h"
#include "model/libraries/LibraryDialogs.h"
#include "model/libraries/tests/LibraryTestSupport.h"
#include "model/worksheet/ModelDocuments.h"
#include "model/worksheet/CWorkSht.h"

namespace {

using namespace libtest;

// Globals, because the two classes below are called by the program and have no link to the
// fixture. SetUp fills them anew for each test.
CList* gSheets = nullptr;
std::string gFolder;
int gAsked = 0;

// The open model, and the user who picks "Used.lik" in the file dialog.
class LibrariesInUseOneModel : public ModelDocuments {
public:
    CList* OpenWorksheets() override { return gSheets; }
};
// Stands in for the user: each request for a library file is counted in gAsked and answered with
// the same file.
class PickingUsed : public LibraryDialogs {
public:
    Boolean HasFileDialogs() override { return true; }
    Boolean ChooseLibraryFile(int16_t, ConstStr255Param, int16_t* v, int32_t* d, Str255 name) override {
        ++gAsked;
        FSSpec fsSpec;
        // Only the volume and the parent directory of this path are used, so "probe" just has to
        // be some name inside the folder.
        PathToFSSpec(gFolder + "/probe", &fsSpec);
        *v = fsSpec.vRefNum;
        *d = fsSpec.parID;
        // The length byte of the Pascal string; "Used.lik" has 8 characters.
        name[0] = 8;
        std::memcpy(name + 1, "Used.lik", 8);
        return true;
    }
};

class LibrariesInUse : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        ws_ = new CWorkSht;
        ws_->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        gSheets = new CList;
        gSheets->IList();
        gSheets->Append(ws_);
        // folder_ is ready only after the base SetUp, which therefore runs first.
        gFolder = folder_;
        gAsked = 0;
        stopLink = false;
        SetModelDocuments(model_);
        SetLibraryDialogs(user_);
        // The first four letters of the file name, "Used" or "Free", name the block type in each
        // file, and the tests look the type up by that name.
        for (const char* name : {"Used.lik", "Free.lik"})
            MakeFile(name, {{'PARM', 1024, std::string(name, 4), MakePARM(2800, {{0, 15}})},
                            {'MSTA', 1024, std::string(name, 4), MakeMSTA({{5, 1, "V"}})},
                            {'DITL', 1024, std::string(name, 4), MakeDITL({"V"})}});
    }
    void TearDown() override {
        // The worksheet goes before the base class takes down the libraries its blocks may refer
        // to.
        __ForgetObject(ws_);
        __ForgetObject(gSheets);
        __ForgetObject(gSubBlockList);
        stopLink = false;
        LibraryFixture::TearDown();
    }
    CWorkSht* ws_ = nullptr;
    LibrariesInUseOneModel model_;
    PickingUsed user_;
};

TEST_F(LibrariesInUse, AUsedLibraryIsNotClosed) {
    CLibrary* used = Open("Used.lik");
    CLibrary* free = Open("Free.lik");
    ASSERT_NE(used, nullptr);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"FREE.LIK", "USED.LIK"}));
    CVocab* type = nullptr;
    ASSERT_TRUE(used->FindModName(PStr("Used"), &type, 0));
    CBlock* b = new CBlock;
    b->IBlock(type, ws_, Point{0, 0});
    b->PutInBlockLists(false);
    EXPECT_EQ(b->libIndex, 1);

    // The model's library list names the used library at the block's library index.
    fileGet list[kModelLibraries];
    // With true as the fourth argument the call hands back a list that the test has to dispose;
    // the later call passes false and looks only at the table.
    CList* usedList = gLibsHandler->GetUsedLibsList(ws_, false, list, true, false);
    ASSERT_EQ(usedList->GetNumItems(), 1);
    EXPECT_EQ(usedList->NthItem(1), used);
    usedList->Dispose();
    // Library indexes start at 1, so entry 0 stays empty.
    EXPECT_EQ(list[0].vRefNum, 0);
    EXPECT_EQ(ToString(list[1].fileName), "USED.LIK");
    EXPECT_EQ(list[1].dirID, dirID_);
    // Only selected blocks count when asked so.
    gLibsHandler->GetUsedLibsList(ws_, true, list, false, false);
    // The block is not selected, so the entry filled by the first call must have been cleared and
    // not merely left alone.
    EXPECT_EQ(list[1].vRefNum, 0);

    // Both libraries are marked for closing, so only the block in the worksheet can make the
    // difference between them.
    used->selected = true;
    free->selected = true;
    dialogs::ClearAlertLog();
    EXPECT_EQ(gLibsHandler->CloseSelectedLibs(), 1);
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);   // error 83 names the used library
    EXPECT_EQ(OpenNames(), std::vector<std::string>{"USED.LIK"});
    EXPECT_EQ(used->menuItem, 6);
    b->Dispose();
}

TEST_F(LibrariesInUse, AMissingBlockTypeIsFoundInTheLibraryTheUserOpens) {
    CBlock* b = new CBlock;
    // The block has a type name but no type, and no library is open, so LinkModVocab can succeed
    // only by asking for a file.
    b->IBlock(nullptr, ws_, Point{0, 0});
    CtoP(b->blockTypeName, "Used");
    EXPECT_TRUE(b->LinkModVocab());
    EXPECT_EQ(gAsked, 1);
    EXPECT_EQ(OpenNames(), std::vector<std::string>{"USED.LIK"});
    // An assertion that ends the test, because the next line goes through the pointer.
    ASSERT_NE(b->itsVocab, nullptr);
    EXPECT_EQ(ToString(b->itsVocab->itsLibrary->fileName), "USED.LIK");
    b->Dispose();
}

}  // namespace
