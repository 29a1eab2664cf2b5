// toolbox/files/tests/FinderInfoTest.cpp
#include <sys/xattr.h>

#include "toolbox/files/FinderInfo.h"
#include "toolbox/files/tests/FilesFixture.h"

namespace {

// Checks where a file's type, creator and flags come from: an extended attribute, a side file kept
// in the same folder, or, when neither holds a usable record, the name's extension. The tests
// store values through HCreate and the Finder information calls, then read them back after
// renaming, deleting or damaging the store. UseFinderInfoSideFileOnly and SetFileTypeMap change
// settings that outlast a single call, so a test that changes them must have them put back before
// the next one runs.
class FinderInfo : public FilesTest {
protected:
    void TearDown() override {
        // TearDown also runs after a failed ASSERT, so the forced side file cannot leak into later
        // tests.
        UseFinderInfoSideFileOnly(false);
        FilesTest::TearDown();
    }
    OSType TypeOf(const char* name) {
        FInfo info = {};
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failure the zeroed info would normally give type 0.
        EXPECT_EQ(HGetFInfo(-1, folderID, PStr(name), &info), noErr) << name;
        return info.fdType;
    }
};

TEST_F(FinderInfo, TypeAndCreatorLastThroughReopenAndRename) {
    for (bool sideFileOnly : {false, true}) {
        SCOPED_TRACE(sideFileOnly ? "side file" : "extended attribute");
        UseFinderInfoSideFileOnly(sideFileOnly);
        // The name's extension would give 'DATA': the stored type must win.
        ASSERT_EQ(HCreate(-1, folderID, PStr("model.dat"), 'KORV', 'KV2S'), noErr);
        int16_t ref = 0;
        ASSERT_EQ(HOpen(-1, folderID, PStr("model.dat"), fsRdWrPerm, &ref), noErr);
        int32_t count = 3;
        EXPECT_EQ(FSWrite(ref, &count, "abc"), noErr);
        EXPECT_EQ(FSClose(ref), noErr);
        EXPECT_EQ(TypeOf("model.dat"), static_cast<OSType>('KV2S'));

        // The extension changes with the name, so a type that was derived again instead of carried
        // over would no longer be KV2S.
        EXPECT_EQ(HRename(-1, folderID, PStr("model.dat"), PStr("renamed.bin")), noErr);
        FInfo info = {};
        ASSERT_EQ(HGetFInfo(-1, folderID, PStr("renamed.bin"), &info), noErr);
        EXPECT_EQ(info.fdType, static_cast<OSType>('KV2S'));
        EXPECT_EQ(info.fdCreator, static_cast<OSType>('KORV'));

        // The changes go into the record just read, so the creator is written back unchanged and
        // must still be KORV below.
        info.fdType = 'TEXT';
        info.fdFlags = 0x0100;
        // The vertical coordinate comes first; the negative one shows that the sign survives
        // storage.
        info.fdLocation = {12, -34};
        EXPECT_EQ(HSetFInfo(-1, folderID, PStr("renamed.bin"), &info), noErr);
        FInfo back = {};
        ASSERT_EQ(HGetFInfo(-1, folderID, PStr("renamed.bin"), &back), noErr);
        EXPECT_EQ(back.fdType, static_cast<OSType>('TEXT'));
        EXPECT_EQ(back.fdCreator, static_cast<OSType>('KORV'));
        EXPECT_EQ(back.fdFlags, 0x0100);
        EXPECT_EQ(back.fdLocation.v, 12);
        EXPECT_EQ(back.fdLocation.h, -34);

        // With a null buffer and size 0, getxattr answers the attribute's size, or -1 when there
        // is none. A file system without such attributes gives -1 even in the first round.
        const bool attribute = getxattr(PathOf("renamed.bin").c_str(), kFinderInfoAttribute, nullptr, 0) >= 0;
        if (sideFileOnly) {
            EXPECT_FALSE(attribute);
        }
        // Exactly one store is in use: the side file must exist when it is forced or when the
        // attribute could not be written, and must be absent otherwise.
        EXPECT_EQ(HostExists(kFinderInfoSideFile), sideFileOnly || !attribute);

        // Deleting forgets it: a new file of the same name gets the type of its extension.
        EXPECT_EQ(HDelete(-1, folderID, PStr("renamed.bin")), noErr);
        // The deleted file had the only record, and a side file without records is removed.
        EXPECT_FALSE(HostExists(kFinderInfoSideFile));
        WriteHostFile("renamed.bin", "");
        EXPECT_EQ(TypeOf("renamed.bin"), kUnknownType);
        // Clears the name for the second round, whose rename to renamed.bin would otherwise answer
        // dupFNErr.
        EXPECT_EQ(HDelete(-1, folderID, PStr("renamed.bin")), noErr);
    }
}

TEST_F(FinderInfo, TypesFromExtensions) {
    struct Case { const char* name; OSType type; uint16_t flags; };
    // The leading dot of ".hidden" does not begin an extension; it makes the file invisible
    // instead.
    const Case cases[] = {
        {"a.mok", 'KV2S', 0},
        {"b.LIK", 'KV2L', 0},                             // ignoring case
        {"c.txt", 'TEXT', 0},
        {"d.htm", 'HTML', 0},
        {"e.h", 0x48, 0},
        {"f.hc", 0x4843, 0},
        {"g.lrk", 'KVRL', 0},
        {"h.tar.txt", 'TEXT', 0},                         // the last extension counts
        {"i.xyz", kUnknownType, 0},
        {"noextension", kUnknownType, 0},
        {".hidden", kUnknownType, kIsInvisible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteHostFile(c.name, "");
        FInfo info = {};
        ASSERT_EQ(HGetFInfo(-1, folderID, PStr(c.name), &info), noErr);
        EXPECT_EQ(info.fdType, c.type);
        // An extension supplies only a type, so the creator stays unknown.
        EXPECT_EQ(info.fdCreator, kUnknownType);
        EXPECT_EQ(info.fdFlags, c.flags);
    }
    // The program's map replaces the built-in table as a whole, which is why a.mok becomes unknown
    // below. Trailing spaces in a pattern are ignored, so ".q  " matches r.q, while "l*k" gives no
    // type even to a name it would match.
    const FileTypeMapEntry programMap[] = {{'ABCD', ".xyz"}, {'WILD', "l*k"}, {'BLNK', ".q  "}};
    SetFileTypeMap(programMap, std::size(programMap));
    EXPECT_EQ(FileTypeForName("i.xyz"), static_cast<OSType>('ABCD'));
    EXPECT_EQ(FileTypeForName("lik.lik"), kUnknownType);          // wildcards only filter dialogs
    EXPECT_EQ(FileTypeForName("r.q"), static_cast<OSType>('BLNK'));
    EXPECT_EQ(FileTypeForName("a.mok"), kUnknownType);
    SetFileTypeMap(nullptr, 0);                                   // the built-in table again
    EXPECT_EQ(FileTypeForName("i.xyz"), kUnknownType);
    EXPECT_EQ(FileTypeForName("a.mok"), static_cast<OSType>('KV2S'));
}

TEST_F(FinderInfo, DamagedOrShortStoresAreNotTrusted) {
    WriteHostFile("short.txt", "");
    WriteHostFile("eight.txt", "");
    const char bytes[] = {'K', 'V', '2', 'S', 'K', 'O', 'R', 'V'};
    // Also a probe: where the file system refuses the attribute, the checks that depend on it are
    // skipped. Only four of the eight bytes are stored here.
    const bool attributes = setxattr(PathOf("short.txt").c_str(), kFinderInfoAttribute, bytes, 4, 0) == 0;
    if (attributes) {
        // Eight bytes hold exactly a type and a creator. That is enough to be used, and the flags
        // that are absent read as 0.
        ASSERT_EQ(setxattr(PathOf("eight.txt").c_str(), kFinderInfoAttribute, bytes, 8, 0), 0);
        EXPECT_EQ(TypeOf("short.txt"), static_cast<OSType>('TEXT'));     // too short: derived
        FInfo info = {};
        ASSERT_EQ(HGetFInfo(-1, folderID, PStr("eight.txt"), &info), noErr);
        EXPECT_EQ(info.fdType, static_cast<OSType>('KV2S'));
        EXPECT_EQ(info.fdCreator, static_cast<OSType>('KORV'));
        EXPECT_EQ(info.fdFlags, 0);
    }
    // A side file cut short in its last record keeps the whole records before it.
    UseFinderInfoSideFileOnly(true);
    ASSERT_EQ(HCreate(-1, folderID, PStr("kept"), 'KORV', 'KV2L'), noErr);
    // Created second, so its record is the last one in the side file and the one that the cut
    // below damages.
    ASSERT_EQ(HCreate(-1, folderID, PStr("cut"), 'KORV', 'KV2L'), noErr);
    std::string side = ReadHostFile(kFinderInfoSideFile);
    ASSERT_GT(side.size(), 10u);
    // Taking off 5 bytes breaks the last record without reaching the one before it. Neither name
    // has an extension, so a lost record shows as kUnknownType.
    side.resize(side.size() - 5);
    WriteHostFile(kFinderInfoSideFile, side);
    EXPECT_EQ(TypeOf("kept"), static_cast<OSType>('KV2L'));
    EXPECT_EQ(TypeOf("cut"), kUnknownType);
    // Two bytes, a space and seven letters make the length of 10; with no whole record at the
    // start, even "kept" loses its type.
    WriteHostFile(kFinderInfoSideFile, std::string("\xFF\xFF garbage", 10));
    EXPECT_EQ(TypeOf("kept"), kUnknownType);
    // The side file is bookkeeping: no listing shows it.
    CInfoPBRec pb = {};
    Str255 name;
    int entries = 0;
    for (int16_t index = 1;; ++index) {
        pb = {};
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = -1;
        pb.hFileInfo.ioDirID = folderID;
        pb.hFileInfo.ioFDirIndex = index;
        if (PBGetCatInfoSync(&pb) != noErr) break;
        EXPECT_NE(Text(name), kFinderInfoSideFile);
        ++entries;
    }
    // short.txt, eight.txt, kept and cut; the side file is on disk as well but is not counted.
    EXPECT_EQ(entries, 4);
}

TEST_F(FinderInfo, ParameterBlockCallsAndDates) {
    ASSERT_EQ(HCreate(-1, folderID, PStr("dated"), 'KORV', 'TEXT'), noErr);
    HParamBlockRec pb = {};
    // A named variable, because both blocks point to it through several calls.
    PStr name("dated");
    pb.fileParam.ioNamePtr = name;
    pb.fileParam.ioVRefNum = -1;
    pb.fileParam.ioDirID = folderID;
    ASSERT_EQ(PBHGetFInfoSync(&pb), noErr);
    EXPECT_EQ(pb.fileParam.ioFlFndrInfo.fdType, static_cast<OSType>('TEXT'));
    pb.fileParam.ioFlFndrInfo.fdType = 'KV2S';
    const uint32_t when = 3'800'000'000u;                 // 2024, past the signed 32-bit range
    pb.fileParam.ioFlMdDat = when;
    // The block filled by the get call goes straight back into the set call, with only the type
    // and the modification date changed.
    ASSERT_EQ(PBHSetFInfoSync(&pb), noErr);
    // A fresh block, so the values checked below must come from the store and not from what was
    // left in pb.
    HParamBlockRec back = {};
    back.fileParam.ioNamePtr = name;
    back.fileParam.ioVRefNum = -1;
    back.fileParam.ioDirID = folderID;
    ASSERT_EQ(PBHGetFInfoSync(&back), noErr);
    EXPECT_EQ(back.fileParam.ioFlFndrInfo.fdType, static_cast<OSType>('KV2S'));
    EXPECT_EQ(back.fileParam.ioFlMdDat, when);
    EXPECT_EQ(back.fileParam.ioResult, noErr);
    // Folders have no Finder information of files.
    ASSERT_EQ(DirCreate(-1, folderID, PStr("sub"), nullptr), noErr);
    FInfo info;
    // A folder answers the same fnfErr as a name that does not exist.
    EXPECT_EQ(HGetFInfo(-1, folderID, PStr("sub"), &info), fnfErr);
    EXPECT_EQ(HGetFInfo(-1, folderID, PStr("none"), &info), fnfErr);
}

}  // namespace
