// toolbox/resources/tests/ResourceFSSpecTest.cpp
#include "toolbox/files/Files.h"
#include "toolbox/resources/tests/ResourceTestFiles.h"

// The Toolbox's ways of naming a file reach the same files as host paths.
TEST_F(ResourceFilesTest, FileSpecificationsNameResourceFiles) {
    FSSpec spec;
    EXPECT_EQ(PathToFSSpec(PathOf("Library"), &spec), fnfErr);   // filled, not there yet
    FSpCreateResFile(&spec, 'KORV', 'KLIB', 0);
    ASSERT_EQ(ResError(), noErr);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, static_cast<OSType>('KLIB'));
    EXPECT_EQ(info.fdCreator, static_cast<OSType>('KORV'));
    FSpCreateResFile(&spec, 'KORV', 'KLIB', 0);
    EXPECT_EQ(ResError(), dupFNErr);

    const int16_t refNum = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(refNum, 0) << ResError();
    opened_.push_back(refNum);
    Add('DATA', 1, {1, 2});
    EXPECT_EQ(HOpenResFile(spec.vRefNum, spec.parID, spec.name, fsRdPerm), refNum);
    CloseResFile(refNum);
    EXPECT_EQ(ResError(), noErr);
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);                 // writing keeps the Finder information
    EXPECT_EQ(info.fdType, static_cast<OSType>('KLIB'));

    const int16_t again = HOpenResFile(spec.vRefNum, spec.parID, spec.name, fsRdPerm);
    ASSERT_GT(again, 0);
    opened_.push_back(again);
    EXPECT_EQ(BytesOf(Get1Resource('DATA', 1)), (std::vector<uint8_t>{1, 2}));

    HCreateResFile(spec.vRefNum, spec.parID, spec.name);
    EXPECT_EQ(ResError(), dupFNErr);
    const unsigned char missing[] = "\x0cNo such file";
    EXPECT_EQ(HOpenResFile(spec.vRefNum, spec.parID, missing, fsRdPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), fnfErr);
}
