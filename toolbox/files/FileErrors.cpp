// toolbox/files/FileErrors.cpp
#include "toolbox/files/FileErrors.h"

#include <cerrno>

namespace {

// One row of the table, which is searched by err and yields macErr.
struct ErrnoMapping {
    int err;
    OSErr macErr;
};

// ENOENT and ENOTDIR are answered by the caller's notFound; everything not listed is ioErr.
constexpr ErrnoMapping kErrnoMap[] = {
    {EEXIST, dupFNErr},
    {ENOTEMPTY, fBsyErr},
    {EBUSY, fBsyErr},
    {ETXTBSY, fBsyErr},
    {EACCES, permErr},
    {EPERM, permErr},
    {EROFS, wPrErr},
    {ENOSPC, dskFulErr},
    {EDQUOT, dskFulErr},
    {EFBIG, dskFulErr},
    {ENAMETOOLONG, bdNamErr},
    {EILSEQ, bdNamErr},
    {EMFILE, tmfoErr},
    {ENFILE, tmfoErr},
    {EISDIR, fnfErr},
    {EXDEV, badMovErr},
    {EINVAL, paramErr},
    {ELOOP, dirNFErr},
    {ENOMEM, mFulErr},
    {EBADF, rfNumErr},
};

}  // namespace

// Success and the two missing-path codes are settled before the table is searched. With dirNFErr
// as notFound, ENOENT gives dirNFErr, EROFS gives wPrErr as it would for a different notFound, and
// EIO, which has no row, ends as ioErr.
OSErr MacErrorFromErrno(int err, OSErr notFound) {
    if (err == 0) return noErr;
    if (err == ENOENT || err == ENOTDIR) return notFound;
    for (const ErrnoMapping& m : kErrnoMap)
        if (m.err == err) return m.macErr;
    return ioErr;
}
