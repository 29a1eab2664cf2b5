// toolbox/files/tests/CatalogTest.cpp
#include <vector>

#include "toolbox/files/tests/FilesFixture.h"

namespace {

// Drives the catalog calls (making specs, turning dirIDs into paths, listing, renaming, moving,
// deleting, resolving aliases and exchanging files) against a real temporary folder on the host.
// SetUp first runs the base class, which fills folderID, then builds the tree the tests start
// from: top.txt in the folder and inner.txt in sub, whose id stays in subID. Tests change that
// tree through Toolbox calls and check it from the host side, or the other way round, so both
// views must agree. Parameter blocks and specs are filled before each call and read back after it.
class Catalog : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        // DirCreate writes the new folder's id to subID, which the next line and most expected
        // values depend on. A fatal failure here makes gtest skip the test body.
        ASSERT_EQ(DirCreate(-1, folderID, PStr("sub"), &subID), noErr);
        ASSERT_EQ(HCreate(-1, subID, PStr("inner.txt"), 'KORV', 'TEXT'), noErr);
        ASSERT_EQ(HCreate(-1, folderID, PStr("top.txt"), 'KORV', 'TEXT'), noErr);
    }
    // The folder's full Mac path: the volume, then each folder.
    std::string MacFolderPath() const {
        std::string mac = kHostVolumeName;
        // The slash that starts the host path becomes the colon after the volume name, so a folder
        // "/tmp/a" gives the volume name followed by ":tmp:a".
        for (char c : folder) mac += c == '/' ? ':' : c;
        return mac;
    }
    int32_t subID = 0;
};

TEST_F(Catalog, FSMakeFSSpecNamesAndPartialPaths) {
    // The spec of the folder itself is its parent's id plus its own last name, so the "::" case
    // needs the id of the folder above.
    int32_t aboveID = 0;
    ASSERT_EQ(DirIDForPath(std::filesystem::path(folder).parent_path(), &aboveID), noErr);
    const std::string folderLeaf = std::filesystem::path(folder).filename();
    const std::string fullPath = MacFolderPath() + ":top.txt";
    // parID and specName count only when err is noErr or fnfErr; rows with other errors leave them
    // 0 and empty.
    struct Case { int16_t vRefNum; int32_t dirID; std::string name; OSErr err; int32_t parID; std::string specName; };
    // One leading colon starts at the given dirID, and a second goes up one folder. From sub,
    // "::top.txt" therefore lands in folderID, while "::" alone names the folder itself, giving
    // aboveID and folderLeaf. A name without a leading colon but with one inside is tried as
    // volume and path first: "sub:inner.txt" works as a partial path because no volume is called
    // "sub", whereas "Other:file" fits neither reading and gives dirNFErr.
    const std::vector<Case> cases = {
        {-1, subID, "inner.txt", noErr, subID, "inner.txt"},
        {-1, subID, "INNER.TXT", noErr, subID, "inner.txt"},          // found ignoring case
        {-1, subID, "missing", fnfErr, subID, "missing"},             // filled all the same
        {-1, subID, ":nofolder:file", dirNFErr, 0, ""},
        {-1, subID, ":inner.txt", noErr, subID, "inner.txt"},
        {-1, subID, "::top.txt", noErr, folderID, "top.txt"},
        {-1, subID, "::sub:inner.txt", noErr, subID, "inner.txt"},
        {-1, subID, "::", noErr, aboveID, folderLeaf},               // one folder up
        {-1, subID, "", noErr, folderID, "sub"},                      // the folder itself
        {-1, folderID, ":sub:", noErr, folderID, "sub"},
        {-1, folderID, "sub:", noErr, folderID, "sub"},               // no other volume: partial
        {-1, folderID, "sub:inner.txt", noErr, subID, "inner.txt"},
        {-1, 0, fullPath, noErr, folderID, "top.txt"},
        {-1, subID, "..", bdNamErr, 0, ""},                           // never the host's parent
        {-1, subID, ":a:.:b", bdNamErr, 0, ""},
        {-1, subID, "Other:file", dirNFErr, 0, ""},
        {42, 0, "file", nsvErr, 0, ""},                               // no such working directory
        {-1, 999999, "file", dirNFErr, 0, ""},
        {-1, fsRtParID, "/", noErr, fsRtParID, "/"},                  // the root, by the volume's name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vRefNum << " " << c.dirID << " \"" << c.name << "\"");
        FSSpec fsSpec = {};
        EXPECT_EQ(FSMakeFSSpec(c.vRefNum, c.dirID, PStr(c.name), &fsSpec), c.err);
        // fnfErr means only the last name is missing. The spec is still filled so that a caller
        // can create the file from it, so its fields are checked as on success.
        if (c.err != noErr && c.err != fnfErr) continue;
        EXPECT_EQ(fsSpec.vRefNum, kHostVRefNum);
        EXPECT_EQ(fsSpec.parID, c.parID);
        EXPECT_EQ(Text(fsSpec.name), c.specName);
    }
}

TEST_F(Catalog, DirIDsAndPathsBothWays) {
    int32_t id = 0;
    // The id found from the host path must equal the one DirCreate answered: a folder has one id,
    // however it is reached.
    EXPECT_EQ(DirIDForPath(PathOf("sub"), &id), noErr);
    EXPECT_EQ(id, subID);
    // The "." step and the trailing slash drop out, so a different spelling of the path does not
    // make a second id.
    EXPECT_EQ(DirIDForPath(folder + "/./sub/", &id), noErr);
    EXPECT_EQ(id, subID);
    EXPECT_EQ(PathForDirID(-1, subID), PathOf("sub"));
    EXPECT_EQ(PathForDirID(-1, fsRtDirID), "/");
    // With the volume reference -1, dirID 0 means the root, just as fsRtDirID does.
    EXPECT_EQ(PathForDirID(-1, 0), "/");
    // PathForDirID has no error code; an unknown id shows as an empty path.
    EXPECT_EQ(PathForDirID(-1, 987654), "");
    EXPECT_EQ(DirIDForPath(PathOf("nothing"), &id), dirNFErr);
    // A file in the place of a folder gives the same dirNFErr as a missing folder.
    EXPECT_EQ(DirIDForPath(PathOf("top.txt"), &id), dirNFErr);

    FSSpec fsSpec;
    EXPECT_EQ(PathToFSSpec(PathOf("sub/inner.txt"), &fsSpec), noErr);
    EXPECT_EQ(fsSpec.parID, subID);
    EXPECT_EQ(Text(fsSpec.name), "inner.txt");
    std::string path;
    EXPECT_EQ(FSSpecToPath(&fsSpec, &path), noErr);
    EXPECT_EQ(path, PathOf("sub/inner.txt"));
    // The parent decides the error: sub exists, so a missing new.txt gives fnfErr and a filled
    // spec, while the missing folder "gone" gives dirNFErr.
    EXPECT_EQ(PathToFSSpec(PathOf("sub/new.txt"), &fsSpec), fnfErr);
    EXPECT_EQ(Text(fsSpec.name), "new.txt");
    EXPECT_EQ(PathToFSSpec(PathOf("gone/new.txt"), &fsSpec), dirNFErr);
    EXPECT_EQ(PathToFSSpec("/", &fsSpec), noErr);
    // The root has no folder above it, so its spec carries the special parent fsRtParID and still
    // converts back to "/".
    EXPECT_EQ(fsSpec.parID, fsRtParID);
    EXPECT_EQ(FSSpecToPath(&fsSpec, &path), noErr);
    EXPECT_EQ(path, "/");

    // A renamed or moved folder keeps its id, and so do the folders inside it.
    int32_t deepID = 0;
    // deep gets its id before sub is renamed, so the checks below show that an id handed out
    // earlier follows the change.
    ASSERT_EQ(DirCreate(-1, subID, PStr("deep"), &deepID), noErr);
    ASSERT_EQ(HRename(-1, folderID, PStr("sub"), PStr("renamed")), noErr);
    EXPECT_EQ(PathForDirID(-1, subID), PathOf("renamed"));
    // Only the parent was renamed, yet the path of deep changes from sub/deep to renamed/deep.
    EXPECT_EQ(PathForDirID(-1, deepID), PathOf("renamed/deep"));
    // A null name means the folder with the given id is itself the destination.
    ASSERT_EQ(CatMove(-1, subID, PStr("deep"), folderID, nullptr), noErr);
    EXPECT_EQ(PathForDirID(-1, deepID), PathOf("deep"));
}

TEST_F(Catalog, MacRomanNamesReachTheDiskAsUtf8) {
    // 0x8E is e-acute and 0x80 A-umlaut in Mac Roman; '/' is ':' on disk.
    const std::string macName = "Caf\x8E \x80/x";
    ASSERT_EQ(HCreate(-1, folderID, PStr(macName), 'KORV', 'TEXT'), noErr);
    // In these literals the space, slash and colon also end the hex escapes, which would otherwise
    // take in any hex digits that follow.
    EXPECT_TRUE(HostExists("Caf\xC3\xA9 \xC3\x84:x"));
    // The opposite direction: a colon in a host name must be listed as a slash, giving "a/b".
    WriteHostFile("a:b", "");
    CInfoPBRec pb = {};
    Str255 name;
    std::vector<std::string> names;
    for (int16_t index = 1;; ++index) {
        // The call writes its results into the same block it reads its inputs from, so each round
        // starts from a cleared one.
        pb = {};
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = -1;
        pb.hFileInfo.ioDirID = folderID;
        pb.hFileInfo.ioFDirIndex = index;
        if (PBGetCatInfoSync(&pb) != noErr) break;
        names.push_back(Text(name));
    }
    // The vectors are compared in order, so this checks the sorting of the listing as well as the
    // conversion of the names.
    EXPECT_EQ(names, (std::vector<std::string>{"a/b", macName, "sub", "top.txt"}));
}

TEST_F(Catalog, ListingByIndexAndTheFolderItself) {
    WriteHostFile("b.txt", "12345");
    WriteHostFile("A.txt", "");
    WriteHostFile("\xE6\x97\xA5.txt", "");                // no Mac Roman form: left out
    struct Expect { std::string name; bool folder; };
    const Expect expected[] = {{"A.txt", false}, {"b.txt", false}, {"sub", true}, {"top.txt", false}};
    // Index counts from 1 and the folder lists four entries, so 5 is the first index past the end
    // and must give fnfErr. The continue there also keeps expected[index - 1] within its four
    // elements.
    for (int16_t index = 1; index <= 5; ++index) {
        SCOPED_TRACE(index);
        CInfoPBRec pb = {};
        Str255 name;
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = -1;
        pb.hFileInfo.ioDirID = folderID;
        pb.hFileInfo.ioFDirIndex = index;
        if (index == 5) {
            EXPECT_EQ(PBGetCatInfoSync(&pb), fnfErr);
            continue;
        }
        ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
        const Expect& e = expected[index - 1];
        EXPECT_EQ(Text(name), e.name);
        // The directory bit tells which view of the block applies: dirInfo for a folder, hFileInfo
        // for a file.
        EXPECT_EQ((pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0, e.folder);
        if (e.folder) {
            EXPECT_EQ(pb.dirInfo.ioDrDirID, subID);
            EXPECT_EQ(pb.dirInfo.ioDrParID, folderID);
            // Counts what lies directly in sub, here just inner.txt.
            EXPECT_EQ(pb.dirInfo.ioDrNmFls, 1);
        } else {
            EXPECT_EQ(pb.hFileInfo.ioFlParID, folderID);
        }
    }

    CInfoPBRec pb = {};
    // The block holds only a pointer to the name, so the PStr must be a named variable that
    // outlives the call. With ioFDirIndex left at 0 the name is an input and selects the entry.
    PStr fileName("b.txt");
    pb.hFileInfo.ioNamePtr = fileName;
    pb.hFileInfo.ioVRefNum = -1;
    pb.hFileInfo.ioDirID = folderID;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlLgLen, 5);
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 5);               // the resource file is the whole file
    // The file was written from the host with no stored Finder information, so the type comes from
    // the .txt extension.
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, static_cast<OSType>('TEXT'));
    // Dates count unsigned seconds from 1904: now is past 3.9e9 (2027) and not yet wrapped.
    EXPECT_GT(pb.hFileInfo.ioFlMdDat, 3'700'000'000u);

    Str255 name;
    pb = {};
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = -1;
    pb.hFileInfo.ioDirID = folderID;
    // A negative index ignores the name as input and describes the folder ioDirID itself, writing
    // its name to the buffer.
    pb.hFileInfo.ioFDirIndex = -1;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    EXPECT_EQ(Text(name), std::filesystem::path(folder).filename().string());
    EXPECT_EQ(pb.dirInfo.ioDrDirID, folderID);
    // A.txt, b.txt, sub and top.txt make 4; the file with no Mac Roman form is not counted either,
    // so the count agrees with the listing.
    EXPECT_EQ(pb.dirInfo.ioDrNmFls, 4);
    EXPECT_NE(pb.dirInfo.ioFlAttrib & kioFlAttribDirMask, 0);

    // File calls by index see files only.
    HParamBlockRec hpb = {};
    hpb.fileParam.ioNamePtr = name;
    hpb.fileParam.ioVRefNum = -1;
    hpb.fileParam.ioDirID = folderID;
    // With sub skipped, the files are A.txt, b.txt and top.txt, so top.txt is number 3 here but
    // number 4 in the catalog listing above.
    hpb.fileParam.ioFDirIndex = 3;
    ASSERT_EQ(PBHGetFInfoSync(&hpb), noErr);
    EXPECT_EQ(Text(name), "top.txt");
    hpb.fileParam.ioFDirIndex = 4;
    EXPECT_EQ(PBHGetFInfoSync(&hpb), fnfErr);
}

TEST_F(Catalog, DeleteAndRename) {
    EXPECT_EQ(HDelete(-1, folderID, PStr("sub")), fBsyErr);          // not empty
    int16_t ref = 0;
    ASSERT_EQ(HOpen(-1, subID, PStr("inner.txt"), fsRdWrPerm, &ref), noErr);
    EXPECT_EQ(HDelete(-1, subID, PStr("inner.txt")), fBsyErr);       // open
    // An open file may be renamed and stays open under its new name.
    EXPECT_EQ(HRename(-1, subID, PStr("inner.txt"), PStr("inner2.txt")), noErr);
    FCBPBRec fcb = {};
    Str255 name;
    // ioNamePtr is an output here: the open file is chosen by ioRefNum, and its current name is
    // written to the buffer.
    fcb.ioNamePtr = name;
    fcb.ioRefNum = ref;
    EXPECT_EQ(PBGetFCBInfoSync(&fcb), noErr);
    EXPECT_EQ(Text(name), "inner2.txt");
    EXPECT_EQ(FSClose(ref), noErr);
    // Closing the file lifts the fBsyErr that the same kind of delete met above.
    EXPECT_EQ(HDelete(-1, subID, PStr("inner2.txt")), noErr);
    EXPECT_EQ(HDelete(-1, subID, PStr("inner2.txt")), fnfErr);
    // inner2.txt was the last entry in sub, so the delete refused at the start now goes through.
    EXPECT_EQ(HDelete(-1, folderID, PStr("sub")), noErr);
    EXPECT_FALSE(HostExists("sub"));
    // The id of a deleted folder is forgotten and behaves like one that was never given out.
    EXPECT_EQ(PathForDirID(-1, subID), "");

    WriteHostFile("b", "");
    // onDisk is the name that must exist after the step, whether the rename worked or was refused.
    struct Case { const char* from; const char* to; OSErr err; const char* onDisk; };
    // The rows run in order on one file and build on each other: the last row can start from
    // TOP.TXT only because the row before it made that name. The refused rows must leave top.txt
    // in place for the next one.
    const Case cases[] = {
        {"top.txt", "b", dupFNErr, "top.txt"},
        {"top.txt", "B", dupFNErr, "top.txt"},            // names match ignoring case
        {"top.txt", "x:y", bdNamErr, "top.txt"},
        {"top.txt", "..", bdNamErr, "top.txt"},
        {"top.txt", "", bdNamErr, "top.txt"},
        {"nothing", "new", fnfErr, "top.txt"},
        {"top.txt", "TOP.TXT", noErr, "TOP.TXT"},         // a change of case only
        {"TOP.TXT", "last.txt", noErr, "last.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ(HRename(-1, folderID, PStr(c.from), PStr(c.to)), c.err);
        EXPECT_TRUE(HostExists(c.onDisk));
    }
}

TEST_F(Catalog, CreateAndMove) {
    EXPECT_EQ(HCreate(-1, folderID, PStr("top.txt"), 'KORV', 'TEXT'), dupFNErr);
    // A name that differs only in case counts as taken, as it does for renaming.
    EXPECT_EQ(HCreate(-1, folderID, PStr("Top.TXT"), 'KORV', 'TEXT'), dupFNErr);
    // The pointer for the new id may be null when the caller does not need it.
    EXPECT_EQ(DirCreate(-1, folderID, PStr("sub"), nullptr), dupFNErr);
    EXPECT_EQ(HCreate(-1, folderID, PStr(":nofolder:file"), 'KORV', 'TEXT'), dirNFErr);
    // An empty name stands for the folder itself when making a spec, but it cannot name a new
    // file.
    EXPECT_EQ(HCreate(-1, folderID, PStr(""), 'KORV', 'TEXT'), bdNamErr);

    EXPECT_EQ(CatMove(-1, folderID, PStr("top.txt"), subID, nullptr), noErr);
    EXPECT_TRUE(HostExists("sub/top.txt"));
    // A second top.txt is made because the first now lies in sub; moving this one meets the
    // duplicate there.
    ASSERT_EQ(HCreate(-1, folderID, PStr("top.txt"), 'KORV', 'TEXT'), noErr);
    EXPECT_EQ(CatMove(-1, folderID, PStr("top.txt"), subID, nullptr), dupFNErr);
    EXPECT_EQ(CatMove(-1, folderID, PStr("sub"), subID, nullptr), badMovErr);     // into itself
    // The last argument names the destination folder relative to the given id, so an unknown name
    // is a missing directory, not a missing file.
    EXPECT_EQ(CatMove(-1, folderID, PStr("top.txt"), folderID, PStr("nothing")), dirNFErr);

    FSSpec source, dest;
    ASSERT_EQ(FSMakeFSSpec(-1, subID, PStr("inner.txt"), &source), noErr);
    ASSERT_EQ(FSMakeFSSpec(-1, folderID, nullptr, &dest), noErr);       // the folder itself
    // The destination spec names the folder to move into, so inner.txt goes from sub up into the
    // folder and keeps its name.
    EXPECT_EQ(FSpCatMove(&source, &dest), noErr);
    EXPECT_TRUE(HostExists("inner.txt"));
}

TEST_F(Catalog, SymbolicLinksAreAliases) {
    // Three kinds of link: a relative target, which is read from the link's own folder, an
    // absolute one, and one whose target does not exist.
    ASSERT_EQ(symlink("top.txt", PathOf("to-file").c_str()), 0);
    ASSERT_EQ(symlink(PathOf("sub").c_str(), PathOf("to-folder").c_str()), 0);
    ASSERT_EQ(symlink("gone", PathOf("dangling").c_str()), 0);
    struct Case { const char* name; OSErr err; bool aliased; bool folder; int32_t parID; const char* target; };
    const Case cases[] = {
        {"top.txt", noErr, false, false, 0, "top.txt"},
        {"sub", noErr, false, true, 0, "sub"},
        {"to-file", noErr, true, false, 0, "top.txt"},
        {"to-folder", noErr, true, true, 0, "sub"},
        {"dangling", fnfErr, false, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FSSpec fsSpec;
        // Making a spec does not follow the link, so even the dangling one answers noErr; only
        // ResolveAliasFile looks at the target.
        ASSERT_EQ(FSMakeFSSpec(-1, folderID, PStr(c.name), &fsSpec), noErr);
        // The flags start at 9 so that one the call fails to write reads as true and breaks the
        // rows that expect false.
        Boolean isFolder = 9, wasAliased = 9;
        EXPECT_EQ(ResolveAliasFile(&fsSpec, true, &isFolder, &wasAliased), c.err);
        if (c.err != noErr) continue;
        EXPECT_EQ(wasAliased != 0, c.aliased);
        EXPECT_EQ(isFolder != 0, c.folder);
        EXPECT_EQ(fsSpec.parID, folderID);
        // On success the spec is rewritten in place to name the target; for something that is no
        // alias it stays as it was.
        EXPECT_EQ(Text(fsSpec.name), c.target);
    }
    // A link to a folder lists as an alias file, so a walk of the tree does not follow it.
    CInfoPBRec pb = {};
    PStr linkName("to-folder");
    pb.hFileInfo.ioNamePtr = linkName;
    pb.hFileInfo.ioVRefNum = -1;
    pb.hFileInfo.ioDirID = folderID;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    // The directory bit stays clear although the target is a folder; the alias flag and the type
    // below carry that fact instead.
    EXPECT_EQ(pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask, 0);
    EXPECT_NE(pb.hFileInfo.ioFlFndrInfo.fdFlags & kIsAlias, 0);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, kContainerFolderAliasType);
}

// Exchanging swaps the contents in one step; each name keeps its Finder information, and
// a file open on one goes on with the contents it had open.
TEST_F(Catalog, ExchangeFilesSwapsTheContents) {
    WriteHostFile("new.mok", "the new version");
    // HCreate comes before WriteHostFile because it refuses an existing name with dupFNErr.
    // Writing then replaces the contents and leaves the stored type alone.
    ASSERT_EQ(HCreate(-1, folderID, PStr("old.mok"), 'DORO', 'KV2S'), noErr);
    WriteHostFile("old.mok", "old");
    // The two types differ, so the checks below would notice Finder information that moved along
    // with the contents.
    ASSERT_EQ(HCreate(-1, folderID, PStr("es.mok"), 'ABCD', 'TEXT'), noErr);
    WriteHostFile("es.mok", "the new version");
    int16_t ref = 0;
    // Opened before the exchange, so this path holds the contents "old".
    ASSERT_EQ(HOpen(-1, folderID, PStr("old.mok"), fsRdPerm, &ref), noErr);
    FSSpec a, b;
    ASSERT_EQ(FSMakeFSSpec(-1, folderID, PStr("es.mok"), &a), noErr);
    ASSERT_EQ(FSMakeFSSpec(-1, folderID, PStr("old.mok"), &b), noErr);
    ASSERT_EQ(FSpExchangeFiles(&a, &b), noErr);
    EXPECT_EQ(ReadHostFile("old.mok"), "the new version");
    EXPECT_EQ(ReadHostFile("es.mok"), "old");
    FInfo info{};
    // The specs hold names, not contents: b still means old.mok, which keeps its own type KV2S
    // around the new contents.
    ASSERT_EQ(FSpGetFInfo(&b, &info), noErr);
    EXPECT_EQ(info.fdType, OSType('KV2S'));
    ASSERT_EQ(FSpGetFInfo(&a, &info), noErr);
    EXPECT_EQ(info.fdType, OSType('TEXT'));
    char text[8] = {};
    int32_t count = 3;
    // The path follows the contents it opened and still reads "old", although old.mok now holds
    // the new version.
    EXPECT_EQ(FSRead(ref, &count, text), noErr);
    EXPECT_EQ(std::string(text, 3), "old");
    FCBPBRec fcb = {};
    Str255 name;
    fcb.ioNamePtr = name;
    fcb.ioRefNum = ref;
    EXPECT_EQ(PBGetFCBInfoSync(&fcb), noErr);
    // Those contents now belong to es.mok, so the open file reports that name.
    EXPECT_EQ(Text(name), "es.mok");
    EXPECT_EQ(FSClose(ref), noErr);

    FSSpec missing, folderSpec;
    // This answers fnfErr but fills the spec, which is all the exchange below needs.
    FSMakeFSSpec(-1, folderID, PStr("missing"), &missing);
    ASSERT_EQ(FSMakeFSSpec(-1, folderID, PStr("sub"), &folderSpec), noErr);
    EXPECT_EQ(FSpExchangeFiles(&a, &missing), fnfErr);
    EXPECT_EQ(FSpExchangeFiles(&a, &folderSpec), notAFileErr);
}

}  // namespace
