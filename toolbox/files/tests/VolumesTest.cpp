// toolbox/files/tests/VolumesTest.cpp
#include <vector>

#include "toolbox/files/tests/FilesFixture.h"

namespace {

// Checks that a folder can be reached equally by directory ID, by working directory number and as
// the default directory, and that volume queries report the one host volume. SetUp adds a folder
// "sub" with a file "inner" on top of the base fixture, and the first two tests name that folder
// in different ways and compare the answers. Working directories opened along the way are closed
// before a test ends.
class Volumes : public FilesTest {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can rely on subID
    // being set.
    void SetUp() override {
        FilesTest::SetUp();
        ASSERT_EQ(DirCreate(-1, folderID, PStr("sub"), &subID), noErr);
        WriteHostFile("sub/inner", "in sub");
    }
    int32_t subID = 0;
};

TEST_F(Volumes, WorkingDirectoriesStandForFolders) {
    int16_t wd = 0;
    ASSERT_EQ(OpenWD(-1, subID, 'KORV', &wd), noErr);
    EXPECT_GE(wd, 1);                                     // positive: below 1 is an error
    int16_t again = 0;
    EXPECT_EQ(OpenWD(-1, subID, 'KORV', &again), noErr);
    EXPECT_EQ(again, wd);                                 // one per folder and owner
    int16_t other = 0;
    // The volume argument is itself a working directory, and directory 0 then means its folder. So
    // this one also stands for "sub", but under another owner, and gets a number of its own.
    EXPECT_EQ(OpenWD(wd, 0, 'OTHR', &other), noErr);
    EXPECT_NE(other, wd);

    int16_t vRefNum = 0;
    int32_t dirID = 0, procID = 0;
    EXPECT_EQ(GetWDInfo(other, &vRefNum, &dirID, &procID), noErr);
    EXPECT_EQ(vRefNum, kHostVRefNum);
    EXPECT_EQ(dirID, subID);
    EXPECT_EQ(procID, static_cast<int32_t>('OTHR'));

    int16_t ref = 0;
    ASSERT_EQ(HOpen(wd, 0, PStr("inner"), fsRdPerm, &ref), noErr);
    EXPECT_EQ(FSClose(ref), noErr);
    ASSERT_EQ(FSOpen(PStr("inner"), wd, &ref), noErr);
    EXPECT_EQ(FSClose(ref), noErr);
    FSSpec fsSpec;
    // The path starts in "sub", the second colon steps up to its parent, and "sub" then leads down
    // again, so the file's parent is subID.
    EXPECT_EQ(FSMakeFSSpec(wd, 0, PStr("::sub:inner"), &fsSpec), noErr);
    EXPECT_EQ(fsSpec.parID, subID);
    EXPECT_EQ(fsSpec.vRefNum, kHostVRefNum);
    EXPECT_EQ(FSMakeFSSpec(wd, folderID, PStr("sub"), &fsSpec), noErr);    // a dirID wins over the WD's
    EXPECT_EQ(fsSpec.parID, folderID);

    EXPECT_EQ(CloseWD(wd), noErr);
    EXPECT_EQ(CloseWD(other), noErr);
    EXPECT_EQ(GetWDInfo(wd, &vRefNum, &dirID, &procID), nsvErr);
    EXPECT_EQ(CloseWD(wd), nsvErr);
    EXPECT_EQ(HOpen(wd, 0, PStr("inner"), fsRdPerm, &ref), nsvErr);
    EXPECT_EQ(GetWDInfo(kHostVRefNum, &vRefNum, &dirID, &procID), noErr);
    EXPECT_EQ(dirID, fsRtDirID);
    EXPECT_EQ(OpenWD(-1, 999999, 0, &wd), dirNFErr);

    std::vector<int16_t> opened;
    OSErr err = noErr;
    // A new owner each time forces a new entry, as the same folder and owner would share one. The
    // bound of one past the limit ends the loop even if no error comes.
    for (int32_t owner = 1; owner <= kMaxWorkingDirs + 1 && err == noErr; ++owner) {
        err = OpenWD(-1, subID, owner, &wd);
        if (err == noErr) opened.push_back(wd);
    }
    EXPECT_EQ(err, tmwdoErr);
    for (int16_t w : opened) EXPECT_EQ(CloseWD(w), noErr);
}

TEST_F(Volumes, TheDefaultDirectoryIsTheCurrentFolder) {
    ASSERT_EQ(HSetVol(nullptr, -1, subID), noErr);
    EXPECT_EQ(std::filesystem::current_path(), PathOf("sub"));
    Str255 volName;
    int16_t vRefNum = 0;
    int32_t dirID = 0;
    EXPECT_EQ(HGetVol(volName, &vRefNum, &dirID), noErr);
    EXPECT_EQ(Text(volName), kHostVolumeName);
    EXPECT_EQ(vRefNum, kHostVRefNum);
    EXPECT_EQ(dirID, subID);
    FSSpec fsSpec;
    EXPECT_EQ(FSMakeFSSpec(0, 0, PStr("inner"), &fsSpec), noErr);
    EXPECT_EQ(fsSpec.parID, subID);
    EXPECT_EQ(PathForDirID(0, 0), PathOf("sub"));

    int16_t defaultRef = 0;
    EXPECT_EQ(GetVol(nullptr, &defaultRef), noErr);       // a working directory for the folder
    int32_t wdDir = 0;
    EXPECT_EQ(GetWDInfo(defaultRef, nullptr, &wdDir, nullptr), noErr);
    EXPECT_EQ(wdDir, subID);

    // Leaving for the root first shows that defaultRef still leads back to "sub" after the default
    // has changed.
    EXPECT_EQ(SetVol(nullptr, -1), noErr);                // a volume alone: its root
    EXPECT_EQ(std::filesystem::current_path(), "/");
    EXPECT_EQ(SetVol(nullptr, defaultRef), noErr);
    EXPECT_EQ(std::filesystem::current_path(), PathOf("sub"));

    WDPBRec pb = {};
    pb.ioVRefNum = -1;
    pb.ioWDDirID = folderID;
    EXPECT_EQ(PBHSetVolSync(&pb), noErr);
    // Cleared so that the values checked below can only come from the get call.
    pb = {};
    EXPECT_EQ(PBHGetVolSync(&pb), noErr);
    EXPECT_EQ(pb.ioWDVRefNum, kHostVRefNum);
    EXPECT_EQ(pb.ioWDDirID, folderID);
    EXPECT_EQ(HSetVol(PStr("Elsewhere"), -1, folderID), nsvErr);
    EXPECT_EQ(HSetVol(nullptr, -1, 999999), dirNFErr);
    EXPECT_EQ(CloseWD(defaultRef), noErr);
}

TEST_F(Volumes, FreeSpace) {
    Str255 volName;
    int16_t vRefNum = 0;
    int32_t freeBytes = 0;
    EXPECT_EQ(GetVInfo(1, volName, &vRefNum, &freeBytes), noErr);
    EXPECT_EQ(Text(volName), kHostVolumeName);
    EXPECT_EQ(vRefNum, kHostVRefNum);
    // The result is a signed 32-bit count, so a large host disk must not turn it negative.
    EXPECT_GT(freeBytes, 0);
    uint32_t free32 = 0, total = 0;
    EXPECT_EQ(HGetVInfo(-1, nullptr, &vRefNum, &free32, &total), noErr);
    EXPECT_GE(total, free32);
    EXPECT_EQ(HGetVInfo(300, nullptr, &vRefNum, &free32, &total), nsvErr);
}

}  // namespace
