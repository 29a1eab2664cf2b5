// The preferences file: created with the defaults, records of older releases upgraded,
// flags by number, and writes that replace the file whole or leave it alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/Preferences.h"
#include "testsupport/PascalStrings.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

using namespace prefsfield;

// Gives each test a folder of its own for the preferences file. The tests compare two views of one
// record: what the shell functions answer from memory and what StoredRecord reads back from the
// file.
class PreferencesFile : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        SetPreferencesFolder(folder_.Path());
    }
    void TearDown() override {
        // The record goes before the folder is reset, so the next test has to load its own file.
        DisposePreferences();
        SetPreferencesFolder("");
        ProgramResourcesTest::TearDown();
    }
    std::string PrefsPath() const { return folder_.Path() + "/prefs.rsr"; }

    // The record as the file holds it, with its name.
    std::vector<uint8_t> StoredRecord(std::string* name = nullptr) {
        const int16_t ref = OpenResFileAtPath(PrefsPath(), fsRdPerm);
        EXPECT_NE(ref, -1);
        // A function that returns a value cannot use ASSERT, so the failed open is recorded above
        // and leaves here with an empty record.
        if (ref == -1) return {};
        std::vector<uint8_t> bytes;
        // One type with one resource shows that a save replaced the record and did not add a
        // second.
        EXPECT_EQ(Count1Types(), 1);
        EXPECT_EQ(Count1Resources(kPrefsType), 1);
        if (Handle h = Get1Resource(kPrefsType, kPrefsID)) {
            // Closing the file releases the handle, so the bytes are copied out first.
            bytes.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
            Str255 n = {0};
            int16_t id = 0;
            ResType type = 0;
            GetResInfo(h, &id, &type, n);
            if (name != nullptr) name->assign(reinterpret_cast<const char*>(n + 1), n[0]);
        }
        CloseResFile(ref);
        return bytes;
    }

    // A file holding an older record of `size` bytes, each byte its offset's low 7 bits
    // plus 1 (never 0), so that kept and reset fields tell apart.
    void WriteOldRecord(int32_t size) {
        // An ASSERT in here ends only this helper; the calling test goes on.
        ASSERT_EQ(CreateResFileAtPath(PrefsPath()), noErr);
        const int16_t ref = OpenResFileAtPath(PrefsPath(), fsRdWrPerm);
        ASSERT_NE(ref, -1);
        Handle h = NewHandleClear(size);
        for (int32_t i = 0; i < size; ++i) (*h)[i] = static_cast<char>((i & 0x7F) + 1);
        // AddResource hands the block to the resource file. Closing the file writes it out and
        // frees it, so it is not disposed of here.
        AddResource(h, kPrefsType, kPrefsID, testsupport::PName("Preferences").s);
        CloseResFile(ref);
    }
    // Recomputes the mark that WriteOldRecord put at an offset: 127 gives 128, and 128 starts
    // again at 1.
    static uint8_t Old(int32_t offset) { return static_cast<uint8_t>((offset & 0x7F) + 1); }

    testsupport::TempFolder folder_{"prefs"};
};

TEST_F(PreferencesFile, FirstStartCreatesTheFileWithTheDefaults) {
    int16_t ref = 0;
    ASSERT_EQ(GetPrefsFileRefNum(&ref), noErr);
    std::string name;
    const std::vector<uint8_t> r = StoredRecord(&name);
    ASSERT_EQ(r.size(), static_cast<size_t>(kPrefsSize));
    EXPECT_EQ(name, "Preferences");
    EXPECT_EQ(r[kFlags0], 0x5B);   // bits 0, 1, 3, 4, 6
    EXPECT_EQ(r[kFlags1], 0);
    // Two-byte fields lie low byte first once loaded, so the font number 22 is a byte 22 followed
    // by a byte 0.
    EXPECT_EQ(r[kScriptFont] | r[kScriptFont + 1] << 8, 22);
    EXPECT_EQ(r[kScriptSize] | r[kScriptSize + 1] << 8, 12);
    EXPECT_EQ(r[kFlags6], 0x38);   // bits 3, 4, 5
    EXPECT_EQ(r[kFlags7], 0x04);   // bit 2
    EXPECT_EQ(r[kTextFont] | r[kTextFont + 1] << 8, 22);
    EXPECT_EQ(r[kTextSize] | r[kTextSize + 1] << 8, 12);
    for (int32_t i = kUserNumber; i < kPrefsSize; ++i) ASSERT_EQ(r[i], 0) << "offset " << i;

    CopyPreferenceGlobals();
    EXPECT_TRUE(gRightAngle);
    EXPECT_TRUE(gAutoSearch);
    EXPECT_FALSE(gStructWind);
    EXPECT_TRUE(gBitBlocks);
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder_.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(PreferencesFile, OlderRecordsAreUpgradedKeepingWhatTheyHad) {
    struct Case {
        int32_t size;
        bool keepsLibrariesAndRecentFiles;
    };
    // The old records differ in length, yet each must come out at kPrefsSize. The one of 1000
    // bytes gets default values for the text font and empty libraries and recent files.
    for (const Case c : {Case{2300, true}, Case{1000, false}, Case{3000, true}}) {
        SCOPED_TRACE(c.size);
        // WriteOldRecord creates the file, so the one left by the pass before must go. On the
        // first pass there is none, and remove then just returns false.
        std::filesystem::remove(PrefsPath());
        WriteOldRecord(c.size);
        int16_t ref = 0;
        ASSERT_EQ(GetPrefsFileRefNum(&ref), noErr);
        const std::vector<uint8_t> r = StoredRecord();
        ASSERT_EQ(r.size(), static_cast<size_t>(kPrefsSize));
        // Flags, the script font and the user number are kept.
        for (int32_t i : {kFlags0, kFlags1, kScriptFont, kScriptSize + 1, kUserNumber, kUserNumber + 3})
            EXPECT_EQ(r[i], Old(i)) << "offset " << i;
        if (c.keepsLibrariesAndRecentFiles) {
            for (int32_t i : {kTextFont, kLibFolder, kLibNames + 64, kRecentFiles, kRecentVolumes + 5})
                EXPECT_EQ(r[i], Old(i)) << "offset " << i;
            EXPECT_EQ(r[kFlags6], Old(kFlags6));
        } else {
            EXPECT_EQ(r[kTextFont] | r[kTextFont + 1] << 8, 22);
            EXPECT_EQ(r[kTextSize] | r[kTextSize + 1] << 8, 12);
            for (int32_t i = kLibFolder; i < kDefaultModel; ++i) ASSERT_EQ(r[i], 0) << "offset " << i;
            EXPECT_EQ(r[kFlags6] & 0x30, 0x20) << "bit 4 cleared, bit 5 set";
        }
        // The default model and everything after it start empty.
        for (int32_t i = kDefaultModel; i < kPrefsSize; ++i) ASSERT_EQ(r[i], 0) << "offset " << i;
        // Drops the record in memory, so that the next pass has to read the file it writes.
        DisposePreferences();
    }
}

TEST_F(PreferencesFile, FlagsByNumber) {
    int16_t ref = 0;
    ASSERT_EQ(GetPrefsFileRefNum(&ref), noErr);
    struct Case {
        int32_t number;
        int32_t byte;
        uint8_t bit;
    };
    for (const Case c : {Case{14, kFlags0, 0}, Case{8, kFlags0, 5}, Case{21, kFlags1, 6}, Case{25, kFlags6, 0},
                         Case{26, kFlags7, 2}}) {
        SCOPED_TRACE(c.number);
        ChangePreference(c.number, 3);   // only bit 0 counts: set
        EXPECT_EQ(getPreference(c.number), 1);
        // The shift binds tighter than the mask: the byte moves down by c.bit and its lowest bit
        // is kept. For number 8 that is bit 5 of kFlags0.
        EXPECT_EQ(StoredRecord()[c.byte] >> c.bit & 1, 1) << "written at once";
        ChangePreference(c.number, 2);   // cleared
        EXPECT_EQ(getPreference(c.number), 0);
        EXPECT_EQ(StoredRecord()[c.byte] >> c.bit & 1, 0);
    }
    // Numbers that name no flag answer 0 and change nothing, but the record is written.
    const std::vector<uint8_t> before = StoredRecord();
    // With the file gone, the comparison below can succeed only if the call for number 13 wrote
    // the whole record again.
    std::filesystem::remove(PrefsPath());
    ChangePreference(13, 1);
    EXPECT_EQ(StoredRecord(), before);
    for (int32_t n : {13, 7, 27}) EXPECT_EQ(getPreference(n), 0) << n;
}

TEST_F(PreferencesFile, AFailedWriteLeavesTheOldFileAndReportsTheError) {
    int16_t ref = 0;
    ASSERT_EQ(GetPrefsFileRefNum(&ref), noErr);
    const std::vector<uint8_t> before = StoredRecord();
    // The new file cannot take the place of the old one: a folder stands in its way.
    const std::string blocker = PrefsPath() + ".new-" + std::to_string(getpid());
    std::filesystem::create_directory(blocker);
    // The entry inside keeps the folder from being removed or replaced as an empty one.
    std::filesystem::create_directory(blocker + "/x");
    const size_t alerts = dialogs::AlertLog().size();
    // Number 14 is bit 0 of kFlags0, set in the default 0x5B, so clearing it makes the record in
    // memory differ from the file.
    ChangePreference(14, 0);
    EXPECT_EQ(dialogs::AlertLog().size(), alerts + 1) << "the file error is shown";
    EXPECT_EQ(StoredRecord(), before);
    std::filesystem::remove_all(blocker);
    // The change is still in memory after the failure, so writing again with the way clear stores
    // it.
    EXPECT_EQ(writePreferences(), noErr);
    EXPECT_EQ(StoredRecord()[kFlags0] & 1, 0);
}

TEST_F(PreferencesFile, ADamagedFileIsAnErrorNotARecord) {
    {
        FILE* f = std::fopen(PrefsPath().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a resource file at all, just some text", f);
        std::fclose(f);
    }
    // Starts at 0, so the -1 checked below must come from the call.
    int16_t ref = 0;
    EXPECT_NE(GetPrefsFileRefNum(&ref), noErr);
    EXPECT_EQ(ref, -1);
}

}  // namespace
