// blockcall/OpenFiles.cpp
#include "blockcall/OpenFiles.h"

#include <cstring>

Str255 FileNameList[kOpenFileEntries];
int16_t refNumList[kOpenFileEntries];

int16_t FindOpenFile(ConstStr255Param path) {
    // The file name: after the last separator, of the host's or a stored path.
    int start = path[0];
    while (start >= 1 && path[start] != '/' && path[start] != '\\') --start;
    const int length = path[0] - start;
    if (length == 0) return 0;
    for (int i = 0; i < kOpenFileEntries; ++i) {
        if (refNumList[i] == 0 || FileNameList[i][0] != length) continue;
        if (std::memcmp(FileNameList[i] + 1, path + start + 1, static_cast<size_t>(length)) == 0) return refNumList[i];
    }
    return 0;
}
