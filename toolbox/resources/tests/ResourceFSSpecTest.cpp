// toolbox/resources/tests/ResourceFSSpecTest.cpp
#include "toolbox/files/Files.h"
#include "toolbox/resources/tests/ResourceTestFiles.h"

// The Toolbox's ways of naming a file reach the same files as host paths.
TEST_F(ResourceFilesTest, FSSpecsNameResourceFiles) {
    FSSpec fsSpec;
    EXPECT_EQ(PathToFSSpec(PathOf("Library"), &fsSpec), fnfErr);   // filled, not there yet
    FSpCreateResFile(&fsSpec, 'KORV', 'KLIB', 0);
    ASSERT_EQ(ResError(), noErr);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&fsSpec, &info), noErr);
    EXPECT_EQ(info.fdType, static_cast<OSType>('KLIB'));
    EXPECT_EQ(info.fdCreator, static_cast<OSType>('KORV'));
    // The first call left an empty map in the file, so it now holds bytes and is refused.
    FSpCreateResFile(&fsSpec, 'KORV', 'KLIB', 0);
    EXPECT_EQ(ResError(), dupFNErr);

    const int16_t refNum = FSpOpenResFile(&fsSpec, fsRdWrPerm);
    ASSERT_GT(refNum, 0) << ResError();
    // This file was not opened through the fixture's Open, so its number is added to opened_ here.
    opened_.push_back(refNum);
    Add('DATA', 1, {1, 2});
    // Naming the open file by volume, directory and name finds the same file, so its number comes
    // back even though another permission is asked for.
    EXPECT_EQ(HOpenResFile(fsSpec.vRefNum, fsSpec.parID, fsSpec.name, fsRdPerm), refNum);
    CloseResFile(refNum);
    EXPECT_EQ(ResError(), noErr);
    ASSERT_EQ(FSpGetFInfo(&fsSpec, &info), noErr);                 // writing keeps the Finder information
    EXPECT_EQ(info.fdType, static_cast<OSType>('KLIB'));

    const int16_t again = HOpenResFile(fsSpec.vRefNum, fsSpec.parID, fsSpec.name, fsRdPerm);
    ASSERT_GT(again, 0);
    opened_.push_back(again);
    // The bytes added before the close are read back through the second way of opening.
    EXPECT_EQ(BytesOf(Get1Resource('DATA', 1)), (std::vector<uint8_t>{1, 2}));

    HCreateResFile(fsSpec.vRefNum, fsSpec.parID, fsSpec.name);
    EXPECT_EQ(ResError(), dupFNErr);
    // The length byte 0x0c is 12, the number of characters in the name.
    const unsigned char missing[] = "\x0cNo such file";
    EXPECT_EQ(HOpenResFile(fsSpec.vRefNum, fsSpec.parID, missing, fsRdPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), fnfErr);
}
