// model/libraries/tests/StandardNamesTest.cpp
// The standard libraries' names (new, old, Macintosh and Windows forms) from the
// program's resource file, the search of folder trees for a library file, and how both
// lead a model's library record to the library.
#include <gtest/gtest.h>

#include "model/libraries/LibraryDialogs.h"
#include "model/worksheet/ModelDocuments.h"

#include <filesystem>
#include <string>

#include "model/libraries/tests/LibraryTestSupport.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"

namespace {

using namespace libtest;

// The program's resource file open above the fixture's own texts, and current.
class StandardNames : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        rsrc_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(rsrc_, 0);
        UseResFile(rsrc_);
        gAppVRefNum = 0;
        gAppDirID = 0;
        gWindowsVersion = kWindowsNT;
    }
    void TearDown() override {
        CloseAll();
        if (rsrc_ > 0) CloseResFile(rsrc_);
        gAppVRefNum = 0;
        gAppDirID = 0;
        gWindowsVersion = kWindowsNT;
        LibraryFixture::TearDown();
    }
    // A folder below the fixture's folder, made when missing; its volume and id.
    std::pair<int16_t, int32_t> Folder(const std::string& relative) const {
        std::filesystem::create_directories(folder_ + "/" + relative);
        FSSpec fsSpec;
        PathToFSSpec(folder_ + "/" + relative + "/probe", &fsSpec);
        return {fsSpec.vRefNum, fsSpec.parID};
    }
    // An empty file of type `type` in a folder below the fixture's folder.
    void MakeFileIn(const std::string& relative, const std::string& name, OSType type) {
        const auto [v, d] = Folder(relative);
        Str255 n;
        CtoP(n, name.c_str());
        ASSERT_EQ(HCreate(v, d, n, 'KORV', type), noErr) << name;
        HCreateResFile(v, d, n);
    }
    int16_t rsrc_ = 0;
};

TEST_F(StandardNames, NamesFromTheProgramsLists) {
    struct Case {
        const char* name;
        bool ours;             // a standard library's Windows name
        const char* renamed;   // what an old name became; null when it is none
        const char* windows;   // what a Macintosh name becomes; null when it is none
    };
    const Case cases[] = {
        {"BASICS.LIK", true, nullptr, nullptr},
        {"plotters.lik", true, nullptr, nullptr},        // case is ignored
        {"BASIC.LIK", false, "BASICS.LIK", nullptr},     // old Windows name
        {"basic blocks", false, "BASICS.LIK", nullptr},  // old Macintosh name
        {"Plotter Lib", false, "PLOTTERS.LIK", nullptr},
        {"Korvan Events", false, nullptr, "EVENTS.LIK"},
        {"KORVAN UTILITIES", false, nullptr, "UTILITY.LIK"},
        {"Sample.lik", false, nullptr, nullptr},
        {"", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Str255 name, renamed;
        CtoP(name, c.name);
        EXPECT_EQ(OneOfOurs(name), c.ours);
        renamed[0] = 0;
        EXPECT_EQ(OneOfOurOldOnes(name, renamed), c.renamed != nullptr);
        if (c.renamed != nullptr) {
            EXPECT_EQ(ToString(renamed), c.renamed);
        }
        EXPECT_EQ(LibraryNameConvert(name), c.windows != nullptr);
        EXPECT_EQ(ToString(name), c.windows != nullptr ? c.windows : c.name);
    }
}

TEST_F(StandardNames, SearchLooksThroughTheTreeThenTheProgramsFolder) {
    MakeFileIn("start/a/deep", "Deep.lik", kLibraryType);
    MakeFileIn("start/b", "Other.lik", kOtherLibraryType);
    MakeFileIn("start/c", "Older.lik", kOldLibraryType);
    MakeFileIn("start/d", "Notes.lik", 'TEXT');   // the name of a library, but no library
    MakeFileIn("start/e", "LongerName.lik", kLibraryType);
    MakeFileIn("program/libs", "Shipped.lik", kLibraryType);
    const auto [programV, programDir] = Folder("program");
    gAppVRefNum = programV;
    gAppDirID = programDir;
    const auto start = Folder("start");

    struct Case {
        const char* name;
        uint8_t windows;
        const char* foundIn;   // null: not found
    };
    const Case cases[] = {
        {"Deep.lik", kWindowsNT, "start/a/deep"},
        {"OTHER.LIK", kWindowsNT, "start/b"},
        {"Older.lik", kWindowsNT, "start/c"},
        {"Notes.lik", kWindowsNT, nullptr},
        {"Shipped.lik", kWindowsNT, "program/libs"},
        {"Missing.lik", kWindowsNT, nullptr},
        {"LongerName.lik", kWindowsNT, "start/e"},
        // Win32s knows short names only: 8 characters, a point and 3.
        {"LongerName.lik", kWin32s, nullptr},
        {"Deep.lik", kWin32s, "start/a/deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " on Windows " << int(c.windows));
        gWindowsVersion = c.windows;
        Str255 name;
        CtoP(name, c.name);
        int32_t dirID = start.second;
        const int16_t found = myLibSearch(name, PStr(""), &dirID, start.first);
        if (c.foundIn == nullptr) {
            EXPECT_EQ(found, 0);
            continue;
        }
        const auto [v, d] = Folder(c.foundIn);
        EXPECT_EQ(found, v);
        EXPECT_EQ(dirID, d);
    }
}

// A record that names a library by a name the program no longer uses, or by the
// Macintosh form of its name, opens the library under its Windows name.
TEST_F(StandardNames, OldAndMacintoshNamesOpenTheLibraryUnderItsNewName) {
    static int prompts = 0;
    prompts = 0;
    class Agreeing : public LibraryDialogs {   // standard libraries ask about their version
    public:
        Boolean userPrompt(ConstStr255Param) override {
            ++prompts;
            return true;
        }
    };
    static Agreeing dialogs;
    SetLibraryDialogs(dialogs);
    MakeFile("BASICS.LIK");
    MakeFile("EVENTS.LIK");
    struct Case {
        const char* recorded;
        const char* opened;
        const char* recordAfter;
    };
    const Case cases[] = {
        {"Basic Blocks", "BASICS.LIK", "BASICS.LIK"},
        {"basic.lik", "BASICS.LIK", "BASICS.LIK"},
        {"Korvan Events", "EVENTS.LIK", "EVENTS.LIK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        CloseAll();
        UseResFile(rsrc_);
        fileGet where = Where(c.recorded);
        CLibrary* lib = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(ToString(lib->fileName), c.opened);
        EXPECT_EQ(ToString(where.fileName), c.recordAfter);
    }
    EXPECT_EQ(prompts, 3);   // no 'vers': a standard library always asks
}

// A library that is neither at its recorded place nor in the libraries folder is looked
// for below the active model's folder, or below the recorded folder when the model has
// no file; the record receives the folder where it was found.
TEST_F(StandardNames, AMissingLibraryIsFoundBySearching) {
    MakeFileIn("model/libs/v2", "Far.lik", kLibraryType);
    MakeFileIn("recorded/sub", "Near.lik", kLibraryType);
    static std::pair<int16_t, int32_t> modelFolder;
    modelFolder = Folder("model");
    struct Case {
        const char* name;
        bool modelHasFile;
        const char* foundIn;   // null: not found
    };
    const Case cases[] = {
        {"Far.lik", true, "model/libs/v2"},
        {"Far.lik", false, nullptr},           // not below the recorded folder
        {"Near.lik", false, "recorded/sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.modelHasFile ? " from the model's folder" : ""));
        CloseAll();
        class SavedModel : public ModelDocuments {
        public:
            Boolean ActiveModelFolder(int16_t* v, int32_t* d) override {
                *v = modelFolder.first;
                *d = modelFolder.second;
                return true;
            }
        };
        static SavedModel model;
        if (c.modelHasFile) SetModelDocuments(model);
        else ResetModelDocuments();
        UseResFile(rsrc_);
        fileGet where = Where(c.name);
        where.dirID = Folder("recorded").second;
        CLibrary* lib = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
        if (c.foundIn == nullptr) {
            EXPECT_EQ(lib, nullptr);
            continue;
        }
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(where.dirID, Folder(c.foundIn).second);
        EXPECT_EQ(lib->dirID, Folder(c.foundIn).second);
    }
}

}  // namespace
