// The DLL table over a scratch Extensions folder holding the two test libraries
// first.so and second.so, which both export "Which" (answering 1 and 2).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/dll/DLLs.h"
#include "shell/dll/ExportBridge.h"
#include "shell/host/HostPaths.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"

namespace {

namespace fs = std::filesystem;

// Checks the library table, export search and picture list against real files in a temporary
// program folder, and the signature parser by itself. Each table test starts and ends with
// ResetDLLs, because the tables are global and would carry entries from one test to the next.
// Install puts a built test library into the Extensions folder, under another name if asked, and
// the tests then go through GetExtensions or register names by hand. Failures are judged by the
// returned value together with the number and text of logged alerts.
struct P {
    explicit P(const std::string& t) {
        s[0] = static_cast<unsigned char>(t.size());
        std::memcpy(s + 1, t.data(), t.size());
    }
    // In P("x").s the temporary lives until the end of the whole expression, so the buffer is
    // valid during the call it is passed to but must not be kept.
    Str255 s;
};

class DLLTable : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        ResetDLLs();
        SetAppPath(folder_.Path());
        extensions_ = folder_.Path() + "/Extensions";
    }
    // Libraries are freed while the program's resources are still set up, since a failed free
    // builds its alert from a string list.
    void TearDown() override {
        ResetDLLs();
        SetAppPath("");
        ProgramResourcesTest::TearDown();
    }
    void Install(const char* name, const std::string& as = "") {
        fs::create_directories(extensions_);
        fs::copy_file(std::string(KORVAN_TEST_LIBS) + "/" + name, extensions_ + "/" + (as.empty() ? name : as),
                      fs::copy_options::overwrite_existing);
    }
    // Fits only exports that take no arguments and return an int.
    static int CallInt(void* f) { return reinterpret_cast<int (*)()>(f)(); }
    static size_t Alerts() { return dialogs::AlertLog().size(); }
    testsupport::TempFolder folder_{"dlls"};
    std::string extensions_;
};

TEST_F(DLLTable, TheFirstRegisteredOfTwoWithTheSameExportWins) {
    Install("first.so");
    Install("second.so");
    ASSERT_EQ(GetExtensions(), 0);
    ASSERT_EQ(DLLCount, 2);
    EXPECT_STREQ(DLLs[0], "first.so");
    EXPECT_STREQ(DLLs[1], "second.so");
    EXPECT_EQ(DLLInstances[0], nullptr) << "loaded on first use only";
    // This search loads first.so, finds the export there and stops; the next one, for
    // "OnlySecond", has to go on to second.so.
    void* which = myProcAddress(P("Which").s);
    ASSERT_NE(which, nullptr);
    EXPECT_EQ(CallInt(which), 1);
    void* only = myProcAddress(P("OnlySecond").s);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(CallInt(only), 22);
    EXPECT_EQ(myProcAddress(P("which").s), nullptr) << "export names are exact";
    // dlsym does find malloc through the C library, so this fails if the check of the symbol's own
    // file is lost.
    EXPECT_EQ(myProcAddress(P("malloc").s), nullptr) << "only a library's own exports count";

    // Registered the other way round, the other library wins.
    ResetDLLs();
    // Registered by hand because the scan sorts by name and would put first.so in front again.
    mySaveLibName(P("second.so").s);
    mySaveLibName(P("first.so").s);
    EXPECT_EQ(CallInt(myProcAddress(P("Which").s)), 2);
    EXPECT_EQ(Alerts(), 0u);
}

TEST_F(DLLTable, NamesAreFoundAgainAndLoadedOnce) {
    Install("first.so", "FIRST.so");
    void* module = myLoadLibrary(P("FIRST.so").s);
    ASSERT_NE(module, nullptr);
    // Loading goes by a path, so the process's current folder must be the same afterwards.
    const fs::path before = fs::current_path();
    EXPECT_EQ(myLoadLibrary(P("first.SO").s), module) << "another case is the same entry";
    EXPECT_EQ(DLLCount, 1);
    EXPECT_EQ(fs::current_path(), before);

    // Forty characters are ten more than the table keeps. The first request registers the
    // 30-character form and fails to load it; the second must find that entry instead of taking a
    // third.
    const std::string forty(40, 'n');
    EXPECT_EQ(myLoadLibrary(P(forty).s), nullptr);
    EXPECT_EQ(std::string(DLLs[1]), forty.substr(0, 30));
    EXPECT_EQ(myLoadLibrary(P(forty).s), nullptr);
    EXPECT_EQ(DLLCount, 2) << "a long name is found again by its cut form";
}

TEST_F(DLLTable, LibrariesLoadOnlyFromTheExtensionsFolderByName) {
    Install("first.so");
    struct Case {
        const char* name;
        const char* why;
    };
    const Case refused[] = {
        {"libm.so.6", "a system library found by the loader's search elsewhere"},
        {"../first.so", "a name that leaves the folder"},
        {"sub/first.so", "a name with a folder"},
        {"missing.so", "no such file"},
    };
    // Puts a real library where "../first.so" leads, so that the refusal comes from the name and
    // not from a missing file.
    fs::copy_file(extensions_ + "/first.so", folder_.Path() + "/first.so");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.why);
        // Cleared for each case, so that exactly one alert can be expected from each refused name.
        dialogs::ClearAlertLog();
        EXPECT_EQ(myLoadLibrary(P(c.name).s), nullptr);
        ASSERT_EQ(Alerts(), 1u);
        EXPECT_NE(testsupport::LastAlertText().find(std::string("Could not load the DLL ") + c.name + "."),
                  std::string::npos)
            << testsupport::LastAlertText();
    }
    // Only the library asked for is loaded: the search for an export loads in order and
    // stops at the first that has it.
    ResetDLLs();
    // The refused names were registered too, so the table is emptied before this part, which needs
    // first.so in entry 0.
    Install("second.so");
    mySaveLibName(P("first.so").s);
    mySaveLibName(P("second.so").s);
    EXPECT_NE(myProcAddress(P("Which").s), nullptr);
    EXPECT_NE(DLLInstances[0], nullptr);
    EXPECT_EQ(DLLInstances[1], nullptr);
}

TEST_F(DLLTable, TableLimitsXcmdCallsAndFreeing) {
    Install("first.so");
    // None of these 50 files exists; registering a name does not touch the disk, so no load is
    // tried here.
    for (int k = 0; k < kMaxDLLs; ++k) mySaveLibName(P("lib" + std::to_string(k) + ".so").s);
    EXPECT_EQ(DLLCount, kMaxDLLs);
    mySaveLibName(P("one-too-many.so").s);
    EXPECT_EQ(DLLCount, kMaxDLLs) << "the table is full: a beep and nothing registered";
    // The file is in the folder, but its name is not in the full table and cannot be added, so the
    // load is refused.
    EXPECT_EQ(myLoadLibrary(P("first.so").s), nullptr);

    ResetDLLs();
    mySaveLibName(P("first.so").s);
    // The export writes 77 to the start of the block it receives, which shows that XP's value, the
    // block's address, was passed.
    int block[4] = {};
    XP = block;
    EXPECT_TRUE(myCallLibrary(P("Stamp").s));
    EXPECT_EQ(block[0], 77);
    EXPECT_FALSE(myCallLibrary(P("NoSuchCommand").s));
    XP = nullptr;
    EXPECT_FALSE(LoadProof()) << "no library has the animation engine";

    // The text has 299 characters and a NUL, more than a Str255 can hold, so the result must stop
    // at 255.
    Handle h = NewHandle(300);
    std::memset(*h, 'r', 299);
    (*h)[299] = 0;
    Str255 result;
    DLLXCMDReturnValue(h, result);
    EXPECT_EQ(result[0], 255);
    // The result still holds the 255 characters from before, so a length of 0 shows that a null
    // handle clears it.
    DLLXCMDReturnValue(nullptr, result);
    EXPECT_EQ(result[0], 0);

    // The module was loaded by the "Stamp" call above; without this check, the null expected after
    // freeing would prove nothing.
    ASSERT_NE(DLLInstances[0], nullptr);
    myFreeLibs();
    EXPECT_EQ(DLLInstances[0], nullptr);
    EXPECT_STREQ(DLLs[0], "first.so") << "names stay registered";
}

TEST_F(DLLTable, PictureFilesAreListedByShortName) {
    fs::create_directories(extensions_);
    // The two arrows differ only in case and ending and become one name. The last name has 22
    // characters, above the limit of 19, and causes the single alert; the .txt and .h files are
    // passed over.
    for (const char* name : {"arrow.wmf", "Arrow.bmp", "notes.txt", "header.h", "tank.BMP", "a-very-long-name-x.wmf"})
        std::ofstream(extensions_ + "/" + name) << "x";
    ASSERT_EQ(GetExtensions(), 0);
    ASSERT_EQ(pictureCount, 2) << "arrow once, tank; the long name refused";
    // Entry 1 is checked because the arrow that is kept sorts before "tank".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(PictureNames[1] + 1), PictureNames[1][0]), "tank");
    EXPECT_EQ(DLLCount, 0);
    ASSERT_EQ(Alerts(), 1u);
    EXPECT_NE(testsupport::LastAlertText().find("a-very-long-name-x.wmf"), std::string::npos);
}

TEST(ExportSignatures, ParsedOrRefused) {
    struct Case {
        const char* text;
        bool ok;
        char result;
        const char* args;
    };
    // The refused texts cover a pointer as result, 'v' as an argument, a missing parenthesis on
    // either side, text after the end and an empty text.
    const Case cases[] = {
        {"i()", true, 'i', ""},   {"d(pdi)", true, 'd', "pdi"}, {"v(p)", true, 'v', "p"},
        {"p()", false, 0, ""},    {"i(v)", false, 0, ""},       {"i(pd", false, 0, ""},
        {"id)", false, 0, ""},    {"i()x", false, 0, ""},       {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExportSignature sig;
        ASSERT_EQ(ParseExportSignature(c.text, &sig), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(sig.result, c.result);
        EXPECT_EQ(sig.arguments, c.args);
    }
    // The null output is allowed here because a null text is refused before anything is written.
    EXPECT_FALSE(ParseExportSignature(nullptr, nullptr));
}

}  // namespace
