// toolbox/files/tests/FileErrorsTest.cpp
#include <gtest/gtest.h>

#include <cerrno>

#include "toolbox/files/FileErrors.h"

// Runs host errno values through MacErrorFromErrno and compares the File Manager results. The
// caller's notFound argument settles what a missing name means: ENOENT gives fnfErr or dirNFErr as
// passed in. Several host errors share one result, and a value without its own mapping becomes
// ioErr.
TEST(FileErrors, HostErrorsBecomeFileManagerResults) {
    struct Case { int err; OSErr notFound; OSErr result; };
    const Case cases[] = {
        {0, fnfErr, noErr},
        {ENOENT, fnfErr, fnfErr},
        {ENOENT, dirNFErr, dirNFErr},
        {ENOTDIR, dirNFErr, dirNFErr},
        {EEXIST, fnfErr, dupFNErr},
        {EACCES, fnfErr, permErr},
        {EPERM, fnfErr, permErr},
        {EROFS, fnfErr, wPrErr},
        {ENOSPC, fnfErr, dskFulErr},
        {EDQUOT, fnfErr, dskFulErr},
        {EBUSY, fnfErr, fBsyErr},
        {ENOTEMPTY, fnfErr, fBsyErr},
        {ENAMETOOLONG, fnfErr, bdNamErr},
        {EMFILE, fnfErr, tmfoErr},
        {EXDEV, fnfErr, badMovErr},
        {EIO, fnfErr, ioErr},
        {EPIPE, fnfErr, ioErr},                           // anything else
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(MacErrorFromErrno(c.err, c.notFound), c.result);
    }
}
