// model/libraries/tests/LibrariesTest.cpp
// Libraries made, filled, reopened, opened to the limit, version-checked, and written
// back safely.
#include <gtest/gtest.h>

#include "host/process/ProcessStamp.h"

#include <filesystem>

#include <signal.h>
#include <sys/resource.h>

#include "framework/core/Failure.h"
#include "model/libraries/tests/LibraryTestSupport.h"
#include "testsupport/Failures.h"

namespace {

using namespace libtest;

// Runs the libraries handler on real files in the fixture's folder and checks the open list, the
// registry, the dialogs and the files afterwards. Each test makes its files with MakeFile or
// through a dialog, opens them and compares names, counts and logged alerts. Questions to the user
// are answered by small dialog classes inside the tests. These cannot reach the fixture's members,
// so the two strings here carry data between them and the test. The dialog objects are static, so
// they outlive the test that installs them.
std::string gNewName;
std::vector<std::string> gPrompts;

// Adds a source library outside the open list to the common fixture. Tests that need it call
// ReadSource themselves.
class Libraries : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        gPrompts.clear();
        source_ = nullptr;
    }
    void TearDown() override {
        // The source library goes before the base fixture takes down what it set up, and before
        // scratch_, whose file it reads, is destroyed.
        __ForgetObject(source_);
        LibraryFixture::TearDown();
    }
    // A library of three block types outside the handler, to copy from.
    void ReadSource() {
        // The names are given out of order, so the alphabetical order checked later must come from
        // the library code. The resources of one block type belong together by their shared name.
        for (const char* name : {"gamma", "Alpha", "beta"}) {
            scratch_.Add('PARM', name, MakePARM(2800, {{0, 15}}));
            scratch_.Add('MSTA', name, MakeMSTA({{5, 1, "V"}}));
            scratch_.Add('DITL', name, MakeDITL({"V"}));
            scratch_.Add('HELP', name, Bytes{'h', 'i'});
        }
        scratch_.Reopen();
        // `new` only makes the object; ILibrary ties it to the scratch file and ReadLibrary fills
        // its block list.
        source_ = new CLibrary;
        source_->ILibrary(PStr("Source.lik"), scratch_.refNum());
        ASSERT_TRUE(source_->ReadLibrary());
    }
    // Builds a version resource: six fixed bytes, then two strings, of which only the first, the
    // short version, is filled.
    static Bytes Vers(const char* shortVersion) {
        Bytes b = {1, 0, 0x80, 0, 0, 0};
        PutName(b, shortVersion, false);
        PutName(b, "", false);
        return b;
    }

    ScratchLibrary scratch_;
    CLibrary* source_ = nullptr;
};

TEST_F(Libraries, NewLibraryTakesThreeBlockTypesAndReopensInNameOrder) {
    ReadSource();
    EXPECT_EQ(BlockNames(source_), (std::vector<std::string>{"Alpha", "beta", "gamma"}));

    class NamingDialogs : public LibraryDialogs {
    public:
        Boolean ChooseNewLibraryFile(ConstStr255Param, ConstStr255Param, int16_t* v, int32_t* d, Str255 name) override {
            FSSpec fsSpec;
            // A file specification holds the folder of the file it names, so a made-up file name
            // is enough to get the volume and folder for the new library.
            PathToFSSpec(gNewName + "/probe", &fsSpec);
            *v = fsSpec.vRefNum;
            *d = fsSpec.parID;
            CtoP(name, "Made.lik");
            return true;
        }
    };
    static NamingDialogs dialogs;
    SetLibraryDialogs(dialogs);
    gNewName = folder_;
    CLibrary* made = gLibsHandler->NewLibrary();
    ASSERT_NE(made, nullptr);
    // The open library's name is in capitals although the dialog gave "Made.lik"; the registry and
    // the open list show the same form.
    EXPECT_EQ(ToString(made->fileName), "MADE.LIK");
    EXPECT_EQ(made->blockList->GetNumItems(), 0);
    EXPECT_EQ(made->CheckVersion(), 3);   // empty: current
    FSSpec madeSpec;
    FInfo madeInfo;
    PathToFSSpec(folder_ + "/Made.lik", &madeSpec);
    ASSERT_EQ(FSpGetFInfo(&madeSpec, &madeInfo), noErr);
    EXPECT_EQ(madeInfo.fdCreator, kKorvanCreator);
    EXPECT_EQ(madeInfo.fdType, kLibraryType);
    EXPECT_EQ(OpenNames(), std::vector<std::string>{"MADE.LIK"});
    // One full record: user number 1 with this process, minute 30, and the library's name.
    EXPECT_NE(Registry().find("1 " + host::ThisProcessStamp() + "\r\n30\r\nMADE.LIK\r\n"), std::string::npos);

    // False means the copy went through; a copy the user cancels returns true.
    EXPECT_FALSE(gLibsHandler->CopyVocabs(source_->blockList, made));
    EXPECT_EQ(BlockNames(made), (std::vector<std::string>{"Alpha", "beta", "gamma"}));

    // Closed and opened again, the file holds the three in the same order.
    gLibs->Remove(made);
    // The library is taken off the open list before it is disposed of, so the list does not keep a
    // pointer to a deleted object.
    made->Dispose();
    EXPECT_EQ(Registry(), "(none)");   // its record went, and with it the file
    CLibrary* again = Open("Made.lik");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(BlockNames(again), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    CVocab* beta = nullptr;
    // Block type names are found whatever their case: "BETA" finds "beta".
    ASSERT_TRUE(again->FindModName(PStr("BETA"), &beta, 0));
    EXPECT_NE(beta->Res(kVocabHELP), nullptr);
    // Opening it once more gives the same library.
    EXPECT_EQ(Open("made.lik"), again);
    EXPECT_EQ(gLibs->GetNumItems(), 1);
}

TEST_F(Libraries, ThirtyOneLibrariesOpenAsThirtyAndAnError) {
    // Files are made and opened from the highest number down, so an ordered list cannot come from
    // the order of opening. Adding 100 gives every name three digits, which makes alphabetical and
    // numerical order the same.
    for (int i = 31; i >= 1; --i) MakeFile("L" + std::to_string(100 + i) + ".lik");
    // Stops at 2: that opens L131 down to L102, exactly 30 libraries, and leaves L101 as the one
    // too many.
    for (int i = 31; i >= 2; --i) ASSERT_NE(Open("L" + std::to_string(100 + i) + ".lik"), nullptr) << i;
    ASSERT_EQ(gLibs->GetNumItems(), 30);
    dialogs::ClearAlertLog();
    EXPECT_EQ(Open("L101.lik"), nullptr);
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);   // error 32
    EXPECT_EQ(gLibs->GetNumItems(), 30);
    // Alphabetical order, menu items from 6, one menu id each from 20 to 49.
    std::vector<bool> ids(50, false);
    for (int32_t i = 1; i <= 30; ++i) {
        CLibrary* lib = static_cast<CLibrary*>(gLibs->NthItem(i));
        // L101 was refused, so item 1 is L102 and item 30 is L131.
        EXPECT_EQ(ToString(lib->fileName), "L" + std::to_string(101 + i) + ".LIK");
        EXPECT_EQ(lib->menuItem, i + 5);
        ASSERT_GE(lib->menuNumber, 20);
        ASSERT_LE(lib->menuNumber, 49);
        // The table is indexed by menu id; a second library with the same id finds its entry
        // already set.
        EXPECT_FALSE(ids[lib->menuNumber]);
        ids[lib->menuNumber] = true;
    }
    // Closing the first frees a menu id for the next.
    CObject* first = gLibs->NthItem(1);
    gLibs->Remove(first);
    first->Dispose();
    EXPECT_NE(Open("L101.lik"), nullptr);
    // L101 sorts before all the others, so it becomes item 1 and takes menu item 6.
    EXPECT_EQ(static_cast<CLibrary*>(gLibs->NthItem(1))->menuItem, 6);
}

TEST_F(Libraries, VersionsCompareAsNumbers) {
    struct Case { const char* a; const char* b; int sign; };
    // Pairs that a plain text comparison would get wrong: 10.0 is above 5.0.4, and 1.0b2 is below
    // both 1.0b10 and 1.0. A missing part counts as 0, so 5.0 equals 5.0.0, and an empty version
    // is below any given here.
    const Case cases[] = {
        {"10.0", "5.0.4", 1}, {"5.0.4", "10.0", -1}, {"5.0", "5.0.0", 0}, {"5.1", "5.0.9", 1},
        {"1.0b2", "1.0", -1}, {"1.0b2", "1.0b10", -1}, {"2.0", "2.0", 0}, {"", "1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        int r = CompareVersions(PStr(c.a), PStr(c.b));
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1 before comparing.
        EXPECT_EQ(r < 0 ? -1 : r > 0 ? 1 : 0, c.sign);
    }

    // The program passes for 5.0.4, which puts the first library, 10.0, above it and the second,
    // 4.9, below. Only the older one leads to a question.
    CtoP(gProgramShortVersion, "5.0.4");
    const Bytes useV = {0, 1, 0, 1};   // Windows code
    MakeFile("Newer.lik", {{'useV', 1, "", useV}, {'vers', 1, "", Vers("10.0")}});
    MakeFile("Older.lik", {{'useV', 1, "", useV}, {'vers', 1, "", Vers("4.9")}});
    MakeFile("Mac.lik", {{'useV', 1, "", Bytes{0, 1, 0, 2}}});
    class DecliningDialogs : public LibraryDialogs {
    public:
        // Records the question and declines, so a test can check both that it was asked and what
        // follows a refusal.
        Boolean userPrompt(ConstStr255Param text) override {
            gPrompts.push_back(ToString(text));
            return false;
        }
    };
    static DecliningDialogs dialogs;
    SetLibraryDialogs(dialogs);
    EXPECT_NE(Open("Newer.lik"), nullptr);
    EXPECT_TRUE(gPrompts.empty());
    EXPECT_EQ(Open("Older.lik"), nullptr);   // declined, and no dialog allowed
    EXPECT_EQ(gPrompts.size(), 1u);
    dialogs::ClearAlertLog();
    EXPECT_EQ(Open("Mac.lik"), nullptr);     // error 165
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
    // Of the three files only Newer.lik is open; the two refused ones left nothing in the list.
    EXPECT_EQ(gLibs->GetNumItems(), 1);
}

TEST_F(Libraries, ALibraryMissingFromItsPlaceIsFoundInTheLibraryFolder) {
    // This folder exists but stays empty, so a search that starts there finds nothing and the
    // library must come from the folder in gLibPath.
    const std::string other = folder_ + "/elsewhere";
    std::filesystem::create_directory(other);
    const std::string moved = folder_ + "/moved";
    std::filesystem::create_directory(moved);
    MakeFile("Wander.lik");
    std::filesystem::rename(folder_ + "/Wander.lik", moved + "/Wander.lik");
    CtoP(gLibPath, moved.c_str());
    FSSpec fsSpec;
    PathToFSSpec(other + "/x", &fsSpec);
    fileGet where = Where("Wander.lik");
    where.dirID = fsSpec.parID;   // recorded where it no longer is
    CLibrary* lib = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
    // Cleared before the first assertion, which would leave the test at once on failure and let
    // the path reach later tests.
    gLibPath[0] = 0;
    ASSERT_NE(lib, nullptr);
    PathToFSSpec(moved + "/x", &fsSpec);
    EXPECT_EQ(where.dirID, fsSpec.parID);   // the record receives the place it was found
    EXPECT_EQ(lib->dirID, fsSpec.parID);

    // Without the preference's folder, and with no dialog allowed, it stays missing.
    fileGet lost = Where("Nowhere.lik");
    EXPECT_EQ(gLibsHandler->OpenLibrary(&lost, nullptr, nullptr, false), nullptr);
}

// A library found by searching the folders below the one the model recorded is named to
// the user before it is bound; one found where it was recorded is not.
TEST_F(Libraries, ALibraryFoundBySearchingIsNamedBeforeItIsBound) {
    class RecordingDialogs : public LibraryDialogs {
    public:
        // Besides the two paths, it notes how many libraries are open at the moment of the call,
        // which lets the test check the order of naming and binding.
        void LibraryFoundBySearch(const std::string& path, const std::string& recordedFolder) override {
            named.push_back(path);
            recorded.push_back(recordedFolder);
            openWhenNamed = gLibs->GetNumItems();
        }
        std::vector<std::string> named, recorded;
        // A list cannot have -1 items, so this value shows that the call did not come.
        int32_t openWhenNamed = -1;
    };
    static RecordingDialogs dialogs;
    // The object is static and would keep its entries if the test ran again in the same process.
    dialogs.named.clear();
    dialogs.recorded.clear();
    SetLibraryDialogs(dialogs);
    const std::string recorded = folder_ + "/recorded";
    // The record points to the upper folder while the file lies one level below, so only a search
    // of the tree finds it.
    std::filesystem::create_directories(recorded + "/deeper");
    MakeFile("Found.lik");
    std::filesystem::rename(folder_ + "/Found.lik", recorded + "/deeper/Found.lik");
    FSSpec fsSpec;
    PathToFSSpec(recorded + "/x", &fsSpec);
    fileGet where = Where("Found.lik");
    where.dirID = fsSpec.parID;
    const int32_t before = gLibs->GetNumItems();
    ASSERT_NE(gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false), nullptr);
    ASSERT_EQ(dialogs.named.size(), 1u);
    // Both sides are made canonical because one folder can be spelled in several ways, for example
    // through a symbolic link.
    EXPECT_EQ(std::filesystem::canonical(dialogs.named[0]), std::filesystem::canonical(recorded + "/deeper/Found.lik"));
    EXPECT_EQ(dialogs.openWhenNamed, before) << "named before the library joined the open ones";
    ASSERT_EQ(dialogs.recorded.size(), 1u);
    EXPECT_EQ(std::filesystem::canonical(dialogs.recorded[0]), std::filesystem::canonical(recorded))
        << "the folder looked in first is named";
    const std::string words = LibraryFoundBySearchText(dialogs.named[0], dialogs.recorded[0]);
    EXPECT_NE(words.find("Found.lik"), std::string::npos) << words;
    EXPECT_NE(words.find(dialogs.recorded[0]), std::string::npos) << words;
    // With an empty recorded folder, the text says instead that the folder no longer exists.
    EXPECT_NE(LibraryFoundBySearchText(dialogs.named[0], "").find("no longer exists"), std::string::npos);

    MakeFile("Here.lik");
    // Here the recorded place is right, so the count of named libraries stays at the 1 from
    // before.
    EXPECT_NE(Open("Here.lik"), nullptr);
    EXPECT_EQ(dialogs.named.size(), 1u) << "a library where it was recorded is not named";
}

TEST_F(Libraries, FailedWriteLeavesTheOldLibrary) {
    MakeFile("Keep.lik", {{'PARM', 1024, "One", MakePARM(2800, {})},
                          {'MSTA', 1024, "One", MakeMSTA({{5, 1, "V"}})},
                          {'DITL', 1024, "One", MakeDITL({"V"})}});
    CLibrary* lib = Open("Keep.lik");
    ASSERT_NE(lib, nullptr);
    const auto before = std::filesystem::file_size(folder_ + "/Keep.lik");

    UseResFile(lib->refNum);
    // 64 KB is far above the limit of 4096 bytes set below, so writing the library with this
    // resource must fail.
    Handle big = NewHandleClear(64 * 1024);
    AddResource(big, 'HELP', 2000, PStr("One"));
    // The file system refuses to let the file grow.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error that the library code can handle.
    auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, because an ordinary process could not
    // raise it again afterwards.
    struct rlimit small = {4096, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const int16_t failure = testsupport::FailureOf([&] { lib->UpdateLibraryFile(true); });
    // Limit and signal are put back before anything is checked, since they hold for the whole
    // process and would affect later writes.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
    EXPECT_NE(failure, 0);
    EXPECT_EQ(std::filesystem::file_size(folder_ + "/Keep.lik"), before);
    // Only the library and the registry may be in the folder: the failed write must leave no
    // partial file behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        EXPECT_TRUE(entry.path().filename() == "Keep.lik" || entry.path().filename() == "libshare.dat")
            << entry.path();

    // The file on disk still reads as the old library.
    RemoveResource(big);
    DisposeHandle(big);
    gLibs->Remove(lib);
    lib->Dispose();
    CLibrary* again = Open("Keep.lik");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(BlockNames(again), std::vector<std::string>{"One"});
}

TEST_F(Libraries, AnOldLibraryIsChangedOnlyWhenTheUserAgrees) {
    const int16_t program = OpenResFileAtPath(std::string(KORVAN_BUILD_DIR) + "/app/Korvan.RSR", 1);
    ASSERT_GT(program, 0);
    // Describes the three resources that make up one block type; the version goes into its PARM.
    auto block = [](const char* name, int version) {
        return std::vector<std::tuple<ResType, int16_t, std::string, Bytes>>{
            {'PARM', 1024, name, MakePARM(version, {})},
            {'MSTA', 1024, name, MakeMSTA({{5, 1, "V"}})},
            {'DITL', 1024, name, MakeDITL({"V"})}};
    };
    // One library with the old file type and a 2500 block, one with a 2800 block: the checks below
    // expect version 0 for the first and 3 for the second.
    MakeFile("Old.lik", block("Aged", 2500), kOldLibraryType);
    MakeFile("Src.lik", block("Fresh", 2800));
    CLibrary* old = Open("Old.lik");
    CLibrary* src = Open("Src.lik");
    ASSERT_NE(old, nullptr);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(old->CheckVersion(), 0);
    EXPECT_EQ(src->CheckVersion(), 3);

    UseResFile(program);   // the alert comes from the program's resource file
    dialogs::ClearAlertLog();
    dialogs::QueueAlertAnswer(2);   // Cancel
    // True reports that the copy was called off, and the old library still holds only its own
    // block type.
    EXPECT_TRUE(gLibsHandler->CopyVocabs(src->blockList, old));
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(BlockNames(old), std::vector<std::string>{"Aged"});
    UseResFile(program);
    dialogs::QueueAlertAnswer(1);   // Update
    EXPECT_FALSE(gLibsHandler->CopyVocabs(src->blockList, old));
    EXPECT_EQ(BlockNames(old), (std::vector<std::string>{"Aged", "Fresh"}));
    EXPECT_EQ(old->CheckVersion(), 3);   // a current block makes it current
    // The libraries are closed while the program's resource file is still open; that file goes
    // last.
    CloseAll();
    CloseResFile(program);
}

}  // namespace
