// model/libraries/tests/RegistryTest.cpp
// The shared-library registry "libshare.dat": records per user and library, what other
// users see, and records that expire.
#include <gtest/gtest.h>

#include <fstream>

#include "host/process/ProcessStamp.h"
#include "model/libraries/tests/LibraryTestSupport.h"
#include "toolbox/text/PascalStrings.h"

namespace {

using namespace libtest;

class Registry : public LibraryFixture {
protected:
    void BecomeUser(int32_t n) {
        gKorvanUserNumber = n;
        CtoP(gKorvanUserNumberStr, std::to_string(n).c_str());
    }
    void WriteRegistry(const std::string& text) {
        std::ofstream(folder_ + "/libshare.dat", std::ios::binary) << text;
    }
};

TEST_F(Registry, TwoUsersOfOneLibrarySeeEachOther) {
    MakeFile("Shared.lik");
    MakeFile("Other.lik");
    CLibrary* shared = Open("Shared.lik");
    CLibrary* other = Open("Other.lik");
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(other, nullptr);
    // One file for the folder, one record per library of this user.
    const std::string me = " " + host::ThisProcessStamp();
    EXPECT_EQ(LibraryFixture::Registry(), "1" + me + "\r\n30\r\nSHARED.LIK\r\n1" + me + "\r\n30\r\nOTHER.LIK\r\n");
    EXPECT_FALSE(gLibsHandler->IsLibraryShared(shared));
    EXPECT_EQ(lockedResFile(shared), 0);

    // A second copy of the program, another user, opens the same library.
    BecomeUser(7);
    gMinute = 32;
    EXPECT_EQ(gLibsHandler->UpdateSharedLibraries(), 0);
    EXPECT_NE(LibraryFixture::Registry().find("7" + me + "\r\n32\r\nSHARED.LIK\r\n"), std::string::npos);
    BecomeUser(1);
    dialogs::ClearAlertLog();
    EXPECT_TRUE(gLibsHandler->IsLibraryShared(shared));
    EXPECT_EQ(lockedResFile(shared), 1);   // error 206
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);

    // Closing one library takes only this user's record of it out.
    gLibs->Remove(other);
    other->Dispose();
    EXPECT_EQ(LibraryFixture::Registry(),
              "1" + me + "\r\n30\r\nSHARED.LIK\r\n7" + me + "\r\n32\r\nOTHER.LIK\r\n7" + me + "\r\n32\r\nSHARED.LIK\r\n");
}

TEST_F(Registry, StaleRecordsExpireAfterTenMinutes) {
    struct Case { int stamped; int now; bool stays; };
    const Case cases[] = {
        {22, 30, true},    // 8 minutes ago
        {19, 30, false},   // 11 minutes ago
        {55, 3, true},     // 8 minutes, across the hour
        {50, 1, false},    // 11 minutes, across the hour
        {20, 30, true},    // exactly 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stamped << " at " << c.now);
        char minute[3];
        std::snprintf(minute, sizeof minute, "%02d", c.stamped);
        // Another user's record, and one written with a line feed missing.
        WriteRegistry(std::string("9\r\n") + minute + "\r\nLIB.LIK\r\n8\r" + minute + "\rLIB2.LIK\r\n");
        gMinute = c.now;
        ASSERT_EQ(gLibsHandler->ReadShareLibFile(vRefNum_, dirID_, false), 0);
        const int32_t size = GetHandleSize(gLibsHandler->shareData);
        if (c.stays) {
            ASSERT_GT(size, 0);
            EXPECT_EQ(gLibsHandler->GetUser(0, size), 9);
            Str255 name;
            int32_t next = gLibsHandler->NextUserRecord(0, size);
            gLibsHandler->GetLibraryName(next, size, name);
            EXPECT_EQ(ToString(name), "LIB2.LIK");
            EXPECT_EQ(gLibsHandler->GetUser(next, size), 8);
        } else {
            EXPECT_EQ(size, 0);
        }
        gLibsHandler->WriteShareLibFile(0, 0);
        // A registry left without records is deleted.
        EXPECT_EQ(LibraryFixture::Registry() == "(none)", !c.stays);
    }
}

// A record names the process that wrote it: one of this machine that has ended is gone at
// once; another machine's counts until it is 10 minutes old, and the user is told so.
TEST_F(Registry, ARecordOfAnEndedProcessIsGoneAtOnce) {
    MakeFile("Lib.lik");
    CLibrary* lib = Open("Lib.lik");
    ASSERT_NE(lib, nullptr);
    const std::string me = host::ThisProcessStamp();
    const std::string endedStart = me.substr(0, me.rfind(':') + 1) + "x";   // this number, another start
    struct Case { std::string writer; bool shared; const char* note; };
    const Case cases[] = {
        {" " + endedStart, false, ""},
        {" " + me, true, ""},
        {" elsewhere:77:abc.5", true, "\"elsewhere\", which cannot be checked from here; unless that copy marks it "
                                      "again, the mark stops counting in 8 minute(s)."},
        {"", true, "does not say where it runs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        gMinute = 32;
        WriteRegistry("9" + c.writer + "\r\n30\r\nLIB.LIK\r\n");
        EXPECT_EQ(gLibsHandler->IsLibraryShared(lib), c.shared);
        const std::string note = FromPascal(gLibsHandler->sharedNote);
        if (c.note[0] == 0) EXPECT_EQ(note, "");
        else EXPECT_NE(note.find(c.note), std::string::npos) << note;
    }
}

TEST_F(Registry, LongLinesAreCutAndLockedFoldersRefuseChanges) {
    MakeFile("Lib.lik");
    CLibrary* lib = Open("Lib.lik");
    ASSERT_NE(lib, nullptr);
    WriteRegistry("3\r\n30\r\n" + std::string(300, 'X') + "\r\n");
    ASSERT_EQ(gLibsHandler->ReadShareLibFile(vRefNum_, dirID_, false), 0);
    Str255 name;
    gLibsHandler->GetLibraryName(0, GetHandleSize(gLibsHandler->shareData), name);
    EXPECT_EQ(name[0], 255);
    gLibsHandler->WriteShareLibFile(0, 0);

    // Without a registry beside it the library counts as locked (error 76).
    std::filesystem::remove(folder_ + "/libshare.dat");
    dialogs::ClearAlertLog();
    EXPECT_EQ(lockedResFile(lib), 1);
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(lockedResFile(nullptr), 1);
}

}  // namespace
