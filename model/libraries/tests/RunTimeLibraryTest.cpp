// Run-time and protected copies of a library: every resource but the block sources, with
// the same numbers, names and attributes, never written over the library itself.
#include <gtest/gtest.h>

#include "model/libraries/CRunTimeUtilities.h"
#include "model/libraries/tests/LibraryTestSupport.h"
#include "toolbox/dialogs/AlertLog.h"

namespace {

using namespace libtest;

// The user picks `pick` to convert and names the protected copy `save`.
class ScriptedDialogs : public LibraryDialogs {
public:
    ScriptedDialogs(int16_t v, int32_t d) : vRefNum(v), dirID(d) {}
    Boolean HasFileDialogs() override { return true; }
    Boolean ChooseLibraryFile(int16_t, ConstStr255Param, int16_t* v, int32_t* d, Str255 name) override {
        // An empty pick plays the user's Cancel: false is returned and the outputs stay untouched.
        if (pick.empty()) return false;
        *v = vRefNum;
        *d = dirID;
        ToP(name, pick);
        return true;
    }
    Boolean ChooseNewLibraryFile(ConstStr255Param, ConstStr255Param, int16_t* v, int32_t* d, Str255 name) override {
        if (save.empty()) return false;
        *v = vRefNum;
        *d = dirID;
        ToP(name, save);
        return true;
    }
    // The size goes into one length byte, so names may have at most 255 characters.
    static void ToP(Str255 p, const std::string& s) {
        p[0] = static_cast<unsigned char>(s.size());
        std::memcpy(p + 1, s.data(), s.size());
    }
    int16_t vRefNum;
    int32_t dirID;
    // Both start empty, so a test that sets neither cancels both dialogs. They may be changed
    // between two conversions.
    std::string pick, save;
};

// Keeps one library, "Tanks.lik", of six resources, one of them the source 'VORL', and converts it
// with scripted answers. Contents then lists the resulting file from outside, without opening it
// as a library.
class RunTimeLibrary : public LibraryFixture {
protected:
    RunTimeLibrary() {
        // Each alert's text is its own number, so the log shows which alerts came up and in what
        // order.
        for (int16_t id : {kRunTimeAlert, kNotConvertedAlert, kConvertedAlert, kConversionFailedAlert, kProtectAlert,
                           kProtectAgainAlert})
            alerts_.AddSimpleAlert(id, "alert " + std::to_string(id));
        alerts_.Reopen();
    }
    // The questions are found from the scratch file down (in the program they lie in its
    // own resource file at the bottom of the chain); once a library is open the fixture's
    // program file, which does not hold the conversion's alerts, is current.
    void Convert(bool protect) {
        UseResFile(alerts_.refNum());
        // Emptied for each conversion, so the texts a test reads belong to its latest Convert.
        dialogs::ClearAlertLog();
        CRunTimeUtilities* utilities = new CRunTimeUtilities;
        if (protect)
            utilities->ProtectLibrary();
        else
            utilities->ConvertLibraryToRunTime();
        utilities->Dispose();
    }
    coretest::ScratchResources alerts_;
    void SetUp() override {
        LibraryFixture::SetUp();
        // Must follow the fixture's SetUp, which fills in the volume and directory numbers copied
        // here. The fixture's TearDown resets the library dialogs while this object still exists.
        dialogs_ = std::make_unique<ScriptedDialogs>(vRefNum_, dirID_);
        SetLibraryDialogs(*dialogs_);
        MakeFile("Tanks.lik", {{'PARM', 1024, "Tank", MakePARM(2800, {})},
                               {'MSTA', 1024, "Tank", MakeMSTA({{5, 1, "V"}})},
                               {'DITL', 1024, "Tank", MakeDITL({"V"})},
                               {'VORL', 1024, "Tank", Bytes{'o', 'n', ' '}},
                               {'HELP', 1030, "Tank", Bytes{'h'}},
                               {'STR#', 128, "", Bytes{0, 0}}});
    }
    // (type, id, name) of every resource of a file, and the file's type.
    std::vector<std::string> Contents(const std::string& name, OSType* type) {
        Str255 n;
        CtoP(n, name.c_str());
        FInfo info{};
        // A missing file gives an empty list and leaves *type unchanged, which is how a test sees
        // that nothing was made.
        if (HGetFInfo(vRefNum_, dirID_, n, &info) != noErr) return {};
        *type = info.fdType;
        const int16_t ref = HOpenResFile(vRefNum_, dirID_, n, 1);
        std::vector<std::string> all;
        UseResFile(ref);
        // Types and resources are both counted from 1, and only in the file made current above.
        for (int16_t t = 1; t <= Count1Types(); ++t) {
            ResType rt = 0;
            Get1IndType(&rt, t);
            for (int16_t i = 1; i <= Count1Resources(rt); ++i) {
                Handle h = Get1IndResource(rt, i);
                int16_t id = 0;
                ResType same = 0;
                Str255 rn;
                GetResInfo(h, &id, &same, rn);
                // Takes the four type bytes as they lie in memory, so on a little-endian machine
                // 'VORL' reads "LROV".
                all.push_back(std::string(reinterpret_cast<char*>(&rt), 4) + " " + std::to_string(id) + " " +
                              ToString(rn));
            }
        }
        CloseResFile(ref);
        // Sorted, so that two files compare equal whatever order their resources are stored in.
        std::sort(all.begin(), all.end());
        return all;
    }
    std::unique_ptr<ScriptedDialogs> dialogs_;
};

TEST_F(RunTimeLibrary, TheRunTimeCopyLiesBesideTheLibraryWithoutSource) {
    dialogs_->pick = "Tanks.lik";
    Convert(false);
    EXPECT_EQ(AlertTexts().front(), "alert 480");
    OSType sourceType = 0, copyType = 0;
    std::vector<std::string> source = Contents("Tanks.lik", &sourceType);
    const std::vector<std::string> copy = Contents("Tanks.lrk", &copyType);
    EXPECT_EQ(copyType, kRunTimeLibraryType);
    // Drops the source from the expected list, in either byte order. Six resources less one leaves
    // the 5 checked below.
    source.erase(std::remove_if(source.begin(), source.end(),
                                [](const std::string& r) { return r.rfind("LROV", 0) == 0 || r.rfind("VORL", 0) == 0; }),
                 source.end());
    EXPECT_EQ(copy, source) << "every resource but the source, with its number and name";
    EXPECT_EQ(copy.size(), 5u);
    Str255 n;
    CtoP(n, "Tanks.lrk");
    FInfo info{};
    HGetFInfo(vRefNum_, dirID_, n, &info);
    EXPECT_EQ(info.fdCreator, kKorvanCreator);
    OSType still = 0;
    EXPECT_EQ(Contents("Tanks.lik", &still).size(), 6u) << "the library keeps its source";
}

TEST_F(RunTimeLibrary, ARunTimeLibraryMadeAgainReplacesTheOldOneWhole) {
    // The old file holds a resource the library lacks. Had the conversion added to this file
    // instead of replacing it, the count below would be 6, not 5.
    MakeFile("Tanks.lrk", {{'JUNK', 1, "old", Bytes{1, 2, 3}}}, kRunTimeLibraryType);
    dialogs_->pick = "Tanks.lik";
    Convert(false);
    OSType type = 0;
    const std::vector<std::string> copy = Contents("Tanks.lrk", &type);
    EXPECT_EQ(copy.size(), 5u);
    EXPECT_EQ(std::count_if(copy.begin(), copy.end(), [](const std::string& r) { return r.find("old") != std::string::npos; }),
              0) << "nothing of the old file is left";
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/Korvan copying.tmp")) << "the temporary file took the name";
}

TEST_F(RunTimeLibrary, AProtectedCopyIsNeverWrittenOverItsLibrary) {
    dialogs_->pick = "Tanks.lik";
    dialogs_->save = "Tanks.lik";
    // Taken before the conversion, to compare with the size after the refusal.
    const auto size = std::filesystem::file_size(folder_ + "/Tanks.lik");
    Convert(true);
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"alert 490", "alert 491"}));
    // (The library is open: its file is looked at from outside.)
    EXPECT_EQ(std::filesystem::file_size(folder_ + "/Tanks.lik"), size) << "refused: the library stays as it was";
    OSType type = 0;

    // With a name other than the library's the same conversion goes through, and the copy keeps
    // the ordinary library type.
    dialogs_->save = "Given.lik";
    Convert(true);
    EXPECT_EQ(Contents("Given.lik", &type).size(), 5u);
    EXPECT_EQ(type, kLibraryType);

    // Nothing picked: nothing made.
    dialogs_->pick.clear();
    // A name to save under is set all the same, so the missing file is due to the empty pick.
    dialogs_->save = "Other.lik";
    Convert(true);
    EXPECT_TRUE(Contents("Other.lik", &type).empty());
}

TEST_F(RunTimeLibrary, NamesAndRoom) {
    struct Name {
        const char* library;
        const char* runTime;
    };
    // Only the last ".lik" is replaced, and a name without it gets ".lrk" added. The long name has
    // 31 characters; it is cut to 27 so that with the 4 of ".lrk" it is 31 again.
    const Name names[] = {{"Tanks.lik", "Tanks.lrk"}, {"Plain", "Plain.lrk"}, {"A.b.lik", "A.b.lrk"},
                          {"Abcdefghijklmnopqrstuvwxyz01234", "Abcdefghijklmnopqrstuvwxyz0.lrk"}};
    for (const Name& n : names) {
        Str255 out;
        RunTimeLibraryName(PStr(n.library), out);
        EXPECT_EQ(ToString(out), n.runTime);
    }
    struct Room {
        uint32_t free;
        int32_t size;
        bool enough;
    };
    // For a size of 10000000, 19000000 free is too little and 20000000 is enough. The last row
    // expects yes even though 0 is given as free.
    const Room rooms[] = {{19000000, 10000000, false}, {20000000, 10000000, true}, {0, 400000000, true}};
    for (const Room& r : rooms) EXPECT_EQ(RoomToConvert(r.free, r.size) != 0, r.enough) << r.free;
}

}  // namespace
