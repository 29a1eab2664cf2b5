// The panning cursors from the program's resource file, and the File Manager's view of
// host paths.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/ResourceSwap.h"
#include "shell/host/Cursors.h"
#include "shell/host/HostPaths.h"
#include "shell/host/HostServices.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

// Checks cursor switching and path conversion against real resources and a temporary folder. The
// fixture loads the program's resources for the cursor test and afterwards clears the two globals
// that test changes, the panning direction and the class cursor, so that neither reaches a later
// test. The path test needs no fixture: it makes one folder with one file and compares what
// different routes to them answer.
class PanCursors : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        InstallResourceSwap();
        ProgramResourcesTest::SetUp();
    }
    void TearDown() override {
        gPanning = 0;
        SetClassCursor(nullptr);
        ProgramResourcesTest::TearDown();
    }
};

TEST_F(PanCursors, EachDirectionShowsItsCursor) {
    struct Case {
        int16_t number;
        int16_t h, v;   // the hot spot: the arrow's tip
    };
    // The tips lie on the edges of a 16 by 16 cursor: 1 points right (14, 7), 3 up, 7 down and 9
    // left, while 5 has its spot in the middle (7, 7).
    const Case cases[] = {{1, 14, 7}, {3, 7, 0}, {5, 7, 7}, {7, 7, 14}, {9, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(PanCursorName(c.number));
        // A fresh handle in each pass makes the class cursor non-null beforehand, so the null seen
        // after ChangeCursor is that call's doing.
        CursHandle kept = reinterpret_cast<CursHandle>(NewHandle(sizeof(Cursor)));
        SetClassCursor(kept);
        ChangeCursor(c.number);
        EXPECT_EQ(GetClassCursor(), nullptr) << "the class cursor is cleared";
        EXPECT_EQ(CurrentCursor().hotSpot.h, c.h);
        EXPECT_EQ(CurrentCursor().hotSpot.v, c.v);
        DisposeHandle(reinterpret_cast<Handle>(kept));
    }
    EXPECT_EQ(PanCursorName(0), nullptr);
    EXPECT_EQ(PanCursorName(10), nullptr);
    EXPECT_TRUE(dialogs::AlertLog().empty());

    // While panning, the cursor asked for gives way to the direction's.
    Cursor plain{};
    plain.hotSpot = {3, 3};
    // Direction 9 has its hot spot at h 0 and the plain cursor at h 3, so h alone tells which of
    // the two was set.
    gPanning = 9;
    mySetCursor(&plain);
    EXPECT_EQ(CurrentCursor().hotSpot.h, 0);
    gPanning = 0;
    mySetCursor(&plain);
    EXPECT_EQ(CurrentCursor().hotSpot.h, 3);
}

TEST(HostPaths, FoldersByNameAndReference) {
    const testsupport::TempFolder folder("hostpaths");
    std::filesystem::create_directories(folder.Path() + "/models");
    std::ofstream(folder.Path() + "/models/a.mok") << "x";
    FSSpec fileSpec;
    int32_t dirID = 0;
    ASSERT_EQ(PathToFSSpec(folder.Path() + "/models", &fileSpec), noErr);
    ASSERT_EQ(DirIDForPath(folder.Path() + "/models", &dirID), noErr);
    Str255 name = {5, 'a', '.', 'm', 'o', 'k'};
    // `name` goes in as the bare file name and comes back as the full path, in the same buffer.
    GetPathName(fileSpec.vRefNum, dirID, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), folder.Path() + "/models/a.mok");

    // A file's path and its folder's path must both lead to the folder's directory ID.
    for (const std::string& p : {folder.Path() + "/models/a.mok", folder.Path() + "/models"}) {
        SCOPED_TRACE(p);
        Str255 path;
        // One byte holds the length, so the temporary path must stay within 255 characters.
        path[0] = static_cast<unsigned char>(p.size());
        std::memcpy(path + 1, p.data(), p.size());
        const int16_t wd = WdFromPathName(path);
        int16_t vRefNum = 0;
        int32_t wdDir = 0, owner = 0;
        ASSERT_EQ(GetWDInfo(wd, &vRefNum, &wdDir, &owner), noErr) << wd;
        EXPECT_EQ(wdDir, dirID) << "the file's folder";
    }
    Str255 missing = {8, '/', 'n', 'o', '/', 's', 'u', 'c', 'h'};
    // A negative answer is an error code in place of a working directory number.
    EXPECT_LT(WdFromPathName(missing), 0);

    // True stands for an amount that cannot be had: a negative one or the largest int32_t, but not
    // 1000.
    EXPECT_TRUE(memCheck(-1));
    EXPECT_FALSE(memCheck(1000));
    EXPECT_TRUE(memCheck(0x7FFFFFFF)) << "more than any machine here has";
}

}  // namespace
