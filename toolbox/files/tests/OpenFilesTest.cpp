// toolbox/files/tests/OpenFilesTest.cpp
#include <sys/wait.h>

#include <functional>
#include <vector>

#include "toolbox/files/tests/FilesFixture.h"

namespace {

// Follows open files through their reference numbers: reading, writing, the mark, the end of file,
// sharing between access paths, and the limit on open files. Tests usually make a file from the
// host, open it with OpenWith or HOpen and check both the results and the bytes on disk. The table
// of open files is shared, so each test closes what it opens; the test that fills the table needs
// all kMaxOpenFiles places free.
class OpenFiles : public FilesTest {
protected:
    int16_t OpenWith(const char* name, SInt8 permission) {
        int16_t ref = 0;
        EXPECT_EQ(HOpen(-1, folderID, PStr(name), permission, &ref), noErr) << name;
        return ref;
    }
};

// Runs check without root's power over permissions (in a child as "nobody" when the tests
// run as root); answers what check answered.
int RunUnprivileged(const std::function<int()>& check) {
    if (geteuid() != 0) return check();
    // Giving up root cannot be undone, so it happens in a child process and the test itself keeps
    // its rights.
    const pid_t child = fork();
    if (child == 0) {
        // The group must change first: after setuid the process no longer has the right to change
        // it.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        // _exit skips destructors and exit handlers, so the child does not remove the temporary
        // folder the parent still uses. The mask keeps the 8 bits an exit status can carry.
        _exit(check() & 0xFF);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 100 for a child that could not drop its rights and 101 for one that did not exit normally
    // stay apart from the small step numbers that check returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST_F(OpenFiles, CreateWriteAndReadBack) {
    ASSERT_EQ(HCreate(-1, folderID, PStr("notes.txt"), 'KORV', 'TEXT'), noErr);
    const int16_t ref = OpenWith("notes.txt", fsRdWrPerm);
    ASSERT_GT(ref, 0);
    int32_t count = 12;
    EXPECT_EQ(FSWrite(ref, &count, "Hello, world"), noErr);
    EXPECT_EQ(count, 12);
    int32_t value = 0;
    EXPECT_EQ(GetEOF(ref, &value), noErr);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(GetFPos(ref, &value), noErr);
    EXPECT_EQ(value, 12);
    // "Hello, " is 7 bytes long, so the mark stands at the start of "world".
    EXPECT_EQ(SetFPos(ref, fsFromStart, 7), noErr);
    char buffer[8] = {};
    count = 5;
    EXPECT_EQ(FSRead(ref, &count, buffer), noErr);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(ReadHostFile("notes.txt"), "Hello, world");
    EXPECT_EQ(FSClose(ref), rfNumErr);                   // closed once only
}

TEST_F(OpenFiles, SetFPosInEachMode) {
    WriteHostFile("digits", "0123456789");
    const int16_t ref = OpenWith("digits", fsRdPerm);
    struct Case { int16_t mode; int32_t offset; OSErr err; int32_t mark; };
    // Each row starts from mark 3 in a file of 10 bytes. fsFromLEOF with -2 gives 10 - 2 = 8 and
    // fsFromMark with 4 gives 3 + 4 = 7, while -4 would give -1 and is refused.
    const Case cases[] = {
        {fsAtMark, 99, noErr, 3},                         // the offset is not used
        {fsFromStart, 7, noErr, 7},
        {fsFromLEOF, -2, noErr, 8},
        {fsFromMark, 4, noErr, 7},
        {fsFromMark, -4, posErr, 3},                      // before the start: the mark stays
        {fsFromStart, -1, posErr, 3},
        {fsFromLEOF, 1, eofErr, 10},                      // past the end: the mark goes to it
        {fsFromStart, 10, noErr, 10},
        {9, 0, paramErr, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " offset " << c.offset);
        // Puts the mark back to 3, so no row depends on the one before it.
        ASSERT_EQ(SetFPos(ref, fsFromStart, 3), noErr);
        EXPECT_EQ(SetFPos(ref, c.mode, c.offset), c.err);
        int32_t mark = -1;
        EXPECT_EQ(GetFPos(ref, &mark), noErr);
        EXPECT_EQ(mark, c.mark);
    }
    EXPECT_EQ(FSClose(ref), noErr);
}

TEST_F(OpenFiles, SetEOFShorterPullsTheMarkAndLongerAddsZeros) {
    WriteHostFile("data", "0123456789");
    const int16_t ref = OpenWith("data", fsRdWrPerm);
    // The mark goes to 10, so shortening the file to 4 has to pull it back to 4.
    ASSERT_EQ(SetFPos(ref, fsFromLEOF, 0), noErr);
    EXPECT_EQ(SetEOF(ref, 4), noErr);
    int32_t value = 0;
    EXPECT_EQ(GetEOF(ref, &value), noErr);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(GetFPos(ref, &value), noErr);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(SetEOF(ref, 8), noErr);
    // A negative length is refused and leaves the 8 bytes as they are.
    EXPECT_EQ(SetEOF(ref, -1), paramErr);
    EXPECT_EQ(FSClose(ref), noErr);
    // The explicit length is needed because the text contains zero bytes, where a plain C string
    // would end.
    EXPECT_EQ(ReadHostFile("data"), std::string("0123\0\0\0\0", 8));
}

TEST_F(OpenFiles, ReadingPastTheEndAnswersEofErrWithThePartialCount) {
    WriteHostFile("data", "0123456789");
    const int16_t ref = OpenWith("data", fsRdPerm);
    ASSERT_EQ(SetFPos(ref, fsFromStart, 6), noErr);
    char buffer[10] = {};
    int32_t count = 10;
    // From mark 6 only 4 of the 10 bytes asked for are left. They are delivered and counted even
    // though the result is an error.
    EXPECT_EQ(FSRead(ref, &count, buffer), eofErr);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    count = 1;
    // At the end itself the count becomes 0, still with eofErr and not noErr.
    EXPECT_EQ(FSRead(ref, &count, buffer), eofErr);
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_EQ(FSRead(ref, &count, buffer), paramErr);
    EXPECT_EQ(FSClose(ref), noErr);
}

TEST_F(OpenFiles, SecondAccessPathsByPermission) {
    WriteHostFile("shared", "x");
    struct Case { SInt8 first; SInt8 second; OSErr err; bool secondWrites; };
    // fsRdWrPerm is exclusive: it shuts out other writers and is refused while another writer is
    // open, though readers are allowed beside it. fsRdWrShPerm writers accept each other, and a
    // reader shuts out nobody. fsCurPerm takes writing when it is free and reading otherwise.
    const Case cases[] = {
        {fsRdWrPerm, fsRdWrPerm, opWrErr, false},
        {fsRdWrPerm, fsWrPerm, opWrErr, false},
        {fsRdWrPerm, fsRdWrShPerm, opWrErr, false},
        {fsRdWrPerm, fsRdPerm, noErr, false},
        {fsRdWrPerm, fsCurPerm, noErr, false},            // takes what is left: reading
        {fsRdWrShPerm, fsRdWrShPerm, noErr, true},
        {fsRdWrShPerm, fsRdWrPerm, opWrErr, false},
        {fsRdPerm, fsRdWrPerm, noErr, true},
        {fsRdPerm, fsCurPerm, noErr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << int{c.first} << " second " << int{c.second});
        const int16_t first = OpenWith("shared", c.first);
        int16_t second = 0;
        EXPECT_EQ(HOpen(-1, folderID, PStr("shared"), c.second, &second), c.err);
        if (c.err == opWrErr) {
            EXPECT_EQ(second, first);                     // the path that holds the file
        } else {
            int32_t count = 1;
            // Only a write shows what access was granted: a path opened for reading answers
            // wrPermErr here, not at the open.
            EXPECT_EQ(FSWrite(second, &count, "y"), c.secondWrites ? noErr : wrPermErr);
            EXPECT_EQ(FSClose(second), noErr);
        }
        EXPECT_EQ(FSClose(first), noErr);
    }
}

TEST_F(OpenFiles, ReadOnlyFileRefusesWriteAccess) {
    WriteHostFile("locked", "abc");
    // The unprivileged child must be able to search the folder, or its opens would fail for the
    // wrong reason.
    chmod(folder.c_str(), 0755);
    chmod(PathOf("locked").c_str(), 0444);
    const int32_t id = folderID;
    // Each failure returns its own step number, because a gtest failure recorded in the child
    // would not reach the parent.
    const int result = RunUnprivileged([id] {
        int16_t ref = 0;
        if (HOpen(-1, id, PStr("locked"), fsRdWrPerm, &ref) != permErr) return 1;
        // fsCurPerm falls back to reading when the host refuses writing, where fsRdWrPerm gives
        // permErr.
        if (HOpen(-1, id, PStr("locked"), fsCurPerm, &ref) != noErr) return 2;
        int32_t count = 1;
        if (FSWrite(ref, &count, "z") != wrPermErr || count != 0) return 3;
        FSClose(ref);
        return 0;
    });
    EXPECT_EQ(result, 0);
}

TEST_F(OpenFiles, WhatCannotBeOpened) {
    ASSERT_EQ(DirCreate(-1, folderID, PStr("sub"), nullptr), noErr);
    struct Case { const char* name; OSErr err; };
    const Case cases[] = {
        {"missing", fnfErr},
        {"sub", fnfErr},                                  // a folder is no file
        {":nowhere:file", dirNFErr},
        {"nowhere:file", dirNFErr},
        {"", bdNamErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a nonzero value so that the check for 0 shows the failed open cleared it.
        int16_t ref = 77;
        EXPECT_EQ(HOpen(-1, folderID, PStr(c.name), fsRdPerm, &ref), c.err);
        EXPECT_EQ(ref, 0);
    }
    int16_t ref = 0;
    // No file "x" exists, so paramErr instead of fnfErr shows that the permission is checked
    // before the name is looked up.
    EXPECT_EQ(HOpen(-1, folderID, PStr("x"), 9, &ref), paramErr);
    int32_t count = 1;
    char byte;
    // 0 is never a valid reference number, which is why a failed open can answer it.
    EXPECT_EQ(FSRead(0, &count, &byte), rfNumErr);
    EXPECT_EQ(GetEOF(kMaxOpenFiles + 1, &count), rfNumErr);
}

TEST_F(OpenFiles, TheTableOfOpenFilesFills) {
    WriteHostFile("many", "x");
    std::vector<int16_t> refs;
    for (int i = 0; i < kMaxOpenFiles; ++i) {
        int16_t ref = 0;
        // Readers do not shut each other out, so one file can fill the table; each open takes a
        // place of its own.
        ASSERT_EQ(HOpen(-1, folderID, PStr("many"), fsRdPerm, &ref), noErr) << i;
        EXPECT_GT(ref, 0);
        refs.push_back(ref);
    }
    int16_t ref = 0;
    EXPECT_EQ(HOpen(-1, folderID, PStr("many"), fsRdPerm, &ref), tmfoErr);
    for (int16_t r : refs) EXPECT_EQ(FSClose(r), noErr);
    // Opening works again once the places are freed, so the failed attempt did no lasting harm to
    // the table.
    EXPECT_EQ(HOpen(-1, folderID, PStr("many"), fsRdPerm, &ref), noErr);
    EXPECT_EQ(FSClose(ref), noErr);
}

TEST_F(OpenFiles, ResourceForkIsTheWholeFileAndAllocateKeepsTheEnd) {
    WriteHostFile("both", "RSRC");
    FSSpec fsSpec;
    ASSERT_EQ(FSMakeFSSpec(-1, folderID, PStr("both"), &fsSpec), noErr);
    int16_t ref = 0;
    ASSERT_EQ(FSpOpenRF(&fsSpec, fsRdWrPerm, &ref), noErr);
    char buffer[4];
    int32_t count = 4;
    EXPECT_EQ(FSRead(ref, &count, buffer), noErr);
    EXPECT_EQ(std::string(buffer, 4), "RSRC");
    count = 4096;
    // Allocate may reserve space for 4096 bytes, but the logical end must stay at 4.
    EXPECT_EQ(Allocate(ref, &count), noErr);
    int32_t length = 0;
    EXPECT_EQ(GetEOF(ref, &length), noErr);
    EXPECT_EQ(length, 4);
    // The data fork is the same file: a writer on one shuts out exclusive writers on the other.
    int16_t data = 0;
    EXPECT_EQ(FSpOpenDF(&fsSpec, fsRdWrPerm, &data), opWrErr);

    FCBPBRec fcb = {};
    Str255 name;
    fcb.ioNamePtr = name;
    fcb.ioRefNum = ref;
    EXPECT_EQ(PBGetFCBInfoSync(&fcb), noErr);
    EXPECT_EQ(Text(name), "both");
    EXPECT_EQ(fcb.ioFCBParID, folderID);
    EXPECT_EQ(fcb.ioFCBVRefNum, kHostVRefNum);
    EXPECT_EQ(fcb.ioFCBEOF, 4);
    // The mark stands at 4 after the read of four bytes; Allocate did not move it.
    EXPECT_EQ(fcb.ioFCBCrPs, 4);
    EXPECT_EQ(FlushVol(nullptr, -1), noErr);
    EXPECT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(FlushVol(nullptr, 0), noErr);
    // Without a name the number alone selects the volume: -1 and 0 are accepted, and 5000 belongs
    // to none.
    EXPECT_EQ(FlushVol(nullptr, 5000), nsvErr);
}

}  // namespace
