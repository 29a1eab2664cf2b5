// shell/PathNames.cpp
#include "shell/PathNames.h"

#include <cstring>

#include "toolbox/files/Files.h"

namespace {

// Cuts path names at their backslashes and looks up where an open file lives. The cutting
// functions find a separator's position, counted from 1, and pass a range to Copy.
constexpr unsigned char kSeparator = '\\';

// memmove lets `dest` be the same string as `path`.
void Copy(ConstStr255Param path, int from, int n, Str255 dest) {
    std::memmove(dest + 1, path + from, static_cast<size_t>(n));
    dest[0] = static_cast<unsigned char>(n);
}

int LastSeparator(ConstStr255Param path) {
    for (int i = path[0]; i >= 1; --i)
        if (path[i] == kSeparator) return i;
    return 0;
}

}  // namespace

void FileNameFromPathName(ConstStr255Param path, Str255 dest) {
    const int last = LastSeparator(path);
    // For "C:\dir\f" the last separator is at 7, so one character from position 8 is copied.
    Copy(path, last + 1, path[0] - last, dest);
}

void DirPathFromFilePath(ConstStr255Param path, Str255 dest) {
    const int last = LastSeparator(path);
    // A path whose only separator comes first gives an empty string.
    Copy(path, 1, last == 0 ? path[0] : last - 1, dest);
}

void VolFromFilePath(ConstStr255Param path, Str255 dest) {
    for (int i = 1; i < path[0]; ++i)
        if (path[i] == kSeparator) return Copy(path, 1, i, dest);
    Copy(path, 1, path[0], dest);
}

void refNumToFInfo(int16_t refNum, int16_t* vRefNum, int32_t* dirID) {
    FCBPBRec pb{};
    pb.ioRefNum = refNum;
    // Index 0 makes the File Manager look the file up by `ioRefNum`.
    pb.ioFCBIndx = 0;
    const OSErr err = PBGetFCBInfoSync(&pb);
    *vRefNum = err == noErr ? pb.ioFCBVRefNum : 0;
    *dirID = err == noErr ? pb.ioFCBParID : 0;
}
