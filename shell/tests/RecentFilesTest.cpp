// The recent-file list in the preferences record: the order after each open (full
// names compared), the 25-character match, and the start-up check of the folders.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/menus/CBartender.h"
#include "shell/Preferences.h"
#include "shell/RecentFiles.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/stdfile/StandardFile.h"

namespace {

// The list lives in the preferences record, so the fixture loads a record first and keeps it apart
// from the files being opened: config_ holds the preferences, folder_ the sub-folders. Tests add
// files with Open and read the order back with List.
class RecentFiles : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        SetPreferencesFolder(config_.Path());
        int16_t ref = 0;
        ASSERT_EQ(GetPrefsFileRefNum(&ref), noErr);
        std::filesystem::create_directories(folder_.Path() + "/one");
        std::filesystem::create_directories(folder_.Path() + "/two");
        FSSpec fileSpec;
        ASSERT_EQ(PathToFSSpec(folder_.Path(), &fileSpec), noErr);
        volume_ = fileSpec.vRefNum;
    }
    void TearDown() override {
        DisposePreferences();
        SetPreferencesFolder("");
        ProgramResourcesTest::TearDown();
    }
    // A reply for `name` in the sub-folder `sub` (the file is made).
    SFReply Reply(const std::string& sub, const std::string& name) {
        const std::string folder = folder_.Path() + "/" + sub;
        // The temporary stream closes at the end of the statement, so the file is on disk before
        // anything looks for it.
        std::ofstream(folder + "/" + name) << "x";
        FSSpec fileSpec;
        int32_t dirID = 0;
        EXPECT_EQ(PathToFSSpec(folder, &fileSpec), noErr);
        EXPECT_EQ(DirIDForPath(folder, &dirID), noErr);
        SFReply r{};
        r.good = true;
        // An SFReply has no field for a directory, so the folder travels as a working directory
        // number in vRefNum. That is what sets one/a.mok apart from two/a.mok.
        EXPECT_EQ(OpenWD(fileSpec.vRefNum, dirID, 'Test', &r.vRefNum), noErr);
        EXPECT_GT(r.vRefNum, 0);
        // fName is a Pascal string: the length is in byte 0 and there is room for 63 characters,
        // which names passed to this helper must not exceed.
        r.fName[0] = static_cast<unsigned char>(name.size());
        std::memcpy(r.fName + 1, name.data(), name.size());
        return r;
    }
    void Open(const std::string& sub, const std::string& name) { AddToRecentList(Reply(sub, name), volume_); }
    // The three full paths, entry 1 first ("" for an empty entry).
    std::vector<std::string> List() {
        std::vector<std::string> names;
        for (int32_t e = 1; e <= kRecentFileCount; ++e) {
            const SFReply r = RecentFile(e);
            // An empty entry is tested first, because its path is "" and substr throws for a start
            // past the end. Otherwise the folder and its slash are cut off, leaving "one/a.mok".
            names.push_back(r.fName[0] == 0 ? "" : RecentFilePath(e).substr(folder_.Path().size() + 1));
        }
        return names;
    }
    int16_t volume_ = 0;
    testsupport::TempFolder config_{"recentconfig"};
    testsupport::TempFolder folder_{"recent"};
};

// The File menu's items: entries without a file have none, and two files of one name in
// two folders show as much of their folders as tells them apart.
TEST_F(RecentFiles, TheMenuListsTheFilesAndTellsTwoOfOneNameApart) {
    InitMenus();
    CBartender* bar = new CBartender;
    gBartender = bar;
    bar->IBartender(128);
    // Looks a command up in the menus. The menu stays null when the command has no item, which
    // texts shows as "(none)".
    auto item = [&](int32_t command) {
        int16_t menuID = 0, at = 0;
        MenuHandle menu = nullptr;
        bar->FindMenuItem(command, &menuID, &menu, &at);
        return std::make_pair(menu, at);
    };
    auto texts = [&] {
        std::vector<std::string> shown;
        for (int32_t c = kFirstRecentFileCommand; c < kFirstRecentFileCommand + kRecentFileCount; ++c) {
            const auto [menu, at] = item(c);
            Str255 text{};
            if (menu != nullptr) GetMenuItemText(menu, at, text);
            shown.push_back(menu == nullptr ? "(none)" : std::string(reinterpret_cast<char*>(text + 1), text[0]));
        }
        return shown;
    };
    // Taken before RecentFileListMenus removes the empty entries, so that the end of the test can
    // tell whether they return to the same place.
    const int16_t firstItem = item(kFirstRecentFileCommand).second;
    RecentFileListMenus();
    EXPECT_EQ(texts(), (std::vector<std::string>{"(none)", "(none)", "(none)"})) << "no grey numbers alone";
    struct Case { const char* sub; const char* name; std::vector<std::string> shown; };
    // The rows build on each other. The second Tank.mok makes both entries show a folder, while
    // b.mok, the only one of its name, shows none.
    const Case cases[] = {
        {"one", "Tank.mok", {"1 Tank.mok", "(none)", "(none)"}},
        {"two", "Tank.mok", {"1 two/Tank.mok", "2 one/Tank.mok", "(none)"}},
        {"one", "b.mok", {"1 b.mok", "2 two/Tank.mok", "3 one/Tank.mok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.sub, c.name);
        EXPECT_EQ(texts(), c.shown);
    }
    // Back in their place, one after the other.
    for (int32_t k = 0; k < kRecentFileCount; ++k)
        EXPECT_EQ(item(kFirstRecentFileCommand + k).second, firstItem + k);
    // The fixture does not know this bar, so the test disposes of it. The checks above are
    // EXPECTs, which do not leave the test early.
    bar->Dispose();
    gBartender = nullptr;
}

TEST_F(RecentFiles, OrdersAfterEachOpen) {
    struct Case {
        const char* sub;
        const char* name;
        std::vector<std::string> after;
    };
    // Each row starts from the list the row before it left. Once three entries are in use a new
    // file drops the last: two/a.mok on top of c, a, b pushes out one/b.mok.
    const Case cases[] = {
        {"one", "a.mok", {"one/a.mok", "", ""}},
        {"one", "b.mok", {"one/b.mok", "one/a.mok", ""}},
        {"one", "c.mok", {"one/c.mok", "one/b.mok", "one/a.mok"}},
        {"one", "c.mok", {"one/c.mok", "one/b.mok", "one/a.mok"}},    // entry 1 again: no change
        {"one", "a.mok", {"one/a.mok", "one/c.mok", "one/b.mok"}},    // entry 3 rotates to the top
        {"one", "c.mok", {"one/c.mok", "one/a.mok", "one/b.mok"}},    // entry 2 swaps with entry 1
        {"two", "a.mok", {"two/a.mok", "one/c.mok", "one/a.mok"}},    // same name, other folder
        {"one", "D.MOK", {"one/D.MOK", "two/a.mok", "one/c.mok"}},
        {"one", "d.mok", {"one/D.MOK", "two/a.mok", "one/c.mok"}},    // case does not count
    };
    for (const Case& c : cases) {
        Open(c.sub, c.name);
        EXPECT_EQ(List(), c.after) << "after opening " << c.sub << "/" << c.name;
    }
}

TEST_F(RecentFiles, OnlyTheFirst25CharactersAndTheLengthCount) {
    Open("one", "abcdefghijklmnopqrstuvwxy-first.mok");
    // Both names have 35 characters and agree in the first 25 apart from case, so this counts as
    // the file already on top, and the stored name stays.
    Open("one", "ABCDEFGHIJKLMNOPQRSTUVWXY-other.mok");   // same length, same first 25
    EXPECT_EQ(List()[0], "one/abcdefghijklmnopqrstuvwxy-first.mok");
    EXPECT_EQ(List()[1], "");
    // This name has 36 characters against 35, so the lengths differ and a new entry is made.
    Open("one", "abcdefghijklmnopqrstuvwxy-longer.mok");  // one character longer
    EXPECT_EQ(List()[0], "one/abcdefghijklmnopqrstuvwxy-longer.mok");
    EXPECT_EQ(List()[1], "one/abcdefghijklmnopqrstuvwxy-first.mok");
}

TEST_F(RecentFiles, SwapOfAnotherEntryChangesNothing) {
    Open("one", "a.mok");
    Open("one", "b.mok");
    const std::vector<std::string> before = List();
    // Entry 1 is already on top, and 0, 4 and -2 lie outside the list, so there is nothing to
    // swap.
    for (int32_t entry : {0, 1, 4, -2}) SwapRecentFileList(entry);
    EXPECT_EQ(List(), before);
}

TEST_F(RecentFiles, TheListSurvivesInThePreferencesFile) {
    Open("one", "a.mok");
    Open("two", "b.mok");
    // Dropping the record and loading it again makes List show what the file held.
    DisposePreferences();
    int16_t ref = 0;
    ASSERT_EQ(GetPrefsFileRefNum(&ref), noErr);
    EXPECT_EQ(List(), (std::vector<std::string>{"two/b.mok", "one/a.mok", ""}));
}

TEST_F(RecentFiles, StartUpEmptiesEntriesWhoseFolderIsGone) {
    Open("one", "a.mok");
    Open("two", "b.mok");
    std::filesystem::remove_all(folder_.Path() + "/two");
    InitRecentFileList();
    EXPECT_EQ(RecentFile(1).fName[0], 0) << "the folder is gone";
    EXPECT_EQ(RecentFilePath(1), "");
    // The emptied entry keeps its place: one/a.mok stays second and does not move up.
    EXPECT_EQ(List()[1], "one/a.mok");
    EXPECT_GT(RecentFile(2).vRefNum, 0) << "a fresh folder reference";
    FSSpec fileSpec;
    const SFReply kept = RecentFile(2);
    // Directory 0 with a working directory number means that directory, and noErr means that the
    // file was found there.
    EXPECT_EQ(FSMakeFSSpec(kept.vRefNum, 0, kept.fName, &fileSpec), noErr) << "and it reaches the file";
}

}  // namespace
